// HUDFunctions: the player's HUD, inventory, item-action and radar natives
// (see HUDFunctions.h).
#include "ScriptLibrary/HUDFunctions.h"
#include "ScriptLibrary/NativeArguments.h"

#include "Foundation/LogFile.h"
#include "Foundation/String.h"
#include "Foundation/Variable.h"
#include "Script/ZelScriptProcessor.h"
#include "ScriptLibrary/EntityFunctionSupport.h"
#include "ScriptLibrary/FloatArrayArguments.h"
#include "ScriptLibrary/ResourceFunctions.h"
#include "ScriptLibrary/ShellCommand.h"
#include "World/FSM.h"
#include "World/Interface/Entity2D.h"
#include "World/Interface/Entity2DContainer.h"
#include "World/Interface/Sprite2D.h"
#include "World/Interface/SpriteEntity2D.h"
#include "World/InteractionEntity.h"
#include "World/NodeKinds.h"
#include "World/Player.h"
#include "World/RenderableEntity.h"

#include <cstdint>
#include <string>

namespace velmar
{
namespace ScriptFunctions
{

// Carries out script calls that concern the player's HUD, inventory and radar. Each row of the
// table at the end pairs a script name with a function, a result type and a parameter signature;
// the function reads its arguments from the processor by position, finds the player and calls the
// part of it concerned. Actions get the player from GetPlayerToAct, which has already halted the
// script when it gives null, so callers only have to leave. Pure queries ask Player::GetInstance
// themselves and answer 0 instead of halting. No state is kept here between calls.
Player* GetPlayerToAct(ZelScriptProcessor& processor)
{
    Player* player = Player::GetInstance();
    if (player == nullptr)
    {
        processor.Halt("%s: there is no player", NativeArguments::NativeName(processor));
    }
    return player;
}

namespace
{

using namespace NativeArguments;

// Short names for the result column of the table; None marks a native that gives the script no
// value.
constexpr VariableType Int = VariableType::Int;
constexpr VariableType Float = VariableType::Float;
constexpr VariableType None = VariableType::Undefined;

// ---- HUD --------------------------------------------------------------------------------

void OpenPlayerHUD(ZelScriptProcessor& processor)
{
    // A null player skips the body and needs no else branch: GetPlayerToAct has halted the script
    // by then. The other actions rely on the same pattern.
    if (Player* player = GetPlayerToAct(processor))
    {
        player->GetHUD().SetOpen(true);
    }
}

void ClosePlayerHUD(ZelScriptProcessor& processor)
{
    if (Player* player = GetPlayerToAct(processor))
    {
        player->GetHUD().SetOpen(false);
    }
}

void SetPlayerActionButton(ZelScriptProcessor& processor)
{
    if (Player* player = GetPlayerToAct(processor))
    {
        // The int serves as a flag: 0 hides the button, while 1, 5 or -1 shows it.
        player->GetHUD().SetActionButtonShown(IntAt(processor, 0) != 0);
    }
}

void IsPlayerActionButtonPressed(ZelScriptProcessor& processor)
{
    Player* player = Player::GetInstance();
    // The null test has to stay on the left of &&, which then skips the HUD call and leaves the
    // flag at 0 when there is no player.
    ReturnFlag(processor, player != nullptr && player->GetHUD().IsActionButtonPressed());
}

// ---- inventory --------------------------------------------------------------------------

void OpenInventory(ZelScriptProcessor& processor)
{
    if (Player* player = GetPlayerToAct(processor))
    {
        player->GetInventory().SetOpen(true, false);
    }
}

void CloseInventory(ZelScriptProcessor& processor)
{
    if (Player* player = GetPlayerToAct(processor))
    {
        player->GetInventory().SetOpen(false, false);
    }
}

// Parameter 0 as an interaction entity, shared by the two natives that change the inventory.
// Callers return at once on null, before they touch the player.
InteractionEntity* GetInteractionEntityParameter(ZelScriptProcessor& processor)
{
    return GetEntityOfKind<InteractionEntity>(processor, 0, EntityKind::Interaction);
}

// The state is looked for first: an entity that cannot be collected (an
// actor, or one whose machine is not built yet) stays out of the inventory
// instead of being listed while it still stands in the world.
void AddEntityToInventory(ZelScriptProcessor& processor)
{
    InteractionEntity* entity = GetInteractionEntityParameter(processor);
    if (entity == nullptr)
    {
        return;
    }
    // The machine may be null. That case and a machine without the state both leave collected null
    // and end in the halt below, so the ChangeState at the end is reached only with a valid
    // machine.
    FSM* machine = entity->GetStateMachine();
    FSMState* collected =
        machine != nullptr ? machine->FindState(InteractionEntity::CollectedStateName) : nullptr;
    if (collected == nullptr)
    {
        processor.Halt("AddEntityToInventory: %s has no %s state", entity->GetName().GetText(),
                       InteractionEntity::CollectedStateName);
        return;
    }
    // The player is looked up last, after the entity has passed its checks, so a bad entity is
    // reported as such even when there is no player either.
    Player* player = GetPlayerToAct(processor);
    // A refusal (no definition, a missing thumbnail, already listed) is
    // logged by the inventory; the entity then stays as it is.
    if (player != nullptr && player->GetInventory().AddEntity(entity))
    {
        // The state was found before the inventory was touched, so a listed entity cannot be left
        // uncollected for want of a state to change to.
        machine->ChangeState(collected);
    }
}

void RemoveEntityFromInventory(ZelScriptProcessor& processor)
{
    InteractionEntity* entity = GetInteractionEntityParameter(processor);
    // With a null entity the player is not looked up, which avoids a second halt over the first.
    // The one null test below then covers both failures.
    Player* player = entity != nullptr ? GetPlayerToAct(processor) : nullptr;
    if (player == nullptr)
    {
        return;
    }
    // The inventory's reference goes; the container's keeps the entity.
    player->GetInventory().RemoveEntity(entity);
    // Unlike in AddEntityToInventory, a missing machine or idle state is no error here: the entity
    // is still taken out, hidden and deactivated.
    if (FSM* machine = entity->GetStateMachine())
    {
        if (FSMState* idle = machine->FindState(InteractionEntity::IdleStateName))
        {
            machine->ChangeState(idle);
        }
    }
    // Written after the change to idle, so that whatever ChangeState itself does to these two
    // settings is overridden. The entity ends up neither drawn nor active; a script that wants it
    // back in the world has to switch it on itself.
    entity->SetRenderFlag(RenderableEntity::RenderFlagRender, false);
    entity->SetActive(false);
}

void IsEntityInInventory(ZelScriptProcessor& processor)
{
    // No particular kind is asked for, unlike in GetInteractionEntityParameter, so an entity of
    // another kind is simply looked up in the inventory.
    const Entity* entity = GetEntityParameter(processor, 0);
    if (entity == nullptr)
    {
        return;
    }
    const Player* player = Player::GetInstance();
    ReturnFlag(processor, player != nullptr && player->GetInventory().Contains(entity));
}

// The inventory's entity that the member names, as a handle; 0 without a
// player.
void ReturnInventoryEntity(ZelScriptProcessor& processor, Entity* Inventory::*member)
{
    // The member pointer lets one body serve three natives: with &Inventory::givenEntity, the
    // expression below reads GetInventory().givenEntity. Another entity field of Inventory needs
    // just a one-line native and a row.
    Player* player = Player::GetInstance();
    ReturnInt(processor, player != nullptr ? HandleOf(player->GetInventory().*member) : 0);
}

void GetInventoryGivenEntity(ZelScriptProcessor& processor)
{
    ReturnInventoryEntity(processor, &Inventory::givenEntity);
}

void GetInventoryDroppedEntity(ZelScriptProcessor& processor)
{
    ReturnInventoryEntity(processor, &Inventory::droppedEntity);
}

void GetInventoryDeletedEntity(ZelScriptProcessor& processor)
{
    ReturnInventoryEntity(processor, &Inventory::deletedEntity);
}

void IsInventoryOpen(ZelScriptProcessor& processor)
{
    const Player* player = Player::GetInstance();
    // Asked of the player itself, not through GetInventory() as in the neighbouring queries.
    ReturnFlag(processor, player != nullptr && player->IsInventoryOpen());
}

void GetCurrentInventoryEntity(ZelScriptProcessor& processor)
{
    const Player* player = Player::GetInstance();
    // The current entity comes from a method and not from a field, so ReturnInventoryEntity, which
    // takes a pointer to a data member, cannot serve here.
    ReturnInt(processor, player != nullptr ? HandleOf(player->GetInventory().GetCurrentEntity()) : 0);
}

// ---- the player's item requests -----------------------------------------------------------

void PlayerCollectInteractionEntity(ZelScriptProcessor& processor)
{
    // The result is not tested here: null too is passed on, and CollectInteractionEntity decides
    // what to do with it.
    Entity* entity = FindEntityParameter(processor, 0);
    if (Player* player = GetPlayerToAct(processor))
    {
        player->CollectInteractionEntity(entity);
    }
}

void PlayerGiveToInteractionEntity(ZelScriptProcessor& processor)
{
    // With no given entity (none is ever set) the player has nothing to hand
    // over and the inventory is left alone.
    if (Player* player = GetPlayerToAct(processor))
    {
        player->GiveToInteractionEntity();
    }
}

void PlayerDropInventoryEntity(ZelScriptProcessor& processor)
{
    Entity* entity = FindEntityParameter(processor, 0);
    // The point is one array argument, "f[3]" in the signature, so it sits at index 1 as a whole.
    // A failed read ends the native before the player is asked for anything, so no drop happens at
    // a half-read point.
    Vector3 point;
    if (!ReadVector3(processor, 1, point))
    {
        return;
    }
    if (Player* player = GetPlayerToAct(processor))
    {
        player->DropInventoryEntity(entity, point);
    }
}

// ---- radar ------------------------------------------------------------------------------

void InitialiseRadar(ZelScriptProcessor& processor)
{
    Player* player = GetPlayerToAct(processor);
    if (player == nullptr)
    {
        return;
    }
    // The name is checked before Create sees it, since Create loads from it. A refusal is only
    // logged, so the script runs on without a radar.
    const String name = TextAt(processor, 0);
    if (!IsContentName(name))
    {
        // The refused text may hold control bytes, so it goes through Printable before it reaches
        // the log. The temporary string lives until the call ends, which keeps its c_str() pointer
        // valid for that long.
        LogLine("Warning: InitialiseRadar(), the name %s leaves its folder and is not loaded\r\n",
                ShellCommand::Printable(name.GetText()).c_str());
        return;
    }
    // Failures are logged by the radar; the script goes on without one.
    player->GetRadar().Create(name);
}

// Makes a sprite named after the entity, gives it to the radar and returns the sprite's handle. An
// entity named Guard gets the pip Guard_RadarPip, so the name allows one pip per entity while that
// sprite exists, and two entities of the same name compete for it.
void AddRadarPip(ZelScriptProcessor& processor)
{
    Entity* entity = GetEntityParameter(processor, 0);
    Player* player = entity != nullptr ? GetPlayerToAct(processor) : nullptr;
    // May be null. The duplicate test is then skipped, no pip is created and the script receives
    // 0.
    Entity2DContainer* entities2D = Entity2DContainer::GetInstance();
    if (player == nullptr)
    {
        return;
    }
    const String pipName = entity->GetName() + "_RadarPip";
    if (entities2D != nullptr && entities2D->Exists(pipName))
    {
        LogLine("Warning: AddRadarPip(), a 2D entity named %s exists already; no pip is added\r\n",
                pipName.GetText());
        ReturnInt(processor, 0);
        return;
    }
    // The cast is not checked at run time. It holds because the class name passed to Create is the
    // type cast to, so the two have to be changed together.
    auto* pip = entities2D != nullptr
                    ? static_cast<SpriteEntity2D*>(entities2D->Create(pipName, "SpriteEntity2D"))
                    : nullptr;
    if (pip == nullptr)
    {
        // This branch logs nothing itself; the 0 in place of a handle is what tells the script
        // that it has no pip.
        ReturnInt(processor, 0);
        return;
    }
    // Sprite and alignment are set before AddPip, so the radar is handed a pip that is already set
    // up.
    pip->SetSprite(FindObjectParameter<Sprite2D>(processor, 1, ResourceType::Sprite2D));
    pip->SetAlignment(Entity2D::AlignCentre, Entity2D::AlignCentre);
    player->GetRadar().AddPip(pip, entity, IntAt(processor, 2));
    ReturnInt(processor, pip->GetHandle());
}

void SetRadarUpdateFrequency(ZelScriptProcessor& processor)
{
    if (Player* player = GetPlayerToAct(processor))
    {
        player->GetRadar().SetUpdateFrequency(FloatAt(processor, 0));
    }
}

void SetRadarWorldStep(ZelScriptProcessor& processor)
{
    Player* player = GetPlayerToAct(processor);
    const float step = FloatAt(processor, 0);
    if (player == nullptr)
    {
        return;
    }
    // Not above 0 (NaN included): the radar's scale is 1 / step.
    if (!(step > 0.0f))
    {
        // Reached for 0, -2 and NaN. The test is not written as step <= 0 because comparisons with
        // NaN are false, which would let it pass. A step of 0.5 goes through and means a scale of
        // 2.
        LogLine("Warning: SetRadarWorldStep(), the step %f is not above 0 and is ignored\r\n",
                static_cast<double>(step));
        return;
    }
    player->GetRadar().SetWorldStep(step);
}

void GetRadarWorldStep(ZelScriptProcessor& processor)
{
    Player* player = Player::GetInstance();
    // SetRadarWorldStep refuses 0, so a 0 read here is not a step that a script has set.
    ReturnFloat(processor, player != nullptr ? player->GetRadar().GetWorldStep() : 0.0f);
}

void SetRadarMaxDistance(ZelScriptProcessor& processor)
{
    if (Player* player = GetPlayerToAct(processor))
    {
        player->GetRadar().SetMaxDistance(FloatAt(processor, 0));
    }
}

void GetRadarMaxDistance(ZelScriptProcessor& processor)
{
    Player* player = Player::GetInstance();
    // A 0 can mean that there is no player or that the distance was set to 0, since
    // SetRadarMaxDistance passes its value on as given.
    ReturnFloat(processor, player != nullptr ? player->GetRadar().GetMaxDistance() : 0.0f);
}

void IsRadarPipTypeShown(ZelScriptProcessor& processor)
{
    Player* player = Player::GetInstance();
    ReturnFlag(processor, player != nullptr && player->GetRadar().IsPipTypeShown(IntAt(processor, 0)));
}

void ShowRadarPipType(ZelScriptProcessor& processor)
{
    if (Player* player = GetPlayerToAct(processor))
    {
        // Parameter 0 picks the pip type and parameter 1 is the flag: 0 hides that type, any other
        // number shows it.
        player->GetRadar().ShowPipType(IntAt(processor, 0), IntAt(processor, 1) != 0);
    }
}

// clang-format off
constexpr ZelScriptNativeDeclaration HUDRows[] = {
    {"OpenPlayerHUD",                  &OpenPlayerHUD,                  None,  ""},
    {"ClosePlayerHUD",                 &ClosePlayerHUD,                 None,  ""},
    {"OpenInventory",                  &OpenInventory,                  None,  ""},
    {"CloseInventory",                 &CloseInventory,                 None,  ""},
    {"SetPlayerActionButton",          &SetPlayerActionButton,          None,  "i"},
    {"IsPlayerActionButtonPressed",    &IsPlayerActionButtonPressed,    Int,   ""},
    {"AddEntityToInventory",           &AddEntityToInventory,           None,  "i"},
    {"RemoveEntityFromInventory",      &RemoveEntityFromInventory,      None,  "i"},
    {"IsEntityInInventory",            &IsEntityInInventory,            Int,   "i"},
    {"GetInventoryGivenEntity",        &GetInventoryGivenEntity,        Int,   ""},
    {"GetInventoryDroppedEntity",      &GetInventoryDroppedEntity,      Int,   ""},
    {"IsInventoryOpen",                &IsInventoryOpen,                Int,   ""},
    {"GetInventoryDeletedEntity",      &GetInventoryDeletedEntity,      Int,   ""},
    {"GetCurrentInventoryEntity",      &GetCurrentInventoryEntity,      Int,   ""},
    {"PlayerCollectInteractionEntity", &PlayerCollectInteractionEntity, None,  "i"},
    {"PlayerGiveToInteractionEntity",  &PlayerGiveToInteractionEntity,  None,  ""},
    {"PlayerDropInventoryEntity",      &PlayerDropInventoryEntity,      None,  "i f[3]"},
    {"InitialiseRadar",                &InitialiseRadar,                None,  "s"},
    {"AddRadarPip",                    &AddRadarPip,                    Int,   "i i i"},
    {"SetRadarUpdateFrequency",        &SetRadarUpdateFrequency,        None,  "f"},
    {"SetRadarWorldStep",              &SetRadarWorldStep,              None,  "f"},
    {"GetRadarWorldStep",              &GetRadarWorldStep,              Float, ""},
    {"SetRadarMaxDistance",            &SetRadarMaxDistance,            None,  "f"},
    {"GetRadarMaxDistance",            &GetRadarMaxDistance,            Float, ""},
    {"IsRadarPipTypeShown",            &IsRadarPipTypeShown,            Int,   "i"},
    {"ShowRadarPipType",               &ShowRadarPipType,               None,  "i i"},
};
// clang-format on

} // namespace

// The span views a table with static storage, so it stays valid for the whole run. A new native
// needs a row whose signature matches the positions its function reads: "i i i" means indices 0, 1
// and 2.
std::span<const ZelScriptNativeDeclaration> GetHUDRows()
{
    return HUDRows;
}

} // namespace ScriptFunctions
} // namespace velmar
