// Colour: packing to and from 32-bit ARGB.
#include "Foundation/Colour.h"

#include <cmath>

namespace velmar
{

namespace
{

// component x 255 truncated towards zero. Values beyond what an int holds
// (and NaN, as 0) are pinned first, since converting them is undefined; every
// value that fits converts exactly as a plain cast does.
int32_t ComponentToInt(float component)
{
    const float scaled = component * 255.0f;
    if (std::isnan(scaled))
        return 0;
    if (scaled >= 2147483648.0f)
        return INT32_MAX;
    if (scaled < -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(scaled);
}

uint32_t Part(float component, int shift)
{
    // Unsigned arithmetic so that the spill of out-of-range parts wraps
    // modulo 2^32 instead of overflowing.
    return static_cast<uint32_t>(ComponentToInt(component)) << shift;
}

} // namespace

uint32_t Colour::ToARGB() const
{
    return Part(a, 24) + Part(r, 16) + Part(g, 8) + Part(b, 0);
}

void Colour::FromARGB(uint32_t argb)
{
    a = static_cast<float>((argb >> 24) & 0xFFu) / 255.0f;
    r = static_cast<float>((argb >> 16) & 0xFFu) / 255.0f;
    g = static_cast<float>((argb >> 8) & 0xFFu) / 255.0f;
    b = static_cast<float>(argb & 0xFFu) / 255.0f;
}

} // namespace velmar
