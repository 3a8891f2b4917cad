// WorldFunctions: the world family of natives, registered eleventh. Of its
// rows, those of the save games exist (SaveGameFunctions.cpp): scripts
// create, fill, write, read, list and release the save games in
// "SaveGames/", which outlive the worlds that made them.
//
// The family registers the rows whose parts exist, each at its place in
// the family's order (NativeOrder.h): the world requests, the overlay, the
// particles, the text input, the virtual display, the picking and the
// Flash rows join when their parts are built.
//
//     ScriptFunctions::RegisterWorldFunctions(system.GetFunctions());
#pragma once

#include "Script/ZelScriptNativeDeclaration.h"

#include <span>

namespace velmar
{

class ZelScriptFunctionContainer;

namespace ScriptFunctions
{

// The rows of the family, in registration order.
std::span<const ZelScriptNativeDeclaration> GetWorldFunctions();

void RegisterWorldFunctions(ZelScriptFunctionContainer& functions);

// The save-game rows, in the family's order.
std::span<const ZelScriptNativeDeclaration> GetSaveGameRows();

} // namespace ScriptFunctions
} // namespace velmar
