// Pixel tests of the textured 2D entities on the OpenGL device: a dialog
// box's nine pieces land on the rectangles of its layout, and a sprite
// entity switches to its highlight look under the mouse. They need a display
// (make test runs them under Xvfb).
#include "World/Interface/DialogBoxDefinitionContainer.h"
#include "World/Interface/DialogBoxEntity2D.h"
#include "World/Interface/Entity2DContainer.h"
#include "World/Interface/Entity2DMouse.h"
#include "World/Interface/Sprite2DContainer.h"
#include "World/Interface/SpriteEntity2D.h"
#include "World/Interface/TexturedEntityFixture.h"

#include "Graphics/GLPixelFixture.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/Render2DManager.h"
#include "Graphics/StaticMaterial.h"
#include "Graphics/Texture.h"
#include "Graphics/TextureContainer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace velmar
{
namespace
{

using test::Near;
using test::Picture;
using test::Rgb;

constexpr int Size = 128;

class TexturedEntityPixelTest : public test::GLPixelFixture
{
protected:
    TexturedEntityPixelTest() : GLPixelFixture(Size, Size) {}

    void SetUp() override
    {
        GLPixelFixture::SetUp();
        if (!Ready())
        {
            return;
        }
        entities = std::make_unique<Entity2DContainer>();
        sprites = std::make_unique<Sprite2DContainer>();
        definitions = std::make_unique<DialogBoxDefinitionContainer>();
        Entity2D::InitialiseMaterial();
        Entity2D::SetMouse(&mouse);
        Entity2D::SetWindowInput(&windows);
        batcher = Render2DManager::GetInstance();
    }

    void TearDown() override
    {
        if (entities != nullptr)
        {
            entities.reset();
            definitions.reset();
            sprites.reset();
            for (Material* material : ownMaterials)
            {
                MaterialContainer::GetInstance()->Release(material);
            }
            for (Texture* texture : ownTextures)
            {
                TextureContainer::GetInstance()->Release(texture);
            }
            Entity2D::ReleaseMaterial();
            Entity2D::SetMouse(nullptr);
            Entity2D::SetWindowInput(nullptr);
        }
        GLPixelFixture::TearDown();
    }

    // A texture whose texel (x, y) has colour(x, y); the fixture holds it.
    template <class ColourAt>
    Texture* MakeTexture(const char* name, int width, int height, ColourAt colour)
    {
        Texture* texture = TextureContainer::GetInstance()->CreateTexture(String(name), String());
        EXPECT_TRUE(texture->CreateDynamic(width, height, 22));
        void* bits = nullptr;
        int pitch = 0;
        EXPECT_TRUE(texture->Lock(0, &bits, &pitch));
        for (int y = 0; y < height; ++y)
        {
            auto* row = static_cast<uint8_t*>(bits) + static_cast<size_t>(y) * static_cast<size_t>(pitch);
            for (int x = 0; x < width; ++x)
            {
                const Rgb rgb = colour(x, y);
                row[4 * x + 0] = static_cast<uint8_t>(rgb[2]);
                row[4 * x + 1] = static_cast<uint8_t>(rgb[1]);
                row[4 * x + 2] = static_cast<uint8_t>(rgb[0]);
                row[4 * x + 3] = 255;
            }
        }
        texture->Unlock();
        ownTextures.push_back(texture);
        return texture;
    }

    Material* MakeMaterial(Texture* texture)
    {
        MaterialResource* copy =
            MaterialContainer::GetInstance()->CreateCopy(String("+2DTextureVertexColourAlpha"), "Test");
        static_cast<StaticMaterial*>(copy)->AddTexture(texture, 0);
        ownMaterials.push_back(copy);
        return copy;
    }

    // One frame on black with the entity drawn.
    Picture Frame(Entity2D* entity)
    {
        backBuffer->SetClearColour(0xFF000000);
        EXPECT_TRUE(backBuffer->BeginRender());
        entity->Render();
        batcher->Flush();
        backBuffer->EndRender();
        return ReadBackBuffer();
    }

    std::unique_ptr<Entity2DContainer> entities;
    std::unique_ptr<Sprite2DContainer> sprites;
    std::unique_ptr<DialogBoxDefinitionContainer> definitions;
    Entity2DMouse mouse;
    test::AllowAllWindows windows;
    Render2DManager* batcher = nullptr;
    std::vector<Material*> ownMaterials;
    std::vector<Texture*> ownTextures;
};

// The colour of each of the nine pieces of the normal look.
const Rgb PieceColours[9] = {
    {255, 0, 0}, {0, 255, 0},   {0, 0, 255},   {255, 255, 0}, {255, 255, 255},
    {0, 255, 255}, {255, 0, 255}, {128, 128, 0}, {0, 128, 128},
};

TEST_F(TexturedEntityPixelTest, ADialogBoxDrawsItsNinePiecesOnTheirRectangles)
{
    // Columns and rows of 4, 8 and 4 texels; the normal look at (0, 0), the
    // highlight look (all grey) at (16, 0).
    Texture* frame = MakeTexture("Frame", 32, 16, [](int x, int y) -> Rgb {
        if (x >= 16)
        {
            return {100, 100, 100};
        }
        const int column = x < 4 ? 0 : (x < 12 ? 1 : 2);
        const int row = y < 4 ? 0 : (y < 12 ? 1 : 2);
        return PieceColours[3 * row + column];
    });
    DialogBoxDefinition* definition = definitions->Create(String("Frame"), String());
    Texture* looks[4] = {frame, frame, frame, frame};
    const String names[4] = {String("+2DTextureVertexColourAlpha"), String("+2DTextureVertexColourAlpha"),
                             String("+2DTextureVertexColourAlpha"), String("+2DTextureVertexColourAlpha")};
    const float offsets[8] = {0, 0, 0, 0, 16, 0, 0, 0};
    definition->SetProperties(looks, names, offsets, 4, 8, 4, 4, 8, 4);

    auto* box = static_cast<DialogBoxEntity2D*>(entities->Create(String("box"), String("DialogBoxEntity2D")));
    box->SetDefinition(definition);
    box->SetTranslationXY(10, 20);
    box->SetSize(100, 60);
    const Picture picture = Frame(box);

    // The pieces' rectangles on screen: columns 10..14, 14..106, 106..110,
    // rows 20..24, 24..76, 76..80. The corners are drawn 1:1 and checked to
    // their edge pixels; the stretched pieces blend with their neighbours'
    // texels within half a stretched texel of their ends (linear filtering),
    // so they are checked further in.
    const int columns[4] = {10, 14, 106, 110};
    const int rows[4] = {20, 24, 76, 80};
    for (int i = 0; i < 9; ++i)
    {
        const int column = i % 3;
        const int row = i / 3;
        const int insetX = column == 1 ? 7 : 0;
        const int insetY = row == 1 ? 7 : 0;
        const int x0 = columns[column] + insetX;
        const int x1 = columns[column + 1] - 1 - insetX;
        const int y0 = rows[row] + insetY;
        const int y1 = rows[row + 1] - 1 - insetY;
        for (const auto& [x, y] : {std::pair{x0, y0}, std::pair{x1, y1}, std::pair{(x0 + x1) / 2, (y0 + y1) / 2}})
        {
            EXPECT_TRUE(Near(picture.At(x, y), PieceColours[i], 8)) << "piece " << i << " at " << x << "," << y;
        }
    }
    // Nothing outside the box.
    for (const auto& [x, y] : {std::pair{8, 50}, std::pair{111, 50}, std::pair{60, 18}, std::pair{60, 81}})
    {
        EXPECT_TRUE(Near(picture.At(x, y), Rgb{0, 0, 0}, 2)) << x << "," << y;
    }

    // Hovered, every piece comes from the highlight look.
    box->SetMouseOver(true);
    box->SetHitTest(false);
    const Picture lit = Frame(box);
    EXPECT_TRUE(Near(lit.At(12, 22), Rgb{100, 100, 100}, 8));
    EXPECT_TRUE(Near(lit.At(60, 50), Rgb{100, 100, 100}, 8));
    EXPECT_TRUE(Near(lit.At(108, 78), Rgb{100, 100, 100}, 8));
}

TEST_F(TexturedEntityPixelTest, ASpriteShowsItsHighlightLookWhileTheMouseIsOverIt)
{
    Material* normal = MakeMaterial(MakeTexture("Up", 8, 8, [](int, int) { return Rgb{255, 0, 0}; }));
    Material* lit = MakeMaterial(MakeTexture("Lit", 8, 8, [](int, int) { return Rgb{0, 255, 0}; }));
    Sprite2D* sprite = sprites->Create(String("Button"), String());
    sprite->SetProperties(normal, lit, 0, 0, 0, 0);
    auto* entity = static_cast<SpriteEntity2D*>(entities->Create(String("button"), String("SpriteEntity2D")));
    entity->SetSprite(sprite);
    entity->SetTranslationXY(20, 90);
    entity->SetSize(40, 20);

    const struct
    {
        float x, y;
        Rgb inside;
    } frames[] = {
        {100, 10, {255, 0, 0}}, // away
        {30, 95, {0, 255, 0}},  // over
        {59, 109, {0, 255, 0}}, // on its last pixel
        {61, 95, {255, 0, 0}},  // just right of it
    };
    for (const auto& f : frames)
    {
        mouse.x = f.x;
        mouse.y = f.y;
        entity->Update(0.0f);
        const Picture picture = Frame(entity);
        EXPECT_TRUE(Near(picture.At(21, 91), f.inside, 8)) << f.x << "," << f.y;
        EXPECT_TRUE(Near(picture.At(58, 108), f.inside, 8)) << f.x << "," << f.y;
        EXPECT_TRUE(Near(picture.At(19, 100), Rgb{0, 0, 0}, 2));
        EXPECT_TRUE(Near(picture.At(60, 100), Rgb{0, 0, 0}, 2));
        EXPECT_TRUE(Near(picture.At(40, 110), Rgb{0, 0, 0}, 2));
    }
}

} // namespace
} // namespace velmar
