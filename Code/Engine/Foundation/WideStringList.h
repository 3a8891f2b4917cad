// WideStringList: the builder from which one WideString is joined.
//
// Pieces are kept in the order they were pushed. The text forms of PushBack
// skip empty input (so a join of nothing is an empty text); the range form
// and Append always add a piece. The array grows by exactly one element per
// push unless Reserve was called first. Join with WideString(list).
#pragma once

#include "Foundation/WideString.h"

#include <cstddef>
#include <vector>

namespace velmar
{

class WideStringList
{
public:
    // One character; throws 0 above 0xFFFF, like Utf32ToWide.
    void PushBack(char32_t codePoint);
    // Latin-1; throws 0 on the bytes 0x80 to 0x9F.
    void PushBack(const char* latinText);
    void PushBack(const char16_t* text);
    void PushBack(const WideString& text);
    void PushBack(const char16_t* first, const char16_t* last);
    void Append(const WideString& text);

    bool IsEmpty() const { return pieces.empty(); }
    // Frees every piece, keeps the array.
    void Clear() { pieces.clear(); }
    void Reserve(size_t n) { pieces.reserve(n); }

    size_t Size() const { return pieces.size(); }
    const WideString* Begin() const { return pieces.data(); }
    const WideString* End() const { return pieces.data() + pieces.size(); }

private:
    std::vector<WideString> pieces;

    void Add(const WideString& text);
};

} // namespace velmar
