// Mesh: welding, the load transform and the bounds. See Mesh.h.
#include "Graphics/Mesh.h"

#include "Graphics/VertexOctree.h"

#include "Foundation/LogFile.h"

#include <utility>

namespace velmar
{

namespace
{

// Welding keeps its items in the leaves at this depth.
constexpr int WeldInsertionDepth = 5;

} // namespace

MeshLoadOptions& GetMeshLoadOptions()
{
    static MeshLoadOptions options;
    return options;
}

void Mesh::ComputeBounds()
{
    bounds.Reset();
    for (const MeshVertex& vertex : vertices)
        bounds.Extend(vertex.position);
    bounds.Update();
}

void Mesh::Optimise(bool positionOnly, float tolerance)
{
    if (!bounds.valid)
        ComputeBounds();
    VertexOctree octree(vertices);
    octree.InitBounds(bounds);

    const VertexMatchTolerances full{tolerance, WeldDirectionTolerance, WeldTextureTolerance, WeldByteTolerance,
                                     WeldWeightTolerance};
    std::vector<MeshVertex> welded;
    std::vector<uint32_t> remap(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        const int64_t match = positionOnly ? octree.FindPosition(vertices[i], tolerance)
                                           : octree.FindVertex(vertices[i], full);
        if (match != VertexOctree::NotFound)
        {
            // The stored vertex is the first of its group, already remapped.
            remap[i] = remap[static_cast<size_t>(match)];
            continue;
        }
        remap[i] = static_cast<uint32_t>(welded.size());
        welded.push_back(vertices[i]);
        octree.Insert(static_cast<uint32_t>(i), WeldInsertionDepth);
    }

    LogLine("Mesh optimised from %d vertices down to %d\r\n", static_cast<int>(vertices.size()),
            static_cast<int>(welded.size()));
    // The octree refers to the old list by number: it must not be read after
    // the list is replaced, and it is not.
    for (uint32_t& index : indices)
    {
        // The readers check every index against the vertex count.
        if (index < remap.size())
            index = remap[index];
    }
    vertices = std::move(welded);
}

void Mesh::WeldVertices(bool positionOnly)
{
    Optimise(positionOnly, WeldTolerance);
    ComputeSubsetVertexRanges();
}

void Mesh::Transform(const Matrix4& m)
{
    Matrix4 directions = m;
    for (int row = 0; row < 3; ++row)
    {
        Vector3 axis(directions.m[4 * row], directions.m[4 * row + 1], directions.m[4 * row + 2]);
        axis.Normalise();
        directions.m[4 * row] = axis.x;
        directions.m[4 * row + 1] = axis.y;
        directions.m[4 * row + 2] = axis.z;
    }
    for (MeshVertex& vertex : vertices)
    {
        vertex.position = m.TransformPoint(vertex.position);
        vertex.normal = directions.RotateVector(vertex.normal);
        vertex.tangent = directions.RotateVector(vertex.tangent);
        vertex.binormal = directions.RotateVector(vertex.binormal);
    }
}

} // namespace velmar
