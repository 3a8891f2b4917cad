// NumericConversion: the parts kept out of line (the text readers, the full
// rule of a float's truncation) and the processor flag for floors. See
// NumericConversion.h.
#include "Foundation/NumericConversion.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include <locale.h>

namespace velmar
{

namespace
{

bool IsCSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// glibc hands out its built-in "C" locale object for this request without
// allocating, so keeping it for the whole run costs nothing.
locale_t CLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

} // namespace

int32_t FloatToIntTruncateFully(double value)
{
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

#if defined(__x86_64__) && defined(__GNUC__)
extern const bool ProcessorRoundsFloats = [] {
    // Other constructors may run before the compiler's own detection.
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse4.1") != 0;
}();
#else
extern const bool ProcessorRoundsFloats = false;
#endif

int32_t TextToInt(const char* text)
{
    if (text == nullptr)
    {
        return 0;
    }
    const char* p = text;
    while (IsCSpace(*p))
    {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }
    // Accumulate the magnitude with a ceiling just past the int range, so a
    // long run of digits cannot overflow the accumulator either.
    constexpr int64_t Ceiling = 2147483648LL;
    int64_t magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        magnitude = magnitude * 10 + (*p - '0');
        if (magnitude > Ceiling)
        {
            magnitude = Ceiling;
        }
    }
    const int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int32_t>::max())
    {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(value);
}

double TextToDouble(const char* text)
{
    if (text == nullptr)
    {
        return 0.0;
    }
    const locale_t locale = CLocale();
    if (locale == static_cast<locale_t>(nullptr))
    {
        return std::strtod(text, nullptr);
    }
    return strtod_l(text, nullptr, locale);
}

} // namespace velmar
