// PNGReader: PNG images through libpng, into 32-bit texels (A8R8G8B8 when
// the image has alpha, X8R8G8B8 otherwise). The file format reported is the
// image's own: P8 for palette images, L8 or A8L8 for grey, R8G8B8 or
// A8R8G8B8 for colour.
#pragma once

#include "Graphics/ImageFiles/DecodedImage.h"

#include <cstdint>

namespace velmar
{

bool IsPNGFile(const uint8_t* data, uint64_t size);
bool ReadPNGImage(const uint8_t* data, uint64_t size, uint32_t maxDimension, DecodedImage& image);

} // namespace velmar
