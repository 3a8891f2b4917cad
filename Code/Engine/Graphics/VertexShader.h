// VertexShader: a named, reference-counted vertex shader (resource type 29).
//
// Shaders are HLSL sources ("Shaders/" + name + ".hlsl", entry "main",
// profile "vs_2_0") compiled when first asked for through the
// VertexShaderContainer, and only while the graphics device's shader switch
// is on. After compiling, a shader knows which of the engine's named
// constants it reads and at which registers, so that the render-state
// manager feeds exactly those before a draw (SetVertexShaderConstants):
//     0 wvpMatrix      1 wvMatrix         2 vInvMatrix        3 eyePosition
//     4 eyeDirection   5 eyeUp            6 globalAmbient     7 materialAmbient
//     8 materialDiffuse  9 materialSpecular  10 materialSpecularPower
//     11 lightPosition  12 lightDiffuse   13 lightSpecular    14 lightAttenuation
// The used-constant list holds the indices of the constants found, in index
// order; the start register of an unused constant is -1 and its register
// count 0.
//
// This is the platform-neutral part; D3DVertexShader compiles and creates
// the device shader.
#pragma once

#include "Graphics/ShaderResource.h"

#include <array>

namespace velmar
{

class VertexShader : public ShaderResource<15>
{
public:
    // The engine's vertex-shader constants, by index (the render-state
    // manager's callback table uses the same order).
    static const std::array<const char*, ConstantCount> ConstantNames;

    VertexShader();
    ~VertexShader() override;
};

} // namespace velmar
