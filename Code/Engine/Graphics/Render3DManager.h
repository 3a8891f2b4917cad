// Render3DManager: the 3D quad batcher for billboards and particles.
//
// Every camera-facing quad of a frame is queued here (AddQuad: a billboard,
// a world position, a rotation angle in radians, a half size and a colour)
// and drawn when the frame's target ends (RenderTargetManager::EndRender
// flushes it before the 2D batcher), in one indexed draw per run of quads
// that share a material. The quads face the camera: at the flush each one
// becomes a square of side 2 x half size in the plane of the camera's right
// and up axes (the first two rows of the inverse view matrix), turned by its
// angle, with the billboard's texture rectangle; with angle 0 its corners
// are top left, bottom left, bottom right, top right. Vertices are in world
// space (vertex-format bits 0x61: position, colour, u, v; 24 bytes) and are
// drawn with the identity world matrix.
//
// Capacity is fixed at construction (the graphics device asks for 16384
// quads); quads beyond it, and all quads of a flush whose vertex buffer
// cannot be locked, are dropped without a message. The batch list has as
// many entries as quads, which it can never outnumber. A quad keeps the
// material and texture rectangle its billboard had when it was queued.
//
// One instance (Singleton), made and initialised by the graphics device.
#pragma once

#include "Foundation/Colour.h"
#include "Foundation/Singleton.h"
#include "Foundation/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmar
{

class IndexBuffer;
class Material;
class QuadBillboard;
class VertexBuffer;
class VertexDeclaration;

class Render3DManager : public Singleton<Render3DManager>
{
public:
    static constexpr uint32_t VertexFormat = 0x61;

    struct Vertex
    {
        float x;
        float y;
        float z;
        uint32_t colour;
        float u;
        float v;
    };

    struct Quad
    {
        Material* material = nullptr;
        float u = 0.0f;
        float v = 0.0f;
        float textureWidth = 0.0f;
        float textureHeight = 0.0f;
        Vector3 position;
        float angle = 0.0f;
        float halfSize = 0.0f;
        Colour colour;
    };

    struct Batch
    {
        Material* material = nullptr;
        int32_t firstQuad = 0;
        int32_t quadCount = 0;
    };

    explicit Render3DManager(int quadCapacity);
    ~Render3DManager();

    Render3DManager(const Render3DManager&) = delete;
    Render3DManager& operator=(const Render3DManager&) = delete;

    // The declaration, the dynamic vertex buffer, the static quad index
    // buffer and the arrays; false (after Release) when any cannot be made.
    bool Initialise();
    void Release();

    void AddQuad(const QuadBillboard& billboard, const Vector3& position, float angle, float halfSize, float r,
                 float g, float b, float a);
    // The same quad for a caller that has already read the billboard's
    // material and texture rectangle: the particles queue thousands a frame,
    // and this keeps their loop free of calls.
    void AddQuad(Material* material, float u, float v, float textureWidth, float textureHeight,
                 const Vector3& position, float angle, float halfSize, const Colour& colour);
    void Flush();
    // Drops the pending quads without drawing.
    void Reset();

    int GetQuadCapacity() const { return quadCapacity; }
    int GetQuadCount() const { return quadCount; }
    int GetBatchIndex() const { return batchIndex; }
    const Batch& GetBatch(int index) const { return batches[static_cast<size_t>(index)]; }
    VertexBuffer* GetCurrentVertexBuffer() const { return currentBuffer; }

private:
    VertexBuffer* currentBuffer = nullptr;
    VertexBuffer* secondBuffer = nullptr;
    IndexBuffer* indexBuffer = nullptr;
    VertexDeclaration* declaration = nullptr;
    std::vector<Quad> quads;
    std::vector<Batch> batches;
    int quadCapacity;
    int quadCount = 0;
    int batchIndex = 0;
    bool doubleBuffered = false;
};

inline void Render3DManager::AddQuad(Material* material, float u, float v, float textureWidth, float textureHeight,
                                     const Vector3& position, float angle, float halfSize, const Colour& colour)
{
    if (quadCount >= static_cast<int>(quads.size()))
    {
        return;
    }
    Quad& quad = quads[static_cast<size_t>(quadCount)];
    quad.material = material;
    quad.u = u;
    quad.v = v;
    quad.textureWidth = textureWidth;
    quad.textureHeight = textureHeight;
    quad.position = position;
    quad.angle = angle;
    quad.halfSize = halfSize;
    quad.colour = colour;

    // The first quad of the frame starts batch 0 and is counted once.
    if (quadCount == 0)
    {
        batchIndex = 0;
        batches[0] = Batch{material, 0, 1};
    }
    else if (batches[static_cast<size_t>(batchIndex)].material == material)
    {
        ++batches[static_cast<size_t>(batchIndex)].quadCount;
    }
    else
    {
        ++batchIndex;
        batches[static_cast<size_t>(batchIndex)] = Batch{material, quadCount, 1};
    }
    ++quadCount;
}

} // namespace velmar
