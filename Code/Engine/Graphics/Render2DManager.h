// Render2DManager: the 2D quad batcher. Every screen-space rectangle of a
// frame (2D entities, text glyphs, sprites, bars, buttons, overlays) is
// collected here in system memory and drawn when the frame's target ends
// (RenderTargetManager::EndRender calls Flush), in as few indexed draws as
// the materials and clip rectangles allow.
//
// Vertices are pre-transformed (vertex-format bits 0x62: x, y, z 0, rhw 1,
// colour, u, v; 28 bytes) in back-buffer pixels. A quad given in 2D units is
// mapped by the combined transform: the current 2D transform (SetTransform;
// the 2D entities set their world transform before they draw) times the
// screen transform, which scales by the virtual-resolution scale and shifts
// by half a pixel, so that texel centres fall on pixel centres at 1:1.
//
// The batch list holds, in order, runs of quads of one material (first
// vertex and vertex count) and clip changes (clip on with a rectangle in
// integer back-buffer pixels, clip off). Consecutive quads of one material
// share a batch; a new material or a clip change opens the next one. Setting
// the same clip rectangle twice, or clearing twice, records one change; a
// clip change before any quad of the frame takes the place of the empty
// first batch, so it applies to that quad. Batch 0 is always present.
//
// Limits, fixed at construction (the graphics device asks for 8192 quads and
// 4096 batches): a quad beyond the vertex capacity is dropped with "2D vertex
// buffer is full!\n", one that would open a batch beyond the batch capacity
// with "Maximum number of batches reached during 2D rendering\n". A clip
// change that would open a batch beyond the capacity is ignored, and logged
// with the same message once until the next flush.
//
// Virtual resolution: while enabled, the scale is the device's back-buffer
// size over the virtual size (640 x 480 until set); otherwise 1. Clip
// rectangles are scaled the same way.
//
// One instance (Singleton), made and initialised by the graphics device; its
// vertex buffers are dynamic and alternate from flush to flush.
#pragma once

#include "Foundation/Matrix3.h"
#include "Foundation/Singleton.h"

#include <cstdint>
#include <vector>

namespace velmar
{

class IndexBuffer;
class Material;
class VertexBuffer;
class VertexDeclaration;

class Render2DManager : public Singleton<Render2DManager>
{
public:
    static constexpr uint32_t VertexFormat = 0x62;

    struct Vertex
    {
        float x;
        float y;
        float z;
        float rhw;
        uint32_t colour;
        float u;
        float v;
    };

    enum class BatchKind : int32_t
    {
        Quads = 0,
        ClipOn = 1,
        ClipOff = 2,
    };

    struct Batch
    {
        BatchKind kind = BatchKind::Quads;
        // Quads: the material (not counted; materials outlive the frame),
        // the first vertex and the vertex count (a multiple of 4).
        Material* material = nullptr;
        int32_t firstVertex = 0;
        int32_t vertexCount = 0;
        // Clip on: the rectangle in back-buffer pixels.
        int32_t left = 0;
        int32_t right = 0;
        int32_t top = 0;
        int32_t bottom = 0;
    };

    Render2DManager(int quadCapacity, int batchCapacity);
    ~Render2DManager();

    Render2DManager(const Render2DManager&) = delete;
    Render2DManager& operator=(const Render2DManager&) = delete;

    // The declaration, two dynamic vertex buffers, the static quad index
    // buffer, the arrays and the default material "+2DVertexColourAlpha";
    // false (after Release) when any of them cannot be made.
    bool Initialise();
    // Gives back everything Initialise made; safe to call again.
    void Release();

    // The 2D transform of the following quads and clip rectangles.
    void SetTransform(const Matrix3& transform);
    const Matrix3& GetCurrentTransform() const { return transform; }
    // The current transform times the screen transform, recomputed only
    // after the transform or the scale changed.
    const Matrix3& GetTransform();

    // A quad of w x h at (x, y); its texture rectangle (u, v) to (u + |tw|,
    // v + |th|) is written only when the material has a texture stage.
    void AddQuad(float x, float y, float w, float h, float u, float v, float tw, float th, uint32_t colour,
                 Material* material);
    // A line of the given thickness as one quad in the default material;
    // nothing for a line whose ends are equal.
    void AddLine(float x1, float y1, float x2, float y2, float thickness, uint32_t colour);
    // A circle outline of segments lines; nothing for fewer than one segment.
    void AddCircle(float centreX, float centreY, float radius, float thickness, uint32_t colour, int segments);

    // In 2D units, mapped by the current transform and the scale.
    void SetClipRect(float left, float right, float top, float bottom);
    void ClearClipRect();

    void SetVirtualResolution(float width, float height);
    void EnableVirtualResolution(bool on);
    bool IsVirtualResolutionEnabled() const { return virtualResolution; }
    float GetVirtualWidth() const { return virtualWidth; }
    float GetVirtualHeight() const { return virtualHeight; }
    float GetScaleX() const { return scaleX; }
    float GetScaleY() const { return scaleY; }

    // Draws the frame's batches and empties them; a frame without quads
    // draws nothing and keeps its clip batches.
    void Flush();
    // Drops the pending quads and batches without drawing.
    void Reset();
    // The next four vertex slots, or null ("2D vertex buffer is full!\n").
    Vertex* GetNextVertex();

    Material* GetDefaultMaterial() const { return defaultMaterial; }
    int GetQuadCapacity() const { return vertexCapacity / 4; }
    int GetBatchCapacity() const { return batchCapacity; }
    int GetVertexCount() const { return vertexCount; }
    bool IsEmpty() const { return empty; }
    // The index of the last batch in use (0 with none).
    int GetBatchIndex() const { return batchIndex; }
    const Batch& GetBatch(int index) const { return batches[static_cast<size_t>(index)]; }
    const Vertex& GetVertex(int index) const { return vertices[static_cast<size_t>(index)]; }
    VertexBuffer* GetCurrentVertexBuffer() const { return currentBuffer; }

private:
    // Counts four written vertices into the batch list; false drops them.
    bool AddToBatch(Material* material);
    // Room for one more batch; false (logged once until the next flush)
    // when the list is full.
    bool OpenBatch();
    void UpdateScale();

    bool doubleBuffered = true;
    VertexDeclaration* declaration = nullptr;
    VertexBuffer* currentBuffer = nullptr;
    VertexBuffer* secondBuffer = nullptr;
    IndexBuffer* indexBuffer = nullptr;
    std::vector<Vertex> vertices;
    std::vector<Batch> batches;
    int indexCapacity;
    int vertexCapacity;
    bool empty = true;
    int vertexCount = 0;
    int batchCapacity;
    int batchIndex = 0;
    bool batchLimitLogged = false;
    Material* defaultMaterial = nullptr;
    bool virtualResolution = false;
    float virtualWidth = 640.0f;
    float virtualHeight = 480.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    Matrix3 screenTransform;
    Matrix3 transform;
    Matrix3 combinedTransform;
    bool combinedValid = false;
};

} // namespace velmar
