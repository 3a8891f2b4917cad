// WindowList: the open windows of the 2D interface, in update and draw order.
//
// One instance, created by the engine at start-up and deleted at shutdown,
// reached through GetInstance (the constructor installs it, and installs it
// as the entities' IWindowInput; the destructor undoes both). The world's
// frame updates it before the 3D scene, the running interaction and the 2D
// scene root, draws it after the 3D scene and before the 2D scene root, and
// clears it when the world is released.
//
// Each listed window holds one reference of the list's, given back through
// the Entity2DContainer when it leaves: at a closing update (state Closed),
// at an immediate Close, or at Clear. A hidden window stays listed. Every
// operation that takes a window does nothing for a window that is not
// listed, except Open, which callers call only for one that is not (they
// test Contains first).
//
// Each update the clicked entities and the drag candidate start empty; a
// shown window's entities then take input only while the window is
// interactive and accepts input, and a click or a press is recorded only
// while it is interactive. Windows closed during the walk (by their own
// scripts, say) stay in the list until the walk ends, so the walk never
// loses its place; a closed window is not updated again.
//
//     WindowList::GetInstance()->Open(window, false); // fades in over 0.1 s
#pragma once

#include "World/Interface/IWindowInput.h"

#include <vector>

namespace velmar
{

class Entity2D;
class WindowEntity2D;

class WindowList : public IWindowInput
{
public:
    WindowList();
    ~WindowList() override;

    WindowList(const WindowList&) = delete;
    WindowList& operator=(const WindowList&) = delete;

    static WindowList* GetInstance() { return instance; }

    bool Contains(const WindowEntity2D* window) const;
    // Appends the window with one more reference: shown at once with
    // transparency 1 (immediate) or fading in from 0.
    void Open(WindowEntity2D* window, bool immediate);
    // At once: released and removed; otherwise it fades out and goes.
    void Close(WindowEntity2D* window, bool immediate);
    void Show(WindowEntity2D* window, bool immediate);
    void Hide(WindowEntity2D* window, bool immediate);
    void SetInteractive(WindowEntity2D* window, bool interactive);

    void Update(float dt);
    void Render();
    // Every window released, the list emptied.
    void Clear();

    // Recorded only while the current window is interactive.
    void AddClickedEntity(Entity2D* entity) override;
    const std::vector<Entity2D*>& GetClickedEntities() const { return clickedEntities; }
    // The listed windows (those closed during this update's walk excluded).
    int GetWindowCount() const;

    bool IsInputAllowed() const override { return inputAllowed; }
    bool IsCurrentWindowInteractive() const override { return currentWindowInteractive; }
    Entity2D* GetDragCandidate() const override { return dragCandidate; }
    void SetDragCandidate(Entity2D* entity) override { dragCandidate = entity; }

private:
    // The listed window's place, or -1.
    int IndexOf(const WindowEntity2D* window) const;
    // Gives the list's reference of the window back.
    static void ReleaseWindow(WindowEntity2D* window);
    // Removes and releases the entry now, or marks it while the walk runs.
    void RemoveAt(int index);
    void DropRemoved();

    struct Entry
    {
        WindowEntity2D* window;
        // Left the list during the walk; released when the walk ends.
        bool removed;
    };

    std::vector<Entry> windows;
    std::vector<Entity2D*> clickedEntities;
    Entity2D* dragCandidate = nullptr;
    bool currentWindowInteractive = true;
    bool inputAllowed = true;
    // Set while Update walks the windows: removals wait for the walk's end.
    bool updating = false;

    static inline WindowList* instance = nullptr;
};

} // namespace velmar
