// Fuzz target: the Flash movie header (plain and zlib-compressed movies).
#include "Platform/SwfHeader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SwfHeader header;
    if (SwfHeader::Read(data, size, header) == SwfHeader::Status::Ok)
    {
        volatile int32_t area = header.GetWidth() ^ header.GetHeight();
        (void)area;
    }
    return 0;
}
