// TGAReader: Truevision Targa files (".tga"): colour-mapped, true-colour and
// grey images, uncompressed or run-length encoded, with any of the four
// origins (the image is turned so that its top row comes first). 15-, 16-,
// 24- and 32-bit colours and 8-bit grey and colour indices are read; 24-bit
// and colour-mapped images become 32-bit texels.
#pragma once

#include "Graphics/ImageFiles/DecodedImage.h"

#include <cstdint>

namespace velmar
{

// The file has no magic: this checks that the header is one the reader takes.
bool IsTGAFile(const uint8_t* data, uint64_t size);
bool ReadTGAImage(const uint8_t* data, uint64_t size, uint32_t maxDimension, DecodedImage& image);

} // namespace velmar
