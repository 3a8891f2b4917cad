// A 3D world drawn by the real player binary and read back from its window:
// a world built from scene-graph text, whose models the content tool built,
// lit by a directional light over the ambient colour, with a billboard.
// What is checked is what a player sees: the side of a box that faces the
// light is brighter than the side that does not, the floor shows its
// texture, and the billboard faces the camera although its parent is turned
// away.
//
// The tests need an X display (make test runs the suite under Xvfb) and
// xdotool; without a display they are skipped.
#include "Engine/PlayerProcess.h"
#include "Foundation/FileTestFolder.h"
#include "PackTool/PackWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace velmar
{
namespace
{

using namespace std::chrono_literals;
using test::CaptureWindow;
using test::FileTime;
using test::ReadBytes;
using test::ReadTextFile;
using test::ToolPath;
using test::WindowPicture;
using test::WindowTitle;
using test::WriteTextFile;

constexpr int Width = 640;
constexpr int Height = 480;

// A 60-unit cube standing on its base and a 400 x 400 floor, in the content
// tool's description format; front faces wind clockwise seen from outside.
const char* const ModelDescriptions = R"(
Model cube
Material Cube
Vertex -30 0 -30  0 0 -1  0 1
Vertex -30 60 -30  0 0 -1  0 0
Vertex 30 60 -30  0 0 -1  1 0
Vertex 30 0 -30  0 0 -1  1 1
Vertex 30 0 30  0 0 1  0 1
Vertex 30 60 30  0 0 1  0 0
Vertex -30 60 30  0 0 1  1 0
Vertex -30 0 30  0 0 1  1 1
Vertex -30 0 30  -1 0 0  0 1
Vertex -30 60 30  -1 0 0  0 0
Vertex -30 60 -30  -1 0 0  1 0
Vertex -30 0 -30  -1 0 0  1 1
Vertex 30 0 -30  1 0 0  0 1
Vertex 30 60 -30  1 0 0  0 0
Vertex 30 60 30  1 0 0  1 0
Vertex 30 0 30  1 0 0  1 1
Vertex -30 60 -30  0 1 0  0 1
Vertex -30 60 30  0 1 0  0 0
Vertex 30 60 30  0 1 0  1 0
Vertex 30 60 -30  0 1 0  1 1
Triangle 0 1 2
Triangle 0 2 3
Triangle 4 5 6
Triangle 4 6 7
Triangle 8 9 10
Triangle 8 10 11
Triangle 12 13 14
Triangle 12 14 15
Triangle 16 17 18
Triangle 16 18 19

Model floor
Material Floor
Vertex -200 0 0  0 1 0  0 4
Vertex -200 0 400  0 1 0  0 0
Vertex 200 0 400  0 1 0  4 0
Vertex 200 0 0  0 1 0  4 4
Triangle 0 1 2
Triangle 0 2 3
)";

// The scene: the camera starts at the origin looking along +z. The cube is
// turned 45 degrees so that one face looks left and one right; the light
// comes from the right and from above. The billboard's parent is tipped
// back 60 degrees, which would squash a quad that turned with it.
const char* const SceneGraph = R"(
BillboardMaterials
{
}
Billboard "Marker"
{
    Texture "red"
    Material "+BillboardSrcAlphaInvSrcAlpha"
}
SceneGraph "scene"
{
    AmbientColour 0.3 0.3 0.3
    RenderableEntity "Floor"
    {
        Model "floor"
        Translation 0 -60 0
    }
    RenderableEntity "Cube"
    {
        Model "cube"
        Translation 0 -40 260
        EulerRotation 0 45 0
    }
    Light "Sun"
    {
        Type Directional
        Direction -1 -1 0
        DiffuseColour 0.9 0.9 0.9
    }
    Entity "Tipped"
    {
        Translation 0 70 300
        EulerRotation 60 0 0
        BillboardEntity "Marker"
        {
            BillboardDefinition "Marker"
            Scale 20 20 20
        }
    }
}
)";

const char* const Materials = R"(
Material "Cube"
{
    Ambient 1 1 1 1
    Diffuse 1 1 1 1
}
Material "Floor"
{
    TextureMap "checker"
    Ambient 1 1 1 1
    Diffuse 1 1 1 1
}
)";

// An uncompressed 24-bit TGA, top row first, from 0xRRGGBB pixels.
std::string Targa(int width, int height, uint32_t (*pixel)(int x, int y))
{
    std::string file(18, '\0');
    file[2] = 2;
    file[12] = static_cast<char>(width & 0xFF);
    file[13] = static_cast<char>(width >> 8);
    file[14] = static_cast<char>(height & 0xFF);
    file[15] = static_cast<char>(height >> 8);
    file[16] = 24;
    file[17] = 0x20;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const uint32_t rgb = pixel(x, y);
            file += static_cast<char>(rgb & 0xFF);
            file += static_cast<char>((rgb >> 8) & 0xFF);
            file += static_cast<char>((rgb >> 16) & 0xFF);
        }
    }
    return file;
}

constexpr uint32_t CheckerA = 0xE0E040;
constexpr uint32_t CheckerB = 0x4040E0;

int Red(uint32_t rgb) { return static_cast<int>((rgb >> 16) & 0xFF); }
int Green(uint32_t rgb) { return static_cast<int>((rgb >> 8) & 0xFF); }
int Blue(uint32_t rgb) { return static_cast<int>(rgb & 0xFF); }
int Brightness(uint32_t rgb) { return Red(rgb) + Green(rgb) + Blue(rgb); }

class PlayerScene : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!test::HasDisplay())
        {
            GTEST_SKIP() << "needs an X display; make test runs the suite under Xvfb";
        }
        WriteTextFile("models.txt", ModelDescriptions);
        const std::string command = "'" + ToolPath("quillon-anim") + "' models.txt built";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;

        PackWriter pack;
        pack.Add("config.cfg",
                 "world \"scene\"\nplayerTitle \"" + WindowTitle() + "\"\nwindowWidth " + std::to_string(Width) +
                     "\nwindowHeight " + std::to_string(Height) + "\n",
                 FileTime);
        pack.Add("Worlds/scene.txt", "ZelScript \"scene\"\nMainFunction \"Main\"\nSceneGraph \"scene\"\n", FileTime);
        pack.Add("ZelScripts/scene.zelscript", "function Main()\n{\n}\n", FileTime);
        pack.Add("SceneGraphs/scene.txt", SceneGraph, FileTime);
        pack.Add("Models/cube.model", ReadBytes("built/Models/cube.model"), FileTime);
        pack.Add("Models/floor.model", ReadBytes("built/Models/floor.model"), FileTime);
        pack.Add("Models/cube.mtrl", Materials, FileTime);
        pack.Add("Models/floor.mtrl", Materials, FileTime);
        pack.Add("Models/checker.tga",
                 Targa(8, 8, [](int x, int y) { return ((x / 4) + (y / 4)) % 2 == 0 ? CheckerA : CheckerB; }),
                 FileTime);
        pack.Add("Textures/red.tga", Targa(4, 4, [](int, int) { return 0xFF0000u; }), FileTime);
        std::string error;
        ASSERT_TRUE(pack.Write("PakFiles/scene.pak", error)) << error;
    }

    // The window's picture once the scene shows (the cube's lit face is
    // there), or the last picture taken when it never does.
    WindowPicture WaitForScene(test::Player& player)
    {
        const std::string window = player.WaitForWindow();
        WindowPicture picture;
        if (window.empty())
        {
            ADD_FAILURE() << "no window\n" << ReadTextFile("Run.log");
            return picture;
        }
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < end)
        {
            picture = CaptureWindow(window);
            if (picture.width == Width && picture.height == Height && Brightness(picture.At(360, 250)) > 500)
            {
                break;
            }
            std::this_thread::sleep_for(100ms);
        }
        return picture;
    }

    test::FileTestFolder folder;
};

TEST_F(PlayerScene, TheLitSideIsBrighterTheFloorIsTexturedAndTheBillboardFacesTheCamera)
{
    test::Player player;
    ASSERT_TRUE(player.Started());
    const WindowPicture picture = WaitForScene(player);
    ASSERT_EQ(picture.width, Width) << ReadTextFile("Run.log");

    // The cube's right face takes the ambient colour and the light, which
    // meets it at 60 degrees (a cosine of 0.5); its left face the ambient
    // colour alone: white scaled by 0.3 + 0.9 * 0.5 and by 0.3.
    const uint32_t lit = picture.At(360, 250);
    const uint32_t unlit = picture.At(280, 250);
    EXPECT_NEAR(Red(lit), 191, 12) << std::hex << lit;
    EXPECT_NEAR(Red(unlit), 77, 12) << std::hex << unlit;
    EXPECT_EQ(Red(lit), Blue(lit));

    // The floor shows both colours of its checker texture, lit from above.
    int yellowish = 0;
    int bluish = 0;
    for (int x = 0; x < Width; x += 4)
    {
        const uint32_t floor = picture.At(x, 440);
        yellowish += Red(floor) > 2 * Blue(floor) ? 1 : 0;
        bluish += Blue(floor) > 2 * Red(floor) ? 1 : 0;
    }
    EXPECT_GT(yellowish, 10);
    EXPECT_GT(bluish, 10);

    // The billboard is a square on screen, not the squashed quad its
    // tipped parent would make of a quad that turned with it.
    int left = Width, right = -1, top = Height, bottom = -1;
    for (int y = 0; y < Height; ++y)
    {
        for (int x = 0; x < Width; ++x)
        {
            const uint32_t pixel = picture.At(x, y);
            if (Red(pixel) > 200 && Green(pixel) < 60 && Blue(pixel) < 60)
            {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    ASSERT_GE(right, left) << "no billboard on screen";
    EXPECT_GT(right - left, 40);
    EXPECT_NEAR(right - left, bottom - top, 3);
    EXPECT_LT(bottom, 240) << "the billboard stands above the camera's eye";
}

} // namespace
} // namespace velmar
