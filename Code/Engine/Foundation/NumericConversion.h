// NumericConversion: the engine's one definition of number conversions that
// C leaves undefined or locale-dependent.
//
// Script values, settings and save games turn floats into integers and texts
// into numbers all the time. A plain cast of NaN, of an infinity or of a value
// beyond the target's range is undefined behaviour in C++, and atoi/atof
// follow the process locale (a "," decimal point) and overflow without a
// defined result. Every such conversion goes through these helpers instead,
// so each input has exactly one result on every machine:
//
//   FloatToIntTruncate   toward zero; NaN -> 0; saturates at INT32_MIN/INT32_MAX
//                        (of a double, or of a float with the same result).
//   FloatToUintTruncate  toward zero through a 64-bit integer, keeping its low
//                        32 bits (so -1.0 gives 0xFFFFFFFF); NaN -> 0 and the
//                        64-bit step saturates at INT64_MIN/INT64_MAX.
//   TextToInt            atoi's reading (C white space, optional sign, decimal
//                        digits, stop at the first other character; no digits
//                        -> 0), saturating at INT32_MIN/INT32_MAX.
//   FloorFloat           std::floor of a float, the same result bit for bit
//                        (FloorFloatByConversion: the same without SSE4.1).
//   DivideFloat          x / y, the same result bit for bit.
//   TextToDouble         atof's reading (strtod in the "C" locale: decimals,
//                        exponents, hexadecimal, inf, nan), whatever the
//                        process locale; an overflow gives +-HUGE_VAL.
// A null text reads as 0.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmar
{

// FloatToIntTruncate's rule in full (NaN, out of range, INT32_MIN itself).
int32_t FloatToIntTruncateFully(double value);

// Forced inline: the script VM converts floats on every int store, and its
// instruction loop is past the size at which GCC stops inlining into it.
__attribute__((always_inline)) inline int32_t FloatToIntTruncate(double value)
{
#if defined(__SSE2__)
    // The processor's truncation gives the right answer for every value in
    // range and one marker, INT32_MIN, for NaN and anything beyond: only
    // that result needs the full rule, so the common case is the single
    // instruction.
    const int32_t truncated = _mm_cvttsd_si32(_mm_set_sd(value));
    if (__builtin_expect(truncated != std::numeric_limits<int32_t>::min(), 1))
    {
        return truncated;
    }
#endif
    return FloatToIntTruncateFully(value);
}

// The same for a float, without widening it first: a float's truncation is
// its double's, and the processor gives the same marker for it.
__attribute__((always_inline)) inline int32_t FloatToIntTruncate(float value)
{
#if defined(__SSE2__)
    const int32_t truncated = _mm_cvttss_si32(_mm_set_ss(value));
    if (__builtin_expect(truncated != std::numeric_limits<int32_t>::min(), 1))
    {
        return truncated;
    }
#endif
    return FloatToIntTruncateFully(static_cast<double>(value));
}

inline uint32_t FloatToUintTruncate(double value)
{
    if (std::isnan(value))
    {
        return 0;
    }
    int64_t wide = 0;
    // 2^63 is exact in a double; anything at or above it saturates.
    if (value >= 9223372036854775808.0)
    {
        wide = std::numeric_limits<int64_t>::max();
    }
    else if (value <= -9223372036854775808.0)
    {
        wide = std::numeric_limits<int64_t>::min();
    }
    else
    {
        wide = static_cast<int64_t>(value);
    }
    return static_cast<uint32_t>(static_cast<uint64_t>(wide));
}

// True when the processor has SSE4.1's rounding instruction; worked out
// while the program starts (false until then, which only means the longer
// way below).
extern const bool ProcessorRoundsFloats;

// std::floor without SSE4.1's rounding instruction. A branchless floor's
// compare, mask and subtract would all lie on the value's chain; here the
// correction is a branch, nearly always predicted (a remainder of values
// with one sign), so only the two conversions stay on it.
inline float FloorFloatByConversion(float value)
{
    // From 2^23 on a float is whole; infinities and NaN come back as they are.
    if (!(std::fabs(value) < 8388608.0f))
    {
        return value;
    }
    float whole = static_cast<float>(static_cast<int32_t>(value));
    if (whole > value)
    {
        whole -= 1.0f;
    }
    // Only a zero can take the wrong sign above (-0.0 truncates to +0.0).
    return std::copysign(whole, value);
}

// The script VM's "%" feeds this from a loop's accumulator, so its latency
// is the loop's. SSE4.1's round toward minus infinity is std::floor in one
// instruction; Debian's baseline processor lacks it, hence the flag, whose
// test is predicted and off the value's chain.
inline float FloorFloat(float value)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (__builtin_expect(ProcessorRoundsFloats, 1))
    {
        // Mode 9: toward minus infinity, no inexact exception. The result
        // register is the source too, so it waits on nothing else.
        float result = value;
        __asm__("roundss $9, %0, %0" : "+x"(result));
        return result;
    }
#endif
    return FloorFloatByConversion(value);
}

// A division by a power of two whose reciprocal is a normal float is done
// as the multiplication by that reciprocal: both operations round the same
// exact quotient, so the results agree in every bit (NaN, infinities and
// zeros included), and a multiplication takes a third of the time on the
// value's chain. The divisor's test is predicted for a constant divisor.
inline float DivideFloat(float x, float y)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &y, sizeof(bits));
    const uint32_t exponent = (bits >> 23) & 0xFFu;
    // Exponents 1 to 253 keep the reciprocal's (254 - exponent) normal.
    // Laid out as the path that falls through: the division is slow anyway.
    if (__builtin_expect((bits & 0x7FFFFFu) == 0 && exponent - 1u < 253u, 1))
    {
        const uint32_t reciprocalBits = (bits & 0x80000000u) | ((254u - exponent) << 23);
        float reciprocal = 0.0f;
        std::memcpy(&reciprocal, &reciprocalBits, sizeof(reciprocal));
        return x * reciprocal;
    }
    return x / y;
}

int32_t TextToInt(const char* text);
double TextToDouble(const char* text);

} // namespace velmar
