// PlayerHUD: the player's head-up display, two buttons in windows of their
// own: the inventory button, which opens the inventory, and the action
// button, which starts an interaction with the nearest interactive entity.
//
// Both come from the 2D scene graph that the player's definition names
// (HUDSceneGraph2D): its block "InventoryButton" fills the window
// "_HUDInventoryButtonWindow", which must hold the DialogBoxEntity2D
// "_HUDInventoryButton", and its block "ActionButton" the window
// "_HUDActionButtonWindow" with "_HUDActionButton". A player whose
// definition names no such scene has no HUD: creation succeeds and the
// buttons are never shown. The HUD holds a counted reference of its own on
// each window, given back by the destructor.
//
// Each frame outside the player's Interaction state the inventory button is
// shown while the inventory is closed, and the action button while the
// inventory is closed and the player has interaction candidates. Tab or the
// inventory button opens an inventory that has its window; an
// action key (Space or Return going down, A held) or the action button
// starts the interaction, except that an NPC that does not face the player
// is first sent to turn toward it, with the player's own control switched
// off; the interaction then starts in the first frame after the NPC reports
// its turn done.
#pragma once

#include "Foundation/KeyNames.h"

namespace velmar
{

class DialogBoxEntity2D;
class Player;
class WindowEntity2D;

class PlayerHUD
{
public:
    static constexpr int TabKey = KeyCode::Tab;
    static constexpr int SpaceKey = KeyCode::Space;
    static constexpr int ReturnKey = KeyCode::Return;
    static constexpr int AKey = KeyCode::A;

    PlayerHUD() = default;
    // Gives both windows back.
    ~PlayerHUD();

    PlayerHUD(const PlayerHUD&) = delete;
    PlayerHUD& operator=(const PlayerHUD&) = delete;

    // Binds both windows and buttons; false after a logged error. The
    // windows are not opened here.
    bool Create(Player* owner);
    // Fades the button's window in or out; nothing while unbound.
    void SetInventoryButtonShown(bool show);
    void SetActionButtonShown(bool show);
    // Both buttons.
    void SetOpen(bool show);
    // The action button clicked, or an action key, in this frame.
    bool IsActionButtonPressed() const;
    void Update(float dt);

    bool IsBound() const { return inventoryButton != nullptr && actionButton != nullptr; }
    bool IsInventoryButtonShown() const { return inventoryButtonShown; }
    bool IsActionButtonShown() const { return actionButtonShown; }
    WindowEntity2D* GetInventoryButtonWindow() const { return inventoryButtonWindow; }
    WindowEntity2D* GetActionButtonWindow() const { return actionButtonWindow; }

    // Set while an NPC turns toward the player at the HUD's request; one for
    // the process, as the HUD asks for one turn at a time.
    static inline bool turnPending = false;

private:
    void UpdateButtons();
    void SetShown(WindowEntity2D* window, DialogBoxEntity2D* button, bool& shown, bool show);
    void ReleaseWindows();

    Player* player = nullptr;
    WindowEntity2D* inventoryButtonWindow = nullptr;
    WindowEntity2D* actionButtonWindow = nullptr;
    DialogBoxEntity2D* inventoryButton = nullptr;
    DialogBoxEntity2D* actionButton = nullptr;
    bool inventoryButtonShown = false;
    bool actionButtonShown = false;
};

} // namespace velmar
