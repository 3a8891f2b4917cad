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
//   FloatToIntTruncate   toward zero; NaN -> 0; saturates at INT32_MIN/INT32_MAX.
//   FloatToUintTruncate  toward zero through a 64-bit integer, keeping its low
//                        32 bits (so -1.0 gives 0xFFFFFFFF); NaN -> 0 and the
//                        64-bit step saturates at INT64_MIN/INT64_MAX.
//   TextToInt            atoi's reading (C white space, optional sign, decimal
//                        digits, stop at the first other character; no digits
//                        -> 0), saturating at INT32_MIN/INT32_MAX.
//   FloorFloat           std::floor of a float, the same result bit for bit.
//   TextToDouble         atof's reading (strtod in the "C" locale: decimals,
//                        exponents, hexadecimal, inf, nan), whatever the
//                        process locale; an overflow gives +-HUGE_VAL.
// A null text reads as 0.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmar
{

inline int32_t FloatToIntTruncate(double value)
{
#if defined(__SSE2__)
    // The processor's truncation gives the right answer for every value in
    // range and one marker, INT32_MIN, for NaN and anything beyond: only
    // that result needs the checks below (the script VM converts floats on
    // every int store, so the common case is the single instruction).
    const int32_t truncated = _mm_cvttsd_si32(_mm_set_sd(value));
    if (truncated != std::numeric_limits<int32_t>::min())
    {
        return truncated;
    }
#endif
    if (std::isnan(value))
    {
        return 0;
    }
    // Both bounds are exact in a double, so the comparisons are exact too.
    if (value >= 2147483647.0)
    {
        return std::numeric_limits<int32_t>::max();
    }
    if (value <= -2147483648.0)
    {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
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

// std::floor without SSE4.1's rounding instruction is a branchless sequence
// whose compare, mask and subtract lie on the value's own dependency chain
// (the script VM's "%" feeds it from the loop's accumulator). Here the
// correction is a branch, which is nearly always predicted (a remainder of
// values with one sign), so only the two conversions stay on the chain.
inline float FloorFloat(float value)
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

int32_t TextToInt(const char* text);
double TextToDouble(const char* text);

} // namespace velmar
