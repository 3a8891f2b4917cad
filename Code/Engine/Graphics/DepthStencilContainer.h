// DepthStencilContainer: the depth-stencil surfaces by name. The creator is
// registered as "DepthStencil" and makes a D3DDepthStencil, as does an empty
// type name.
#pragma once

#include "Foundation/MapContainer_DefaultCreate.h"
#include "Foundation/Singleton.h"
#include "Graphics/DepthStencil.h"

namespace velmar
{

class DepthStencilContainer : public MapContainer_DefaultCreate<DepthStencil>,
                              public Singleton<DepthStencilContainer>
{
public:
    DepthStencilContainer();
    ~DepthStencilContainer() override;
};

} // namespace velmar
