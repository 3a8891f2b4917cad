// String: the engine's narrow 8-bit text (Latin-1 in practice).
//
// Every name, path, key and log line is a String, and every name-keyed map is
// ordered by StringLess (unsigned bytes, strcmp order). Texts up to 15 bytes
// live in the inline buffer and allocate nothing; longer ones grow the heap
// buffer by doubling and never shrink. Invariants: data[length] == 0 and
// length < capacity; no embedded NULs.
//
// Positions and counts are byte indices. Where an argument is documented as
// -1 it means "up to the end".
//
// WideString holds UCS-2 text for display (char16_t units); WideStringList is
// the builder whose pieces are joined into one WideString. Widening 8-bit text
// rejects the bytes 0x80 to 0x9F, and widening UTF-32 rejects code points
// above 0xFFFF, by throwing the plain int 0. Callers that widen text for
// display use SafeLatinToWide (WideString.h), which puts '?' in place of a
// rejected byte, so content in UTF-8 or Windows-1252 never ends the program.
#pragma once

#include <cstdint>

namespace velmar
{

class String
{
public:
    String();
    String(const char* text);
    String(const String& other);
    String(String&& other) noexcept;
    // Narrowed by WideToLatin with '?' for every unit outside 0-127 and 160-255.
    explicit String(const char16_t* wideText);
    virtual ~String();

    // Assigning the string's own current text leaves it unchanged.
    String& operator=(const char* text);
    String& operator=(const String& other);
    String& operator=(String&& other) noexcept;

    // The first n bytes of text; n == 0 means the whole text. The source must
    // not lie inside this string's own buffer.
    void Assign(const char* text, uint32_t n = 0);
    // Appends a NUL-terminated text, which may be this string's own text.
    void Append(const char* text);
    // Appends at most n bytes of text.
    void Append(const char* text, uint32_t n);
    // Appends one character; a NUL character appends nothing.
    void Append(char c);
    // Room for n bytes plus the terminator, keeping the text.
    void Reserve(uint32_t n);
    void Insert(uint32_t position, const char* text);
    // Removes n bytes at position; reaching or passing the end cuts at position.
    void Erase(uint32_t position, uint32_t n);
    // Growing pads with blanks, shrinking cuts.
    void Resize(uint32_t n);

    // First occurrence of the first min(strlen(text), n) bytes of text at or
    // after start (n == -1: all of text); -1 when absent or text is empty.
    int Find(const char* text, int start = 0, int n = -1) const;
    // Start of the last occurrence lying wholly within bytes 0..position
    // (-1: the whole string), or -1.
    int FindLast(const char* text, int position = -1) const;
    int FindLastNotOf(const char* set, int limit = -1) const;
    // min(length - start, n) bytes from start (n == -1: to the end). A count
    // of 0 yields the rest of the text from start, as Assign reads 0 as "all".
    String Substring(uint32_t start, int n = -1) const;
    void Swap(String& other);

    bool operator==(const char* text) const;
    bool operator!=(const char* text) const { return !(*this == text); }
    bool operator==(const String& other) const { return *this == other.data; }
    bool operator!=(const String& other) const { return !(*this == other.data); }
    // strcasecmp-style: ASCII letters fold; < 0, 0 or > 0.
    int CompareNoCase(const char* text) const;

    // The text before the leftmost '.' of the last path component.
    String StripExtension() const;

    const char* GetText() const { return data; }
    uint32_t Length() const { return length; }
    uint32_t Capacity() const { return capacity; }
    bool IsEmpty() const { return length == 0; }
    char operator[](uint32_t i) const { return data[i]; }

private:
    static constexpr uint32_t InlineSize = 16;

    char* data;
    char inlineBuffer[InlineSize];
    uint32_t capacity;
    uint32_t length;

    void ReleaseHeap();
    void GrowTo(uint32_t newCapacity);
};

// Orders by unsigned bytes (strcmp order): the comparator of every String map.
bool StringLess(const String& a, const String& b);
struct StringLessFn
{
    bool operator()(const String& a, const String& b) const { return StringLess(a, b); }
};

String operator+(const String& a, const char* b);
String operator+(const String& a, const String& b);
String operator+(const String& a, char b);
String operator+(const char* a, const String& b);
String CharPlusString(char a, const String& b);

// Scans from the end, stopping at the first '/' or '\\'; the result is the
// path before the leftmost '.' seen (a/b.c.d gives a/b). A '.' at byte 0, or
// no '.', returns the whole path.
String StripExtension(const char* path);
// The part after the last '/', or empty when there is none.
String FileNameOf(const char* path);
// The part up to and including the last '/', or empty when there is none.
String FolderOf(const char* path);
// ASCII letters folded to lower case; other bytes unchanged. Pack names and
// file-format keywords are matched in this form.
String ToLowerCase(const char* text);

} // namespace velmar
