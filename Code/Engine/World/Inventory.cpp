// Inventory: the two tabs, the window's parts and their looks (see
// Inventory.h).
#include "World/Inventory.h"

#include "Foundation/KeyNames.h"
#include "Foundation/LogFile.h"
#include "Foundation/QuitOnEscape.h"
#include "Foundation/WideString.h"
#include "Platform/InputManager.h"
#include "Platform/Keyboard.h"
#include "World/Entity.h"
#include "World/Interface/DialogBoxEntity2D.h"
#include "World/Interface/Entity2DKinds.h"
#include "World/Interface/Sprite2DContainer.h"
#include "World/Interface/SpriteEntity2D.h"
#include "World/Interface/TextRectEntity2D.h"
#include "World/Interface/WindowEntity2D.h"
#include "World/PlayerInterface.h"
#include "World/Player.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace velmar
{
namespace
{

// Holds the collected entities in two lists and shows one entry of the current list through a
// window built from a 2D scene. The lists and their indices work without the window; the created
// flag guards the code that touches its parts. While open, each Update clamps the indices, applies
// at most one button click and then writes the result into the parts. An interaction that limits
// the tabs calls SetTabsEnabled and opens with the settings kept, since a plain opening resets
// both tab buttons.
constexpr const char* CreateOperation = "Inventory::Create()";

// One row per part: the entity name to find, and the kind and class name it is checked against.
// The static casts in Box and Refresh rely on that check.
struct PartEntry
{
    const char* name;
    uint32_t kind;
    const char* className;
};

// In the order of Inventory::Part.
constexpr PartEntry Parts[] = {
    {"_InventoryObjectTabButton", Entity2DKind::DialogBox, "DialogBoxEntity2D"},
    {"_InventoryObjectTabButtonText", Entity2DKind::Text, "TextEntity2D"},
    {"_InventoryInformationTabButton", Entity2DKind::DialogBox, "DialogBoxEntity2D"},
    {"_InventoryInformationTabButtonText", Entity2DKind::Text, "TextEntity2D"},
    {"_InventoryCloseButton", Entity2DKind::DialogBox, "DialogBoxEntity2D"},
    {"_InventoryObjectPanel", Entity2DKind::DialogBox, "DialogBoxEntity2D"},
    {"_InventoryObjectThumbnail", Entity2DKind::Sprite, "SpriteEntity2D"},
    {"_InventoryObjectDescription", Entity2DKind::TextRect, "TextRectEntity2D"},
    {"_InventoryInformationPanel", Entity2DKind::DialogBox, "DialogBoxEntity2D"},
    {"_InventoryInformationText", Entity2DKind::TextRect, "TextRectEntity2D"},
    {"_InventoryCurrentEntity", Entity2DKind::Text, "TextEntity2D"},
    {"_InventoryBackButton", Entity2DKind::DialogBox, "DialogBoxEntity2D"},
    {"_InventoryNextButton", Entity2DKind::DialogBox, "DialogBoxEntity2D"},
    {"_InventoryGiveButton", Entity2DKind::DialogBox, "DialogBoxEntity2D"},
    {"_InventoryDropButton", Entity2DKind::DialogBox, "DialogBoxEntity2D"},
    {"_InventoryDeleteButton", Entity2DKind::DialogBox, "DialogBoxEntity2D"},
};
// Checks the count only. Two swapped rows would still compile and bind the wrong entities to the
// Part values.
static_assert(std::size(Parts) == 16, "one entry per part of the window");

// Pulls an index past the end back to the last entry: index 2 with two entries left becomes 1, and
// an empty list gives 0.
void ClampIndex(int& index, const std::vector<Entity*>& list)
{
    const int size = static_cast<int>(list.size());
    if (index >= size)
    {
        index = size > 0 ? size - 1 : 0;
    }
}

// Reads the definition, so the entity must have one; AddEntity tests that first. Every category
// other than Information goes to the objects tab.
int TabOf(const Entity& entity)
{
    return entity.GetDefinitionData().GetCategory() == DefinitionCategory::Information ? Inventory::InformationTab
                                                                                      : Inventory::ObjectTab;
}

} // namespace

Inventory::~Inventory()
{
    Clear();
}

// True does not mean that a window exists. Without an owner, a definition or a scene name it also
// returns true, but created stays false, so a later call tries again.
bool Inventory::Create(Player* owner)
{
    if (created)
    {
        return true;
    }
    player = owner;
    if (player == nullptr || !player->HasDefinition())
    {
        return true;
    }
    const String& scene = player->GetDefinitionData().GetName(DefinitionName::InventorySceneGraph2D);
    if (scene.IsEmpty())
    {
        return true;
    }
    // A window left by an earlier attempt that failed is given back first,
    // so that its name is free again.
    ReleaseWindow();
    window = CreateInterfaceWindow(CreateOperation, "_Inventory");
    if (window == nullptr)
    {
        return false;
    }
    // The parts are looked up only after the scene has loaded. If either step fails the window is
    // released and nothing stays half bound.
    if (!LoadInterfaceScene(CreateOperation, window, scene, String(), true) || !BindParts())
    {
        ReleaseWindow();
        return false;
    }
    for (Part hidden : {ObjectTabButton, InformationTabButton, InformationPanel, GiveButton, DropButton, DeleteButton})
    {
        parts[hidden]->SetRender(false);
    }
    created = true;
    return true;
}

bool Inventory::BindParts()
{
    for (int i = 0; i < PartCount; ++i)
    {
        parts[i] = FindInterfacePart(CreateOperation, Parts[i].name, Parts[i].kind, Parts[i].className);
        if (parts[i] == nullptr)
        {
            // One missing part clears the whole array, so the parts are either all bound or all
            // null.
            std::fill(std::begin(parts), std::end(parts), nullptr);
            return false;
        }
    }
    return true;
}

// The cast is unchecked: use it only for parts whose row says DialogBox, and only while created is
// true.
DialogBoxEntity2D* Inventory::Box(Part part) const
{
    return static_cast<DialogBoxEntity2D*>(parts[part]);
}

void Inventory::SetTabsEnabled(bool objects, bool information)
{
    // Information is chosen only when it is the sole tab allowed; with both or neither it is the
    // objects tab. This is set even without a window.
    currentTab = !objects && information ? InformationTab : ObjectTab;
    if (!created)
    {
        return;
    }
    DialogBoxEntity2D* objectButton = Box(ObjectTabButton);
    // With objects only, the objects button is not visited, not enabled and takes hits, while the
    // information button is visited, not enabled and takes none. Both are enabled only when there
    // is a choice.
    objectButton->SetVisited(!objects);
    objectButton->SetEnabled(objects && information);
    objectButton->SetHitTest(objects);
    DialogBoxEntity2D* informationButton = Box(InformationTabButton);
    informationButton->SetVisited(!information);
    informationButton->SetEnabled(objects && information);
    informationButton->SetHitTest(information);
}

void Inventory::SetOpen(bool value, bool keep)
{
    if (!created)
    {
        open = value;
        return;
    }
    // Only a change of state acts. Opening an inventory that is already open leaves its tab, its
    // Escape handling and the three entity pointers alone.
    if (value && !open)
    {
        // Remembered because CloseWindow must restore Escape only if this opening took it.
        keepSettings = keep;
        if (!keepSettings)
        {
            currentTab = ObjectTab;
            for (Part tab : {ObjectTabButton, InformationTabButton})
            {
                Box(tab)->SetVisited(false);
                Box(tab)->SetEnabled(true);
                Box(tab)->SetHitTest(true);
            }
            SwitchQuitOnEscape(false);
        }
        givenEntity = nullptr;
        droppedEntity = nullptr;
        deletedEntity = nullptr;
        OpenInterfaceWindow(window, false);
    }
    else if (!value && open)
    {
        CloseWindow();
    }
    open = value;
}

// Leaves the open flag alone; both callers set it themselves.
void Inventory::CloseWindow()
{
    if (!keepSettings)
    {
        RestoreQuitOnEscape();
    }
    CloseInterfaceWindow(window);
}

void Inventory::Update(float /*dt*/)
{
    if (!created || !open)
    {
        return;
    }
    // The order matters: Refresh reads the list at the index without a test, so the indices are
    // clamped first, and clicks come before it so that their effect shows in the same update.
    ClampIndices();
    UpdateInput();
    Refresh();
}

void Inventory::ClampIndices()
{
    // Both tabs are clamped, so a tab click later in the update also lands on a valid index.
    for (int tab = 0; tab < TabCount; ++tab)
    {
        ClampIndex(currentIndex[tab], lists[tab]);
    }
}

void Inventory::UpdateInput()
{
    bool escape = false;
    if (Keyboard* keyboard = InputManager::CurrentKeyboard())
    {
        // Consumed, so that the engine's quit test and the scripts later in
        // this frame do not see the Escape that closed the inventory.
        escape = keyboard->WasKeyPressed(KeyCode::Escape);
        keyboard->pressed[KeyCode::Escape] = 0;
    }
    if (escape || Box(CloseButton)->IsClicked())
    {
        CloseWindow();
        open = false;
        return;
    }
    // Bound to the tab that was current before any click. A tab click ends the chain below, so
    // paging never moves the wrong index.
    int& index = currentIndex[currentTab];
    const int size = static_cast<int>(lists[currentTab].size());
    if (Box(ObjectTabButton)->IsClicked())
    {
        currentTab = ObjectTab;
    }
    else if (Box(InformationTabButton)->IsClicked())
    {
        currentTab = InformationTab;
    }
    else if (Box(BackButton)->IsClicked())
    {
        if (index > 0)
        {
            --index;
        }
    }
    else if (Box(NextButton)->IsClicked())
    {
        // No wrapping: with three entries, index 2 stays, as 3 < 3 fails.
        if (index + 1 < size)
        {
            ++index;
        }
    }
}

void Inventory::Refresh()
{
    const bool objects = currentTab == ObjectTab;
    Box(ObjectTabButton)->SetSelected(objects);
    Box(InformationTabButton)->SetSelected(!objects);
    parts[ObjectPanel]->SetRender(objects);
    parts[InformationPanel]->SetRender(!objects);

    auto* thumbnail = static_cast<SpriteEntity2D*>(parts[ObjectThumbnail]);
    auto* description = static_cast<TextRectEntity2D*>(parts[ObjectDescription]);
    auto* information = static_cast<TextRectEntity2D*>(parts[InformationText]);
    auto* counter = static_cast<TextEntity2D*>(parts[CurrentEntity]);
    const std::vector<Entity*>& list = lists[currentTab];
    const int index = currentIndex[currentTab];
    const int size = static_cast<int>(list.size());
    if (size > 0)
    {
        // The definition is there because AddEntity refuses entities without one.
        const EntityDefinitionData& data = list[index]->GetDefinitionData();
        if (objects)
        {
            thumbnail->SetSpriteByName(data.GetName(DefinitionName::Thumbnail));
            description->SetText(data.GetText(DefinitionText::Description));
        }
        else
        {
            information->SetText(data.GetText(DefinitionText::Description2));
        }
        char text[32];
        // Counted from one for the reader: index 0 of three gives "1 / 3". Two ten-digit numbers,
        // the separator and the terminator need 24 characters, so 32 suffice.
        std::snprintf(text, sizeof text, "%d / %d", index + 1, size);
        counter->SetText(WideString(text));
    }
    else
    {
        // An empty tab must clear its parts, or the last entity shown would remain after its
        // removal.
        if (objects)
        {
            thumbnail->SetSprite(nullptr);
            description->SetText(WideString());
        }
        else
        {
            information->SetText(WideString());
        }
        counter->SetText(WideString());
    }

    // At index 0 of three only Next is enabled, at index 2 only Back. With one entry or none, both
    // are disabled.
    Box(BackButton)->SetVisited(index == 0);
    Box(BackButton)->SetEnabled(index != 0);
    Box(NextButton)->SetVisited(index + 1 >= size);
    Box(NextButton)->SetEnabled(index + 1 < size);
}

bool Inventory::AddEntity(Entity* entity)
{
    if (entity == nullptr)
    {
        return false;
    }
    if (!entity->HasDefinition())
    {
        LogLine("Inventory::AddEntity, the entity %s has no definition\r\n", entity->GetName().GetText());
        return false;
    }
    const String& thumbnailName = entity->GetDefinitionData().GetName(DefinitionName::Thumbnail);
    const Sprite2DContainer* sprites = Sprite2DContainer::GetInstance();
    // An empty thumbnail name is accepted. A name that cannot be looked up, because there is no
    // sprite container, is refused like an unknown one.
    if (!thumbnailName.IsEmpty() && (sprites == nullptr || !sprites->Exists(thumbnailName)))
    {
        LogLine("Thumbnail %s of entity %s does not exist\r\n", thumbnailName.GetText(), entity->GetName().GetText());
        return false;
    }
    std::vector<Entity*>& list = lists[TabOf(*entity)];
    if (std::find(list.begin(), list.end(), entity) != list.end())
    {
        LogLine("The entity %s was already contained in the Inventory\r\n", entity->GetName().GetText());
        return false;
    }
    // The reference is taken after every test has passed, so a refused entity is left untouched.
    entity->AddRef();
    list.push_back(entity);
    return true;
}

bool Inventory::RemoveEntity(Entity* entity)
{
    for (std::vector<Entity*>& list : lists)
    {
        auto found = std::find(list.begin(), list.end(), entity);
        if (found == list.end())
        {
            continue;
        }
        // Erase and clamp come before the release, which may destroy the entity. Removing the last
        // of three while it is shown moves the index from 2 to 1.
        list.erase(found);
        ClampIndices();
        entity->Release();
        return true;
    }
    // A null entity ends here too, since the lists never hold null.
    LogLine("Couldn't remove the entity %s from the Inventory\r\n",
            entity != nullptr ? entity->GetName().GetText() : "");
    return false;
}

bool Inventory::Contains(const Entity* entity) const
{
    for (const std::vector<Entity*>& list : lists)
    {
        if (std::find(list.begin(), list.end(), entity) != list.end())
        {
            return true;
        }
    }
    return false;
}

Entity* Inventory::GetCurrentEntity() const
{
    const std::vector<Entity*>& list = lists[currentTab];
    const int index = currentIndex[currentTab];
    // The index can be past the end here, as ReleaseEntities empties the lists without resetting
    // the indices.
    return index >= 0 && index < static_cast<int>(list.size()) ? list[index] : nullptr;
}

void Inventory::ReleaseEntities()
{
    for (std::vector<Entity*>& list : lists)
    {
        std::vector<Entity*> held;
        // Each list is emptied before its entities are released, so code run by a release does not
        // find them in it.
        held.swap(list);
        for (Entity* entity : held)
        {
            entity->Release();
        }
    }
    // The inventory holds no reference through these, and they may name entities just released.
    givenEntity = nullptr;
    droppedEntity = nullptr;
    deletedEntity = nullptr;
}

void Inventory::Clear()
{
    ReleaseEntities();
    ReleaseWindow();
}

void Inventory::ReleaseWindow()
{
    // The parts belong to the window's scene, so the pointers are dropped before the window. With
    // created false, Create can build a new one.
    std::fill(std::begin(parts), std::end(parts), nullptr);
    created = false;
    ReleaseInterfaceWindow(window);
}

} // namespace velmar
