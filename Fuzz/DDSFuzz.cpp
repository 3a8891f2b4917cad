// Fuzz target: DirectDraw surface files. See TextureFuzzCommon.h.
#include "Graphics/ImageFiles/DDSReader.h"

#include "TextureFuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    velmar::fuzz::FuzzTextureReader(&velmar::ReadDDSImage, data, size);
    return 0;
}
