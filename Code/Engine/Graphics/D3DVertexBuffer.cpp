// D3DVertexBuffer: creation, locks, the contents copy and device loss. See
// D3DVertexBuffer.h.
#include "Graphics/D3DVertexBuffer.h"

#include "Foundation/LogFile.h"
#include "Graphics/D3DGraphicsDevice.h"
#include "Graphics/D3DVertexDeclaration.h"
#include "Graphics/RenderStateManager.h"

#include <algorithm>
#include <cstring>

namespace velmar
{

namespace
{

// Looks the device up again at each use and keeps no pointer to it. The result is null while there
// is no graphics object, so callers test it before making a device call.
GraphicsDeviceInterface* Device()
{
    D3DGraphicsDevice* graphics = D3DGraphicsDevice::GetD3DInstance();
    return graphics != nullptr ? graphics->GetDevice() : nullptr;
}

} // namespace

D3DVertexBuffer::D3DVertexBuffer() = default;

// The render-state manager is told to forget this buffer while the object still exists, and only
// then does the device buffer go. The manager may itself be absent, hence the null test.
D3DVertexBuffer::~D3DVertexBuffer()
{
    if (RenderStateManager* states = RenderStateManager::GetInstance())
    {
        states->ForgetVertexBuffer(this);
    }
    ReleaseBuffer();
}

// Leaves the object without a buffer, whether or not there is a device to give it back to. The
// declaration, the vertex count and the contents copy stay, because OnDeviceReset rebuilds from
// them.
void D3DVertexBuffer::ReleaseBuffer()
{
    GraphicsDeviceInterface* device = Device();
    if (buffer != DeviceVertexBuffer::None && device != nullptr)
    {
        // A buffer released while locked is unlocked first. What was written during that lock does
        // not reach the contents copy, which only Unlock updates.
        if (locked != nullptr)
        {
            device->UnlockVertexBuffer(buffer);
        }
        device->ReleaseVertexBuffer(buffer);
    }
    buffer = DeviceVertexBuffer::None;
    locked = nullptr;
}

bool D3DVertexBuffer::CreateBuffer(int count, VertexDeclaration* vertexDeclaration, bool isDynamic)
{
    // The old buffer goes before the new one is tried, so a failure below leaves the object with
    // no buffer at all.
    ReleaseBuffer();
    dynamic = isDynamic;
    GraphicsDeviceInterface* device = Device();
    // The product is taken in 64 bits so that a large count cannot wrap past the range test below.
    // 200,000,000 vertices of 32 bytes give 6,400,000,000, which is refused; in 32 bits it would
    // have become 2,105,032,704 and passed. A missing declaration or a count of zero or less gives
    // 0, which is refused too.
    const uint64_t size = vertexDeclaration != nullptr && count > 0
                              ? static_cast<uint64_t>(count) * static_cast<uint64_t>(vertexDeclaration->GetVertexSize())
                              : 0;
    // The cast is unchecked, so a declaration passed in must really be a D3DVertexDeclaration.
    const uint32_t fvf =
        vertexDeclaration != nullptr ? static_cast<D3DVertexDeclaration*>(vertexDeclaration)->GetFVF() : 0;
    const uint32_t usage = DeviceUsage::WriteOnly | (isDynamic ? DeviceUsage::Dynamic : 0);
    DeviceVertexBuffer created = DeviceVertexBuffer::None;
    if (device == nullptr || size == 0 || size > 0xFFFFFFFFull ||
        device->CreateVertexBuffer(static_cast<uint32_t>(size), usage, fvf,
                                   isDynamic ? DevicePool::Default : DevicePool::Managed,
                                   created) != DeviceResult::Ok)
    {
        LogLine("Error: CreateVertexBuffer() Failed\r\n");
        return false;
    }
    buffer = created;
    declaration = vertexDeclaration;
    vertexCount = count;
    stride = vertexDeclaration->GetVertexSize();
    SetMemorySize(static_cast<uint32_t>(size));
    return true;
}

// Fills the contents copy here and not in CreateBuffer, because OnDeviceReset calls CreateBuffer
// directly and must find the old contents intact. A dynamic buffer of 100 vertices of 32 bytes
// starts with 3200 zero bytes in its copy.
bool D3DVertexBuffer::Create(int count, VertexDeclaration* vertexDeclaration, bool isDynamic)
{
    if (!CreateBuffer(count, vertexDeclaration, isDynamic))
    {
        return false;
    }
    if (isDynamic)
    {
        contents.assign(GetMemorySize(), 0);
    }
    else
    {
        contents.clear();
    }
    return true;
}

void* D3DVertexBuffer::Lock(int size, int offset)
{
    GraphicsDeviceInterface* device = Device();
    // One lock at a time: a second Lock returns null until Unlock has cleared the pointer.
    if (device == nullptr || buffer == DeviceVertexBuffer::None || size < 0 || offset < 0 || locked != nullptr)
    {
        return nullptr;
    }
    uint32_t flags = 0;
    if (dynamic)
    {
        flags = offset == 0 ? DeviceLock::Discard : DeviceLock::NoOverwrite;
    }
    void* data = nullptr;
    if (device->LockVertexBuffer(buffer, static_cast<uint32_t>(offset), static_cast<uint32_t>(size), &data,
                                 flags) != DeviceResult::Ok)
    {
        return nullptr;
    }
    locked = static_cast<uint8_t*>(data);
    lockOffset = static_cast<uint32_t>(offset);
    // A size of 0 asks for the rest of the buffer, so the real length is recorded for Unlock's
    // copy: 3200 bytes locked with size 0 at offset 0 give 3200.
    lockSize = size == 0 ? GetMemorySize() - lockOffset : static_cast<uint32_t>(size);
    return data;
}

void D3DVertexBuffer::Unlock()
{
    GraphicsDeviceInterface* device = Device();
    if (device == nullptr || buffer == DeviceVertexBuffer::None || locked == nullptr)
    {
        return;
    }
    // The sum is taken in 64 bits so it cannot wrap. A range that runs past the copy is left out
    // of it entirely.
    if (dynamic && static_cast<uint64_t>(lockOffset) + lockSize <= contents.size())
    {
        // Must come before the device unlock, after which the locked memory may no longer be read.
        std::memcpy(contents.data() + lockOffset, locked, lockSize);
    }
    locked = nullptr;
    device->UnlockVertexBuffer(buffer);
}

void D3DVertexBuffer::OnDeviceLost()
{
    if (dynamic)
    {
        ReleaseBuffer();
    }
}

void D3DVertexBuffer::OnDeviceReset()
{
    if (!dynamic || declaration == nullptr)
    {
        return;
    }
    // Fails without a device, so past this point both the device and the new buffer are known to
    // exist.
    if (!CreateBuffer(vertexCount, declaration, true) || contents.empty())
    {
        return;
    }
    // The new buffer gets the contents back, so reads after the reset see
    // what was written before it.
    GraphicsDeviceInterface* device = Device();
    void* data = nullptr;
    // Locks on the device directly, not through Lock, whose Unlock would copy the memory back into
    // the contents. Offset 0 and size 0 cover the whole buffer.
    if (device->LockVertexBuffer(buffer, 0, 0, &data, DeviceLock::Discard) == DeviceResult::Ok)
    {
        std::memcpy(data, contents.data(), std::min<size_t>(contents.size(), GetMemorySize()));
        device->UnlockVertexBuffer(buffer);
    }
}

} // namespace velmar
