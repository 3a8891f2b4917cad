// PixelShaderContainer: lookup behind the shader switch, compile on miss and
// the default shader. See PixelShaderContainer.h.
#include "Graphics/PixelShaderContainer.h"

#include "Graphics/D3DPixelShader.h"

namespace velmar
{

namespace
{

PixelShader* CreateD3DPixelShader()
{
    return new D3DPixelShader();
}

} // namespace

PixelShaderContainer::PixelShaderContainer()
{
    RegisterCreator(String("D3DPixelShader"), &CreateD3DPixelShader);
    MakeDefaultShader(DefaultShaderName, DefaultShaderSource);
}

PixelShaderContainer::~PixelShaderContainer() = default;

PixelShader* PixelShaderContainer::GetPixelShader(const String& name)
{
    return GetShader(name, "Pixel");
}

} // namespace velmar
