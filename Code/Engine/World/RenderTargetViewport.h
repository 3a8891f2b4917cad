// RenderTargetViewport: the screen that cameras project onto, as the
// graphics side knows it.
//
// The aspect ratio is the render-target manager's (the main window's client
// width over its height), the back-buffer size the graphics device's. It
// answers 0 for all three while neither exists, which cameras treat as no
// screen to project onto. The engine installs one with Camera::SetViewport
// once the graphics device is initialised and removes it before the device
// goes.
#pragma once

#include "World/IViewport.h"

namespace velmar
{

class RenderTargetViewport : public IViewport
{
public:
    float GetAspectRatio() const override;
    float GetBackBufferWidth() const override;
    float GetBackBufferHeight() const override;
};

} // namespace velmar
