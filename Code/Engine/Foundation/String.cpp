// String: narrow 8-bit text with an inline buffer for short texts.
//
// The growth rules differ on purpose between the two families of operations
// (Assign/Append grow past length + 1, Reserve stops at n + 1): buffer sizes
// are observable through Capacity() and callers that pre-size with Reserve
// expect exactly the room they asked for.
#include "Foundation/String.h"

#include "Foundation/WideText.h"

#include <cstring>
#include <new>
#include <utility>

namespace velmar
{

namespace
{

// Beyond this a doubling capacity would wrap around in 32 bits.
constexpr uint32_t MaxCapacity = 0x80000000u;

// Doubles from the current capacity until it exceeds (strict) or reaches the
// room needed. Never shrinks.
uint32_t DoubledCapacity(uint32_t capacity, uint32_t needed, bool strict)
{
    // Capacities start at 16 and only double, so they stay powers of two. With needed below
    // 0x80000000 the loop ends at 0x80000000 at the latest and cannot wrap to 0 and run forever.
    if (needed >= MaxCapacity)
    {
        throw std::bad_alloc();
    }
    // Assign and Append pass their count + 1 and use the strict form: 31 new bytes need 32, so a
    // capacity of 16 goes to 64. Reserve(31) needs the same 32 but stops there.
    while (strict ? capacity <= needed : capacity < needed)
    {
        capacity *= 2;
    }
    return capacity;
}

// Null counts as empty, and a NUL before n ends the count, which keeps embedded NULs out of the
// text.
size_t BoundedLength(const char* text, uint32_t n)
{
    return text == nullptr ? 0 : strnlen(text, n);
}

// Works on fixed ASCII ranges, so the result does not depend on the C locale.
unsigned char FoldCase(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

bool InSet(const char* set, char c)
{
    // strchr also matches the set's own terminator, so without the second test a NUL byte would
    // count as a member of every set.
    return std::strchr(set, c) != nullptr && c != 0;
}

} // namespace

String::String()
    : data(inlineBuffer), capacity(InlineSize), length(0)
{
    inlineBuffer[0] = 0;
}

String::String(const char* text)
    : String()
{
    Assign(text);
}

String::String(const String& other)
    : String()
{
    Assign(other.data, other.length);
}

// A heap buffer changes owner, but inline text has to be copied because other.data then points
// into the other object itself. Either way the source ends as a valid empty string on its own
// inline buffer.
String::String(String&& other) noexcept
    : String()
{
    if (other.data != other.inlineBuffer)
    {
        data = other.data;
        capacity = other.capacity;
        length = other.length;
        other.data = other.inlineBuffer;
        other.capacity = InlineSize;
    }
    else
    {
        std::memcpy(inlineBuffer, other.inlineBuffer, InlineSize);
        length = other.length;
    }
    other.length = 0;
    other.data[0] = 0;
}

String::String(const char16_t* wideText)
    : String()
{
    if (wideText == nullptr)
    {
        return;
    }
    // This count sizes the buffer and also becomes the length, so it relies on WideToLatin writing
    // one byte per unit.
    const uint32_t units = static_cast<uint32_t>(WideTextLength(wideText));
    Reserve(units);
    WideToLatin(data, wideText, '?');
    length = units;
}

String::~String()
{
    ReleaseHeap();
}

String& String::operator=(const char* text)
{
    if (text != data)
    {
        Assign(text);
    }
    return *this;
}

String& String::operator=(const String& other)
{
    if (this != &other)
    {
        Assign(other.data, other.length);
    }
    return *this;
}

String& String::operator=(String&& other) noexcept
{
    if (this != &other)
    {
        // Besides freeing the old text, this points data back at the inline buffer. The inline
        // branch below relies on that, since it copies there without setting data or capacity.
        ReleaseHeap();
        String moved(std::move(other));
        if (moved.data != moved.inlineBuffer)
        {
            data = moved.data;
            capacity = moved.capacity;
            // Without this reset the destructor of moved would delete the buffer this string has
            // just taken over.
            moved.data = moved.inlineBuffer;
            moved.capacity = InlineSize;
        }
        else
        {
            std::memcpy(inlineBuffer, moved.inlineBuffer, InlineSize);
        }
        length = moved.length;
        moved.length = 0;
        moved.data[0] = 0;
    }
    return *this;
}

// Leaves length and the inline bytes as they were, so a caller that keeps using the object must
// set text, terminator and length afterwards.
void String::ReleaseHeap()
{
    if (data != inlineBuffer)
    {
        delete[] data;
        data = inlineBuffer;
        capacity = InlineSize;
    }
}

void String::GrowTo(uint32_t newCapacity)
{
    if (newCapacity <= capacity)
    {
        return;
    }
    char* buffer = new char[newCapacity];
    // The extra byte takes the terminator along. The copy must precede the delete, as data is its
    // source.
    std::memcpy(buffer, data, length + 1);
    if (data != inlineBuffer)
    {
        delete[] data;
    }
    data = buffer;
    capacity = newCapacity;
}

void String::Assign(const char* text, uint32_t n)
{
    // An n beyond the end of the text is cut at its NUL. Null gives a count of 0, which empties
    // the string but keeps its buffer.
    const uint32_t count = static_cast<uint32_t>(
        n == 0 ? (text == nullptr ? 0 : std::strlen(text)) : BoundedLength(text, n));
    // The extra byte is the terminator: 15 bytes fit the inline 16, while 16 bytes need 17 and
    // move to a heap buffer of 32.
    if (count + 1 > capacity)
    {
        // The new buffer is filled before the old one goes, so a source inside
        // this string's own text still reads valid bytes.
        const uint32_t newCapacity = DoubledCapacity(capacity, count + 1, true);
        char* buffer = new char[newCapacity];
        std::memcpy(buffer, text, count);
        ReleaseHeap();
        data = buffer;
        capacity = newCapacity;
    }
    else if (count > 0)
    {
        // memmove allows the source to overlap data, and the test on count keeps a null text away
        // from it.
        std::memmove(data, text, count);
    }
    length = count;
    data[length] = 0;
}

void String::Append(const char* text)
{
    if (text == nullptr)
    {
        return;
    }
    Append(text, static_cast<uint32_t>(std::strlen(text)));
}

void String::Append(const char* text, uint32_t n)
{
    // An n of 0 appends nothing here, unlike in Assign, where it stands for the whole text.
    const uint32_t count = static_cast<uint32_t>(BoundedLength(text, n));
    if (count == 0)
    {
        return;
    }
    const uint32_t newLength = length + count;
    if (newLength + 1 > capacity)
    {
        // Appending our own text: remember where it sits before the buffer moves.
        const bool ownText = text >= data && text < data + capacity;
        const size_t offset = ownText ? static_cast<size_t>(text - data) : 0;
        GrowTo(DoubledCapacity(capacity, newLength + 1, true));
        if (ownText)
        {
            text = data + offset;
        }
    }
    // The first byte lands on the old terminator, so count has to be measured before and the new
    // terminator written after. Appending "ab" to itself copies 2 bytes to index 2, then sets
    // data[4].
    std::memmove(data + length, text, count);
    length = newLength;
    data[length] = 0;
}

void String::Append(char c)
{
    const char text[2] = {c, 0};
    Append(text, 1);
}

void String::Reserve(uint32_t n)
{
    if (n + 1 > capacity || n >= MaxCapacity)
    {
        GrowTo(DoubledCapacity(capacity, n + 1, false));
    }
}

void String::Insert(uint32_t position, const char* text)
{
    if (text == nullptr || *text == 0)
    {
        return;
    }
    if (text >= data && text < data + capacity)
    {
        // Reserve may delete the buffer and memmove shifts its bytes, and either would spoil a
        // source lying inside it. The copy has its own memory, so the nested call does not come
        // back here.
        const String copy(text);
        Insert(position, copy.data);
        return;
    }
    if (position > length)
    {
        position = length;
    }
    const uint32_t count = static_cast<uint32_t>(std::strlen(text));
    Reserve(length + count);
    // The tail moves together with its terminator: inserting "XY" at 1 in "abcd" moves 4 bytes,
    // "bcd" and the NUL, to index 3 and gives "aXYbcd".
    std::memmove(data + position + count, data + position, length - position + 1);
    std::memcpy(data + position, text, count);
    length += count;
}

void String::Erase(uint32_t position, uint32_t n)
{
    if (position >= length)
    {
        return;
    }
    // Comparing n with the bytes that remain, instead of adding position + n, avoids a 32-bit wrap
    // for a huge n.
    if (n >= length - position)
    {
        length = position;
    }
    else
    {
        // Erasing 2 bytes at 1 from "abcdef" moves the 3 bytes "def" to index 1; the terminator
        // written at 4 then gives "adef".
        std::memmove(data + position, data + position + n, length - position - n);
        length -= n;
    }
    data[length] = 0;
}

void String::Resize(uint32_t n)
{
    // Must come before the fill, which writes up to n. When cutting it changes nothing, so the
    // buffer keeps its size.
    Reserve(n);
    if (n > length)
    {
        std::memset(data + length, ' ', n - length);
    }
    length = n;
    data[length] = 0;
}

int String::Find(const char* text, int start, int n) const
{
    if (text == nullptr)
    {
        return -1;
    }
    size_t count = std::strlen(text);
    if (n >= 0 && static_cast<size_t>(n) < count)
    {
        count = static_cast<size_t>(n);
    }
    if (count == 0 || count > length)
    {
        return -1;
    }
    if (start < 0)
    {
        start = 0;
    }
    for (size_t i = static_cast<size_t>(start); i + count <= length; ++i)
    {
        if (std::memcmp(data + i, text, count) == 0)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int String::FindLast(const char* text, int position) const
{
    if (text == nullptr || length == 0)
    {
        return -1;
    }
    const size_t count = std::strlen(text);
    // A position past the end is held to the last byte rather than read beyond it.
    const int64_t last = (position < 0 || static_cast<uint32_t>(position) >= length)
                             ? static_cast<int64_t>(length) - 1
                             : position;
    if (count == 0)
    {
        return -1;
    }
    // Starting at last + 1 - count keeps the whole match within the range: for "ab" in "abcab" a
    // position of 3 starts at 2 and finds 0, while -1 starts at 3 and finds it there. The signed
    // index lets a text longer than the range start below 0 and skip the loop.
    for (int64_t i = last + 1 - static_cast<int64_t>(count); i >= 0; --i)
    {
        if (std::memcmp(data + i, text, count) == 0)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int String::FindLastNotOf(const char* set, int limit) const
{
    if (set == nullptr || *set == 0)
    {
        // No byte is in an empty set, so the last index is the answer whatever the limit, or -1
        // for an empty string.
        return static_cast<int>(length) - 1;
    }
    if (length == 0)
    {
        return -1;
    }
    // The result can lie past the limit. In "a b " with a blank as the set, a limit of 1 starts on
    // a blank and finds 'b' at 2; with no limit the forward pass from 3 finds nothing and the
    // backward one finds the same 2.
    const uint32_t j = (limit < 0 || static_cast<uint32_t>(limit) >= length)
                           ? length - 1
                           : static_cast<uint32_t>(limit);
    // The first byte outside the set at or after j only moves forward as j
    // grows, so the greatest over every j up to the limit is the one found
    // from the limit itself; failing that, the last such byte before it.
    for (uint32_t i = j; i < length; ++i)
    {
        if (!InSet(set, data[i]))
        {
            return static_cast<int>(i);
        }
    }
    // The test comes before the decrement, so the scan runs from j - 1 down to 0 and the unsigned
    // index never wraps inside the body.
    for (uint32_t i = j; i-- > 0;)
    {
        if (!InSet(set, data[i]))
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

String String::Substring(uint32_t start, int n) const
{
    String result;
    if (start >= length)
    {
        return result;
    }
    // From start 2 in "abcdef" 4 bytes remain, so an n of 3 gives "cde" and an n of 9 gives
    // "cdef".
    uint32_t count = length - start;
    if (n >= 0 && static_cast<uint32_t>(n) < count)
    {
        count = static_cast<uint32_t>(n);
    }
    // A count of 0 reaches Assign as "the whole text": callers rely on
    // Substring(start, 0) giving the rest from start.
    result.Assign(data + start, count);
    return result;
}

void String::Swap(String& other)
{
    if (this == &other)
    {
        return;
    }
    // Bytes are exchanged rather than pointers, since either text may sit in its object's inline
    // buffer. Both sides first get room for the longer text, and the loop includes index longer so
    // that its terminator crosses too.
    const uint32_t longer = length > other.length ? length : other.length;
    Reserve(longer);
    other.Reserve(longer);
    for (uint32_t i = 0; i <= longer; ++i)
    {
        std::swap(data[i], other.data[i]);
    }
    std::swap(length, other.length);
}

bool String::operator==(const char* text) const
{
    // Null compares equal to an empty string.
    return std::strcmp(data, text == nullptr ? "" : text) == 0;
}

int String::CompareNoCase(const char* text) const
{
    const unsigned char* a = reinterpret_cast<const unsigned char*>(data);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(text == nullptr ? "" : text);
    // If b ends first, its NUL differs from the current byte of a, so neither pointer runs past
    // its terminator.
    while (*a != 0 && FoldCase(*a) == FoldCase(*b))
    {
        ++a;
        ++b;
    }
    return static_cast<int>(FoldCase(*a)) - static_cast<int>(FoldCase(*b));
}

String String::StripExtension() const
{
    // The qualifier is needed because the member's name hides the free function.
    return velmar::StripExtension(data);
}

bool StringLess(const String& a, const String& b)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a.GetText());
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b.GetText());
    // Equal texts stop at both terminators and give 0 < 0, which is false, as a map's strict
    // ordering requires.
    while (*p != 0 && *p == *q)
    {
        ++p;
        ++q;
    }
    return *p < *q;
}

String operator+(const String& a, const char* b)
{
    String result(a);
    result.Append(b);
    return result;
}

String operator+(const String& a, const String& b)
{
    String result(a);
    result.Append(b.GetText());
    return result;
}

String operator+(const String& a, char b)
{
    String result(a);
    result.Append(b);
    return result;
}

String operator+(const char* a, const String& b)
{
    String result(a);
    result.Append(b.GetText());
    return result;
}

String CharPlusString(char a, const String& b)
{
    String result;
    result.Append(a);
    result.Append(b.GetText());
    return result;
}

String StripExtension(const char* path)
{
    String result;
    if (path == nullptr || *path == 0)
    {
        return result;
    }
    const size_t length = std::strlen(path);
    size_t cut = length;
    for (size_t i = length; i-- > 0;)
    {
        // Keeps dots in folder names out of the search: a.b/c finds no cut and stays whole.
        if (path[i] == '/' || path[i] == '\\')
        {
            break;
        }
        if (path[i] == '.')
        {
            // Each later hit lies further left and replaces the cut: a/b.c.d goes from 5 to 3.
            cut = i;
        }
    }
    // A cut at byte 0 reaches Assign as "the whole text", so .model stays whole.
    result.Assign(path, static_cast<uint32_t>(cut));
    return result;
}

String FileNameOf(const char* path)
{
    // Only '/' separates here and in FolderOf, while StripExtension also stops at a backslash.
    const char* slash = path == nullptr ? nullptr : std::strrchr(path, '/');
    return String(slash == nullptr ? "" : slash + 1);
}

String FolderOf(const char* path)
{
    String result;
    const char* slash = path == nullptr ? nullptr : std::strrchr(path, '/');
    if (slash != nullptr)
    {
        // Keeping the slash also keeps the count above 0, which Assign would read as the whole
        // path: "/x" gives "/".
        result.Assign(path, static_cast<uint32_t>(slash - path + 1));
    }
    return result;
}

String ToLowerCase(const char* text)
{
    String result;
    if (text == nullptr)
    {
        return result;
    }
    // Reserving the full length once means the appends below never have to regrow the buffer.
    result.Reserve(static_cast<uint32_t>(std::strlen(text)));
    for (const char* p = text; *p != 0; ++p)
    {
        result.Append(static_cast<char>(FoldCase(static_cast<unsigned char>(*p))));
    }
    return result;
}

} // namespace velmar
