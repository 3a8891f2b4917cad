// EntityFunctions: the entity family of natives, registered eighth: scripts
// create, find, release and arrange the 3D entities of the running world,
// set their state, collision geometry and collision watches
// (EntityFunctions.cpp), place and move them (EntityTransformFunctions.cpp),
// give them models, render flags, lenses and billboards, and build splines
// (EntityModelFunctions.cpp), and drive the characters: actors' clips,
// heads and speeds, NPCs' walks and turns, the player's turn and the links
// of interaction entities to their partners (EntityCharacterFunctions.cpp).
//
// Entities are named by handles of kind Entity, shared by every 3D class; a
// row that needs a class tests the entity's kind bits and halts with
// "Resource is not of the correct type" for another class. Angles are
// degrees in scripts and radians in the entities. Queries about what is not
// there (an index past the entities, a camera that follows nothing, an
// entity without a state machine) give 0 or the empty text; actions on it
// halt the script with a message that names what is missing.
//
// Ownership. CreateEntity hands the script the reference the entity was
// created with, and ReleaseEntity gives back that one and no other: the
// engine's entities (names beginning with "_" or "+", the world's roots),
// entities that scene graphs made and entities released already are
// refused with a warning, since giving back a reference that another holder
// owns would free what that holder still points to. An entity that outlives
// the script's release (a parent or a camera still holds it) leaves the
// world's resource group, whose release would otherwise give back the
// script's reference a second time.
//
// The rows of the family's source files are merged into one table in the
// family's order (NativeOrder.h).
//
//     ScriptFunctions::RegisterEntityFunctions(system.GetFunctions());
#pragma once

#include "Script/ZelScriptNativeDeclaration.h"

#include <span>

namespace velmar
{

class ZelScriptFunctionContainer;

namespace ScriptFunctions
{

// The rows of the family, in registration order.
std::span<const ZelScriptNativeDeclaration> GetEntityFunctions();

void RegisterEntityFunctions(ZelScriptFunctionContainer& functions);

} // namespace ScriptFunctions
} // namespace velmar
