// D3DShaderInclude: includes under "Shaders/". See D3DShaderInclude.h.
#include "Graphics/D3DShaderInclude.h"

#include "Foundation/FileManager.h"
#include "Foundation/PCFileManager.h"
#include "Foundation/String.h"

namespace velmar
{

// Open passes the file manager's buffer to the compiler, which holds it until it hands the pointer
// back to Close to be freed; a refusal after the first check leaves the outputs null and 0.
bool D3DShaderInclude::Open(ShaderIncludeType, const char* fileName, const void*, const void** data,
                            uint32_t* bytes)
{
    if (data == nullptr || bytes == nullptr)
    {
        return false;
    }
    *data = nullptr;
    *bytes = 0;
    // The name is the content's: it may not climb out of "Shaders/".
    FileManager* files = FileManager::GetInstance();
    if (fileName == nullptr || files == nullptr || !PCFileManager::IsRelativeName(fileName))
    {
        return false;
    }
    const String path = String("Shaders/") + fileName;
    uint8_t* loaded = nullptr;
    const uint32_t size = files->Load(path.GetText(), true, &loaded);
    // An empty file counts as unreadable. A block that came with size 0 is freed here, because the
    // caller never receives it.
    if (size == 0 || loaded == nullptr)
    {
        delete[] loaded;
        return false;
    }
    *data = loaded;
    *bytes = size;
    return true;
}

bool D3DShaderInclude::Close(const void* data)
{
    delete[] static_cast<const uint8_t*>(data);
    return true;
}

} // namespace velmar
