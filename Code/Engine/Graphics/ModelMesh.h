// ModelMesh: a Mesh with what a drawable model needs: the vertex-format bits,
// the subsets with their material names, and the grouping of skinned
// vertices by influence count.
//
// The subsets are draw descriptions in file order without buffers or
// declaration (the model sets its own on each); a ".model" reader leaves
// their materials empty and names them in subsetMaterialNames, parallel to
// the subsets, while an importer that makes materials itself sets them on
// the subsets and names none. A reader appends bones, links and names
// through the appenders below, which the two readers share.
//
// SortSkinVertices orders the vertices of a skinned mesh by how many bones
// influence them, 1 first, then 2, 3 and 4 (a weight counts above 0.0001),
// compacts each vertex's influences into its leading slots and remaps the
// indices; influenceCounts then says how long each group is, which the CPU
// skinning loops walk. A vertex without any weight is treated as held by
// bone 0 alone with weight 1, so every vertex lands in a group.
#pragma once

#include "Graphics/Mesh.h"
#include "Graphics/RenderGeometry.h"

#include <cstdint>
#include <vector>

namespace velmar
{

class ModelMesh : public Mesh
{
public:
    // A weight counts as an influence when it is greater than this.
    static constexpr float InfluenceThreshold = 0.0001f;

    void AddBone(const String& boneName, const Matrix4& offset);
    void AddBoneLink(int32_t bone, int32_t parent);
    void AddSubsetMaterialName(const String& materialName);

    void SortSkinVertices();
    // For each subset with primitives: firstVertex := the smallest index it
    // draws, vertexCount := largest - smallest + 1. The subsets' index ranges
    // must lie within the index list (the readers check them).
    void ComputeSubsetVertexRanges() override;

    bool HasBones() const { return !bones.empty(); }

    uint32_t vertexFormat = 0;
    std::vector<RenderGeometry> subsets;
    std::vector<String> subsetMaterialNames;
    uint32_t influenceCounts[4] = {};
};

} // namespace velmar
