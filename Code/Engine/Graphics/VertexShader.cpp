// VertexShader: the constant names. See VertexShader.h.
#include "Graphics/VertexShader.h"

#include "Foundation/ResourceType.h"

namespace velmar
{

// constant-table: the order is the render-state manager's callback order.
const std::array<const char*, VertexShader::ConstantCount> VertexShader::ConstantNames = {
    "wvpMatrix",       "wvMatrix",         "vInvMatrix",         "eyePosition",
    "eyeDirection",    "eyeUp",            "globalAmbient",      "materialAmbient",
    "materialDiffuse", "materialSpecular", "materialSpecularPower", "lightPosition",
    "lightDiffuse",    "lightSpecular",    "lightAttenuation",
};

VertexShader::VertexShader() : ShaderResource(ResourceType::VertexShader) {}

VertexShader::~VertexShader() = default;

} // namespace velmar
