// RenderTargetContainer: the render targets by name, with the "BackBuffer"
// target that wraps the device's back buffer. The back-buffer target is made
// at construction (its failure is not looked at: its BeginRender then
// returns false for want of a surface) and lives until the container goes.
#pragma once

#include "Foundation/MapContainer.h"
#include "Foundation/Singleton.h"
#include "Graphics/RenderTarget.h"

namespace velmar
{

class RenderTargetContainer : public MapContainer<RenderTarget>, public Singleton<RenderTargetContainer>
{
public:
    RenderTargetContainer();
    ~RenderTargetContainer() override;

    RenderTarget* GetBackBuffer() const { return backBuffer; }

private:
    RenderTarget* backBuffer = nullptr;
};

} // namespace velmar
