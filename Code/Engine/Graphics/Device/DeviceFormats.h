// DeviceFormats: how each surface format lays out its texels in memory.
//
// A level of a texture is a grid of rows: for an ordinary format one row is
// one line of texels, for a block-compressed (DXT) format one row is a line of
// 4 x 4 blocks. The pitch is the byte length of one row, packed tight; the
// level size is pitch x rows. Sizes are 64-bit, since a width, a height and a
// texel size multiplied in 32 bits can wrap for sizes a file may claim.
//
// Every format a device can create appears here; a format that is not listed
// has no layout and no device makes a surface of it.
#pragma once

#include "Graphics/Device/DeviceConstants.h"

#include <cstdint>

namespace velmar
{

struct DeviceFormatLayout
{
    uint32_t bitsPerTexel = 0; // for a block format: bits per texel of a full block
    uint32_t blockBytes = 0;   // 8 or 16 for DXT, 0 for the rest
    bool depth = false;        // a depth or depth-stencil format
};

// False, layout untouched, for a format with no layout.
bool GetFormatLayout(DeviceFormat format, DeviceFormatLayout& layout);
bool IsBlockFormat(DeviceFormat format);

// max(1, size >> level).
uint32_t LevelDimension(uint32_t size, uint32_t level);
// The number of levels of a full chain down to 1 x 1.
uint32_t FullMipChainLength(uint32_t width, uint32_t height);

// 0 for a format with no layout.
uint64_t GetRowPitch(DeviceFormat format, uint32_t width);
uint64_t GetRowCount(DeviceFormat format, uint32_t height);
uint64_t GetLevelSize(DeviceFormat format, uint32_t width, uint32_t height);

} // namespace velmar
