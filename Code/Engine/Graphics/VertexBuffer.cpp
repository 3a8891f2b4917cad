// VertexBuffer: the resource part. See VertexBuffer.h.
#include "Graphics/VertexBuffer.h"

namespace velmar
{

// Supplies the fallback behaviour of a vertex buffer: creation reports failure and locking returns
// null, so a caller that checks the pointer writes nothing.
VertexBuffer::VertexBuffer() : Resource(ResourceType::VertexBuffer) {}

VertexBuffer::~VertexBuffer() = default;

bool VertexBuffer::Create(int count, VertexDeclaration* declaration, bool isDynamic)
{
    (void)count;
    (void)declaration;
    (void)isDynamic;
    return false;
}

void* VertexBuffer::Lock(int size, int offset)
{
    (void)size;
    (void)offset;
    return nullptr;
}

void* VertexBuffer::LockAll()
{
    // Calls the virtual Lock, so an override of Lock alone also serves whole-buffer locks.
    return Lock(static_cast<int>(GetMemorySize()), 0);
}

void VertexBuffer::Unlock() {}

} // namespace velmar
