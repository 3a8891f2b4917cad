// Render3DManager: queuing, batching and the camera-facing flush. See
// Render3DManager.h.
#include "Graphics/Render3DManager.h"

#include "Foundation/LogFile.h"
#include "Foundation/Matrix4.h"
#include "Foundation/String.h"
#include "Graphics/IndexBuffer.h"
#include "Graphics/IndexBufferContainer.h"
#include "Graphics/QuadBillboard.h"
#include "Graphics/QuadIndices.h"
#include "Graphics/RenderGeometry.h"
#include "Graphics/RenderManager.h"
#include "Graphics/RenderStateManager.h"
#include "Graphics/VertexBuffer.h"
#include "Graphics/VertexBufferContainer.h"
#include "Graphics/VertexDeclaration.h"
#include "Graphics/VertexDeclarationContainer.h"

#include <cmath>
#include <utility>

namespace velmar
{

// Flush writes through a Vertex pointer straight into the locked buffer, so the struct's size must
// equal the stride of the declaration.
static_assert(sizeof(Render3DManager::Vertex) == 24, "the 3D vertex is the 0x61 layout");

namespace
{

void Put(Render3DManager::Vertex& vertex, const Vector3& point, uint32_t colour, float u, float v)
{
    vertex.x = point.x;
    vertex.y = point.y;
    vertex.z = point.z;
    vertex.colour = colour;
    vertex.u = u;
    vertex.v = v;
}

} // namespace

Render3DManager::Render3DManager(int capacity) : quadCapacity(capacity) {}

Render3DManager::~Render3DManager()
{
    Release();
}

bool Render3DManager::Initialise()
{
    VertexDeclarationContainer* declarations = VertexDeclarationContainer::GetInstance();
    VertexBufferContainer* vertexBuffers = VertexBufferContainer::GetInstance();
    IndexBufferContainer* indexBuffers = IndexBufferContainer::GetInstance();
    // 16-bit indices reach 65536 vertices, 16384 quads.
    if (declarations == nullptr || vertexBuffers == nullptr || indexBuffers == nullptr || quadCapacity <= 0 ||
        quadCapacity > 16384)
    {
        Release();
        return false;
    }
    // Both vertex buffers are created with this declaration, so it has to exist first. Every
    // failure releases what was made up to that point.
    declaration = declarations->GetDeclaration(VertexFormat);
    if (declaration == nullptr)
    {
        Release();
        return false;
    }
    currentBuffer = vertexBuffers->Create(String("VB") + vertexBuffers->GetUniqueSuffix(), String(""));
    if (currentBuffer == nullptr || !currentBuffer->Create(quadCapacity * 4, declaration, true))
    {
        Release();
        return false;
    }
    if (doubleBuffered)
    {
        secondBuffer = vertexBuffers->Create(String("VB") + vertexBuffers->GetUniqueSuffix(), String(""));
        if (secondBuffer == nullptr || !secondBuffer->Create(quadCapacity * 4, declaration, true))
        {
            Release();
            return false;
        }
    }
    indexBuffer = indexBuffers->Create(String("IB") + indexBuffers->GetUniqueSuffix(), String(""));
    if (indexBuffer == nullptr || !indexBuffer->Create(quadCapacity * 6, true, false))
    {
        Release();
        return false;
    }
    if (!WriteQuadIndices(*indexBuffer, quadCapacity))
    {
        LogLine("Error: Render3DManager::Initialise(), IndexBuffer->Lock() failed\r\n");
        Release();
        return false;
    }
    quads.assign(static_cast<size_t>(quadCapacity), Quad{});
    // There are as many batch entries as quads, which leaves room even when each quad has a
    // different material.
    batches.assign(static_cast<size_t>(quadCapacity), Batch{});
    quadCount = 0;
    batchIndex = 0;
    return true;
}

// Also runs on the failure paths of Initialise and again in the destructor; that works because
// ReleaseQuadBuffers skips null pointers and clears the ones it gives back.
void Render3DManager::Release()
{
    ReleaseQuadBuffers(indexBuffer, currentBuffer, secondBuffer, declaration);
    quads.clear();
    quads.shrink_to_fit();
    batches.clear();
    batches.shrink_to_fit();
    quadCount = 0;
    batchIndex = 0;
}

void Render3DManager::AddQuad(const QuadBillboard& billboard, const Vector3& position, float angle, float halfSize,
                              float r, float g, float b, float a)
{
    float u = 0.0f;
    float v = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    // The billboard is read on the spot and only its values and its material pointer are passed
    // on, so later changes to its rectangle do not reach this quad.
    billboard.GetTextureRectangle(u, v, width, height);
    AddQuad(billboard.GetBillboardMaterial(), u, v, width, height, position, angle, halfSize, Colour(r, g, b, a));
}

void Render3DManager::Flush()
{
    if (quadCount == 0)
    {
        return;
    }
    if (doubleBuffered)
    {
        // Alternating the buffers keeps this write off the one that the previous flush drew from.
        std::swap(currentBuffer, secondBuffer);
    }
    const int bytes = quadCount * 4 * static_cast<int>(sizeof(Vertex));
    auto* out = currentBuffer != nullptr ? static_cast<Vertex*>(currentBuffer->Lock(bytes, 0)) : nullptr;
    RenderStateManager* states = RenderStateManager::GetInstance();
    // The lock has already been tried at this point, so when only the state manager is missing the
    // buffer must be unlocked before leaving. Either way the queued quads are dropped.
    if (out == nullptr || states == nullptr)
    {
        if (out != nullptr)
        {
            currentBuffer->Unlock();
        }
        Reset();
        return;
    }

    const Matrix4& inverseView = states->GetInverseViewMatrix();
    // The first two rows of the inverse view matrix are the camera's right and up axes in world
    // space. Corners built from them lie parallel to the view plane, which makes each quad face
    // the camera.
    const Vector3 right(inverseView.m[0], inverseView.m[1], inverseView.m[2]);
    const Vector3 up(inverseView.m[4], inverseView.m[5], inverseView.m[6]);
    for (int i = 0; i < quadCount; ++i)
    {
        const Quad& quad = quads[static_cast<size_t>(i)];
        // The rotation is folded into c and s. With angle 0 and halfSize 2, c = 2 and s = 0, so
        // the corners lie 2 units along each axis: top left, bottom left, bottom right, top right.
        // A positive angle turns them from up towards left.
        const float c = quad.halfSize * std::cos(quad.angle);
        const float s = quad.halfSize * std::sin(quad.angle);
        const Vector3& p = quad.position;
        const uint32_t colour = quad.colour.ToARGB();
        // Sizes are added with their sign, unlike in the 2D batcher, so a negative width or height
        // mirrors the texture.
        const float u1 = quad.u + quad.textureWidth;
        const float v1 = quad.v + quad.textureHeight;
        Vertex* corner = out + 4 * i;
        Put(corner[0], p - right * (c + s) + up * (c - s), colour, quad.u, quad.v);
        Put(corner[1], p - right * (c - s) - up * (c + s), colour, quad.u, v1);
        Put(corner[2], p + right * (c + s) - up * (c - s), colour, u1, v1);
        Put(corner[3], p + right * (c - s) + up * (c + s), colour, u1, quad.v);
    }
    currentBuffer->Unlock();
    // The corners are already in world space; a world matrix left over from an earlier draw would
    // move them a second time.
    states->SetWorldMatrix(Matrix4());

    if (RenderManager* renderer = RenderManager::GetInstance())
    {
        RenderGeometry geometry;
        geometry.primitiveType = PrimitiveType::TriangleList;
        geometry.SetVertexDeclaration(declaration);
        geometry.SetVertexBuffer(currentBuffer);
        geometry.SetIndexBuffer(indexBuffer);
        // The bound is inclusive because batchIndex names the last batch in use. The early return
        // for zero quads means there is something to draw by now.
        for (int i = 0; i <= batchIndex; ++i)
        {
            const Batch& batch = batches[static_cast<size_t>(i)];
            states->SetMaterial(batch.material);
            // A batch with first quad 3 and 2 quads covers 8 vertices from vertex 12, and draws 4
            // triangles from index 18.
            geometry.firstVertex = batch.firstQuad * 4;
            geometry.vertexCount = batch.quadCount * 4;
            geometry.startIndex = batch.firstQuad * 6;
            geometry.primitiveCount = batch.quadCount * 2;
            renderer->DrawIndexedPrimitive(geometry);
        }
    }
    Reset();
}

// Only the counters go back to zero; the arrays keep their size and old contents. Flush ends here
// on each path that had quads, so none is drawn twice.
void Render3DManager::Reset()
{
    quadCount = 0;
    batchIndex = 0;
}

} // namespace velmar
