// RenderTargetContainer: the creator and the back-buffer target. See
// RenderTargetContainer.h.
#include "Graphics/RenderTargetContainer.h"

#include "Graphics/D3DRenderTarget.h"

namespace velmar
{

namespace
{

RenderTarget* CreateD3DRenderTarget()
{
    return new D3DRenderTarget();
}

} // namespace

RenderTargetContainer::RenderTargetContainer()
{
    RegisterCreator(String("D3DRenderTarget"), &CreateD3DRenderTarget);
    backBuffer = Create(String("BackBuffer"), String(""));
    if (backBuffer != nullptr)
    {
        backBuffer->Create(0, 0, 0, true);
    }
}

RenderTargetContainer::~RenderTargetContainer() = default;

} // namespace velmar
