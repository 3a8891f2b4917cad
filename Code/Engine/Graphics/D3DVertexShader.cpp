// D3DVertexShader: compile, reflect, create. See D3DVertexShader.h.
#include "Graphics/D3DVertexShader.h"

#include "Foundation/LogFile.h"
#include "Graphics/D3DShaderSupport.h"
#include "Graphics/RenderStateManager.h"

namespace velmar
{

D3DVertexShader::D3DVertexShader() = default;

D3DVertexShader::~D3DVertexShader()
{
    if (RenderStateManager* states = RenderStateManager::GetInstance())
    {
        states->ForgetVertexShader(this);
    }
    // An object whose Load never succeeded has nothing to give back.
    if (shader != DeviceVertexShader::None)
    {
        if (GraphicsDeviceInterface* device = ShaderDevice())
        {
            device->ReleaseVertexShader(shader);
        }
    }
}

// Works in the order compile, record constants, create. The device shader is replaced only at the
// end, so a failed reload keeps the earlier one, although the name has already changed by then.
bool D3DVertexShader::Load(const String& shaderName)
{
    SetName(shaderName);
    String path;
    CompiledShader compiled;
    if (!CompileShaderFile(shaderName, "vs_2_0", "D3DVertexShader", path, compiled))
    {
        return false;
    }
    RecordUsedConstants(ConstantNames, [&compiled](const char* constant) { return compiled.FindConstant(constant); });

    GraphicsDeviceInterface* device = ShaderDevice();
    // Created into a local first, so a refusal by the device leaves the member as it was.
    DeviceVertexShader created = DeviceVertexShader::None;
    if (device == nullptr || device->CreateVertexShader(compiled.code, created) != DeviceResult::Ok)
    {
        LogLine("Error: D3DVertexShader::Load, d3dDevice->CreateVertexShader() failed\r\n");
        return false;
    }
    // Reached only once the replacement exists, and with a device known to be non-null.
    if (shader != DeviceVertexShader::None)
    {
        device->ReleaseVertexShader(shader);
    }
    shader = created;
    LogLine("Created vertex shader %s\r\n", path.GetText());
    return true;
}

} // namespace velmar
