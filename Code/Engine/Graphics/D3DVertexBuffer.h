// D3DVertexBuffer: a VertexBuffer with its device buffer, rebuilt after
// device loss.
//
// A static buffer lives in the managed pool and survives a loss. A dynamic
// one lives in the default pool: it gives its device buffer back when the
// device is lost and makes a new one of the same size after the reset. Its
// contents are kept in a copy of its own, updated at every Unlock, and
// written into the new buffer: the engine reads some dynamic buffers back
// (skinned models), and reads never come back empty after a reset.
//
// Locks: a dynamic buffer locks with Discard at offset 0 and NoOverwrite
// elsewhere, a static one without flags; the lock's memory holds the
// buffer's current contents. Create replaces the buffer it has.
#pragma once

#include "Graphics/Device/GraphicsDeviceInterface.h"
#include "Graphics/IRestoreDevice.h"
#include "Graphics/VertexBuffer.h"

#include <cstdint>
#include <vector>

namespace velmar
{

class D3DVertexBuffer : public VertexBuffer, public IRestoreDevice
{
public:
    D3DVertexBuffer();
    ~D3DVertexBuffer() override;

    bool Create(int vertexCount, VertexDeclaration* declaration, bool dynamic) override;
    void* Lock(int size, int offset) override;
    void Unlock() override;

    void OnDeviceLost() override;
    void OnDeviceReset() override;

    DeviceVertexBuffer GetDeviceBuffer() const { return buffer; }
    VertexDeclaration* GetDeclaration() const { return declaration; }

private:
    bool CreateBuffer(int count, VertexDeclaration* vertexDeclaration, bool isDynamic);
    void ReleaseBuffer();

    DeviceVertexBuffer buffer = DeviceVertexBuffer::None;
    VertexDeclaration* declaration = nullptr;
    std::vector<uint8_t> contents; // a dynamic buffer's copy
    uint8_t* locked = nullptr;
    uint32_t lockOffset = 0;
    uint32_t lockSize = 0;
};

} // namespace velmar
