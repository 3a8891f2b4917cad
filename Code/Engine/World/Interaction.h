// Interaction: an authored dialogue between two entities, as its file
// describes it: the start commands, the pages they and the controls' blocks
// declare, and the controls on each page.
//
// An interaction is a resource of the InteractionContainer (kind 12), made
// by InteractionContainer::Load from "Interactions/" + name + ".txt". The
// page tree is built once and then only read, but for what running an
// interaction changes in place (page and control flags, a control's
// resource name, a GotoPage's target).
//
// Running one (InteractionRuntime.cpp, InteractionPageWindow.cpp): Start
// opens its first page as a window of the WindowList between two entities,
// each held by a reference; Update, once a frame (by the world, or by the
// Player's Interaction state when the Player is entity 2), answers the
// frame's clicks on bound controls, drags of slot and list items and the
// Escape, Backspace, Space, Enter and A keys; Stop closes every page and
// lets both entities go. One interaction is current at a time, the one
// whose handle the script variable "interaction" holds.
//
// A command block, one command a line, names in string literals:
//     Page "Start" "TwoOptionsLayout"        a page (StaticPage, PopupPage:
//     {                                      the same, static or popup)
//         StringOption "Ask" "AskText"       a control: name, resource name,
//         {                                  and for the item kinds the slot
//             GotoPage "back" "Start"        or list it sits in; its block is
//         }                                  a command block of its own
//     }
//     Exit, Return, RemoveStaticPage "p", EnableControl "p" "c" (and
//     DisableControl, PageEnableControl, PageDisableControl, RestoreControl,
//     RemoveControl, PageRestoreControl, PageRemoveControl), EnablePage "p",
//     DisablePage "p", OpenInventory { Give Drop Delete Objects Information },
//     CloseInventory, Function "ScriptFunction"
// Keywords match in any letter case, names exactly. Lines with other
// keywords are skipped, missing or non-string arguments read as empty texts,
// and no name is looked up when the file is read.
#pragma once

#include "Foundation/Resource.h"
#include "Foundation/String.h"
#include "Foundation/Vector2.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace velmar
{

class Entity;
class Entity2D;
class InteractionPage;
class Layout;
class LayoutElement;
class WindowEntity2D;
class PageControl;
class ScriptNode;
class Sprite2D;
class WideString;

enum class PageCommandKind : int32_t
{
    Page = 0,
    GotoPage = 1,
    Exit = 2,
    Return = 3,
    RemoveStaticPage = 4,
    EnableControl = 5,
    DisableControl = 6,
    PageEnableControl = 7,
    PageDisableControl = 8,
    RestoreControl = 9,
    RemoveControl = 10,
    PageRestoreControl = 11,
    PageRemoveControl = 12,
    EnablePage = 13,
    DisablePage = 14,
    OpenInventory = 15,
    CloseInventory = 16,
    Function = 17,
};

enum class ControlKind : int32_t
{
    String = 1,
    Sprite = 2,
    StringOption = 3,
    SpriteOption = 4,
    StringSlot = 5,
    SpriteSlot = 6,
    StringList = 7,
    StringSlotItem = 8,
    SpriteSlotItem = 9,
    StringListItem = 10,
    BackButton = 11,
    NextButton = 12,
    CloseButton = 13,
    StopButton = 14,
    ProgressBar = 15,
    Button = 16,
};

struct PageCommand
{
    PageCommandKind kind = PageCommandKind::Exit;
    // Page commands only; owned by the list that holds the command.
    InteractionPage* page = nullptr;
    String first;
    String second;
    // OpenInventory only.
    bool give = false;
    bool drop = false;
    bool remove = false;
    bool objects = false;
    bool information = false;
};

// The commands of one block, in file order. It owns the pages its Page
// commands declare.
class PageCommandList
{
public:
    PageCommandList() = default;
    ~PageCommandList();
    PageCommandList(const PageCommandList&) = delete;
    PageCommandList& operator=(const PageCommandList&) = delete;

    std::vector<PageCommand> commands;
};

// What a page shows or reads; the page window binds it to an entity.
class Control
{
public:
    // Unbinds the entity still bound to it.
    virtual ~Control() = 0;

    String resourceName;
    Vector2 position;
    ControlKind kind = ControlKind::String;
    Entity2D* entity = nullptr;
    bool enabled = true;
    bool visible = true;
    bool visited = false;
    bool selected = false;
};

class PageControl : public Control
{
public:
    ~PageControl() override;

    String name;
    // Null when the control line has no block.
    std::unique_ptr<PageCommandList> commands;
    // The slot an item sits in, or the list it belongs to.
    PageControl* linked = nullptr;
};

class InteractionPage
{
public:
    virtual ~InteractionPage();

    // The page's control lines, each of the sixteen control keywords.
    void ParseControls(class Interaction& interaction, const String& path, const ScriptNode& line);
    void AddControl(Interaction& interaction, const String& path, ControlKind kind, const ScriptNode& line);
    // The first control of that name (exact), or null.
    PageControl* GetControl(const String& controlName) const;

    struct Change
    {
        Control* control = nullptr;
        bool visibility = false; // false: an enabled change
        bool oldValue = false;
    };

    String name;
    std::vector<std::unique_ptr<PageControl>> controls;
    String layoutName;
    PageCommandList* owner = nullptr;
    std::vector<Change> changes;
    int32_t index = 0;
    bool enabled = true;
    bool isStatic = false;
    bool popup = false;
    bool open = false;
    bool hasCloseButton = false;
};

class Interaction : public Resource
{
public:
    // The current frame step and the script variables are reset by every
    // interaction made.
    Interaction();
    ~Interaction() override;

    // Keeps path as the file path and reads the line's block as the start
    // commands. Always true: a malformed command is never an error.
    bool Load(const String& path, const ScriptNode& line);
    // Reads the children of line into list.
    bool ParseCommands(const String& path, const ScriptNode& line, PageCommandList& list);

    // The first page of that name (exact), or null.
    InteractionPage* GetPage(const String& pageName) const;
    // The first GotoPage command, in file order, whose label is label.
    PageCommand* FindGotoPage(const String& label) const;

    const PageCommandList& GetStartCommands() const { return startCommands; }
    float GetFrameTime() const { return frameTime; }

    // Running: Start opens the first page, Update answers clicks, drags and
    // keys once a frame, Stop closes every page and lets both entities go.
    // Start and Update always answer true (a false one would stop every
    // script for the rest of the run); what went wrong is logged.
    // An interaction already running is stopped before it starts again.
    bool Start(Entity* first, Entity* second, const char* pageName);
    bool Update(float dt);
    // With playerStateHandled false and the Player as entity 2, the Player's
    // Interaction state ends as well.
    void Stop(bool playerStateHandled);

    bool OpenPage(InteractionPage* page, bool immediate);
    // Runs the page's owner list after it (forward) or replays the part
    // before it (back); null: the current page.
    bool Navigate(InteractionPage* page, bool forward);
    // Runs a clicked control's command list.
    bool ExecuteControl(PageControl* control);
    void ClosePage();
    void CloseAllPages();
    void RestorePage();
    void RemoveStaticPage(const String& pageName, bool immediate);
    void CloseStaticPages();
    bool IsStaticPageActivated(const String& pageName) const;
    // Close enabled is cleared when no open page has a close button.
    void UpdateCloseEnabled();

    // Page windows (InteractionPageWindow.cpp).
    WindowEntity2D* CreatePageWindow(InteractionPage& page);
    bool CreateLayoutEntities(InteractionPage& page, const String& prefix, const LayoutElement& element,
                              Entity2D& parent);
    void SetControlEnabled(Control* control, bool value);
    void SetControlVisible(Control* control, bool value);
    // The first slot item of the page that sits in slot, or null.
    PageControl* GetSlotItem(const InteractionPage& page, const PageControl& slot) const;
    void BeginDrag(Entity2D* source);
    void UpdateDrag();
    void EndDrag(bool drop);

    bool IsRunning() const { return running; }
    bool IsUsed() const { return used; }
    void SetUsed(bool value) { used = value; }
    Entity* GetEntity1() const { return entity1; }
    Entity* GetEntity2() const { return entity2; }
    // The current page (top of the stack) and its window, or null.
    InteractionPage* GetCurrentPage() const;
    WindowEntity2D* GetCurrentWindow() const;
    int32_t GetPageDepth() const { return static_cast<int32_t>(pageStack.size()); }
    int32_t GetStaticPageCount() const { return static_cast<int32_t>(staticPages.size()); }
    bool IsBackEnabled() const { return backEnabled; }
    bool IsNextEnabled() const { return nextEnabled; }
    bool IsCloseEnabled() const { return closeEnabled; }
    bool IsStopEnabled() const { return stopEnabled; }
    bool IsInventoryPending() const { return inventoryPending; }
    Entity2D* GetDragEntity() const { return dragEntity; }
    Entity2D* GetDragSource() const { return dragSource; }

    // Makes "interaction", "interactionEntity1" and "interactionEntity2",
    // bound to process-wide ints (0: none), in the global variables.
    static void RegisterScriptVariables();
    // The interaction whose handle "interaction" holds, or null.
    static Interaction* GetCurrent();
    static int32_t& CurrentHandle();
    static int32_t& CurrentEntity1Handle();
    static int32_t& CurrentEntity2Handle();

private:
    struct OpenedPage
    {
        InteractionPage* page = nullptr;
        // Holds the window's creation reference.
        WindowEntity2D* window = nullptr;
    };
    enum class Walk
    {
        Start,
        Navigate,
        Execute,
    };

    // Runs list from position from in the given walk; pageGiven tells a
    // Navigate walk that started from a named page (no current page to
    // close first).
    void RunCommands(PageCommandList& list, size_t from, Walk walk, bool pageGiven);
    // One command; true when the walk ends there.
    bool RunCommand(PageCommand& command, Walk walk, bool pageGiven);
    void RunControlCommand(const PageCommand& command);
    // After a page that should have opened did not: with no page left the
    // interaction stops, otherwise the page below takes input again.
    void RecoverFromFailedOpen();
    // The named control of the named page, with a warning when either is
    // missing.
    PageControl* FindControl(const PageCommand& command) const;
    InteractionPage* FindPage(const String& pageName, const char* use) const;
    void CloseOpenedPage(OpenedPage& opened, bool immediate);
    // The Back, Next, Close or Stop enabled flag of a button kind, or null.
    bool* ButtonFlag(ControlKind kind);
    // Gives a reference of a 2D entity back through its container.
    static void ReleaseEntity2D(Entity2D* entity);
    // Drag helpers (InteractionPageWindow.cpp).
    PageControl* NearestSlot(const InteractionPage& page, ControlKind slotKind) const;
    void ReleaseDragEntities();
    // Text and picture resources of controls.
    WideString ControlText(const Control& control, const InteractionPage& page) const;
    Sprite2D* ControlSprite(const Control& control, const InteractionPage& page) const;

    PageCommandList startCommands;
    std::map<String, InteractionPage*, StringLessFn> pages;
    // One entry per GotoPage command, so a list with two is listed twice.
    std::vector<PageCommandList*> gotoPageLists;

    Entity* entity1 = nullptr;
    Entity* entity2 = nullptr;
    std::vector<OpenedPage> pageStack;
    std::vector<OpenedPage> staticPages;
    // The drag: the entity following the mouse (its window holds it), the
    // item it stands for and that item's window; source and window hold a
    // reference each while the drag lasts.
    Entity2D* dragEntity = nullptr;
    Entity2D* dragSource = nullptr;
    WindowEntity2D* dragWindow = nullptr;
    float frameTime = 1.0f / 60.0f;
    // Counts the starts, so a command walk notices that a script it ran
    // stopped or restarted the interaction.
    uint32_t generation = 0;
    bool running = false;
    bool used = false;
    bool backEnabled = false;
    bool nextEnabled = false;
    bool closeEnabled = false;
    bool stopEnabled = false;
    bool inventoryPending = false;
};

} // namespace velmar
