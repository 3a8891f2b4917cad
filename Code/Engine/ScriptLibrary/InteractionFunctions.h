// InteractionFunctions: the interaction family of natives, registered
// fourteenth: the switch that lets the keyboard drive the player, and the
// keyboard's action keys (SPACE, RETURN and A) that scripts poll to act; the
// player's HUD, inventory and radar rows live in HUDFunctions.cpp.
//
// The player is the newest living Player (Player::GetInstance). Without one
// GetPlayerControl gives 0 and SetPlayerControl halts naming itself, since
// the script would otherwise believe it had handed the keyboard to a player.
//
// The family registers the rows whose parts exist, each at its place in
// the family's order (NativeOrder.h): the interaction rows join when the
// interaction runtime does.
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
