// Wide text helpers: conversions between Latin-1, UCS-2 and UTF-32, unit
// stepping, and the delimited-name tools used by string banks and 2D texts.
//
// Destinations are sized by the caller: LatinToWide needs strlen + 1 units,
// WideToLatin WideTextLength + 1 bytes, Utf32ToWide one unit per code point
// plus the terminator. Each returns the address just past the terminator it
// wrote. LatinToWide throws the plain int 0 on a byte from 0x80 to 0x9F and
// Utf32ToWide on a code point above 0xFFFF; what was written is then abandoned.
#pragma once

#include "Foundation/WideString.h"

#include <cstdint>
#include <vector>

namespace velmar
{

int32_t WideTextLength(const char16_t* text);
char16_t* LatinToWide(const char* text, char16_t* destination);
// Units 0-0x7F and 0xA0-0xFF keep their value; every other unit becomes replacement.
char* WideToLatin(char* destination, const char16_t* text, char replacement);
char16_t* Utf32ToWide(char16_t* destination, const char32_t* codePoints);

inline const char16_t* NextWideChar(const char16_t* position) { return position + 1; }
inline char16_t PeekWideChar(const char16_t* position) { return *position; }
inline char16_t ReadWideChar(const char16_t*& position) { return *position++; }
inline bool IsWideSpace(char16_t unit) { return (unit >= 9 && unit <= 13) || unit == 32; }

// The greatest of startMaximum and the lengths of [first, last).
int32_t LongestWideString(const WideString* first, const WideString* last, int32_t startMaximum);
void ClearWideStringVector(std::vector<WideString>& strings);

// Every open + name + close in text becomes value; matches do not overlap
// and replaced text is not scanned again.
WideString ReplaceDelimited(const char16_t* text, const char* name, const char* value,
                            char16_t open, char16_t close);
// The texts between open and close, in order; spans do not nest and an
// unclosed span at the end is dropped.
std::vector<WideString> FindDelimited(const char16_t* text, char16_t open, char16_t close);

} // namespace velmar
