// RenderTargetViewport: the render-target manager and the graphics device as
// the cameras' screen. See RenderTargetViewport.h.
#include "World/RenderTargetViewport.h"

#include "Graphics/GraphicsDevice.h"
#include "Graphics/RenderTargetManager.h"

namespace velmar
{

float RenderTargetViewport::GetAspectRatio() const
{
    const RenderTargetManager* targets = RenderTargetManager::GetInstance();
    return targets != nullptr ? targets->GetAspectRatio() : 0.0f;
}

float RenderTargetViewport::GetBackBufferWidth() const
{
    const GraphicsDevice* device = GraphicsDevice::GetInstance();
    return device != nullptr ? static_cast<float>(device->GetWidth()) : 0.0f;
}

float RenderTargetViewport::GetBackBufferHeight() const
{
    const GraphicsDevice* device = GraphicsDevice::GetInstance();
    return device != nullptr ? static_cast<float>(device->GetHeight()) : 0.0f;
}

} // namespace velmar
