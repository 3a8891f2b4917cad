// VertexFormat: the bit table. See VertexFormat.h.
#include "Graphics/VertexFormat.h"

#include "Graphics/Device/DeviceConstants.h"

namespace velmar
{

// Describes each vertex-format bit in one row and derives vertex sizes from those rows. The rows
// stand in ascending bit order, which is also the order of the elements in a vertex.
const std::array<VertexFormatRow, 10> VertexFormatTable = {{
    {VertexFormatBits::Position, DeclType::Float3, DeclUsage::Position, 1, 12, VertexFVF::XYZ},
    {VertexFormatBits::PositionT, DeclType::Float4, DeclUsage::PositionT, 1, 16, VertexFVF::XYZRHW},
    {VertexFormatBits::Normal, DeclType::Float3, DeclUsage::Normal, 1, 12, VertexFVF::Normal},
    {VertexFormatBits::Tangent, DeclType::Float3, DeclUsage::Tangent, 1, 12, 0},
    {VertexFormatBits::Binormal, DeclType::Float3, DeclUsage::Binormal, 1, 12, 0},
    {VertexFormatBits::Colour, DeclType::Colour, DeclUsage::Colour, 1, 4, VertexFVF::Diffuse},
    {VertexFormatBits::TexCoord1, DeclType::Float2, DeclUsage::TexCoord, 1, 8, VertexFVF::Tex1},
    {VertexFormatBits::TexCoord2, DeclType::Float2, DeclUsage::TexCoord, 2, 8, VertexFVF::Tex2},
    {VertexFormatBits::BlendIndices, DeclType::Float4, DeclUsage::BlendIndices, 1, 16, 0},
    {VertexFormatBits::BlendWeights, DeclType::Float4, DeclUsage::BlendWeight, 1, 16, 0},
}};

// Adds elements times bytes for each set bit that has a row; other bits add nothing. For example,
// 0x81 is a 12-byte position plus two texture-coordinate pairs of 8 bytes, giving 28.
uint32_t GetVertexSize(uint32_t bits)
{
    uint32_t size = 0;
    for (const VertexFormatRow& row : VertexFormatTable)
    {
        if ((bits & row.bit) != 0)
        {
            size += row.elements * row.bytes;
        }
    }
    return size;
}

} // namespace velmar
