// Billboard: what a camera-facing quad shows, a material and a rectangle of
// its first texture.
//
// A billboard is a resource of the BillboardContainer (handle kind 1), made
// by the scene-graph loader's "Billboard" blocks and by scripts; the
// billboard entities that show it hold counted references. The 3D quad
// batcher reads it through QuadBillboard, the only face of it Graphics sees.
//
// SetMaterial takes the rectangle in texels and keeps it in texture
// coordinates (0 to 1) of the material's first texture; a width or height of
// 0 stands for the whole texture, so 0 0 0 0 shows all of it. A material
// without a texture (a raw material, or a copy of an animated material,
// which has no stage of its own) counts as a texture of 1 x 1 texels, so the
// rectangle is taken as given instead of being divided by a size of zero.
// The blended flag is false only for additive materials (source and
// destination blend both ONE).
#pragma once

#include "Foundation/Resource.h"
#include "Graphics/QuadBillboard.h"

namespace velmar
{

class Material;

class Billboard : public Resource, public QuadBillboard
{
public:
    Billboard();
    ~Billboard() override;

    Billboard(const Billboard&) = delete;
    Billboard& operator=(const Billboard&) = delete;

    // Gives back the old material and takes a reference on the new one
    // (null: none); x, y, width and height in texels.
    void SetMaterial(Material* newMaterial, float x, float y, float width, float height);

    Material* GetMaterial() const { return material; }
    float GetU() const { return u; }
    float GetV() const { return v; }
    float GetWidth() const { return width; }
    float GetHeight() const { return height; }
    bool IsBlended() const { return blended; }

    // QuadBillboard.
    Material* GetBillboardMaterial() const override { return material; }
    void GetTextureRectangle(float& outU, float& outV, float& outWidth, float& outHeight) const override;

private:
    Material* material = nullptr;
    float u = 0.0f;
    float v = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool blended = false;
};

} // namespace velmar
