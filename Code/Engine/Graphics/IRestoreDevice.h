// IRestoreDevice: an object that must drop and rebuild its device objects
// when the graphics device is lost and reset.
//
// Construction appends the object to the process-wide DeviceRestoreList and
// destruction removes it, so an object is told about a loss exactly while it
// exists. Implementers hold this as a second base beside their main one
// (D3DTexture : Texture, IRestoreDevice). The list belongs to the graphics
// device: an IRestoreDevice must be created after the device and destroyed
// before it (one made while no device exists is simply never told).
//
// OnDeviceLost: release every default-pool device object; the device cannot
// be reset while one lives. OnDeviceReset: make them again.
#pragma once

namespace velmar
{

class IRestoreDevice
{
public:
    IRestoreDevice();
    virtual ~IRestoreDevice();

    IRestoreDevice(const IRestoreDevice&) = delete;
    IRestoreDevice& operator=(const IRestoreDevice&) = delete;

    virtual void OnDeviceLost() = 0;
    virtual void OnDeviceReset() = 0;
};

} // namespace velmar
