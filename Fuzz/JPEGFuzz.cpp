// Fuzz target: JPEG files (libjpeg and the texel conversion). See TextureFuzzCommon.h.
#include "Graphics/ImageFiles/JPEGReader.h"

#include "TextureFuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    velmar::fuzz::FuzzTextureReader(&velmar::ReadJPEGImage, data, size);
    return 0;
}
