// Fuzz target: ".ico" files. The input is decoded for the three sizes the
// window asks for (small, big, and one larger than any entry's), each of
// which picks its own entry of the directory.
#include "Platform/IconFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (int wanted : {16, 32, 256})
    {
        velmar::IconImage image;
        std::string error;
        if (velmar::IconFile::Decode(data, size, wanted, image, error) &&
            image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        {
            std::abort();
        }
    }
    return 0;
}
