// TextureLoader: makes a texture from the whole image of a texture file.
//
// The file's kind is found from its content (DDS, PNG, JPEG and BMP by their
// signatures, TGA by a header it can read). The texture takes the file's
// format (24-bit and palette images as 32-bit texels) and its own mip chain,
// and its size is the file's rounded up to powers of two: the image sits in
// the top left corner and the rest of each level is zero. The information
// reported is the file's own: its size, its level count and its format.
//
// The image is never scaled or filtered, and a file that cannot be read
// exactly makes no texture at all.
#pragma once

#include "Graphics/Device/GraphicsDeviceInterface.h"
#include "Graphics/ImageFiles/DecodedImage.h"

#include <cstdint>

namespace velmar
{

struct TextureImageInfo
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t mipLevels = 0;
    DeviceFormat format = DeviceFormat::Unknown;
    DecodedImage::FileType fileType = DecodedImage::FileType::DDS;
};

// The largest width or height of an image file that is read at all.
constexpr uint32_t MaxTextureFileDimension = 8192;

// False when the bytes are no image the readers can read exactly.
bool DecodeTextureFile(const uint8_t* data, uint64_t size, uint32_t maxDimension, DecodedImage& image);

// Ok and a texture holding one reference, or the failure: InvalidCall for a
// file that cannot be read, the device's result when it refuses the texture.
DeviceResult CreateTextureFromFileInMemory(GraphicsDeviceInterface& device, const uint8_t* data, uint64_t size,
                                           uint32_t usage, DevicePool pool, DeviceTexture& texture,
                                           TextureImageInfo& info);

// The smallest power of two not below value (value 0 gives 1).
uint32_t RoundUpToPowerOfTwo(uint32_t value);

} // namespace velmar
