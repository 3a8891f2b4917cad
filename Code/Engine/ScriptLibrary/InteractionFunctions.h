// InteractionFunctions: the interaction family of natives, registered
// fourteenth: the switch that lets the keyboard drive the player, and the
// keyboard's action keys (SPACE, RETURN and A) that scripts poll to act; the
// rows that drive interactions live in InteractionRuntimeFunctions.cpp, the
// player's HUD, inventory and radar rows in HUDFunctions.cpp.
//
// The player is the newest living Player (Player::GetInstance). Without one
// GetPlayerControl gives 0 and SetPlayerControl halts naming itself, since
// the script would otherwise believe it had handed the keyboard to a player.
//
// The family's rows are merged into one table in the family's order
// (NativeOrder.h).
//
//     ScriptFunctions::RegisterInteractionFunctions(system.GetFunctions());
#pragma once

#include "Script/ZelScriptNativeDeclaration.h"

#include <span>

namespace velmar
{

class ZelScriptFunctionContainer;

namespace ScriptFunctions
{

// The rows of the family, in registration order.
std::span<const ZelScriptNativeDeclaration> GetInteractionFunctions();

void RegisterInteractionFunctions(ZelScriptFunctionContainer& functions);

} // namespace ScriptFunctions
} // namespace velmar
