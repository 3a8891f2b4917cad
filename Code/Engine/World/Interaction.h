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

class Entity2D;
class InteractionPage;
class PageControl;
class ScriptNode;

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

    // Makes "interaction", "interactionEntity1" and "interactionEntity2",
    // bound to process-wide ints (0: none), in the global variables.
    static void RegisterScriptVariables();
    // The interaction whose handle "interaction" holds, or null.
    static Interaction* GetCurrent();
    static int32_t& CurrentHandle();
    static int32_t& CurrentEntity1Handle();
    static int32_t& CurrentEntity2Handle();

private:
    PageCommandList startCommands;
    std::map<String, InteractionPage*, StringLessFn> pages;
    // One entry per GotoPage command, so a list with two is listed twice.
    std::vector<PageCommandList*> gotoPageLists;
    float frameTime = 1.0f / 60.0f;
};

} // namespace velmar
