// PrintfFormat: the content format check (see PrintfFormat.h).
#include "Foundation/PrintfFormat.h"

namespace velmar
{
namespace
{

// Walks the format once, moving a single pointer through flags, width, precision, length and
// conversion in printf's own order. The digit skipper takes that pointer by reference and leaves
// it on the first character it did not accept. The output kind may already be set when a later
// conversion is refused, so it counts only after a true result.
bool IsFormatDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool SkipFormatNumber(const char*& c)
{
    int digits = 0;
    while (IsFormatDigit(*c))
    {
        // The fifth digit fails, so 9999 passes and 10000 does not. No digits at all also passes,
        // since width and precision are optional.
        if (++digits > 4)
        {
            return false;
        }
        ++c;
    }
    return true;
}

} // namespace

bool InspectPrintfFormat(const char* format, PrintfValue& wanted)
{
    wanted = PrintfValue::Nothing;
    if (format == nullptr)
    {
        return false;
    }
    for (const char* c = format; *c != '\0'; ++c)
    {
        if (*c != '%')
        {
            continue;
        }
        ++c;
        if (*c == '%')
        {
            continue;
        }
        // A second conversion would read an argument that is never passed, so "%d %d" stops here.
        // "%%" was skipped above and does not count.
        if (wanted != PrintfValue::Nothing)
        {
            return false;
        }
        while (*c == '-' || *c == '+' || *c == ' ' || *c == '#' || *c == '0')
        {
            ++c;
        }
        if (!SkipFormatNumber(c))
        {
            return false;
        }
        if (*c == '.')
        {
            ++c;
            if (!SkipFormatNumber(c))
            {
                return false;
            }
        }
        bool shortLength = false;
        bool longLength = false;
        if (*c == 'h')
        {
            shortLength = true;
            ++c;
            if (*c == 'h')
            {
                ++c;
            }
        }
        else if (*c == 'l')
        {
            longLength = true;
            ++c;
        }
        switch (*c)
        {
        case 'd':
        case 'i':
        case 'o':
        case 'u':
        case 'x':
        case 'X':
        case 'c':
            // With "l" printf would read a long, but the caller passes an int.
            if (longLength)
            {
                return false;
            }
            wanted = PrintfValue::Integer;
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            if (shortLength)
            {
                return false;
            }
            wanted = PrintfValue::Double;
            break;
        case 's':
            if (shortLength || longLength)
            {
                return false;
            }
            wanted = PrintfValue::Characters;
            break;
        // A format that ends inside a conversion, such as "%5", lands here on the terminator,
        // before the loop could step past it.
        default:
            return false;
        }
    }
    return true;
}

} // namespace velmar
