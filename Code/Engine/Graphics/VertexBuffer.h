// VertexBuffer: a buffer of vertices as a resource (resource type 27), held
// by the VertexBufferContainer. Its stride is its declaration's vertex size
// and its memory size count x stride. Write it between Lock (or LockAll) and
// Unlock; a dynamic buffer is written from offset 0 (which discards it) and
// then appended to at growing offsets within a frame.
// D3DVertexBuffer implements it; the base makes nothing and locks nothing.
#pragma once

#include "Foundation/Resource.h"

namespace velmar
{

class VertexDeclaration;

class VertexBuffer : public Resource
{
public:
    VertexBuffer();
    ~VertexBuffer() override;

    virtual bool Create(int vertexCount, VertexDeclaration* declaration, bool dynamic);
    // The memory of size bytes from offset bytes, or null.
    virtual void* Lock(int size, int offset);
    // Lock(whole memory size, 0).
    virtual void* LockAll();
    virtual void Unlock();

    int GetVertexCount() const { return vertexCount; }
    int GetStride() const { return stride; }
    bool IsDynamic() const { return dynamic; }

protected:
    int vertexCount = 0;
    int stride = 0;
    bool dynamic = false;
};

} // namespace velmar
