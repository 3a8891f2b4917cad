// Material: how a surface is drawn, as everything that draws reads it.
//
// An abstract interface with no data: the render-state manager applies a
// material only through these reads. A material has texture stages (each a
// texture with its address modes, filters, border colour, coordinate set,
// matrix and normal-map flag), the fixed-function colours, and the fill,
// cull, depth, alpha, blend and fog settings, each device state as a small
// index of its vocabulary (see RenderStateManager.h for the words and the
// device values). Stage arguments are 0-based and below GetTextureCount: the
// reads do not check them.
//
// Implementations are resources held by the material container; their
// destructors tell the render-state manager (ForgetMaterial) so that it never
// keeps a pointer to a material that is gone.
#pragma once

#include "Foundation/Colour.h"
#include "Foundation/Matrix4.h"

#include <cstdint>

namespace velmar
{

class PixelShader;
class Texture;
class VertexShader;
class Video;

class Material
{
public:
    virtual ~Material() = default;

    virtual bool HasTextures() const = 0;
    virtual bool GetVertexColour() const = 0;
    virtual bool GetLit() const = 0;
    virtual int GetTextureCount() const = 0;
    // No reference is added.
    virtual Texture* GetTexture(int stage) const = 0;
    virtual uint32_t GetBorderColour(int stage) const = 0;
    // Copies the stage's matrix into out and returns out.
    virtual Matrix4& GetTextureMatrix(Matrix4& out, int stage) const = 0;
    virtual Video* GetVideo() const = 0;
    virtual VertexShader* GetVertexShader() const = 0;
    virtual PixelShader* GetPixelShader() const = 0;
    virtual int GetFillMode() const = 0;
    virtual bool GetZWrites() const = 0;
    virtual bool GetZEnable() const = 0;
    virtual bool GetAlphaBlend() const = 0;
    virtual bool GetAlphaTest() const = 0;
    virtual int GetAlphaRef() const = 0;
    virtual int GetAlphaFunc() const = 0;
    virtual float GetDepthBias() const = 0;
    virtual int GetSrcBlend() const = 0;
    virtual int GetDestBlend() const = 0;
    virtual int GetCullMode() const = 0;
    virtual void GetAddressModes(int stage, int& u, int& v, int& w) const = 0;
    virtual void GetFilters(int stage, int& mag, int& min, int& mip) const = 0;
    virtual const Colour& GetAmbient() const = 0;
    virtual const Colour& GetDiffuse() const = 0;
    virtual const Colour& GetSpecular() const = 0;
    virtual float GetSpecularPower() const = 0;
    virtual const Colour& GetEmissive() const = 0;
    virtual float GetTransparency() const = 0;
    virtual float GetPointSize() const = 0;
    virtual bool GetCollision() const = 0;
    virtual bool GetFog() const = 0;
    virtual uint32_t GetFogColour() const = 0;
    virtual float GetFogStartDistance() const = 0;
    virtual float GetFogEndDistance() const = 0;
    // 1 when the stage holds a normal map, else 0.
    virtual int IsNormalMap(int stage) const = 0;
    virtual int GetTextureCoords(int stage) const = 0;
    // Turns this material into its additive lighting-pass form.
    virtual void MakeLightingPass() = 0;
};

} // namespace velmar
