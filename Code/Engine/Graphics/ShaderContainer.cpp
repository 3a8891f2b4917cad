// The shader switch as the shader containers see it. See ShaderContainer.h.
#include "Graphics/ShaderContainer.h"

#include "Graphics/GraphicsDevice.h"

namespace velmar
{

bool ShaderSwitchOn()
{
    const GraphicsDevice* device = GraphicsDevice::GetInstance();
    return device != nullptr && device->AreShadersEnabled();
}

} // namespace velmar
