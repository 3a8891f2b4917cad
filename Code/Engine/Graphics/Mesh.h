// Mesh: the CPU-side geometry that a mesh file is read into, common to every
// source, before a model builds its device buffers from it.
//
// Every reader zeroes a MeshVertex (value-initialise it) and fills only the
// fields its source has, so fields outside the mesh's vertex format are 0 in
// every record and compare equal when vertices are welded. Indices are always
// 32-bit in memory. The bone links run in parallel (one entry per bone): entry
// 0 is the root with parent -1 and every later entry's parent is a bone named
// by an earlier entry, so walking them in order visits parents first.
//
// The vertex records hold no links of their own: the welding octree keeps its
// items as vertex numbers (VertexOctree), so a record is plain data that can
// be copied and moved freely.
//
// Optimise welds vertices that are equal within tolerances and remaps the
// indices; WeldVertices does so at 0.001 and then recomputes the subset
// ranges, which a mesh with subsets (ModelMesh) does. Transform is the load
// transform and ComputeBounds the bounds over every position. None of them
// reports errors. Model loading runs them only when the process-wide
// model-load options ask for it (GetMeshLoadOptions), and nothing sets them.
#pragma once

#include "Foundation/AABB.h"
#include "Foundation/Matrix4.h"
#include "Foundation/String.h"
#include "Foundation/Vector2.h"
#include "Foundation/Vector3.h"
#include "Graphics/PrimitiveType.h"

#include <cstdint>
#include <vector>

namespace velmar
{

struct MeshVertex
{
    Vector3 position;
    Vector3 normal;
    Vector3 tangent;
    Vector3 binormal;
    Vector2 texCoord0;
    Vector2 texCoord1;
    // ARGB as the device packs it (blue in the lowest byte).
    uint32_t colour = 0;
    float weights[4] = {};
    uint8_t boneIndices[4] = {};
};

struct MeshBone
{
    String name;
    // Mesh space to bone space.
    Matrix4 offset;
};

// The two process-wide model-load options; both start off.
struct MeshLoadOptions
{
    bool optimiseOnLoad = false;
    bool applyLoadTransform = false;
    Matrix4 loadTransform;
};
MeshLoadOptions& GetMeshLoadOptions();

class Mesh
{
public:
    // The tolerances of a full welding match beside the position tolerance.
    static constexpr float WeldDirectionTolerance = 0.001f;
    static constexpr float WeldTextureTolerance = 0.0001f;
    static constexpr int WeldByteTolerance = 1;
    static constexpr float WeldWeightTolerance = 0.001f;
    static constexpr float WeldTolerance = 0.001f;

    Mesh() = default;
    virtual ~Mesh() = default;

    // Merges every vertex that matches an earlier kept one (positions alone,
    // or every field) into it and remaps the indices; the first of each group
    // survives and the survivors keep their order. Logs "Mesh optimised from
    // %d vertices down to %d\r\n".
    virtual void Optimise(bool positionOnly, float tolerance);
    // Optimise (positionOnly, 0.001), then ComputeSubsetVertexRanges.
    void WeldVertices(bool positionOnly);
    // Positions by m (translation included); normals, tangents and binormals
    // by the 3x3 part of m with its rows normalised, so scale moves points
    // but leaves directions unit.
    void Transform(const Matrix4& m);
    // bounds := the box over every position, updated.
    void ComputeBounds();
    // Recomputes each subset's minimum index and vertex count from its
    // indices; a mesh without subsets has nothing to do.
    virtual void ComputeSubsetVertexRanges() {}

    String name;
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<MeshBone> bones;
    std::vector<int32_t> linkBones;
    std::vector<int32_t> linkParents;
    PrimitiveType primitiveType = PrimitiveType::TriangleList;
    uint32_t primitiveCount = 0;
    AABB bounds;
};

} // namespace velmar
