// BMPReader: Windows bitmap files (".bmp"): 1-, 4- and 8-bit palette images
// and 16-, 24- and 32-bit images, uncompressed or with bit-field masks, stored
// bottom-up or top-down (the image is turned so that its top row comes
// first). Palette and 24-bit images become 32-bit texels. Run-length encoded
// bitmaps are not read.
#pragma once

#include "Graphics/ImageFiles/DecodedImage.h"

#include <cstdint>

namespace velmar
{

bool IsBMPFile(const uint8_t* data, uint64_t size);
bool ReadBMPImage(const uint8_t* data, uint64_t size, uint32_t maxDimension, DecodedImage& image);

} // namespace velmar
