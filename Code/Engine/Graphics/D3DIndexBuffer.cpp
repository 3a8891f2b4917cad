// D3DIndexBuffer: creation and locks. See D3DIndexBuffer.h.
#include "Graphics/D3DIndexBuffer.h"

#include "Foundation/LogFile.h"
#include "Graphics/D3DGraphicsDevice.h"
#include "Graphics/RenderStateManager.h"

namespace velmar
{

namespace
{

// Manages one device index buffer: Create works out its byte size and makes it, and Lock and
// Unlock give access to its memory. The device is fetched for each operation, and without one Lock
// returns null while Unlock and the release make no device call. The dynamic flag stored by Create
// decides the lock flags later.
GraphicsDeviceInterface* Device()
{
    D3DGraphicsDevice* graphics = D3DGraphicsDevice::GetD3DInstance();
    return graphics != nullptr ? graphics->GetDevice() : nullptr;
}

uint32_t LockFlags(bool dynamic, int offset)
{
    if (!dynamic)
    {
        return 0;
    }
    // Offset 0 starts a new fill, so the old contents may be thrown away. A later offset promises
    // to leave alone the indices that pending draws may still read, so a caller should fill
    // upwards and wrap to 0.
    return offset == 0 ? DeviceLock::Discard : DeviceLock::NoOverwrite;
}

} // namespace

D3DIndexBuffer::D3DIndexBuffer() = default;

D3DIndexBuffer::~D3DIndexBuffer()
{
    // The state manager may still have this object as its current index buffer, so it is told
    // before the memory goes.
    if (RenderStateManager* states = RenderStateManager::GetInstance())
    {
        states->ForgetIndexBuffer(this);
    }
    ReleaseBuffer();
}

void D3DIndexBuffer::ReleaseBuffer()
{
    if (buffer == DeviceIndexBuffer::None)
    {
        return;
    }
    if (GraphicsDeviceInterface* device = Device())
    {
        device->ReleaseIndexBuffer(buffer);
    }
    buffer = DeviceIndexBuffer::None;
}

bool D3DIndexBuffer::Create(int count, bool sixteenBit, bool isDynamic)
{
    ReleaseBuffer();
    dynamic = isDynamic;
    indexCount = count;
    indexSize = sixteenBit ? 2 : 4;
    // The product is taken in 64 bits so it cannot wrap: 2,000,000,000 indices of 4 bytes are
    // 8,000,000,000 bytes, which the check below refuses. 1000 sixteen-bit indices come to 2000
    // bytes.
    const uint64_t bytes = count > 0 ? static_cast<uint64_t>(count) * static_cast<uint64_t>(indexSize) : 0;
    SetMemorySize(bytes <= 0xFFFFFFFFull ? static_cast<uint32_t>(bytes) : 0);
    GraphicsDeviceInterface* device = Device();
    DeviceIndexBuffer created = DeviceIndexBuffer::None;
    const uint32_t usage = DeviceUsage::WriteOnly | (isDynamic ? DeviceUsage::Dynamic : 0);
    if (device == nullptr || bytes == 0 || bytes > 0xFFFFFFFFull ||
        device->CreateIndexBuffer(static_cast<uint32_t>(bytes), usage,
                                  sixteenBit ? DeviceFormat::Index16 : DeviceFormat::Index32, DevicePool::Managed,
                                  created) != DeviceResult::Ok)
    {
        LogLine("Error: CreateIndexBuffer() Failed\r\n");
        return false;
    }
    buffer = created;
    return true;
}

// Size and offset are in bytes, not indices: index 100 of a sixteen-bit buffer is at offset 200.
// Callers must check for null before writing, and call Unlock after a successful lock.
void* D3DIndexBuffer::Lock(int size, int offset)
{
    GraphicsDeviceInterface* device = Device();
    if (device == nullptr || buffer == DeviceIndexBuffer::None || size < 0 || offset < 0)
    {
        return nullptr;
    }
    void* data = nullptr;
    if (device->LockIndexBuffer(buffer, static_cast<uint32_t>(offset), static_cast<uint32_t>(size), &data,
                                LockFlags(dynamic, offset)) != DeviceResult::Ok)
    {
        return nullptr;
    }
    return data;
}

void D3DIndexBuffer::Unlock()
{
    if (GraphicsDeviceInterface* device = Device(); device != nullptr && buffer != DeviceIndexBuffer::None)
    {
        device->UnlockIndexBuffer(buffer);
    }
}

} // namespace velmar
