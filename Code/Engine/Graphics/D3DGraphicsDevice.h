// D3DGraphicsDevice: the graphics device made through the device interface
// (GraphicsDeviceInterface), with the creation fallbacks and the reset.
//
// Initialise creates the device system (chosen by DeviceFactory, or the one
// handed to the constructor, which is how tests pass a RecordingDevice they
// have prepared), fills the presentation parameters from the settings, tries
// hardware, mixed and software vertex processing in turn, logs the
// capabilities, creates the render-state manager and then runs the base
// Initialise. The presentation parameters are kept for every reset.
//
// Graphics objects reach the device with
//     D3DGraphicsDevice::GetD3DInstance()->GetDevice()
// which is null before a device exists and after Release.
#pragma once

#include "Graphics/Device/GraphicsDeviceInterface.h"
#include "Graphics/GraphicsDevice.h"

#include <memory>

namespace velmar
{

class D3DGraphicsDevice : public GraphicsDevice
{
public:
    // device: the device system to use instead of the one the environment
    // selects (the device takes it over); null for the normal choice.
    D3DGraphicsDevice(void* window, bool fullscreen, int width, int height, bool vsync,
                      std::unique_ptr<GraphicsDeviceInterface> device = nullptr);
    ~D3DGraphicsDevice() override;

    // Reset with the stored presentation parameters; true only on Ok.
    bool ResetDevice() override;
    bool Initialise() override;
    // The base Release, then the device, then the device system.
    void Release() override;

    GraphicsDeviceInterface* GetDevice() const { return device; }
    const PresentParameters& GetPresentParameters() const { return presentParameters; }

    // The graphics device as a D3DGraphicsDevice, or null.
    static D3DGraphicsDevice* GetD3DInstance();

private:
    std::unique_ptr<GraphicsDeviceInterface> system;
    GraphicsDeviceInterface* device = nullptr;
    PresentParameters presentParameters;
};

} // namespace velmar
