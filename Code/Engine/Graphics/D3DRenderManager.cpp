// D3DRenderManager: geometry and debug draws on the device interface. See
// D3DRenderManager.h.
#include "Graphics/D3DRenderManager.h"

#include "Graphics/D3DGraphicsDevice.h"
#include "Graphics/RenderGeometry.h"
#include "Graphics/RenderStateManager.h"
#include "Graphics/StaticMaterial.h"
#include "Graphics/VertexDeclaration.h"

#include <initializer_list>
#include <vector>

namespace velmar
{

namespace
{

// Turns geometry objects and loose debug points into device draw calls. The buffer draws bind
// through the RenderStateManager, which caches what is bound, and then draw; the UP draws pass
// vertices straight from memory and clear the cached stream afterwards. The debug helpers pack
// their points into a temporary float array and meet in DrawDebug, which sets the declaration,
// material and colour. Primitive types from the geometry are shifted by one, because the device's
// numbering starts at 1.
DevicePrimitive ToDevicePrimitive(PrimitiveType type)
{
    return static_cast<DevicePrimitive>(static_cast<uint32_t>(type) + 1);
}

uint32_t Stride(const RenderGeometry& geometry)
{
    const VertexDeclaration* declaration = geometry.GetVertexDeclaration();
    // The stride comes from the declaration, so the vertices passed to an UP draw must be packed
    // exactly as it describes.
    return declaration != nullptr ? static_cast<uint32_t>(declaration->GetVertexSize()) : 0;
}

uint32_t Count(int32_t value)
{
    // Negative values become 0. A bare cast would turn -1 into 4294967295 and ask for a huge draw.
    return value > 0 ? static_cast<uint32_t>(value) : 0;
}

} // namespace

D3DRenderManager::D3DRenderManager()
{
    if (D3DGraphicsDevice* graphics = D3DGraphicsDevice::GetD3DInstance())
    {
        // The pointer is copied once and not refreshed, so this object has to be made after the
        // device and must not draw once the device is gone.
        device = graphics->GetDevice();
    }
}

D3DRenderManager::~D3DRenderManager() = default;

DeviceResult D3DRenderManager::DrawPrimitive(const RenderGeometry& geometry)
{
    RenderStateManager* states = RenderStateManager::GetInstance();
    if (device == nullptr || states == nullptr)
    {
        return DeviceResult::InvalidCall;
    }
    states->SetStreamSource(geometry.GetVertexBuffer());
    states->SetVertexDeclaration(geometry.GetVertexDeclaration());
    return device->DrawPrimitive(ToDevicePrimitive(geometry.primitiveType), Count(geometry.firstVertex),
                                 Count(geometry.primitiveCount));
}

DeviceResult D3DRenderManager::DrawIndexedPrimitive(const RenderGeometry& geometry)
{
    // Tested before anything else, so an empty geometry counts as drawn even without a device, and
    // no state is touched.
    if (geometry.primitiveCount == 0)
    {
        return DeviceResult::Ok;
    }
    RenderStateManager* states = RenderStateManager::GetInstance();
    if (device == nullptr || states == nullptr)
    {
        return DeviceResult::InvalidCall;
    }
    // Indices, stream and declaration are all set on every draw, so the call does not depend on
    // what an earlier draw left bound.
    states->SetIndices(geometry.GetIndexBuffer());
    states->SetStreamSource(geometry.GetVertexBuffer());
    states->SetVertexDeclaration(geometry.GetVertexDeclaration());
    // The 0 is the base vertex: indices are used as stored, and firstVertex with vertexCount only
    // tells the device which range of vertices they refer to.
    return device->DrawIndexedPrimitive(ToDevicePrimitive(geometry.primitiveType), 0, Count(geometry.firstVertex),
                                        Count(geometry.vertexCount), Count(geometry.startIndex),
                                        Count(geometry.primitiveCount));
}

DeviceResult D3DRenderManager::DrawPrimitiveUP(const RenderGeometry& geometry, const void* vertices)
{
    RenderStateManager* states = RenderStateManager::GetInstance();
    if (device == nullptr || states == nullptr)
    {
        return DeviceResult::InvalidCall;
    }
    states->SetVertexDeclaration(geometry.GetVertexDeclaration());
    // No stream is bound here, as the device reads the vertices from the caller's memory during
    // the call. The caller may free them once it returns.
    const DeviceResult result = device->DrawPrimitiveUP(ToDevicePrimitive(geometry.primitiveType),
                                                        Count(geometry.primitiveCount), vertices, Stride(geometry));
    // The device has let go of its stream; the cache says so too, so the
    // next buffer draw binds its buffer again.
    states->SetStreamSource(nullptr);
    return result;
}

DeviceResult D3DRenderManager::DrawIndexedPrimitiveUP(const RenderGeometry& geometry, const void* vertices,
                                                      const uint16_t* indices)
{
    RenderStateManager* states = RenderStateManager::GetInstance();
    if (device == nullptr || states == nullptr)
    {
        return DeviceResult::InvalidCall;
    }
    states->SetVertexDeclaration(geometry.GetVertexDeclaration());
    // Indices are always sixteen-bit here, so they can reach vertices 0 to 65535 at most. The
    // lowest index is given as 0, and the range starts at the first vertex passed in.
    const DeviceResult result = device->DrawIndexedPrimitiveUP(
        ToDevicePrimitive(geometry.primitiveType), 0, Count(geometry.vertexCount), Count(geometry.primitiveCount),
        indices, DeviceFormat::Index16, vertices, Stride(geometry));
    states->SetStreamSource(nullptr);
    return result;
}

DeviceResult D3DRenderManager::DrawDebug(const float* vertices, size_t vertexCount, size_t floatsPerVertex,
                                         DevicePrimitive type, uint32_t primitiveCount,
                                         VertexDeclaration* declaration, StaticMaterial* material, uint32_t colour)
{
    RenderStateManager* states = RenderStateManager::GetInstance();
    if (device == nullptr || states == nullptr || vertexCount == 0 || primitiveCount == 0)
    {
        // Only a missing device is reported as an error. With a device, an empty draw or an absent
        // state manager returns Ok and draws nothing.
        return device == nullptr ? DeviceResult::InvalidCall : DeviceResult::Ok;
    }
    states->SetVertexDeclaration(declaration);
    // Without a material the colour is not used, and the draw takes whatever material state is
    // already set.
    if (material != nullptr)
    {
        // The colour goes in before SetMaterial, so the state manager receives the material with
        // this draw's colour already in it. The material is shared, and each debug draw overwrites
        // the last colour.
        material->SetDiffuse(ColourFromARGB(colour));
        states->SetMaterial(material);
    }
    // The stride follows the packing: 3 floats make 12 bytes for 3D points, 4 floats make 16 for
    // 2D ones.
    const DeviceResult result =
        device->DrawPrimitiveUP(type, primitiveCount, vertices, static_cast<uint32_t>(floatsPerVertex * sizeof(float)));
    states->SetStreamSource(nullptr);
    return result;
}

DeviceResult D3DRenderManager::Draw3DLines(const Vector3* points, size_t pointCount, DevicePrimitive type,
                                           uint32_t primitiveCount, uint32_t colour)
{
    if (points == nullptr || pointCount == 0)
    {
        return DeviceResult::Ok;
    }
    std::vector<float> vertices;
    vertices.reserve(pointCount * 3);
    for (size_t i = 0; i < pointCount; ++i)
    {
        // Copying the components one by one gives a tight x, y, z layout whatever the size of
        // Vector3.
        vertices.insert(vertices.end(), {points[i].x, points[i].y, points[i].z});
    }
    return DrawDebug(vertices.data(), pointCount, 3, type, primitiveCount, positionDeclaration, lineMaterial,
                     colour);
}

DeviceResult D3DRenderManager::Draw2DLines(const Vector2* points, size_t pointCount, DevicePrimitive type,
                                           uint32_t primitiveCount, uint32_t colour)
{
    if (points == nullptr || pointCount == 0)
    {
        return DeviceResult::Ok;
    }
    std::vector<float> vertices;
    vertices.reserve(pointCount * 4);
    for (size_t i = 0; i < pointCount; ++i)
    {
        // Every 2D point is padded with z 0 and w 1 to four floats, to match the count of 4 given
        // to DrawDebug.
        vertices.insert(vertices.end(), {points[i].x, points[i].y, 0.0f, 1.0f});
    }
    return DrawDebug(vertices.data(), pointCount, 4, type, primitiveCount, transformedDeclaration, line2DMaterial,
                     colour);
}

DeviceResult D3DRenderManager::DrawLine(const Vector3& start, const Vector3& end, uint32_t colour)
{
    const Vector3 points[2] = {start, end};
    return Draw3DLines(points, 2, DevicePrimitive::LineList, 1, colour);
}

DeviceResult D3DRenderManager::DrawLineList(const Vector3* points, int lineCount, uint32_t colour)
{
    // Checked before the cast to size_t, where a negative count would become enormous.
    if (lineCount < 1)
    {
        return DeviceResult::Ok;
    }
    // Each line has its own two ends, so 3 lines read 6 points; the array must hold that many.
    return Draw3DLines(points, 2 * static_cast<size_t>(lineCount), DevicePrimitive::LineList,
                       static_cast<uint32_t>(lineCount), colour);
}

DeviceResult D3DRenderManager::DrawLineStrip(const Vector3* points, int segmentCount, uint32_t colour)
{
    if (segmentCount < 1)
    {
        return DeviceResult::Ok;
    }
    // Neighbouring segments share a point, so 3 segments read 4 points, not 6.
    return Draw3DLines(points, static_cast<size_t>(segmentCount) + 1, DevicePrimitive::LineStrip,
                       static_cast<uint32_t>(segmentCount), colour);
}

DeviceResult D3DRenderManager::DrawPoint(const Vector3& point, float size, uint32_t colour)
{
    // A single point is passed as an array of one, which is enough because DrawPoints reads
    // exactly count elements.
    return DrawPoints(&point, 1, size, colour);
}

DeviceResult D3DRenderManager::DrawPoints(const Vector3* points, int count, float size, uint32_t colour)
{
    if (points == nullptr || count < 1)
    {
        return DeviceResult::Ok;
    }
    if (pointMaterial != nullptr)
    {
        // The size is stored in the material, so it has to be set before DrawDebug hands that
        // material to the state manager.
        pointMaterial->SetPointSize(size);
    }
    const auto pointCount = static_cast<size_t>(count);
    std::vector<float> vertices;
    vertices.reserve(pointCount * 3);
    for (size_t i = 0; i < pointCount; ++i)
    {
        vertices.insert(vertices.end(), {points[i].x, points[i].y, points[i].z});
    }
    // Each point is its own primitive, so the vertex count and the primitive count are equal.
    return DrawDebug(vertices.data(), pointCount, 3, DevicePrimitive::PointList, static_cast<uint32_t>(count),
                     positionDeclaration, pointMaterial, colour);
}

DeviceResult D3DRenderManager::Draw2DLine(const Vector2& start, const Vector2& end, uint32_t colour)
{
    const Vector2 points[2] = {start, end};
    return Draw2DLines(points, 2, DevicePrimitive::LineList, 1, colour);
}

DeviceResult D3DRenderManager::Draw2DLineList(const Vector2* points, int lineCount, uint32_t colour)
{
    if (lineCount < 1)
    {
        return DeviceResult::Ok;
    }
    // As with the 3D list, the points pair up: 2 lines read 4 points, and a fifth point would be
    // ignored.
    return Draw2DLines(points, 2 * static_cast<size_t>(lineCount), DevicePrimitive::LineList,
                       static_cast<uint32_t>(lineCount), colour);
}

DeviceResult D3DRenderManager::Draw2DLineStrip(const Vector2* points, int segmentCount, uint32_t colour)
{
    if (segmentCount < 1)
    {
        return DeviceResult::Ok;
    }
    // The strip needs one more point than it has segments, so a closed outline must repeat its
    // first point: a rectangle is 4 segments and 5 points.
    return Draw2DLines(points, static_cast<size_t>(segmentCount) + 1, DevicePrimitive::LineStrip,
                       static_cast<uint32_t>(segmentCount), colour);
}

} // namespace velmar
