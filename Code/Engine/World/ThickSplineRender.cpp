// ThickSplineRender: the tube's buffers, rings and strip (see
// ThickSplineRender.h).
#include "World/ThickSplineRender.h"

#include "Foundation/MathUtil.h"
#include "Foundation/ResourceType.h"
#include "Foundation/String.h"
#include "Graphics/IndexBuffer.h"
#include "Graphics/IndexBufferContainer.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/MaterialResource.h"
#include "Graphics/RenderManager.h"
#include "Graphics/RenderQueue.h"
#include "Graphics/RenderStateManager.h"
#include "Graphics/StaticMaterial.h"
#include "Graphics/VertexBuffer.h"
#include "Graphics/VertexBufferContainer.h"
#include "Graphics/VertexDeclaration.h"
#include "Graphics/VertexDeclarationContainer.h"
#include "Graphics/VertexFormat.h"
#include "World/ThickSplineRenderException.h"

#include <cmath>
#include <cstring>

namespace velmar
{
namespace
{

// The largest vertex count whose indices all fit in 16 bits.
constexpr int Largest16BitVertexCount = 65536;

// Below this squared length the cross product of the tangent with the up
// axis gives no usable direction: the tangent is vertical.
constexpr float VerticalCrossSquared = 1e-8f;

} // namespace

// The order is material, validation, buffers, then contents; the geometry gets the buffers and
// draw ranges only at the end. The material comes before the validation, so a tube with no buffers
// can still have one.
ThickSplineRender::ThickSplineRender(int sides, float radius, const std::vector<Vector3>& points,
                                     const std::vector<Vector3>& tangents)
{
    const int pointCount = static_cast<int>(points.size());
    if (MaterialContainer* materials = MaterialContainer::GetInstance())
    {
        material = materials->CreateCopy(String("+Default"), nullptr);
    }
    geometry.SetMaterial(material);
    geometry.primitiveType = PrimitiveType::TriangleStrip;
    // FillVertices reads tangents[p] for each point, so a tangent list shorter than the points is
    // turned away here, as is a path without a segment. Both buffer pointers then stay null.
    if (pointCount < 2 || sides < 1 || tangents.size() < points.size())
    {
        return;
    }
    const int vertexCount = pointCount * sides;
    // Each gap between rings takes two indices per side plus a closing pair. With 3 points and 4
    // sides that is 12 vertices and 2 * 5 * 2 = 20 indices.
    const int indexCount = (pointCount - 1) * (sides + 1) * 2;
    VertexDeclarationContainer* declarations = VertexDeclarationContainer::GetInstance();
    VertexDeclaration* declaration =
        declarations != nullptr ? declarations->GetDeclaration(VertexFormatBits::Position) : nullptr;
    const bool made = declaration != nullptr && CreateBuffers(vertexCount, indexCount, declaration);
    geometry.SetVertexDeclaration(declaration);
    if (declaration != nullptr)
    {
        // The geometry holds its own reference by now, so the one from GetDeclaration can go back,
        // whether or not the buffers were made.
        declarations->Release(declaration);
    }
    if (!made)
    {
        // A constructor that throws never gets its destructor run, so what was made so far has to
        // be given back here.
        ReleaseAll();
        throw ThickSplineRenderException::BufferCreation;
    }
    FillVertices(sides, radius, points, tangents);
    FillIndices(sides, pointCount);
    geometry.SetIndexBuffer(indexBuffer);
    geometry.SetVertexBuffer(vertexBuffer);
    geometry.startIndex = 0;
    geometry.firstVertex = 0;
    geometry.vertexCount = vertexBuffer->GetVertexCount();
    // A strip yields one triangle per index after the first two: 20 indices make 18 triangles, the
    // degenerate ones included.
    geometry.primitiveCount = indexCount - 2;
}

ThickSplineRender::~ThickSplineRender()
{
    ReleaseAll();
}

// On false, whatever was already created stays in the members; the constructor's ReleaseAll gives
// it back.
bool ThickSplineRender::CreateBuffers(int vertexCount, int indexCount, VertexDeclaration* declaration)
{
    IndexBufferContainer* indexBuffers = IndexBufferContainer::GetInstance();
    VertexBufferContainer* vertexBuffers = VertexBufferContainer::GetInstance();
    if (indexBuffers == nullptr || vertexBuffers == nullptr)
    {
        return false;
    }
    indexBuffer = indexBuffers->Create(String("SplineIB") + indexBuffers->GetUniqueSuffix(), String(""));
    const bool sixteenBit = vertexCount <= Largest16BitVertexCount;
    if (indexBuffer == nullptr || !indexBuffer->Create(indexCount, sixteenBit, false))
    {
        return false;
    }
    vertexBuffer = vertexBuffers->Create(String("SplineVB") + vertexBuffers->GetUniqueSuffix(), String(""));
    return vertexBuffer != nullptr && vertexBuffer->Create(vertexCount, declaration, false);
}

void ThickSplineRender::RingFrame(float frame[12], const Vector3& tangent, const Vector3& position)
{
    Vector3 up(0.0f, 1.0f, 0.0f);
    // For a unit tangent the squared length is x * x + z * z. (0, 1, 0) gives 0 and switches to
    // the z axis, which is perpendicular to it; (1, 0, 0) gives 1 and keeps y.
    if (Vector3::Cross(tangent, up).LengthSquared() < VerticalCrossSquared)
    {
        up = Vector3(0.0f, 0.0f, 1.0f);
    }
    const float direction[3] = {tangent.x, tangent.y, tangent.z};
    const float upAxis[3] = {up.x, up.y, up.z};
    const float origin[3] = {position.x, position.y, position.z};
    FrameFromDirection(frame, direction, upAxis, origin);
}

void ThickSplineRender::FillVertices(int sides, float radius, const std::vector<Vector3>& points,
                                     const std::vector<Vector3>& tangents)
{
    auto* out = static_cast<float*>(vertexBuffer->LockAll());
    if (out == nullptr)
    {
        return;
    }
    // The stride is in bytes but out is a float pointer, so it is converted to step one vertex at
    // a time.
    const int stride = vertexBuffer->GetStride() / static_cast<int>(sizeof(float));
    for (size_t p = 0; p < points.size(); ++p)
    {
        float frame[12];
        RingFrame(frame, tangents[p], points[p]);
        for (int k = 0; k < sides; ++k)
        {
            const float angle = static_cast<float>(k) * TwoPi / static_cast<float>(sides);
            // The ring lies in the frame's local xy plane. With four sides, corner 0 is at (0,
            // radius) and corner 1, a quarter turn on, at (radius, 0).
            const float local[3] = {radius * std::sin(angle), radius * std::cos(angle), 0.0f};
            Vec3TransformByFrame(out, local, frame);
            out += stride;
        }
    }
    vertexBuffer->Unlock();
}

void ThickSplineRender::FillIndices(int sides, int pointCount)
{
    void* memory = indexBuffer->LockAll();
    if (memory == nullptr)
    {
        return;
    }
    // The width is asked of the buffer itself, so the writes match what CreateBuffers chose.
    const bool sixteenBit = indexBuffer->GetIndexSize() == 2;
    auto* narrow = static_cast<uint16_t*>(memory);
    auto* wide = static_cast<uint32_t*>(memory);
    size_t at = 0;
    auto put = [&](int index) {
        if (sixteenBit)
        {
            narrow[at++] = static_cast<uint16_t>(index);
        }
        else
        {
            wide[at++] = static_cast<uint32_t>(index);
        }
    };
    for (int j = 0; j + 1 < pointCount; ++j)
    {
        for (int i = 0; i < 2 * sides; ++i)
        {
            // Even steps name a corner of ring j, odd steps the same corner of ring j + 1. With
            // four sides, the first gap gives 0 4 1 5 2 6 3 7.
            put(j * sides + i / 2 + ((i & 1) != 0 ? sides : 0));
        }
        // The first pair again closes the ring: 0 4. The next gap starts 4 8 5, so the triangles 0
        // 4 4 and 4 4 8 have no area and only bridge. Each gap writes an even number of indices,
        // which keeps the winding the same from gap to gap.
        put(j * sides);
        put((j + 1) * sides);
    }
    indexBuffer->Unlock();
}

void ThickSplineRender::Draw(const Colour& colour)
{
    // The cast is valid only for a StaticMaterial; with another type the diffuse colour is left
    // alone.
    if (material != nullptr && material->GetResourceType() == ResourceType::StaticMaterial)
    {
        static_cast<StaticMaterial*>(material)->SetDiffuse(colour);
    }
    RenderQueue* queue = RenderQueue::GetInstance();
    Colour saved;
    if (queue != nullptr)
    {
        // The ambient colour belongs to the shared queue, so it is saved here and put back after
        // the draw; otherwise later draws would inherit the tube's colour.
        saved = queue->ambientColour;
        queue->ambientColour = Colour(colour.r, colour.g, colour.b, 0.0f);
    }
    if (RenderStateManager* states = RenderStateManager::GetInstance())
    {
        states->SetMaterial(material);
    }
    if (RenderManager* renderer = RenderManager::GetInstance())
    {
        renderer->DrawIndexedPrimitive(geometry);
    }
    if (queue != nullptr)
    {
        queue->ambientColour = saved;
    }
}

// Serves both the destructor and a constructor that failed halfway, so each pointer may be null.
// The geometry drops its references first, then the tube's own go back. Where a container no
// longer exists, the pointer is just cleared.
void ThickSplineRender::ReleaseAll()
{
    geometry.Release();
    if (IndexBufferContainer* indexBuffers = IndexBufferContainer::GetInstance();
        indexBuffers != nullptr && indexBuffer != nullptr)
    {
        indexBuffers->Release(indexBuffer);
    }
    indexBuffer = nullptr;
    if (VertexBufferContainer* vertexBuffers = VertexBufferContainer::GetInstance();
        vertexBuffers != nullptr && vertexBuffer != nullptr)
    {
        vertexBuffers->Release(vertexBuffer);
    }
    vertexBuffer = nullptr;
    if (MaterialContainer* materials = MaterialContainer::GetInstance(); materials != nullptr && material != nullptr)
    {
        materials->Release(static_cast<Material*>(material));
    }
    material = nullptr;
}

} // namespace velmar
