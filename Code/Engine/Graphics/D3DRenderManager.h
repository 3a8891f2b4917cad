// D3DRenderManager: the render manager on the device interface.
//
// It takes the graphics device's device when it is made (the graphics device
// creates it as the last step of its initialisation) and draws through it;
// every state it needs goes through the render-state manager. Without a
// device every draw returns InvalidCall.
#pragma once

#include "Graphics/Device/GraphicsDeviceInterface.h"
#include "Graphics/RenderManager.h"

#include <cstddef>

namespace velmar
{

class Material;

class D3DRenderManager : public RenderManager
{
public:
    D3DRenderManager();
    ~D3DRenderManager() override;

    DeviceResult DrawPrimitiveUP(const RenderGeometry& geometry, const void* vertices) override;
    DeviceResult DrawPrimitive(const RenderGeometry& geometry) override;
    DeviceResult DrawIndexedPrimitiveUP(const RenderGeometry& geometry, const void* vertices,
                                        const uint16_t* indices) override;
    DeviceResult DrawIndexedPrimitive(const RenderGeometry& geometry) override;
    DeviceResult DrawLine(const Vector3& start, const Vector3& end, uint32_t colour) override;
    DeviceResult DrawLineList(const Vector3* points, int lineCount, uint32_t colour) override;
    DeviceResult DrawLineStrip(const Vector3* points, int segmentCount, uint32_t colour) override;
    DeviceResult DrawPoint(const Vector3& point, float size, uint32_t colour) override;
    DeviceResult DrawPoints(const Vector3* points, int count, float size, uint32_t colour) override;
    DeviceResult Draw2DLine(const Vector2& start, const Vector2& end, uint32_t colour) override;
    DeviceResult Draw2DLineList(const Vector2* points, int lineCount, uint32_t colour) override;
    DeviceResult Draw2DLineStrip(const Vector2* points, int segmentCount, uint32_t colour) override;

private:
    // One debug draw of vertexCount vertices of floatsPerVertex floats.
    DeviceResult DrawDebug(const float* vertices, size_t vertexCount, size_t floatsPerVertex, DevicePrimitive type,
                           uint32_t primitiveCount, VertexDeclaration* declaration, StaticMaterial* material,
                           uint32_t colour);
    DeviceResult Draw3DLines(const Vector3* points, size_t pointCount, DevicePrimitive type,
                             uint32_t primitiveCount, uint32_t colour);
    DeviceResult Draw2DLines(const Vector2* points, size_t pointCount, DevicePrimitive type,
                             uint32_t primitiveCount, uint32_t colour);

    GraphicsDeviceInterface* device = nullptr;
};

} // namespace velmar
