// RenderTarget: the resource part and the held references. See RenderTarget.h.
#include "Graphics/RenderTarget.h"

#include "Graphics/DepthStencilContainer.h"
#include "Graphics/TextureContainer.h"

namespace velmar
{

RenderTarget::RenderTarget() : Resource(ResourceType::RenderTarget) {}

RenderTarget::~RenderTarget()
{
    if (texture != nullptr)
    {
        // The container may already be gone at shutdown. Then the reference can't be given back
        // and only the pointer is dropped.
        if (TextureContainer* textures = TextureContainer::GetInstance())
        {
            textures->Release(texture);
        }
        texture = nullptr;
    }
    if (depthStencil != nullptr)
    {
        if (DepthStencilContainer* depthStencils = DepthStencilContainer::GetInstance())
        {
            depthStencils->Release(depthStencil);
        }
        depthStencil = nullptr;
    }
}

// The base has no surface to make, so it reports failure whatever the arguments.
bool RenderTarget::Create(int newWidth, int newHeight, int newFormatIndex, bool depth)
{
    (void)newWidth;
    (void)newHeight;
    (void)newFormatIndex;
    (void)depth;
    return false;
}

// False makes RenderTargetManager::BeginRender drop the target, so its EndRender returns early.
bool RenderTarget::BeginRender()
{
    return false;
}

void RenderTarget::EndRender() {}

void RenderTarget::ApplyPassMode() {}

} // namespace velmar
