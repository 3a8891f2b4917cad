// ShaderTestDevice: the graphics device with its shader switch on, for the
// tests of the programmable path (nothing in the player turns the switch
// on), and the two default shaders every such device compiles at start-up.
//
// Write the sources with WriteDefaultShaders before the device initialises:
// the shader containers compile "Shaders/vs_Diffuse.hlsl" and
// "Shaders/ps_Col.hlsl" as they are made.
#pragma once

#include "Foundation/FileTestFolder.h"
#include "Graphics/D3DGraphicsDevice.h"

#include <memory>

namespace velmar::test
{

class ShaderTestDevice : public D3DGraphicsDevice
{
public:
    ShaderTestDevice(void* nativeWindow, int windowWidth, int windowHeight,
                     std::unique_ptr<GraphicsDeviceInterface> deviceSystem, bool shaders = true)
        : D3DGraphicsDevice(nativeWindow, false, windowWidth, windowHeight, false, std::move(deviceSystem))
    {
        shadersEnabled = shaders;
    }
};

// The diffuse colour of the material over the transformed position.
constexpr const char* DiffuseVertexShader = R"(float4x4 wvpMatrix;
float4 materialDiffuse;

struct Output
{
    float4 position : POSITION;
    float4 colour : COLOR0;
};

Output main(float4 position : POSITION)
{
    Output result;
    result.position = mul(position, wvpMatrix);
    result.colour = materialDiffuse;
    return result;
}
)";

// The interpolated colour as it comes.
constexpr const char* ColourPixelShader = R"(float4 main(float4 colour : COLOR0) : COLOR
{
    return colour;
}
)";

inline void WriteDefaultShaders()
{
    WriteTextFile("Shaders/vs_Diffuse.hlsl", DiffuseVertexShader);
    WriteTextFile("Shaders/ps_Col.hlsl", ColourPixelShader);
}

} // namespace velmar::test
