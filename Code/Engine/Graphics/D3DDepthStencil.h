// D3DDepthStencil: a DepthStencil with its device surface (D24S8, no
// multisampling). Create replaces the surface it has; Destroy gives it back
// (its render target does so when the device is lost, since a default-pool
// surface would keep the device from being reset, and makes it again after).
#pragma once

#include "Graphics/DepthStencil.h"
#include "Graphics/Device/GraphicsDeviceInterface.h"

namespace velmar
{

class D3DDepthStencil : public DepthStencil
{
public:
    D3DDepthStencil();
    ~D3DDepthStencil() override;

    bool Create(int width, int height) override;
    void Destroy();

    DeviceSurface GetSurface() const { return surface; }

private:
    DeviceSurface surface = DeviceSurface::None;
};

} // namespace velmar
