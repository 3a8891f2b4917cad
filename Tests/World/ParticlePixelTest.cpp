// Particles in pixels, on the OpenGL device under Xvfb, through a real
// world: the world file names a particle file whose billboards come from the
// world's scene graph, the world makes its particle system, and each frame's
// World::Update and World::Render move and draw what an emitter spawned. The
// camera looks along +x, so a quad that did not face it would be edge-on.
#include "World/World.h"

#include "Foundation/FileTestFolder.h"
#include "Foundation/VariableContainer.h"
#include "Graphics/GLPixelFixture.h"
#include "Graphics/ImageFileWriters.h"
#include "Graphics/RenderTargetManager.h"
#include "Script/ZelScriptSystem.h"
#include "World/BillboardContainer.h"
#include "World/Camera.h"
#include "World/CollisionGeometryContainer.h"
#include "World/EntityContainer.h"
#include "World/EntityDefinitionContainer.h"
#include "World/ParticleAnimationContainer.h"
#include "World/ParticleSystem.h"
#include "World/RenderTargetViewport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace velmar
{
namespace
{

constexpr float Pi = 3.14159265f;

class ParticlePixelTest : public test::GLPixelFixture
{
protected:
    void SetUp() override
    {
        GLPixelFixture::SetUp();
        if (!Ready())
        {
            return;
        }
        globals = std::make_unique<VariableContainer>();
        entities = std::make_unique<EntityContainer>();
        definitions = std::make_unique<EntityDefinitionContainer>();
        geometries = std::make_unique<CollisionGeometryContainer>();
        scripts = std::make_unique<ZelScriptSystem>();
        billboards = std::make_unique<BillboardContainer>();
        animations = std::make_unique<ParticleAnimationContainer>();

        test::TestImage white{8, 8, std::vector<uint8_t>(8 * 8 * 4, 255)};
        test::WriteBytes("Textures/white.tga", test::WriteTGA(white, false, false, false));
        test::WriteTextFile("ZelScripts/main.zelscript", "function Start()\n{\n}\n");
        test::WriteTextFile("Worlds/fx.txt", "ZelScript \"main\"\nMainFunction \"Start\"\nSceneGraph \"level\"\n"
                                             "ParticleAnimation \"smoke\"\n");
        test::WriteTextFile("SceneGraphs/level.txt",
                            "Billboard \"puff\"\n{\n    Texture \"white\"\n    Material \"+BillboardSrcAlphaInvSrcAlpha\"\n}\n"
                            "Billboard \"glow\"\n{\n    Texture \"white\"\n}\n");
        // The emitter puts one puff on each side of the view and ends.
        test::WriteTextFile("Particles/smoke.txt", "ParticleAnimation \"Puff\"\n{\n    Timeline \"Fade\"\n    {\n"
                                                   "        Transparency 0 0 2\n    }\n}\n"
                                                   "ParticleAnimation \"Emitter\"\n{\n    Timeline \"Emit\"\n    {\n"
                                                   "        Translation 0 0 26\n        Spawn \"Puff\"\n"
                                                   "        Translation 0 0 -52\n        Spawn \"Puff\"\n"
                                                   "        End\n    }\n}\n");
        world = std::make_unique<World>("fx");
        ASSERT_TRUE(world->Create());
        ASSERT_FALSE(scripts->GetError()) << LogText();

        Camera::SetViewport(&screen);
        camera = static_cast<Camera*>(entities->Create("eye", "Camera"));
        camera->SetEulerRotation(0.0f, Pi / 2.0f, 0.0f);
        RenderTargetManager::GetInstance()->SetCamera(camera);
    }

    void TearDown() override
    {
        if (RenderTargetManager* frame = RenderTargetManager::GetInstance())
        {
            frame->SetCamera(nullptr);
        }
        if (world != nullptr)
        {
            world->Release();
            world.reset();
        }
        entities.reset();
        Camera::SetViewport(nullptr);
        animations.reset();
        billboards.reset();
        scripts.reset();
        geometries.reset();
        definitions.reset();
        globals.reset();
        GLPixelFixture::TearDown();
    }

    void Emit(const char* billboard)
    {
        world->GetParticleSystem()->Spawn(billboards->Get(billboard), animations->Get("Emitter"), 0.0f,
                                          Vector3(100, 0, 0), Vector3(), 0.0f, 0.0f, 1.0f, 8.0f, 1.0f, 1.0f, 1.0f,
                                          1.0f);
    }

    // Frames of the world's own frame time (1/90 s outside the frame loop).
    test::Picture Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            world->Update();
        }
        world->Render();
        return ReadBackBuffer();
    }

    // The lit run of row y (or column x) through the point, in pixels.
    static int Extent(const test::Picture& picture, int x, int y, bool across, const test::Rgb& background)
    {
        int count = 0;
        for (int i = 0; i < (across ? picture.width : picture.height); ++i)
        {
            const test::Rgb pixel = across ? picture.At(i, y) : picture.At(x, i);
            if (!test::Near(pixel, background, 8))
            {
                ++count;
            }
        }
        return count;
    }

    std::unique_ptr<VariableContainer> globals;
    std::unique_ptr<EntityContainer> entities;
    std::unique_ptr<EntityDefinitionContainer> definitions;
    std::unique_ptr<CollisionGeometryContainer> geometries;
    std::unique_ptr<ZelScriptSystem> scripts;
    std::unique_ptr<BillboardContainer> billboards;
    std::unique_ptr<ParticleAnimationContainer> animations;
    std::unique_ptr<World> world;
    RenderTargetViewport screen;
    Camera* camera = nullptr;
};

// The world's clear colour, 0xFF406090.
const test::Rgb Background{64, 96, 144};

TEST_F(ParticlePixelTest, AnEmittersPuffsFaceTheCameraAndFadeAsTheirTimelineSays)
{
    if (!Ready())
    {
        return;
    }
    Emit("puff");
    test::Picture start = Frames(1);
    // At distance 100 with the camera's 55 degree view, 26 units to the
    // side is a quarter of the 64 pixels from the centre.
    const int left = 16;
    const int right = 48;
    EXPECT_TRUE(test::Near(start.At(left, 32), {255, 255, 255}, 8));
    EXPECT_TRUE(test::Near(start.At(right, 32), {255, 255, 255}, 8));
    EXPECT_TRUE(test::Near(start.At(32, 32), Background, 4)) << "the emitter ended and draws nothing";
    const int wide = Extent(start, left, 32, true, Background) / 2;
    const int high = Extent(start, left, 32, false, Background);
    EXPECT_GT(high, 6);
    EXPECT_NEAR(wide, high, 1) << "each quad is a square facing the camera";

    // Half the fade's two seconds: the blended quad is half over the clear colour.
    test::Picture half = Frames(89);
    EXPECT_TRUE(test::Near(half.At(left, 32), {160, 176, 200}, 8));
    test::Picture gone = Frames(90);
    EXPECT_TRUE(test::Near(gone.At(left, 32), Background, 4));
    EXPECT_EQ(world->GetParticleSystem()->GetLive().size(), 2u) << "a faded puff stays; only its colour went";
}

TEST_F(ParticlePixelTest, AnAdditivePuffFadesByDarkening)
{
    if (!Ready())
    {
        return;
    }
    Emit("glow");
    Frames(1);
    test::Picture half = Frames(89);
    // Half of white added to the clear colour.
    EXPECT_TRUE(test::Near(half.At(16, 32), {192, 224, 255}, 8));
    test::Picture gone = Frames(90);
    EXPECT_TRUE(test::Near(gone.At(48, 32), Background, 4)) << "black adds nothing";
}

} // namespace
} // namespace velmar
