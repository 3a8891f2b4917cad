// InteractionFunctions: the player-control and action-key natives and the
// family's registration table.
#include "ScriptLibrary/InteractionFunctions.h"
#include "ScriptLibrary/NativeArguments.h"

#include "Foundation/KeyNames.h"
#include "Foundation/Variable.h"
#include "ScriptLibrary/FamilyRows.h"
#include "ScriptLibrary/HUDFunctions.h"
#include "ScriptLibrary/InteractionRuntimeFunctions.h"
#include "Platform/InputManager.h"
#include "Platform/Keyboard.h"
#include "Script/ZelScriptProcessor.h"
#include "World/Player.h"

#include <cstdint>
#include <vector>

namespace velmar
{
namespace ScriptFunctions
{
namespace
{

using namespace NativeArguments;

// Lets scripts poll the action keys and switch the player's keyboard control, and assembles the
// whole interaction family. The natives here fill a small table of their own;
// GetInteractionFunctions merges it with the runtime and HUD rows, and registration declares the
// merged result.
constexpr VariableType Int = VariableType::Int;
constexpr VariableType None = VariableType::Undefined;

// ---- action keys ----------------------------------------------------------------------

void IsActionButtonHeld(ZelScriptProcessor& processor)
{
    const Keyboard* keyboard = InputManager::CurrentKeyboard();
    ReturnFlag(processor, keyboard != nullptr && (keyboard->IsKeyDown(KeyCode::Space) ||
                                                  keyboard->IsKeyDown(KeyCode::Return) ||
                                                  keyboard->IsKeyDown(KeyCode::A)));
}

// SPACE and RETURN count in the frame they go down, A for as long as it is
// held: the player has always answered A so, and content may lean on it.
void WasActionButtonPressed(ZelScriptProcessor& processor)
{
    const Keyboard* keyboard = InputManager::CurrentKeyboard();
    // With SPACE held for three frames this gives 1, 0, 0, where IsActionButtonHeld gives 1, 1, 1.
    // With A held, both give 1, 1, 1.
    ReturnFlag(processor, keyboard != nullptr && (keyboard->WasKeyPressed(KeyCode::Space) ||
                                                  keyboard->WasKeyPressed(KeyCode::Return) ||
                                                  keyboard->IsKeyDown(KeyCode::A)));
}

// ---- player control -------------------------------------------------------------------

void SetPlayerControl(ZelScriptProcessor& processor)
{
    Player* player = Player::GetInstance();
    if (player == nullptr)
    {
        processor.Halt("SetPlayerControl: there is no player to control");
        return;
    }
    player->SetInputEnabled(FlagAt(processor, 0));
}

void GetPlayerControl(ZelScriptProcessor& processor)
{
    const Player* player = Player::GetInstance();
    // A 0 means either that control is switched off or that there is no player; the script cannot
    // tell the two apart.
    ReturnFlag(processor, player != nullptr && player->IsInputEnabled());
}

// clang-format off
constexpr ZelScriptNativeDeclaration InteractionFunctionTable[] = {
    {"IsActionButtonHeld",     &IsActionButtonHeld,     Int,  ""},
    {"WasActionButtonPressed", &WasActionButtonPressed, Int,  ""},
    {"SetPlayerControl",       &SetPlayerControl,       None, "i"},
    {"GetPlayerControl",       &GetPlayerControl,       Int,  ""},
};
// clang-format on

} // namespace

// The merge runs on the first call and its result is kept. The vector has to be static, since the
// returned span only points into it and would dangle if the vector died with the call. A row added
// to one of the three sources is picked up here without further change.
std::span<const ZelScriptNativeDeclaration> GetInteractionFunctions()
{
    static const std::vector<ZelScriptNativeDeclaration> rows = MergeInNativeOrder(
        {GetInteractionRuntimeRows(), std::span<const ZelScriptNativeDeclaration>(InteractionFunctionTable),
         GetHUDRows()});
    return rows;
}

void RegisterInteractionFunctions(ZelScriptFunctionContainer& functions)
{
    // Goes through GetInteractionFunctions and not the local table, which holds only four of the
    // family's rows.
    ZelScriptNativeDeclaration::DeclareAll(functions, GetInteractionFunctions());
}

} // namespace ScriptFunctions
} // namespace velmar
