// MathUtil: the free math helpers: C-style functions on plain float[3]
// vectors and 12-float frames, clamping, signs, the engine's random numbers
// and a float comparator for qsort.
//
// A frame is four rows of three floats: x axis, y axis, z axis, position
// (a 4x3 row-vector matrix). The C-style functions accept an output that is
// also an input. Vec3Normalise does NOT test for zero length (a zero vector
// becomes NaN); use Vector3::Normalise where that can happen.
//
// Random numbers come from one generator of our own, shared by everything
// that draws random numbers (script functions included), so that one seed
// reproduces the whole stream on every platform:
//     state := state * 214013 + 2531011 (mod 2^32)
//     value := (state >> 16) & 0x7FFF
// a linear congruential generator whose values are 15 bits, 0 to 0x7FFF.
// The state starts at 1; the engine seeds it once at start-up (SeedRandom
// with the tick count & 0x7FFF). Not thread-safe, like the rest of the
// engine's main-thread state.
#pragma once

#include <cstdint>

namespace velmar
{

constexpr float Pi = 3.14159265f;
constexpr float HalfPi = 1.57079633f;
// 2*pi as the float 6.2831855: the period that WrapAngles uses.
constexpr float TwoPi = 6.2831855f;

float Vec3Dot(const float a[3], const float b[3]);
void Vec3Copy(float out[3], const float source[3]);
// out := a x b.
void Vec3Cross(float out[3], const float a[3], const float b[3]);
// Divides by the length in place; no zero test.
void Vec3Normalise(float v[3]);
// out := v x the frame's three axes.
void Vec3RotateByFrame(float out[3], const float v[3], const float frame[12]);
// out := v x the frame's three axes + its position.
void Vec3TransformByFrame(float out[3], const float v[3], const float frame[12]);
// Spherical blend of two unit vectors. If a.b >= 0.9999 the result is a
// whatever t is; opposite vectors are not handled (non-finite result).
void Vec3Slerp(float out[3], const float a[3], const float b[3], float t);
// x axis := normalise(direction x up), y axis := normalise(direction x x axis),
// z axis := direction as given, then the position.
void FrameFromDirection(float frame[12], const float direction[3], const float up[3],
                        const float position[3]);

// In place: raised to minValue if below it, then lowered to maxValue if above
// it (so with minValue > maxValue the result is maxValue).
void ClampFloat(float& value, float minValue, float maxValue);
// 1 for x >= 0 (also -0), else -1.
float Sign(float x);

// Seeds the shared generator (see the head comment).
void SeedRandom(uint32_t seed);
// The next 15-bit value of the shared generator, 0 to 0x7FFF.
int Random15();
// min + (max - min) x f with f = r x 2^-30 as a float, r the low 30 bits of
// (first Random15() << 15) + second Random15(). Draws two values. f can round
// up to 1.0, so the result lies in [min, max].
float RandomFloat(float minValue, float maxValue);

// qsort comparator on floats, largest first: 1 when the second is larger, -1
// when it is smaller, 0 when equal.
int CompareFloatsDescending(const void* a, const void* b);

} // namespace velmar
