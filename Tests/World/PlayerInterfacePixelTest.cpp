// The player's inventory and radar in pixels, on the OpenGL device: the
// inventory opened with one object shows the object's thumbnail on its
// panel, and the radar's two pips stand on its background where their
// entities lie around the player. The windows are filled from 2D scene-graph
// files of a running world and drawn by the window list. They need a
// display (make test runs them under Xvfb).
#include "Graphics/GLPixelFixture.h"
#include "Graphics/ImageFileWriters.h"
#include "Graphics/Render2DManager.h"

#include "Foundation/Engine/WorldManager.h"
#include "Foundation/VariableContainer.h"
#include "Script/ZelScriptSystem.h"
#include "World/CollisionGeometryContainer.h"
#include "World/CollisionManager.h"
#include "World/CollisionRegistrationManager.h"
#include "World/EntityContainer.h"
#include "World/EntityDefinition.h"
#include "World/Interface/DialogBoxDefinitionContainer.h"
#include "World/Interface/Entity2DContainer.h"
#include "World/Interface/Sprite2DContainer.h"
#include "World/Interface/SpriteEntity2D.h"
#include "World/Interface/WindowList.h"
#include "World/Player.h"
#include "World/PlayerInterfaceScene.h"
#include "World/RenderableEntity.h"
#include "World/ScriptResourceReleasers.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace velmar
{
namespace
{

using test::Near;
using test::Picture;
using test::Rgb;

// The back buffer is 256 by 256, which leaves room around both windows: the inventory's parts end
// at 200 by 166 and the radar at 160 by 160, so points such as (200, 200) can test that nothing is
// drawn outside.
constexpr int Size = 256;
constexpr Rgb Black{0, 0, 0};
constexpr Rgb White{255, 255, 255};
constexpr Rgb Red{255, 0, 0};
constexpr Rgb Green{0, 255, 0};
constexpr Rgb Blue{0, 0, 255};

// The buffer starts at 0xFF throughout, so the fourth byte of a pixel stays opaque and the loop
// sets just the colours. They are stored blue first: Red, {255, 0, 0}, becomes the bytes 0, 0,
// 255, 255.
void WriteSolidTexture(const char* name, const Rgb& rgb)
{
    test::TestImage image{8, 8, std::vector<uint8_t>(8 * 8 * 4, 0xFF)};
    for (size_t i = 0; i < image.bgra.size(); i += 4)
    {
        image.bgra[i] = static_cast<uint8_t>(rgb[2]);
        image.bgra[i + 1] = static_cast<uint8_t>(rgb[1]);
        image.bgra[i + 2] = static_cast<uint8_t>(rgb[0]);
    }
    test::WriteBytes(std::string("Textures/") + name + ".tga", test::WriteTGA(image, false, false, false));
}

// Builds the containers, the world and the player by hand on a real device. They sit behind
// pointers because they may be made only once the device is ready.
class PlayerInterfacePixelTest : public test::GLPixelFixture
{
protected:
    PlayerInterfacePixelTest() : GLPixelFixture(Size, Size) {}

    void SetUp() override
    {
        GLPixelFixture::SetUp();
        // Without a ready device the pointers stay null, and TearDown tells from entities that
        // there is nothing to take down.
        if (!Ready())
        {
            return;
        }
        // The textures must be written before the scenes are loaded. Both scene files name "red":
        // the inventory for its sprite "thumb", the radar for "redpip".
        WriteSolidTexture("red", Red);
        WriteSolidTexture("green", Green);
        WriteSolidTexture("blue", Blue);
        test::WriteTextFile("SceneGraphs/inventory.txt", test::InventoryScene());
        test::WriteTextFile("SceneGraphs/radar.txt",
                            "Sprite2D \"bg\"\n{\n    Texture \"blue\"\n}\n"
                            "Sprite2D \"redpip\"\n{\n    Texture \"red\"\n}\n"
                            "Sprite2D \"greenpip\"\n{\n    Texture \"green\"\n}\n"
                            "SceneGraph2D \"Radar\"\n{\n" +
                                test::Entity2DBlock("SpriteEntity2D", "_RadarBackground",
                                                    "        Sprite2D \"bg\"\n        Size 160 160\n") +
                                "}\n");
        scripts = std::make_unique<ZelScriptSystem>();
        RegisterScriptResourceReleasers(*scripts);
        sprites = std::make_unique<Sprite2DContainer>();
        boxDefinitions = std::make_unique<DialogBoxDefinitionContainer>();
        entities2D = std::make_unique<Entity2DContainer>();
        windows = std::make_unique<WindowList>();
        entities = std::make_unique<EntityContainer>();
        worlds = std::make_unique<WorldManager>(nullptr);
        worlds->Push(new World("w"));
        Entity2D::InitialiseMaterial();

        player = static_cast<Player*>(entities->Create("player", "Player"));
        definition.GetData().SetName(DefinitionName::InventorySceneGraph2D, "inventory");
        // Initialise creates the inventory from the scene the definition names, so the name, the
        // scene file and the running world must be in place first. The definition is a member
        // because the player is given its address and must not outlive it.
        player->SetDefinition(&definition);
        player->Initialise();
        ASSERT_TRUE(player->GetInventory().IsCreated()) << LogText();
    }

    void TearDown() override
    {
        // The containers go in the exact reverse of the order SetUp made them, so each is
        // destroyed while those made before it still stand. The script system comes last and gives
        // up its resources first.
        if (entities != nullptr)
        {
            player = nullptr;
            worlds.reset();
            entities.reset();
            windows.reset();
            entities2D.reset();
            boxDefinitions.reset();
            sprites.reset();
            scripts->ReleaseResources();
            scripts.reset();
            Entity2D::ReleaseMaterial();
        }
        GLPixelFixture::TearDown();
    }

    // One frame on black with the open windows drawn.
    Picture Frame()
    {
        // Opaque black is the clear colour, so a black pixel in these tests means that no window
        // covered it.
        backBuffer->SetClearColour(0xFF000000);
        EXPECT_TRUE(backBuffer->BeginRender());
        windows->Render();
        // The flush has to come before EndRender, so that 2D drawing still batched by the manager
        // reaches the back buffer before it is read.
        Render2DManager::GetInstance()->Flush();
        backBuffer->EndRender();
        return ReadBackBuffer();
    }

    RenderableEntity* Entity(const char* name, const Vector3& at)
    {
        auto* entity = static_cast<RenderableEntity*>(entities->Create(name, "RenderableEntity"));
        entity->SetTranslation(at);
        return entity;
    }

    std::unique_ptr<ZelScriptSystem> scripts;
    std::unique_ptr<Sprite2DContainer> sprites;
    std::unique_ptr<DialogBoxDefinitionContainer> boxDefinitions;
    std::unique_ptr<Entity2DContainer> entities2D;
    std::unique_ptr<WindowList> windows;
    CollisionGeometryContainer geometries;
    CollisionManager collisions;
    CollisionRegistrationManager registrations;
    VariableContainer globals;
    std::unique_ptr<EntityContainer> entities;
    std::unique_ptr<WorldManager> worlds;
    EntityDefinition definition;
    // Borrowed from entities, and therefore cleared in TearDown before that container is reset.
    Player* player = nullptr;
};

TEST_F(PlayerInterfacePixelTest, TheInventoryOpenWithOneObjectShowsItsThumbnailOnThePanel)
{
    Inventory& inventory = player->GetInventory();
    // The point lies on the object panel, which is white once the inventory is open, so black here
    // shows that the closed window is not drawn.
    EXPECT_TRUE(Near(Frame().At(100, 100), Black, 0)) << "closed: nothing drawn";

    auto* cup = static_cast<RenderableEntity*>(entities->Create("cup", "RenderableEntity"));
    EntityDefinition cupDefinition;
    // "thumb" is the sprite that the inventory's own scene file defines, with the red texture.
    cupDefinition.GetData().SetName(DefinitionName::Thumbnail, "thumb");
    cup->SetDefinition(&cupDefinition);
    ASSERT_TRUE(inventory.AddEntity(cup)) << LogText();
    inventory.SetOpen(true, false);
    // The fade has to be over before the picture is taken, or the colours would still be mixed
    // with the black behind them.
    windows->Update(0.5f); // the fade in ends
    inventory.Update(0.0f);

    const Picture picture = Frame();
    // The points follow from InventoryParts. The thumbnail covers x 10 to 50 and y 30 to 70, so
    // (30, 50) is its centre; the panel covers y 20 to 120, so (100, 100) is panel beside the
    // thumbnail; (190, 8) is the middle of the close button.
    EXPECT_TRUE(Near(picture.At(30, 50), Red, 8)) << "the thumbnail";
    EXPECT_TRUE(Near(picture.At(100, 100), White, 8)) << "the object panel";
    EXPECT_TRUE(Near(picture.At(190, 8), White, 8)) << "the close button";
    EXPECT_TRUE(Near(picture.At(20, 8), Black, 8)) << "the tab buttons are hidden";
    // The point is inside the give button, which spans x 0 to 30 and y 150 to 166.
    EXPECT_TRUE(Near(picture.At(20, 158), Black, 8)) << "so are give, drop and delete";
    EXPECT_TRUE(Near(picture.At(100, 200), Black, 8)) << "outside the window";

    // Taken out again, the panel shows through where the thumbnail was.
    ASSERT_TRUE(inventory.RemoveEntity(cup));
    // A step of zero is enough, since what the tab shows is refreshed without regard to the time
    // passed.
    inventory.Update(0.0f);
    EXPECT_TRUE(Near(Frame().At(30, 50), White, 8));
}

TEST_F(PlayerInterfacePixelTest, TheRadarDrawsTwoPipsWhereTheirEntitiesLieAroundThePlayer)
{
    Radar& radar = player->GetRadar();
    ASSERT_TRUE(radar.Create("radar")) << LogText();
    // Ahead of the player, 300 units: 30 radar units up from the centre
    // (80, 80); to its right, 400 units: 40 to the right.
    RenderableEntity* ahead = Entity("ahead", Vector3(0, 0, 300));
    RenderableEntity* right = Entity("right", Vector3(400, 0, 0));
    const std::pair<RenderableEntity*, const char*> pips[] = {{ahead, "redpip"}, {right, "greenpip"}};
    for (const auto& [entity, sprite] : pips)
    {
        auto* pip = static_cast<SpriteEntity2D*>(
            entities2D->Create(entity->GetName() + String("_RadarPip"), "SpriteEntity2D"));
        pip->SetSpriteByName(sprite);
        // The pip is centred on its position, so 8 by 8 pixels at (80, 50) cover x 76 to 84 and y
        // 46 to 54, and the sampled point is well inside.
        pip->SetSize(8, 8);
        pip->SetAlignment(Entity2D::AlignCentre, Entity2D::AlignCentre);
        radar.AddPip(pip, entity, 0);
    }
    // A full second is longer than the radar's pip interval, so this one call places the pips.
    radar.Update(1.0f);

    const Picture picture = Frame();
    EXPECT_TRUE(Near(picture.At(80, 50), Red, 8));
    EXPECT_TRUE(Near(picture.At(120, 80), Green, 8));
    EXPECT_TRUE(Near(picture.At(80, 80), Blue, 8)) << "the player's place: the background";
    EXPECT_TRUE(Near(picture.At(10, 150), Blue, 8));
    EXPECT_TRUE(Near(picture.At(200, 200), Black, 8)) << "outside the radar";

    // Turned to face +x, the right-hand entity comes ahead and the other
    // one goes to the left.
    player->SetEulerRotation(0.0f, 3.14159265f / 2.0f, 0.0f);
    radar.Update(1.0f);
    const Picture turned = Frame();
    // With +x ahead, the 400 units become 40 up from the centre, 80 - 40 = 40. The entity at +z is
    // now on the left, 300 units or 30 pixels away, 80 - 30 = 50.
    EXPECT_TRUE(Near(turned.At(80, 40), Green, 8));
    EXPECT_TRUE(Near(turned.At(50, 80), Red, 8));
    // The green pip stood here before the turn; background again shows that it moved and left
    // nothing behind.
    EXPECT_TRUE(Near(turned.At(120, 80), Blue, 8));
}

} // namespace
} // namespace velmar
