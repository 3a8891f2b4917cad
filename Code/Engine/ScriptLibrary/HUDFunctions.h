// HUDFunctions: the interaction family's rows for what belongs to the
// player's interface: its HUD (the inventory and action buttons), its
// inventory and the collect, give and drop requests, and its radar. The
// family's table (InteractionFunctions.cpp) merges these rows at their
// places in its order.
//
// Every row acts on the player (Player::GetInstance) and the HUD, inventory
// or radar it owns. Without a player, a query gives 0 and an action halts
// naming the native ("OpenInventory: there is no player"), since the script
// would otherwise go on believing it had changed the player's interface.
// Handles are checked first: a bad one halts as in the entity family.
//
// AddEntityToInventory needs an entity with a "Collected" state (actors have
// none) and halts naming the entity otherwise, before anything changes; the
// entity is collected (and hidden) only when the inventory took it.
// InitialiseRadar takes a content name (relative, without "..", drive,
// colon or control byte) and loads one radar window: a second call, like a
// refused name, logs a warning and changes nothing. AddRadarPip whose pip
// name a 2D entity has already makes no second one: it warns and gives 0.
// SetRadarWorldStep ignores a step that is not above 0, with a warning,
// since the radar divides by it.
//
//     const std::vector<ZelScriptNativeDeclaration> rows =
//         MergeInNativeOrder({InteractionTable, GetHUDRows()});
#pragma once

#include "Script/ZelScriptNativeDeclaration.h"

#include <span>

namespace velmar
{

class Player;
class ZelScriptProcessor;

namespace ScriptFunctions
{

// The HUD, inventory, item-action and radar rows, in the family's order.
std::span<const ZelScriptNativeDeclaration> GetHUDRows();

// The player an action of the family works on; null after the halt that
// names the native. The interaction rows act on it too.
Player* GetPlayerToAct(ZelScriptProcessor& processor);

} // namespace ScriptFunctions
} // namespace velmar
