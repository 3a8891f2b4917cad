// DDSReader: header checks, format recognition and the level chain. See
// DDSReader.h.
#include "Graphics/ImageFiles/DDSReader.h"

#include "Graphics/Device/DeviceFormats.h"

#include <array>

namespace velmar
{

namespace
{

// Turns the bytes of a DirectDraw surface into a DecodedImage, level by level in file order.
// ReadDDSImage checks the magic, sizes, dimensions and level count, has FormatFromPixelFormat map
// the pixel-format block to one DeviceFormat, then moves a single offset through the mip chain.
// The header checks come before the image is touched, but a chain that is cut short returns false
// with fields and earlier levels already written, so the image has meaning only after true.
constexpr uint64_t HeaderBytes = 128; // the magic and the 124-byte header

constexpr uint32_t FlagMipMapCount = 0x20000;
constexpr uint32_t PixelAlpha = 0x1;
constexpr uint32_t PixelAlphaOnly = 0x2;
constexpr uint32_t PixelFourCC = 0x4;
constexpr uint32_t PixelPaletted = 0x20;
constexpr uint32_t PixelRGB = 0x40;
constexpr uint32_t PixelLuminance = 0x20000;
constexpr uint32_t Caps2CubeMap = 0x200;
constexpr uint32_t Caps2Volume = 0x200000;

// bits and the three colour masks are the key of a row; the alpha mask only picks between its two
// formats.
struct MaskFormat
{
    uint32_t bits;
    uint32_t red;
    uint32_t green;
    uint32_t blue;
    uint32_t alpha;
    DeviceFormat withAlpha;
    DeviceFormat withoutAlpha;
};

// No two rows share a key, so their order does not matter. The array size must equal the number of
// rows: a spare row would be all zeros and would match a header whose bit count and masks are
// zero.
constexpr std::array<MaskFormat, 11> MaskFormats = {{
    {32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, DeviceFormat::A8R8G8B8, DeviceFormat::X8R8G8B8},
    {32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000, DeviceFormat::A8B8G8R8, DeviceFormat::X8B8G8R8},
    {32, 0x0000FFFF, 0xFFFF0000, 0x00000000, 0x00000000, DeviceFormat::G16R16, DeviceFormat::G16R16},
    {32, 0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000, DeviceFormat::A2R10G10B10, DeviceFormat::A2R10G10B10},
    {32, 0x000003FF, 0x000FFC00, 0x3FF00000, 0xC0000000, DeviceFormat::A2B10G10R10, DeviceFormat::A2B10G10R10},
    {24, 0x00FF0000, 0x0000FF00, 0x000000FF, 0x00000000, DeviceFormat::R8G8B8, DeviceFormat::R8G8B8},
    {16, 0xF800, 0x07E0, 0x001F, 0x0000, DeviceFormat::R5G6B5, DeviceFormat::R5G6B5},
    {16, 0x7C00, 0x03E0, 0x001F, 0x8000, DeviceFormat::A1R5G5B5, DeviceFormat::X1R5G5B5},
    {16, 0x0F00, 0x00F0, 0x000F, 0xF000, DeviceFormat::A4R4G4B4, DeviceFormat::X4R4G4B4},
    {16, 0x00E0, 0x001C, 0x0003, 0xFF00, DeviceFormat::A8R3G3B2, DeviceFormat::A8R3G3B2},
    {8, 0xE0, 0x1C, 0x03, 0x00, DeviceFormat::R3G3B2, DeviceFormat::R3G3B2},
}};

// Formats that a DDS file may name by their number instead of a mask set.
constexpr std::array<DeviceFormat, 8> NumberedFormats = {
    DeviceFormat::A16B16G16R16, DeviceFormat::R16F,    DeviceFormat::G16R16F, DeviceFormat::A16B16G16R16F,
    DeviceFormat::A8B8G8R8,     DeviceFormat::G16R16,  DeviceFormat::L16,     DeviceFormat::A2B10G10R10,
};

// The first flag found in the order four-character code, palette, RGB, luminance, alpha decides,
// and a failed lookup returns false without trying the next. pf must have 32 readable bytes;
// format is written only on success.
bool FormatFromPixelFormat(const uint8_t* pf, DeviceFormat& format)
{
    const uint32_t flags = LoadLittle32(pf + 4);
    const uint32_t fourCC = LoadLittle32(pf + 8);
    const uint32_t bits = LoadLittle32(pf + 12);
    const uint32_t red = LoadLittle32(pf + 16);
    const uint32_t green = LoadLittle32(pf + 20);
    const uint32_t blue = LoadLittle32(pf + 24);
    // Without the alpha flag the mask bytes count as zero here, whatever they hold.
    const uint32_t alpha = (flags & PixelAlpha) != 0 ? LoadLittle32(pf + 28) : 0;

    if ((flags & PixelFourCC) != 0)
    {
        for (DeviceFormat block : {DeviceFormat::DXT1, DeviceFormat::DXT2, DeviceFormat::DXT3, DeviceFormat::DXT4,
                                   DeviceFormat::DXT5})
        {
            // The enumerator's value is compared with the code as a plain number; the same field
            // carries the numbers looked up below.
            if (fourCC == static_cast<uint32_t>(block))
            {
                format = block;
                return true;
            }
        }
        for (DeviceFormat numbered : NumberedFormats)
        {
            if (fourCC == static_cast<uint32_t>(numbered))
            {
                format = numbered;
                return true;
            }
        }
        return false;
    }
    if ((flags & PixelPaletted) != 0)
    {
        return false;
    }
    if ((flags & PixelRGB) != 0)
    {
        for (const MaskFormat& entry : MaskFormats)
        {
            if (entry.bits == bits && entry.red == red && entry.green == green && entry.blue == blue)
            {
                // In the first row a mask of 0xFF000000 gives A8R8G8B8; zero or a mask that
                // differs, such as 0x80000000, gives X8R8G8B8, so the image is still read but its
                // alpha is dropped.
                format = (alpha != 0 && alpha == entry.alpha) ? entry.withAlpha : entry.withoutAlpha;
                return true;
            }
        }
        return false;
    }
    if ((flags & PixelLuminance) != 0)
    {
        // Luminance is taken from the red mask alone; the green and blue masks are not looked at.
        if (bits == 8 && red == 0xFF && alpha == 0)
        {
            format = DeviceFormat::L8;
            return true;
        }
        if (bits == 8 && red == 0x0F && alpha == 0xF0)
        {
            format = DeviceFormat::A4L4;
            return true;
        }
        if (bits == 16 && red == 0xFF && alpha == 0xFF00)
        {
            format = DeviceFormat::A8L8;
            return true;
        }
        if (bits == 16 && red == 0xFFFF && alpha == 0)
        {
            format = DeviceFormat::L16;
            return true;
        }
        return false;
    }
    // The mask is loaded again because alpha is zero when the alpha-only flag is set without
    // PixelAlpha.
    if ((flags & PixelAlphaOnly) != 0 && bits == 8 && LoadLittle32(pf + 28) == 0xFF)
    {
        format = DeviceFormat::A8;
        return true;
    }
    return false;
}

} // namespace

bool IsDDSFile(const uint8_t* data, uint64_t size)
{
    return size >= 4 && std::memcmp(data, "DDS ", 4) == 0;
}

bool ReadDDSImage(const uint8_t* data, uint64_t size, uint32_t maxDimension, DecodedImage& image)
{
    // With 128 bytes present, the fixed-offset reads below stay inside the data.
    if (!IsDDSFile(data, size) || size < HeaderBytes)
    {
        return false;
    }
    const uint8_t* header = data + 4;
    const uint32_t headerSize = LoadLittle32(header);
    const uint32_t flags = LoadLittle32(header + 4);
    const uint32_t height = LoadLittle32(header + 8);
    const uint32_t width = LoadLittle32(header + 12);
    const uint32_t mipCount = LoadLittle32(header + 24);
    const uint8_t* pixelFormat = header + 72;
    const uint32_t caps2 = LoadLittle32(header + 108);
    if (headerSize != 124 || LoadLittle32(pixelFormat) != 32)
    {
        return false;
    }
    if (width == 0 || height == 0 || width > maxDimension || height > maxDimension)
    {
        return false;
    }
    if ((caps2 & (Caps2CubeMap | Caps2Volume)) != 0)
    {
        return false;
    }
    // A count without its flag, or a count of zero, means the top level alone.
    const uint32_t levels = ((flags & FlagMipMapCount) != 0 && mipCount > 1) ? mipCount : 1;
    if (levels > FullMipChainLength(width, height))
    {
        return false;
    }
    DeviceFormat format = DeviceFormat::Unknown;
    if (!FormatFromPixelFormat(pixelFormat, format))
    {
        return false;
    }

    image.fileType = DecodedImage::FileType::DDS;
    image.fileFormat = format;
    image.format = format == DeviceFormat::R8G8B8 ? DeviceFormat::X8R8G8B8 : format;
    image.width = width;
    image.height = height;
    image.levels.clear();
    uint64_t offset = HeaderBytes;
    for (uint32_t level = 0; level < levels; ++level)
    {
        const uint32_t levelWidth = LevelDimension(width, level);
        const uint32_t levelHeight = LevelDimension(height, level);
        const uint64_t bytes = GetLevelSize(format, levelWidth, levelHeight);
        // offset starts at 128, no more than size, and grows only by amounts checked here, so the
        // subtraction cannot wrap. A level size of zero is refused too.
        if (bytes == 0 || bytes > size - offset)
        {
            return false;
        }
        DecodedImage::Level out;
        out.width = levelWidth;
        out.height = levelHeight;
        const uint8_t* source = data + offset;
        if (format == DeviceFormat::R8G8B8)
        {
            // Source texels are taken as packed, with no gap between rows. A 4 by 2 level reads 24
            // bytes and writes 32, the added fourth byte being opaque alpha.
            const uint64_t texels = static_cast<uint64_t>(levelWidth) * levelHeight;
            out.pitch = levelWidth * 4;
            out.data.resize(static_cast<size_t>(texels * 4));
            for (uint64_t i = 0; i < texels; ++i)
            {
                out.data[i * 4 + 0] = source[i * 3 + 0];
                out.data[i * 4 + 1] = source[i * 3 + 1];
                out.data[i * 4 + 2] = source[i * 3 + 2];
                out.data[i * 4 + 3] = 0xFF;
            }
        }
        else
        {
            out.pitch = static_cast<uint32_t>(GetRowPitch(format, levelWidth));
            out.data.assign(source, source + bytes);
        }
        image.levels.push_back(std::move(out));
        // Advances by the bytes taken from the file, not by the size of the stored level, which is
        // larger for 24-bit data.
        offset += bytes;
    }
    return true;
}

} // namespace velmar
