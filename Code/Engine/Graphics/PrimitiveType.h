// PrimitiveType: the engine's primitive codes, as render geometries store
// them. The device's primitive value is the code plus one.
#pragma once

#include <cstdint>

namespace velmar
{

enum class PrimitiveType : int32_t
{
    PointList = 0,
    LineList = 1,
    LineStrip = 2,
    TriangleList = 3,
    TriangleStrip = 4,
    TriangleFan = 5,
};

// How many vertices (or indices) a draw of count primitives reads; 0 for a
// code outside the list or a count below 1.
uint32_t PrimitiveVertexCount(PrimitiveType type, int32_t count);

} // namespace velmar
