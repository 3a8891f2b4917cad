// FileFunctions: the 3 file natives and their registration table.
#include "ScriptLibrary/FileFunctions.h"

#include "Foundation/FileManager.h"
#include "Foundation/LogFile.h"
#include "Foundation/PCFileManager.h"
#include "Foundation/PackFileSystem.h"
#include "Foundation/String.h"
#include "Script/ZelScriptProcessor.h"


namespace velmar
{
namespace ScriptFunctions
{
namespace
{

constexpr VariableType None = VariableType::Undefined;

// Where the packs live; a zip written here would be unpacked over the
// player's files at the next start.
constexpr const char* PackFolder = "PakFiles";

// "The file %s could not be " + what the native does.
void HaltOnFile(ZelScriptProcessor& processor, const char* shown, const char* done)
{
    // The name is passed as an argument and never as the format, so a "%" in it is printed as it
    // stands.
    processor.Halt("The file %s could not be %s", shown, done);
}

// Logs the refusal and halts with the native's message.
bool RefuseUnlessWritable(ZelScriptProcessor& processor, const String& file, const char* native, const char* done)
{
    // The callers must return at once on false, since the halt has already been raised by then.
    if (IsScriptWritablePath(file))
    {
        return true;
    }
    LogLine("Warning: %s(), the path %s is outside the files scripts may write\r\n", native, file.GetText());
    HaltOnFile(processor, file.GetText(), done);
    return false;
}

void CreateFile(ZelScriptProcessor& processor)
{
    // Argument offsets count back from the last parameter, so 0 is the only parameter of this
    // native.
    const String file = processor.GetStringArgument(0);
    if (!RefuseUnlessWritable(processor, file, "CreateFile", "created"))
    {
        return;
    }
    FileManager* files = FileManager::GetInstance();
    // A missing file manager and a failed creation end in the same halt, so the script sees one
    // message for both.
    if (files == nullptr || !files->CreateEmptyFile(file.GetText()))
    {
        HaltOnFile(processor, file.GetText(), "created");
    }
}

void AppendFile(ZelScriptProcessor& processor)
{
    // With two parameters the first sits at offset -1 and the last at 0, so the file name comes
    // before the text in the script's call.
    const String file = processor.GetStringArgument(-1);
    String line = processor.GetStringArgument(0);
    if (!RefuseUnlessWritable(processor, file, "AppendFile", "appended"))
    {
        return;
    }
    // The line end must be added before Length() is taken below: "abc" is then written as 5 bytes.
    line.Append("\r\n");
    FileManager* files = FileManager::GetInstance();
    if (files == nullptr || !files->AppendBytes(file.GetText(), line.GetText(), line.Length()))
    {
        HaltOnFile(processor, file.GetText(), "appended");
    }
}

void LoadPackFile(ZelScriptProcessor& processor)
{
    const String pack = processor.GetStringArgument(0);
    PackFileSystem* packs = PackFileSystem::GetInstance();
    // The null test comes first, so a missing pack system halts like a pack that cannot be cached.
    if (packs == nullptr || !packs->CachePackFile(pack.GetText()))
    {
        processor.Halt("The PackFile %s could not be loaded", pack.GetText());
    }
}

// clang-format off
constexpr ZelScriptNativeDeclaration FileFunctionTable[] = {
    {"CreateFile",   &CreateFile,   None, "s"},
    {"AppendFile",   &AppendFile,   None, "s s"},
    {"LoadPackFile", &LoadPackFile, None, "s"},
};
// clang-format on

} // namespace

// Both conditions must hold: "logs/run.txt" can pass, while "PakFiles/a.zip" is refused by the
// second test even where the first allows it. CreateFile and AppendFile ask this before they touch
// the file manager.
bool IsScriptWritablePath(const String& file)
{
    const char* text = file.GetText();
    return PCFileManager::IsPathAllowed(text) && !PCFileManager::IsPathWithin(text, PackFolder);
}

std::span<const ZelScriptNativeDeclaration> GetFileFunctions()
{
    return FileFunctionTable;
}

// Declares the same table that GetFileFunctions exposes, so a row added there reaches both.
void RegisterFileFunctions(ZelScriptFunctionContainer& functions)
{
    ZelScriptNativeDeclaration::DeclareAll(functions, FileFunctionTable);
}

} // namespace ScriptFunctions
} // namespace velmar
