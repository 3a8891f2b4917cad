// DeviceFactory: the implementation choice. See DeviceFactory.h.
#include "Graphics/Device/DeviceFactory.h"

#include "Graphics/Device/GLDevice.h"
#include "Graphics/Device/RecordingDevice.h"

#include <cstdlib>
#include <cstring>

namespace velmar
{

// Matches the environment variable's text exactly, case included, and hands the caller sole
// ownership of a new device; a name that matches nothing gives null.
std::unique_ptr<GraphicsDeviceInterface> CreateDeviceInterface()
{
    return CreateDeviceInterface(std::getenv(DeviceEnvironmentVariable));
}

std::unique_ptr<GraphicsDeviceInterface> CreateDeviceInterface(const char* name)
{
    // The null test comes first, since the tests after it read through the pointer.
    if (name == nullptr || name[0] == '\0' || std::strcmp(name, "gl") == 0)
    {
        return std::make_unique<GLDevice>();
    }
    if (std::strcmp(name, "recording") == 0)
    {
        return std::make_unique<RecordingDevice>();
    }
    return nullptr;
}

} // namespace velmar
