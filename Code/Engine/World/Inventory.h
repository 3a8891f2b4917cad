// Inventory: the entities the player has collected, in two tabs, and the
// window that shows them.
//
// Tab 0 holds the objects, tab 1 the information items; an entity's
// definition chooses its tab (its Category). Each listed entity is a counted
// reference, given back through the entity container when it leaves. Each
// tab has its current index, the entity it shows.
//
// The window "_Inventory" is filled from the 2D scene graph that the
// player's definition names (InventorySceneGraph2D) and must hold the
// sixteen parts below, each of its class. A player whose definition names no
// such scene has no window: the inventory then stays uncreated, and opening
// it only records the flag. The inventory holds a counted reference of its
// own on the window (the container's goes with the world's group), given
// back by Clear and the destructor.
//
// Opening it without keeping the settings shows the objects tab with both
// tab buttons usable and takes Escape for itself (the engine's quit-on-
// Escape flag is switched off until it closes, then restored from the
// world's setting). Escape or the close button close it; Escape is then
// consumed, so nothing later in the frame sees it. The back and next buttons
// page through the current tab, showing their visited look as their
// disabled look at the ends. The give, drop and delete buttons are hidden
// and have no behaviour here; the given, dropped and deleted entities are
// read by the interactions, the player and the scripts, cleared when the
// inventory opens, and never set by it.
//
//     if (inventory.AddEntity(entity)) { /* the inventory holds it */ }
//     inventory.SetOpen(true, false);
#pragma once

#include <cstdint>
#include <vector>

namespace velmar
{

class DialogBoxEntity2D;
class Entity;
class Entity2D;
class Player;
class WindowEntity2D;

class Inventory
{
public:
    static constexpr int ObjectTab = 0;
    static constexpr int InformationTab = 1;
    static constexpr int TabCount = 2;

    Inventory() = default;
    // As Clear.
    ~Inventory();

    Inventory(const Inventory&) = delete;
    Inventory& operator=(const Inventory&) = delete;

    // Binds the window and its parts on the first call (see the head
    // comment); false after a logged error. The window is not opened.
    bool Create(Player* owner);
    // How an interaction opens it: which tabs may be chosen.
    void SetTabsEnabled(bool objects, bool information);
    void SetOpen(bool open, bool keepSettings);
    // Only while created and open: indices, input, then the parts.
    void Update(float dt);
    // Nothing: the window list draws the window.
    void Render() {}

    bool AddEntity(Entity* entity);
    bool RemoveEntity(Entity* entity);
    bool Contains(const Entity* entity) const;
    // The current tab's entity at its index, null for an empty tab.
    Entity* GetCurrentEntity() const;
    // Every listed entity given back and the window released.
    void Clear();
    // Every listed entity given back; the window stays bound.
    void ReleaseEntities();

    bool IsCreated() const { return created; }
    bool IsOpen() const { return open; }
    int GetCurrentTab() const { return currentTab; }
    int GetCurrentIndex(int tab) const { return currentIndex[tab]; }
    const std::vector<Entity*>& GetEntities(int tab) const { return lists[tab]; }
    WindowEntity2D* GetWindow() const { return window; }

    Entity* givenEntity = nullptr;
    Entity* droppedEntity = nullptr;
    Entity* deletedEntity = nullptr;

private:
    // The window's parts, in the order of their names in Inventory.cpp.
    enum Part
    {
        ObjectTabButton,
        ObjectTabButtonText,
        InformationTabButton,
        InformationTabButtonText,
        CloseButton,
        ObjectPanel,
        ObjectThumbnail,
        ObjectDescription,
        InformationPanel,
        InformationText,
        CurrentEntity,
        BackButton,
        NextButton,
        GiveButton,
        DropButton,
        DeleteButton,
        PartCount
    };

    bool BindParts();
    void ClampIndices();
    void UpdateInput();
    void Refresh();
    // Closes the window (fading out) and gives Escape back to the engine
    // unless the opening kept the settings.
    void CloseWindow();
    void ReleaseWindow();
    DialogBoxEntity2D* Box(Part part) const;

    std::vector<Entity*> lists[TabCount];
    int currentIndex[TabCount] = {0, 0};
    int currentTab = ObjectTab;
    Player* player = nullptr;
    WindowEntity2D* window = nullptr;
    // Each checked for its class when bound.
    Entity2D* parts[PartCount] = {};
    bool created = false;
    bool open = false;
    bool keepSettings = false;
};

} // namespace velmar
