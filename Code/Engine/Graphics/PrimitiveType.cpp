// PrimitiveType: vertex counts of the primitive codes. See PrimitiveType.h.
#include "Graphics/PrimitiveType.h"

namespace velmar
{

uint32_t PrimitiveVertexCount(PrimitiveType type, int32_t count)
{
    if (count < 1)
    {
        return 0;
    }
    const auto n = static_cast<uint32_t>(count);
    // Lists share no vertices, so they multiply; strips and a fan reuse earlier ones, so each
    // further primitive adds one. Five triangles read 15 vertices as a list but 7 as a strip.
    switch (type)
    {
    case PrimitiveType::PointList:
        return n;
    case PrimitiveType::LineList:
        return 2 * n;
    case PrimitiveType::LineStrip:
        return n + 1;
    case PrimitiveType::TriangleList:
        return 3 * n;
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan:
        return n + 2;
    }
    return 0;
}

} // namespace velmar
