// MathUtil: the C-style vector and frame functions, clamping, signs and the
// shared random-number generator.
#include "Foundation/MathUtil.h"

#include <cmath>

namespace velmar
{

namespace
{

// The generator's state; see the head comment of MathUtil.h.
uint32_t randomState = 1;

} // namespace

float Vec3Dot(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void Vec3Copy(float out[3], const float source[3])
{
    out[0] = source[0];
    out[1] = source[1];
    out[2] = source[2];
}

void Vec3Cross(float out[3], const float a[3], const float b[3])
{
    // All three components are computed before any is stored, because out may be a or b; storing x
    // early would spoil y and z.
    const float x = a[1] * b[2] - a[2] * b[1];
    const float y = a[2] * b[0] - a[0] * b[2];
    const float z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

void Vec3Normalise(float v[3])
{
    const float length = std::sqrt(Vec3Dot(v, v));
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
}

void Vec3RotateByFrame(float out[3], const float v[3], const float frame[12])
{
    // The vector is a row, so each output component reads down one column of the axes; v = (1, 0,
    // 0) gives frame[0..2], the x axis itself.
    const float x = v[0] * frame[0] + v[1] * frame[3] + v[2] * frame[6];
    const float y = v[0] * frame[1] + v[1] * frame[4] + v[2] * frame[7];
    const float z = v[0] * frame[2] + v[1] * frame[5] + v[2] * frame[8];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

void Vec3TransformByFrame(float out[3], const float v[3], const float frame[12])
{
    float rotated[3];
    Vec3RotateByFrame(rotated, v, frame);
    out[0] = rotated[0] + frame[9];
    out[1] = rotated[1] + frame[10];
    out[2] = rotated[2] + frame[11];
}

void Vec3Slerp(float out[3], const float a[3], const float b[3], float t)
{
    const float d = Vec3Dot(a, b);
    // Nearly parallel inputs leave here because the weights divide by the sine of the angle, which
    // goes to 0. It also keeps a dot product rounded above 1 away from acos, which would return
    // NaN.
    if (d >= 0.9999f)
    {
        Vec3Copy(out, a);
        return;
    }
    const float theta = std::acos(d);
    // This is sin(theta), from sin^2 + cos^2 = 1. For perpendicular inputs d = 0 and s = 1, so t =
    // 0.5 weights both vectors by about 0.7071 and the result stays of unit length.
    const float s = std::sqrt(1.0f - d * d);
    const float weightA = std::sin((1.0f - t) * theta) / s;
    const float weightB = std::sin(t * theta) / s;
    const float x = a[0] * weightA + b[0] * weightB;
    const float y = a[1] * weightA + b[1] * weightB;
    const float z = a[2] * weightA + b[2] * weightB;
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

void FrameFromDirection(float frame[12], const float direction[3], const float up[3],
                        const float position[3])
{
    float axisX[3];
    float axisY[3];
    float axisZ[3];
    // Everything is built in locals and frame is written last, so direction, up or position may
    // point into frame. The direction must not be parallel to up, or the first cross product is
    // zero and cannot be normalised.
    Vec3Copy(axisZ, direction);
    Vec3Cross(axisX, axisZ, up);
    Vec3Normalise(axisX);
    // The y axis ends up pointing away from up: direction (0, 0, 1) with up (0, 1, 0) gives x axis
    // (-1, 0, 0) and y axis (0, -1, 0).
    Vec3Cross(axisY, axisZ, axisX);
    Vec3Normalise(axisY);
    float origin[3];
    Vec3Copy(origin, position);
    Vec3Copy(frame, axisX);
    Vec3Copy(frame + 3, axisY);
    Vec3Copy(frame + 6, axisZ);
    Vec3Copy(frame + 9, origin);
}

void ClampFloat(float& value, float minValue, float maxValue)
{
    if (value < minValue)
        value = minValue;
    if (value > maxValue)
        value = maxValue;
}

float Sign(float x)
{
    return x >= 0.0f ? 1.0f : -1.0f;
}

void SeedRandom(uint32_t seed)
{
    randomState = seed;
}

int Random15()
{
    // Unsigned arithmetic supplies the mod 2^32 by wrapping. From state 1 the new state is
    // 2745024, and the value returned is 2745024 >> 16 = 41.
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int>((randomState >> 16) & 0x7FFFu);
}

float RandomFloat(float minValue, float maxValue)
{
    // Two statements: the first draw is the high part, and the order of the
    // operands of + is not fixed by the language.
    const uint32_t high = static_cast<uint32_t>(Random15());
    const uint32_t low = static_cast<uint32_t>(Random15());
    // Both draws are below 2^15, so the sum fits in 30 bits without a carry between the parts.
    const uint32_t r = ((high << 15) + low) & 0x3FFFFFFFu;
    const float f = static_cast<float>(static_cast<double>(r) / 1073741824.0);
    return minValue + (maxValue - minValue) * f;
}

int CompareFloatsDescending(const void* a, const void* b)
{
    const float first = *static_cast<const float*>(a);
    const float second = *static_cast<const float*>(b);
    // Compared rather than subtracted, since a difference cut to int would make 0.5 and 0.2 look
    // equal.
    if (second > first)
        return 1;
    if (second < first)
        return -1;
    return 0;
}

} // namespace velmar
