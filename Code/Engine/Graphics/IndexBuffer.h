// IndexBuffer: a buffer of 16- or 32-bit vertex indices as a resource
// (resource type 11), held by the IndexBufferContainer. Its memory size is
// count x index size. Write it between Lock (or LockAll) and Unlock.
// D3DIndexBuffer implements it; the base makes nothing and locks nothing.
#pragma once

#include "Foundation/Resource.h"

namespace velmar
{

class IndexBuffer : public Resource
{
public:
    IndexBuffer();
    ~IndexBuffer() override;

    virtual bool Create(int indexCount, bool sixteenBit, bool dynamic);
    // The memory of size bytes from offset bytes, or null.
    virtual void* Lock(int size, int offset);
    // Lock(whole memory size, 0).
    virtual void* LockAll();
    virtual void Unlock();

    int GetIndexCount() const { return indexCount; }
    int GetIndexSize() const { return indexSize; }
    bool IsDynamic() const { return dynamic; }

protected:
    int indexCount = 0;
    int indexSize = 2;
    bool dynamic = false;
};

} // namespace velmar
