// Scrollbar: one horizontal or vertical scroll bar of a ScrollbarController.
//
// Four DialogBoxEntity2Ds: a button at each end, the track (background)
// between them and the grip on it, along the bottom edge (horizontal) or the
// right edge (vertical) of the owning entity. The parts live in the
// Entity2DContainer's resource group "_ScrollBar" and point at the owner as
// their parent without being listed among its children, so they move with
// the owner's transform but only the bar updates and draws them. A vertical
// bar is the horizontal one turned by -pi/2 and mirrored: each part's own x
// axis runs down the screen, and its translation is its lower end on screen.
//
// The grip moves by dragging, by holding a button (10 content units a step
// horizontally, 14 vertically), by holding the mouse on the track (a page of
// the grip's own length) and, on a vertical bar whose owner is under the
// mouse, by the wheel (a movement of w moves the view by -w / 8 content
// units; 120 is one notch). Holding steps once at once, again after 0.4 s
// and then every 0.05 s.
//
// The thumb position is the grip's distance from the start of the track, kept
// within 0 .. track length - thumb length. With a scroll size of 0 nothing
// scrolls: the grip fills the track.
#pragma once

#include "Foundation/String.h"
#include "Foundation/Vector2.h"

namespace velmar
{

class DialogBoxDefinition;
class DialogBoxEntity2D;
class Entity2D;
class ScrollbarController;

class Scrollbar
{
public:
    Scrollbar(ScrollbarController* ownerController, Entity2D* ownerEntity, bool isHorizontal, bool hasBothBars,
              float barThickness, DialogBoxDefinition* leftButtonDefinition,
              DialogBoxDefinition* backgroundDefinition, DialogBoxDefinition* rightButtonDefinition,
              DialogBoxDefinition* gripDefinition);
    virtual ~Scrollbar();

    Scrollbar(const Scrollbar&) = delete;
    Scrollbar& operator=(const Scrollbar&) = delete;

    // Places the buttons and the track along the owner's edge, then the grip.
    void Layout();
    // Sizes the grip from the visible and scroll sizes and places it.
    void UpdateThumb();
    // The parts' mouse states, then dragging, repeats and the wheel.
    void Update(float dt);
    // The start button, the track, the end button and the grip.
    void Render();
    // The grip follows the mouse from now until the left button is up.
    void BeginThumbDrag(const Vector2& mouse);

    float GetThumbPosition() const { return thumbPosition; }
    // Kept within 0 .. track length - thumb length, and the grip placed.
    void SetThumbPosition(float position);
    float GetTrackLength() const { return trackLength; }
    float GetThumbLength() const;
    float GetThickness() const { return thickness; }
    bool IsHorizontal() const { return horizontal; }
    bool IsDragging() const { return dragging; }

    DialogBoxEntity2D* GetLeftButton() const { return leftButton; }
    DialogBoxEntity2D* GetBackground() const { return background; }
    DialogBoxEntity2D* GetRightButton() const { return rightButton; }
    DialogBoxEntity2D* GetGrip() const { return grip; }

private:
    static constexpr int PartCount = 4;

    // Refreshes the parts' world transforms after the owner moved: the owner
    // does not list them, so its changes do not reach them.
    void RefreshParts();
    float GetLeftButtonWidth() const;
    float GetRightButtonWidth() const;
    // -LBw - RBw, less one more RBw with both bars (the corner square).
    float GetTrackAdjustment() const;
    float GetMaxThumbPosition() const;
    float GetScrollSizeAlong() const;
    float GetVisibleSizeAlong() const;
    void ClampThumb();

    ScrollbarController* controller;
    Entity2D* owner;
    DialogBoxEntity2D* leftButton = nullptr;
    DialogBoxEntity2D* background = nullptr;
    DialogBoxEntity2D* rightButton = nullptr;
    DialogBoxEntity2D* grip = nullptr;
    // The parts' names, by which the destructor finds them still held: the
    // container may have deleted them first at shutdown.
    String partNames[PartCount];
    float trackLength = 0.0f;
    float thickness;
    float thumbPosition = 0.0f;
    Vector2 grabOffset;
    bool horizontal;
    bool bothBars;
    bool dragging = false;
    bool buttonRepeat = false;
    bool trackRepeat = false;
    bool firstRepeat = false;
    float repeatTimer = 0.0f;
};

} // namespace velmar
