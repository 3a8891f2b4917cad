// DeviceFactory: chooses the graphics device implementation at start-up.
//
// The environment variable QUILLON_DEVICE names it: "recording" gives a
// RecordingDevice (tests without a display), "gl" or nothing gives a
// GLDevice. Any other name gives null, which the graphics device reports as
// a failure to create the device system.
#pragma once

#include "Graphics/Device/GraphicsDeviceInterface.h"

#include <memory>

namespace velmar
{

constexpr const char* DeviceEnvironmentVariable = "QUILLON_DEVICE";

std::unique_ptr<GraphicsDeviceInterface> CreateDeviceInterface();
// The same choice for a given name (null: as if the variable were unset).
std::unique_ptr<GraphicsDeviceInterface> CreateDeviceInterface(const char* name);

} // namespace velmar
