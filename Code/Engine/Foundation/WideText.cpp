// Wide text helpers: see WideText.h.
#include "Foundation/WideText.h"

#include <cstring>

namespace velmar
{

// Plain functions with no shared state that measure, convert and search text one unit at a time,
// so surrogate pairs get no special handling. The converters advance a pointer through the
// caller's buffer and cannot check its size. The delimited-name tools collect their results in
// vectors instead, and ReplaceDelimited widens its 8-bit arguments before matching.
int32_t WideTextLength(const char16_t* text)
{
    if (text == nullptr)
    {
        return 0;
    }
    const char16_t* p = text;
    while (*p != 0)
    {
        ++p;
    }
    return static_cast<int32_t>(p - text);
}

char16_t* LatinToWide(const char* text, char16_t* destination)
{
    // Bytes are read unsigned: as a negative char, 0xE9 would widen to 0xFFE9 instead of 0x00E9,
    // and the range test below would miss 0x80 to 0x9F.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
    {
        // The C1 control range is where Windows-1252 and UTF-8 bytes land;
        // they are not Latin-1 text.
        if (*p >= 0x80 && *p <= 0x9F)
        {
            throw 0;
        }
        *destination++ = static_cast<char16_t>(*p);
    }
    *destination++ = 0;
    return destination;
}

char* WideToLatin(char* destination, const char16_t* text, char replacement)
{
    for (const char16_t* p = text; *p != 0; ++p)
    {
        // Testing the whole unit keeps 0x20AC from being cut down to the byte 0xAC; it becomes the
        // replacement.
        const bool kept = *p <= 0x7F || (*p >= 0xA0 && *p <= 0xFF);
        *destination++ = kept ? static_cast<char>(*p) : replacement;
    }
    *destination++ = 0;
    return destination;
}

char16_t* Utf32ToWide(char16_t* destination, const char32_t* codePoints)
{
    for (const char32_t* p = codePoints; *p != 0; ++p)
    {
        if (*p > 0xFFFF)
        {
            throw 0;
        }
        *destination++ = static_cast<char16_t>(*p);
    }
    *destination++ = 0;
    return destination;
}

int32_t LongestWideString(const WideString* first, const WideString* last, int32_t startMaximum)
{
    // An empty range returns startMaximum, so a result can be passed on to measure a further
    // range.
    int32_t longest = startMaximum;
    for (const WideString* p = first; p != last; ++p)
    {
        if (p->Length() > longest)
        {
            longest = p->Length();
        }
    }
    return longest;
}

void ClearWideStringVector(std::vector<WideString>& strings)
{
    strings.clear();
}

namespace
{

bool MatchesAt(const char16_t* text, const char16_t* pattern, int32_t patternLength)
{
    for (int32_t i = 0; i < patternLength; ++i)
    {
        if (text[i] != pattern[i])
        {
            return false;
        }
    }
    return true;
}

} // namespace

WideString ReplaceDelimited(const char16_t* text, const char* name, const char* value,
                            char16_t open, char16_t close)
{
    if (text == nullptr)
    {
        return WideString();
    }
    // Names and values often come from scripts and save games, so they are
    // widened without throwing on non-Latin-1 bytes.
    const WideString wideName = SafeLatinToWide(name);
    const WideString wideValue = SafeLatinToWide(value);

    std::vector<char16_t> pattern;
    pattern.push_back(open);
    // End() is the terminator's address, so no NUL gets into the pattern.
    pattern.insert(pattern.end(), wideName.Begin(), wideName.End());
    pattern.push_back(close);
    const int32_t patternLength = static_cast<int32_t>(pattern.size());

    std::vector<char16_t> output;
    const int32_t length = WideTextLength(text);
    int32_t i = 0;
    while (i < length)
    {
        // The length test must come first, because MatchesAt reads patternLength units without
        // looking for the terminator. For "x<n>y" with n set to 42, x is copied, three units match
        // at 1, and copying resumes at 4, giving "x42y".
        if (length - i >= patternLength && MatchesAt(text + i, pattern.data(), patternLength))
        {
            output.insert(output.end(), wideValue.Begin(), wideValue.End());
            i += patternLength;
        }
        else
        {
            output.push_back(text[i]);
            ++i;
        }
    }
    return WideString(output.data(), output.data() + output.size());
}

std::vector<WideString> FindDelimited(const char16_t* text, char16_t open, char16_t close)
{
    std::vector<WideString> result;
    if (text == nullptr)
    {
        return result;
    }
    const char16_t* spanStart = nullptr;
    for (const char16_t* p = text; *p != 0; ++p)
    {
        // Inside a span only close is looked for, so "<a<b>" yields "a<b", and open may equal
        // close: "%a%b%c%" yields a and c.
        if (spanStart == nullptr)
        {
            if (*p == open)
            {
                spanStart = p + 1;
            }
        }
        else if (*p == close)
        {
            result.emplace_back(spanStart, p);
            spanStart = nullptr;
        }
    }
    return result;
}

} // namespace velmar
