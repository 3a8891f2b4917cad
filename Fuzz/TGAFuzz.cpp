// Fuzz target: Targa files. See TextureFuzzCommon.h.
#include "Graphics/ImageFiles/TGAReader.h"

#include "TextureFuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    velmar::fuzz::FuzzTextureReader(&velmar::ReadTGAImage, data, size);
    return 0;
}
