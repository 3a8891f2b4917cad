// Colour: a colour as four floats r, g, b, a, each meant to lie in 0 to 1.
// The default is (0, 0, 0, 0).
//
// Packed for the device and for scripts as a 32-bit ARGB word (alpha in the
// top byte). ToARGB does not clamp: see its comment for what an out-of-range
// component does and why that is kept.
#pragma once

#include <cstdint>

namespace velmar
{

class Colour
{
public:
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    Colour() = default;
    Colour(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}

    // (A << 24) + (R << 16) + (G << 8) + B with each component x 255
    // truncated towards zero. The parts are added, not masked, so a component
    // outside 0 to 1 spills into the neighbouring byte. Kept on purpose: the
    // packed words are what existing worlds were authored and tuned against
    // (scripts hand colours straight through and some store the packed word),
    // so masking or clamping would change how that content looks.
    uint32_t ToARGB() const;
    // Unpacks an ARGB word, each byte / 255.
    void FromARGB(uint32_t argb);
};

} // namespace velmar
