// SaveGameFunctions: the world family's 14 save-game natives and their rows
// (see WorldFunctions.h).
//
// Names from scripts, and so from whatever a player typed, become paths
// below "SaveGames/": every name goes through the save games' own
// confinement (SaveGame::IsAllowedName: relative, no ".." component, no
// drive colon, no control byte) before anything is made or touched, and a
// refused name gives the row's failure result and an error line. A write
// that fails keeps the old file (the save game writes through a temporary
// file) and is logged; CreateSaveGame then answers 0 rather than a handle
// that looks like success.
//
// One save game per name: LoadSaveGame of a name that a live save game has
// reads the file into that one (when the file reads without error; the live
// one is left as it was otherwise) and answers its handle, since a second
// object of the name would stand outside the container's name map. Reading
// or setting a variable that the save game does not hold is warned about;
// the readers then answer 0, 0.0 or the empty text.
#include "ScriptLibrary/WorldFunctions.h"

#include "Foundation/LogFile.h"
#include "Foundation/ResourceType.h"
#include "Foundation/SaveGame.h"
#include "Foundation/SaveGameContainer.h"
#include "Foundation/String.h"
#include "Foundation/Variable.h"
#include "Script/ZelScriptFunction.h"
#include "Script/ZelScriptProcessor.h"
#include "ScriptLibrary/EntityFunctionSupport.h"
#include "ScriptLibrary/NativeArguments.h"

#include <algorithm>
#include <cstdint>

namespace velmar
{
namespace ScriptFunctions
{

using namespace NativeArguments;

namespace
{

constexpr VariableType Int = VariableType::Int;
constexpr VariableType Float = VariableType::Float;
constexpr VariableType Text = VariableType::String;
constexpr VariableType None = VariableType::Undefined;

SaveGame* GetSaveGameParameter(ZelScriptProcessor& processor)
{
    return GetObjectParameter<SaveGame>(processor, 0, ResourceType::SaveGame);
}

// The name when the save games may use it; otherwise logged.
bool IsConfinedName(const String& name, const char* operation)
{
    if (SaveGame::IsAllowedName(name.GetText()))
    {
        return true;
    }
    LogLine("Error: %s(), illegal save game name %s\r\n", operation, name.GetText());
    return false;
}

// The named variable of the save game of parameter 0, or null after the
// halt (a bad handle) or the warning (no such variable).
Variable* GetSavedVariable(ZelScriptProcessor& processor, const char* operation)
{
    SaveGame* save = GetSaveGameParameter(processor);
    if (save == nullptr)
    {
        return nullptr;
    }
    const String variableName = TextAt(processor, 1);
    Variable* variable = save->GetVariable(variableName);
    if (variable == nullptr)
    {
        LogLine("Warning: %s(), save game %s holds no variable %s\r\n", operation, save->GetName().GetText(),
                variableName.GetText());
    }
    return variable;
}

// Replaces the variables of save with those of source, kind and value.
void TakeVariables(SaveGame& save, const SaveGame& source)
{
    save.Clear();
    for (const auto& entry : source.GetVariables().GetResources())
    {
        const Variable& value = *entry.second;
        switch (value.GetKind())
        {
        case VariableType::Float:
            if (Variable* copy = save.CreateFloat(entry.first))
            {
                copy->SetFloat(Float, value.GetFloat());
            }
            break;
        case VariableType::Int:
            if (Variable* copy = save.CreateInt(entry.first))
            {
                copy->SetInt(Int, value.GetNumber());
            }
            break;
        default:
            if (Variable* copy = save.CreateString(entry.first))
            {
                copy->SetText(Text, value.GetText());
            }
            break;
        }
    }
}

// ---- the save games -----------------------------------------------------------------

void CreateSaveGame(ZelScriptProcessor& processor)
{
    ReturnInt(processor, 0);
    const String name = TextAt(processor, 0);
    SaveGameContainer* saves = SaveGameContainer::GetInstance();
    if (saves == nullptr || !IsConfinedName(name, "CreateSaveGame"))
    {
        return;
    }
    SaveGame* save = nullptr;
    const bool existed = saves->Exists(name);
    if (existed)
    {
        // The reference goes back at once: the script holds the one it had.
        save = saves->Acquire(name);
        saves->Release(save);
        save->Clear();
    }
    else
    {
        save = saves->Create(name, String());
    }
    if (save == nullptr)
    {
        return;
    }
    if (!save->Save())
    {
        LogLine("Error: CreateSaveGame(), couldn't write %s\r\n", save->GetPath().GetText());
        if (!existed)
        {
            saves->Release(save);
        }
        return;
    }
    ReturnInt(processor, save->GetHandle());
}

void ReleaseSaveGame(ZelScriptProcessor& processor)
{
    SaveGame* save = GetSaveGameParameter(processor);
    if (SaveGameContainer* saves = SaveGameContainer::GetInstance(); save != nullptr && saves != nullptr)
    {
        saves->Release(save);
    }
}

void LoadSaveGame(ZelScriptProcessor& processor)
{
    ReturnInt(processor, 0);
    const String name = TextAt(processor, 0);
    SaveGameContainer* saves = SaveGameContainer::GetInstance();
    if (saves == nullptr || !IsConfinedName(name, "LoadSaveGame"))
    {
        return;
    }
    if (SaveGame* live = saves->Get(name))
    {
        SaveGame read;
        read.SetName(name);
        if (read.Load())
        {
            TakeVariables(*live, read);
            ReturnInt(processor, live->GetHandle());
        }
        return;
    }
    SaveGame* save = saves->Create(name, String());
    if (save == nullptr)
    {
        return;
    }
    if (!save->Load())
    {
        saves->Release(save);
        return;
    }
    ReturnInt(processor, save->GetHandle());
}

void WriteSaveGame(ZelScriptProcessor& processor)
{
    SaveGame* save = GetSaveGameParameter(processor);
    if (save != nullptr && !save->Save())
    {
        LogLine("Error: WriteSaveGame(), couldn't write %s\r\n", save->GetPath().GetText());
    }
}

// ---- variables ------------------------------------------------------------------------

// A name that the save game holds already keeps its variable; one that
// could not be read back from the file is logged by the save game.
template <class Add>
void AddSaveGameVariable(ZelScriptProcessor& processor, Add add)
{
    if (SaveGame* save = GetSaveGameParameter(processor))
    {
        add(*save, TextAt(processor, 1));
    }
}

void AddSaveGameInteger(ZelScriptProcessor& processor)
{
    AddSaveGameVariable(processor, [](SaveGame& save, const String& name) { save.CreateInt(name); });
}

void AddSaveGameFloat(ZelScriptProcessor& processor)
{
    AddSaveGameVariable(processor, [](SaveGame& save, const String& name) { save.CreateFloat(name); });
}

void AddSaveGameString(ZelScriptProcessor& processor)
{
    AddSaveGameVariable(processor, [](SaveGame& save, const String& name) { save.CreateString(name); });
}

// The setters convert the value to the variable's own kind.
void SetSaveGameInteger(ZelScriptProcessor& processor)
{
    if (Variable* variable = GetSavedVariable(processor, "SetSaveGameInteger"))
    {
        variable->SetInt(variable->GetKind(), IntAt(processor, 2));
    }
}

void SetSaveGameFloat(ZelScriptProcessor& processor)
{
    if (Variable* variable = GetSavedVariable(processor, "SetSaveGameFloat"))
    {
        variable->SetFloat(variable->GetKind(), FloatAt(processor, 2));
    }
}

void SetSaveGameString(ZelScriptProcessor& processor)
{
    if (Variable* variable = GetSavedVariable(processor, "SetSaveGameString"))
    {
        variable->SetString(variable->GetKind(), TextAt(processor, 2));
    }
}

void GetSaveGameInteger(ZelScriptProcessor& processor)
{
    const Variable* variable = GetSavedVariable(processor, "GetSaveGameInteger");
    ReturnInt(processor, variable != nullptr ? variable->GetNumber() : 0);
}

void GetSaveGameFloat(ZelScriptProcessor& processor)
{
    const Variable* variable = GetSavedVariable(processor, "GetSaveGameFloat");
    ReturnFloat(processor, variable != nullptr ? variable->GetFloat() : 0.0f);
}

void GetSaveGameString(ZelScriptProcessor& processor)
{
    const Variable* variable = GetSavedVariable(processor, "GetSaveGameString");
    ReturnText(processor, variable != nullptr ? variable->ToString() : String());
}

// ---- listing ------------------------------------------------------------------------------

// Writes the names into the array of parameter 1, at most maximum of them
// and never past the array's end; the result is how many were written.
void GetSaveGameFileList(ZelScriptProcessor& processor)
{
    const String folder = TextAt(processor, 0);
    const int32_t maximum = IntAt(processor, 2);
    SaveGameContainer* saves = SaveGameContainer::GetInstance();
    int32_t written = 0;
    if (saves != nullptr && maximum > 0)
    {
        saves->ListSaveGames(folder);
        const std::vector<String>& names = saves->GetSaveGameNames();
        const int32_t count = std::min(maximum, static_cast<int32_t>(std::min<size_t>(names.size(), INT32_MAX)));
        Variable& array = processor.GetParameter(1);
        for (; written < count; ++written)
        {
            Variable* element = processor.GetArrayElement(array, written);
            if (element == nullptr)
            {
                break;
            }
            element->SetString(Text, names[static_cast<size_t>(written)]);
        }
    }
    ReturnInt(processor, written);
}

// clang-format off
constexpr ZelScriptNativeDeclaration SaveGameTable[] = {
    {"CreateSaveGame",       &CreateSaveGame,       Int,    "s"},
    {"ReleaseSaveGame",      &ReleaseSaveGame,      None,   "i"},
    {"LoadSaveGame",         &LoadSaveGame,         Int,    "s"},
    {"WriteSaveGame",        &WriteSaveGame,        None,   "i"},
    {"AddSaveGameInteger",   &AddSaveGameInteger,   None,   "i s"},
    {"AddSaveGameFloat",     &AddSaveGameFloat,     None,   "i s"},
    {"AddSaveGameString",    &AddSaveGameString,    None,   "i s"},
    {"SetSaveGameInteger",   &SetSaveGameInteger,   None,   "i s i"},
    {"SetSaveGameFloat",     &SetSaveGameFloat,     None,   "i s f"},
    {"SetSaveGameString",    &SetSaveGameString,    None,   "i s s"},
    {"GetSaveGameInteger",   &GetSaveGameInteger,   Int,    "i s"},
    {"GetSaveGameFloat",     &GetSaveGameFloat,     Float,  "i s"},
    {"GetSaveGameString",    &GetSaveGameString,    Text,   "i s"},
    {"GetSaveGameFileList",  &GetSaveGameFileList,  Int,    "s a[] i"},
};
// clang-format on

} // namespace

std::span<const ZelScriptNativeDeclaration> GetSaveGameRows()
{
    return SaveGameTable;
}

} // namespace ScriptFunctions
} // namespace velmar
