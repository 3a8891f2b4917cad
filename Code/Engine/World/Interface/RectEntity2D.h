// RectEntity2D: a clipping viewport of the 2D interface.
//
// Its children are drawn only inside its rectangle and can be scrolled with
// optional horizontal and vertical scroll bars; scrolling, clipping and the
// gating of the children's mouse handling belong to its embedded
// ScrollbarController. A rect draws no rectangle of its own. Mouse input is
// off from construction, because the controller runs the rect's own mouse
// handling at its unscrolled place.
//
//     RectEntity2D* view = static_cast<RectEntity2D*>(container->Create("view", "RectEntity2D"));
//     view->SetSize(200, 100);
//     view->GetScrollController().scrollHeight = 300;
//     view->GetScrollController().SetScrollbars(false, true, 16, button, track, button, grip);
#pragma once

#include "World/Interface/Entity2D.h"
#include "World/Interface/ScrollbarController.h"

namespace velmar
{

class RectEntity2D : public Entity2D
{
public:
    RectEntity2D();
    ~RectEntity2D() override;

    // The controller's update, while active.
    void Update(float dt) override;
    // The colour, then, while visible at all, the controller's draw.
    void Render() override;
    // A rect has no contents of its own.
    void RenderContents() override;
    // The Entity2D behaviour, then the scroll size is brought up to date.
    void SetSize(float newWidth, float newHeight) override;
    void SetWidth(float newWidth) override;
    void SetHeight(float newHeight) override;

    ScrollbarController& GetScrollController() { return scrollController; }
    const ScrollbarController& GetScrollController() const { return scrollController; }

private:
    ScrollbarController scrollController;
};

} // namespace velmar
