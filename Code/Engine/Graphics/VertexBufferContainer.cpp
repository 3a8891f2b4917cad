// VertexBufferContainer: the creator. See VertexBufferContainer.h.
#include "Graphics/VertexBufferContainer.h"

#include "Graphics/D3DVertexBuffer.h"

namespace velmar
{

namespace
{

// Registers a factory under the type name "D3DVertexBuffer", which lets the container make
// Direct3D buffers without its callers naming the concrete class.
VertexBuffer* CreateD3DVertexBuffer()
{
    return new D3DVertexBuffer();
}

} // namespace

VertexBufferContainer::VertexBufferContainer()
{
    RegisterCreator(String("D3DVertexBuffer"), &CreateD3DVertexBuffer);
}

VertexBufferContainer::~VertexBufferContainer() = default;

} // namespace velmar
