// WorldFunctions: the world family of natives, registered eleventh: scripts
// replace, spawn and leave worlds, choose the camera, spawn particles, load
// further scene graphs into the running world, colour and fade its overlay,
// light it, drive its text entry and the virtual 2D coordinates, pick
// entities under a screen point, open addresses and documents, and play
// Flash movies (WorldControlFunctions.cpp); and they create, fill, write,
// read, list and release the save games in "SaveGames/", which outlive the
// worlds that made them (SaveGameFunctions.cpp).
//
// The two files' rows are merged into the family's one order (NativeOrder.h).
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

// The save-game rows and the others, each in the family's order.
std::span<const ZelScriptNativeDeclaration> GetSaveGameRows();
std::span<const ZelScriptNativeDeclaration> GetWorldControlRows();

} // namespace ScriptFunctions
} // namespace velmar
