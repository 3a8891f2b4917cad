// DeviceShaderCode: a compiled shader in the form the device creates its
// shader objects from, and the conventions both sides keep.
//
// The engine's shader compiler (ShaderCompiler.h) turns HLSL into this; the
// device takes it in CreateVertexShader and CreatePixelShader, as Direct3D
// takes compiled byte code. The source is a complete GLSL 3.30 shader whose
// names follow these rules:
//   - the shader constants live in one uniform block (VertexConstantBlock or
//     PixelConstantBlock) laid out as the register file: register c<n> is the
//     16 bytes at offset 16 n, so the device fills the block straight from the
//     registers set with SetVertexShaderConstantF / SetPixelShaderConstantF;
//     constantRegisters says how many registers, from c0, the block spans;
//   - vertex inputs sit at the attribute location of their semantic
//     (ShaderInputLocation), which is where the device puts each element of
//     the bound declaration;
//   - the vertex shader reads TargetSizeUniform (the render target's size in
//     pixels) to place its position with Direct3D's pixel centres, rows top
//     first and depth from 0 to 1;
//   - the pixel shader reads AlphaTestUniform (x: 1 while the alpha test is
//     on, y: the compare value, z: the reference from 0 to 255) and discards
//     as the alpha test says, since Direct3D applies it after the shader;
//   - each sampler is a named uniform bound to the sampler stage listed in
//     samplers, which samples with that stage's texture and sampler states;
//   - what a vertex shader passes on and a pixel shader reads are matched by
//     their semantic names (VaryingPrefix + semantic + index).
#pragma once

#include "Graphics/Device/DeviceConstants.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmar
{

struct DeviceShaderSampler
{
    std::string name;
    uint32_t stage = 0;
};

struct DeviceShaderCode
{
    std::string source;
    uint32_t constantRegisters = 0;
    std::vector<DeviceShaderSampler> samplers;
};

namespace DeviceShaderNames
{
constexpr const char* VertexConstantBlock = "qVertexConstants";
constexpr const char* PixelConstantBlock = "qPixelConstants";
constexpr const char* TargetSizeUniform = "qTargetSize";
constexpr const char* AlphaTestUniform = "qAlphaTest";
constexpr const char* VaryingPrefix = "qv_";
} // namespace DeviceShaderNames

// The float4 registers each kind of shader can address (Direct3D 9's
// vs_2_0 and ps_2_0 limits); SetVertexShaderConstantF and
// SetPixelShaderConstantF refuse registers beyond them.
constexpr uint32_t VertexShaderConstantRegisters = 256;
constexpr uint32_t PixelShaderConstantRegisters = 32;

// The attribute location of a vertex input by its declaration usage and
// index; -1 for one that shaders cannot read. Positions, normals, the two
// colours and the eight coordinate sets keep the fixed-function programs'
// locations.
constexpr int ShaderInputLocation(uint8_t usage, uint8_t usageIndex)
{
    switch (usage)
    {
    case DeclUsage::Position:
    case DeclUsage::PositionT:
        return usageIndex == 0 ? 0 : -1;
    case DeclUsage::Normal:
        return usageIndex == 0 ? 1 : -1;
    case DeclUsage::Colour:
        return usageIndex <= 1 ? 2 + usageIndex : -1;
    case DeclUsage::TexCoord:
        return usageIndex < 8 ? 4 + usageIndex : -1;
    case DeclUsage::Tangent:
        return usageIndex == 0 ? 12 : -1;
    case DeclUsage::Binormal:
        return usageIndex == 0 ? 13 : -1;
    case DeclUsage::BlendWeight:
        return usageIndex == 0 ? 14 : -1;
    case DeclUsage::BlendIndices:
        return usageIndex == 0 ? 15 : -1;
    default:
        return -1;
    }
}

} // namespace velmar
