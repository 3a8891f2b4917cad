// D3DShaderInclude: the shader compiler's include handler: an #include in a
// shader names a file under "Shaders/", read through the file manager.
//
// It is stateless and made on the stack for each compilation. Every include
// resolves against "Shaders/", whatever the including file or the kind of
// include. The name comes from content, so a name that is absolute, names a
// drive or holds a ".." component is refused, as is a file that cannot be
// read; a refused include fails the compilation.
#pragma once

#include "Graphics/ShaderCompiler.h"

namespace velmar
{

class D3DShaderInclude : public ShaderInclude
{
public:
    bool Open(ShaderIncludeType type, const char* fileName, const void* parentData, const void** data,
              uint32_t* bytes) override;
    // Frees what Open handed out; null is allowed.
    bool Close(const void* data) override;
};

} // namespace velmar
