// ScrollbarController: scroll offsets, the owner's two translations, the
// gating of the content's mouse handling and the clipped draw (see
// ScrollbarController.h).
#include "World/Interface/ScrollbarController.h"

#include "Graphics/Render2DManager.h"
#include "World/Interface/Entity2D.h"
#include "World/Interface/Entity2DMouse.h"
#include "World/Interface/Scrollbar.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace velmar
{
namespace
{

constexpr float FirstUpdateStep = 1.0f / 60.0f;

// A clip rectangle in screen-space 2D units.
struct ClipRect
{
    float left;
    float right;
    float top;
    float bottom;
};

// The clip rectangles of the controllers being drawn, outermost first. A
// rect inside another rect is clipped to both, and the outer one's clipping
// comes back when the inner one is done, so content scrolled out of an
// outer view stays hidden.
std::vector<ClipRect>& ActiveClips()
{
    static std::vector<ClipRect> clips;
    return clips;
}

void ApplyClip(Render2DManager& batcher, const ClipRect& clip)
{
    batcher.SetTransform(Matrix3());
    batcher.SetClipRect(clip.left, clip.right, clip.top, clip.bottom);
}

float OffsetOf(const Scrollbar* bar, float scrollSize)
{
    if (bar == nullptr || !(bar->GetTrackLength() > 0.0f))
    {
        return 0.0f;
    }
    return std::floor(bar->GetThumbPosition() * scrollSize / bar->GetTrackLength());
}

} // namespace

ScrollbarController::ScrollbarController(Entity2D* ownerEntity) : owner(ownerEntity) {}

void ScrollbarController::PlaceOwner(const Vector2& translation)
{
    owner->SetTranslation(translation);
    leftTranslation = translation;
}

ScrollbarController::~ScrollbarController()
{
    delete horizontalBar;
    delete verticalBar;
}

void ScrollbarController::SetScrollbars(bool horizontal, bool vertical, float thickness,
                                        DialogBoxDefinition* leftButton, DialogBoxDefinition* background,
                                        DialogBoxDefinition* rightButton, DialogBoxDefinition* grip)
{
    if (horizontal)
    {
        delete horizontalBar;
        horizontalBar = nullptr;
        horizontalBar =
            new Scrollbar(this, owner, true, vertical, thickness, leftButton, background, rightButton, grip);
    }
    if (vertical)
    {
        delete verticalBar;
        verticalBar = nullptr;
        verticalBar =
            new Scrollbar(this, owner, false, horizontal, thickness, leftButton, background, rightButton, grip);
    }
    UpdateScrollSize();
}

void ScrollbarController::UpdateScrollSize()
{
    const float visibleWidth = GetVisibleWidth();
    const float visibleHeight = GetVisibleHeight();
    if (horizontalBar == nullptr)
    {
        scrollWidth = visibleWidth;
    }
    if (verticalBar == nullptr)
    {
        scrollHeight = visibleHeight;
    }
    scrollWidth = std::max(scrollWidth, visibleWidth);
    scrollHeight = std::max(scrollHeight, visibleHeight);
    if (horizontalBar != nullptr)
    {
        horizontalBar->Layout();
    }
    if (verticalBar != nullptr)
    {
        verticalBar->Layout();
    }
}

float ScrollbarController::GetVisibleWidth() const
{
    return owner->GetWidth() - (verticalBar != nullptr ? verticalBar->GetThickness() : 0.0f);
}

float ScrollbarController::GetVisibleHeight() const
{
    return owner->GetHeight() - (horizontalBar != nullptr ? horizontalBar->GetThickness() : 0.0f);
}

float ScrollbarController::GetHorizontalOffset() const
{
    return OffsetOf(horizontalBar, scrollWidth);
}

float ScrollbarController::GetVerticalOffset() const
{
    return OffsetOf(verticalBar, scrollHeight);
}

void ScrollbarController::Update(float dt)
{
    // The last update or draw left the content translation in place; the
    // bars take the mouse at the owner's real place, so it comes back first.
    // An owner found anywhere else was moved since (by a script, a loader or
    // its Moving step), and that place is its new real one.
    if (updated)
    {
        realTranslation += owner->GetTranslation() - leftTranslation;
        PlaceOwner(realTranslation);
    }
    if (horizontalBar != nullptr)
    {
        horizontalBar->Update(dt);
    }
    if (verticalBar != nullptr)
    {
        verticalBar->Update(dt);
    }
    realTranslation = owner->GetTranslation();
    updated = true;

    owner->UpdateInput();

    const Entity2DMouse* mouse = Entity2D::GetMouse();
    const Vector2 cursor = mouse != nullptr ? mouse->GetVirtualPosition() : Vector2();
    const Vector2 local = owner->GetInverseWorldTransform().TransformPoint2(cursor);

    contentTranslation = realTranslation - Vector2(GetHorizontalOffset(), GetVerticalOffset());
    PlaceOwner(contentTranslation);

    // Within an outer view whose content is gated already, the gate stays
    // shut, and it is handed back as found for the outer view's remaining
    // content.
    const bool outerAllowed = Entity2D::IsContentInputAllowed();
    const bool inside = local.x >= 0.0f && local.x < GetVisibleWidth() && local.y >= 0.0f &&
                        local.y < GetVisibleHeight();
    Entity2D::SetContentInputAllowed(outerAllowed && inside);
    owner->Entity2D::Update(dt);
    Entity2D::SetContentInputAllowed(outerAllowed);
}

void ScrollbarController::Render()
{
    if (!updated)
    {
        Update(FirstUpdateStep);
    }
    Render2DManager* batcher = Render2DManager::GetInstance();
    PlaceOwner(realTranslation);
    if (batcher == nullptr)
    {
        return;
    }

    // The owner's whole rectangle, mapped as the batcher maps a clip
    // rectangle (its top-left and bottom-right corners), then cut to the
    // rectangle of any view this one lies in.
    const Matrix3& world = owner->GetWorldTransform();
    const Vector2 topLeft = world.TransformPoint2(Vector2(0.0f, 0.0f));
    const Vector2 bottomRight = world.TransformPoint2(Vector2(owner->GetWidth(), owner->GetHeight()));
    ClipRect clip{topLeft.x, bottomRight.x, topLeft.y, bottomRight.y};
    std::vector<ClipRect>& clips = ActiveClips();
    if (!clips.empty())
    {
        const ClipRect& outer = clips.back();
        clip.left = std::max(clip.left, outer.left);
        clip.top = std::max(clip.top, outer.top);
        clip.right = std::max(clip.left, std::min(clip.right, outer.right));
        clip.bottom = std::max(clip.top, std::min(clip.bottom, outer.bottom));
    }
    clips.push_back(clip);
    ApplyClip(*batcher, clip);
    batcher->SetTransform(world);

    owner->RenderContents();
    if (owner->GetRenderIndividual())
    {
        owner->DrawDebugBounds();
    }

    PlaceOwner(contentTranslation);
    batcher->SetTransform(owner->GetWorldTransform());
    owner->RenderChildren();

    if (owner->GetRenderIndividual())
    {
        PlaceOwner(realTranslation);
        if (horizontalBar != nullptr)
        {
            horizontalBar->Render();
        }
        if (verticalBar != nullptr)
        {
            verticalBar->Render();
        }
        batcher->SetTransform(owner->GetWorldTransform());
    }

    clips.pop_back();
    if (clips.empty())
    {
        batcher->ClearClipRect();
    }
    else
    {
        const Matrix3 current = batcher->GetCurrentTransform();
        ApplyClip(*batcher, clips.back());
        batcher->SetTransform(current);
    }
}

} // namespace velmar
