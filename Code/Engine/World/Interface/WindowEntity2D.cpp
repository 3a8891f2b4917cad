// WindowEntity2D: states and fades of a window (see WindowEntity2D.h).
#include "World/Interface/WindowEntity2D.h"

#include "World/Interface/Entity2DKinds.h"

namespace velmar
{
namespace
{

// A full fade takes 0.1 s.
constexpr float FadeRate = 10.0f;

} // namespace

WindowEntity2D::WindowEntity2D()
{
    AddKindBits(Entity2DKind::Window);
}

WindowEntity2D::~WindowEntity2D() = default;

void WindowEntity2D::Update(float dt)
{
    Entity2D::Update(dt);
    UpdateFade(dt);
}

// Starting a fade does not touch the transparency, so a fade in that interrupts a fade out carries
// on from the value reached.
void WindowEntity2D::SetState(WindowState value)
{
    state = value;
    switch (value)
    {
    case WindowState::FadingIn:
        shown = true;
        interactive = false;
        break;
    case WindowState::FadingOutToHidden:
    case WindowState::FadingOutToClosed:
        interactive = false;
        break;
    case WindowState::Open:
        shown = true;
        interactive = true;
        break;
    // Closed has no case of its own and lands here: the window turns fully clear at once, without
    // a fade.
    default:
        SetTransparency(0.0f);
        interactive = false;
        break;
    }
}

void WindowEntity2D::UpdateFade(float dt)
{
    // With dt = 0.016 the step is 0.16, so a fade in from 0 reaches 0.96 after six updates; the
    // seventh would give 1.12 and is held at 1.
    const float step = dt * FadeRate;
    switch (state)
    {
    case WindowState::FadingIn:
    {
        const float value = GetTransparency() + step;
        if (value >= 1.0f)
        {
            SetTransparency(1.0f);
            state = WindowState::Open;
            interactive = true;
        }
        else
        {
            SetTransparency(value);
        }
        break;
    }
    case WindowState::FadingOutToHidden:
    case WindowState::FadingOutToClosed:
    {
        const float value = GetTransparency() - step;
        if (value <= 0.0f)
        {
            SetTransparency(0.0f);
            interactive = false;
            shown = false;
            // The state is assigned directly because SetState with Open would set shown again and
            // undo the hiding. A hidden window is thus Open with shown false.
            state = state == WindowState::FadingOutToHidden ? WindowState::Open : WindowState::Closed;
        }
        else
        {
            SetTransparency(value);
        }
        break;
    }
    default:
        break;
    }
}

} // namespace velmar
