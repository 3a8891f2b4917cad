// Fuzz target: the ".font" reader (header, counts, character table, glyph records).
#include "Graphics/FontFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    velmar::FontData font;
    velmar::FontFile::Read(data, size, font);
    return 0;
}
