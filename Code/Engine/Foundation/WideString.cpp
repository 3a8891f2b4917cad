// WideString: see WideString.h.
#include "Foundation/WideString.h"

#include "Foundation/WideStringList.h"
#include "Foundation/WideText.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace velmar
{

namespace
{

// Counts the UTF-16 units needed, starting at 1 for the terminator. A code point above 0xFFFF
// takes a surrogate pair, so 'A' followed by U+1F600 needs 1 + 1 + 2 = 4.
int32_t Utf32UnitCount(const char32_t* codePoints)
{
    int32_t units = 1;
    for (const char32_t* p = codePoints; *p != 0; ++p)
    {
        units += *p > 0xFFFF ? 2 : 1;
    }
    return units;
}

} // namespace

// Even an empty string owns a buffer with a terminator. The capacity is in bytes, hence 2 for one
// unit, and end points one past the terminator, not at it.
WideString::WideString()
    : data(new char16_t[1]), capacity(2), end(data + 1)
{
    data[0] = 0;
}

WideString::WideString(const char* latinText)
    : WideString()
{
    if (latinText == nullptr || *latinText == 0)
    {
        return;
    }
    const int32_t units = static_cast<int32_t>(std::strlen(latinText)) + 1;
    // Filled in a buffer of its own, so a rejected byte leaves nothing behind
    // but the default buffer, which the delegated destructor frees.
    std::unique_ptr<char16_t[]> buffer(new char16_t[static_cast<size_t>(units)]);
    char16_t* written = LatinToWide(latinText, buffer.get());
    delete[] data;
    data = buffer.release();
    capacity = units * 2;
    end = written;
}

WideString::WideString(const char16_t* text)
    : WideString(text, text + WideTextLength(text))
{
}

WideString::WideString(const char32_t* codePoints)
    : WideString()
{
    if (codePoints == nullptr || *codePoints == 0)
    {
        return;
    }
    const int32_t units = Utf32UnitCount(codePoints);
    // Converted into a separate buffer first, so data is replaced only once the conversion has
    // finished.
    std::unique_ptr<char16_t[]> buffer(new char16_t[static_cast<size_t>(units)]);
    char16_t* written = Utf32ToWide(buffer.get(), codePoints);
    delete[] data;
    data = buffer.release();
    capacity = units * 2;
    end = written;
}

WideString::WideString(const WideStringList& pieces)
    : WideString()
{
    // Starts at 1 for the single shared terminator: the pieces "ab" and "c" need 1 + 2 + 1 = 4
    // units.
    int32_t total = 1;
    for (const WideString* piece = pieces.Begin(); piece != pieces.End(); ++piece)
    {
        total += piece->Length();
    }
    Reserve(total);
    char16_t* out = data;
    for (const WideString* piece = pieces.Begin(); piece != pieces.End(); ++piece)
    {
        const int32_t length = piece->Length();
        if (length > 0)
        {
            std::memcpy(out, piece->data, static_cast<size_t>(length) * sizeof(char16_t));
            out += length;
        }
    }
    *out++ = 0;
    // Reserve left end just past the old empty contents, so it has to be moved behind the new
    // terminator.
    end = out;
}

WideString::WideString(const char16_t* first, const char16_t* last)
    : WideString()
{
    // A null, empty or reversed range leaves the empty string that the delegated constructor
    // built.
    if (first == nullptr || last <= first)
    {
        return;
    }
    const int32_t length = static_cast<int32_t>(last - first);
    // Allocate zero-fills the buffer and sets end, so copying the bare characters leaves the
    // terminator in place.
    Allocate(length + 1);
    std::memcpy(data, first, static_cast<size_t>(length) * sizeof(char16_t));
}

// Passes the range without its terminator, which Allocate supplies again. The length comes from
// end, not from a scan, so embedded zero units are copied too.
WideString::WideString(const WideString& other)
    : WideString(other.data, other.data == nullptr ? nullptr : other.end - 1)
{
}

WideString::~WideString()
{
    delete[] data;
}

WideString& WideString::operator=(const WideString& other)
{
    if (this != &other)
    {
        // The copy is made before anything changes, so a failed allocation leaves this string as
        // it was. After the swap, copy's destructor frees the old buffer.
        WideString copy(other);
        Swap(copy);
    }
    return *this;
}

void WideString::Assign(const char* latinText)
{
    WideString built(latinText);
    Swap(built);
}

void WideString::Assign(const char16_t* text)
{
    // The text is read in full before the old buffer goes, so it may point into this very string.
    WideString built(text);
    Swap(built);
}

void WideString::Swap(WideString& other) noexcept
{
    std::swap(data, other.data);
    std::swap(capacity, other.capacity);
    std::swap(end, other.end);
}

void WideString::Reserve(int32_t n)
{
    // n counts units including the terminator, while capacity counts bytes: with capacity 16,
    // Reserve(8) does nothing. The buffer never shrinks here.
    if (n <= 0 || capacity >= n * 2)
    {
        return;
    }
    char16_t* buffer = new char16_t[static_cast<size_t>(n)];
    // Includes the terminator, so an empty string still carries 1 unit over.
    const ptrdiff_t used = data == nullptr ? 0 : end - data;
    if (used > 0)
    {
        std::memcpy(buffer, data, static_cast<size_t>(used) * sizeof(char16_t));
    }
    delete[] data;
    data = buffer;
    capacity = n * 2;
    end = data + used;
}

void WideString::Allocate(int32_t n)
{
    // At least the terminator, so Length() never goes negative.
    if (n < 1)
    {
        n = 1;
    }
    // Unlike Reserve, this discards the old contents. The trailing parentheses zero every unit,
    // and the string then counts as n - 1 characters long.
    char16_t* buffer = new char16_t[static_cast<size_t>(n)]();
    delete[] data;
    data = buffer;
    capacity = n * 2;
    end = data + n;
}

bool WideString::operator==(const WideString& other) const
{
    const int32_t length = Length();
    return length == other.Length() &&
           (length == 0 ||
            std::memcmp(data, other.data, static_cast<size_t>(length) * sizeof(char16_t)) == 0);
}

// Replaces bytes 0x80 to 0x9F with '?' before the conversion, working on a copy so the caller's
// text stays unchanged. Null gives an empty string.
WideString SafeLatinToWide(const char* text)
{
    if (text == nullptr)
    {
        return WideString();
    }
    std::string latin(text);
    for (char& c : latin)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 && byte <= 0x9F)
        {
            c = '?';
        }
    }
    return WideString(latin.c_str());
}

} // namespace velmar
