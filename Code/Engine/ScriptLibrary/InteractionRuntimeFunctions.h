// InteractionRuntimeFunctions: the interaction family's rows that start,
// stop and update interactions and read and change their pages and
// controls. The family's table (InteractionFunctions.cpp) merges them at
// their places in its order.
//
// Interaction handles are looked up as interactions (a bad one halts as in
// the entity family); page, control and label names match byte for byte.
// A page, control or label that names nothing on the interaction, or a
// control whose page window is not built: a query gives 0 or the empty text,
// and an action halts naming the native and the missing name
// ("SetInteractionPageEnable: interaction talk has no page Start"), since
// the script would otherwise go on believing it had changed the dialogue.
// StartInteraction changes the player's state or control whichever entity
// the interaction is with, so without a player it halts as well.
//
//     const std::vector<ZelScriptNativeDeclaration> rows =
//         MergeInNativeOrder({InteractionTable, GetInteractionRuntimeRows()});
#pragma once

#include "Script/ZelScriptNativeDeclaration.h"

#include <span>

namespace velmar
{
namespace ScriptFunctions
{

// The interaction rows, in the family's order.
std::span<const ZelScriptNativeDeclaration> GetInteractionRuntimeRows();

} // namespace ScriptFunctions
} // namespace velmar
