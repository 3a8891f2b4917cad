// IndexBuffer: the resource part. See IndexBuffer.h.
#include "Graphics/IndexBuffer.h"

namespace velmar
{

// Gives the base versions: Create fails, Lock returns null and Unlock does nothing. LockAll goes
// through the virtual Lock, so a class that overrides Lock gets it as well.
IndexBuffer::IndexBuffer() : Resource(ResourceType::IndexBuffer) {}

IndexBuffer::~IndexBuffer() = default;

bool IndexBuffer::Create(int count, bool sixteenBit, bool isDynamic)
{
    (void)count;
    (void)sixteenBit;
    (void)isDynamic;
    return false;
}

void* IndexBuffer::Lock(int size, int offset)
{
    (void)size;
    (void)offset;
    return nullptr;
}

void* IndexBuffer::LockAll()
{
    return Lock(static_cast<int>(GetMemorySize()), 0);
}

void IndexBuffer::Unlock() {}

} // namespace velmar
