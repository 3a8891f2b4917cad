// ThickSplineRender: the tube drawn along a sampled spline path.
//
// Around each path point it puts a ring of `sides` vertices at `radius`,
// perpendicular to the point's tangent, and joins consecutive rings with one
// triangle strip for the whole path (each ring closed by repeating its first
// pair, the rings bridged by degenerate triangles). The buffers are static:
// "SplineIB_n" and "SplineVB_n" in their containers, positions only. Indices
// are 16-bit while every vertex can be named in 16 bits (65,536 vertices, a
// path of 16,384 points with four sides) and 32-bit beyond that.
//
// A ring's frame is built from the tangent and the up axis (0, 1, 0); for a
// tangent that runs (nearly) straight up or down that cross product
// vanishes, and the frame is built against (0, 0, 1) instead.
//
// The tube owns its index and vertex buffers (their creation references), a
// copy of "+Default" as its material, and the render geometry's references
// on all of them and on the position declaration; the destructor gives every
// one back to its container, when that container still exists. Fewer than
// two path points make an empty tube: no buffers, nothing drawn.
//
// The constructor throws ThickSplineRenderException::BufferCreation when a
// buffer cannot be created, after giving back whatever it had made.
#pragma once

#include "Foundation/Colour.h"
#include "Foundation/Vector3.h"
#include "Graphics/RenderGeometry.h"

#include <cstdint>
#include <vector>

namespace velmar
{

class IndexBuffer;
class MaterialResource;
class VertexBuffer;
class VertexDeclaration;

class ThickSplineRender
{
public:
    ThickSplineRender(int sides, float radius, const std::vector<Vector3>& points,
                      const std::vector<Vector3>& tangents);
    ~ThickSplineRender();

    ThickSplineRender(const ThickSplineRender&) = delete;
    ThickSplineRender& operator=(const ThickSplineRender&) = delete;

    // Draws the tube with the current world matrix in one flat colour: the
    // material's diffuse colour becomes it, and the render queue's ambient
    // colour is that colour (alpha 0) for the draw, then restored.
    void Draw(const Colour& colour);

    const RenderGeometry& GetGeometry() const { return geometry; }
    IndexBuffer* GetIndexBuffer() const { return indexBuffer; }
    VertexBuffer* GetVertexBuffer() const { return vertexBuffer; }
    MaterialResource* GetMaterial() const { return material; }

    // The frame of a ring: twelve floats, x, y and z axes then the origin.
    static void RingFrame(float frame[12], const Vector3& tangent, const Vector3& position);

private:
    bool CreateBuffers(int vertexCount, int indexCount, VertexDeclaration* declaration);
    void FillVertices(int sides, float radius, const std::vector<Vector3>& points,
                      const std::vector<Vector3>& tangents);
    void FillIndices(int sides, int pointCount);
    void ReleaseAll();

    IndexBuffer* indexBuffer = nullptr;
    VertexBuffer* vertexBuffer = nullptr;
    RenderGeometry geometry;
    MaterialResource* material = nullptr;
};

} // namespace velmar
