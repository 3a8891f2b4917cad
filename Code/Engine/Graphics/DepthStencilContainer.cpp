// DepthStencilContainer: the creator. See DepthStencilContainer.h.
#include "Graphics/DepthStencilContainer.h"

#include "Graphics/D3DDepthStencil.h"

namespace velmar
{

namespace
{

// Returns the new object through its base type, which gives it the signature the container's
// creator registration takes.
DepthStencil* CreateD3DDepthStencil()
{
    return new D3DDepthStencil();
}

} // namespace

DepthStencilContainer::DepthStencilContainer()
{
    // Passes the function's address, not its result; nothing is created here.
    RegisterCreator(String("DepthStencil"), &CreateD3DDepthStencil);
}

DepthStencilContainer::~DepthStencilContainer() = default;

} // namespace velmar
