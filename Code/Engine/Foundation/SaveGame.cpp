// SaveGame: writing and reading one save-game file. See SaveGame.h.
#include "Foundation/SaveGame.h"

#include "Foundation/FileManager.h"
#include "Foundation/LogFile.h"
#include "Foundation/PCFileManager.h"
#include "Foundation/ScriptNode.h"
#include "Foundation/ScriptParser.h"
#include "Foundation/ScriptToken.h"

#include <cerrno>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace velmar
{

namespace
{

const char* const Folder = "SaveGames/";
const char* const Extension = ".txt";

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// The escapes the definition-file reader applies inside a quoted token, so
// that a player's text reads back unchanged and stays on its one line. The
// reader has no escape for a backslash itself: a backslash of the player's
// own before n, r or t reads back as that escape (a line feed, carriage
// return or tab), and nothing written here can tell the two apart, so it is
// written as it is. Before a double quote it is harmless (the quote is
// escaped, and the reader keeps a backslash before a backslash), and so is
// one at the very end (the token then ends at the line's end, quote and all).
void AppendQuoted(std::string& out, const char* text)
{
    out.push_back('"');
    for (const char* c = text; *c != 0; ++c)
    {
        switch (*c)
        {
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out.push_back(*c);
            break;
        }
    }
    out.push_back('"');
}

// Creates the folders of path that are missing, each checked against the
// write policy first. A component matched case-insensitively to an existing
// folder is used as it is on disk.
bool CreateFolders(const std::string& path)
{
    for (size_t i = 0; i < path.size(); ++i)
    {
        if (!IsSeparator(path[i]) || i == 0 || IsSeparator(path[i - 1]))
        {
            continue;
        }
        const std::string prefix = path.substr(0, i);
        const std::string resolved = PCFileManager::ResolvePath(prefix.c_str());
        struct stat info;
        if (stat(resolved.c_str(), &info) == 0)
        {
            if (!S_ISDIR(info.st_mode))
            {
                return false;
            }
            continue;
        }
        if (!PCFileManager::IsPathAllowed(prefix.c_str()) || (mkdir(resolved.c_str(), 0777) != 0 && errno != EEXIST))
        {
            return false;
        }
    }
    return true;
}

} // namespace

SaveGame::SaveGame() : Resource(ResourceType::SaveGame) {}

SaveGame::~SaveGame() = default;

bool SaveGame::IsAllowedName(const char* saveName)
{
    if (saveName == nullptr || saveName[0] == 0 || IsSeparator(saveName[std::char_traits<char>::length(saveName) - 1]))
    {
        return false;
    }
    return PCFileManager::IsRelativeName(saveName);
}

bool SaveGame::IsStorableVariableName(const char* variableName)
{
    if (variableName == nullptr || variableName[0] == 0 || variableName[0] == '{' || variableName[0] == '}')
    {
        return false;
    }
    // Read the line back the way Load will: the name must come out as one
    // word, and the value after it as a token of its own.
    std::string line = variableName;
    line += "\t\t0";
    std::vector<ScriptToken> tokens;
    ScriptParser::TokenizeLine(line.c_str(), tokens);
    return tokens.size() == 2 && tokens[0].kind == ScriptTokenType::Word && tokens[0].text == variableName &&
           tokens[1].kind == ScriptTokenType::Number;
}

String SaveGame::GetPath() const
{
    String path(Folder);
    path.Append(GetName().GetText());
    path.Append(Extension);
    return path;
}

Variable* SaveGame::Create(const String& variableName, VariableType kind, const char* operation)
{
    if (variables.Exists(variableName))
    {
        return nullptr;
    }
    if (!IsStorableVariableName(variableName.GetText()))
    {
        LogLine("Error: SaveGame::%s(), illegal variable name %s in save game %s\r\n", operation,
                variableName.GetText(), GetName().GetText());
        return nullptr;
    }
    Variable* variable = variables.Create(variableName, "Variable");
    if (variable == nullptr)
    {
        return nullptr;
    }
    switch (kind)
    {
    case VariableType::Float:
        variable->SetFloat(VariableType::Float, 0.0f);
        break;
    case VariableType::String:
        variable->SetText(VariableType::String, "");
        break;
    default:
        variable->SetInt(VariableType::Int, 0);
        break;
    }
    return variable;
}

Variable* SaveGame::CreateInt(const String& variableName)
{
    return Create(variableName, VariableType::Int, "CreateInt");
}

Variable* SaveGame::CreateFloat(const String& variableName)
{
    return Create(variableName, VariableType::Float, "CreateFloat");
}

Variable* SaveGame::CreateString(const String& variableName)
{
    return Create(variableName, VariableType::String, "CreateString");
}

Variable* SaveGame::GetVariable(const String& variableName) const
{
    return variables.Get(variableName);
}

void SaveGame::Clear()
{
    variables.DeleteAll();
}

String SaveGame::BuildText() const
{
    std::string text;
    // The container's map is in byte order of the names, the file's order.
    for (const auto& entry : variables.GetResources())
    {
        const Variable& variable = *entry.second;
        text += entry.first.GetText();
        text += "\t\t";
        switch (variable.GetKind())
        {
        case VariableType::String:
        case VariableType::Undefined:
            AppendQuoted(text, variable.GetText());
            break;
        default:
            // int "%d", float "%f". A float that is no finite number prints
            // as a word and reads back as an empty string.
            text += variable.ToString().GetText();
            break;
        }
        text += "\r\n";
    }
    if (text.empty())
    {
        text = "\r\n";
    }
    String result;
    result.Assign(text.c_str(), static_cast<uint32_t>(text.size()));
    return result;
}

bool SaveGame::Save()
{
    const String path = GetPath();
    if (!IsAllowedName(GetName().GetText()))
    {
        LogLine("Error: SaveGame::Save(), illegal save game name %s\r\n", GetName().GetText());
        return false;
    }
    FileManager* files = FileManager::GetInstance();
    if (files == nullptr)
    {
        return false;
    }
    const String text = BuildText();
    // A folder that cannot be made fails the write below with the file
    // manager's own message.
    CreateFolders(path.GetText());
    return files->Save(path.GetText(), text.GetText(), text.Length()) == text.Length();
}

bool SaveGame::Load()
{
    const String path = GetPath();
    if (!IsAllowedName(GetName().GetText()))
    {
        LogLine("Error: SaveGame::Load(), illegal save game name %s\r\n", GetName().GetText());
        return false;
    }
    LogLine("Loading Save Game file %s\r\n", path.GetText());

    // Save games are loose files: a pack's copy must never stand in for one.
    ScriptParser parser;
    PCFileManager* files = PCFileManager::GetPCInstance();
    const bool packsWereOn = files != nullptr && files->IsPackEnabled();
    if (files != nullptr)
    {
        files->SetPackEnabled(false);
    }
    const bool parsed = parser.Load(path.GetText());
    if (files != nullptr)
    {
        files->SetPackEnabled(packsWereOn);
    }
    if (!parsed)
    {
        LogLine("Error: SaveGame::Load(), couldn't load %s\r\n", path.GetText());
        LogLine("Error: %s", parser.GetErrorText().GetText());
        return false;
    }

    for (const ScriptNode* node = parser.GetRoot(); node != nullptr; node = node->GetNextSibling())
    {
        const int line = node->GetLine() + 1;
        if (node->IsComment(0))
        {
            continue;
        }
        if (!node->IsWord(0))
        {
            LogLine("Error: SaveGame::Load(), illegal command in file %s, line %d\r\n", path.GetText(), line);
            return false;
        }
        if (node->GetTokenCount() != 2)
        {
            LogLine("Error: SaveGame::Load(), illegal variable definition in file %s, line %d\r\n", path.GetText(),
                    line);
            return false;
        }
        const String variableName = node->GetWord(0);
        // A name that Save could not write back as itself (a word holding a
        // quote, say) would turn the file into other variables on the next
        // save; such a line is as bad as any other.
        if (!IsStorableVariableName(variableName.GetText()))
        {
            LogLine("Error: SaveGame::Load(), illegal variable name %s in file %s, line %d\r\n",
                    variableName.GetText(), path.GetText(), line);
            return false;
        }
        if (variables.Exists(variableName))
        {
            LogLine("Error: SaveGame::Load(), The variable %s is already defined in file %s, line %d\r\n",
                    variableName.GetText(), path.GetText(), line);
            return false;
        }
        Variable* variable = variables.Create(variableName, "Variable");
        if (variable == nullptr)
        {
            return false;
        }
        variable->SetConstant(false);
        if (node->IsNumber(1))
        {
            if (node->GetText(1).Find(".") >= 0)
            {
                variable->SetFloat(VariableType::Float, node->GetFloat(1));
            }
            else
            {
                variable->SetInt(VariableType::Int, node->GetInt(1));
            }
        }
        else if (node->IsString(1))
        {
            variable->SetText(VariableType::String, node->GetString(1).GetText());
        }
        else
        {
            variable->SetText(VariableType::String, "");
        }
    }
    return true;
}

} // namespace velmar
