// Fuzz target: Windows bitmap files. See TextureFuzzCommon.h.
#include "Graphics/ImageFiles/BMPReader.h"

#include "TextureFuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    velmar::fuzz::FuzzTextureReader(&velmar::ReadBMPImage, data, size);
    return 0;
}
