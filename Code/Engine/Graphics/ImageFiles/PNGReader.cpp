// PNGReader: decoding through libpng's memory reader. See PNGReader.h.
#include "Graphics/ImageFiles/PNGReader.h"

#include <png.h>

namespace velmar
{

namespace
{

constexpr uint64_t SignatureBytes = 8;
// A chunk's length and type before its data, and its checksum after it.
constexpr uint64_t ChunkHeaderBytes = 8;
constexpr uint64_t ChunkFrameBytes = 12;

uint32_t LoadBig32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

// Every chunk up to IEND lies inside the data. libpng allocates the length
// a chunk claims before it finds the data too short, so a few bytes naming a
// chunk of a gigabyte would cost a gigabyte; they are refused here first.
bool ChunksFit(const uint8_t* data, uint64_t size)
{
    uint64_t at = SignatureBytes;
    // Fewer bytes than a chunk header left: libpng stops before it allocates.
    while (size - at >= ChunkHeaderBytes)
    {
        const uint64_t length = LoadBig32(data + at);
        if (size - at < ChunkFrameBytes || length > size - at - ChunkFrameBytes)
        {
            return false;
        }
        if (std::memcmp(data + at + 4, "IEND", 4) == 0)
        {
            break;
        }
        at += ChunkFrameBytes + length;
    }
    return true;
}

} // namespace

bool IsPNGFile(const uint8_t* data, uint64_t size)
{
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return size >= 8 && std::memcmp(data, signature, 8) == 0;
}

bool ReadPNGImage(const uint8_t* data, uint64_t size, uint32_t maxDimension, DecodedImage& image)
{
    if (!IsPNGFile(data, size) || !ChunksFit(data, size))
    {
        return false;
    }
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, data, static_cast<size_t>(size)) == 0)
    {
        return false;
    }
    if (png.width == 0 || png.height == 0 || png.width > maxDimension || png.height > maxDimension)
    {
        png_image_free(&png);
        return false;
    }
    const png_uint_32 original = png.format;
    const bool alpha = (original & PNG_FORMAT_FLAG_ALPHA) != 0;
    const bool colour = (original & PNG_FORMAT_FLAG_COLOR) != 0;
    if ((original & PNG_FORMAT_FLAG_COLORMAP) != 0)
    {
        image.fileFormat = DeviceFormat::P8;
    }
    else if (colour)
    {
        image.fileFormat = alpha ? DeviceFormat::A8R8G8B8 : DeviceFormat::R8G8B8;
    }
    else
    {
        image.fileFormat = alpha ? DeviceFormat::A8L8 : DeviceFormat::L8;
    }
    image.format = alpha ? DeviceFormat::A8R8G8B8 : DeviceFormat::X8R8G8B8;
    png.format = PNG_FORMAT_BGRA;

    DecodedImage::Level level;
    level.width = png.width;
    level.height = png.height;
    level.pitch = png.width * 4;
    level.data.resize(static_cast<size_t>(static_cast<uint64_t>(png.width) * png.height * 4));
    if (png_image_finish_read(&png, nullptr, level.data.data(), 0, nullptr) == 0)
    {
        png_image_free(&png);
        return false;
    }
    png_image_free(&png);
    image.fileType = DecodedImage::FileType::PNG;
    image.width = level.width;
    image.height = level.height;
    image.levels.clear();
    image.levels.push_back(std::move(level));
    return true;
}

} // namespace velmar
