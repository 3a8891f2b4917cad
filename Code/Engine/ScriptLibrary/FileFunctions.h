// FileFunctions: the file family of natives, registered thirteenth: a
// script makes a loose text file, appends lines to it and caches a mounted
// pack in memory.
//
// Script files are confined. The names come from scripts and from what a
// player types, so CreateFile and AppendFile write only where the file
// manager's write policy lets anything write (a relative path without "..",
// drive, colon or control byte that resolves inside the player's folder,
// through links; PCFileManager::IsPathAllowed) and never under "PakFiles",
// whose zip archives are unpacked at the next start. A refused name logs a
// warning naming it and halts the script with the native's own message;
// nothing is written.
//
// AppendFile writes the text and "\r\n" as they are, whatever their length
// ("%" has no meaning); CreateFile empties an existing loose file, whether
// or not a pack holds the same name.
//
//     ScriptFunctions::RegisterFileFunctions(system.GetFunctions());
#pragma once

#include "Script/ZelScriptNativeDeclaration.h"

#include <span>

namespace velmar
{

class String;
class ZelScriptFunctionContainer;

namespace ScriptFunctions
{

// The rows of the family, in registration order.
std::span<const ZelScriptNativeDeclaration> GetFileFunctions();

void RegisterFileFunctions(ZelScriptFunctionContainer& functions);

// The scripts' write policy above: true when a script may write the file.
bool IsScriptWritablePath(const String& file);

} // namespace ScriptFunctions
} // namespace velmar
