// ShaderCompiler: HLSL source to the device's shader code, with the table of
// the constants the code reads.
//
// CompileShader does what the Direct3D 9 shader compiler does for the
// engine: it compiles one entry function of an HLSL source for the profile
// "vs_2_0" or "ps_2_0" (Direct3D 9 syntax: sampler2D, tex2D, POSITION and
// COLOR semantics), resolves #include through a ShaderInclude, and hands
// back the code for CreateVertexShader / CreatePixelShader together with its
// constant table. Underneath, glslang's HLSL front end (in its Direct3D 9
// compatible mode) makes a SPIR-V module, and SPIRV-Cross reads the module's
// reflection and writes it out as GLSL in the form DeviceShaderCode.h sets
// out.
//
// Registers are given out as Direct3D 9 gives them: every global takes whole
// float4 registers (a float or a float3 one, a float4x4 four, an array one
// element per register at least), in the order of declaration, and the
// sampler stages go to the samplers in order unless the source names one
// with register(sN). The constant table lists only the globals the compiled
// code reads, each with its start register and register count.
//
// On failure the result is false and messages holds the compiler's own text
// (glslang's info log, or a line of ours where the translation stops), to be
// logged as it is. Main thread only.
#pragma once

#include "Graphics/Device/DeviceShaderCode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmar
{

enum class ShaderIncludeType
{
    Local = 0,  // #include "name"
    System = 1, // #include <name>
};

// The include interface of the compiler: Open hands out a file's bytes,
// which stay valid until Close is given the same pointer.
class ShaderInclude
{
public:
    virtual ~ShaderInclude() = default;
    // True when the file was found; data and bytes then describe it.
    virtual bool Open(ShaderIncludeType type, const char* fileName, const void* parentData, const void** data,
                      uint32_t* bytes) = 0;
    virtual bool Close(const void* data) = 0;
};

struct ShaderConstantDescription
{
    std::string name;
    uint32_t startRegister = 0;
    uint32_t registerCount = 0;
};

struct CompiledShader
{
    DeviceShaderCode code;
    // The globals the code reads, in declaration order.
    std::vector<ShaderConstantDescription> constants;

    // The entry of a global the code reads, or null.
    const ShaderConstantDescription* FindConstant(const char* name) const;
};

// source: length bytes (no terminator needed). include may be null (every
// #include then fails). function: the entry point; profile: "vs_2_0" or
// "ps_2_0".
bool CompileShader(const char* source, uint32_t length, ShaderInclude* include, const char* function,
                   const char* profile, CompiledShader& compiled, std::string& messages);

} // namespace velmar
