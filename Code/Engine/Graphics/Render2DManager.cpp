// Render2DManager: batching, clip changes, the virtual resolution and the
// flush. See Render2DManager.h.
#include "Graphics/Render2DManager.h"

#include "Foundation/LogFile.h"
#include "Foundation/String.h"
#include "Foundation/Vector2.h"
#include "Graphics/GraphicsDevice.h"
#include "Graphics/IndexBuffer.h"
#include "Graphics/IndexBufferContainer.h"
#include "Graphics/Material.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/QuadIndices.h"
#include "Graphics/RenderGeometry.h"
#include "Graphics/RenderManager.h"
#include "Graphics/RenderStateManager.h"
#include "Graphics/VertexBuffer.h"
#include "Graphics/VertexBufferContainer.h"
#include "Graphics/VertexDeclaration.h"
#include "Graphics/VertexDeclarationContainer.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace velmar
{

// Flush copies the vertex array into the device buffer as raw bytes, so a change to the struct's
// size would shift every vertex after the first.
static_assert(sizeof(Render2DManager::Vertex) == 28, "the 2D vertex is the 0x62 layout");

namespace
{

const char* const DefaultMaterialName = "+2DVertexColourAlpha";
const char* const BatchLimitMessage = "Maximum number of batches reached during 2D rendering\n";

// (x, y) by a 2D affine transform in row-vector form.
Vector2 Map(const Matrix3& t, float x, float y)
{
    // The translation sits in m[6] and m[7], below the two axis rows. With scale 1 and a shift of
    // -0.5, the point (10, 20) becomes (9.5, 19.5).
    return Vector2(x * t.m[0] + y * t.m[3] + t.m[6], x * t.m[1] + y * t.m[4] + t.m[7]);
}

// Leaves u and v alone; AddQuad fills them in afterwards when the material has a texture stage.
void Place(Render2DManager::Vertex& vertex, const Vector2& point, uint32_t colour)
{
    vertex.x = point.x;
    vertex.y = point.y;
    vertex.z = 0.0f;
    vertex.rhw = 1.0f;
    vertex.colour = colour;
}

} // namespace

// Only the sizes are fixed here: 8192 quads mean 32768 vertices and 49152 indices. The arrays stay
// empty until Initialise, and the clip and batch methods index the batch list directly, so
// Initialise must succeed before they are called.
Render2DManager::Render2DManager(int quadCapacity, int batches2D)
    : indexCapacity(quadCapacity * 6), vertexCapacity(quadCapacity * 4), batchCapacity(batches2D)
{
    // UpdateScale rewrites only m[0] and m[4], so this shift survives each change of resolution.
    screenTransform.m[6] = -0.5f;
    screenTransform.m[7] = -0.5f;
}

Render2DManager::~Render2DManager()
{
    Release();
}

bool Render2DManager::Initialise()
{
    VertexDeclarationContainer* declarations = VertexDeclarationContainer::GetInstance();
    VertexBufferContainer* vertexBuffers = VertexBufferContainer::GetInstance();
    IndexBufferContainer* indexBuffers = IndexBufferContainer::GetInstance();
    // 16-bit indices reach 65536 vertices; a batch list needs its first entry.
    if (declarations == nullptr || vertexBuffers == nullptr || indexBuffers == nullptr || vertexCapacity <= 0 ||
        vertexCapacity > 65536 || batchCapacity <= 0)
    {
        Release();
        return false;
    }
    // The declaration comes first because both vertex buffers are created with it. Each failure
    // from here on goes through Release, which skips whatever has not been made yet.
    declaration = declarations->GetDeclaration(VertexFormat);
    if (declaration == nullptr)
    {
        Release();
        return false;
    }
    currentBuffer = vertexBuffers->Create(String("VB") + vertexBuffers->GetUniqueSuffix(), String(""));
    if (currentBuffer == nullptr || !currentBuffer->Create(vertexCapacity, declaration, true))
    {
        Release();
        return false;
    }
    if (doubleBuffered)
    {
        secondBuffer = vertexBuffers->Create(String("VB") + vertexBuffers->GetUniqueSuffix(), String(""));
        if (secondBuffer == nullptr || !secondBuffer->Create(vertexCapacity, declaration, true))
        {
            Release();
            return false;
        }
    }
    indexBuffer = indexBuffers->Create(String("IB") + indexBuffers->GetUniqueSuffix(), String(""));
    if (indexBuffer == nullptr || !indexBuffer->Create(indexCapacity, true, false))
    {
        Release();
        return false;
    }
    // The pattern is written once for the full capacity; a flush then only picks a range of it, so
    // the index buffer never has to be locked again while drawing.
    if (!WriteQuadIndices(*indexBuffer, vertexCapacity / 4))
    {
        LogLine("Error: Render2DManager::Initialise(), IndexBuffer->Lock() failed\r\n");
        Release();
        return false;
    }

    // Both arrays get their full size now. GetNextVertex takes the size of the vertex array as its
    // limit, and a default entry in batch 0 is what the first quad or clip change looks for.
    vertices.assign(static_cast<size_t>(vertexCapacity), Vertex{});
    batches.assign(static_cast<size_t>(batchCapacity), Batch{});
    vertexCount = 0;
    empty = true;
    batchIndex = 0;
    batchLimitLogged = false;

    MaterialContainer* materials = MaterialContainer::GetInstance();
    defaultMaterial = materials != nullptr ? materials->GetMaterial(String(DefaultMaterialName)) : nullptr;
    if (defaultMaterial == nullptr)
    {
        Release();
        return false;
    }
    // Virtual resolution may have been switched on before this call, so the scale is worked out
    // again from the device's present size.
    if (virtualResolution)
    {
        UpdateScale();
    }
    return true;
}

// Serves the destructor and each failure path of Initialise, so it must cope with a half-built
// object. Pointers are cleared even when their container no longer exists, and with the vertex
// array empty GetNextVertex returns null.
void Render2DManager::Release()
{
    if (defaultMaterial != nullptr)
    {
        if (MaterialContainer* materials = MaterialContainer::GetInstance())
        {
            materials->Release(defaultMaterial);
        }
        defaultMaterial = nullptr;
    }
    ReleaseQuadBuffers(indexBuffer, currentBuffer, secondBuffer, declaration);
    vertices.clear();
    vertices.shrink_to_fit();
    batches.clear();
    batches.shrink_to_fit();
    vertexCount = 0;
    batchIndex = 0;
    empty = true;
}

// Quads already queued do not move, because AddQuad and AddLine store mapped positions; only later
// calls see the new transform.
void Render2DManager::SetTransform(const Matrix3& value)
{
    transform = value;
    combinedValid = false;
}

const Matrix3& Render2DManager::GetTransform()
{
    if (!combinedValid)
    {
        // Points are row vectors, so the 2D transform acts first and the screen transform second.
        // The half-pixel shift is therefore not scaled: with an identity 2D transform and scale 2,
        // x = 100 lands on 199.5.
        combinedTransform.Multiply(transform, screenTransform);
        combinedValid = true;
    }
    return combinedTransform;
}

// Reserves nothing: vertexCount moves only in AddToBatch. Two calls without it in between return
// the same four slots, and a quad refused by the batch list is simply overwritten by the next one.
Render2DManager::Vertex* Render2DManager::GetNextVertex()
{
    if (vertexCount + 4 > static_cast<int>(vertices.size()))
    {
        LogLine("2D vertex buffer is full!\n");
        return nullptr;
    }
    return &vertices[static_cast<size_t>(vertexCount)];
}

void Render2DManager::AddQuad(float x, float y, float w, float h, float u, float v, float tw, float th,
                              uint32_t colour, Material* material)
{
    Vertex* quad = GetNextVertex();
    if (quad == nullptr)
    {
        return;
    }
    const Matrix3& t = GetTransform();
    // The corners go top left, top right, bottom right, bottom left. The index pattern relies on
    // this order around the quad, as it splits along the diagonal from corner 0 to corner 2.
    Place(quad[0], Map(t, x, y), colour);
    Place(quad[1], Map(t, x + w, y), colour);
    Place(quad[2], Map(t, x + w, y + h), colour);
    Place(quad[3], Map(t, x, y + h), colour);
    if (material != nullptr && material->GetTextureCount() > 0)
    {
        // The absolute values keep a negative size from mirroring the texture: u = 0.5 with tw =
        // -0.25 gives a right edge of 0.75. Without a texture stage the slots keep the coordinates
        // they last held.
        const float right = u + std::fabs(tw);
        const float bottom = v + std::fabs(th);
        quad[0].u = u;
        quad[0].v = v;
        quad[1].u = right;
        quad[1].v = v;
        quad[2].u = right;
        quad[2].v = bottom;
        quad[3].u = u;
        quad[3].v = bottom;
    }
    AddToBatch(material);
}

void Render2DManager::AddLine(float x1, float y1, float x2, float y2, float thickness, uint32_t colour)
{
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    // A NaN coordinate makes the length NaN, and the negated comparison below turns that away
    // together with zero.
    const float length = std::sqrt(dx * dx + dy * dy);
    // A line without length has no direction to be thick across (the
    // normalised zero vector would put its corners a million pixels away).
    if (!(length > 0.0f))
    {
        return;
    }
    Vertex* quad = GetNextVertex();
    if (quad == nullptr)
    {
        return;
    }
    const float half = thickness * 0.5f;
    // (ox, oy) points along the line with half the thickness as its length, and (-oy, ox) is the
    // same vector turned by 90 degrees. A line from (0, 0) to (10, 0) of thickness 2 gives ox = 1,
    // oy = 0 and the corners (0, 1), (10, 1), (10, -1), (0, -1).
    const float ox = half * dx / length;
    const float oy = half * dy / length;
    const Matrix3& t = GetTransform();
    Place(quad[0], Map(t, x1 - oy, y1 + ox), colour);
    Place(quad[1], Map(t, x2 - oy, y2 + ox), colour);
    Place(quad[2], Map(t, x2 + oy, y2 - ox), colour);
    Place(quad[3], Map(t, x1 + oy, y1 - ox), colour);
    AddToBatch(defaultMaterial);
}

void Render2DManager::AddCircle(float centreX, float centreY, float radius, float thickness, uint32_t colour,
                                int segments)
{
    if (segments < 1)
    {
        return;
    }
    // One full turn in radians shared among the segments. Each segment is a quad of its own, so a
    // circle of 32 segments takes 128 vertices.
    const float step = 6.2831855f / static_cast<float>(segments);
    float a0 = 0.0f;
    for (int i = 0; i < segments; ++i)
    {
        const float a1 = a0 + step;
        AddLine(centreX + radius * std::cos(a0), centreY + radius * std::sin(a0), centreX + radius * std::cos(a1),
                centreY + radius * std::sin(a1), thickness, colour);
        // Adds the same step that gave a1, so the next segment starts at the angle where this one
        // ended and no gap opens between them.
        a0 += step;
    }
}

// Only advances the index. The caller must then write the whole entry, which may still hold a
// batch of an earlier frame.
bool Render2DManager::OpenBatch()
{
    if (batchIndex + 1 >= batchCapacity)
    {
        if (!batchLimitLogged)
        {
            LogLine("%s", BatchLimitMessage);
            batchLimitLogged = true;
        }
        return false;
    }
    ++batchIndex;
    return true;
}

bool Render2DManager::AddToBatch(Material* material)
{
    Batch& current = batches[static_cast<size_t>(batchIndex)];
    // Quads with materials A, A, B give batch 0 with first vertex 0 and 8 vertices, then batch 1
    // with first vertex 8 and 4 vertices. After a clip change the kind no longer matches, so even
    // the same material starts a new batch.
    if (current.kind == BatchKind::Quads && current.material == material && vertexCount > 0)
    {
        current.vertexCount += 4;
    }
    else if (vertexCount == 0 && current.kind == BatchKind::Quads)
    {
        // No quad is queued and the current entry is the untouched batch 0, so it is filled in
        // place rather than left empty in front of a new one.
        current = Batch{BatchKind::Quads, material, 0, 4};
    }
    else
    {
        // Every dropped quad is reported, as before.
        if (batchIndex + 1 >= batchCapacity)
        {
            LogLine("%s", BatchLimitMessage);
            return false;
        }
        ++batchIndex;
        batches[static_cast<size_t>(batchIndex)] = Batch{BatchKind::Quads, material, vertexCount, 4};
    }
    // Reached only when a batch has taken the quad, which keeps the batches' vertex counts adding
    // up to vertexCount.
    vertexCount += 4;
    empty = false;
    return true;
}

// Uses the plain 2D transform and the scale, without the half-pixel shift of the vertices. The
// casts cut towards zero: at scale 2 a mapped edge of 10.3 becomes pixel 20. Just two opposite
// corners are mapped, so the result is always an upright rectangle.
void Render2DManager::SetClipRect(float left, float right, float top, float bottom)
{
    const Vector2 topLeft = Map(transform, left, top);
    const Vector2 bottomRight = Map(transform, right, bottom);
    const auto x1 = static_cast<int32_t>(topLeft.x * scaleX);
    const auto y1 = static_cast<int32_t>(topLeft.y * scaleY);
    const auto x2 = static_cast<int32_t>(bottomRight.x * scaleX);
    const auto y2 = static_cast<int32_t>(bottomRight.y * scaleY);

    const Batch& current = batches[static_cast<size_t>(batchIndex)];
    // Compares with the last entry only. Once quads have followed a clip rectangle, setting the
    // same one again records another change.
    if (current.kind == BatchKind::ClipOn && current.left == x1 && current.right == x2 && current.top == y1 &&
        current.bottom == y2)
    {
        return;
    }
    // With no vertices queued, a current entry of kind Quads can only be the empty batch 0, which
    // may be replaced without losing a draw.
    const bool reuse = current.kind == BatchKind::Quads && vertexCount == 0;
    if (!reuse && !OpenBatch())
    {
        return;
    }
    Batch clip;
    clip.kind = BatchKind::ClipOn;
    clip.left = x1;
    clip.right = x2;
    clip.top = y1;
    clip.bottom = y2;
    batches[static_cast<size_t>(batchIndex)] = clip;
}

void Render2DManager::ClearClipRect()
{
    const Batch& current = batches[static_cast<size_t>(batchIndex)];
    if (current.kind == BatchKind::ClipOff)
    {
        return;
    }
    // The same reuse as in SetClipRect: the clear takes over an empty batch 0, and otherwise needs
    // a new entry.
    const bool reuse = current.kind == BatchKind::Quads && vertexCount == 0;
    if (!reuse && !OpenBatch())
    {
        return;
    }
    Batch clear;
    clear.kind = BatchKind::ClipOff;
    batches[static_cast<size_t>(batchIndex)] = clear;
}

// The scale is recomputed only when Initialise, SetVirtualResolution or EnableVirtualResolution
// asks for it. A 1280 x 960 back buffer over 640 x 480 gives 2 on both axes; a virtual size of
// zero falls back to 1 and so avoids the division.
void Render2DManager::UpdateScale()
{
    const GraphicsDevice* device = GraphicsDevice::GetInstance();
    if (virtualResolution && device != nullptr && virtualWidth != 0.0f && virtualHeight != 0.0f)
    {
        scaleX = device->GetWidthFloat() / virtualWidth;
        scaleY = device->GetHeightFloat() / virtualHeight;
    }
    else
    {
        scaleX = 1.0f;
        scaleY = 1.0f;
    }
    screenTransform.m[0] = scaleX;
    screenTransform.m[4] = scaleY;
    combinedValid = false;
}

void Render2DManager::SetVirtualResolution(float width, float height)
{
    virtualWidth = width;
    virtualHeight = height;
    combinedValid = false;
    // While the feature is off the new size is just stored; EnableVirtualResolution picks it up
    // later.
    if (virtualResolution)
    {
        UpdateScale();
    }
}

void Render2DManager::EnableVirtualResolution(bool on)
{
    if (virtualResolution == on)
    {
        return;
    }
    combinedValid = false;
    virtualResolution = on;
    // Needed in both directions, since switching off has to bring the scale back to 1.
    UpdateScale();
}

void Render2DManager::Flush()
{
    if (vertexCount == 0)
    {
        // AddToBatch clears this flag in the same step that raises vertexCount, and Reset restores
        // both, so the two can disagree only if something else wrote to them.
        if (!empty)
        {
            LogLine("2D vertex count doesn't match vertex rendering state - possible memory corruption?\n");
        }
        return;
    }
    if (doubleBuffered)
    {
        // Swapping before the lock directs the write to the buffer that the previous flush did not
        // draw from, which the device may still be reading.
        std::swap(currentBuffer, secondBuffer);
    }
    // Only the filled part is locked and copied: 10 quads are 40 vertices, or 1120 bytes.
    const int bytes = vertexCount * static_cast<int>(sizeof(Vertex));
    void* data = currentBuffer != nullptr ? currentBuffer->Lock(bytes, 0) : nullptr;
    if (data == nullptr)
    {
        LogLine("Vertex buffer lock for 2D rendering failed!\n");
        // The frame's quads are given up here; if they stayed queued, the next frame would add to
        // them until the array was full.
        Reset();
        return;
    }
    std::memcpy(data, vertices.data(), static_cast<size_t>(bytes));
    currentBuffer->Unlock();

    RenderStateManager* states = RenderStateManager::GetInstance();
    RenderManager* renderer = RenderManager::GetInstance();
    if (states != nullptr && renderer != nullptr)
    {
        RenderGeometry geometry;
        geometry.primitiveType = PrimitiveType::TriangleList;
        geometry.SetVertexDeclaration(declaration);
        geometry.SetVertexBuffer(currentBuffer);
        geometry.SetIndexBuffer(indexBuffer);
        for (int i = 0; i <= batchIndex; ++i)
        {
            // Batches run strictly in list order, because a scissor change stays in force for the
            // quads after it until the next clip entry.
            const Batch& batch = batches[static_cast<size_t>(i)];
            switch (batch.kind)
            {
            case BatchKind::Quads:
                if (batch.vertexCount == 0)
                {
                    break;
                }
                states->SetMaterial(batch.material);
                geometry.firstVertex = batch.firstVertex;
                geometry.vertexCount = batch.vertexCount;
                // Six indices for every four vertices make the start index one and a half times
                // the first vertex. A batch at vertex 8 with 12 vertices starts at index 12 and
                // draws 6 triangles. First vertices are multiples of 4, so the halving is exact.
                geometry.startIndex = batch.firstVertex + batch.firstVertex / 2;
                geometry.primitiveCount = batch.vertexCount / 2;
                renderer->DrawIndexedPrimitive(geometry);
                break;
            case BatchKind::ClipOn:
                states->SetScissorTest(true);
                states->SetScissorRect(batch.left, batch.right, batch.top, batch.bottom);
                break;
            case BatchKind::ClipOff:
                states->SetScissorTest(false);
                break;
            }
        }
    }
    Reset();
}

void Render2DManager::Reset()
{
    vertexCount = 0;
    empty = true;
    batchIndex = 0;
    batchLimitLogged = false;
    if (!batches.empty())
    {
        // The other entries may stay stale, as each is overwritten when it is opened. Batch 0 is
        // used without being opened, so it must be an empty Quads entry again. The list itself is
        // empty after Release.
        batches[0] = Batch{};
    }
    if (RenderStateManager* states = RenderStateManager::GetInstance())
    {
        // Keeps the last clip rectangle of the frame from cutting off whatever is drawn next.
        states->SetScissorTest(false);
    }
}

} // namespace velmar
