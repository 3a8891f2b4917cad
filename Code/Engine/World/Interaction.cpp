// Interaction: reading an interaction's block into its page tree. See
// Interaction.h.
#include "World/Interaction.h"

#include "Foundation/ResourceManager.h"
#include "Foundation/ResourceType.h"
#include "Foundation/ScriptNode.h"
#include "Foundation/Variable.h"
#include "Foundation/VariableContainer.h"
#include "World/Interface/Entity2D.h"

#include <array>

namespace velmar
{

namespace
{

// Static storage matters here: RegisterScriptVariables binds the addresses of these three ints to
// script variables, so they must outlive each Interaction object. 0 stands for none.
int32_t currentInteraction = 0;
int32_t currentEntity1 = 0;
int32_t currentEntity2 = 0;

// A string-literal argument, or the empty text for anything else.
String Argument(const ScriptNode& line, int i)
{
    // A missing name turns into an empty text that is stored like a real one, so the parsing code
    // below needs no error path for it.
    return line.IsString(i) ? line.GetString(i) : String();
}

// One table row for a command that needs no code of its own in ParseCommands. With arguments 1
// (EnablePage "p") only first is filled; with 2 (EnableControl "p" "c") first gets the page name
// and second the control name.
struct CommandKeyword
{
    const char* keyword;
    PageCommandKind kind;
    int arguments; // string arguments read into first and second
};

// Page, StaticPage and PopupPage, GotoPage and OpenInventory are read on
// their own.
constexpr std::array<CommandKeyword, 15> SimpleCommands = {{
    {"Exit", PageCommandKind::Exit, 0},
    {"Return", PageCommandKind::Return, 0},
    {"RemoveStaticPage", PageCommandKind::RemoveStaticPage, 1},
    {"EnableControl", PageCommandKind::EnableControl, 2},
    {"DisableControl", PageCommandKind::DisableControl, 2},
    {"PageEnableControl", PageCommandKind::PageEnableControl, 2},
    {"PageDisableControl", PageCommandKind::PageDisableControl, 2},
    {"RestoreControl", PageCommandKind::RestoreControl, 2},
    {"RemoveControl", PageCommandKind::RemoveControl, 2},
    {"PageRestoreControl", PageCommandKind::PageRestoreControl, 2},
    {"PageRemoveControl", PageCommandKind::PageRemoveControl, 2},
    {"EnablePage", PageCommandKind::EnablePage, 1},
    {"DisablePage", PageCommandKind::DisablePage, 1},
    {"CloseInventory", PageCommandKind::CloseInventory, 0},
    {"Function", PageCommandKind::Function, 1},
}};

struct ControlKeyword
{
    const char* keyword;
    ControlKind kind;
};

// One row for each ControlKind value. A kind added to the enum without a row here is never created
// from a file, because ParseControls skips lines whose keyword it does not find, without a
// message.
constexpr std::array<ControlKeyword, 16> ControlKeywords = {{
    {"String", ControlKind::String},
    {"Sprite", ControlKind::Sprite},
    {"StringOption", ControlKind::StringOption},
    {"SpriteOption", ControlKind::SpriteOption},
    {"StringSlot", ControlKind::StringSlot},
    {"SpriteSlot", ControlKind::SpriteSlot},
    {"StringList", ControlKind::StringList},
    {"StringSlotItem", ControlKind::StringSlotItem},
    {"SpriteSlotItem", ControlKind::SpriteSlotItem},
    {"StringListItem", ControlKind::StringListItem},
    {"BackButton", ControlKind::BackButton},
    {"NextButton", ControlKind::NextButton},
    {"CloseButton", ControlKind::CloseButton},
    {"StopButton", ControlKind::StopButton},
    {"ProgressBar", ControlKind::ProgressBar},
    {"Button", ControlKind::Button},
}};

// These are the kinds whose line has a third argument, the name of the slot or list they belong
// to; AddControl resolves it into linked.
bool IsItem(ControlKind kind)
{
    return kind == ControlKind::StringSlotItem || kind == ControlKind::SpriteSlotItem ||
           kind == ControlKind::StringListItem;
}

// Flags are only ever set, so the order of the options and repeated ones make no difference, and
// an option that is not listed keeps its false default.
void ReadInventoryOptions(const ScriptNode& line, PageCommand& command)
{
    for (const ScriptNode* option = line.GetFirstChild(); option != nullptr; option = option->GetNextSibling())
    {
        if (option->IsKeyword(0, "Give"))
            command.give = true;
        else if (option->IsKeyword(0, "Drop"))
            command.drop = true;
        else if (option->IsKeyword(0, "Delete"))
            command.remove = true;
        else if (option->IsKeyword(0, "Objects"))
            command.objects = true;
        else if (option->IsKeyword(0, "Information"))
            command.information = true;
    }
}

void BindVariable(VariableContainer& globals, const char* name, int32_t* storage)
{
    if (Variable* variable = globals.Create(name, "Variable"))
    {
        variable->Bind(storage);
    }
}

} // namespace

// Pages are deleted by the list and not by PageCommand, because commands are copied by value into
// the vector and a deleting destructor there would free the page with the first temporary.
// Deletion runs down the tree: a page frees its controls, and their command lists free the pages
// nested in them.
PageCommandList::~PageCommandList()
{
    for (PageCommand& command : commands)
    {
        delete command.page;
        command.page = nullptr;
    }
}

// Pure virtual in the header to keep Control abstract, yet the body is required since derived
// destructors call it. An entity that has been bound to another control in the meantime keeps that
// binding.
Control::~Control()
{
    // An entity that outlives its page (a script holds it) must not point
    // here any more.
    if (entity != nullptr && entity->GetControl() == this)
    {
        entity->SetControl(nullptr);
    }
}

PageControl::~PageControl() = default;

InteractionPage::~InteractionPage() = default;

void InteractionPage::ParseControls(Interaction& interaction, const String& path, const ScriptNode& line)
{
    for (const ScriptNode* child = line.GetFirstChild(); child != nullptr; child = child->GetNextSibling())
    {
        for (const ControlKeyword& control : ControlKeywords)
        {
            if (child->IsKeyword(0, control.keyword))
            {
                AddControl(interaction, path, control.kind, *child);
                break;
            }
        }
    }
}

// Appends the control first and fills in the links and commands afterwards through a plain
// pointer.
void InteractionPage::AddControl(Interaction& interaction, const String& path, ControlKind kind,
                                 const ScriptNode& line)
{
    auto control = std::make_unique<PageControl>();
    control->name = Argument(line, 1);
    control->kind = kind;
    control->resourceName = Argument(line, 2);
    // Taken before the move, which leaves control null. It stays valid when the vector grows, as
    // only the unique_ptr moves and not the object it owns.
    PageControl* added = control.get();
    controls.push_back(std::move(control));
    // Only what this page declared so far: an item naming a slot declared
    // after it stays unlinked.
    if (IsItem(kind))
    {
        added->linked = GetControl(Argument(line, 3));
    }
    if (kind == ControlKind::CloseButton)
    {
        hasCloseButton = true;
    }
    // Without child lines commands stays null, so code that runs a control's commands has to test
    // for it.
    if (line.GetFirstChild() != nullptr)
    {
        added->commands = std::make_unique<PageCommandList>();
        // This closes the recursion: a control's block may declare pages, whose controls have
        // blocks again. Nested pages are owned by this control's list but enter the same name map
        // of the interaction.
        interaction.ParseCommands(path, line, *added->commands);
    }
}

PageControl* InteractionPage::GetControl(const String& controlName) const
{
    for (const std::unique_ptr<PageControl>& control : controls)
    {
        if (control->name == controlName)
        {
            return control.get();
        }
    }
    return nullptr;
}

Interaction::Interaction() : Resource(ResourceType::Interaction)
{
    currentInteraction = 0;
    currentEntity1 = 0;
    currentEntity2 = 0;
}

// The page tree goes with startCommands. The name map and gotoPageLists hold plain pointers into
// it and own nothing, so they need no cleanup of their own.
Interaction::~Interaction()
{
    // Deleted while running, its handle must not stay current. Its entities
    // and windows are left to their containers, which may be gone already.
    if (running && currentInteraction == GetHandle())
    {
        // Reached only when the handle is still this one's, so deleting an interaction does not
        // clear the variables of another that has become current.
        currentInteraction = 0;
        currentEntity1 = 0;
        currentEntity2 = 0;
    }
}

// Parsing appends to startCommands without clearing it, so a second call on the same object would
// add its commands behind the first ones.
bool Interaction::Load(const String& path, const ScriptNode& line)
{
    SetFilePath(path);
    return ParseCommands(path, line, startCommands);
}

// Page, GotoPage and OpenInventory lines are handled first and leave the loop body with continue;
// the remaining lines are looked up in SimpleCommands. Nested blocks come back here through
// ParseControls and AddControl with their own list.
bool Interaction::ParseCommands(const String& path, const ScriptNode& line, PageCommandList& list)
{
    for (const ScriptNode* child = line.GetFirstChild(); child != nullptr; child = child->GetNextSibling())
    {
        const bool isStatic = child->IsKeyword(0, "StaticPage");
        const bool popup = child->IsKeyword(0, "PopupPage");
        if (isStatic || popup || child->IsKeyword(0, "Page"))
        {
            // Owned by list once its command is pushed below. A page whose name is already taken
            // is owned the same way, though GetPage cannot find it.
            auto* page = new InteractionPage();
            page->name = Argument(*child, 1);
            page->layoutName = Argument(*child, 2);
            // A plain back pointer, so the list must keep its address. It does: startCommands is a
            // member, control lists sit behind a unique_ptr, and the class cannot be copied.
            page->owner = &list;
            page->isStatic = isStatic;
            page->popup = popup;
            // The first page of a name keeps the map's entry.
            pages.emplace(page->name, page);
            PageCommand command;
            command.kind = PageCommandKind::Page;
            command.page = page;
            // Read before the push, so it is the position this command is about to get. With two
            // commands already in the list the index is 2, and owner->commands[2] is the page's
            // own Page command.
            page->index = static_cast<int32_t>(list.commands.size());
            list.commands.push_back(command);
            page->ParseControls(*this, path, *child);
            continue;
        }
        if (child->IsKeyword(0, "GotoPage"))
        {
            PageCommand command;
            command.kind = PageCommandKind::GotoPage;
            // The arguments are stored in reverse: GotoPage "back" "Start" puts the target "Start"
            // in first and the label "back" in second, which is the field FindGotoPage compares.
            command.first = Argument(*child, 2);
            command.second = Argument(*child, 1);
            list.commands.push_back(command);
            gotoPageLists.push_back(&list);
            continue;
        }
        if (child->IsKeyword(0, "OpenInventory"))
        {
            PageCommand command;
            command.kind = PageCommandKind::OpenInventory;
            ReadInventoryOptions(*child, command);
            list.commands.push_back(command);
            continue;
        }
        for (const CommandKeyword& simple : SimpleCommands)
        {
            if (child->IsKeyword(0, simple.keyword))
            {
                PageCommand command;
                command.kind = simple.kind;
                if (simple.arguments >= 1)
                    command.first = Argument(*child, 1);
                if (simple.arguments >= 2)
                    command.second = Argument(*child, 2);
                list.commands.push_back(command);
                break;
            }
        }
    }
    return true;
}

InteractionPage* Interaction::GetPage(const String& pageName) const
{
    // Pages nested in control blocks are found as well, since each block registers its pages in
    // this one map.
    auto found = pages.find(pageName);
    return found != pages.end() ? found->second : nullptr;
}

// Scans each list completely before the next; a list entered twice only repeats a search that
// already failed. The result points into the list's vector, so a change made through it alters the
// stored command, and adding commands to that list may invalidate it.
PageCommand* Interaction::FindGotoPage(const String& label) const
{
    for (PageCommandList* list : gotoPageLists)
    {
        for (PageCommand& command : list->commands)
        {
            if (command.kind == PageCommandKind::GotoPage && command.second == label)
            {
                return &command;
            }
        }
    }
    return nullptr;
}

// The global variable container has to exist before this call; without it nothing is bound.
void Interaction::RegisterScriptVariables()
{
    VariableContainer* globals = VariableContainer::GetInstance();
    if (globals == nullptr)
    {
        return;
    }
    BindVariable(*globals, "interaction", &currentInteraction);
    BindVariable(*globals, "interactionEntity1", &currentEntity1);
    BindVariable(*globals, "interactionEntity2", &currentEntity2);
}

// Only the handle is stored, so the object is looked up again on each call and no pointer to it is
// kept here.
Interaction* Interaction::GetCurrent()
{
    const ResourceManager* registry = ResourceManager::GetInstance();
    return registry != nullptr ? registry->Get<Interaction>(currentInteraction, ResourceType::Interaction) : nullptr;
}

// Returned by reference so that the caller can assign to the very int the script variable is bound
// to.
int32_t& Interaction::CurrentHandle()
{
    return currentInteraction;
}

int32_t& Interaction::CurrentEntity1Handle()
{
    return currentEntity1;
}

int32_t& Interaction::CurrentEntity2Handle()
{
    return currentEntity2;
}

} // namespace velmar
