// VertexFormat: the vertex-format bits, the engine's name for a vertex layout.
//
// The elements of a vertex follow the order of the bits; each bit's row
// gives its declaration type and usage, how many elements it stands for
// (0x80 is two texture-coordinate pairs), their byte size and the FVF bit
// the older layout naming uses (none for tangents, binormals and blend data).
// The vertex size is the sum of the bytes of every element of the set bits.
//
//   0x1 position 12   0x2 transformed position (x, y, z, rhw) 16
//   0x4 normal 12     0x8 tangent 12      0x10 binormal 12     0x20 colour 4
//   0x40 one texture-coordinate pair 8    0x80 two pairs 2 x 8
//   0x100 blend indices 16                0x200 blend weights 16
//
// Examples: 0x62 (2D quads) is 28 bytes, 0x61 (3D quads) 24, 0x45 32.
// 0x40 and 0x80 are alternatives.
#pragma once

#include <array>
#include <cstdint>

namespace velmar
{

namespace VertexFormatBits
{
constexpr uint32_t Position = 0x1;
constexpr uint32_t PositionT = 0x2;
constexpr uint32_t Normal = 0x4;
constexpr uint32_t Tangent = 0x8;
constexpr uint32_t Binormal = 0x10;
constexpr uint32_t Colour = 0x20;
constexpr uint32_t TexCoord1 = 0x40;
constexpr uint32_t TexCoord2 = 0x80;
constexpr uint32_t BlendIndices = 0x100;
constexpr uint32_t BlendWeights = 0x200;
} // namespace VertexFormatBits

struct VertexFormatRow
{
    uint32_t bit;
    uint8_t declType;
    uint8_t usage;
    uint32_t elements;
    uint32_t bytes; // of one element
    uint32_t fvf;   // 0: the older naming has none
};

extern const std::array<VertexFormatRow, 10> VertexFormatTable;

// The sum of the bytes of every element of the set bits.
uint32_t GetVertexSize(uint32_t bits);

} // namespace velmar
