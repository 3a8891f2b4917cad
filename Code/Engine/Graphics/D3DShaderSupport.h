// What D3DVertexShader and D3DPixelShader share: the device they create on,
// reading and compiling the HLSL source, and logging the compiler's text.
#pragma once

#include "Foundation/String.h"
#include "Graphics/Device/GraphicsDeviceInterface.h"
#include "Graphics/ShaderCompiler.h"

namespace velmar
{

// The D3D graphics device's device; null while there is none.
GraphicsDeviceInterface* ShaderDevice();

// Sets path to "Shaders/" + shaderName (extension stripped) + ".hlsl" and
// compiles that file's "main" for profile. A missing file returns false
// without a log line; a compile failure logs the compiler's messages between
// two dashed lines, naming className ("D3DPixelShader") as the loader.
bool CompileShaderFile(const String& shaderName, const char* profile, const char* className, String& path,
                       CompiledShader& compiled);

} // namespace velmar
