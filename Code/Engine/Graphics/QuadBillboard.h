// QuadBillboard: what the 3D quad batcher reads of a billboard.
//
// The billboards of the world implement it (the graphics code never sees the
// billboard resource itself): the material its quads are drawn with, and
// the rectangle of its texture that a quad shows, in texture coordinates
// (u, v the top-left corner, width and height). The batcher reads both when
// a quad is added, so a quad keeps the rectangle it was queued with.
#pragma once

namespace velmar
{

class Material;

class QuadBillboard
{
public:
    virtual ~QuadBillboard() = default;

    virtual Material* GetBillboardMaterial() const = 0;
    virtual void GetTextureRectangle(float& u, float& v, float& width, float& height) const = 0;
};

} // namespace velmar
