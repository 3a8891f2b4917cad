// WindowList: the open windows, their updates, draws and input gating (see
// WindowList.h).
#include "World/Interface/WindowList.h"

#include "Foundation/Matrix3.h"
#include "Graphics/Render2DManager.h"
#include "World/Interface/Entity2D.h"
#include "World/Interface/Entity2DContainer.h"
#include "World/Interface/WindowEntity2D.h"

namespace velmar
{

// Keeps the windows in one vector in opening order and walks it front to back, both to update and
// to draw. Opening takes a reference on a window, and every way out of the list ends in
// ReleaseWindow. While Update walks, removals only mark entries, and DropRemoved takes the marked
// ones out afterwards. Before each shown window's update, Update sets the two input flags that the
// entities read back through IWindowInput.
WindowList::WindowList()
{
    instance = this;
    Entity2D::SetWindowInput(this);
}

WindowList::~WindowList()
{
    Clear();
    clickedEntities.clear();
    // A list built later replaces both pointers, so each is cleared only if it still names this
    // one.
    if (Entity2D::GetWindowInput() == this)
    {
        Entity2D::SetWindowInput(nullptr);
    }
    if (instance == this)
    {
        instance = nullptr;
    }
}

int WindowList::IndexOf(const WindowEntity2D* window) const
{
    if (window == nullptr)
    {
        return -1;
    }
    for (size_t i = 0; i < windows.size(); ++i)
    {
        // A marked entry no longer counts as listed, so a window closed during the walk can be
        // opened again in it. It then has two entries, each with its own reference.
        if (windows[i].window == window && !windows[i].removed)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool WindowList::Contains(const WindowEntity2D* window) const
{
    return IndexOf(window) >= 0;
}

int WindowList::GetWindowCount() const
{
    int count = 0;
    for (const Entry& entry : windows)
    {
        count += entry.removed ? 0 : 1;
    }
    return count;
}

void WindowList::ReleaseWindow(WindowEntity2D* window)
{
    if (Entity2DContainer* entities = Entity2DContainer::GetInstance())
    {
        entities->Release(window);
    }
    else
    {
        window->Release();
    }
}

void WindowList::RemoveAt(int index)
{
    Entry& entry = windows[static_cast<size_t>(index)];
    if (updating)
    {
        // The walk may be inside this window's own update (its script closed
        // it): the reference goes when the walk ends.
        entry.removed = true;
        return;
    }
    // Copied out first, because erase invalidates the entry reference. The release comes last,
    // when the list no longer holds the window.
    WindowEntity2D* window = entry.window;
    windows.erase(windows.begin() + index);
    ReleaseWindow(window);
}

void WindowList::DropRemoved()
{
    std::vector<WindowEntity2D*> gone;
    for (size_t i = 0; i < windows.size();)
    {
        if (windows[i].removed)
        {
            gone.push_back(windows[i].window);
            // The next entry slides into place i, so i stays. With A, B, C and B marked, C moves
            // to 1 and is tested next.
            windows.erase(windows.begin() + static_cast<std::ptrdiff_t>(i));
        }
        else
        {
            ++i;
        }
    }
    for (WindowEntity2D* window : gone)
    {
        ReleaseWindow(window);
    }
}

void WindowList::Open(WindowEntity2D* window, bool immediate)
{
    if (window == nullptr)
    {
        return;
    }
    windows.push_back(Entry{window, false});
    window->AddRef();
    if (immediate)
    {
        window->SetTransparency(1.0f);
        window->SetState(WindowState::Open);
    }
    else
    {
        window->SetTransparency(0.0f);
        window->SetState(WindowState::FadingIn);
    }
    window->UpdateMouseOver();
}

void WindowList::Close(WindowEntity2D* window, bool immediate)
{
    const int index = IndexOf(window);
    if (index < 0)
    {
        return;
    }
    if (immediate)
    {
        RemoveAt(index);
    }
    else
    {
        // The entry stays listed so that Update can run the fade. The Update after the one that
        // reaches Closed removes it.
        window->SetState(WindowState::FadingOutToClosed);
    }
}

void WindowList::Show(WindowEntity2D* window, bool immediate)
{
    if (IndexOf(window) < 0 || window->IsShown())
    {
        return;
    }
    window->UpdateMouseOver();
    window->SetShown(true);
    if (!immediate)
    {
        window->SetState(WindowState::FadingIn);
    }
}

void WindowList::Hide(WindowEntity2D* window, bool immediate)
{
    if (IndexOf(window) < 0)
    {
        return;
    }
    if (immediate)
    {
        window->SetShown(false);
    }
    else
    {
        window->SetState(WindowState::FadingOutToHidden);
    }
}

void WindowList::SetInteractive(WindowEntity2D* window, bool interactive)
{
    if (IndexOf(window) < 0)
    {
        return;
    }
    if (!interactive && window->IsShown() && window->IsInteractive())
    {
        // Done before the flag changes, and only when a shown window really goes from interactive
        // to not.
        window->ClearMouseOver();
    }
    window->SetInteractive(interactive);
}

void WindowList::Update(float dt)
{
    clickedEntities.clear();
    dragCandidate = nullptr;
    updating = true;
    // By index: windows opened during the walk are appended and walked too.
    for (size_t i = 0; i < windows.size(); ++i)
    {
        if (windows[i].removed)
        {
            continue;
        }
        // Copied because a window opened during the update may make the vector reallocate.
        WindowEntity2D* window = windows[i].window;
        if (window->GetState() == WindowState::Closed)
        {
            windows[i].removed = true;
        }
        else if (window->IsShown())
        {
            currentWindowInteractive = window->IsInteractive();
            inputAllowed = window->IsInteractive() && window->AcceptsInput();
            window->Update(dt);
        }
        else
        {
            // A hidden window still gets its fade step, so a fading close can reach Closed and
            // leave the list.
            window->UpdateFade(dt);
        }
    }
    // Cleared before the releases, so a Close they cause removes its window at once instead of
    // leaving a mark.
    updating = false;
    DropRemoved();
    // Entities updated outside the list must not inherit the last window's gate.
    inputAllowed = true;
}

void WindowList::Render()
{
    if (Render2DManager* batcher = Render2DManager::GetInstance())
    {
        batcher->SetTransform(Matrix3());
    }
    for (const Entry& entry : windows)
    {
        if (!entry.removed && entry.window->IsShown())
        {
            entry.window->Render();
        }
    }
}

void WindowList::Clear()
{
    if (updating)
    {
        for (Entry& entry : windows)
        {
            entry.removed = true;
        }
        return;
    }
    std::vector<Entry> gone;
    // The list is already empty while the windows are released.
    gone.swap(windows);
    for (const Entry& entry : gone)
    {
        ReleaseWindow(entry.window);
    }
}

void WindowList::AddClickedEntity(Entity2D* entity)
{
    if (currentWindowInteractive && entity != nullptr)
    {
        clickedEntities.push_back(entity);
    }
}

} // namespace velmar
