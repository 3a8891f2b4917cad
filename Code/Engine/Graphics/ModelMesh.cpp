// ModelMesh: the appenders, the influence sort and the subset ranges. See
// ModelMesh.h.
#include "Graphics/ModelMesh.h"

#include <algorithm>
#include <utility>

namespace velmar
{

namespace
{

// How many indices a subset draws.
uint64_t SubsetIndexCount(const RenderGeometry& subset)
{
    // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
    // unsigned number.
    const uint64_t primitives = static_cast<uint64_t>(std::max(subset.primitiveCount, 0));
    if (primitives == 0)
        return 0;
    return subset.primitiveType == PrimitiveType::TriangleStrip ? primitives + 2 : 3 * primitives;
}

} // namespace

void ModelMesh::AddBone(const String& boneName, const Matrix4& offset)
{
    bones.push_back(MeshBone{boneName, offset});
}

void ModelMesh::AddBoneLink(int32_t bone, int32_t parent)
{
    linkBones.push_back(bone);
    linkParents.push_back(parent);
}

void ModelMesh::AddSubsetMaterialName(const String& materialName)
{
    subsetMaterialNames.push_back(materialName);
}

// Counts influences first, then makes one pass per group size, so vertices keep their relative
// order within a group. Influence counts 2, 1, 2, 1 give newIndex 2, 0, 3, 1 and influenceCounts
// 2, 2, 0, 0.
void ModelMesh::SortSkinVertices()
{
    // Cleared so that a repeated call does not add to the earlier totals.
    for (uint32_t& count : influenceCounts)
        count = 0;

    std::vector<MeshVertex> sorted;
    sorted.reserve(vertices.size());
    std::vector<uint32_t> newIndex(vertices.size(), 0);
    std::vector<int> influences(vertices.size(), 0);
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        MeshVertex& vertex = vertices[i];
        int count = 0;
        for (float weight : vertex.weights)
            count += weight > InfluenceThreshold ? 1 : 0;
        if (count == 0)
        {
            // Held by nothing, it would fall out of every group and leave its
            // indices pointing past the sorted list: the root bone takes it.
            vertex.weights[0] = 1.0f;
            vertex.weights[1] = vertex.weights[2] = vertex.weights[3] = 0.0f;
            vertex.boneIndices[0] = vertex.boneIndices[1] = vertex.boneIndices[2] = vertex.boneIndices[3] = 0;
            count = 1;
        }
        influences[i] = count;
    }

    for (int k = 1; k <= 4; ++k)
    {
        for (size_t i = 0; i < vertices.size(); ++i)
        {
            if (influences[i] != k)
                continue;
            MeshVertex vertex = vertices[i];
            float weights[4] = {};
            uint8_t boneIndices[4] = {};
            int slot = 0;
            for (int m = 0; m < 4; ++m)
            {
                // Used slots move to the front in their old order: weights 0, 0.7, 0, 0.3 on bones
                // 5, 2, 9, 4 become 0.7, 0.3, 0, 0 on bones 2, 4, 0, 0. Weights at or below the
                // threshold are dropped and the rest are not rescaled.
                if (vertex.weights[m] > InfluenceThreshold)
                {
                    weights[slot] = vertex.weights[m];
                    boneIndices[slot] = vertex.boneIndices[m];
                    ++slot;
                }
            }
            std::copy(weights, weights + 4, vertex.weights);
            std::copy(boneIndices, boneIndices + 4, vertex.boneIndices);
            // Taken before the push, when the list's size is the position this vertex is about to
            // get.
            newIndex[i] = static_cast<uint32_t>(sorted.size());
            sorted.push_back(vertex);
            ++influenceCounts[k - 1];
        }
    }

    vertices = std::move(sorted);
    for (uint32_t& index : indices)
    {
        // The readers check every index against the vertex count.
        if (index < newIndex.size())
            index = newIndex[index];
    }
    // Must follow the remapping, because the ranges are computed from the new indices and the old
    // ones no longer describe where the vertices lie.
    ComputeSubsetVertexRanges();
}

void ModelMesh::ComputeSubsetVertexRanges()
{
    for (RenderGeometry& subset : subsets)
    {
        const uint64_t count = SubsetIndexCount(subset);
        const uint64_t start = static_cast<uint64_t>(std::max(subset.startIndex, 0));
        // A subset that draws nothing, or reaches past the index list, keeps the range it had.
        if (count == 0 || start + count > indices.size())
            continue;
        uint32_t smallest = 100000000;
        uint32_t largest = 0;
        for (uint64_t i = start; i < start + count; ++i)
        {
            smallest = std::min(smallest, indices[i]);
            largest = std::max(largest, indices[i]);
        }
        subset.firstVertex = static_cast<int32_t>(smallest);
        // Both ends count, hence the 1: indices from 12 to 20 span 9 vertices, including those in
        // between that the subset does not draw.
        subset.vertexCount = static_cast<int32_t>(largest - smallest + 1);
    }
}

} // namespace velmar
