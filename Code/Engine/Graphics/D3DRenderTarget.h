// D3DRenderTarget: a RenderTarget on the device, where each frame meets the
// device-loss protocol.
//
// BeginRender first tests the device: while it is lost every registered
// IRestoreDevice is told once (OnDeviceLost) and frames are skipped; when it
// can be reset the graphics device resets it, every object is told
// (OnDeviceReset, in registration order) and the frame that reset is drawn;
// a failed reset skips the frame and is tried again on the next.
//
// Create with a zero width, height or format makes a back-buffer target
// (the device's back buffer and depth surface, the device's size); otherwise
// a texture target ("+RenderTarget_n" texture of the given size and format,
// and with the depth flag an "RT DepthStencil" of the same size). The four
// arguments are kept, and a device reset makes a back-buffer target again
// from them. A texture target keeps its texture and depth stencil across a
// loss: the texture makes its own device texture again, the depth stencil's
// surface is made again here, and the colour surface is taken from the
// texture when the next frame begins.
#pragma once

#include "Graphics/Device/GraphicsDeviceInterface.h"
#include "Graphics/IRestoreDevice.h"
#include "Graphics/RenderTarget.h"

namespace velmar
{

class D3DRenderTarget : public RenderTarget, public IRestoreDevice
{
public:
    D3DRenderTarget();
    ~D3DRenderTarget() override;

    bool Create(int width, int height, int formatIndex, bool depth) override;
    bool BeginRender() override;
    void EndRender() override;
    void ApplyPassMode() override;

    void OnDeviceLost() override;
    void OnDeviceReset() override;

    DeviceSurface GetColourSurface() const { return colourSurface; }
    DeviceSurface GetDepthSurface() const { return depthSurface; }
    bool IsLossAnnounced() const { return lossAnnounced; }

private:
    // False when the frame must be skipped.
    bool TestDevice();
    void ReleaseSurfaces();
    bool CreateTextureTarget();

    DeviceSurface colourSurface = DeviceSurface::None;
    DeviceSurface depthSurface = DeviceSurface::None;
    int createWidth = 0;
    int createHeight = 0;
    int createFormat = 0;
    bool createDepth = false;
    bool lossAnnounced = false;
};

} // namespace velmar
