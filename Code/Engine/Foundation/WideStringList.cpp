// WideStringList: see WideStringList.h.
#include "Foundation/WideStringList.h"

namespace velmar
{

void WideStringList::Add(const WideString& text)
{
    // Exact growth keeps the builder's memory equal to what it holds; the
    // lists are short (a text's pieces), so the copying is cheap.
    if (pieces.size() == pieces.capacity())
    {
        pieces.reserve(pieces.size() + 1);
    }
    pieces.push_back(text);
}

void WideStringList::PushBack(char32_t codePoint)
{
    const char32_t text[2] = {codePoint, 0};
    Add(WideString(text));
}

void WideStringList::PushBack(const char* latinText)
{
    if (latinText != nullptr && *latinText != 0)
    {
        Add(WideString(latinText));
    }
}

void WideStringList::PushBack(const char16_t* text)
{
    if (text != nullptr && *text != 0)
    {
        Add(WideString(text));
    }
}

void WideStringList::PushBack(const WideString& text)
{
    if (!text.IsEmpty())
    {
        Add(text);
    }
}

void WideStringList::PushBack(const char16_t* first, const char16_t* last)
{
    Add(WideString(first, last));
}

void WideStringList::Append(const WideString& text)
{
    Add(text);
}

} // namespace velmar
