// D3DVertexShader: a VertexShader compiled from HLSL and made on the device.
//
// Load compiles "Shaders/" + name + ".hlsl" (entry "main", profile "vs_2_0")
// with the shader compiler and a D3DShaderInclude, records the engine
// constants the compiled code reads, and creates the device shader from it.
// A compile failure logs the compiler's own messages between two dashed
// lines; a device that refuses the code logs its own line; either way Load
// returns false and the container hands out its default shader instead.
//
// Device loss does not touch shaders (the device keeps them across a reset).
// The destructor first clears the render-state manager's current vertex
// shader when it is this one, so that the cache never refers to a deleted
// shader, then releases the device shader.
#pragma once

#include "Foundation/String.h"
#include "Graphics/Device/GraphicsDeviceInterface.h"
#include "Graphics/VertexShader.h"

namespace velmar
{

class D3DVertexShader : public VertexShader
{
public:
    D3DVertexShader();
    ~D3DVertexShader() override;

    bool Load(const String& name) override;

    // None until Load has created it.
    DeviceVertexShader GetDeviceShader() const { return shader; }

private:
    DeviceVertexShader shader = DeviceVertexShader::None;
};

} // namespace velmar
