// Interaction: running an interaction between two entities: the page stack
// and the open static pages, the command walks, the buttons and keys, and
// stopping. See Interaction.h; the page windows, control states and drag and
// drop are in InteractionPageWindow.cpp.
//
// Three walks read the same commands: the start list (Start), a page's owner
// list after or before the page (Navigate, with the Next and Back buttons),
// and a clicked control's own list (Execute). A walk ends at the first
// command that opens, closes or leaves a page; what a command does differs
// by walk only where the page it leaves from differs.
//
// Names that content gets wrong (a page, a control, a layout) are logged as
// warnings and skipped. Whenever the last page is gone the interaction
// stops, so a running interaction always shows a page.
#include "World/Interaction.h"

#include "Foundation/KeyNames.h"
#include "Foundation/LogFile.h"
#include "Foundation/QuitOnEscape.h"
#include "Platform/InputManager.h"
#include "Platform/Keyboard.h"
#include "Script/ZelScriptFunctionContainer.h"
#include "Script/ZelScriptProcessorContainer.h"
#include "World/Entity.h"
#include "World/FSM.h"
#include "World/InteractionEntity.h"
#include "World/Inventory.h"
#include "World/Interface/Entity2DContainer.h"
#include "World/Interface/WindowEntity2D.h"
#include "World/Interface/WindowList.h"
#include "World/NodeKinds.h"
#include "World/Player.h"

#include <utility>

namespace velmar
{
namespace
{

// Pressed this frame; a tested key is taken, so nothing later this frame
// sees it.
bool TakePressed(Keyboard& keyboard, int code)
{
    if (!keyboard.WasKeyPressed(code))
    {
        return false;
    }
    keyboard.pressed[code] = 0;
    return true;
}

bool IsPlayer(const Entity* entity)
{
    return entity != nullptr && entity->IsKind(EntityKind::Player);
}

void ChangeToIdle(Entity* entity)
{
    FSM* machine = entity != nullptr ? entity->GetStateMachine() : nullptr;
    if (machine == nullptr)
    {
        return;
    }
    if (FSMState* idle = machine->FindState(InteractionEntity::IdleStateName))
    {
        machine->ChangeState(idle);
    }
}

} // namespace

InteractionPage* Interaction::GetCurrentPage() const
{
    return pageStack.empty() ? nullptr : pageStack.back().page;
}

WindowEntity2D* Interaction::GetCurrentWindow() const
{
    return pageStack.empty() ? nullptr : pageStack.back().window;
}

InteractionPage* Interaction::FindPage(const String& pageName, const char* use) const
{
    InteractionPage* page = GetPage(pageName);
    if (page == nullptr)
    {
        LogLine("Warning: Interaction::%s(), the page %s does not exist in Interaction %s\r\n", use,
                pageName.GetText(), GetName().GetText());
    }
    return page;
}

PageControl* Interaction::FindControl(const PageCommand& command) const
{
    InteractionPage* page = FindPage(command.first, "SetControl");
    if (page == nullptr)
    {
        return nullptr;
    }
    PageControl* control = page->GetControl(command.second);
    if (control == nullptr)
    {
        LogLine("Warning: Interaction::SetControl(), the control %s does not exist on page %s of Interaction %s\r\n",
                command.second.GetText(), command.first.GetText(), GetName().GetText());
    }
    return control;
}

bool Interaction::Start(Entity* first, Entity* second, const char* pageName)
{
    // Starting again over a running one would stack its pages twice and
    // lose the references it holds.
    if (running)
    {
        Stop(true);
    }
    running = true;
    used = true;
    ++generation;
    SwitchQuitOnEscape(false);
    backEnabled = false;
    nextEnabled = false;
    closeEnabled = false;
    stopEnabled = false;
    inventoryPending = false;

    HoldReference(entity1, first);
    HoldReference(entity2, second);
    CurrentHandle() = GetHandle();
    CurrentEntity1Handle() = first != nullptr ? first->GetHandle() : 0;
    CurrentEntity2Handle() = second != nullptr ? second->GetHandle() : 0;

    if (startCommands.commands.empty())
    {
        LogLine("Warning: Interaction::Start(), Interaction %s has no commands\r\n", GetName().GetText());
        Stop(true);
        return true;
    }
    if (pageName != nullptr && pageName[0] != '\0')
    {
        InteractionPage* page = FindPage(String(pageName), "Start");
        if (page == nullptr || !OpenPage(page, false))
        {
            RecoverFromFailedOpen();
        }
        return true;
    }
    RunCommands(startCommands, 0, Walk::Start, false);
    return true;
}

void Interaction::RunCommands(PageCommandList& list, size_t from, Walk walk, bool pageGiven)
{
    const uint32_t startedAs = generation;
    for (size_t i = from; i < list.commands.size(); ++i)
    {
        if (RunCommand(list.commands[i], walk, pageGiven))
        {
            return;
        }
        // A script run by the command may have stopped or restarted it.
        if (!running || generation != startedAs)
        {
            return;
        }
    }
    switch (walk)
    {
    case Walk::Start:
        Stop(true);
        break;
    case Walk::Navigate:
        if (!pageGiven)
        {
            ClosePage();
        }
        RestorePage();
        break;
    case Walk::Execute:
        break;
    }
}

bool Interaction::RunCommand(PageCommand& command, Walk walk, bool pageGiven)
{
    switch (command.kind)
    {
    case PageCommandKind::Page: {
        InteractionPage* page = command.page;
        if (page == nullptr || !page->enabled)
        {
            return false;
        }
        bool opened = false;
        if (walk == Walk::Start)
        {
            opened = OpenPage(page, false);
        }
        else if (walk == Walk::Navigate)
        {
            if (!pageGiven)
            {
                ClosePage();
            }
            opened = OpenPage(page, page->isStatic);
        }
        else
        {
            if (WindowEntity2D* current = GetCurrentWindow())
            {
                WindowList* windows = WindowList::GetInstance();
                if (windows != nullptr)
                {
                    // A popup leaves the page under it in view.
                    if (!page->popup)
                    {
                        windows->Hide(current, false);
                    }
                    windows->SetInteractive(current, false);
                }
            }
            opened = OpenPage(page, false);
        }
        if (!opened)
        {
            RecoverFromFailedOpen();
        }
        return true;
    }
    case PageCommandKind::GotoPage: {
        if (command.first.IsEmpty())
        {
            return false;
        }
        InteractionPage* target = FindPage(command.first, "GotoPage");
        if (target == nullptr)
        {
            return false;
        }
        if (walk != Walk::Start)
        {
            CloseAllPages();
        }
        if (!OpenPage(target, false))
        {
            RecoverFromFailedOpen();
        }
        return true;
    }
    case PageCommandKind::Exit:
        Stop(true);
        return true;
    case PageCommandKind::Return:
        if (walk == Walk::Start)
        {
            Stop(true);
            return true;
        }
        if (walk == Walk::Execute || !pageGiven)
        {
            ClosePage();
        }
        RestorePage();
        return true;
    case PageCommandKind::RemoveStaticPage:
        if (walk == Walk::Start)
        {
            Stop(true);
            return true;
        }
        RemoveStaticPage(command.first, false);
        return false;
    case PageCommandKind::Function: {
        ZelScriptFunctionContainer* functions = ZelScriptFunctionContainer::GetInstance();
        ZelScriptFunction* function = functions != nullptr ? functions->Find(command.first) : nullptr;
        RunScriptFunction(entity1, function, frameTime);
        // Stopped meanwhile: entity 1 is gone, and with it the walk.
        return entity1 == nullptr;
    }
    case PageCommandKind::OpenInventory:
    case PageCommandKind::CloseInventory: {
        const bool open = command.kind == PageCommandKind::OpenInventory;
        inventoryPending = open;
        // The walk goes on once the player has closed it again (Update).
        Player* player = Player::GetInstance();
        if (player != nullptr && player->GetInventory().IsCreated())
        {
            Inventory& inventory = player->GetInventory();
            inventory.SetOpen(open, true);
            if (open)
            {
                inventory.SetTabsEnabled(command.objects, command.information);
            }
        }
        else if (open)
        {
            // Opened without a window it could never be closed, and the
            // walk would wait for it for good.
            LogLine("Warning: Interaction %s, the player has no inventory to open\r\n", GetName().GetText());
        }
        return false;
    }
    default:
        RunControlCommand(command);
        return false;
    }
}

void Interaction::RunControlCommand(const PageCommand& command)
{
    // EnableControl to PageRemoveControl come in pairs (on, off): enabled,
    // enabled undone with the page, visible, visible undone with the page.
    const int32_t kind = static_cast<int32_t>(command.kind);
    const int32_t firstControlKind = static_cast<int32_t>(PageCommandKind::EnableControl);
    if (kind >= firstControlKind && kind <= static_cast<int32_t>(PageCommandKind::PageRemoveControl))
    {
        const int32_t step = kind - firstControlKind;
        const bool visibility = step >= 4;
        const bool recorded = step % 4 >= 2;
        const bool value = step % 2 == 0;
        PageControl* control = FindControl(command);
        if (control == nullptr)
        {
            return;
        }
        // Before the first page opens there is no page to undo it with; the
        // change then simply stays.
        InteractionPage* current = GetCurrentPage();
        if (recorded && current != nullptr)
        {
            current->changes.push_back({control, visibility, visibility ? control->visible : control->enabled});
        }
        if (visibility)
        {
            SetControlVisible(control, value);
        }
        else
        {
            SetControlEnabled(control, value);
        }
        return;
    }
    switch (command.kind)
    {
    case PageCommandKind::EnablePage:
    case PageCommandKind::DisablePage: {
        InteractionPage* page = FindPage(command.first, "EnablePage");
        if (page == nullptr)
        {
            break;
        }
        const bool enable = command.kind == PageCommandKind::EnablePage;
        WindowList* windows = WindowList::GetInstance();
        for (const OpenedPage& opened : staticPages)
        {
            if (opened.page == page && windows != nullptr)
            {
                if (enable)
                {
                    windows->Show(opened.window, true);
                }
                else
                {
                    windows->Hide(opened.window, true);
                }
            }
        }
        page->enabled = enable;
        break;
    }
    default:
        break;
    }
}

void Interaction::RecoverFromFailedOpen()
{
    if (!running)
    {
        return;
    }
    if (pageStack.empty())
    {
        LogLine("Warning: Interaction %s has no page to show and stops\r\n", GetName().GetText());
        Stop(true);
        return;
    }
    // The page under the one that failed takes input again. It may have
    // begun to fade out this very frame, which Show alone would not undo.
    if (WindowList* windows = WindowList::GetInstance())
    {
        WindowEntity2D* window = pageStack.back().window;
        if (window->GetState() == WindowState::FadingOutToHidden)
        {
            windows->Hide(window, true);
        }
        windows->SetInteractive(window, true);
        windows->Show(window, false);
    }
}

bool Interaction::OpenPage(InteractionPage* page, bool immediate)
{
    if (page == nullptr)
    {
        return false;
    }
    WindowList* windows = WindowList::GetInstance();
    WindowEntity2D* window = nullptr;
    const bool alreadyStatic = page->isStatic && IsStaticPageActivated(page->name);
    if (!alreadyStatic)
    {
        window = CreatePageWindow(*page);
        if (window == nullptr)
        {
            if (!page->isStatic)
            {
                return false;
            }
        }
        else if (windows != nullptr && !windows->Contains(window))
        {
            windows->Open(window, immediate);
        }
    }
    if (page->isStatic)
    {
        if (window != nullptr)
        {
            staticPages.push_back({page, window});
            page->open = true;
        }
        UpdateCloseEnabled();
        // A static page stays while the sequence goes on.
        Navigate(page, true);
        return true;
    }
    pageStack.push_back({page, window});
    page->open = true;
    UpdateCloseEnabled();
    return true;
}

bool Interaction::Navigate(InteractionPage* page, bool forward)
{
    const bool pageGiven = page != nullptr;
    if (page == nullptr)
    {
        page = GetCurrentPage();
        if (page == nullptr)
        {
            Stop(true);
            return true;
        }
    }
    PageCommandList* list = page->owner;
    if (list == nullptr)
    {
        return true;
    }
    const int32_t index = page->index;
    if (forward)
    {
        RunCommands(*list, static_cast<size_t>(index) + 1, Walk::Navigate, pageGiven);
        return true;
    }

    // Back: the commands between the page before the previous one (or the
    // last GotoPage, or the start of the list) and the previous page run
    // again, which opens the previous page once more.
    int pagesMet = 0;
    for (int32_t i = index - 1; i >= 0; --i)
    {
        PageCommand& command = list->commands[static_cast<size_t>(i)];
        if (command.kind == PageCommandKind::Page && command.page != nullptr)
        {
            if (command.page->isStatic)
            {
                RemoveStaticPage(command.page->name, true);
                continue;
            }
            if (++pagesMet == 2)
            {
                RunCommands(*list, static_cast<size_t>(i) + 1, Walk::Navigate, pageGiven);
                return true;
            }
        }
        else if (command.kind == PageCommandKind::GotoPage)
        {
            RunCommands(*list, static_cast<size_t>(i) + 1, Walk::Navigate, pageGiven);
            return true;
        }
    }
    if (pagesMet == 1)
    {
        RunCommands(*list, 0, Walk::Navigate, pageGiven);
        return true;
    }
    ClosePage();
    RestorePage();
    return true;
}

bool Interaction::ExecuteControl(PageControl* control)
{
    if (control == nullptr || control->commands == nullptr)
    {
        return true;
    }
    RunCommands(*control->commands, 0, Walk::Execute, false);
    return true;
}

void Interaction::CloseOpenedPage(OpenedPage& opened, bool immediate)
{
    opened.page->open = false;
    opened.page->changes.clear();
    EndDrag(false);
    if (WindowList* windows = WindowList::GetInstance())
    {
        windows->Close(opened.window, immediate);
    }
    ReleaseEntity2D(opened.window);
}

void Interaction::ClosePage()
{
    if (pageStack.empty())
    {
        return;
    }
    OpenedPage top = pageStack.back();
    pageStack.pop_back();
    CloseOpenedPage(top, false);
}

void Interaction::CloseAllPages()
{
    while (!pageStack.empty())
    {
        ClosePage();
    }
}

void Interaction::RestorePage()
{
    if (pageStack.empty())
    {
        Stop(true);
        return;
    }
    InteractionPage* page = pageStack.back().page;
    // Undone from the newest change back, so a control changed twice ends
    // where it was before either change.
    std::vector<InteractionPage::Change> changes;
    changes.swap(page->changes);
    for (auto change = changes.rbegin(); change != changes.rend(); ++change)
    {
        if (change->visibility)
        {
            SetControlVisible(change->control, change->oldValue);
        }
        else
        {
            SetControlEnabled(change->control, change->oldValue);
        }
    }
    if (WindowList* windows = WindowList::GetInstance())
    {
        windows->SetInteractive(pageStack.back().window, true);
        windows->Show(pageStack.back().window, false);
    }
    UpdateCloseEnabled();
}

void Interaction::RemoveStaticPage(const String& pageName, bool immediate)
{
    for (auto opened = staticPages.begin(); opened != staticPages.end(); ++opened)
    {
        if (opened->page->name == pageName)
        {
            OpenedPage removed = *opened;
            staticPages.erase(opened);
            CloseOpenedPage(removed, immediate);
            return;
        }
    }
}

void Interaction::CloseStaticPages()
{
    std::vector<OpenedPage> closing;
    closing.swap(staticPages);
    for (OpenedPage& opened : closing)
    {
        CloseOpenedPage(opened, false);
    }
}

bool Interaction::IsStaticPageActivated(const String& pageName) const
{
    for (const OpenedPage& opened : staticPages)
    {
        if (opened.page->name == pageName)
        {
            return true;
        }
    }
    return false;
}

void Interaction::UpdateCloseEnabled()
{
    for (const OpenedPage& opened : pageStack)
    {
        if (opened.page->hasCloseButton)
        {
            return;
        }
    }
    for (const OpenedPage& opened : staticPages)
    {
        if (opened.page->hasCloseButton)
        {
            return;
        }
    }
    closeEnabled = false;
}

bool Interaction::Update(float dt)
{
    if (!running)
    {
        return true;
    }
    frameTime = dt;
    WindowList* windows = WindowList::GetInstance();

    auto closeCurrent = [this] {
        InteractionPage* current = GetCurrentPage();
        if (current != nullptr && current->popup)
        {
            Navigate(nullptr, true);
        }
        else
        {
            ClosePage();
            RestorePage();
        }
    };

    if (windows != nullptr)
    {
        // A copy: what a click does may change the window list.
        const std::vector<Entity2D*> clicked = windows->GetClickedEntities();
        for (Entity2D* entity : clicked)
        {
            Control* bound = entity->GetControl();
            if (bound == nullptr)
            {
                continue;
            }
            auto* control = static_cast<PageControl*>(bound);
            switch (control->kind)
            {
            case ControlKind::StopButton:
                Stop(true);
                return true;
            case ControlKind::CloseButton:
                closeCurrent();
                return true;
            case ControlKind::BackButton:
                Navigate(nullptr, false);
                return true;
            case ControlKind::NextButton:
                Navigate(nullptr, true);
                return true;
            case ControlKind::StringOption:
            case ControlKind::SpriteOption:
            case ControlKind::Button:
                if (control->commands != nullptr && !control->commands->commands.empty())
                {
                    ExecuteControl(control);
                    return true;
                }
                break;
            default:
                break;
            }
        }
    }

    if (dragEntity != nullptr)
    {
        UpdateDrag();
    }
    else if (Entity2D* candidate = windows != nullptr ? windows->GetDragCandidate() : nullptr)
    {
        const Control* bound = candidate->GetControl();
        const bool item = bound != nullptr &&
                          (bound->kind == ControlKind::StringSlotItem || bound->kind == ControlKind::SpriteSlotItem ||
                           bound->kind == ControlKind::StringListItem);
        if (item)
        {
            candidate->SetDraggable(false);
            BeginDrag(candidate);
            return true;
        }
    }
    if (!running)
    {
        return true;
    }

    if (Keyboard* keyboard = InputManager::CurrentKeyboard())
    {
        if (stopEnabled && TakePressed(*keyboard, KeyCode::Escape))
        {
            Stop(true);
            return true;
        }
        WindowEntity2D* current = GetCurrentWindow();
        if (current != nullptr && current->IsInteractive())
        {
            if (closeEnabled && TakePressed(*keyboard, KeyCode::Escape))
            {
                closeCurrent();
                return true;
            }
            if (backEnabled && !keyboard->shift && TakePressed(*keyboard, KeyCode::Backspace))
            {
                Navigate(nullptr, false);
                return true;
            }
            // A, like the HUD's action keys, counts while it is held.
            if (nextEnabled && (TakePressed(*keyboard, KeyCode::Space) || TakePressed(*keyboard, KeyCode::Return) ||
                                keyboard->IsKeyDown(KeyCode::A)))
            {
                Navigate(nullptr, true);
                return true;
            }
        }
    }

    if (inventoryPending)
    {
        Player* player = Player::GetInstance();
        if (player == nullptr || !player->IsInventoryOpen())
        {
            inventoryPending = false;
            Navigate(nullptr, true);
        }
    }
    return true;
}

void Interaction::Stop(bool playerStateHandled)
{
    if (!running)
    {
        return;
    }
    EndDrag(false);
    CloseStaticPages();
    CloseAllPages();
    RestoreQuitOnEscape();
    running = false;
    inventoryPending = false;
    if (Player* player = Player::GetInstance())
    {
        player->SetInputEnabled(true);
    }

    // The entities are let go last: the state changes below may run
    // scripts, and the entities must live through them. The fields are
    // cleared first, so that anything those changes do sees a stopped
    // interaction.
    Entity* first = std::exchange(entity1, nullptr);
    Entity* second = std::exchange(entity2, nullptr);
    if (CurrentHandle() == GetHandle())
    {
        CurrentHandle() = 0;
        CurrentEntity1Handle() = 0;
        CurrentEntity2Handle() = 0;
    }
    if (!IsPlayer(second))
    {
        ChangeToIdle(first);
        ChangeToIdle(second);
    }
    else if (!playerStateHandled)
    {
        static_cast<Player*>(second)->EndInteraction();
    }
    if (first != nullptr)
    {
        first->Release();
    }
    if (second != nullptr)
    {
        second->Release();
    }
}

} // namespace velmar
