// Tests of the window list and its windows without a device: fades and
// their states, closing and hiding, the list's references, the gating of the
// windows' mouse input and drag candidates, clicked entities, and windows
// closed while the list walks them.
#include "World/Interface/WindowList.h"

#include "Foundation/ResourceManager.h"
#include "World/Interface/Entity2DContainer.h"
#include "World/Interface/Entity2DKinds.h"
#include "World/Interface/Entity2DMouse.h"
#include "World/Interface/WindowEntity2D.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmar
{
namespace
{

// A child that closes windows from inside the list's walk, as a script
// closing its own page does.
class ClosingEntity : public Entity2D
{
public:
    void Update(float dt) override
    {
        Entity2D::Update(dt);
        for (WindowEntity2D* window : toClose)
        {
            WindowList::GetInstance()->Close(window, true);
        }
        toClose.clear();
    }

    std::vector<WindowEntity2D*> toClose;
};

Entity2D* CreateClosingEntity()
{
    return new ClosingEntity();
}

class TestEntities : public Entity2DContainer
{
public:
    TestEntities() { RegisterCreator("ClosingEntity", &CreateClosingEntity); }
};

class WindowListTest : public testing::Test
{
protected:
    ResourceManager registry;
    TestEntities entities;
    WindowList list;
    Entity2DMouse mouse;

    void SetUp() override
    {
        Entity2D::SetMouse(&mouse);
    }
    void TearDown() override
    {
        list.Clear();
        Entity2D::SetMouse(nullptr);
    }

    WindowEntity2D* MakeWindow(const char* name)
    {
        Entity2D* entity = entities.Create(name, "WindowEntity2D");
        EXPECT_NE(entity, nullptr);
        EXPECT_TRUE(entity->IsKind(Entity2DKind::Window));
        return static_cast<WindowEntity2D*>(entity);
    }

    Entity2D* MakeChild(const char* name, Entity2D* parent, const char* type = "Entity2D")
    {
        Entity2D* child = entities.Create(name, type);
        parent->AddChild(child);
        child->Release(); // the parent's reference is the only one
        return child;
    }

    void Press(float x, float y)
    {
        mouse.x = x;
        mouse.y = y;
        mouse.leftHeld = true;
        mouse.leftPressed = true;
    }
};

TEST_F(WindowListTest, AFadeInTakesATenthOfASecondAndOpensTheWindowForInput)
{
    WindowEntity2D* window = MakeWindow("w");
    list.Open(window, false);
    EXPECT_EQ(window->GetState(), WindowState::FadingIn);
    EXPECT_FLOAT_EQ(window->GetTransparency(), 0.0f);
    EXPECT_FALSE(window->IsInteractive());
    EXPECT_EQ(window->GetReferenceCount(), 2);

    list.Update(0.05f);
    EXPECT_FLOAT_EQ(window->GetTransparency(), 0.5f);
    EXPECT_FALSE(window->IsInteractive());
    list.Update(0.05f);
    EXPECT_FLOAT_EQ(window->GetTransparency(), 1.0f);
    EXPECT_EQ(window->GetState(), WindowState::Open);
    EXPECT_TRUE(window->IsInteractive());

    WindowEntity2D* other = MakeWindow("other");
    list.Open(other, true);
    EXPECT_EQ(other->GetState(), WindowState::Open);
    EXPECT_FLOAT_EQ(other->GetTransparency(), 1.0f);
    EXPECT_TRUE(other->IsInteractive());
}

TEST_F(WindowListTest, AClosedWindowLeavesAtTheNextUpdateAndGivesTheListsReferenceBack)
{
    WindowEntity2D* fading = MakeWindow("fading");
    WindowEntity2D* atOnce = MakeWindow("atOnce");
    list.Open(fading, true);
    list.Open(atOnce, true);

    list.Close(atOnce, true);
    EXPECT_FALSE(list.Contains(atOnce));
    EXPECT_EQ(atOnce->GetReferenceCount(), 1);

    list.Close(fading, false);
    EXPECT_FALSE(fading->IsInteractive());
    list.Update(0.05f);
    list.Update(0.05f);
    EXPECT_EQ(fading->GetState(), WindowState::Closed);
    EXPECT_FALSE(fading->IsShown());
    EXPECT_TRUE(list.Contains(fading));
    EXPECT_EQ(fading->GetReferenceCount(), 2);
    list.Update(0.05f);
    EXPECT_FALSE(list.Contains(fading));
    EXPECT_EQ(fading->GetReferenceCount(), 1);
    EXPECT_EQ(list.GetWindowCount(), 0);

    // The last reference: the entity goes from the container.
    entities.Release(fading);
    EXPECT_EQ(entities.Get("fading"), nullptr);

    // Operations on a window that is not listed do nothing.
    list.Close(atOnce, true);
    list.Hide(atOnce, false);
    EXPECT_EQ(atOnce->GetReferenceCount(), 1);
    EXPECT_EQ(atOnce->GetState(), WindowState::Open);
}

TEST_F(WindowListTest, HidingAndShowingKeepTheWindowListed)
{
    const struct
    {
        const char* name;
        bool hideAtOnce;
        float transparency;
        WindowState state;
    } cases[] = {
        // An immediate hide and show change neither state nor transparency.
        {"immediate hide", true, 1.0f, WindowState::Open},
        // Faded out, then shown at once: shown, but at transparency 0.
        {"faded hide", false, 0.0f, WindowState::Open},
    };
    for (const auto& c : cases)
    {
        WindowEntity2D* window = MakeWindow(c.name);
        list.Open(window, true);
        list.Hide(window, c.hideAtOnce);
        list.Update(0.05f);
        list.Update(0.05f);
        EXPECT_FALSE(window->IsShown()) << c.name;
        EXPECT_TRUE(list.Contains(window)) << c.name;
        list.Show(window, true);
        EXPECT_TRUE(window->IsShown()) << c.name;
        EXPECT_FLOAT_EQ(window->GetTransparency(), c.transparency) << c.name;
        EXPECT_EQ(window->GetState(), c.state) << c.name;
        list.Close(window, true);
    }

    // Shown with a fade after a faded hide: it fades in again.
    WindowEntity2D* window = MakeWindow("again");
    list.Open(window, true);
    list.Hide(window, false);
    list.Update(0.1f);
    list.Show(window, false);
    EXPECT_EQ(window->GetState(), WindowState::FadingIn);
    list.Update(0.1f);
    EXPECT_FLOAT_EQ(window->GetTransparency(), 1.0f);
    EXPECT_TRUE(window->IsInteractive());
}

TEST_F(WindowListTest, AHiddenWindowsEntitiesDoNotRun)
{
    WindowEntity2D* window = MakeWindow("w");
    Entity2D* child = MakeChild("child", window);
    child->velocity = Vector2(10.0f, 0.0f);
    child->SetMoving(true);
    list.Open(window, true);
    list.Update(0.5f);
    EXPECT_FLOAT_EQ(child->GetTranslation().x, 5.0f);
    list.Hide(window, true);
    list.Update(0.5f);
    EXPECT_FLOAT_EQ(child->GetTranslation().x, 5.0f);
}

TEST_F(WindowListTest, AWindowThatIsNotInteractiveTakesNoClicksAndMakesNoDragCandidate)
{
    WindowEntity2D* window = MakeWindow("w");
    window->SetSize(200, 200);
    Entity2D* button = MakeChild("button", window);
    button->SetSize(50, 50);
    button->SetDraggable(true);
    Press(10, 10);

    list.Open(window, false);
    list.Update(0.05f);
    // Fading in: mouse-over is computed, held and clicked are not.
    EXPECT_FALSE(button->IsHeld());
    EXPECT_FALSE(button->IsClicked());
    EXPECT_EQ(list.GetDragCandidate(), nullptr);
    list.Update(0.05f);
    EXPECT_FALSE(button->IsClicked());
    // Open now: the next frame's press counts.
    list.Update(0.0f);
    EXPECT_TRUE(button->IsMouseOver());
    EXPECT_TRUE(button->IsClicked());
    EXPECT_EQ(list.GetDragCandidate(), button);

    // The page logic's drag switch: input is off, mouse-over stays.
    window->SetAcceptsInput(false);
    list.Update(0.0f);
    EXPECT_TRUE(button->IsMouseOver());
    EXPECT_FALSE(button->IsClicked());
    EXPECT_EQ(list.GetDragCandidate(), nullptr);
    window->SetAcceptsInput(true);

    // A window made non-interactive loses its mouse-over at once.
    list.SetInteractive(window, false);
    EXPECT_FALSE(button->IsMouseOver());
    EXPECT_FALSE(window->IsInteractive());
    // After the walk, input is allowed again for the 2D scene root, while the
    // current window's interactive flag stays as the last window set it.
    EXPECT_TRUE(list.IsInputAllowed());
}

TEST_F(WindowListTest, ClickedEntitiesAreRecordedOnlyWhileTheCurrentWindowIsInteractive)
{
    WindowEntity2D* window = MakeWindow("w");
    Entity2D* entity = MakeChild("e", window);
    list.AddClickedEntity(entity);
    ASSERT_EQ(list.GetClickedEntities().size(), 1u);
    EXPECT_EQ(list.GetClickedEntities()[0], entity);

    // A fading window makes the current window non-interactive.
    list.Open(window, false);
    list.Update(0.01f);
    EXPECT_TRUE(list.GetClickedEntities().empty());
    EXPECT_FALSE(list.IsCurrentWindowInteractive());
    list.AddClickedEntity(entity);
    EXPECT_TRUE(list.GetClickedEntities().empty());
}

TEST_F(WindowListTest, WindowsClosedDuringTheWalkLeaveWhenItEnds)
{
    WindowEntity2D* first = MakeWindow("first");
    WindowEntity2D* second = MakeWindow("second");
    ClosingEntity* closer = static_cast<ClosingEntity*>(MakeChild("closer", first, "ClosingEntity"));
    Entity2D* mover = MakeChild("mover", second);
    mover->velocity = Vector2(10.0f, 0.0f);
    mover->SetMoving(true);
    list.Open(first, true);
    list.Open(second, true);
    // Drop the creation references: the list's are the last ones.
    entities.Release(first);
    entities.Release(second);

    // The first window's entity closes its own window and the one after it.
    closer->toClose = {first, second};
    list.Update(0.5f);
    EXPECT_EQ(list.GetWindowCount(), 0);
    EXPECT_EQ(entities.Get("first"), nullptr);
    EXPECT_EQ(entities.Get("second"), nullptr);
    EXPECT_EQ(entities.Get("mover"), nullptr);
}

TEST_F(WindowListTest, AWindowReopenedDuringTheWalkStaysListedOnce)
{
    WindowEntity2D* window = MakeWindow("w");
    ClosingEntity* closer = static_cast<ClosingEntity*>(MakeChild("closer", window, "ClosingEntity"));
    list.Open(window, true);
    closer->toClose = {window};
    list.Update(0.0f);
    EXPECT_FALSE(list.Contains(window));
    EXPECT_EQ(window->GetReferenceCount(), 1);

    // Closed at once and opened again, as the inventory re-opens its window.
    list.Open(window, true);
    list.Close(window, true);
    list.Open(window, false);
    EXPECT_EQ(list.GetWindowCount(), 1);
    EXPECT_EQ(window->GetReferenceCount(), 2);
}

} // namespace
} // namespace velmar
