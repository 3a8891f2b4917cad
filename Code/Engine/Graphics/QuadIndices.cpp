// QuadIndices: the quad index pattern. See QuadIndices.h.
#include "Graphics/QuadIndices.h"

#include "Graphics/IndexBuffer.h"
#include "Graphics/IndexBufferContainer.h"
#include "Graphics/VertexBuffer.h"
#include "Graphics/VertexBufferContainer.h"
#include "Graphics/VertexDeclaration.h"
#include "Graphics/VertexDeclarationContainer.h"

#include <cstdint>

namespace velmar
{

bool WriteQuadIndices(IndexBuffer& buffer, int quads)
{
    // The size checks come before the lock because the loop writes through a raw 16-bit pointer: a
    // buffer of wider indices or with fewer than 6 per quad would be filled wrongly or overrun.
    if (quads < 0 || buffer.GetIndexSize() != 2 || buffer.GetIndexCount() < 6 * quads)
    {
        return false;
    }
    auto* indices = static_cast<uint16_t*>(buffer.LockAll());
    if (indices == nullptr)
    {
        return false;
    }
    for (int q = 0; q < quads; ++q)
    {
        // Quad 1 gets base 4 and the indices 4, 5, 6, 4, 6, 7. The largest usable quad is 16383:
        // its base is 65532 and its last vertex 65535, the top of the 16-bit range.
        const auto base = static_cast<uint16_t>(4 * q);
        uint16_t* out = indices + 6 * q;
        out[0] = base;
        out[1] = static_cast<uint16_t>(base + 1);
        out[2] = static_cast<uint16_t>(base + 2);
        out[3] = base;
        out[4] = static_cast<uint16_t>(base + 2);
        out[5] = static_cast<uint16_t>(base + 3);
    }
    buffer.Unlock();
    return true;
}

void ReleaseQuadBuffers(IndexBuffer*& indexBuffer, VertexBuffer*& currentBuffer, VertexBuffer*& secondBuffer,
                        VertexDeclaration*& declaration)
{
    if (IndexBufferContainer* indexBuffers = IndexBufferContainer::GetInstance())
    {
        if (indexBuffer != nullptr)
        {
            indexBuffers->Release(indexBuffer);
        }
    }
    // Cleared even when the container is gone, so the caller holds no stale pointer and a second
    // call does nothing.
    indexBuffer = nullptr;
    if (VertexBufferContainer* vertexBuffers = VertexBufferContainer::GetInstance())
    {
        // The braces copy the two pointers, so the caller's own variables have to be cleared
        // separately after the loop.
        for (VertexBuffer* buffer : {currentBuffer, secondBuffer})
        {
            if (buffer != nullptr)
            {
                vertexBuffers->Release(buffer);
            }
        }
    }
    currentBuffer = nullptr;
    secondBuffer = nullptr;
    if (VertexDeclarationContainer* declarations = VertexDeclarationContainer::GetInstance())
    {
        if (declaration != nullptr)
        {
            declarations->Release(declaration);
        }
    }
    declaration = nullptr;
}

} // namespace velmar
