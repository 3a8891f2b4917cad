// TextureFormat: the texture-format index, the engine's name for a surface
// format wherever textures, render targets and the back buffer name one.
//
//   0 Unknown     1 DXT1       2 DXT2       3 DXT3       4 DXT4      5 DXT5
//   6 A8          7 A8P8       8 P8         9 L8        10 A4L4     11 R3G3B2
//  12 R5G6B5     13 X1R5G5B5  14 A1R5G5B5  15 A4R4G4B4  16 A8R3G3B2 17 X4R4G4B4
//  18 L16        19 A8L8      20 R16F      21 R8G8B8    22 A8R8G8B8 23 X8R8G8B8
//  24 A2R10G10B10 25 A2B10G10R10 26 A8B8G8R8 27 X8B8G8R8 28 G16R16  29 G16R16F
//  30 A16B16G16R16 31 A16B16G16R16F 32 D16 33 D16Lockable 34 D15S1  35 D32
//  36 D24S8      37 D24X8     38 D24X4S4   39 D32FLockable 40 D24FS8
//
// The bit count per texel is what memory figures are computed with: 0 for
// index 0, 4 for DXT1, 8 for 2 to 11 (A8P8 included, as the figures always
// counted it), 16 for 12 to 20, 24 for 21, 32 for 22 to 29, 64 for 30 and 31,
// 16 for 32 to 34, 32 for 35 to 40.
#pragma once

#include "Graphics/Device/DeviceConstants.h"

#include <cstdint>

namespace velmar
{

constexpr int TextureFormatCount = 41;

// Unknown for an index outside 0 to 40.
DeviceFormat TextureFormatFromIndex(int index);
// 0 for a format not in the table.
int TextureIndexFromFormat(DeviceFormat format);
// 0 for an index outside 0 to 40.
uint32_t TextureFormatBits(int index);
// bits x width x height / 8 in 64 bits, x 4 / 3 for a mip chain of a file
// texture, held to the largest 32-bit value a memory figure can carry.
uint32_t TextureMemorySize(int formatIndex, int width, int height, bool mipChain);

} // namespace velmar
