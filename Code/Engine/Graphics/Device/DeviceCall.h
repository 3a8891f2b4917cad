// DeviceCall: one call made on the graphics device interface, as a record.
//
// Every operation of the interface has a DeviceOp; the record keeps up to six
// of the call's 32-bit arguments in the order of the operation's parameters
// (handles as their numbers, floats as their bits, pointers and structures
// left out; the table beside each name says which). The shared device
// bookkeeping hands every call to its Intercept hook as such a record before
// doing anything, which is where RecordingDevice keeps its log and injects
// failures.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace velmar
{

// ops-table: the order of DeviceOpNames in DeviceCall.cpp follows this enum.
enum class DeviceOp : uint32_t
{
    GetAdapterDisplayFormat,  // -
    CreateDevice,             // behaviour flags, back-buffer width, height, windowed, interval
    ReleaseDevice,            // -
    GetDeviceCaps,            // -
    CheckTextureFormat,       // format, usage
    TestCooperativeLevel,     // -
    Reset,                    // back-buffer width, height, windowed, interval
    BeginScene,               // -
    EndScene,                 // -
    Present,                  // -
    Clear,                    // rect count, flags, colour, z bits, stencil
    GetBackBuffer,            // swap chain, index
    GetDepthStencilSurface,   // -
    CreateDepthStencilSurface, // width, height, format, multisample, quality, discard
    GetSurfaceDescription,    // surface
    LockSurface,              // surface, flags
    UnlockSurface,            // surface
    ReleaseSurface,           // surface
    SetRenderTarget,          // index, surface
    SetDepthStencilSurface,   // surface
    CreateTexture,            // width, height, levels, usage, format, pool
    GetLevelCount,            // texture
    GetLevelDescription,      // texture, level
    GetSurfaceLevel,          // texture, level
    LockRect,                 // texture, level, flags
    UnlockRect,               // texture, level
    ReleaseTexture,           // texture
    CreateVertexBuffer,       // length, usage, fvf, pool
    LockVertexBuffer,         // buffer, offset, size, flags
    UnlockVertexBuffer,       // buffer
    ReleaseVertexBuffer,      // buffer
    CreateIndexBuffer,        // length, usage, format, pool
    LockIndexBuffer,          // buffer, offset, size, flags
    UnlockIndexBuffer,        // buffer
    ReleaseIndexBuffer,       // buffer
    CreateVertexDeclaration,  // element count
    ReleaseVertexDeclaration, // declaration
    SetRenderState,           // state, value
    GetRenderState,           // state
    SetSamplerState,          // sampler, state, value
    GetSamplerState,          // sampler, state
    SetTextureStageState,     // stage, state, value
    GetTextureStageState,     // stage, state
    SetTexture,               // stage, texture
    SetTransform,             // state
    GetTransform,             // state
    SetLight,                 // index, type
    LightEnable,              // index, enable
    SetMaterial,              // -
    SetScissorRect,           // left, top, right, bottom
    SetFVF,                   // fvf
    SetVertexDeclaration,     // declaration
    SetStreamSource,          // stream, buffer, offset, stride
    SetIndices,               // buffer
    DrawPrimitive,            // type, start vertex, primitive count
    DrawIndexedPrimitive,     // type, base vertex, min index, vertex count, start index, primitive count
    DrawPrimitiveUP,          // type, primitive count, stride
    DrawIndexedPrimitiveUP,   // type, min index, vertex count, primitive count, index format, stride
    CreateVertexShader,       // constant registers, sampler count
    CreatePixelShader,        // constant registers, sampler count
    ReleaseVertexShader,      // shader
    ReleasePixelShader,       // shader
    SetVertexShader,          // shader
    SetPixelShader,           // shader
    SetVertexShaderConstantF, // start register, count, then the first register's four floats as bits
    SetPixelShaderConstantF,  // start register, count, then the first register's four floats as bits
    Count
};

constexpr size_t DeviceOpCount = static_cast<size_t>(DeviceOp::Count);

struct DeviceCall
{
    DeviceOp op = DeviceOp::Count;
    std::array<uint32_t, 6> args{};
    uint32_t argCount = 0;

    // "SetRenderState(23, 4)": for test messages.
    std::string ToString() const;
};

const char* GetDeviceOpName(DeviceOp op);

} // namespace velmar
