// DeviceCall: operation names and printing. See DeviceCall.h.
#include "Graphics/Device/DeviceCall.h"

namespace velmar
{

namespace
{

// ops-table: one name per DeviceOp, in enum order.
constexpr std::array<const char*, DeviceOpCount> DeviceOpNames = {
    "GetAdapterDisplayFormat",
    "CreateDevice",
    "ReleaseDevice",
    "GetDeviceCaps",
    "CheckTextureFormat",
    "TestCooperativeLevel",
    "Reset",
    "BeginScene",
    "EndScene",
    "Present",
    "Clear",
    "GetBackBuffer",
    "GetDepthStencilSurface",
    "CreateDepthStencilSurface",
    "GetSurfaceDescription",
    "LockSurface",
    "UnlockSurface",
    "ReleaseSurface",
    "SetRenderTarget",
    "SetDepthStencilSurface",
    "CreateTexture",
    "GetLevelCount",
    "GetLevelDescription",
    "GetSurfaceLevel",
    "LockRect",
    "UnlockRect",
    "ReleaseTexture",
    "CreateVertexBuffer",
    "LockVertexBuffer",
    "UnlockVertexBuffer",
    "ReleaseVertexBuffer",
    "CreateIndexBuffer",
    "LockIndexBuffer",
    "UnlockIndexBuffer",
    "ReleaseIndexBuffer",
    "CreateVertexDeclaration",
    "ReleaseVertexDeclaration",
    "SetRenderState",
    "GetRenderState",
    "SetSamplerState",
    "GetSamplerState",
    "SetTextureStageState",
    "GetTextureStageState",
    "SetTexture",
    "SetTransform",
    "GetTransform",
    "SetLight",
    "LightEnable",
    "SetMaterial",
    "SetScissorRect",
    "SetFVF",
    "SetVertexDeclaration",
    "SetStreamSource",
    "SetIndices",
    "DrawPrimitive",
    "DrawIndexedPrimitive",
    "DrawPrimitiveUP",
    "DrawIndexedPrimitiveUP",
    "CreateVertexShader",
    "CreatePixelShader",
    "ReleaseVertexShader",
    "ReleasePixelShader",
    "SetVertexShader",
    "SetPixelShader",
    "SetVertexShaderConstantF",
    "SetPixelShaderConstantF",
};
static_assert(DeviceOpNames.size() == DeviceOpCount);

} // namespace

// The enum value is used directly as the index, so names and enum must stay in the same order.
// Count and anything above it give "?", which is also what a default-constructed DeviceCall shows.
const char* GetDeviceOpName(DeviceOp op)
{
    const size_t index = static_cast<size_t>(op);
    return index < DeviceOpCount ? DeviceOpNames[index] : "?";
}

// Joins the name and the arguments as in a source call. With no arguments the result is the name
// and an empty pair of brackets, such as "BeginScene()".
std::string DeviceCall::ToString() const
{
    std::string text = GetDeviceOpName(op);
    text += '(';
    // Bounded by the array as well as by argCount, since argCount is a plain public field: a count
    // of 8 still prints only the six stored values.
    for (uint32_t i = 0; i < argCount && i < args.size(); ++i)
    {
        if (i != 0)
        {
            text += ", ";
        }
        // Prints the raw 32-bit number in decimal, whatever it stands for. A float argument
        // therefore appears as its bits, 1.0 as 1065353216, and a colour as one large number.
        text += std::to_string(args[i]);
    }
    text += ')';
    return text;
}

} // namespace velmar
