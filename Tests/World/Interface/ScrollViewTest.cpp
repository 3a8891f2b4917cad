// Tests of the scrolling views of the 2D interface on the recording device:
// the scroll bars' layout, their grip moved by dragging, holding a button,
// holding the track and the wheel; the scroll controller's content offsets,
// mouse gating and clip rectangles, nested as well; the list's stacking,
// capacity and insertion; and the bars' parts given back with their view.
#include "World/Interface/ListEntity2D.h"
#include "World/Interface/RectEntity2D.h"
#include "World/Interface/Scrollbar.h"
#include "World/Interface/ScrollbarController.h"

#include "TexturedEntityFixture.h"
#include "World/Interface/DialogBoxEntity2D.h"
#include "World/Interface/Entity2DKinds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace velmar
{
namespace
{

constexpr float FrameTime = 1.0f / 60.0f;

class ScrollViewTest : public test::TexturedEntityTest
{
protected:
    void SetUp() override
    {
        TexturedEntityTest::SetUp();
        // Single-piece 16 x 16 buttons; nine-piece track and grip.
        button = MakeDefinition("button", 16, 0, 0, 16, 0, 0);
        track = MakeDefinition("track", 2, 12, 2, 2, 12, 2);
        gripLook = MakeDefinition("grip", 2, 12, 2, 2, 12, 2);
    }

    DialogBoxDefinition* MakeDefinition(const char* name, float l, float c, float r, float t, float m, float b)
    {
        DialogBoxDefinition* definition = definitions->Create(String(name), String());
        EXPECT_NE(definition, nullptr);
        Texture* const none[DialogBoxDefinition::LookCount] = {};
        const String looks[DialogBoxDefinition::LookCount] = {
            String("+2DTextureVertexColourAlpha"), String("+2DTextureVertexColourAlpha"),
            String("+2DTextureVertexColourAlpha"), String("+2DTextureVertexColourAlpha")};
        const float offsets[2 * DialogBoxDefinition::LookCount] = {};
        definition->SetProperties(none, looks, offsets, l, c, r, t, m, b);
        return definition;
    }

    RectEntity2D* MakeRect(const char* name, float width, float height, bool horizontal, bool vertical,
                           float scrollWidth, float scrollHeight)
    {
        RectEntity2D* rect = Make<RectEntity2D>(name, "RectEntity2D");
        rect->SetSize(width, height);
        rect->GetScrollController().scrollWidth = scrollWidth;
        rect->GetScrollController().scrollHeight = scrollHeight;
        if (horizontal || vertical)
        {
            rect->GetScrollController().SetScrollbars(horizontal, vertical, 16.0f, button, track, button,
                                                      gripLook);
        }
        return rect;
    }

    // One frame with the mouse at (x, y); pressed says the button went down
    // this frame, held that it is down.
    void Frame(Entity2D* root, float x, float y, bool held, bool pressed = false, float wheel = 0.0f)
    {
        mouse.x = x;
        mouse.y = y;
        mouse.leftHeld = held;
        mouse.leftPressed = pressed;
        mouse.wheel = wheel;
        root->Update(FrameTime);
    }

    static Vector2 Place(Entity2D* part)
    {
        const Matrix3& world = part->GetWorldTransform();
        return Vector2(world.m[6], world.m[7]);
    }

    DialogBoxDefinition* button = nullptr;
    DialogBoxDefinition* track = nullptr;
    DialogBoxDefinition* gripLook = nullptr;
};

TEST_F(ScrollViewTest, TheRectAndListAreCreatedByNameWithTheirKindsAndWithoutMouseInput)
{
    Entity2D* rect = Make<Entity2D>("rect", "RectEntity2D");
    Entity2D* list = Make<Entity2D>("list", "ListEntity2D");
    EXPECT_EQ(rect->GetKindBits(), Entity2DKind::Rect);
    EXPECT_EQ(list->GetKindBits(), Entity2DKind::Rect | Entity2DKind::List);
    EXPECT_FALSE(rect->GetMouseInput());
    EXPECT_FALSE(list->GetMouseInput());
}

TEST_F(ScrollViewTest, AHorizontalBarLiesAlongTheBottomEdgeWithAGripOfTheVisibleShare)
{
    RectEntity2D* rect = MakeRect("rect", 200, 100, true, false, 336, 0);
    Scrollbar* bar = rect->GetScrollController().GetHorizontalBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->GetTrackLength(), 168.0f);
    EXPECT_FLOAT_EQ(bar->GetLeftButton()->GetTranslation().x, 0.0f);
    EXPECT_FLOAT_EQ(bar->GetLeftButton()->GetTranslation().y, 84.0f);
    EXPECT_FLOAT_EQ(bar->GetBackground()->GetTranslation().x, 16.0f);
    EXPECT_FLOAT_EQ(bar->GetBackground()->GetTranslation().y, 84.0f);
    EXPECT_FLOAT_EQ(bar->GetRightButton()->GetTranslation().x, 184.0f);
    EXPECT_FLOAT_EQ(bar->GetGrip()->GetWidth(), 100.0f);
    EXPECT_FLOAT_EQ(bar->GetGrip()->GetHeight(), 16.0f);
    // The parts follow the rect but are not its children.
    EXPECT_EQ(rect->GetChildCount(), 0);
    EXPECT_EQ(bar->GetGrip()->GetParent(), rect);
    rect->SetTranslationXY(10, 20);
    rect->Update(FrameTime);
    EXPECT_FLOAT_EQ(Place(bar->GetLeftButton()).x, 10.0f);
    EXPECT_FLOAT_EQ(Place(bar->GetLeftButton()).y, 104.0f);
    // The height without a vertical bar does not scroll.
    EXPECT_FLOAT_EQ(rect->GetScrollController().scrollHeight, 84.0f);
}

TEST_F(ScrollViewTest, AVerticalBarScrollsTheContentUpByTheHiddenHeightAtTheEndOfItsTrack)
{
    RectEntity2D* rect = MakeRect("rect", 200, 100, false, true, 50, 300);
    ScrollbarController& controller = rect->GetScrollController();
    EXPECT_FLOAT_EQ(controller.GetVisibleWidth(), 184.0f);
    EXPECT_FLOAT_EQ(controller.GetVisibleHeight(), 100.0f);
    EXPECT_FLOAT_EQ(controller.scrollWidth, 184.0f);
    Scrollbar* bar = controller.GetVerticalBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->GetTrackLength(), 68.0f);
    // Turned: each part's translation is its lower end on screen.
    Entity2D* top = bar->GetLeftButton();
    EXPECT_NEAR(top->GetBounds().minX, 184.0f, 1e-3f);
    EXPECT_NEAR(top->GetBounds().maxX, 200.0f, 1e-3f);
    EXPECT_NEAR(top->GetBounds().minY, 0.0f, 1e-3f);
    EXPECT_NEAR(top->GetBounds().maxY, 16.0f, 1e-3f);
    EXPECT_NEAR(bar->GetRightButton()->GetBounds().maxY, 100.0f, 1e-3f);
    EXPECT_NEAR(bar->GetBackground()->GetBounds().minY, 16.0f, 1e-3f);
    EXPECT_NEAR(bar->GetBackground()->GetBounds().maxY, 84.0f, 1e-3f);

    rect->SetTranslationXY(0, 50);
    bar->SetThumbPosition(1e6f);
    rect->Update(FrameTime);
    EXPECT_NEAR(controller.GetVerticalOffset(), 200.0f, 1.0f);
    EXPECT_FLOAT_EQ(rect->GetTranslation().y, 50.0f - controller.GetVerticalOffset());
    EXPECT_FLOAT_EQ(controller.GetRealTranslation().y, 50.0f);
    // The grip's lower end is the end of the track.
    EXPECT_NEAR(bar->GetGrip()->GetBounds().maxY, 50.0f + 84.0f, 1e-3f);
}

TEST_F(ScrollViewTest, WithBothBarsTheTracksLeaveOutTheCornerSquare)
{
    RectEntity2D* rect = MakeRect("rect", 200, 100, true, true, 400, 400);
    Scrollbar* horizontal = rect->GetScrollController().GetHorizontalBar();
    Scrollbar* vertical = rect->GetScrollController().GetVerticalBar();
    EXPECT_FLOAT_EQ(horizontal->GetTrackLength(), 152.0f);
    EXPECT_FLOAT_EQ(horizontal->GetBackground()->GetWidth(), 184.0f);
    EXPECT_NEAR(vertical->GetRightButton()->GetBounds().maxY, 84.0f, 1e-3f);
    EXPECT_FLOAT_EQ(rect->GetScrollController().GetVisibleWidth(), 184.0f);
    EXPECT_FLOAT_EQ(rect->GetScrollController().GetVisibleHeight(), 84.0f);
}

TEST_F(ScrollViewTest, WithoutBarsTheScrollSizeIsTheVisibleSize)
{
    RectEntity2D* rect = MakeRect("rect", 120, 80, false, false, 50, 50);
    rect->GetScrollController().UpdateScrollSize();
    EXPECT_FLOAT_EQ(rect->GetScrollController().scrollWidth, 120.0f);
    EXPECT_FLOAT_EQ(rect->GetScrollController().scrollHeight, 80.0f);
    rect->SetWidth(90);
    EXPECT_FLOAT_EQ(rect->GetScrollController().scrollWidth, 90.0f);
}

TEST_F(ScrollViewTest, HoldingAButtonStepsAtOnceThenAfterFourTenthsThenEveryTwentieth)
{
    RectEntity2D* rect = MakeRect("rect", 200, 100, true, false, 400, 0);
    Scrollbar* bar = rect->GetScrollController().GetHorizontalBar();
    std::vector<int> stepFrames;
    float last = bar->GetThumbPosition();
    for (int frame = 1; frame <= 36; ++frame)
    {
        Frame(rect, 190, 90, true, frame == 1);
        if (bar->GetThumbPosition() != last)
        {
            stepFrames.push_back(frame);
            // 10 content units a step: track units per content unit x 10.
            EXPECT_NEAR(bar->GetThumbPosition() - last, 168.0f / 400.0f * 10.0f, 1e-4f);
            last = bar->GetThumbPosition();
        }
    }
    ASSERT_GE(stepFrames.size(), 4u);
    EXPECT_EQ(stepFrames[0], 1);
    // 0.4 s later: 24 frames of 1/60 s, or one more where their float sum
    // falls short of 0.4.
    EXPECT_TRUE(stepFrames[1] == 25 || stepFrames[1] == 26) << stepFrames[1];
    for (size_t i = 2; i < stepFrames.size(); ++i)
    {
        const int gap = stepFrames[i] - stepFrames[i - 1];
        EXPECT_TRUE(gap == 3 || gap == 4) << gap;
    }
    // The start button steps back; released, nothing moves.
    Frame(rect, 8, 90, false);
    last = bar->GetThumbPosition();
    Frame(rect, 8, 90, true, true);
    EXPECT_NEAR(bar->GetThumbPosition(), last - 4.2f, 1e-4f);
    last = bar->GetThumbPosition();
    Frame(rect, 8, 90, false);
    Frame(rect, 8, 90, false);
    EXPECT_FLOAT_EQ(bar->GetThumbPosition(), last);
}

TEST_F(ScrollViewTest, HoldingTheTrackPagesTowardTheMouseThenDragsTheGrip)
{
    RectEntity2D* rect = MakeRect("rect", 200, 100, true, false, 800, 0);
    Scrollbar* bar = rect->GetScrollController().GetHorizontalBar();
    const float page = bar->GetThumbLength();
    ASSERT_FLOAT_EQ(page, 42.0f);
    // Pressed on the track at 120 (track position 104), right of the grip.
    Frame(rect, 120, 90, true, true);
    EXPECT_FLOAT_EQ(bar->GetThumbPosition(), page);
    int frames = 0;
    while (!bar->IsDragging() && frames < 120)
    {
        Frame(rect, 120, 90, true);
        ++frames;
    }
    ASSERT_TRUE(bar->IsDragging());
    EXPECT_FLOAT_EQ(bar->GetThumbPosition(), 2 * page);
    // Dragged from there by the mouse, and stopped at the end of the track.
    Frame(rect, 130, 90, true);
    EXPECT_FLOAT_EQ(bar->GetThumbPosition(), 2 * page + 10);
    Frame(rect, 600, 300, true);
    EXPECT_FLOAT_EQ(bar->GetThumbPosition(), 168.0f - page);
    EXPECT_TRUE(bar->GetGrip()->IsMouseOver());
    // Released far away: the drag ends and the grip takes the mouse again.
    Frame(rect, 600, 300, false);
    EXPECT_FALSE(bar->IsDragging());
    EXPECT_TRUE(bar->GetGrip()->GetHitTest());
    Frame(rect, 600, 300, false);
    EXPECT_FALSE(bar->GetGrip()->IsMouseOver());
}

TEST_F(ScrollViewTest, TheWheelMovesAVerticalViewByAnEighthOfItsUnitsNotPastTheStart)
{
    RectEntity2D* rect = MakeRect("rect", 200, 100, false, true, 0, 400);
    ScrollbarController& controller = rect->GetScrollController();
    Scrollbar* bar = controller.GetVerticalBar();
    Frame(rect, 50, 50, false); // the rect has the mouse over it from now on
    for (int notch = 0; notch < 4; ++notch)
    {
        Frame(rect, 50, 50, false, false, -120);
    }
    Frame(rect, 50, 50, false);
    EXPECT_NEAR(controller.GetVerticalOffset(), 60.0f, 1.0f);
    const float before = controller.GetVerticalOffset();
    Frame(rect, 50, 50, false, false, 120);
    Frame(rect, 50, 50, false);
    EXPECT_NEAR(controller.GetVerticalOffset(), before - 15.0f, 1.0f);
    // Small movements are ignored; the start is the limit.
    Frame(rect, 50, 50, false, false, 4);
    EXPECT_NEAR(controller.GetVerticalOffset(), before - 15.0f, 1.0f);
    for (int notch = 0; notch < 10; ++notch)
    {
        Frame(rect, 50, 50, false, false, 120);
    }
    EXPECT_FLOAT_EQ(bar->GetThumbPosition(), 0.0f);
    // Not over the rect: the wheel does nothing.
    Frame(rect, 500, 50, false);
    Frame(rect, 500, 50, false, false, -120);
    EXPECT_FLOAT_EQ(bar->GetThumbPosition(), 0.0f);
}

TEST_F(ScrollViewTest, ContentOutsideTheVisibleAreaTakesNoMouseEvenInsideAnotherView)
{
    RectEntity2D* outer = MakeRect("outer", 300, 200, false, false, 0, 0);
    Entity2D* nearItem = Make<Entity2D>("near", "Entity2D");
    nearItem->SetTranslationXY(10, 10);
    nearItem->SetSize(50, 20);
    outer->AddChild(nearItem);
    // A scrolled inner view, lying partly outside the outer one.
    RectEntity2D* inner = MakeRect("inner", 100, 100, false, true, 0, 300);
    inner->SetTranslationXY(250, 150);
    outer->AddChild(inner);
    Entity2D* item = Make<Entity2D>("item", "Entity2D");
    item->SetSize(84, 300);
    inner->AddChild(item);
    Entity2D* after = Make<Entity2D>("after", "Entity2D");
    after->SetTranslationXY(0, 210);
    after->SetSize(400, 40);
    outer->AddChild(after);

    Frame(outer, 20, 15, true, true);
    EXPECT_TRUE(nearItem->IsClicked());
    // Inside the inner view but outside the outer one: nothing takes it.
    Frame(outer, 260, 220, true, true);
    EXPECT_FALSE(item->IsMouseOver());
    EXPECT_FALSE(after->IsMouseOver());
    // Inside both: the item does.
    Frame(outer, 260, 160, true, true);
    EXPECT_TRUE(item->IsClicked());
    // Scrolled by 100, the item's top is above the inner view: no mouse there.
    inner->GetScrollController().GetVerticalBar()->SetThumbPosition(100.0f * 68.0f / 300.0f);
    Frame(outer, 260, 160, false);
    EXPECT_TRUE(item->IsMouseOver());
    EXPECT_NEAR(Place(item).y, 150.0f - 100.0f, 1.0f);
    Frame(outer, 260, 140, false);
    EXPECT_FALSE(item->IsMouseOver());
}

TEST_F(ScrollViewTest, ClipRectanglesNestAndTheOuterOneComesBack)
{
    RectEntity2D* outer = MakeRect("outer", 300, 200, false, false, 0, 0);
    outer->SetTranslationXY(10, 20);
    RectEntity2D* inner = MakeRect("inner", 100, 100, false, false, 0, 0);
    inner->SetTranslationXY(250, 150);
    outer->AddChild(inner);
    Entity2D* inside = Make<Entity2D>("inside", "Entity2D");
    inside->SetSize(10, 10);
    inner->AddChild(inside);
    Entity2D* sibling = Make<Entity2D>("sibling", "Entity2D");
    sibling->SetSize(10, 10);
    outer->AddChild(sibling);
    outer->Update(FrameTime);
    outer->Render();

    std::vector<Render2DManager::Batch> clips;
    std::vector<int> quadsBefore;
    int quads = 0;
    for (int b = 0; b <= batcher->GetBatchIndex(); ++b)
    {
        const Render2DManager::Batch& batch = batcher->GetBatch(b);
        if (batch.kind == Render2DManager::BatchKind::Quads)
        {
            quads += batch.vertexCount / 4;
        }
        else
        {
            clips.push_back(batch);
            quadsBefore.push_back(quads);
        }
    }
    ASSERT_EQ(clips.size(), 4u);
    // The outer view.
    EXPECT_EQ(clips[0].kind, Render2DManager::BatchKind::ClipOn);
    EXPECT_EQ(clips[0].left, 10);
    EXPECT_EQ(clips[0].right, 310);
    EXPECT_EQ(clips[0].top, 20);
    EXPECT_EQ(clips[0].bottom, 220);
    // The inner one, cut to the outer one.
    EXPECT_EQ(clips[1].left, 260);
    EXPECT_EQ(clips[1].right, 310);
    EXPECT_EQ(clips[1].top, 170);
    EXPECT_EQ(clips[1].bottom, 220);
    EXPECT_EQ(quadsBefore[1], 0);
    // The outer one again for the sibling drawn after, then none.
    EXPECT_EQ(clips[2].kind, Render2DManager::BatchKind::ClipOn);
    EXPECT_EQ(clips[2].left, 10);
    EXPECT_EQ(clips[2].bottom, 220);
    EXPECT_EQ(quadsBefore[2], 1);
    EXPECT_EQ(clips[3].kind, Render2DManager::BatchKind::ClipOff);
    EXPECT_EQ(quadsBefore[3], 2);
}

TEST_F(ScrollViewTest, ARectDrawsItsBarsAtItsRealPlaceAndItsChildrenScrolled)
{
    RectEntity2D* rect = MakeRect("rect", 200, 100, false, true, 0, 300);
    Entity2D* item = Make<Entity2D>("item", "Entity2D");
    item->SetSize(20, 20);
    rect->AddChild(item);
    rect->GetScrollController().GetVerticalBar()->SetThumbPosition(34.0f);
    rect->Render();
    // The child first (a rect has no rectangle of its own), then four parts
    // of which the single-piece buttons draw one quad and the others nine.
    ASSERT_EQ(QuadCount(), 1 + 1 + 9 + 1 + 9);
    EXPECT_NEAR(Corner(0, 0).y, -150.0f, 1.0f);
    EXPECT_NEAR(Corner(1, 0).x, 184.0f, 1e-3f);
    EXPECT_TRUE(rect->GetTranslation().x == 0.0f && rect->GetTranslation().y == 0.0f);
}

TEST_F(ScrollViewTest, AMovedRectKeepsItsNewPlace)
{
    RectEntity2D* rect = MakeRect("rect", 200, 100, false, true, 0, 300);
    rect->GetScrollController().GetVerticalBar()->SetThumbPosition(34.0f);
    rect->Update(FrameTime);
    const float offset = rect->GetScrollController().GetVerticalOffset();
    ASSERT_GT(offset, 0.0f);
    // Moved while the content translation is in place, and after a draw.
    rect->SetTranslationXY(rect->GetTranslation().x + 5, rect->GetTranslation().y + 7);
    rect->Update(FrameTime);
    EXPECT_FLOAT_EQ(rect->GetScrollController().GetRealTranslation().x, 5.0f);
    EXPECT_FLOAT_EQ(rect->GetScrollController().GetRealTranslation().y, 7.0f);
    rect->Render();
    rect->SetTranslationXY(20, 30);
    rect->Update(FrameTime);
    EXPECT_FLOAT_EQ(rect->GetScrollController().GetRealTranslation().y, 30.0f);
    EXPECT_FLOAT_EQ(rect->GetTranslation().y, 30.0f - offset);
}

TEST_F(ScrollViewTest, NothingScrollsWithAnEmptyScrollSizeOrTrack)
{
    // A view of no height: scroll size 0 and a track of negative length.
    RectEntity2D* rect = MakeRect("rect", 100, 0, false, true, 0, 0);
    Scrollbar* bar = rect->GetScrollController().GetVerticalBar();
    Frame(rect, 90, 0, true, true, 120);
    for (int frame = 0; frame < 30; ++frame)
    {
        Frame(rect, 95, 5, true, false, -120);
    }
    EXPECT_FLOAT_EQ(bar->GetThumbPosition(), 0.0f);
    EXPECT_FLOAT_EQ(rect->GetScrollController().GetVerticalOffset(), 0.0f);
    EXPECT_TRUE(std::isfinite(bar->GetThumbLength()));
    EXPECT_TRUE(std::isfinite(rect->GetTranslation().y));
}

TEST_F(ScrollViewTest, MissingDefinitionsLeaveTheirPiecesUndrawnWithAWarning)
{
    RectEntity2D* rect = Make<RectEntity2D>("rect", "RectEntity2D");
    rect->SetSize(200, 100);
    rect->GetScrollController().SetScrollbars(true, false, 16.0f, nullptr, track, nullptr, gripLook);
    rect->Render();
    EXPECT_EQ(QuadCount(), 18);
    EXPECT_TRUE(LogHas("Warning: DialogBoxEntity2D::SetDefinition()"));
    // The missing buttons take no room; the track still lies along the edge.
    Scrollbar* bar = rect->GetScrollController().GetHorizontalBar();
    EXPECT_FLOAT_EQ(bar->GetTrackLength(), 200.0f);
    EXPECT_FLOAT_EQ(bar->GetBackground()->GetTranslation().x, 0.0f);
    EXPECT_FLOAT_EQ(bar->GetBackground()->GetTranslation().y, 84.0f);
}

TEST_F(ScrollViewTest, TheBarsPartsGoWithTheirViewAndSurviveAnyShutdownOrder)
{
    const size_t before = entities->GetCount();
    RectEntity2D* rect = MakeRect("rect", 200, 100, true, true, 400, 400);
    EXPECT_EQ(entities->GetCount(), before + 9);
    EXPECT_TRUE(entities->Exists(String("_ScrollLB_") + String(std::to_string(before + 1).c_str())));
    entities->Release(rect);
    EXPECT_EQ(entities->GetCount(), before);
    // Left for the container, which deletes in descending name order: "view"
    // dies before its parts ("_Scroll..."), "Atlas" after its parts.
    MakeRect("view", 200, 100, true, true, 400, 400);
    MakeRect("Atlas", 200, 100, true, true, 400, 400);
    entities.reset();
}

TEST_F(ScrollViewTest, AListStacksItsItemsFromTheOffsetWithTheGap)
{
    ListEntity2D* list = Make<ListEntity2D>("list", "ListEntity2D");
    list->SetSize(200, 200);
    list->offset = Vector2(4, 4);
    list->gap = 2;
    const float heights[] = {20, 30, 20};
    std::vector<Entity2D*> items;
    for (int i = 0; i < 3; ++i)
    {
        Entity2D* item = Make<Entity2D>(("item" + std::to_string(i)).c_str(), "Entity2D");
        item->SetHeight(heights[i]);
        list->AddChild(item);
        items.push_back(item);
    }
    list->Update(FrameTime);
    EXPECT_FLOAT_EQ(items[0]->GetTranslation().y, 4.0f);
    EXPECT_FLOAT_EQ(items[1]->GetTranslation().y, 26.0f);
    EXPECT_FLOAT_EQ(items[2]->GetTranslation().y, 58.0f);
    EXPECT_FLOAT_EQ(items[2]->GetTranslation().x, 4.0f);
    // Inactive: nothing moves.
    items[0]->SetHeight(50);
    list->SetActive(false);
    list->Update(FrameTime);
    EXPECT_FLOAT_EQ(items[1]->GetTranslation().y, 26.0f);
}

TEST_F(ScrollViewTest, AListTakesEntitiesUpToItsCapacityInOrderOfY)
{
    ListEntity2D* list = Make<ListEntity2D>("list", "ListEntity2D");
    Entity2D* elsewhere = Make<Entity2D>("elsewhere", "Entity2D");
    Entity2D* a = Make<Entity2D>("a", "Entity2D");
    Entity2D* b = Make<Entity2D>("b", "Entity2D");
    Entity2D* c = Make<Entity2D>("c", "Entity2D");
    elsewhere->AddChild(a);
    // Capacity 0 refuses everything from elsewhere.
    EXPECT_FALSE(list->InsertChild(a, 0, false));
    EXPECT_EQ(a->GetParent(), elsewhere);
    list->capacity = 3;
    ASSERT_TRUE(list->InsertChild(a, 0, false));
    EXPECT_FALSE(elsewhere->HasChild(a));
    a->SetTranslationXY(0, 10);
    ASSERT_TRUE(list->InsertChild(b, 20, false));
    b->SetTranslationXY(0, 20);
    // A key below every item's y puts the entity first.
    ASSERT_TRUE(list->InsertChild(c, -5, false));
    EXPECT_EQ(list->GetChild(0), c);
    EXPECT_EQ(list->GetChild(1), a);
    EXPECT_EQ(list->GetChild(2), b);
    // Full: nothing from elsewhere, but its own children move, and with world
    // y the items are stacked at once.
    Entity2D* d = Make<Entity2D>("d", "Entity2D");
    EXPECT_FALSE(list->InsertChild(d, 0, false));
    list->capacity = 0;
    c->SetTranslationXY(0, 100);
    ASSERT_TRUE(list->InsertChild(c, 15, true));
    EXPECT_EQ(list->GetChild(0), a);
    EXPECT_EQ(list->GetChild(1), c);
    EXPECT_FLOAT_EQ(a->GetTranslation().y, 0.0f);
    EXPECT_FLOAT_EQ(c->GetTranslation().y, a->GetHeight());
    EXPECT_EQ(a->GetReferenceCount(), 2);
    EXPECT_EQ(c->GetReferenceCount(), 2);
    // An ancestor of the list is refused and keeps its place.
    list->capacity = 10;
    elsewhere->AddChild(list);
    EXPECT_FALSE(list->InsertChild(elsewhere, 0, false));
    EXPECT_EQ(list->GetParent(), elsewhere);
}

} // namespace
} // namespace velmar
