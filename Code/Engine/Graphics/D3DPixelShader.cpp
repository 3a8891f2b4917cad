// D3DPixelShader: compile, reflect, create. See D3DPixelShader.h.
#include "Graphics/D3DPixelShader.h"

#include "Foundation/LogFile.h"
#include "Graphics/D3DShaderSupport.h"
#include "Graphics/RenderStateManager.h"

namespace velmar
{

// Compiles a pixel shader file for ps_2_0, notes which named constants it uses and creates the
// device shader. Load can be called again on the same object, and the shader it holds is replaced
// only once the new one exists. The destructor clears the state manager's reference before the
// device shader is released.
D3DPixelShader::D3DPixelShader() = default;

D3DPixelShader::~D3DPixelShader()
{
    if (RenderStateManager* states = RenderStateManager::GetInstance())
    {
        states->ForgetPixelShader(this);
    }
    if (shader != DevicePixelShader::None)
    {
        if (GraphicsDeviceInterface* device = ShaderDevice())
        {
            device->ReleasePixelShader(shader);
        }
    }
}

bool D3DPixelShader::Load(const String& shaderName)
{
    SetName(shaderName);
    String path;
    CompiledShader compiled;
    if (!CompileShaderFile(shaderName, "ps_2_0", "D3DPixelShader", path, compiled))
    {
        return false;
    }
    // The compiled constant table is asked for each known name; this needs compiled, which lives
    // only as long as this call.
    RecordUsedConstants(ConstantNames, [&compiled](const char* constant) { return compiled.FindConstant(constant); });

    GraphicsDeviceInterface* device = ShaderDevice();
    DevicePixelShader created = DevicePixelShader::None;
    if (device == nullptr || device->CreatePixelShader(compiled.code, created) != DeviceResult::Ok)
    {
        LogLine("Error: D3DPixelShader::Load, d3dDevice->CreatePixelShader failed\r\n");
        return false;
    }
    // Reaching this point proves that device is not null, since the check above returned
    // otherwise.
    if (shader != DevicePixelShader::None)
    {
        device->ReleasePixelShader(shader);
    }
    shader = created;
    LogLine("Created pixel shader %s\r\n", path.GetText());
    return true;
}

} // namespace velmar
