// BMPReader: headers, palettes, masks and rows. See BMPReader.h.
#include "Graphics/ImageFiles/BMPReader.h"

#include <array>

namespace velmar
{

namespace
{

// Decodes a BMP image held in memory into one image level whose rows run from the top down. The
// headers give the size, depth and compression; these lead to a palette or a set of masks, which
// settle the output format. The space for the pixel rows is then checked before the level is
// allocated and filled. Palette and 24-bit pixels are widened to 32 bits, while 16-bit and 32-bit
// ones keep their layout. The caller's image is written only at the very end, so a refused file
// leaves it as it was.
constexpr uint64_t FileHeaderBytes = 14;
constexpr uint32_t CoreHeaderBytes = 12;
constexpr uint32_t InfoHeaderBytes = 40;
constexpr uint32_t CompressionNone = 0;
constexpr uint32_t CompressionBitFields = 3;

// One row of the lookup from a pixel depth and its exact channel masks to the device format with
// the same layout.
struct MaskFormat
{
    uint32_t bits;
    uint32_t red;
    uint32_t green;
    uint32_t blue;
    uint32_t alpha;
    DeviceFormat format;
};

// Alpha is part of the key: 7C00, 03E0, 001F gives X1R5G5B5 with alpha mask 0 and A1R5G5B5 with
// 8000. No two rows share a key, so their order does not matter.
constexpr std::array<MaskFormat, 8> MaskFormats = {{
    {16, 0xF800, 0x07E0, 0x001F, 0x0000, DeviceFormat::R5G6B5},
    {16, 0x7C00, 0x03E0, 0x001F, 0x0000, DeviceFormat::X1R5G5B5},
    {16, 0x7C00, 0x03E0, 0x001F, 0x8000, DeviceFormat::A1R5G5B5},
    {16, 0x0F00, 0x00F0, 0x000F, 0x0000, DeviceFormat::X4R4G4B4},
    {16, 0x0F00, 0x00F0, 0x000F, 0xF000, DeviceFormat::A4R4G4B4},
    {32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0x00000000, DeviceFormat::X8R8G8B8},
    {32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, DeviceFormat::A8R8G8B8},
    {32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000, DeviceFormat::A8B8G8R8},
}};

} // namespace

bool IsBMPFile(const uint8_t* data, uint64_t size)
{
    // The four extra bytes cover the info header's size field at offset 14, which ReadBMPImage
    // reads straight after this test.
    return size >= FileHeaderBytes + 4 && data[0] == 'B' && data[1] == 'M';
}

bool ReadBMPImage(const uint8_t* data, uint64_t size, uint32_t maxDimension, DecodedImage& image)
{
    if (!IsBMPFile(data, size))
    {
        return false;
    }
    const uint64_t pixelOffset = LoadLittle32(data + 10);
    const uint32_t infoBytes = LoadLittle32(data + 14);
    if (infoBytes != CoreHeaderBytes && infoBytes < InfoHeaderBytes)
    {
        return false;
    }
    // The subtraction cannot wrap, because IsBMPFile has ensured at least 18 bytes. Once this
    // passes, the header fields read below lie inside the data.
    if (infoBytes > size - FileHeaderBytes)
    {
        return false;
    }
    const uint8_t* info = data + FileHeaderBytes;
    const bool core = infoBytes == CoreHeaderBytes;
    int64_t width = 0;
    int64_t signedHeight = 0;
    uint32_t bits = 0;
    uint32_t compression = CompressionNone;
    uint32_t coloursUsed = 0;
    if (core)
    {
        // The short header stores both sizes as unsigned 16-bit numbers, so such an image is
        // always bottom-up.
        width = LoadLittle16(info + 4);
        signedHeight = LoadLittle16(info + 6);
        bits = LoadLittle16(info + 10);
    }
    else
    {
        width = static_cast<int32_t>(LoadLittle32(info + 4));
        signedHeight = static_cast<int32_t>(LoadLittle32(info + 8));
        bits = LoadLittle16(info + 14);
        compression = LoadLittle32(info + 16);
        coloursUsed = LoadLittle32(info + 32);
    }
    const bool topDown = signedHeight < 0;
    // Negated in 64 bits, since the lowest 32-bit height, -2^31, has no positive counterpart in 32
    // bits.
    const int64_t height = topDown ? -signedHeight : signedHeight;
    if (width <= 0 || height <= 0 || width > maxDimension || height > maxDimension)
    {
        return false;
    }

    // Bit-field masks follow a 40-byte header, or are part of a longer one.
    uint64_t paletteOffset = FileHeaderBytes + infoBytes;
    uint32_t masks[4] = {0, 0, 0, 0};
    if (compression == CompressionBitFields)
    {
        if (bits != 16 && bits != 32)
        {
            return false;
        }
        const uint64_t maskBytes = infoBytes == InfoHeaderBytes ? 12 : 0;
        // The three colour masks occupy bytes 54 to 65 and so need 66 bytes; the alpha mask at 66
        // needs 70, which is 14 + 56.
        if (FileHeaderBytes + InfoHeaderBytes + 12 > size ||
            (infoBytes >= 56 && FileHeaderBytes + 56 > size))
        {
            return false;
        }
        masks[0] = LoadLittle32(data + 54);
        masks[1] = LoadLittle32(data + 58);
        masks[2] = LoadLittle32(data + 62);
        // A header shorter than 56 bytes has no alpha mask, and zero lets it match only the
        // formats without alpha.
        masks[3] = infoBytes >= 56 ? LoadLittle32(data + 66) : 0;
        paletteOffset += maskBytes;
    }
    else if (compression != CompressionNone)
    {
        return false;
    }

    std::vector<std::array<uint8_t, 4>> palette;
    DeviceFormat format = DeviceFormat::Unknown;
    DeviceFormat fileFormat = DeviceFormat::Unknown;
    switch (bits)
    {
    case 1:
    case 4:
    case 8:
    {
        const uint32_t maxColours = 1u << bits;
        // A count of zero stands for the full palette, for example 256 colours at 8 bits.
        const uint32_t colours = coloursUsed == 0 ? maxColours : coloursUsed;
        const uint32_t entryBytes = core ? 3 : 4;
        // The offset is compared before it is subtracted, so the remaining size cannot wrap.
        if (colours > maxColours || paletteOffset > size ||
            static_cast<uint64_t>(colours) * entryBytes > size - paletteOffset)
        {
            return false;
        }
        palette.resize(colours);
        for (uint32_t i = 0; i < colours; ++i)
        {
            const uint8_t* entry = data + paletteOffset + static_cast<uint64_t>(i) * entryBytes;
            // The entry's bytes are already in the memory order of X8R8G8B8: blue, green, red. The
            // fourth is set to 0xFF whatever the file holds there.
            palette[i] = {entry[0], entry[1], entry[2], 0xFF};
        }
        fileFormat = DeviceFormat::P8;
        format = DeviceFormat::X8R8G8B8;
        break;
    }
    case 16:
    case 32:
        if (compression == CompressionBitFields)
        {
            for (const MaskFormat& entry : MaskFormats)
            {
                if (entry.bits == bits && entry.red == masks[0] && entry.green == masks[1] &&
                    entry.blue == masks[2] && entry.alpha == masks[3])
                {
                    format = entry.format;
                }
            }
            if (format == DeviceFormat::Unknown)
            {
                return false;
            }
        }
        else
        {
            // Without masks the depth alone decides, and neither choice carries alpha.
            format = bits == 16 ? DeviceFormat::X1R5G5B5 : DeviceFormat::X8R8G8B8;
        }
        fileFormat = format;
        break;
    case 24:
        fileFormat = DeviceFormat::R8G8B8;
        format = DeviceFormat::X8R8G8B8;
        break;
    default:
        return false;
    }

    // Rows are padded to a multiple of four bytes: 3 pixels of 24 bits are 72 bits, and (72 + 31)
    // / 32 = 3 words, so 12 bytes for 9 bytes of pixels.
    const uint64_t rowStride = ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4;
    // This one test covers the rows read by the loop below, which does no bounds checks of its own
    // on them.
    if (pixelOffset > size || rowStride * static_cast<uint64_t>(height) > size - pixelOffset)
    {
        return false;
    }

    // Depends on the output format, not on the file's depth: palette and 24-bit images are in
    // X8R8G8B8 by now and take four bytes.
    const uint32_t outBytes = (format == DeviceFormat::X1R5G5B5 || format == DeviceFormat::A1R5G5B5 ||
                               format == DeviceFormat::R5G6B5 || format == DeviceFormat::X4R4G4B4 ||
                               format == DeviceFormat::A4R4G4B4)
                                  ? 2
                                  : 4;
    const uint32_t w = static_cast<uint32_t>(width);
    const uint32_t h = static_cast<uint32_t>(height);
    DecodedImage::Level level;
    level.width = w;
    level.height = h;
    level.pitch = w * outBytes;
    level.data.resize(static_cast<size_t>(static_cast<uint64_t>(w) * h * outBytes));
    for (uint32_t y = 0; y < h; ++y)
    {
        // A bottom-up file stores its last row first, so with a height of 4 output row 0 comes
        // from stored row 3.
        const uint32_t sourceRow = topDown ? y : h - 1 - y;
        const uint8_t* row = data + pixelOffset + rowStride * sourceRow;
        uint8_t* target = &level.data[static_cast<uint64_t>(y) * level.pitch];
        for (uint32_t x = 0; x < w; ++x)
        {
            uint8_t* texel = target + static_cast<uint64_t>(x) * outBytes;
            switch (bits)
            {
            case 1:
            case 4:
            case 8:
            {
                const uint64_t bit = static_cast<uint64_t>(x) * bits;
                // The leftmost pixel sits in the highest bits of its byte. At 4 bits, x = 0 shifts
                // by 4 and takes the high half, and x = 1 shifts by 0 and takes the low half.
                const uint32_t shift = 8 - bits - static_cast<uint32_t>(bit % 8);
                const uint32_t index = (row[bit / 8] >> shift) & ((1u << bits) - 1);
                // A file may declare fewer colours than its depth can index; an index past them
                // becomes opaque black.
                const std::array<uint8_t, 4> colour =
                    index < palette.size() ? palette[index] : std::array<uint8_t, 4>{0, 0, 0, 0xFF};
                std::memcpy(texel, colour.data(), 4);
                break;
            }
            case 16:
                std::memcpy(texel, row + static_cast<uint64_t>(x) * 2, 2);
                break;
            case 24:
                texel[0] = row[x * 3u + 0];
                texel[1] = row[x * 3u + 1];
                texel[2] = row[x * 3u + 2];
                texel[3] = 0xFF;
                break;
            default:
                std::memcpy(texel, row + static_cast<uint64_t>(x) * 4, 4);
                // The unused byte is made opaque for X8R8G8B8 only; the formats with alpha keep
                // the byte from the file.
                if (format == DeviceFormat::X8R8G8B8)
                {
                    texel[3] = 0xFF;
                }
                break;
            }
        }
    }
    image.fileType = DecodedImage::FileType::BMP;
    image.fileFormat = fileFormat;
    image.format = format;
    image.width = w;
    image.height = h;
    image.levels.clear();
    image.levels.push_back(std::move(level));
    return true;
}

} // namespace velmar
