// JPEGReader: JPEG images through libjpeg, into X8R8G8B8 texels. The file
// format reported is X8R8G8B8 for colour images and L8 for grey ones; CMYK
// images are not read.
#pragma once

#include "Graphics/ImageFiles/DecodedImage.h"

#include <cstdint>

namespace velmar
{

bool IsJPEGFile(const uint8_t* data, uint64_t size);
bool ReadJPEGImage(const uint8_t* data, uint64_t size, uint32_t maxDimension, DecodedImage& image);

} // namespace velmar
