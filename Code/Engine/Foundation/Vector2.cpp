// Vector2: normalisation (the rest is inline in the header).
#include "Foundation/Vector2.h"

namespace velmar
{

float Vector2::Normalise()
{
    const float length = Length();
    if (length == 0.0f)
    {
        // A degenerate direction becomes an absurd value rather than NaN;
        // callers test the returned length.
        x = 1e12f;
        y = 1e12f;
        return 0.0f;
    }
    // Divide rather than multiply by the reciprocal: the reciprocal of a
    // denormal length overflows.
    x /= length;
    y /= length;
    return length;
}

} // namespace velmar
