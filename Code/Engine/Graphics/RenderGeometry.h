// RenderGeometry: the description of one draw.
//
// A copyable record: the material, the primitive type, the vertex
// declaration (whose vertex size is the stride of user-memory draws), the
// vertex and index buffers, the first vertex (start vertex of a plain draw,
// minimum index of an indexed one), the vertex count, the start index and
// the primitive count. It is not counted itself but holds one counted
// reference on each resource it names: copying counts them again,
// assignment gives the old ones back first, destruction (Release) gives all
// four back through their containers. The setters replace one reference; a
// setter given what it already holds keeps it. A material that the material
// container does not hold (a stand-in) is stored but not counted.
//
// The render manager draws a geometry; it never reads its material (the
// caller sets the material through the render-state manager first).
#pragma once

#include "Graphics/PrimitiveType.h"

#include <cstdint>

namespace velmar
{

class IndexBuffer;
class Material;
class VertexBuffer;
class VertexDeclaration;

class RenderGeometry
{
public:
    RenderGeometry() = default;
    RenderGeometry(const RenderGeometry& other);
    RenderGeometry& operator=(const RenderGeometry& other);
    ~RenderGeometry();

    // Gives back all four references and leaves them null; the numbers stay.
    void Release();

    void SetMaterial(Material* value);
    void SetVertexDeclaration(VertexDeclaration* value);
    void SetVertexBuffer(VertexBuffer* value);
    void SetIndexBuffer(IndexBuffer* value);

    Material* GetMaterial() const { return material; }
    VertexDeclaration* GetVertexDeclaration() const { return declaration; }
    VertexBuffer* GetVertexBuffer() const { return vertexBuffer; }
    IndexBuffer* GetIndexBuffer() const { return indexBuffer; }

    PrimitiveType primitiveType = PrimitiveType::PointList;
    int32_t firstVertex = 0;
    int32_t vertexCount = 0;
    int32_t startIndex = 0;
    int32_t primitiveCount = 0;

private:
    void CopyFrom(const RenderGeometry& other);

    Material* material = nullptr;
    VertexDeclaration* declaration = nullptr;
    VertexBuffer* vertexBuffer = nullptr;
    IndexBuffer* indexBuffer = nullptr;
};

} // namespace velmar
