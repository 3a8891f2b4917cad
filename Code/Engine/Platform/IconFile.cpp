// IconFile: the ".ico" directory and bitmap decoding. See IconFile.h.
#include "Platform/IconFile.h"

#include "Foundation/LogFile.h"
#include "Foundation/PCFileManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace velmar
{
namespace
{

// Reads an icon file into memory and turns its best matching image into top-down RGBA. Load checks
// the path and the size limit and passes the bytes to Decode, which validates the directory, ranks
// its entries and hands them one by one to DecodeBitmap until one succeeds. Reasons for failure
// travel back in the error string, and Load is the one that logs them. Sizes and offsets from the
// file are checked against the data before they are used to read.
constexpr size_t DirectoryHeaderSize = 6;
constexpr size_t DirectoryEntrySize = 16;
constexpr uint32_t BitmapInfoHeaderSize = 40;
// Bounds a decoded image to 256 * 256 * 4 = 262144 bytes, whatever the file claims.
constexpr int MaxIconSide = 256;

// Fields can lie at any address, so they are copied instead of read through a cast pointer. The
// bytes are taken in the machine's own order, which matches the file on a little-endian machine.
uint16_t ReadU16(const uint8_t* p)
{
    uint16_t value;
    std::memcpy(&value, p, sizeof(value));
    return value;
}

uint32_t ReadU32(const uint8_t* p)
{
    uint32_t value;
    std::memcpy(&value, p, sizeof(value));
    return value;
}

int32_t ReadI32(const uint8_t* p)
{
    int32_t value;
    std::memcpy(&value, p, sizeof(value));
    return value;
}

// One directory record. Width, height and bitCount serve only to rank the images; DecodeBitmap
// takes the real ones from the bitmap header. The offset counts from the start of the file.
struct Entry
{
    int width;
    int height;
    int bitCount;
    uint32_t size;
    uint32_t offset;
};

// One bitmap image: a BITMAPINFOHEADER, the palette, the colour rows and the
// AND-mask rows, both bottom-up. The header's height counts both.
bool DecodeBitmap(const uint8_t* data, size_t size, IconImage& image, std::string& error)
{
    if (size < BitmapInfoHeaderSize)
    {
        error = "the image is shorter than its bitmap header";
        return false;
    }
    const uint32_t headerSize = ReadU32(data);
    const int32_t width = ReadI32(data + 4);
    const int32_t doubleHeight = ReadI32(data + 8);
    const uint16_t planes = ReadU16(data + 12);
    const uint16_t bitCount = ReadU16(data + 14);
    const uint32_t compression = ReadU32(data + 16);
    const uint32_t coloursUsed = ReadU32(data + 32);

    // A header longer than 40 bytes is accepted; its extra fields are skipped because the palette
    // is looked for at headerSize.
    if (headerSize < BitmapInfoHeaderSize || headerSize > size)
    {
        error = "the bitmap header's size is wrong";
        return false;
    }
    // A 32 by 32 icon stores a height of 64 here. An odd value cannot be halved into colour and
    // mask rows, and a negative one fails the lower limit.
    if (width < 1 || width > MaxIconSide || doubleHeight < 2 || doubleHeight > 2 * MaxIconSide ||
        doubleHeight % 2 != 0)
    {
        error = "the image size is not that of an icon";
        return false;
    }
    if (planes != 1 || compression != 0)
    {
        error = "the image is compressed or has several planes";
        return false;
    }
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
    {
        error = "the image's colour depth is not supported";
        return false;
    }
    const int height = doubleHeight / 2;

    uint64_t paletteCount = 0;
    // Zero coloursUsed means a full palette, so 16 entries at 4 bits. For 24 and 32 bits the count
    // stays 0, whatever the header says.
    if (bitCount <= 8)
    {
        const uint64_t full = uint64_t{1} << bitCount;
        paletteCount = coloursUsed != 0 ? coloursUsed : full;
        if (paletteCount > full)
        {
            error = "the palette is larger than the colour depth allows";
            return false;
        }
    }
    // Rows are padded to whole 4-byte units. A width of 17 at 24 bits is 408 bits, which rounds up
    // to 13 units or 52 bytes; its mask row takes 4 bytes.
    const uint64_t colourStride = ((static_cast<uint64_t>(width) * bitCount + 31) / 32) * 4;
    const uint64_t maskStride = ((static_cast<uint64_t>(width) + 31) / 32) * 4;
    const uint64_t paletteOffset = headerSize;
    // For 16 by 16 at 4 bits with a 40-byte header and a full palette, the colours start at 104,
    // the mask at 232 and the image ends at 296. The sums are 64-bit so that they cannot wrap
    // before the check against size.
    const uint64_t colourOffset = paletteOffset + paletteCount * 4;
    const uint64_t maskOffset = colourOffset + colourStride * static_cast<uint64_t>(height);
    const uint64_t end = maskOffset + maskStride * static_cast<uint64_t>(height);
    // A 32-bit image carries its own alpha; some writers leave its mask out.
    const bool hasMask = end <= size;
    // Only a 32-bit image may lack its mask, and even then its colour rows must fit completely.
    if (!hasMask && !(bitCount == 32 && maskOffset <= size))
    {
        error = "the image's pixels run past its end";
        return false;
    }

    image.width = width;
    image.height = height;
    image.rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    bool anyAlpha = false;
    for (int row = 0; row < height; ++row)
    {
        // Rows are stored bottom-up.
        const uint8_t* colours = data + colourOffset + colourStride * static_cast<uint64_t>(height - 1 - row);
        uint8_t* out = image.rgba.data() + static_cast<size_t>(row) * static_cast<size_t>(width) * 4;
        for (int x = 0; x < width; ++x, out += 4)
        {
            if (bitCount == 32 || bitCount == 24)
            {
                const uint8_t* pixel = colours + static_cast<size_t>(x) * (bitCount / 8);
                // The file stores blue, green, red; the output wants red first. Palette entries
                // below are swapped in the same way.
                out[0] = pixel[2];
                out[1] = pixel[1];
                out[2] = pixel[0];
                out[3] = bitCount == 32 ? pixel[3] : 255;
                anyAlpha = anyAlpha || (bitCount == 32 && pixel[3] != 0);
                continue;
            }
            // The leftmost pixel sits in the highest bits of a byte. At 4 bits, x = 2 gives bit 8,
            // so byte 1 with shift 4, and x = 3 gives bit 12, so byte 1 with shift 0.
            const size_t bit = static_cast<size_t>(x) * bitCount;
            const unsigned shift = static_cast<unsigned>(8 - bitCount - static_cast<int>(bit % 8));
            const unsigned index = (colours[bit / 8] >> shift) & ((1u << bitCount) - 1u);
            // A palette may be shorter than the depth allows: with 10 colours at 4 bits, index 12
            // would read pixel rows as a colour.
            if (index >= paletteCount)
            {
                error = "a pixel names a colour outside the palette";
                return false;
            }
            const uint8_t* entry = data + paletteOffset + index * 4;
            out[0] = entry[2];
            out[1] = entry[1];
            out[2] = entry[0];
            out[3] = 255;
        }
    }

    // Icons without alpha (and 32-bit ones whose alpha is all zero, written
    // by old tools) take their transparency from the AND mask.
    if (bitCount != 32 || !anyAlpha)
    {
        for (int row = 0; row < height; ++row)
        {
            uint8_t* out = image.rgba.data() + static_cast<size_t>(row) * static_cast<size_t>(width) * 4;
            for (int x = 0; x < width; ++x, out += 4)
            {
                bool transparent = false;
                // Only a 32-bit image with all-zero alpha gets here without a mask. It is made
                // fully opaque, since it would otherwise be invisible.
                if (hasMask)
                {
                    const uint8_t* mask = data + maskOffset + maskStride * static_cast<uint64_t>(height - 1 - row);
                    // A set bit means transparent, highest bit first: x = 10 is bit 5 of byte 1.
                    transparent = ((mask[x / 8] >> (7 - x % 8)) & 1) != 0;
                }
                out[3] = transparent ? 0 : 255;
            }
        }
    }
    return true;
}

} // namespace

bool IconFile::Decode(const uint8_t* data, size_t size, int wantedSize, IconImage& image, std::string& error)
{
    image = IconImage{};
    if (data == nullptr || size < DirectoryHeaderSize)
    {
        error = "the file is shorter than an icon directory";
        return false;
    }
    if (ReadU16(data) != 0 || ReadU16(data + 2) != 1)
    {
        error = "the file is not an icon file";
        return false;
    }
    const uint16_t count = ReadU16(data + 4);
    if (count == 0)
    {
        error = "the icon file holds no image";
        return false;
    }
    // Checked once for the whole directory, so the loop below can read each record without a test
    // of its own.
    if (DirectoryHeaderSize + static_cast<size_t>(count) * DirectoryEntrySize > size)
    {
        error = "the icon directory runs past the end of the file";
        return false;
    }

    std::vector<Entry> entries;
    for (uint16_t i = 0; i < count; ++i)
    {
        const uint8_t* p = data + DirectoryHeaderSize + static_cast<size_t>(i) * DirectoryEntrySize;
        Entry entry;
        // A single byte cannot hold 256, so the format writes it as 0.
        entry.width = p[0] == 0 ? 256 : p[0];
        entry.height = p[1] == 0 ? 256 : p[1];
        entry.bitCount = ReadU16(p + 6);
        entry.size = ReadU32(p + 8);
        entry.offset = ReadU32(p + 12);
        entries.push_back(entry);
    }
    // Nearest size first, then the deeper colour; stable, so file order last.
    std::stable_sort(entries.begin(), entries.end(), [wantedSize](const Entry& a, const Entry& b) {
        // Only widths are compared. With 32 wanted and widths 16, 48 and 32, the 32 comes first;
        // 16 and 48 are both 16 away, so colour depth decides between them.
        const int da = std::abs(a.width - wantedSize);
        const int db = std::abs(b.width - wantedSize);
        if (da != db)
        {
            return da < db;
        }
        return a.bitCount > b.bitCount;
    });

    std::string firstError;
    for (const Entry& entry : entries)
    {
        std::string reason;
        // The sum is 64-bit because two 32-bit values could wrap round to a small number and pass.
        if (entry.size == 0 || static_cast<uint64_t>(entry.offset) + entry.size > size)
        {
            reason = "an image lies outside the file";
        }
        else if (entry.size >= 8 && std::memcmp(data + entry.offset, "\x89PNG\r\n\x1a\n", 8) == 0)
        {
            reason = "PNG-compressed icon images are not supported";
        }
        else if (DecodeBitmap(data + entry.offset, entry.size, image, reason))
        {
            return true;
        }
        // DecodeBitmap may have filled part of the image before it met a bad pixel, so the next
        // try, or the caller after a failure, gets an empty one.
        image = IconImage{};
        // The first reason belongs to the best match, the image the caller most wanted, so later
        // ones do not replace it.
        if (firstError.empty())
        {
            firstError = reason;
        }
    }
    error = firstError;
    return false;
}

bool IconFile::Load(const char* path, int wantedSize, IconImage& image)
{
    image = IconImage{};
    if (path == nullptr || !PCFileManager::IsPathAllowed(path))
    {
        LogLine("Error: IconFile::Load(), the icon file %s is not inside the player's folder\r\n",
                path != nullptr ? path : "");
        return false;
    }
    std::ifstream in(PCFileManager::ResolvePath(path), std::ios::binary);
    if (!in)
    {
        LogLine("Error: IconFile::Load(), couldn't open the icon file %s\r\n", path);
        return false;
    }
    std::vector<uint8_t> bytes;
    char buffer[65536];
    while (in)
    {
        in.read(buffer, sizeof(buffer));
        const std::streamsize got = in.gcount();
        // The last read usually comes up short and puts the stream in a failed state although it
        // delivered bytes. The count decides, not the stream, or the file's tail would be lost.
        if (got <= 0)
        {
            break;
        }
        // Tested before the insert, so the buffer never grows past MaxFileSize; a file of exactly
        // that size is still accepted.
        if (bytes.size() + static_cast<size_t>(got) > MaxFileSize)
        {
            LogLine("Error: IconFile::Load(), the icon file %s is too large\r\n", path);
            return false;
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    std::string error;
    // An empty file arrives here with size 0, which Decode rejects before it reads anything.
    if (!Decode(bytes.data(), bytes.size(), wantedSize, image, error))
    {
        LogLine("Error: IconFile::Load(), couldn't read the icon file %s, %s\r\n", path, error.c_str());
        return false;
    }
    return true;
}

} // namespace velmar
