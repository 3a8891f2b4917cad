// Shader device lookup and HLSL compiling. See D3DShaderSupport.h.
#include "Graphics/D3DShaderSupport.h"

#include "Foundation/FileManager.h"
#include "Foundation/LogFile.h"
#include "Graphics/D3DGraphicsDevice.h"
#include "Graphics/D3DShaderInclude.h"

#include <memory>
#include <string>

namespace velmar
{

namespace
{

// The compiler's text goes into the log as it is: as an argument, never as
// a format, and in pieces that each fit a log line.
void LogMessages(const std::string& text)
{
    constexpr size_t Piece = LogFile::LineBufferSize / 2;
    for (size_t at = 0; at < text.size(); at += Piece)
    {
        LogLine("%s", text.substr(at, Piece).c_str());
    }
}

} // namespace

GraphicsDeviceInterface* ShaderDevice()
{
    D3DGraphicsDevice* graphics = D3DGraphicsDevice::GetD3DInstance();
    return graphics != nullptr ? graphics->GetDevice() : nullptr;
}

bool CompileShaderFile(const String& shaderName, const char* profile, const char* className, String& path,
                       CompiledShader& compiled)
{
    path = String("Shaders/") + shaderName.StripExtension() + ".hlsl";
    FileManager* files = FileManager::GetInstance();
    if (files == nullptr)
    {
        return false;
    }
    uint8_t* loaded = nullptr;
    const uint32_t size = files->Load(path.GetText(), true, &loaded);
    const std::unique_ptr<uint8_t[]> source(loaded);
    if (size == 0 || loaded == nullptr)
    {
        return false;
    }

    D3DShaderInclude include;
    std::string messages;
    if (!CompileShader(reinterpret_cast<const char*>(loaded), size, &include, "main", profile, compiled, messages))
    {
        LogLine("-------------------------------------------------------------\r\n"
                "Error: %s::Load, D3DXCompileShader( %s ) failed\r\n",
                className, shaderName.GetText());
        LogMessages(messages);
        LogLine("-------------------------------------------------------------\r\n");
        return false;
    }
    return true;
}

} // namespace velmar
