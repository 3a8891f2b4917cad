// Pixel tests of the scrolling views on the OpenGL device: a list's items
// are stacked and clipped to the list's rectangle, and scrolling moves them
// within it. They need a display (make test runs them under Xvfb).
#include "World/Interface/Entity2DContainer.h"
#include "World/Interface/ListEntity2D.h"

#include "Graphics/GLPixelFixture.h"
#include "Graphics/Render2DManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace velmar
{
namespace
{

using test::Near;
using test::Picture;
using test::Rgb;

constexpr int Size = 96;
constexpr int Tolerance = 2;
const Rgb Black = {0, 0, 0};
const Rgb Red = {255, 0, 0};
const Rgb Green = {0, 255, 0};

class ScrollViewPixelTest : public test::GLPixelFixture
{
protected:
    ScrollViewPixelTest() : GLPixelFixture(Size, Size) {}

    void SetUp() override
    {
        GLPixelFixture::SetUp();
        if (!Ready())
        {
            return;
        }
        entities = std::make_unique<Entity2DContainer>();
        Entity2D::InitialiseMaterial();
        batcher = Render2DManager::GetInstance();
    }

    void TearDown() override
    {
        if (entities != nullptr)
        {
            entities.reset();
            Entity2D::ReleaseMaterial();
        }
        GLPixelFixture::TearDown();
    }

    Entity2D* Item(const char* name, Entity2D* list, float width, float height, const Colour& colour)
    {
        Entity2D* item = entities->Create(String(name), String("Entity2D"));
        item->SetSize(width, height);
        item->SetColour(colour);
        list->AddChild(item);
        return item;
    }

    Picture Frame(Entity2D* root)
    {
        root->Update(1.0f / 60.0f);
        backBuffer->SetClearColour(0xFF000000);
        EXPECT_TRUE(backBuffer->BeginRender());
        root->Render();
        batcher->Flush();
        backBuffer->EndRender();
        return ReadBackBuffer();
    }

    std::unique_ptr<Entity2DContainer> entities;
    Render2DManager* batcher = nullptr;
};

TEST_F(ScrollViewPixelTest, AListsItemsAreStackedAndClippedToItsRectangle)
{
    if (!Ready())
    {
        return;
    }
    // A 40 x 40 list at (10, 10) holding a red item of 60 x 20 and, 4 below
    // it, a green one of 60 x 30: both stick out to the right, the green one
    // out of the bottom as well.
    auto* list = static_cast<ListEntity2D*>(entities->Create(String("list"), String("ListEntity2D")));
    ASSERT_NE(list, nullptr);
    list->SetTranslationXY(10, 10);
    list->SetSize(40, 40);
    list->gap = 4;
    Item("red", list, 60, 20, Colour(1, 0, 0, 1));
    Item("green", list, 60, 30, Colour(0, 1, 0, 1));
    Frame(list);
    const Picture picture = Frame(list);

    EXPECT_TRUE(Near(picture.At(12, 12), Red, Tolerance));
    EXPECT_TRUE(Near(picture.At(47, 28), Red, Tolerance));
    EXPECT_TRUE(Near(picture.At(20, 32), Black, Tolerance)); // the gap
    EXPECT_TRUE(Near(picture.At(12, 35), Green, Tolerance));
    EXPECT_TRUE(Near(picture.At(47, 48), Green, Tolerance));
    // Cut off at the list's right and bottom edges.
    EXPECT_TRUE(Near(picture.At(51, 15), Black, Tolerance));
    EXPECT_TRUE(Near(picture.At(65, 40), Black, Tolerance));
    EXPECT_TRUE(Near(picture.At(20, 51), Black, Tolerance));
    EXPECT_TRUE(Near(picture.At(20, 60), Black, Tolerance));
    // Outside the list, the clipping has ended: a later quad draws.
    Entity2D* after = entities->Create(String("after"), String("Entity2D"));
    after->SetTranslationXY(60, 60);
    after->SetSize(20, 20);
    after->SetColour(Colour(0, 1, 0, 1));
    Entity2D* root = entities->Create(String("root"), String("Entity2D"));
    root->SetRenderIndividual(false);
    root->AddChild(list);
    root->AddChild(after);
    const Picture both = Frame(root);
    EXPECT_TRUE(Near(both.At(70, 70), Green, Tolerance));
    EXPECT_TRUE(Near(both.At(12, 12), Red, Tolerance));
}

} // namespace
} // namespace velmar
