// TGAReader: header, colour map, run-length packets and orientation. See
// TGAReader.h.
#include "Graphics/ImageFiles/TGAReader.h"

#include <array>

namespace velmar
{

namespace
{

// Decodes Targa images in three stages: the header and optional colour map, the pixels gathered in
// file order, then one pass that puts the top row first and converts each pixel to its output
// texel. ReadTGAImage carries one offset through the id field, the map and the pixel data, and
// makes sure it is no larger than size before subtracting it. image is written only after all the
// pixel data has been gathered, so a refused file leaves it as it was.
constexpr uint64_t HeaderBytes = 18;
constexpr uint8_t DescriptorRightToLeft = 0x10;
constexpr uint8_t DescriptorTopOrigin = 0x20;

struct Header
{
    uint8_t idLength;
    uint8_t colourMapType;
    uint8_t imageType;
    uint16_t mapFirst;
    uint16_t mapLength;
    uint8_t mapEntryBits;
    uint16_t width;
    uint16_t height;
    uint8_t pixelBits;
    uint8_t descriptor;
};

// The initialisers go by position, so they must keep the order of the fields. Bytes 8 to 11 are
// skipped; the caller has checked that 18 bytes are there.
Header ReadHeader(const uint8_t* data)
{
    return Header{data[0],
                  data[1],
                  data[2],
                  LoadLittle16(data + 3),
                  LoadLittle16(data + 5),
                  data[7],
                  LoadLittle16(data + 12),
                  LoadLittle16(data + 14),
                  data[16],
                  data[17]};
}

// Zero stands for a depth that is not read, and HeaderIsReadable refuses it. The low three bits
// fold the run-length types onto the plain ones: 9 to 1, 10 to 2, 11 to 3.
uint32_t PixelBytes(const Header& header)
{
    const uint8_t base = header.imageType & 7;
    if (base == 2)
    {
        switch (header.pixelBits)
        {
        case 15:
        case 16:
            return 2;
        case 24:
            return 3;
        case 32:
            return 4;
        default:
            return 0;
        }
    }
    return header.pixelBits == 8 ? 1 : 0;
}

bool HeaderIsReadable(const Header& header)
{
    const uint8_t type = header.imageType;
    // The full type is tested, not the folded one: 17 & 7 is 1, so 17 would otherwise pass for a
    // palette image.
    if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11)
    {
        return false;
    }
    if (header.colourMapType > 1 || PixelBytes(header) == 0)
    {
        return false;
    }
    // The entry size is restricted for palette images alone; a map in another image is just
    // skipped.
    if ((type & 7) == 1)
    {
        const uint8_t bits = header.mapEntryBits;
        return header.colourMapType == 1 && (bits == 15 || bits == 16 || bits == 24 || bits == 32);
    }
    return true;
}

// One 15/16-bit colour as B, G, R, A bytes.
std::array<uint8_t, 4> Expand16(uint16_t value, bool alphaBit)
{
    // Repeating the top three bits at the low end fills the whole range: 31 gives 255, 16 gives
    // 132, 0 gives 0.
    auto five = [](uint32_t v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); };
    const uint8_t alpha = alphaBit ? ((value & 0x8000) != 0 ? 0xFF : 0x00) : 0xFF;
    return {five(value & 0x1F), five((value >> 5) & 0x1F), five((value >> 10) & 0x1F), alpha};
}

} // namespace

// There is no signature to compare, so a plausible header is the whole test and other data can
// pass by chance. The size check must stay first, since ReadHeader reads 18 bytes.
bool IsTGAFile(const uint8_t* data, uint64_t size)
{
    return size >= HeaderBytes && HeaderIsReadable(ReadHeader(data));
}

bool ReadTGAImage(const uint8_t* data, uint64_t size, uint32_t maxDimension, DecodedImage& image)
{
    if (!IsTGAFile(data, size))
    {
        return false;
    }
    const Header header = ReadHeader(data);
    const uint32_t width = header.width;
    const uint32_t height = header.height;
    if (width == 0 || height == 0 || width > maxDimension || height > maxDimension)
    {
        return false;
    }
    const uint8_t base = header.imageType & 7;
    const bool encoded = header.imageType >= 9;
    // With zero alpha bits the image counts as opaque, even if its pixels or map entries have a
    // fourth byte or a top bit.
    const uint32_t alphaBits = header.descriptor & 0x0F;
    const uint32_t pixelBytes = PixelBytes(header);

    // The id length can carry offset past the end; the checks below catch that both with a map and
    // without one.
    uint64_t offset = HeaderBytes + header.idLength;
    std::vector<std::array<uint8_t, 4>> palette;
    if (header.colourMapType == 1)
    {
        // Rounds up to whole bytes: 15 and 16 bits take 2, 24 bits take 3, 32 bits take 4.
        const uint32_t entryBytes = (header.mapEntryBits + 7u) / 8u;
        const uint64_t mapBytes = static_cast<uint64_t>(header.mapLength) * entryBytes;
        if (entryBytes == 0 || offset > size || mapBytes > size - offset)
        {
            return false;
        }
        if (base == 1)
        {
            palette.resize(header.mapLength);
            for (uint32_t i = 0; i < header.mapLength; ++i)
            {
                const uint8_t* entry = data + offset + static_cast<uint64_t>(i) * entryBytes;
                switch (entryBytes)
                {
                case 2:
                    // A 15-bit entry is opaque whatever its top bit holds; a 16-bit one uses that
                    // bit when the descriptor declares alpha bits.
                    palette[i] = Expand16(LoadLittle16(entry), header.mapEntryBits == 16 && alphaBits > 0);
                    break;
                case 3:
                    palette[i] = {entry[0], entry[1], entry[2], 0xFF};
                    break;
                default:
                    palette[i] = {entry[0], entry[1], entry[2], alphaBits > 0 ? entry[3] : uint8_t{0xFF}};
                    break;
                }
            }
        }
        offset += mapBytes;
    }
    if (offset > size)
    {
        return false;
    }

    // The pixels in file order, run-length packets expanded.
    const uint64_t pixelCount = static_cast<uint64_t>(width) * height;
    const uint64_t pixelData = pixelCount * pixelBytes;
    std::vector<uint8_t> pixels;
    if (!encoded)
    {
        if (pixelData > size - offset)
        {
            return false;
        }
        pixels.assign(data + offset, data + offset + pixelData);
    }
    else
    {
        // A packet covers at most 128 pixels and takes its header byte and at
        // least one pixel: data too short to fill the image that way is
        // refused before the image is allocated, not after.
        const uint64_t fewestPackets = (pixelCount + 127) / 128;
        // For 256 by 256 pixels of 3 bytes, 512 packets of at least 4 bytes need 2048 bytes.
        if (fewestPackets * (1u + pixelBytes) > size - offset)
        {
            return false;
        }
        pixels.resize(static_cast<size_t>(pixelData));
        uint64_t written = 0;
        while (written < pixelCount)
        {
            if (offset >= size)
            {
                return false;
            }
            const uint8_t packet = data[offset++];
            // The low seven bits hold the run less one: 0x83 repeats one pixel 4 times, 0x03 is
            // followed by 4 separate pixels.
            const uint64_t run = (packet & 0x7Fu) + 1u;
            // Keeps the writes below inside pixels. Runs are counted against the whole image, so a
            // packet may cross from one row to the next.
            if (run > pixelCount - written)
            {
                return false;
            }
            if ((packet & 0x80) != 0)
            {
                if (pixelBytes > size - offset)
                {
                    return false;
                }
                for (uint64_t i = 0; i < run; ++i)
                {
                    std::memcpy(&pixels[(written + i) * pixelBytes], data + offset, pixelBytes);
                }
                offset += pixelBytes;
            }
            else
            {
                const uint64_t bytes = run * pixelBytes;
                if (bytes > size - offset)
                {
                    return false;
                }
                std::memcpy(&pixels[written * pixelBytes], data + offset, bytes);
                offset += bytes;
            }
            written += run;
        }
    }

    image.fileType = DecodedImage::FileType::TGA;
    uint32_t outBytes = 4;
    if (base == 1)
    {
        image.fileFormat = DeviceFormat::P8;
        // Must agree with the alpha put into the palette above, where 15- and 24-bit entries are
        // opaque.
        const bool mapAlpha = alphaBits > 0 && (header.mapEntryBits == 32 || header.mapEntryBits == 16);
        image.format = mapAlpha ? DeviceFormat::A8R8G8B8 : DeviceFormat::X8R8G8B8;
    }
    else if (base == 3)
    {
        image.fileFormat = DeviceFormat::L8;
        image.format = DeviceFormat::L8;
        outBytes = 1;
    }
    else if (pixelBytes == 4)
    {
        image.fileFormat = alphaBits > 0 ? DeviceFormat::A8R8G8B8 : DeviceFormat::X8R8G8B8;
        image.format = image.fileFormat;
    }
    else if (pixelBytes == 3)
    {
        image.fileFormat = DeviceFormat::R8G8B8;
        image.format = DeviceFormat::X8R8G8B8;
    }
    else
    {
        image.fileFormat =
            (header.pixelBits == 16 && alphaBits > 0) ? DeviceFormat::A1R5G5B5 : DeviceFormat::X1R5G5B5;
        image.format = image.fileFormat;
        outBytes = 2;
    }
    image.width = width;
    image.height = height;

    DecodedImage::Level level;
    level.width = width;
    level.height = height;
    level.pitch = width * outBytes;
    level.data.resize(static_cast<size_t>(pixelCount * outBytes));
    const bool topOrigin = (header.descriptor & DescriptorTopOrigin) != 0;
    const bool rightToLeft = (header.descriptor & DescriptorRightToLeft) != 0;
    for (uint32_t y = 0; y < height; ++y)
    {
        // Rows are stored bottom first unless the flag is set: with height 4, y 0 then reads row
        // 3.
        const uint32_t sourceRow = topOrigin ? y : height - 1 - y;
        for (uint32_t x = 0; x < width; ++x)
        {
            const uint32_t sourceColumn = rightToLeft ? width - 1 - x : x;
            const uint8_t* source =
                &pixels[(static_cast<uint64_t>(sourceRow) * width + sourceColumn) * pixelBytes];
            uint8_t* target = &level.data[(static_cast<uint64_t>(y) * width + x) * outBytes];
            if (base == 1)
            {
                // Pixel values count from mapFirst: with mapFirst 16, value 20 picks entry 4 and
                // value 10 gives -6. Signed arithmetic lets the negative result fail the range
                // test, and a value outside the map becomes four zero bytes.
                const int index = static_cast<int>(source[0]) - header.mapFirst;
                const std::array<uint8_t, 4> colour =
                    (index >= 0 && static_cast<size_t>(index) < palette.size())
                        ? palette[static_cast<size_t>(index)]
                        : std::array<uint8_t, 4>{0, 0, 0, 0};
                std::memcpy(target, colour.data(), 4);
            }
            else if (outBytes == 4)
            {
                target[0] = source[0];
                target[1] = source[1];
                target[2] = source[2];
                target[3] = (pixelBytes == 4 && alphaBits > 0) ? source[3] : uint8_t{0xFF};
            }
            else
            {
                // Grey and 16-bit texels keep the byte layout of the file.
                std::memcpy(target, source, outBytes);
            }
        }
    }
    image.levels.clear();
    image.levels.push_back(std::move(level));
    return true;
}

} // namespace velmar
