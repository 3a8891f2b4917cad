// WindowEntity2D: a top-level piece of the 2D interface that fades in and
// out: an interaction page, the inventory, the HUD buttons, the radar.
//
// The open windows are held by the WindowList, which updates them, draws
// them and gates their mouse input. A window's fade is its Entity2D
// transparency, so it multiplies down to every entity of the window; a full
// fade takes 0.1 s. Entering a state:
//   - FadingIn: shown, not interactive until the fade ends (then Open);
//   - FadingOutToHidden, FadingOutToClosed: not interactive; at the end of
//     the fade not shown, then Open (hidden) or Closed;
//   - Open: shown and interactive;
//   - Closed (or any other value): transparency 0, not interactive; the
//     window list drops it at its next update.
#pragma once

#include "World/Interface/Entity2D.h"

#include <cstdint>

namespace velmar
{

enum class WindowState : int32_t
{
    FadingIn = 0,
    FadingOutToHidden = 1,
    FadingOutToClosed = 2,
    Open = 3,
    Closed = 4,
};

class WindowEntity2D : public Entity2D
{
public:
    WindowEntity2D();
    ~WindowEntity2D() override;

    // The whole tree (children, machine, script, mouse), then the fade.
    void Update(float dt) override;
    // One step of the fade.
    void UpdateFade(float dt);
    void SetState(WindowState value);
    WindowState GetState() const { return state; }

    bool IsShown() const { return shown; }
    void SetShown(bool on) { shown = on; }
    bool IsInteractive() const { return interactive; }
    void SetInteractive(bool on) { interactive = on; }
    // The second condition for mouse input (cleared on a page window while a
    // drag is in progress).
    bool AcceptsInput() const { return acceptsInput; }
    void SetAcceptsInput(bool on) { acceptsInput = on; }

private:
    bool shown = true;
    bool interactive = true;
    bool acceptsInput = true;
    WindowState state = WindowState::Open;
};

} // namespace velmar
