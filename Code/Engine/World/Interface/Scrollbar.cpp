// Scrollbar: the parts' layout, the grip's size and place, and dragging,
// repeats and the wheel (see Scrollbar.h).
#include "World/Interface/Scrollbar.h"

#include "World/Interface/DialogBoxDefinition.h"
#include "World/Interface/DialogBoxEntity2D.h"
#include "World/Interface/Entity2DContainer.h"
#include "World/Interface/Entity2DKinds.h"
#include "World/Interface/Entity2DMouse.h"
#include "World/Interface/ScrollbarController.h"

#include <algorithm>
#include <cmath>

namespace velmar
{
namespace
{

// Builds a scroll bar from four dialog box parts and turns mouse input into one number, the thumb
// position, from which the controller derives its scroll offset. The constructor creates and
// orients the parts; Layout then derives the track length from the owner's size, and UpdateThumb
// the grip's length and place. Update refreshes the parts' transforms and mouse states before
// reading them, then serves a grip drag, a button repeat, track paging or the wheel, in that order
// of precedence. Both repeats share one timer and one first-repeat flag.
const char* const PartGroup = "_ScrollBar";
const char* const PartBaseNames[] = {"_ScrollLB", "_ScrollBK", "_ScrollRB", "_ScrollGR"};
constexpr float VerticalRotation = -1.5707964f;
// A repeat step is due once the held time exceeds these; starting the timer
// at RepeatStart makes the first step happen at once.
constexpr float RepeatStart = 1000.0f;
constexpr float FirstRepeatDelay = 0.4f;
constexpr float RepeatInterval = 0.05f;
// Content units per button step.
constexpr float HorizontalButtonStep = 10.0f;
constexpr float VerticalButtonStep = 14.0f;
// Content units per wheel unit (120 per notch).
constexpr float WheelFactor = 0.125f;
// Wheel movements this small are noise.
constexpr float WheelDeadZone = 4.0f;

// A part that could not be created counts as size 0, so the layout arithmetic needs no null checks
// of its own.
float WidthOf(const DialogBoxEntity2D* part)
{
    return part != nullptr ? part->GetWidth() : 0.0f;
}

float HeightOf(const DialogBoxEntity2D* part)
{
    return part != nullptr ? part->GetHeight() : 0.0f;
}

// The left width of a part's definition: a button's size, as its
// definitions are single pieces.
float DefinitionLeftWidth(const DialogBoxEntity2D* part)
{
    if (part == nullptr || part->GetDefinition() == nullptr)
    {
        return 0.0f;
    }
    return part->GetDefinition()->GetLeftWidth();
}

bool IsHeld(const DialogBoxEntity2D* part)
{
    return part != nullptr && part->IsHeld();
}

bool IsClicked(const DialogBoxEntity2D* part)
{
    return part != nullptr && part->IsClicked();
}

Vector2 MousePosition()
{
    const Entity2DMouse* mouse = Entity2D::GetMouse();
    return mouse != nullptr ? mouse->GetVirtualPosition() : Vector2();
}

} // namespace

Scrollbar::Scrollbar(ScrollbarController* ownerController, Entity2D* ownerEntity, bool isHorizontal,
                     bool hasBothBars, float barThickness, DialogBoxDefinition* leftButtonDefinition,
                     DialogBoxDefinition* backgroundDefinition, DialogBoxDefinition* rightButtonDefinition,
                     DialogBoxDefinition* gripDefinition)
    : controller(ownerController), owner(ownerEntity), thickness(barThickness), horizontal(isHorizontal),
      bothBars(hasBothBars)
{
    // Addresses of the member slots, in the same order as PartBaseNames and the definitions, so
    // that one index ties a part to its name and its definition.
    DialogBoxEntity2D** const parts[PartCount] = {&leftButton, &background, &rightButton, &grip};
    DialogBoxDefinition* const definitions[PartCount] = {leftButtonDefinition, backgroundDefinition,
                                                          rightButtonDefinition, gripDefinition};
    if (Entity2DContainer* container = Entity2DContainer::GetInstance())
    {
        const String* remembered = container->GetCurrentGroup();
        // The name itself is copied, not the pointer, so that it survives the SetGroup below;
        // putting it back keeps entities created later out of the bar's group.
        const String previousGroup = remembered != nullptr ? *remembered : String();
        container->SetGroup(String(PartGroup));
        for (int i = 0; i < PartCount; ++i)
        {
            // The suffix lets several bars keep their parts in the one group; the full name is
            // stored because the destructor looks the part up by it.
            partNames[i] = String(PartBaseNames[i]) + container->GetUniqueSuffix();
            Entity2D* made = container->Create(partNames[i], String("DialogBoxEntity2D"));
            // This check is what makes the static_cast below valid. An entity of another kind is
            // given back and its slot stays null, which the rest of the class tolerates.
            if (made != nullptr && !made->IsKind(Entity2DKind::DialogBox))
            {
                container->Release(made);
                made = nullptr;
            }
            *parts[i] = static_cast<DialogBoxEntity2D*>(made);
        }
        container->SetGroup(previousGroup);
    }

    for (int i = 0; i < PartCount; ++i)
    {
        DialogBoxEntity2D* part = *parts[i];
        if (part == nullptr)
        {
            continue;
        }
        part->SetUnlistedParent(owner);
        part->SetDefinition(definitions[i]);
    }
    // A button without a definition is left undrawn and takes no room.
    for (DialogBoxEntity2D* end : {leftButton, rightButton})
    {
        if (end != nullptr && end->GetDefinition() == nullptr)
        {
            // Only the width goes to 0. The height stays at the thickness because Layout and
            // UpdateThumb take the bar's distance from the owner's edge from the left button's
            // height.
            end->SetSize(0.0f, thickness);
        }
    }
    if (background != nullptr)
    {
        background->SetHeight(thickness);
    }
    if (grip != nullptr)
    {
        grip->SetHeight(thickness);
    }
    if (!horizontal)
    {
        for (DialogBoxEntity2D** slot : parts)
        {
            if (*slot != nullptr)
            {
                (*slot)->SetRotation(VerticalRotation);
                (*slot)->SetReflect(true);
            }
        }
    }
    // A horizontal bar built before its vertical partner still sees the owner's full width as
    // visible here; SetScrollbars ends with UpdateScrollSize, which lays out both bars once both
    // exist.
    Layout();
}

Scrollbar::~Scrollbar()
{
    Entity2DContainer* container = Entity2DContainer::GetInstance();
    if (container == nullptr)
    {
        return;
    }
    DialogBoxEntity2D* const parts[PartCount] = {leftButton, background, rightButton, grip};
    for (int i = 0; i < PartCount; ++i)
    {
        // Looked up by name rather than through the pointer: a container
        // emptying itself may have deleted the part already.
        if (parts[i] == nullptr || container->Get(partNames[i]) != parts[i])
        {
            continue;
        }
        // Cleared before the release so that the part no longer points at the owner, whoever else
        // may still hold it.
        parts[i]->SetUnlistedParent(nullptr);
        container->Release(parts[i]);
    }
}

float Scrollbar::GetLeftButtonWidth() const
{
    return DefinitionLeftWidth(leftButton);
}

float Scrollbar::GetRightButtonWidth() const
{
    return DefinitionLeftWidth(rightButton);
}

// With 16-unit buttons, an owner 200 long leaves a track of 168, or of 152 when both bars share
// the corner.
float Scrollbar::GetTrackAdjustment() const
{
    const float ends = -GetLeftButtonWidth() - GetRightButtonWidth();
    return bothBars ? ends - GetRightButtonWidth() : ends;
}

float Scrollbar::GetScrollSizeAlong() const
{
    return horizontal ? controller->scrollWidth : controller->scrollHeight;
}

float Scrollbar::GetVisibleSizeAlong() const
{
    return horizontal ? controller->GetVisibleWidth() : controller->GetVisibleHeight();
}

float Scrollbar::GetThumbLength() const
{
    return WidthOf(grip);
}

// The floor of 0 keeps the range valid for std::clamp, whose lower bound must not exceed the upper
// one, when the grip is longer than the track.
float Scrollbar::GetMaxThumbPosition() const
{
    return std::max(0.0f, trackLength - GetThumbLength());
}

void Scrollbar::ClampThumb()
{
    thumbPosition = std::clamp(thumbPosition, 0.0f, GetMaxThumbPosition());
}

void Scrollbar::SetThumbPosition(float position)
{
    thumbPosition = position;
    ClampThumb();
    UpdateThumb();
}

void Scrollbar::Layout()
{
    const float lbw = GetLeftButtonWidth();
    const float buttonHeight = HeightOf(leftButton);
    const float buttonWidth = WidthOf(leftButton);
    const float adjustment = GetTrackAdjustment();
    if (horizontal)
    {
        const float y = owner->GetHeight() - buttonHeight;
        trackLength = owner->GetWidth() + adjustment;
        if (leftButton != nullptr)
        {
            leftButton->SetTranslationXY(0.0f, y);
        }
        if (background != nullptr)
        {
            background->SetTranslationXY(lbw, y);
        }
        if (rightButton != nullptr)
        {
            rightButton->SetTranslationXY(buttonWidth + trackLength, y);
        }
    }
    else
    {
        const float x = owner->GetWidth() - buttonHeight;
        // Each translation is a part's lower end: with 16-unit buttons, an owner 200 high and no
        // second bar, the track is 168 long and the three parts sit at y 16, 184 and 200.
        trackLength = owner->GetHeight() + adjustment;
        if (leftButton != nullptr)
        {
            leftButton->SetTranslationXY(x, lbw);
        }
        if (background != nullptr)
        {
            background->SetTranslationXY(x, lbw + trackLength);
        }
        if (rightButton != nullptr)
        {
            rightButton->SetTranslationXY(x, buttonWidth + trackLength + WidthOf(rightButton));
        }
    }
    if (background != nullptr)
    {
        // With both bars the horizontal track runs under the end button and
        // over the corner square.
        const float extra = bothBars && horizontal ? 2.0f * background->GetHeight() : 0.0f;
        // For an owner 200 wide with 16-unit buttons and thickness, trackLength is 152 and the
        // drawn width 184, which from x 16 reaches the owner's edge. trackLength itself stays 152,
        // so the grip's range is unaffected.
        background->SetWidth(trackLength + extra);
    }
    UpdateThumb();
}

void Scrollbar::UpdateThumb()
{
    // Showing 200 of 800 content units on a 168-unit track gives a grip of 42. The furthest thumb
    // position is then 126, which the controller maps to offset 600, exactly the last 200 units.
    const float scrollSize = GetScrollSizeAlong();
    // A scroll size of 0 has nothing to scroll: the grip fills the track.
    const float thumbLength =
        scrollSize > 0.0f ? GetVisibleSizeAlong() / scrollSize * trackLength : trackLength;
    if (grip == nullptr)
    {
        return;
    }
    grip->SetWidth(thumbLength);
    const float lbw = GetLeftButtonWidth();
    const float buttonHeight = HeightOf(leftButton);
    if (horizontal)
    {
        grip->SetTranslationXY(thumbPosition + lbw, owner->GetHeight() - buttonHeight);
    }
    else
    {
        // The grip's own length is added because a vertical part is placed by its lower end, while
        // thumbPosition measures to its upper one.
        grip->SetTranslationXY(owner->GetWidth() - buttonHeight, thumbLength + lbw + thumbPosition);
    }
}

void Scrollbar::RefreshParts()
{
    for (DialogBoxEntity2D* part : {leftButton, background, rightButton, grip})
    {
        if (part != nullptr)
        {
            // Setting the same value again is deliberate: it makes the part rebuild its world
            // transform from the owner's present one.
            part->SetTranslation(part->GetTranslation());
        }
    }
}

void Scrollbar::BeginThumbDrag(const Vector2& mouse)
{
    dragging = true;
    // trackRepeat is left as it is: Update returns from the drag before reaching it, and clears it
    // after the drag once the track is no longer held.
    buttonRepeat = false;
    if (grip == nullptr)
    {
        return;
    }
    // Elements 6 and 7 are the world translation, so grabOffset is the cursor's distance from the
    // grip's origin, which the drag then keeps constant.
    const Matrix3& world = grip->GetWorldTransform();
    grabOffset = mouse - Vector2(world.m[6], world.m[7]);
    // Highlighted wherever the mouse goes while dragged.
    grip->SetHitTest(false);
    grip->SetMouseOver(true);
}

void Scrollbar::Update(float dt)
{
    // Must precede the parts' updates, which would otherwise test the mouse against the places the
    // parts had before the owner moved.
    RefreshParts();
    for (DialogBoxEntity2D* part : {leftButton, background, rightButton, grip})
    {
        if (part != nullptr)
        {
            part->Update(dt);
        }
    }
    const Entity2DMouse* mouse = Entity2D::GetMouse();
    const Vector2 cursor = MousePosition();
    if (!dragging && IsClicked(grip))
    {
        BeginThumbDrag(cursor);
    }
    if (dragging && (mouse == nullptr || !mouse->leftHeld))
    {
        dragging = false;
        if (grip != nullptr)
        {
            // Undoes the SetHitTest(false) of BeginThumbDrag, so the highlight follows the mouse
            // again.
            grip->SetHitTest(true);
        }
    }

    if (dragging && grip != nullptr)
    {
        const Matrix3& world = grip->GetWorldTransform();
        // Adds only the gap between the wanted and the actual grip origin: with a grab offset of
        // 5, a cursor at 120 and the grip at 110, the thumb moves by 5. Measuring from the grip's
        // real place means that overshoot past a clamped end does not build up.
        thumbPosition += horizontal ? cursor.x - world.m[6] - grabOffset.x : cursor.y - world.m[7] - grabOffset.y;
        ClampThumb();
        UpdateThumb();
        return;
    }

    const bool held = IsHeld(leftButton) || IsHeld(rightButton);
    if (!buttonRepeat && held)
    {
        buttonRepeat = true;
        repeatTimer = RepeatStart;
        firstRepeat = true;
    }
    else if (buttonRepeat && !held)
    {
        buttonRepeat = false;
    }
    const float scrollSize = GetScrollSizeAlong();
    // Track units per content unit; nothing moves without content.
    const float ratio = scrollSize > 0.0f ? WidthOf(background) / scrollSize : 0.0f;

    if (buttonRepeat)
    {
        repeatTimer += dt;
        if (!(repeatTimer > (firstRepeat ? FirstRepeatDelay : RepeatInterval)))
        {
            return;
        }
        // In track units: 14 content units out of 800 on a 168-unit track move the thumb by 2.94.
        const float step = ratio * (horizontal ? HorizontalButtonStep : VerticalButtonStep);
        thumbPosition += IsHeld(leftButton) ? -step : step;
        // The immediate step finds the timer at 1000 or more, so firstRepeat stays set and the
        // next wait is 0.4 s. The step after that finds it far below 1000 and clears the flag,
        // which leaves waits of 0.05 s.
        if (repeatTimer < RepeatStart)
        {
            firstRepeat = false;
        }
        // Reset rather than reduced by the interval, so a long frame gives one step and no
        // catching up.
        repeatTimer = 0.0f;
        ClampThumb();
        UpdateThumb();
        return;
    }

    if (!trackRepeat && IsClicked(background))
    {
        trackRepeat = true;
        repeatTimer = RepeatStart;
        firstRepeat = true;
    }
    else if (trackRepeat && !IsHeld(background))
    {
        trackRepeat = false;
    }

    if (trackRepeat)
    {
        repeatTimer += dt;
        if (!(repeatTimer > (firstRepeat ? FirstRepeatDelay : RepeatInterval)) || background == nullptr)
        {
            return;
        }
        // The background's own x runs along the track in both directions.
        const float along = background->GetInverseWorldTransform().TransformPoint2(cursor).x;
        // With the thumb at 50 and a page of 42, a press at 120 lies beyond 92 and moves the thumb
        // to 92; the grip then spans 92 to 134, covers the cursor, and paging stops.
        const float page = GetThumbLength();
        float next = thumbPosition;
        if (thumbPosition > along)
        {
            next = thumbPosition - page;
        }
        else if (along > thumbPosition + page)
        {
            next = thumbPosition + page;
        }
        else
        {
            // The timer is not reset here, so if the cursor leaves the grip's span with the track
            // still held, the next page comes at once.
            return;
        }
        thumbPosition = std::clamp(next, 0.0f, GetMaxThumbPosition());
        if (repeatTimer < RepeatStart)
        {
            firstRepeat = false;
        }
        repeatTimer = 0.0f;
        ClampThumb();
        UpdateThumb();
        if (grip != nullptr)
        {
            // The grip's mouse state was taken at its old place earlier in this update, so it is
            // taken again at the new one.
            grip->Update(dt);
            // The grip has reached the pressed mouse: it is dragged from here.
            if (grip->IsHeld())
            {
                BeginThumbDrag(cursor);
            }
        }
        return;
    }

    // Reached only when no drag or repeat has returned earlier. One notch of 120 at a ratio of
    // 0.21 moves the thumb 3.15 track units towards the start, or 15 content units.
    if (!horizontal && owner->IsMouseOver() && mouse != nullptr && std::fabs(mouse->wheel) > WheelDeadZone)
    {
        thumbPosition = std::clamp(thumbPosition - mouse->wheel * ratio * WheelFactor, 0.0f, GetMaxThumbPosition());
        UpdateThumb();
    }
}

void Scrollbar::Render()
{
    // Needed again after Update, because the controller switches the owner between its content and
    // real translations before drawing the bars.
    RefreshParts();
    for (DialogBoxEntity2D* part : {leftButton, background, rightButton, grip})
    {
        if (part != nullptr)
        {
            part->Render();
        }
    }
}

} // namespace velmar
