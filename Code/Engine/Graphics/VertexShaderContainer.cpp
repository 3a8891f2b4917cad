// VertexShaderContainer: lookup behind the shader switch, compile on miss and
// the default shader. See VertexShaderContainer.h.
#include "Graphics/VertexShaderContainer.h"

#include "Graphics/D3DVertexShader.h"

namespace velmar
{

namespace
{

VertexShader* CreateD3DVertexShader()
{
    return new D3DVertexShader();
}

} // namespace

VertexShaderContainer::VertexShaderContainer()
{
    RegisterCreator(String("D3DVertexShader"), &CreateD3DVertexShader);
    MakeDefaultShader(DefaultShaderName, DefaultShaderSource);
}

VertexShaderContainer::~VertexShaderContainer() = default;

VertexShader* VertexShaderContainer::GetVertexShader(const String& name)
{
    return GetShader(name, "Vertex");
}

} // namespace velmar
