// PrintfFormat: the check for a printf format that comes from content (a
// file or a script) and is to format exactly one value.
//
// InspectPrintfFormat accepts a format with at most one conversion of the
// forms printf takes from one int ("d i o u x X c", with "h" or "hh"), one
// double ("f F e E g G a A", with "l") or one text ("s"), plus any number
// of "%%"; flags "- + space # 0"; widths and precisions of at most four
// digits, so that a format cannot ask for an output far beyond its buffer.
// "*", "n", "p" and every other length modifier or conversion are refused.
// wanted tells which kind of value the one conversion takes (Nothing when
// there is none). FormatPrintfValue then prints the one value, converted by
// the caller to that kind, into a bounded buffer (cut at its end; empty on an
// encoding error).
//
//     PrintfValue wanted;
//     if (InspectPrintfFormat(format, wanted) && wanted == PrintfValue::Integer)
//         FormatPrintfValue(buffer, sizeof(buffer), format, 42);
#pragma once

#include <cstddef>
#include <cstdio>

namespace velmar
{

enum class PrintfValue
{
    Nothing,
    Integer,
    Double,
    Characters,
};

bool InspectPrintfFormat(const char* format, PrintfValue& wanted);

// Only for a format that InspectPrintfFormat accepted, with a value of the
// kind it asked for (an int for Nothing, which printf ignores).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
template <typename T>
void FormatPrintfValue(char* buffer, size_t size, const char* format, T value)
{
    if (std::snprintf(buffer, size, format, value) < 0)
    {
        buffer[0] = '\0';
    }
}
#pragma GCC diagnostic pop

} // namespace velmar
