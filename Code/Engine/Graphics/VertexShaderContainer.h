// VertexShaderContainer: the vertex shaders by name, with the default shader.
//
// GetVertexShader is the one way in. While the graphics device's shader
// switch is off it answers null and reads no file: materials then draw with
// the fixed-function path. With the switch on, a held shader comes back with
// one more reference; otherwise a new one is compiled from
// "Shaders/" + name + ".hlsl". A shader that fails to compile is not kept (so
// the next request compiles it again): the request logs
// "Warning: Vertex shader %s defaulted\r\n" and hands out the default shader
// with one more reference, or null when there is none. Callers give every
// reference back with Release.
//
// The default shader "+DefaultVertexShader" is compiled from "vs_Diffuse"
// when the container is made with the switch on; with it off there is none.
// With the loading flag off (on at first), a request for a missing name
// makes an empty shader under that name without compiling anything.
#pragma once

#include "Foundation/Singleton.h"
#include "Foundation/String.h"
#include "Graphics/VertexShader.h"
#include "Graphics/ShaderContainer.h"

namespace velmar
{

class VertexShaderContainer : public ShaderContainer<VertexShader>, public Singleton<VertexShaderContainer>
{
public:
    static constexpr const char* DefaultShaderName = "+DefaultVertexShader";
    // The source the default shader is compiled from.
    static constexpr const char* DefaultShaderSource = "vs_Diffuse";

    // Registers "D3DVertexShader" and, with the shader switch on, makes the
    // default shader.
    VertexShaderContainer();
    ~VertexShaderContainer() override;

    // The shader with one more reference; see the head of this file.
    VertexShader* GetVertexShader(const String& name);
};

} // namespace velmar
