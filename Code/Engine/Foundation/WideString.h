// WideString: UCS-2 text (char16_t units) for what is shown on screen.
//
// The buffer always ends in a NUL unit, and End() points at it; Length() is
// the count of units before it. A default WideString holds only the
// terminator, in a buffer of its own. Growth is exact (Reserve never rounds
// up), so build long texts with a WideStringList and join them once.
//
// Building from 8-bit text accepts Latin-1 and throws the plain int 0 on a
// byte from 0x80 to 0x9F; building from UTF-32 throws 0 on a code point above
// 0xFFFF. A constructor that throws frees what it allocated. Display paths
// convert with SafeLatinToWide, which never throws on content.
#pragma once

#include <cstdint>

namespace velmar
{

class WideStringList;

class WideString
{
public:
    WideString();
    // Latin-1; throws 0 on the bytes 0x80 to 0x9F.
    explicit WideString(const char* latinText);
    explicit WideString(const char16_t* text);
    // A zero-terminated array of code points; throws 0 above 0xFFFF.
    explicit WideString(const char32_t* codePoints);
    // Joins the pieces in list order.
    explicit WideString(const WideStringList& pieces);
    // The units [first, last), which need not be NUL-terminated.
    WideString(const char16_t* first, const char16_t* last);
    WideString(const WideString& other);
    ~WideString();

    WideString& operator=(const WideString& other);
    // Both build a temporary and swap, so a throw leaves this string unchanged.
    void Assign(const char* latinText);
    void Assign(const char16_t* text);
    void Swap(WideString& other) noexcept;

    // Room for n units (terminator included), exactly; keeps the units.
    void Reserve(int32_t n);
    // Replaces the text with n zero units, the last being the terminator.
    void Allocate(int32_t n);

    bool IsEmpty() const { return end - data <= 1; }
    // Buffer size in bytes (two per unit).
    int32_t Capacity() const { return capacity; }
    int32_t Length() const { return data == nullptr ? 0 : static_cast<int32_t>(end - data - 1); }
    const char16_t* GetText() const { return data; }
    // The first unit, and the terminator's address.
    const char16_t* Begin() const { return data; }
    const char16_t* End() const { return data == nullptr ? nullptr : end - 1; }
    char16_t* Begin() { return data; }

    bool operator==(const WideString& other) const;
    bool operator!=(const WideString& other) const { return !(*this == other); }

private:
    char16_t* data;
    int32_t capacity; // in bytes
    char16_t* end;    // one past the terminator
};

// Latin-1 widening that replaces each byte from 0x80 to 0x9F with '?', so
// UTF-8 or Windows-1252 content shows as odd characters instead of ending
// the program.
WideString SafeLatinToWide(const char* text);

} // namespace velmar
