// SaveGame: a named table of variables that scripts fill, write to disk,
// read back and query.
//
// The file is "SaveGames/" + name + ".txt" (the name may hold subfolders,
// such as a player's folder), a loose file that is never read from a pack.
// It is a definition file (ScriptParser) with one line per variable in
// ascending byte order of the names:
//
//     name <tab><tab> value CR LF
//
// an int as "%d", a float as "%f" (six decimals), a string between double
// quotes with \" \n \r \t for a double quote, line feed, carriage return and
// tab; a save game without variables is the two bytes CR LF. Reading adds
// the file's variables: a number with a '.' becomes a float, any other
// number an int, a string a string, anything else an empty string.
//
// Names are confined: a save-game name must be a relative name without a
// ".." component or control character (any other byte, Latin-1 letters
// included, is allowed), so the file stays inside "SaveGames/". A variable
// name must read back as the single word it is, or it is refused when the
// variable is created, since a file holding it could not be loaded.
//
// The save game is a Resource of kind SaveGame held by the SaveGameContainer;
// its variables are plain, never constant, and hold an int, a float or a
// string.
//
//     SaveGame* save = SaveGameContainer::GetInstance()->Create("Player1/Slot1", "");
//     save->CreateInt("score")->SetInt(VariableType::Int, 3);
//     if (!save->Save()) ...
#pragma once

#include "Foundation/LocalVariableContainer.h"
#include "Foundation/Resource.h"
#include "Foundation/String.h"
#include "Foundation/Variable.h"
#include "Foundation/VariableType.h"

namespace velmar
{

class SaveGame : public Resource
{
public:
    SaveGame();
    ~SaveGame() override;

    // A new variable of that name holding 0, 0.0 or "". Null when the save
    // game already holds the name (that variable stays unchanged) or when
    // the name cannot be read back (logged).
    Variable* CreateInt(const String& variableName);
    Variable* CreateFloat(const String& variableName);
    Variable* CreateString(const String& variableName);

    // The variable or null.
    Variable* GetVariable(const String& variableName) const;
    // Deletes every variable.
    void Clear();

    // Writes the whole file through a temporary file renamed over the old
    // one, creating missing folders; true when every byte was written. A
    // refused name is logged; a failed write logs only the file manager's
    // own message, and the old file stays as it was.
    bool Save();
    // Adds the variables of the file. Stops with a logged error at the first
    // bad line or at a name already held; the variables read before it stay.
    bool Load();

    // "SaveGames/" + name + ".txt".
    String GetPath() const;
    const LocalVariableContainer& GetVariables() const { return variables; }

    // A save-game name that keeps its file inside "SaveGames/".
    static bool IsAllowedName(const char* saveName);
    // A variable name that reads back from a save-game line as itself.
    static bool IsStorableVariableName(const char* variableName);

private:
    Variable* Create(const String& variableName, VariableType kind, const char* operation);
    // The file's text, as Save writes it.
    String BuildText() const;

    LocalVariableContainer variables;
};

} // namespace velmar
