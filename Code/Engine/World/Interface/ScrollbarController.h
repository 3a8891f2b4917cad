// ScrollbarController: scrolling, clipping and mouse gating of a rect-like
// 2D entity (a RectEntity2D, a ListEntity2D or a TextRectEntity2D embeds one).
//
// The owner's content is a scroll width x scroll height area, never smaller
// than what is visible: the owner's size less the thickness of a vertical bar
// (width) or a horizontal bar (height). A direction without a bar does not
// scroll. The scroll offsets come from the bars' thumb positions:
// floor(thumb position x scroll size / track length); 0 without the bar, and
// 0 while the track has no length, so the content then stays at its start.
//
// The owner keeps two translations: the real one (where it was placed) and
// the content one (the real one moved back by the offsets). Each update puts
// the real translation back, runs the owner's own mouse handling there, then
// switches to the content translation while the owner's children, machine and
// script run, so the children's world transforms include the scrolling; while
// the mouse lies outside the visible area their mouse handling is off.
// Drawing clips to the owner's whole rectangle, draws the owner's contents
// and children at the content translation and the bars (while the owner has
// RenderIndividual on) at the real one. Between a draw and the next update
// the owner keeps the content translation.
//
// An owner that was moved between updates (by a script, a loader or its
// Moving step) keeps the place it was moved to as its new real translation.
//
//     controller.scrollHeight = 300.0f;
//     controller.SetScrollbars(false, true, 16.0f, button, track, button, grip);
#pragma once

#include "Foundation/Vector2.h"

namespace velmar
{

class DialogBoxDefinition;
class Entity2D;
class Scrollbar;

class ScrollbarController
{
public:
    explicit ScrollbarController(Entity2D* ownerEntity);
    virtual ~ScrollbarController();

    ScrollbarController(const ScrollbarController&) = delete;
    ScrollbarController& operator=(const ScrollbarController&) = delete;

    // For each requested bar the old bar of that direction is replaced by a
    // new one; a bar not requested stays as it was. Then UpdateScrollSize.
    // The four definitions: start button, track, end button, grip (null ones
    // leave that piece undrawn, with a warning).
    void SetScrollbars(bool horizontal, bool vertical, float thickness, DialogBoxDefinition* leftButton,
                       DialogBoxDefinition* background, DialogBoxDefinition* rightButton,
                       DialogBoxDefinition* grip);
    // Without a bar of a direction, its scroll size := its visible size; then
    // neither is smaller than the visible size; then each bar lays itself out.
    void UpdateScrollSize();

    float GetVisibleWidth() const;
    float GetVisibleHeight() const;
    // The content offsets in the owner's units (see the head comment).
    float GetHorizontalOffset() const;
    float GetVerticalOffset() const;

    // The owner's update and draw (see the head comment). Render updates
    // once with 1/60 s first when no update has run yet.
    void Update(float dt);
    void Render();

    Entity2D* GetOwner() const { return owner; }
    Scrollbar* GetHorizontalBar() const { return horizontalBar; }
    Scrollbar* GetVerticalBar() const { return verticalBar; }
    const Vector2& GetRealTranslation() const { return realTranslation; }
    const Vector2& GetContentTranslation() const { return contentTranslation; }
    bool HasUpdated() const { return updated; }

    // The scrollable area; the loaders and the page logic write it, then
    // call SetScrollbars or a size setter of the owner.
    float scrollWidth = 100.0f;
    float scrollHeight = 100.0f;

private:
    // Sets the owner's translation and remembers it: a different one at the
    // next update means the owner was moved meanwhile.
    void PlaceOwner(const Vector2& translation);

    Entity2D* owner;
    Scrollbar* horizontalBar = nullptr;
    Scrollbar* verticalBar = nullptr;
    Vector2 realTranslation;
    Vector2 contentTranslation;
    Vector2 leftTranslation;
    bool updated = false;
};

} // namespace velmar
