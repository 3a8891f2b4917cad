// IViewport: the screen that cameras project onto.
//
// Cameras need the main window's aspect ratio for their projection and the
// back buffer's size in pixels to turn world points into screen positions
// and pixels into pick rays. Those belong to the render-target manager and
// the graphics device, which sit above the entity code, so the graphics side
// implements this interface and installs it with Camera::SetViewport at
// start-up (and removes it at shutdown). Until one is installed, cameras have
// no screen: their projection stays invalid and nothing maps onto the screen.
#pragma once

namespace velmar
{

class IViewport
{
public:
    // The main window's client width over its height.
    virtual float GetAspectRatio() const = 0;
    // The back buffer's size in pixels.
    virtual float GetBackBufferWidth() const = 0;
    virtual float GetBackBufferHeight() const = 0;

    virtual ~IViewport() = default;

protected:
    IViewport() = default;
};

} // namespace velmar
