// Tests of the sprites, sprite entities, buttons and progress bars on the
// recording device: texture rectangles, the default sprite, the looks under
// the mouse, the bar's share of its rectangle and texture, and the
// references each holds.
#include "World/Interface/ButtonEntity2D.h"
#include "World/Interface/Entity2DKinds.h"
#include "World/Interface/ProgressBarEntity2D.h"
#include "World/Interface/SpriteEntity2D.h"
#include "World/Interface/TexturedEntityFixture.h"

#include <gtest/gtest.h>

namespace velmar
{
namespace
{

// The tests create entities by type name through the fixture's Make, hand them sprites or
// textures, render them, and read back the corners, texture coordinates and materials of the quads
// recorded in the batcher. The recorded quads add up from one Render to the next, so tests that
// draw several cases reset the batcher before each of them. Reference counts are checked around
// calls that take, replace or drop a sprite, texture or material. The class adds nothing to its
// base but a suite name for these tests.
class SpriteEntity2DTest : public test::TexturedEntityTest
{
};

TEST_F(SpriteEntity2DTest, EveryTexturedClassIsMadeByNameWithItsKindBit)
{
    const struct
    {
        const char* typeName;
        uint32_t kind;
    } cases[] = {
        {"SpriteEntity2D", Entity2DKind::Sprite},
        {"DialogBoxEntity2D", Entity2DKind::DialogBox},
        {"ProgressBarEntity2D", Entity2DKind::ProgressBar},
        {"ButtonEntity2D", Entity2DKind::Button},
    };
    for (const auto& c : cases)
    {
        Entity2D* entity = Make<Entity2D>(c.typeName, c.typeName);
        // A fatal check, because the next lines dereference the entity.
        ASSERT_NE(entity, nullptr);
        // The whole value is compared, so a second bit set on one of these classes would fail here
        // as well.
        EXPECT_EQ(entity->GetKindBits(), c.kind) << c.typeName;
        EXPECT_EQ(entity->GetResourceType(), ResourceType::Entity2D);
    }
    // An empty type name takes the creator first in byte order.
    Entity2D* unnamed = Make<Entity2D>("unnamed", "");
    ASSERT_NE(unnamed, nullptr);
    // "ButtonEntity2D" sorts ahead of the other names in the table. Registering a type whose name
    // sorts before it would change what an empty type name makes.
    EXPECT_EQ(unnamed->GetKindBits(), Entity2DKind::Button);
}

TEST_F(SpriteEntity2DTest, ASpriteKeepsItsRectangleInTextureCoordinates)
{
    // The unequal sides show a mix-up of the axes: an extent of 64 is 64 / 256 = 0.25 of the width
    // but 64 / 128 = 0.5 of the height.
    Material* material = MakeMaterial(MakeTexture("Sheet", 256, 128));
    const struct
    {
        float x, y, width, height;
        float u, v, uWidth, vHeight;
    } cases[] = {
        {64, 32, 0, 0, 0.25f, 0.25f, 1.0f, 1.0f}, // zero extents: a whole texture from x, y
        {64, 32, 64, 64, 0.25f, 0.25f, 0.25f, 0.5f},
        {0, 0, 256, 128, 0.0f, 0.0f, 1.0f, 1.0f},
    };
    Sprite2D* sprite = sprites->Create(String("Icon"), String());
    ASSERT_NE(sprite, nullptr);
    for (const auto& c : cases)
    {
        // Setting the properties again replaces the rectangle of the same sprite, so the last row,
        // the full 256 by 128 texture, is what the entity further down draws.
        sprite->SetProperties(material, nullptr, c.x, c.y, c.width, c.height);
        EXPECT_TRUE(sprite->IsDrawable());
        EXPECT_FLOAT_EQ(sprite->GetU(), c.u);
        EXPECT_FLOAT_EQ(sprite->GetV(), c.v);
        EXPECT_FLOAT_EQ(sprite->GetUWidth(), c.uWidth);
        EXPECT_FLOAT_EQ(sprite->GetVHeight(), c.vHeight);
        // With zero extents the pixel width stays 0 although GetUWidth gives 1, so the two must
        // not be derived from each other.
        EXPECT_FLOAT_EQ(sprite->GetWidth(), c.width); // the pixel rectangle as given
    }

    // Drawn stretched over the entity, with those coordinates.
    auto* entity = Make<SpriteEntity2D>("icon", "SpriteEntity2D");
    entity->SetTranslationXY(10, 20);
    // The entity's own size sets the quad, not the sprite's 256 by 128 pixels: the far corner lies
    // at 10 + 32 = 42 and 20 + 16 = 36.
    entity->SetSize(32, 16);
    entity->SetSpriteByName("Icon");
    entity->Render();
    ASSERT_EQ(QuadCount(), 1);
    EXPECT_FLOAT_EQ(Corner(0, 0).x, 10.0f);
    EXPECT_FLOAT_EQ(Corner(0, 2).x, 42.0f);
    EXPECT_FLOAT_EQ(Corner(0, 2).y, 36.0f);
    EXPECT_FLOAT_EQ(Vertex(0, 2).u, 1.0f);
    EXPECT_FLOAT_EQ(Vertex(0, 2).v, 1.0f);
}

TEST_F(SpriteEntity2DTest, ASpriteWithoutATextureIsNotDrawnAndWarnsOnce)
{
    Material* bare = MakeMaterial(nullptr);
    Sprite2D* sprite = sprites->Create(String("Bare"), String());
    sprite->SetProperties(bare, nullptr, 0, 0, 16, 16);
    EXPECT_FALSE(sprite->IsDrawable());
    auto* entity = Make<SpriteEntity2D>("bare", "SpriteEntity2D");
    entity->SetSprite(sprite);
    for (int frame = 0; frame < 3; ++frame)
    {
        // Several frames are drawn to show that the warning, given for the one SetProperties call,
        // does not come back with each Render.
        entity->Render();
    }
    EXPECT_EQ(QuadCount(), 0);
    EXPECT_EQ(LogCount("Sprite2D::SetProperties(), the material of the sprite Bare has no texture"), 1u);

    // A null material likewise.
    sprite->SetProperties(nullptr, nullptr, 0, 0, 0, 0);
    // The entity still holds this sprite, so the change reaches it without another SetSprite.
    EXPECT_FALSE(sprite->IsDrawable());
    entity->Render();
    EXPECT_EQ(QuadCount(), 0);
}

TEST_F(SpriteEntity2DTest, TheDefaultSpriteCoversTheDefaultTexture)
{
    Sprite2D* fallback = sprites->Get(String("_DefaultSprite"));
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(sprites->GetDefaultSprite(), fallback);
    ASSERT_NE(fallback->GetMaterial(), nullptr);
    ASSERT_EQ(fallback->GetMaterial()->GetTextureCount(), 1);
    Texture* defaultTexture = textures->GetDefaultTexture();
    EXPECT_EQ(fallback->GetMaterial()->GetTexture(0), defaultTexture);
    // Gives back the reference that GetDefaultTexture handed out. The pointer was needed for the
    // comparison above and is not used after this.
    textures->Release(defaultTexture);
    EXPECT_TRUE(fallback->IsDrawable());
    EXPECT_FLOAT_EQ(fallback->GetU(), 0.0f);
    EXPECT_FLOAT_EQ(fallback->GetUWidth(), 1.0f);
    EXPECT_FLOAT_EQ(fallback->GetVHeight(), 1.0f);
    // Outside any world's group, so releasing a world's group keeps it.
    EXPECT_EQ(fallback->GetGroup(), nullptr);
}

TEST_F(SpriteEntity2DTest, TheHighlightLookFollowsTheMouseDraggingAndTheEnabledFlag)
{
    Texture* sheet = MakeTexture("Sheet", 64, 64);
    Material* normal = MakeMaterial(sheet);
    // Both materials use the same texture, so the looks can be told apart by the material pointer
    // alone.
    Material* lit = MakeMaterial(sheet);
    Sprite2D* plain = sprites->Create(String("Plain"), String());
    plain->SetProperties(normal, nullptr, 0, 0, 0, 0);
    Sprite2D* twoLooks = sprites->Create(String("TwoLooks"), String());
    twoLooks->SetProperties(normal, lit, 0, 0, 0, 0);

    auto* entity = Make<SpriteEntity2D>("button", "SpriteEntity2D");
    const struct
    {
        const char* name;
        Sprite2D* sprite;
        bool over, dragging, enabled, overlay;
        // The materials expected, in drawing order: the overlay puts the highlight on top of the
        // normal look as a second quad, where the plain highlight replaces it.
        std::vector<Material*> drawn;
    } cases[] = {
        {"away", twoLooks, false, false, true, false, {normal}},
        {"over", twoLooks, true, false, true, false, {lit}},
        {"dragged anywhere", twoLooks, false, true, true, false, {lit}},
        {"over but disabled", twoLooks, true, false, false, false, {normal}},
        {"over with overlay", twoLooks, true, false, true, true, {normal, lit}},
        {"overlay without a highlight", plain, true, false, true, true, {normal}},
        {"over without a highlight", plain, true, false, true, false, {normal}},
        {"no sprite", nullptr, true, false, true, false, {}},
    };
    for (const auto& c : cases)
    {
        // Without this the quads of the earlier rows would still be in the list that QuadMaterials
        // returns.
        batcher->Reset();
        // All five settings are given anew in each row, so no row depends on the state left by the
        // one before. The last row also takes the sprite away again.
        entity->SetSprite(c.sprite);
        entity->SetMouseOver(c.over);
        entity->SetDragging(c.dragging);
        entity->SetEnabled(c.enabled);
        entity->SetOverlayHighlight(c.overlay);
        entity->Render();
        EXPECT_EQ(QuadMaterials(), c.drawn) << c.name;
    }
    batcher->Reset();
}

TEST_F(SpriteEntity2DTest, AnEntityHoldsOneReferenceOnItsSprite)
{
    Sprite2D* sprite = sprites->Create(String("Held"), String());
    auto* entity = Make<SpriteEntity2D>("holder", "SpriteEntity2D");
    entity->SetSpriteByName("Held");
    EXPECT_EQ(entity->GetSprite(), sprite);
    // One reference belongs to the creator and one to the entity; the lookup by name leaves no
    // third one behind.
    EXPECT_EQ(sprite->GetReferenceCount(), 2);
    // An unknown name clears the sprite instead of keeping the old one, and the entity's reference
    // goes with it.
    entity->SetSpriteByName("NoSuchSprite");
    EXPECT_EQ(entity->GetSprite(), nullptr);
    EXPECT_EQ(sprite->GetReferenceCount(), 1);

    entity->SetSprite(sprite);
    EXPECT_EQ(sprites->Release(sprite), 1); // the creator's reference
    // Release returns the count that is left. At 0 the entity is gone and drops the last reference
    // on the sprite, which is why the manager no longer finds it; the entity must not be used from
    // here on.
    EXPECT_EQ(entity->Release(), 0);
    EXPECT_EQ(sprites->Get(String("Held")), nullptr);
}

TEST_F(SpriteEntity2DTest, AProgressBarDrawsItsShareOfRectangleAndTexture)
{
    MakeTexture("Bar", 64, 8);
    auto* bar = Make<ProgressBarEntity2D>("bar", "ProgressBarEntity2D");
    bar->SetTexture("Bar");
    const struct
    {
        const char* name;
        int32_t orientation;
        float width, height;
        int32_t minimum, maximum, value;
        // The value the bar keeps after clamping to its range, for example 10 for 15 in the range
        // 0 to 10.
        int32_t held;
        // The share is (value - minimum) / (maximum - minimum) and cuts one axis only. In the
        // offset range it is (0 + 10) / 20 = 0.5, so 50 of 100 units. An empty range counts as a
        // share of 0 and must not lead to a division by zero.
        float barWidth, barHeight, u, v;
    } cases[] = {
        {"horizontal", 0, 200, 20, 0, 10, 3, 3, 60, 20, 0.3f, 1.0f},
        {"above the range", 0, 200, 20, 0, 10, 15, 10, 200, 20, 1.0f, 1.0f},
        {"below the range", 0, 200, 20, 0, 10, -4, 0, 0, 20, 0.0f, 1.0f},
        {"vertical", 1, 20, 200, 0, 4, 1, 1, 20, 50, 1.0f, 0.25f},
        {"offset range", 0, 100, 10, -10, 10, 0, 0, 50, 10, 0.5f, 1.0f},
        {"empty range", 0, 200, 20, 5, 5, 5, 5, 0, 20, 0.0f, 1.0f},
        {"empty range, vertical", 1, 20, 200, 7, 7, 9, 7, 20, 0, 1.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        batcher->Reset();
        bar->SetOrientation(c.orientation);
        bar->SetSize(c.width, c.height);
        bar->SetMinimum(c.minimum);
        bar->SetMaximum(c.maximum);
        // Set after both limits, since the value expected back is the one clamped to this row's
        // range.
        bar->SetValue(c.value);
        EXPECT_EQ(bar->GetValue(), c.held) << c.name;
        bar->Render();
        // A share of 0 still records one quad, with no width or no height.
        ASSERT_EQ(QuadCount(), 1) << c.name;
        // From the top-left corner, the texture cut with the bar.
        EXPECT_FLOAT_EQ(Corner(0, 0).x, 0.0f) << c.name;
        EXPECT_FLOAT_EQ(Corner(0, 0).y, 0.0f) << c.name;
        EXPECT_FLOAT_EQ(Corner(0, 2).x, c.barWidth) << c.name;
        EXPECT_FLOAT_EQ(Corner(0, 2).y, c.barHeight) << c.name;
        EXPECT_FLOAT_EQ(Vertex(0, 2).u, c.u) << c.name;
        EXPECT_FLOAT_EQ(Vertex(0, 2).v, c.v) << c.name;
    }
    batcher->Reset();

    // Another orientation leaves the bar as it was.
    bar->SetOrientation(2);
    bar->SetSize(40, 40);
    // The last row left a vertical bar 20 wide with a share of 0. With orientation 2 neither the
    // new size nor the new value recomputes it, so it stays 20 by 0 and not 40 wide.
    bar->SetValue(7);
    EXPECT_FLOAT_EQ(bar->GetBarWidth(), 20.0f);
    EXPECT_FLOAT_EQ(bar->GetBarHeight(), 0.0f);
}

TEST_F(SpriteEntity2DTest, AButtonShowsItsHighlightTextureOnlyUnderTheMouse)
{
    Texture* up = MakeTexture("Up", 32, 32);
    Texture* lit = MakeTexture("Lit", 32, 32);
    auto* button = Make<ButtonEntity2D>("ok", "ButtonEntity2D");
    button->SetSize(50, 20);

    // Nothing of its own before it has a texture.
    button->Render();
    EXPECT_EQ(QuadCount(), 0);

    button->SetTexture("Up");
    button->SetHighlightTexture("Lit");
    ASSERT_NE(button->GetMaterial(), nullptr);
    ASSERT_NE(button->GetHighlightMaterial(), nullptr);
    EXPECT_EQ(button->GetMaterial()->GetTexture(0), up);
    EXPECT_EQ(button->GetHighlightMaterial()->GetTexture(0), lit);
    const MaterialResource* held = materials->FindHeldMaterial(button->GetMaterial());
    ASSERT_NE(held, nullptr);
    // A search with rfind limited to position 0 tests for a prefix; the rest of the name is left
    // open.
    EXPECT_EQ(std::string(held->GetName().GetText()).rfind("2DSpriteMaterial+2DTextureVertexColourAlpha_", 0), 0u);

    // The mouse moves over it and away again, each time drawn in that frame.
    const struct
    {
        float x, y;
        // The pointers are read from the button here, after both textures were set, because the
        // materials come with them.
        Material* drawn;
    } frames[] = {
        {25, 10, button->GetHighlightMaterial()},
        {100, 100, button->GetMaterial()},
    };
    for (const auto& f : frames)
    {
        batcher->Reset();
        mouse.x = f.x;
        mouse.y = f.y;
        // Update reads the mouse position and must come before Render for the new look to show in
        // the same frame. The button covers 0 to 50 by 0 to 20, so (25, 10) is inside and (100,
        // 100) outside.
        button->Update(0.0f);
        button->Render();
        EXPECT_EQ(QuadMaterials(), std::vector<Material*>{f.drawn});
        EXPECT_FLOAT_EQ(Vertex(0, 2).u, 1.0f);
    }
    // Clears the quads drawn with the button's materials before the button is released.
    batcher->Reset();

    // Its textures and materials go with it.
    const int32_t upBefore = up->GetReferenceCount();
    const size_t materialsBefore = materials->GetCount();
    EXPECT_EQ(button->Release(), 0);
    EXPECT_EQ(up->GetReferenceCount(), upBefore - 2); // its own and its material's
    // The normal and the highlight material both go.
    EXPECT_EQ(materials->GetCount(), materialsBefore - 2);
}

} // namespace
} // namespace velmar
