// StringContainer: loading string banks. See StringContainer.h.
//
// The messages keep their historical line ends: some end with "\n", some with
// "\r\n" and four with nothing, exactly as tools reading "Run.log" expect.
#include "Foundation/StringContainer.h"

#include "Foundation/FileManager.h"
#include "Foundation/LogFile.h"
#include "Foundation/WideString.h"

#include <cstdint>
#include <memory>

namespace velmar
{

namespace
{

constexpr char16_t ByteOrderMark = 0xFEFF;
constexpr char16_t LineFeed = 10;
constexpr char16_t CarriageReturn = 13;
constexpr char16_t Quote = u'"';
constexpr char16_t Backslash = u'\\';

// Little-endian by bytes, whatever the machine's own order.
char16_t UnitAt(const uint8_t* bytes, uint32_t offset)
{
    // The bytes FF FE give 0xFF | 0xFE00 = 0xFEFF, the byte order mark; in the opposite order they
    // give 0xFFFE and Load refuses the file. The caller must make sure that offset + 1 is still
    // inside the data.
    return static_cast<char16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

bool IsBlank(char16_t unit)
{
    return (unit >= 9 && unit <= 13) || unit == 32;
}

size_t FindQuote(const std::u16string& line, size_t from)
{
    // A start at or past the end finds nothing, so callers may pass the index after a quote
    // without checking it.
    return from < line.size() ? line.find(Quote, from) : std::u16string::npos;
}

// The escape letters and what they stand for.
struct Escape
{
    char16_t letter;
    char16_t unit;
};
// A letter that is not listed makes its line fail, and the load with it. That includes a second
// backslash.
constexpr Escape Escapes[] = {{u'n', 10}, {u'r', 13}, {u't', 9}, {u'"', u'"'}};

} // namespace

StringContainer::StringContainer() = default;

StringContainer::~StringContainer() = default;

// Checks the encoding, cuts the file into lines and hands each to LoadLine. The first bad line
// ends the load with false; entries made from the lines before it are not removed here.
bool StringContainer::Load(const String& bankName)
{
    const String path = String("Strings/") + bankName + ".txt";

    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (FileManager* files = FileManager::GetInstance())
    {
        size = files->Load(path.GetText(), true, &data);
    }
    // Takes over the buffer so that every return below frees it, including the early ones.
    const std::unique_ptr<uint8_t[]> owner(data);
    // Has to come first, because the byte order mark test reads two bytes.
    if (size < 2 || data == nullptr)
    {
        LogLine("Error: StringContainer::Load(), couldn't load %s\n", path.GetText());
        return false;
    }
    if ((size & 1) != 0 || UnitAt(data, 0) != ByteOrderMark)
    {
        LogLine("Error: StringContainer::Load(), string bank %s is not in UTF-16 little-endian format\n",
                path.GetText());
        return false;
    }

    // The size is even, so every unit read below lies wholly inside the file.
    std::u16string line;
    // Starts at 2 to skip the byte order mark, which would otherwise become the first unit of the
    // first line.
    for (uint32_t offset = 2; offset < size; offset += 2)
    {
        const char16_t unit = UnitAt(data, offset);
        // Only a line feed ends a line and carriage returns are dropped wherever they stand, so LF
        // and CR LF files read alike.
        if (unit == LineFeed)
        {
            if (!LoadLine(line, path))
            {
                return false;
            }
            line.clear();
        }
        else if (unit != CarriageReturn)
        {
            line.push_back(unit);
        }
    }
    // Handles a last line without a line feed. If the file ends with one, the line is empty and
    // LoadLine accepts it.
    return LoadLine(line, path);
}

// Expects a quoted key, then a quoted text. Whatever stands between the two or after the closing
// quote is ignored. The entry is created only after the whole line has parsed, so a malformed line
// adds nothing.
bool StringContainer::LoadLine(const std::u16string& line, const String& path)
{
    size_t position = 0;
    while (position < line.size() && IsBlank(line[position]))
    {
        ++position;
    }
    if (position == line.size() || line.compare(position, 2, u"//") == 0)
    {
        return true;
    }
    if (line[position] != Quote)
    {
        LogLine("Error: StringContainer::Load(), unrecognised character sequence");
        return false;
    }

    const size_t keyStart = position + 1;
    // Keys know no escapes: the next quote ends the key even after a backslash.
    const size_t keyEnd = FindQuote(line, keyStart);
    if (keyEnd == std::u16string::npos)
    {
        LogLine("Error: StringContainer::Load(), missing end quote on key");
        return false;
    }
    const WideString wideKey(line.data() + keyStart, line.data() + keyEnd);
    // Narrowing puts '?' for units that do not fit, so two keys that differ only in such units
    // become the same key and the second is reported as a duplicate.
    const String key(wideKey.GetText());

    const size_t textOpen = FindQuote(line, keyEnd + 1);
    if (textOpen == std::u16string::npos)
    {
        LogLine("Error: StringContainer::Load(), missing string mapping");
        return false;
    }
    const size_t textStart = textOpen + 1;
    size_t textEnd = FindQuote(line, textStart);
    // A quote right after a backslash belongs to the text, so the search goes on behind it. For an
    // empty text the unit before is the opening quote, which ends the loop at once.
    while (textEnd != std::u16string::npos && line[textEnd - 1] == Backslash)
    {
        textEnd = FindQuote(line, textEnd + 1);
    }
    if (textEnd == std::u16string::npos)
    {
        LogLine("Error: StringContainer::Load(), missing end quote on string mapping");
        return false;
    }

    std::u16string text;
    // An upper bound, as each escape turns two units into one.
    text.reserve(textEnd - textStart);
    for (size_t i = textStart; i < textEnd; ++i)
    {
        if (line[i] != Backslash)
        {
            text.push_back(line[i]);
            continue;
        }
        if (i + 1 == textEnd)
        {
            LogLine("Error: StringContainer::Load(), escape character found at end of line in file %s\r\n",
                    path.GetText());
            return false;
        }
        // Steps over the letter as well, so it is not copied again: the four units a, backslash,
        // t, b become a, 9, b.
        const char16_t letter = line[++i];
        const Escape* found = nullptr;
        for (const Escape& escape : Escapes)
        {
            if (escape.letter == letter)
            {
                found = &escape;
                break;
            }
        }
        if (found == nullptr)
        {
            LogLine("Error: StringContainer::Load(), unrecognised escape character in file %s\r\n", path.GetText());
            return false;
        }
        text.push_back(found->unit);
    }

    if (Exists(key))
    {
        LogLine("Error: StringContainer::Load(), duplicate String %s in file %s\r\n", key.GetText(), path.GetText());
        return false;
    }
    StringResource* resource = Create(key, "");
    // This failure returns false without logging a message here.
    if (resource == nullptr)
    {
        return false;
    }
    resource->SetText(WideString(text.data(), text.data() + text.size()));
    resource->SetFilePath(path);
    return true;
}

} // namespace velmar
