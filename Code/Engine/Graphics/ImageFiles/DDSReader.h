// DDSReader: DirectDraw surface files (".dds"): 2D textures with an optional
// mip chain, block-compressed (DXT1 to DXT5) or uncompressed in the common
// RGB, luminance and alpha layouts, or in a format named by its number.
// Cube maps, volumes, palettes and the extended header are not read.
#pragma once

#include "Graphics/ImageFiles/DecodedImage.h"

#include <cstdint>

namespace velmar
{

bool IsDDSFile(const uint8_t* data, uint64_t size);
bool ReadDDSImage(const uint8_t* data, uint64_t size, uint32_t maxDimension, DecodedImage& image);

} // namespace velmar
