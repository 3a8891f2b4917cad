// D3DIndexBuffer: an IndexBuffer with its device buffer, in the managed pool
// (it survives device loss). A dynamic buffer locks with Discard at offset 0
// and NoOverwrite elsewhere; a static one without flags. Create replaces the
// buffer it has.
#pragma once

#include "Graphics/Device/GraphicsDeviceInterface.h"
#include "Graphics/IndexBuffer.h"

namespace velmar
{

class D3DIndexBuffer : public IndexBuffer
{
public:
    D3DIndexBuffer();
    ~D3DIndexBuffer() override;

    bool Create(int indexCount, bool sixteenBit, bool dynamic) override;
    void* Lock(int size, int offset) override;
    void Unlock() override;

    DeviceIndexBuffer GetDeviceBuffer() const { return buffer; }

private:
    void ReleaseBuffer();

    DeviceIndexBuffer buffer = DeviceIndexBuffer::None;
};

} // namespace velmar
