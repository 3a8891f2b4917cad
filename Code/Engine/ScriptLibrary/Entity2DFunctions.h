// Entity2DFunctions: the entity-2D family of natives, registered seventh:
// scripts create, find, release and arrange the 2D entities of the
// interface, switch them on and off, give them scripts, size, place, turn,
// move and scale them (Entity2DFunctions.cpp); colour them, set their
// flags, texts and numbers, read the mouse over them, and make sprites and
// dialog-box definitions for them (Entity2DAppearanceFunctions.cpp).
//
// 2D entities are named by handles of kind Entity2D, shared by every 2D
// class; a row that needs a class tests the entity's kind bits and halts
// with "Resource is not of the correct type" for another class. Angles are
// degrees in scripts and radians in the entities.
//
// Ownership. CreateEntity2D and CreateSprite2D hand the script the
// reference the object was created with, and ReleaseEntity2D and
// ReleaseSprite2D give back that one and no other: the engine's objects
// (names beginning with "_" or "+", the world's 2D root, "_DefaultSprite"),
// those that files made and those released already are refused with a
// warning, since giving back a reference that another holder owns would
// free what that holder still points to. An object that outlives the
// script's release (a parent or a sprite entity still holds it) leaves the
// world's resource group, whose release would otherwise give back the
// script's reference a second time.
//
//     ScriptFunctions::RegisterEntity2DFunctions(system.GetFunctions());
#pragma once

#include "Script/ZelScriptNativeDeclaration.h"

#include <span>

namespace velmar
{

class ZelScriptFunctionContainer;

namespace ScriptFunctions
{

// The rows of the family, in registration order.
std::span<const ZelScriptNativeDeclaration> GetEntity2DFunctions();

void RegisterEntity2DFunctions(ZelScriptFunctionContainer& functions);

} // namespace ScriptFunctions
} // namespace velmar
