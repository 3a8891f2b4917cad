// Model: the drawable form of a mesh file, the resource (type 14) that the
// world's renderable entities, actors and scripts hold.
//
// Loaded from "Models/" out of a ".model" file or a DirectX ".x" file, a model
// owns one vertex buffer ("VB_n"), one index buffer ("IB_n", 16-bit when the
// mesh has at most 65536 vertices) and one shared vertex declaration, and
// keeps byte-for-byte CPU copies of both buffers: picking reads only these,
// never the device. Its subsets are drawn from three parallel lists of
// render geometry, one per render pass (0 normal, 1 ambient, 2 lighting):
// list 0 holds the materials of the model's material file ("box.model" reads
// "box.mtrl" beside it), lists 1 and 2 the model's own "+Ambient" and
// "+Lighting" copies of them. An optional ".lod" file beside it names lower
// levels of detail by distance (SelectLOD); those load as models of their own
// with load flag 2 and read no ".lod" themselves.
//
// A mesh with bones makes a skinned model: its vertex buffer is dynamic, its
// vertices are sorted by influence count (1, 2, 3, 4 bones) with the skin
// vertices kept in that order and the four group sizes, for the CPU skinning
// loops, which write the vertex copy and then the whole buffer from it
// (UploadVertexCopy), so that nothing reads a dynamic buffer back; the
// buffer keeps its contents across a device reset itself. Skinned models are
// never shared: every user gets a copy of its own (ModelContainer). The
// skeleton state that drives the loops is the model's SkinMeshInstance, made
// from the mesh's bones and links (without channels of its own for a level
// of detail); its owner advances it, and UpdateAnimation poses the skeleton
// and re-skins. Only the format position + normal + one texture-coordinate
// pair is skinned: a skinned model of any other format shows its bind pose.
//
// Load does everything or nothing: a failed load leaves the model unloaded
// (Unload), and the container deletes it. Main thread only.
#pragma once

#include "Foundation/AABB.h"
#include "Foundation/Resource.h"
#include "Foundation/String.h"
#include "Foundation/Vector2.h"
#include "Foundation/Vector3.h"
#include "Graphics/IOutput.h"
#include "Graphics/RenderGeometry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace velmar
{

class IndexBuffer;
class Model;
class ModelMesh;
class PickCone;
class SkinMeshInstance;
class VertexBuffer;
class VertexDeclaration;

struct ModelLevelOfDetail
{
    // One counted reference; null for a ".lod" block without a model.
    Model* model = nullptr;
    float squaredDistance = 0.0f;
};

// One vertex of a skinned model in vertex-buffer order: its bind-pose fields
// (those outside the vertex format stay 0), then its bones and weights, the
// influencing ones first.
struct SkinVertex
{
    Vector3 position;
    Vector3 normal;
    Vector3 tangent;
    Vector3 binormal;
    uint32_t colour = 0;
    Vector2 texCoord0;
    Vector2 texCoord1;
    int32_t boneIndices[4] = {};
    float weights[4] = {};
};

class Model : public Resource
{
public:
    // The load flag of a model loaded as another model's level of detail.
    static constexpr uint32_t LevelOfDetailFlag = 2;
    static constexpr int PassCount = 3;

    Model();
    ~Model() override;

    // path: relative to "Models/"; without an extension ".model" is meant.
    bool Load(const String& path, uint32_t flags);
    void Unload();

    // Draws every subset with the list of the render-target manager's pass
    // mode; the caller has set the world matrix.
    void Render();
    // Every triangle whose front face the cone (in model space) meets goes to
    // the output as the square of max(distance along the axis to its plane,
    // nearest vertex along the axis), in subset and triangle order.
    void Pick(const PickCone& cone, IOutput<float>& output) const;
    // The model to draw at that squared distance: the last level whose
    // squared distance is at most it, else this model; no reference added.
    // A level without a model gives null: nothing is drawn there.
    Model* SelectLOD(float squaredDistance);
    // Gives every level of detail back to the container and empties the list.
    void ReleaseLevelsOfDetail();

    // Writes the whole vertex copy into the vertex buffer (a dynamic one is
    // discarded); what the skinning loops call once they have written the
    // copy. False when the buffer cannot be locked.
    bool UploadVertexCopy();
    // Poses the skeleton (SkinMeshInstance::Update) and, when that changed
    // it, skins the vertices into the vertex copy and the buffer; nothing for
    // an unskinned model.
    void UpdateAnimation(float seconds);

    uint32_t GetLoadFlags() const { return loadFlags; }
    bool IsSkinned() const { return skinned; }
    const AABB& GetBounds() const { return bounds; }
    uint32_t GetVertexCount() const { return vertexCount; }
    uint32_t GetIndexCount() const { return indexCount; }
    uint32_t GetPrimitiveCount() const { return primitiveCount; }
    uint32_t GetVertexFormat() const { return vertexFormat; }
    VertexBuffer* GetVertexBuffer() const { return vertexBuffer; }
    IndexBuffer* GetIndexBuffer() const { return indexBuffer; }
    VertexDeclaration* GetVertexDeclaration() const { return declaration; }
    const std::vector<RenderGeometry>& GetPassGeometry(int pass) const { return passGeometry[pass]; }
    const std::vector<ModelLevelOfDetail>& GetLevelsOfDetail() const { return levelsOfDetail; }
    const std::vector<SkinVertex>& GetSkinVertices() const { return skinVertices; }
    const uint32_t* GetInfluenceCounts() const { return influenceCounts; }
    // Null for an unskinned model.
    SkinMeshInstance* GetSkinInstance() const { return skinInstance.get(); }
    const std::vector<uint8_t>& GetVertexCopy() const { return vertexCopy; }
    std::vector<uint8_t>& GetVertexCopy() { return vertexCopy; }
    const std::vector<uint8_t>& GetIndexCopy() const { return indexCopy; }

private:
    bool CreateFromMesh(ModelMesh& mesh);
    bool CreateVertexBufferAndDeclaration(const ModelMesh& mesh);
    bool CreateIndexBuffer(const ModelMesh& mesh);
    void BindMaterials(const ModelMesh& mesh);
    void CreatePassMaterials();
    void CreateSkinMeshInstance(const ModelMesh& mesh);
    void UpdateSkinnedVertices();
    bool LoadLODModels();
    void IntersectTriangle(const PickCone& cone, const Vector3 triangle[3], IOutput<float>& output) const;

    // The requested path without its extension: the ".lod" file's name.
    String baseName;
    uint32_t loadFlags = 0;
    std::array<std::vector<RenderGeometry>, PassCount> passGeometry;
    VertexBuffer* vertexBuffer = nullptr;
    IndexBuffer* indexBuffer = nullptr;
    VertexDeclaration* declaration = nullptr;
    std::vector<SkinVertex> skinVertices;
    std::unique_ptr<SkinMeshInstance> skinInstance;
    bool skinned = false;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    uint32_t primitiveCount = 0;
    uint32_t vertexFormat = 0;
    uint32_t influenceCounts[4] = {};
    AABB bounds;
    std::vector<ModelLevelOfDetail> levelsOfDetail;
    std::vector<uint8_t> indexCopy;
    std::vector<uint8_t> vertexCopy;
};

} // namespace velmar
