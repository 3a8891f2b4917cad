// DepthStencil: the resource part. See DepthStencil.h.
#include "Graphics/DepthStencil.h"

namespace velmar
{

DepthStencil::DepthStencil() : Resource(ResourceType::DepthStencil) {}

DepthStencil::~DepthStencil() = default;

bool DepthStencil::Create(int newWidth, int newHeight)
{
    (void)newWidth;
    (void)newHeight;
    return false;
}

} // namespace velmar
