// A 2D scene from a file drawn by the real player binary over its 3D frame,
// read back from the window: a framed box cut from a dialog-box definition,
// a sprite showing part of its texture, and a text in the default font, in
// front of a lit wall that the world's scene graph puts behind them.
//
// The test needs an X display (make test runs the suite under Xvfb);
// without one it is skipped.
#include "Engine/PlayerProcess.h"
#include "Foundation/FileTestFolder.h"
#include "Graphics/ImageFileWriters.h"
#include "PackTool/PackWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

using test::Blue;
using test::CountWhere;
using test::FileTime;
using test::Green;
using test::ReadBytes;
using test::ReadTextFile;
using test::Red;
using test::ToolPath;
using test::WindowPicture;
using test::WriteTextFile;

constexpr int Width = 640;
constexpr int Height = 480;

// A wall across the whole view, facing the camera that starts at the origin
// looking along +z; front faces wind clockwise.
const char* const WallDescription = R"(
Model wall
Material Wall
Vertex -2000 -2000 300  0 0 -1  0 1
Vertex -2000 2000 300  0 0 -1  0 0
Vertex 2000 2000 300  0 0 -1  1 0
Vertex 2000 -2000 300  0 0 -1  1 1
Triangle 0 1 2
Triangle 0 2 3
)";

const char* const WallMaterial = R"(
Material "Wall"
{
    Ambient 1 1 1 1
    Diffuse 1 1 1 1
}
)";

const char* const Scene = R"(
SceneGraph "scene"
{
    AmbientColour 0.2 0.7 0.2
    RenderableEntity "Wall"
    {
        Model "wall"
    }
}
)";

// The frame is cut from a blue texture; the sprite shows the red left half
// of a texture whose right half is white.
const char* const Hud = R"(
DialogBoxDefinition "Frame"
{
    Texture "blue"
    Widths 2 4 2
    Heights 2 4 2
}
Sprite2D "Badge"
{
    Texture "halves"
    TexelCoords 0 0 4 8
}
SceneGraph2D "hud"
{
    DialogBoxEntity2D "Panel"
    {
        Translation 20 20
        Size 200 100
        Definition "Frame"
        // The sprite stands on the panel's right, outside it.
        SpriteEntity2D "Badge"
        {
            Translation 380 20
            Size 64 64
            Sprite2D "Badge"
        }
    }
    TextEntity2D "Title"
    {
        Font "Courier New_8"
        Translation 40 300
        Scale 3 3
        Colour 1 1 0 1
        Text "HELLO"
    }
}
)";

// An image of one colour per half, given as B, G, R, A bytes.
test::TestImage Halves(uint32_t size, const std::array<uint8_t, 4>& left, const std::array<uint8_t, 4>& right)
{
    test::TestImage image{size, size, std::vector<uint8_t>(static_cast<size_t>(size) * size * 4)};
    for (uint32_t y = 0; y < size; ++y)
    {
        for (uint32_t x = 0; x < size; ++x)
        {
            std::memcpy(image.At(x, y), (x < size / 2 ? left : right).data(), 4);
        }
    }
    return image;
}

bool IsBlue(uint32_t rgb) { return Blue(rgb) > 200 && Red(rgb) < 40 && Green(rgb) < 40; }
bool IsYellow(uint32_t rgb) { return Red(rgb) > 200 && Green(rgb) > 200 && Blue(rgb) < 60; }
bool IsWhite(uint32_t rgb) { return Red(rgb) > 200 && Green(rgb) > 200 && Blue(rgb) > 200; }

class PlayerScene2D : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!test::HasDisplay())
        {
            GTEST_SKIP() << "needs an X display; make test runs the suite under Xvfb";
        }
        WriteTextFile("wall.txt", WallDescription);
        const std::string build = "'" + ToolPath("quillon-anim") + "' wall.txt built";
        ASSERT_EQ(std::system(build.c_str()), 0) << build;

        PackWriter pack;
        ASSERT_TRUE(test::AddDefaultFont(pack, QUILLON_DEFAULT_FONT_FACE, "font-build")) << "the font tool failed";
        pack.Add("config.cfg", test::WindowConfig("hud", Width, Height), FileTime);
        pack.Add("Worlds/hud.txt",
                 "ZelScript \"hud\"\nMainFunction \"Main\"\nSceneGraph2D \"hud\"\nSceneGraph \"scene\"\n", FileTime);
        pack.Add("ZelScripts/hud.zelscript", "function Main()\n{\n}\n", FileTime);
        pack.Add("SceneGraphs/scene.txt", Scene, FileTime);
        pack.Add("SceneGraphs/hud.txt", Hud, FileTime);
        pack.Add("Models/wall.model", ReadBytes("built/Models/wall.model"), FileTime);
        pack.Add("Models/wall.mtrl", WallMaterial, FileTime);
        pack.Add("Textures/blue.tga", test::WriteTGA(Halves(8, {255, 0, 0, 255}, {255, 0, 0, 255}), false, false, false),
                 FileTime);
        pack.Add("Textures/halves.tga",
                 test::WriteTGA(Halves(8, {0, 0, 255, 255}, {255, 255, 255, 255}), false, false, false), FileTime);
        std::string error;
        ASSERT_TRUE(pack.Write("PakFiles/hud.pak", error)) << error;
    }

    // The window's picture once the panel shows, or the last one taken.
    static WindowPicture WaitForHud(test::Player& player)
    {
        return test::WaitForPicture(player, Width, Height,
                                    [](const WindowPicture& picture) { return IsBlue(picture.At(120, 70)); });
    }

    test::FileTestFolder folder;
};

TEST_F(PlayerScene2D, TheFilesBoxSpriteAndTextStandOverTheLitWall)
{
    test::Player player;
    ASSERT_TRUE(player.Started());
    const WindowPicture picture = WaitForHud(player);
    ASSERT_EQ(picture.width, Width) << ReadTextFile("Run.log");

    // Where nothing of the 2D scene stands, the wall shows: white lit by
    // the ambient colour alone.
    const uint32_t wall = picture.At(600, 440);
    EXPECT_NEAR(Red(wall), 51, 12) << std::hex << wall;
    EXPECT_NEAR(Green(wall), 178, 12) << std::hex << wall;
    EXPECT_NEAR(Blue(wall), 51, 12) << std::hex << wall;

    // The panel covers its rectangle, and no more.
    EXPECT_EQ(CountWhere(picture, 22, 22, 218, 118, IsBlue), 196 * 96) << ReadTextFile("Run.log");
    EXPECT_EQ(CountWhere(picture, 0, 0, 640, 18, IsBlue), 0);
    EXPECT_EQ(CountWhere(picture, 222, 0, 400, 480, IsBlue), 0);

    // The sprite, placed in its parent's space at (400, 40), shows only the
    // red half of its texture over its whole size (its last few columns
    // filter towards the white half beyond its rectangle).
    EXPECT_EQ(test::CountRed(picture, 402, 42, 456, 102), 54 * 60);
    EXPECT_EQ(CountWhere(picture, 380, 20, 480, 120, IsWhite), 0);
    EXPECT_EQ(test::CountRed(picture, 0, 0, 398, 480), 0);

    // The text draws in its colour where it stands, and nowhere else.
    EXPECT_GT(CountWhere(picture, 36, 296, 170, 345, IsYellow), 150) << ReadTextFile("Run.log");
    EXPECT_EQ(CountWhere(picture, 0, 0, 640, 290, IsYellow), 0);
    EXPECT_EQ(CountWhere(picture, 0, 350, 640, 480, IsYellow), 0);
    EXPECT_EQ(CountWhere(picture, 180, 0, 640, 480, IsYellow), 0);
}

} // namespace
} // namespace velmar
