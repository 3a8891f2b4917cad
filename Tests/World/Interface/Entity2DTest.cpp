// Tests of the 2D entity: its transform (alignment, reflect, slant, scale,
// rotation) and the caches behind it, the colour with its transparency down
// the tree, and the mouse states over, held and clicked with an injected
// mouse and window list; and of the 2D registry.
#include "World/Interface/Entity2D.h"

#include "Foundation/MathTestUtil.h"
#include "Foundation/MathUtil.h"
#include "Foundation/ResourceManager.h"
#include "World/Interface/Entity2DContainer.h"
#include "World/Interface/Entity2DMouse.h"
#include "World/Interface/IWindowInput.h"
#include "World/NodeKinds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmar
{
namespace
{

using test::Near;

// Holds the two opposite corners of a box, not a position and a size: a 100 x 40 entity at (320,
// 240) is {320, 240, 420, 280}.
struct Rect
{
    float minX, minY, maxX, maxY;
};

// Compares the four edges in the order minX, minY, maxX, maxY, each within 1e-4. The valid flag of
// the box is not part of the comparison, so a test that cares about it checks it separately.
testing::AssertionResult Covers(const AABB2& box, const Rect& expected)
{
    const float a[4] = {box.minX, box.minY, box.maxX, box.maxY};
    const float e[4] = {expected.minX, expected.minY, expected.maxX, expected.maxY};
    return test::ElementsNear(a, e, 4, 1e-4f);
}

// Answers the entities' questions about the windows from plain public fields, so a test can change
// an answer between two updates. The candidate is only a pointer with no reference taken, and
// clicked entities are dropped.
class TestWindows : public IWindowInput
{
public:
    bool IsInputAllowed() const override { return inputAllowed; }
    bool IsCurrentWindowInteractive() const override { return interactive; }
    Entity2D* GetDragCandidate() const override { return candidate; }
    void SetDragCandidate(Entity2D* entity) override { candidate = entity; }
    void AddClickedEntity(Entity2D*) override {}

    bool inputAllowed = true;
    bool interactive = true;
    Entity2D* candidate = nullptr;
};

class Entity2DTest : public testing::Test
{
protected:
    // Members are destroyed in reverse order, so the entity container goes before the registry in
    // which its entities have their handles.
    ResourceManager registry;
    Entity2DContainer entities;
    Entity2DMouse mouse;
    TestWindows windows;

    void SetUp() override
    {
        // Mouse and window input are static in Entity2D and so shared by every entity; they must
        // be set before the first Update of a test.
        Entity2D::SetMouse(&mouse);
        Entity2D::SetWindowInput(&windows);
    }
    void TearDown() override
    {
        // TearDown runs before the fixture's members are destroyed, so clearing the pointers here
        // leaves no static pointing at a dead mouse or window list. The content flag is static
        // too, and a value left at false would reach the next test.
        Entity2D::SetMouse(nullptr);
        Entity2D::SetWindowInput(nullptr);
        Entity2D::SetContentInputAllowed(true);
    }

    // The name must be free in the container, since a second Create with the same name returns
    // null. The failed expectation does not stop the test here, and the null is handed to the
    // caller.
    Entity2D* Make(const char* name)
    {
        Entity2D* entity = entities.Create(name, "Entity2D");
        EXPECT_NE(entity, nullptr) << name;
        return entity;
    }

    Entity2D* MakeChild(Entity2D* parent, const char* name)
    {
        Entity2D* child = Make(name);
        parent->AddChild(child);
        return child;
    }

    // Sets the raw cursor position, before the mouse's scale is applied, and both button flags.
    // Leaving the flags out releases the button, so a call that only means to move the cursor must
    // repeat them to keep it down.
    void MouseAt(float x, float y, bool held = false, bool pressed = false)
    {
        mouse.x = x;
        mouse.y = y;
        mouse.leftHeld = held;
        mouse.leftPressed = pressed;
    }
};

TEST_F(Entity2DTest, AlignmentMovesTheRectangleAroundTheTranslationPoint)
{
    struct Case
    {
        int32_t x;
        int32_t y;
        Rect expected;
    };
    // The alignment says which point of the rectangle lies on the translation point (320, 240).
    // For centre and bottom with a size of 100 x 40, minX = 320 - 50 = 270 and minY = 240 - 40 =
    // 200.
    const Case cases[] = {
        {Entity2D::AlignLeft, Entity2D::AlignTop, {320, 240, 420, 280}},
        {Entity2D::AlignCentre, Entity2D::AlignBottom, {270, 200, 370, 240}},
        {Entity2D::AlignRight, Entity2D::AlignCentre, {220, 220, 320, 260}},
        {Entity2D::AlignCentre, Entity2D::AlignCentre, {270, 220, 370, 260}},
    };
    for (const Case& test : cases)
    {
        Entity2D* entity = Make("e");
        entity->SetSize(100, 40);
        entity->SetTranslationXY(320, 240);
        entity->SetAlignment(test.x, test.y);
        EXPECT_TRUE(Covers(entity->GetBounds(), test.expected)) << test.x << " " << test.y;
        EXPECT_TRUE(entity->GetBounds().valid);
        // Frees the name "e", which the next case uses again.
        entities.Release(entity);
    }
}

TEST_F(Entity2DTest, TheLocalTransformMapsTheOwnRectangle)
{
    struct Case
    {
        const char* name;
        bool reflect;
        float slant;
        Vector2 scale;
        float rotation;
        Vector2 point;
        Vector2 expected;
    };
    // Each case moves one property away from its neutral value, and the translation (10, 10) is
    // added last. Reflect turns x = 0 into 50 - 0 = 50, then 60. Slant takes 0.5 x 10 from x,
    // giving -5, then 5. Scale gives (5 x 2 + 10, 5 x 3 + 10) = (20, 25). The quarter turn takes
    // (10, 0) to (0, 10), then (10, 20).
    const Case cases[] = {
        {"reflect maps 0 to the width", true, 0, {1, 1}, 0, {0, 0}, {60, 10}},
        {"reflect maps the width to 0", true, 0, {1, 1}, 0, {50, 0}, {10, 10}},
        {"slant shears x by y first", false, 0.5f, {1, 1}, 0, {0, 10}, {5, 20}},
        {"scale", false, 0, {2, 3}, 0, {5, 5}, {20, 25}},
        {"rotation about the translation point", false, 0, {1, 1}, HalfPi, {10, 0}, {10, 20}},
    };
    for (const Case& test : cases)
    {
        Entity2D* entity = Make("e");
        entity->SetSize(50, 20);
        entity->SetTranslationXY(10, 10);
        entity->SetReflect(test.reflect);
        entity->SetSlant(test.slant);
        entity->SetScale(test.scale.x, test.scale.y);
        entity->SetRotation(test.rotation);
        EXPECT_TRUE(Near(entity->GetLocalTransform().TransformPoint2(test.point), test.expected, 1e-4f)) << test.name;
        entities.Release(entity);
    }
}

TEST_F(Entity2DTest, MovingAParentMovesEveryDescendantAtTheNextRead)
{
    Entity2D* root = Make("root");
    Entity2D* child = MakeChild(root, "child");
    Entity2D* grandchild = MakeChild(child, "grandchild");
    child->SetTranslationXY(10, 0);
    grandchild->SetTranslationXY(0, 5);
    grandchild->SetSize(10, 10);
    // These first reads also fill the cached transforms and bounds, so the reads after the next
    // move show whether the caches were marked out of date.
    EXPECT_TRUE(Covers(grandchild->GetBounds(), {10, 5, 20, 15}));
    // The child keeps its default size of 100 x 100 at x = 10, so it is the child that stretches
    // the root's subtree to x = 110.
    EXPECT_TRUE(Covers(root->GetSubtreeBounds(), {0, 0, 110, 100}));

    root->SetTranslationXY(100, 100);
    EXPECT_TRUE(Covers(grandchild->GetBounds(), {110, 105, 120, 115}));
    EXPECT_TRUE(Near(grandchild->GetInverseWorldTransform().TransformPoint2(Vector2(110, 105)), Vector2(0, 0)));

    // A descendant's change reaches the subtree bounds of its ancestors.
    grandchild->SetTranslationXY(200, 0);
    // The grandchild now starts at x = 100 + 10 + 200 = 310 and is 10 wide, hence 320. The lower
    // edge at 200 still comes from the root and the child.
    EXPECT_TRUE(Covers(root->GetSubtreeBounds(), {100, 100, 320, 200}));
}

TEST_F(Entity2DTest, SetScreenPositionPlacesTheEntityThroughItsParent)
{
    Entity2D* parent = Make("parent");
    Entity2D* child = MakeChild(parent, "child");
    parent->SetTranslationXY(50, 50);
    parent->SetScale(2, 2);
    // The wanted screen point is taken back through the parent's transform to get the local
    // translation: (70 - 50) / 2 = 10 and (90 - 50) / 2 = 20.
    child->SetScreenPosition(Vector2(70, 90));
    EXPECT_TRUE(Near(child->GetTranslation(), Vector2(10, 20)));
    // Elements 6 and 7 of the matrix hold the translation, here the entity's origin on the screen.
    const Matrix3& world = child->GetWorldTransform();
    EXPECT_TRUE(Near(Vector2(world.m[6], world.m[7]), Vector2(70, 90)));
}

TEST_F(Entity2DTest, TransparencyMultipliesDownTheTree)
{
    Entity2D* parent = Make("parent");
    Entity2D* child = MakeChild(parent, "child");
    parent->SetTransparency(0.5f);
    child->SetTransparency(0.5f);
    child->SetColour(Colour(1.0f, 0.5f, 0.0f, 0.8f));
    // Rendering the parent is what carries the transparency down: the child's effective value is
    // its own times its parent's, 0.5 x 0.5. The packed colours are read only after this.
    parent->Render();
    EXPECT_FLOAT_EQ(child->GetEffectiveTransparency(), 0.25f);
    EXPECT_EQ(child->GetPackedColour(), 0x33FF7F00u); // alpha 0.8 x 0.25 x 255 = 51
    // Channels are cut to whole bytes, not rounded: 0.5 x 255 = 127.5 becomes 0x7F.
    EXPECT_EQ(parent->GetPackedColour(), 0x7FFFFFFFu);

    // A parent that is fully transparent draws neither itself nor its children.
    parent->SetTransparency(-3.0f);
    // Values outside 0 to 1 are clamped when set, so -3 is stored as 0 and, below, 7 as 1.
    EXPECT_FLOAT_EQ(parent->GetTransparency(), 0.0f);
    parent->Render();
    EXPECT_FLOAT_EQ(parent->GetEffectiveTransparency(), 0.0f);
    // The render stopped at the parent and never reached the child, which therefore keeps the
    // value from the render before.
    EXPECT_FLOAT_EQ(child->GetEffectiveTransparency(), 0.25f);

    child->SetTransparency(7.0f);
    EXPECT_FLOAT_EQ(child->GetTransparency(), 1.0f);
    // A component outside 0..1 stays within its byte.
    child->SetColour(Colour(2.0f, -1.0f, 0.5f, 1.0f));
    // Called directly because the invisible parent's Render does not get to the child. The alpha
    // byte is 0 from the parent's effective transparency, red is held at 0xFF and green at 0.
    child->UpdateColour();
    EXPECT_EQ(child->GetPackedColour(), 0x00FF007Fu);
}

TEST_F(Entity2DTest, TheMouseStatesFollowTheCursorAndTheLeftButton)
{
    struct Case
    {
        const char* name;
        float x;
        float y;
        bool held;
        bool pressed;
        bool over;
        bool isHeld;
        bool isClicked;
    };
    // The entity has the default size, so it covers 100 to 200 on both axes, and its edges count
    // as inside. Held needs the button down over the entity; clicked also needs the press to have
    // happened in this frame. Outside, the button has no effect.
    const Case cases[] = {
        {"inside, no button", 150, 120, false, false, true, false, false},
        {"inside, pressed this frame", 150, 120, true, true, true, true, true},
        {"inside, held from before", 150, 120, true, false, true, true, false},
        {"on the right edge", 200, 120, true, true, true, true, true},
        {"on the top left corner", 100, 100, false, false, true, false, false},
        {"just outside", 200.5f, 120, true, true, false, false, false},
        {"far away", -5, -5, true, true, false, false, false},
    };
    for (const Case& test : cases)
    {
        Entity2D* entity = Make("e");
        entity->SetTranslationXY(100, 100);
        MouseAt(test.x, test.y, test.held, test.pressed);
        entity->Update(0.016f);
        EXPECT_EQ(entity->IsMouseOver(), test.over) << test.name;
        EXPECT_EQ(entity->IsHeld(), test.isHeld) << test.name;
        EXPECT_EQ(entity->IsClicked(), test.isClicked) << test.name;
        entities.Release(entity);
    }
}

TEST_F(Entity2DTest, HitTestsWorkInVirtualUnits)
{
    Entity2D* entity = Make("e");
    entity->SetTranslationXY(100, 100);
    // The cursor position is divided by this scale before the hit test, so 250 becomes 125, inside
    // the entity, and 190 becomes 95, left of its edge at 100.
    mouse.scaleX = 2.0f;
    mouse.scaleY = 2.0f;
    MouseAt(250, 250, true, true); // (125, 125) in virtual units
    entity->Update(0.016f);
    EXPECT_TRUE(entity->IsClicked());
    MouseAt(190, 190, true, true); // (95, 95)
    entity->Update(0.016f);
    EXPECT_FALSE(entity->IsMouseOver());
}

TEST_F(Entity2DTest, WhatSwitchesTheMouseHandlingOff)
{
    // One way per value to stop an entity from working out its mouse states. They differ in
    // whether the old states are cleared, kept, or kept only in part.
    enum class Switch
    {
        RenderOff,
        RenderIndividualOff,
        WindowInputRefused,
        ContentInputRefused,
        HitTestOff,
        MouseInputOff,
        NoMouse,
    };
    struct Case
    {
        Switch what;
        bool over;
        bool isHeld;
        bool isClicked;
    };
    // Every case starts from an entity that the mouse was over, held and
    // clicked in the frame before; this frame the cursor is still inside.
    const Case cases[] = {
        {Switch::RenderOff, false, false, false},
        {Switch::RenderIndividualOff, false, false, false},
        {Switch::WindowInputRefused, true, false, false}, // mouse-over keeps its value
        {Switch::ContentInputRefused, false, false, false},
        {Switch::HitTestOff, true, true, true},           // others decide mouse-over
        {Switch::MouseInputOff, true, true, true},        // nothing is recomputed
        {Switch::NoMouse, false, false, false},
    };
    for (const Case& test : cases)
    {
        Entity2D* entity = Make("e");
        MouseAt(50, 50, true, true);
        entity->Update(0.016f);
        // All three states must be true before the switch is thrown. Otherwise the cases that
        // expect false would pass without the switch having done anything.
        ASSERT_TRUE(entity->IsClicked());
        switch (test.what)
        {
        case Switch::RenderOff:
            entity->SetRender(false);
            break;
        case Switch::RenderIndividualOff:
            entity->SetRenderIndividual(false);
            break;
        case Switch::WindowInputRefused:
            // Refused window input clears held and clicked but leaves mouse-over alone, unlike
            // refused content input, which clears all three.
            windows.inputAllowed = false;
            break;
        case Switch::ContentInputRefused:
            Entity2D::SetContentInputAllowed(false);
            break;
        case Switch::HitTestOff:
            entity->SetHitTest(false);
            // The cursor is moved outside so that a mouse-over that stays true can only be the old
            // value. The button stays down, so held and clicked still follow from it.
            MouseAt(500, 500, true, true);
            break;
        case Switch::MouseInputOff:
            entity->SetMouseInput(false);
            // Cursor outside and button released: any state worked out again would turn false, so
            // three true values mean that none was.
            MouseAt(500, 500, false, false);
            break;
        case Switch::NoMouse:
            Entity2D::SetMouse(nullptr);
            break;
        }
        entity->Update(0.016f);
        // A scoped enum does not print by itself; the number in a failure message is the position
        // in Switch, from 0 for RenderOff.
        const int which = static_cast<int>(test.what);
        EXPECT_EQ(entity->IsMouseOver(), test.over) << which;
        EXPECT_EQ(entity->IsHeld(), test.isHeld) << which;
        EXPECT_EQ(entity->IsClicked(), test.isClicked) << which;
        entities.Release(entity);
        // The switches act on the window list and on statics, which outlive the released entity,
        // so they are put back for the next case.
        windows.inputAllowed = true;
        Entity2D::SetContentInputAllowed(true);
        Entity2D::SetMouse(&mouse);
    }
}

TEST_F(Entity2DTest, ChildrenWithoutTheirOwnContentsStillHandleTheMouse)
{
    Entity2D* parent = Make("parent");
    Entity2D* child = MakeChild(parent, "child");
    // Takes the parent's own rectangle out of drawing and of mouse handling, while its Update
    // still goes on to the children. The cursor at (20, 20) lies within both rectangles.
    parent->SetRenderIndividual(false);
    child->SetTranslationXY(10, 10);
    MouseAt(20, 20, true, true);
    parent->Update(0.016f);
    EXPECT_FALSE(parent->IsMouseOver());
    EXPECT_TRUE(child->IsClicked());
    // Clearing goes down the tree, so the child loses its mouse-over although the call is made on
    // the parent.
    parent->ClearMouseOver();
    EXPECT_FALSE(child->IsMouseOver());
}

TEST_F(Entity2DTest, ChildrenDecideTheirMouseStatesBeforeTheirParent)
{
    std::vector<std::string> order;
    // Adds its name to the shared log when its click state differs before and after the base
    // Update, which also updates the children. It keeps a raw pointer to the log, so the log must
    // outlive it.
    class Watcher : public Entity2D
    {
    public:
        explicit Watcher(std::vector<std::string>* watcherLog) : log(watcherLog) {}
        void Update(float dt) override
        {
            const bool before = IsClicked();
            Entity2D::Update(dt);
            if (IsClicked() != before)
                log->push_back(GetName().GetText());
        }

    private:
        std::vector<std::string>* log;
    };
    // Made with new and not by the container, so the test holds the first reference to each
    // watcher and must release it itself.
    Watcher* parent = new Watcher(&order);
    parent->SetName("parent");
    Watcher* child = new Watcher(&order);
    child->SetName("child");
    parent->AddChild(child);
    // Gives up the test's reference. The child is still updated through its parent below, so it
    // lives on the reference that AddChild took.
    child->Release();
    MouseAt(10, 10, true, true);
    parent->Update(0.016f);
    EXPECT_EQ(order, (std::vector<std::string>{"child", "parent"}));
    parent->Release();
}

TEST_F(Entity2DTest, AClickedDraggableEntityBecomesTheDragCandidateOnce)
{
    Entity2D* first = Make("first");
    Entity2D* second = Make("second");
    first->SetDraggable(true);
    second->SetDraggable(true);
    MouseAt(50, 50, true, true);
    first->Update(0.016f);
    second->Update(0.016f);
    // Both entities were clicked at the same point, but the second finds a candidate already set
    // and leaves it in place.
    EXPECT_EQ(windows.candidate, first);

    // Emptied first, so that the null expected below shows the window's refusal and not a place
    // already taken.
    windows.candidate = nullptr;
    windows.interactive = false;
    second->Update(0.016f);
    EXPECT_EQ(windows.candidate, nullptr);

    windows.interactive = true;
    MouseAt(50, 50, true, false); // held, not clicked
    second->Update(0.016f);
    EXPECT_EQ(windows.candidate, nullptr);
}

TEST_F(Entity2DTest, ADraggedEntityFollowsTheMouseByItsGrabOffset)
{
    Entity2D* parent = Make("parent");
    Entity2D* child = MakeChild(parent, "child");
    parent->SetTranslationXY(100, 0);
    child->SetTranslationXY(10, 10);
    MouseAt(125.7f, 30.2f);
    // Records where the entity was grabbed: its screen origin is (110, 10), and the cursor's
    // distance from it, (15.7, 20.2), is kept as whole units. This has to come before the cursor
    // moves, as the later position is worked out from the offset.
    child->BeginMouseDrag();
    EXPECT_TRUE(Near(child->GetGrabOffset(), Vector2(15, 20)));

    child->SetDragging(true);
    MouseAt(200.4f, 80.9f, true, false);
    child->Update(0.016f);
    // Screen position floor(200.4 - 15), floor(80.9 - 20) = (185, 60).
    const Matrix3& world = child->GetWorldTransform();
    EXPECT_TRUE(Near(Vector2(world.m[6], world.m[7]), Vector2(185, 60)));
    // The screen position is turned back into the parent's space: 185 - 100 = 85.
    EXPECT_TRUE(Near(child->GetTranslation(), Vector2(85, 60)));
}

TEST_F(Entity2DTest, AMovingEntityIntegratesItsVelocities)
{
    Entity2D* entity = Make("e");
    entity->velocity = Vector2(10, -20);
    entity->angularSpeed = 1.0f;
    // Without the moving flag the velocities are ignored, however large the time step.
    entity->Update(0.5f);
    EXPECT_TRUE(Near(entity->GetTranslation(), Vector2()));
    entity->SetMoving(true);
    // Half a second at (10, -20) gives (5, -10), and at an angular speed of 1 a rotation of 0.5.
    entity->Update(0.5f);
    EXPECT_TRUE(Near(entity->GetTranslation(), Vector2(5, -10)));
    EXPECT_FLOAT_EQ(entity->GetRotation(), 0.5f);
    // Reading the world transform shows that the movement also marked the cached matrix out of
    // date. The rotation turns about the translation point and so leaves these two elements alone.
    const Matrix3& world = entity->GetWorldTransform();
    EXPECT_TRUE(Near(Vector2(world.m[6], world.m[7]), Vector2(5, -10)));
}

TEST_F(Entity2DTest, TheContainerMakesOwnedRegisteredEntities)
{
    Entity2D* entity = entities.Create("A", "Entity2D");
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->GetResourceType(), ResourceType::Entity2D);
    // A plain entity carries both family bits and no kind bit.
    EXPECT_EQ(entity->GetFamilyBits(), NodeFamily::StateEntity | NodeFamily::Entity2D);
    EXPECT_EQ(entity->GetKindBits(), 0u);
    EXPECT_EQ(entity->GetOwner(), &entities);
    EXPECT_NE(entity->GetHandle(), 0);
    EXPECT_EQ(registry.Get<Entity2D>(entity->GetHandle(), ResourceType::Entity2D), entity);
    EXPECT_EQ(entities.Get("A"), entity);

    // An empty type name still gives an entity, whereas an unknown one gives null, as does a name
    // already in use.
    Entity2D* other = entities.Create("B", "");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(entities.Create("B", "Entity2D"), nullptr);
    EXPECT_EQ(entities.Create("C", "NoSuchEntity2D"), nullptr);

    // The handle is read before the release, since the entity must not be touched afterwards.
    const int32_t handle = other->GetHandle();
    // The count reaches 0 at once, so the container holds no counted reference of its own. The
    // entity then disappears from the lookup by name and from the registry of handles.
    EXPECT_EQ(other->Release(), 0);
    EXPECT_EQ(entities.Get("B"), nullptr);
    EXPECT_EQ(registry.GetObject(handle), nullptr);
}

// Other tests lean on these defaults: the 100 x 100 size with its top left corner at the
// translation point is why a cursor at (50, 50) hits an entity that was never placed or sized.
TEST_F(Entity2DTest, ANewEntityHasTheDefaultsOfItsTable)
{
    Entity2D* entity = Make("e");
    EXPECT_FLOAT_EQ(entity->GetWidth(), 100.0f);
    EXPECT_FLOAT_EQ(entity->GetHeight(), 100.0f);
    EXPECT_TRUE(Near(entity->GetScale(), Vector2(1, 1)));
    EXPECT_EQ(entity->GetPackedColour(), 0xFFFFFFFFu);
    EXPECT_TRUE(entity->GetRender());
    EXPECT_TRUE(entity->GetRenderIndividual());
    EXPECT_TRUE(entity->GetMouseInput());
    EXPECT_TRUE(entity->GetHitTest());
    EXPECT_FALSE(entity->IsDraggable());
    EXPECT_TRUE(Near(entity->GetWorldTransform(), Matrix3()));
    EXPECT_TRUE(Covers(entity->GetBounds(), {0, 0, 100, 100}));
}

} // namespace
} // namespace velmar
