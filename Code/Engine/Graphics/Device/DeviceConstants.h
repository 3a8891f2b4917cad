// DeviceConstants: the numbers that the graphics device interface takes and
// returns, other than render, sampler and texture-stage states (DeviceStates.h).
//
// The engine's graphics classes were written against Direct3D 9, and content
// stores some of these numbers (surface formats in texture files, vertex
// layouts), so every value here is the one Direct3D 9 documents for the
// constant of the same meaning. They are our own definitions: nothing is taken
// from a platform header, and both device implementations read them.
//
// Scoped enums are used where a value names one thing (a format, a result);
// flag sets that are or-ed together are plain constants in a namespace.
#pragma once

#include <cstdint>

namespace velmar
{

// The result of a device call. Ok is the only success.
enum class DeviceResult : uint32_t
{
    Ok = 0,
    OutOfVideoMemory = 0x8876017C,
    WasStillDrawing = 0x8876021C,
    DriverInternalError = 0x88760827,
    DeviceLost = 0x88760868,
    DeviceNotReset = 0x88760869,
    NotAvailable = 0x8876086A,
    InvalidCall = 0x8876086C,
};

constexpr uint32_t MakeFourCC(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

// Surface formats. The component order in a name is from the most to the
// least significant bits of a little-endian texel: A8R8G8B8 is stored as the
// bytes B, G, R, A.
enum class DeviceFormat : uint32_t
{
    Unknown = 0,
    R8G8B8 = 20,
    A8R8G8B8 = 21,
    X8R8G8B8 = 22,
    R5G6B5 = 23,
    X1R5G5B5 = 24,
    A1R5G5B5 = 25,
    A4R4G4B4 = 26,
    R3G3B2 = 27,
    A8 = 28,
    A8R3G3B2 = 29,
    X4R4G4B4 = 30,
    A2B10G10R10 = 31,
    A8B8G8R8 = 32,
    X8B8G8R8 = 33,
    G16R16 = 34,
    A2R10G10B10 = 35,
    A16B16G16R16 = 36,
    A8P8 = 40,
    P8 = 41,
    L8 = 50,
    A8L8 = 51,
    A4L4 = 52,
    D16Lockable = 70,
    D32 = 71,
    D15S1 = 73,
    D24S8 = 75,
    D24X8 = 77,
    D24X4S4 = 79,
    D16 = 80,
    L16 = 81,
    D32FLockable = 82,
    D24FS8 = 83,
    Index16 = 101,
    Index32 = 102,
    R16F = 111,
    G16R16F = 112,
    A16B16G16R16F = 113,
    DXT1 = MakeFourCC('D', 'X', 'T', '1'),
    DXT2 = MakeFourCC('D', 'X', 'T', '2'),
    DXT3 = MakeFourCC('D', 'X', 'T', '3'),
    DXT4 = MakeFourCC('D', 'X', 'T', '4'),
    DXT5 = MakeFourCC('D', 'X', 'T', '5'),
};

// Where a resource lives. Default-pool objects are lost with the device and
// must all be released before a reset; managed ones survive it.
enum class DevicePool : uint32_t
{
    Default = 0,
    Managed = 1,
    SystemMemory = 2,
    Scratch = 3,
};

namespace DeviceUsage
{
constexpr uint32_t RenderTarget = 0x1;
constexpr uint32_t DepthStencil = 0x2;
constexpr uint32_t WriteOnly = 0x8;
constexpr uint32_t Dynamic = 0x200;
} // namespace DeviceUsage

// Capability bits of DeviceCaps::caps2 and DeviceCaps::textureCaps.
namespace DeviceCaps2
{
constexpr uint32_t DynamicTextures = 0x20000000;
} // namespace DeviceCaps2

namespace DeviceTextureCaps
{
// Every texture dimension must be a power of two.
constexpr uint32_t Pow2 = 0x2;
} // namespace DeviceTextureCaps

namespace DeviceLock
{
constexpr uint32_t ReadOnly = 0x10;
constexpr uint32_t NoSysLock = 0x800;
constexpr uint32_t NoOverwrite = 0x1000;
constexpr uint32_t Discard = 0x2000;
} // namespace DeviceLock

namespace DeviceClear
{
constexpr uint32_t Target = 0x1;
constexpr uint32_t ZBuffer = 0x2;
constexpr uint32_t Stencil = 0x4;
} // namespace DeviceClear

// Behaviour flags of device creation.
namespace DeviceCreate
{
constexpr uint32_t Multithreaded = 0x4;
constexpr uint32_t SoftwareVertexProcessing = 0x20;
constexpr uint32_t HardwareVertexProcessing = 0x40;
constexpr uint32_t MixedVertexProcessing = 0x80;
} // namespace DeviceCreate

namespace PresentInterval
{
constexpr uint32_t Default = 0x0;
constexpr uint32_t One = 0x1;
constexpr uint32_t Immediate = 0x80000000;
} // namespace PresentInterval

namespace SwapEffect
{
constexpr uint32_t Discard = 1;
constexpr uint32_t Flip = 2;
constexpr uint32_t Copy = 3;
} // namespace SwapEffect

namespace PresentFlag
{
constexpr uint32_t LockableBackBuffer = 0x1;
} // namespace PresentFlag

// Flexible-vertex-format bits: the older way of naming a vertex layout.
namespace VertexFVF
{
constexpr uint32_t XYZ = 0x002;
constexpr uint32_t XYZRHW = 0x004;
constexpr uint32_t Normal = 0x010;
constexpr uint32_t Diffuse = 0x040;
constexpr uint32_t Specular = 0x080;
constexpr uint32_t Tex1 = 0x100;
constexpr uint32_t Tex2 = 0x200;
} // namespace VertexFVF

// Which matrix SetTransform sets.
enum class TransformState : uint32_t
{
    View = 2,
    Projection = 3,
    Texture0 = 16,
    Texture1 = 17,
    Texture2 = 18,
    Texture3 = 19,
    Texture4 = 20,
    Texture5 = 21,
    Texture6 = 22,
    Texture7 = 23,
    World = 256,
};

enum class DevicePrimitive : uint32_t
{
    PointList = 1,
    LineList = 2,
    LineStrip = 3,
    TriangleList = 4,
    TriangleStrip = 5,
    TriangleFan = 6,
};

namespace DeviceLightType
{
constexpr uint32_t Point = 1;
constexpr uint32_t Spot = 2;
constexpr uint32_t Directional = 3;
} // namespace DeviceLightType

// Vertex-declaration element types, methods and usages.
namespace DeclType
{
constexpr uint8_t Float1 = 0;
constexpr uint8_t Float2 = 1;
constexpr uint8_t Float3 = 2;
constexpr uint8_t Float4 = 3;
constexpr uint8_t Colour = 4; // four bytes B, G, R, A
constexpr uint8_t UByte4 = 5;
constexpr uint8_t Unused = 17;
} // namespace DeclType

namespace DeclMethod
{
constexpr uint8_t Default = 0;
} // namespace DeclMethod

namespace DeclUsage
{
constexpr uint8_t Position = 0;
constexpr uint8_t BlendWeight = 1;
constexpr uint8_t BlendIndices = 2;
constexpr uint8_t Normal = 3;
constexpr uint8_t PointSize = 4;
constexpr uint8_t TexCoord = 5;
constexpr uint8_t Tangent = 6;
constexpr uint8_t Binormal = 7;
constexpr uint8_t TessFactor = 8;
constexpr uint8_t PositionT = 9;
constexpr uint8_t Colour = 10;
constexpr uint8_t Fog = 11;
constexpr uint8_t Depth = 12;
constexpr uint8_t Sample = 13;
} // namespace DeclUsage

// The element that ends a declaration's element list has this stream.
constexpr uint16_t DeclEndStream = 0xFF;

} // namespace velmar
