// PlayerHUD: binding, showing and the buttons' actions (see PlayerHUD.h).
#include "World/PlayerHUD.h"

#include "Foundation/MathUtil.h"
#include "Platform/InputManager.h"
#include "Platform/Keyboard.h"
#include "World/FSM.h"
#include "World/Interface/DialogBoxEntity2D.h"
#include "World/Interface/Entity2DKinds.h"
#include "World/Interface/WindowEntity2D.h"
#include "World/Inventory.h"
#include "World/NPC.h"
#include "World/NodeKinds.h"
#include "World/Player.h"
#include "World/PlayerInterface.h"

namespace velmar
{
namespace
{

// Puts two buttons on screen for the player and turns clicks and keys into opening the inventory
// or starting an interaction. Create has to come first: it records the player and loads a window
// for each button, and Update does nothing until a player is set. Update first settles which
// buttons show, then UpdateButtons acts on the input, with the inventory taking precedence over
// the interaction. An NPC's turn spans several frames: a press starts it through flags on the NPC,
// the player and the shared turnPending, and a later frame finds the turn done and starts the
// interaction.
constexpr const char* CreateOperation = "PlayerHUD::Create()";

// One button's window from its block of the HUD's scene; null after a
// logged error.
WindowEntity2D* LoadButtonWindow(const char* windowName, const String& scene, const char* block, bool loadResources,
                                 const char* buttonName, DialogBoxEntity2D*& button)
{
    WindowEntity2D* window = CreateInterfaceWindow(CreateOperation, windowName);
    if (window == nullptr)
    {
        return nullptr;
    }
    Entity2D* found = nullptr;
    // The button is looked up by name only after the load succeeds, since it comes from the scene
    // block loaded here.
    if (LoadInterfaceScene(CreateOperation, window, scene, String(block), loadResources))
    {
        found = FindInterfacePart(CreateOperation, buttonName, Entity2DKind::DialogBox, "DialogBoxEntity2D");
    }
    // Covers a failed load as well as a missing button. The window is given back and the caller's
    // button pointer is left unset, so a window is never returned without its button.
    if (found == nullptr)
    {
        ReleaseInterfaceWindow(window);
        return nullptr;
    }
    button = static_cast<DialogBoxEntity2D*>(found);
    return window;
}

} // namespace

PlayerHUD::~PlayerHUD()
{
    ReleaseWindows();
}

// The buttons carry no reference of their own here, so they are simply cleared together with the
// windows they belong to. Calling this again, or with only one window loaded, is harmless because
// null windows are skipped.
void PlayerHUD::ReleaseWindows()
{
    inventoryButton = nullptr;
    actionButton = nullptr;
    ReleaseInterfaceWindow(inventoryButtonWindow);
    ReleaseInterfaceWindow(actionButtonWindow);
}

bool PlayerHUD::Create(Player* owner)
{
    // Set before the early returns, so a player without a HUD scene still gets the Tab and action
    // keys through Update.
    player = owner;
    if (player == nullptr || !player->HasDefinition())
    {
        return true;
    }
    const String& scene = player->GetDefinitionData().GetName(DefinitionName::HUDSceneGraph2D);
    if (scene.IsEmpty())
    {
        return true;
    }
    ReleaseWindows();
    inventoryButtonWindow = LoadButtonWindow("_HUDInventoryButtonWindow", scene, "InventoryButton", true,
                                             "_HUDInventoryButton", inventoryButton);
    if (inventoryButtonWindow == nullptr)
    {
        return false;
    }
    // Uses the same scene as the first button but with loadResources off, so it has to follow the
    // load that had it on.
    actionButtonWindow =
        LoadButtonWindow("_HUDActionButtonWindow", scene, "ActionButton", false, "_HUDActionButton", actionButton);
    if (actionButtonWindow == nullptr)
    {
        // The inventory button is already bound here; giving it back leaves the HUD wholly unbound
        // rather than half bound.
        ReleaseWindows();
        return false;
    }
    return true;
}

// Compares the request with the shown flag, so repeated calls do not restart a fade. Without a
// window the flag stays untouched. The button needs no null test, because a window is kept only
// when its button was found.
void PlayerHUD::SetShown(WindowEntity2D* window, DialogBoxEntity2D* button, bool& shown, bool show)
{
    if (window == nullptr)
    {
        return;
    }
    if (show && !shown)
    {
        OpenInterfaceWindow(window, false);
        // Clears the mouse-over mark, so the button does not reappear still highlighted from its
        // last showing.
        button->SetMouseOver(false);
    }
    else if (!show && shown)
    {
        CloseInterfaceWindow(window);
    }
    shown = show;
}

void PlayerHUD::SetInventoryButtonShown(bool show)
{
    SetShown(inventoryButtonWindow, inventoryButton, inventoryButtonShown, show);
}

void PlayerHUD::SetActionButtonShown(bool show)
{
    SetShown(actionButtonWindow, actionButton, actionButtonShown, show);
}

void PlayerHUD::SetOpen(bool show)
{
    SetInventoryButtonShown(show);
    SetActionButtonShown(show);
}

bool PlayerHUD::IsActionButtonPressed() const
{
    if (actionButton != nullptr && actionButton->IsClicked())
    {
        return true;
    }
    const Keyboard* keyboard = InputManager::CurrentKeyboard();
    return keyboard != nullptr &&
           (keyboard->WasKeyPressed(SpaceKey) || keyboard->WasKeyPressed(ReturnKey) || keyboard->IsKeyDown(AKey));
}

void PlayerHUD::Update(float /*dt*/)
{
    if (player == nullptr)
    {
        return;
    }
    const bool inventoryOpen = player->GetInventory().IsOpen();
    if (!player->IsInState(player->GetInteractionState()))
    {
        if (!inventoryButtonShown && !inventoryOpen)
        {
            SetInventoryButtonShown(true);
        }
        // While the inventory is open the action button is left as it is; it follows the
        // candidates again once the inventory closes.
        if (!inventoryOpen)
        {
            const bool candidates = !player->GetCandidates().empty();
            if (candidates && !actionButtonShown)
            {
                SetActionButtonShown(true);
            }
            else if (!candidates && actionButtonShown)
            {
                CloseInterfaceWindow(actionButtonWindow);
                actionButtonShown = false;
            }
        }
    }
    // Runs in the Interaction state too, where only the showing of the buttons is skipped.
    UpdateButtons();
}

void PlayerHUD::UpdateButtons()
{
    Entity* candidate = player->GetNearestCandidate();
    const Keyboard* keyboard = InputManager::CurrentKeyboard();
    const bool inventoryAsked = (inventoryButton != nullptr && inventoryButton->IsClicked()) ||
                                (keyboard != nullptr && keyboard->WasKeyPressed(TabKey));
    // Only an inventory with a window can be opened here: one without could
    // never be closed again by the player, and an open inventory holds the
    // player still.
    Inventory& inventory = player->GetInventory();
    if (inventoryAsked && inventory.IsCreated() && !player->IsInState(player->GetInteractionState()))
    {
        if (inventoryButtonShown)
        {
            CloseInterfaceWindow(inventoryButtonWindow);
        }
        inventoryButtonShown = false;
        inventory.SetOpen(true, false);
        // An open inventory makes the Idle state ignore the movement keys, so a walking or running
        // player is sent there to slow down.
        if (!player->IsInIdleState())
        {
            player->ChangeState(player->GetIdleState());
        }
        return;
    }

    // Only an NPC has the facing and turning of these steps.
    NPC* npc = candidate != nullptr && candidate->IsKind(EntityKind::NPC) ? static_cast<NPC*>(candidate) : nullptr;
    if (IsActionButtonPressed())
    {
        if (candidate == nullptr)
        {
            return;
        }
        // The turn is asked for once: with turnPending already set, another press takes the other
        // branch instead of restarting it.
        if (npc != nullptr && !turnPending && !npc->facingPlayer)
        {
            npc->turningForPlayer = true;
            npc->turnToReached = false;
            // Half a turn from the player's heading makes the two look in opposite directions: a
            // player at heading 0 gives Pi, one at Pi / 2 gives 3 Pi / 2. The sum is not wrapped
            // here.
            npc->turnToAngle = player->GetHeadingAngle() + Pi;
            player->SetInputEnabled(false);
            npc->ChangeState(npc->FindState(NPC::TurnToStateName));
            npc->turnBackPending = true;
            player->hudDrivenUpdate = true;
            turnPending = true;
        }
        else
        {
            player->StartInteractionWithNearest();
            turnPending = false;
        }
        return;
    }
    // Reached only in frames without an action press. The NPC is taken afresh from the nearest
    // candidate each frame, so its own flags, not a stored pointer, tell that the turn was made
    // for the player.
    if (npc != nullptr && npc->turningForPlayer && npc->turnToReached)
    {
        player->StartInteractionWithNearest();
        npc->turningForPlayer = false;
        player->SetInputEnabled(true);
        player->hudDrivenUpdate = false;
        turnPending = false;
    }
}

} // namespace velmar
