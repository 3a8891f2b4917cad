// IndexBufferContainer: the creator. See IndexBufferContainer.h.
#include "Graphics/IndexBufferContainer.h"

#include "Graphics/D3DIndexBuffer.h"

namespace velmar
{

namespace
{

// Registers one creator, under "D3DIndexBuffer", so that the base container can make device index
// buffers from a type name alone.
IndexBuffer* CreateD3DIndexBuffer()
{
    return new D3DIndexBuffer();
}

} // namespace

IndexBufferContainer::IndexBufferContainer()
{
    RegisterCreator(String("D3DIndexBuffer"), &CreateD3DIndexBuffer);
}

IndexBufferContainer::~IndexBufferContainer() = default;

} // namespace velmar
