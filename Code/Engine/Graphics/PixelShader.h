// PixelShader: a named, reference-counted pixel shader (resource type 16).
//
// Shaders are HLSL sources ("Shaders/" + name + ".hlsl", entry "main",
// profile "ps_2_0") compiled when first asked for through the
// PixelShaderContainer, and only while the graphics device's shader switch
// is on. After compiling, a shader knows which of the engine's named
// constants it reads and at which registers, so that the render-state
// manager feeds exactly those before a draw (SetPixelShaderConstants):
//     0 globalAmbient     1 materialAmbient   2 materialDiffuse
//     3 materialSpecular  4 materialSpecularPower
//     5 lightDiffuse      6 lightSpecular     7 lightAttenuation
// The used-constant list holds the indices of the constants found, in index
// order; the start register of an unused constant is -1 and its register
// count 0.
//
// This is the platform-neutral part; D3DPixelShader compiles and creates
// the device shader.
#pragma once

#include "Graphics/ShaderResource.h"

#include <array>

namespace velmar
{

class PixelShader : public ShaderResource<8>
{
public:
    // The engine's pixel-shader constants, by index (the render-state
    // manager's callback table uses the same order).
    static const std::array<const char*, ConstantCount> ConstantNames;

    PixelShader();
    ~PixelShader() override;
};

} // namespace velmar
