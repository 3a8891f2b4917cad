// RenderManager: every draw call of the engine.
//
// Four primitive draws take a RenderGeometry (from its buffers, or from
// vertices and 16-bit indices in the caller's memory); eight debug draws put
// lines and points in 3D (through the current world, view and projection)
// or in back-buffer pixels. A geometry draw never chooses a material: the
// caller sets one through the render-state manager first. A debug draw
// writes the colour (and a point's size) into a private copy of a built-in
// material ("+WireframeAlpha", "+PointAlpha", "+2DWireframeAlpha"), sets it
// and draws, so the shared built-ins never change and no colour leaks from
// one debug draw into the next. All state goes through the render-state
// manager's cache; after a user-memory draw the cached stream is set to none,
// as the device has unbound it.
//
// The draws return the device's result, which no caller needs to look at.
// Counts below 1 draw nothing. The debug vertices are built on the heap, so
// a caller's count is never a stack size.
//
// One instance (Singleton), made by the graphics device after the
// vertex-declaration and material containers (it takes two declarations and
// three material copies from them) and destroyed before them.
#pragma once

#include "Foundation/Colour.h"
#include "Foundation/Singleton.h"
#include "Foundation/Vector2.h"
#include "Foundation/Vector3.h"
#include "Graphics/Device/DeviceConstants.h"

#include <cstdint>

namespace velmar
{

class RenderGeometry;
class StaticMaterial;
class VertexDeclaration;

// A packed ARGB word as four floats, each byte / 255.
Colour ColourFromARGB(uint32_t argb);

class RenderManager : public Singleton<RenderManager>
{
public:
    RenderManager();
    virtual ~RenderManager();

    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    virtual DeviceResult DrawPrimitiveUP(const RenderGeometry& geometry, const void* vertices) = 0;
    virtual DeviceResult DrawPrimitive(const RenderGeometry& geometry) = 0;
    virtual DeviceResult DrawIndexedPrimitiveUP(const RenderGeometry& geometry, const void* vertices,
                                                const uint16_t* indices) = 0;
    // Nothing at all (no state change) when the primitive count is 0.
    virtual DeviceResult DrawIndexedPrimitive(const RenderGeometry& geometry) = 0;
    virtual DeviceResult DrawLine(const Vector3& start, const Vector3& end, uint32_t colour) = 0;
    // lineCount lines from 2 x lineCount points.
    virtual DeviceResult DrawLineList(const Vector3* points, int lineCount, uint32_t colour) = 0;
    // segmentCount segments through segmentCount + 1 points.
    virtual DeviceResult DrawLineStrip(const Vector3* points, int segmentCount, uint32_t colour) = 0;
    virtual DeviceResult DrawPoint(const Vector3& point, float size, uint32_t colour) = 0;
    virtual DeviceResult DrawPoints(const Vector3* points, int count, float size, uint32_t colour) = 0;
    virtual DeviceResult Draw2DLine(const Vector2& start, const Vector2& end, uint32_t colour) = 0;
    virtual DeviceResult Draw2DLineList(const Vector2* points, int lineCount, uint32_t colour) = 0;
    virtual DeviceResult Draw2DLineStrip(const Vector2* points, int segmentCount, uint32_t colour) = 0;

    StaticMaterial* GetLineMaterial() const { return lineMaterial; }
    StaticMaterial* GetPointMaterial() const { return pointMaterial; }
    StaticMaterial* GetLine2DMaterial() const { return line2DMaterial; }

protected:
    // Vertex-format bit 1 (a position) and bit 2 (a transformed position).
    VertexDeclaration* positionDeclaration = nullptr;
    VertexDeclaration* transformedDeclaration = nullptr;
    StaticMaterial* lineMaterial = nullptr;
    StaticMaterial* pointMaterial = nullptr;
    StaticMaterial* line2DMaterial = nullptr;
};

} // namespace velmar
