// PixelShader: the constant names. See PixelShader.h.
#include "Graphics/PixelShader.h"

#include "Foundation/ResourceType.h"

namespace velmar
{

// constant-table: the order is the render-state manager's callback order.
const std::array<const char*, PixelShader::ConstantCount> PixelShader::ConstantNames = {
    "globalAmbient",         "materialAmbient", "materialDiffuse", "materialSpecular",
    "materialSpecularPower", "lightDiffuse",    "lightSpecular",   "lightAttenuation",
};

PixelShader::PixelShader() : ShaderResource(ResourceType::PixelShader) {}

PixelShader::~PixelShader() = default;

} // namespace velmar
