// MemoryStream: vorbisfile's input callbacks over memory. See MemoryStream.h.
#include "Platform/MemoryStream.h"

#include <cstring>

namespace velmar
{

size_t MemoryStream::Read(void* destination, size_t size, size_t count, void* stream)
{
    MemoryStream* self = static_cast<MemoryStream*>(stream);
    const size_t left = self->size - self->position;
    // size x count may overflow for a hostile request; anything past the
    // bytes left is cut anyway.
    size_t wanted = 0;
    if (__builtin_mul_overflow(size, count, &wanted) || wanted > left)
    {
        wanted = left;
    }
    if (wanted > 0)
    {
        std::memcpy(destination, self->data + self->position, wanted);
        self->position += static_cast<uint32_t>(wanted);
    }
    return wanted;
}

int MemoryStream::Seek(void* stream, int64_t offset, int whence)
{
    MemoryStream* self = static_cast<MemoryStream*>(stream);
    int64_t base = 0;
    switch (whence)
    {
    case 0:
        base = 0;
        break;
    case 1:
        base = self->position;
        break;
    case 2:
        base = self->size;
        break;
    default:
        return 0;
    }
    // Clamp the offset first so that base + offset cannot overflow.
    const int64_t limit = self->size;
    if (offset < -limit)
    {
        offset = -limit;
    }
    else if (offset > limit)
    {
        offset = limit;
    }
    int64_t target = base + offset;
    target = target < 0 ? 0 : target > limit ? limit : target;
    self->position = static_cast<uint32_t>(target);
    return 0;
}

int MemoryStream::Close(void* /*stream*/)
{
    return 0;
}

long MemoryStream::Tell(void* stream)
{
    return static_cast<long>(static_cast<MemoryStream*>(stream)->position);
}

} // namespace velmar
