// A 3D world drawn by the real player binary and read back from its window:
// a world built from scene-graph text, whose models the content tool built,
// lit by a directional light over the ambient colour, with a billboard.
// What is checked is what a player sees: the side of a box that faces the
// light is brighter than the side that does not, the floor shows its
// texture, the billboard faces the camera although its parent is turned
// away, and a point light that the world's script makes lights the floor up
// to its range and no further.
//
// The tests need an X display (make test runs the suite under Xvfb) and
// xdotool; without a display they are skipped.
#include "Engine/PlayerProcess.h"
#include "Foundation/FileTestFolder.h"
#include "PackTool/PackWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

using test::Blue;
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

// A 60-unit cube standing on its base, in the content tool's description
// format; front faces wind clockwise seen from outside.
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

)";

// The lit scene: the camera starts at the origin looking along +z. The cube is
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

// A 400 x 400 floor from z = 0 on, its texture repeated four times. Lights
// are worked out at its vertices, so it is a grid of 50-unit cells, fine
// enough for a point light's reach to show.
std::string FloorDescription()
{
    std::string text = "Model floor\nMaterial Floor\n";
    constexpr int Cells = 8;
    for (int row = 0; row <= Cells; ++row)
    {
        for (int column = 0; column <= Cells; ++column)
        {
            text += "Vertex " + std::to_string(-200 + 50 * column) + " 0 " + std::to_string(50 * row) +
                    "  0 1 0  " + std::to_string(column * 0.5) + " " + std::to_string((Cells - row) * 0.5) + "\n";
        }
    }
    for (int row = 0; row < Cells; ++row)
    {
        for (int column = 0; column < Cells; ++column)
        {
            const int a = row * (Cells + 1) + column;
            const int b = a + 1;
            const int c = a + Cells + 1;
            const int d = c + 1;
            // Clockwise seen from above.
            text += "Triangle " + std::to_string(a) + " " + std::to_string(c) + " " + std::to_string(d) + "\n";
            text += "Triangle " + std::to_string(a) + " " + std::to_string(d) + " " + std::to_string(b) + "\n";
        }
    }
    return text;
}

constexpr uint32_t CheckerA = 0xE0E040;
constexpr uint32_t CheckerB = 0x4040E0;

int Brightness(uint32_t rgb) { return Red(rgb) + Green(rgb) + Blue(rgb); }

// Pixels of the rectangle that are white, as text drawn in white is.
int CountWhite(const WindowPicture& picture, int x0, int y0, int x1, int y1)
{
    return test::CountWhere(picture, x0, y0, x1, y1,
                            [](uint32_t rgb) { return Red(rgb) > 230 && Green(rgb) > 230 && Blue(rgb) > 230; });
}

class PlayerScene : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!test::HasDisplay())
        {
            GTEST_SKIP() << "needs an X display; make test runs the suite under Xvfb";
        }
    }

    void WritePack(const char* sceneGraph, const char* script, const std::string& settings = "")
    {
        WriteTextFile("models.txt", std::string(ModelDescriptions) + FloorDescription());
        const std::string command = "'" + ToolPath("quillon-anim") + "' models.txt built";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;

        PackWriter pack;
        pack.Add("config.cfg", test::WindowConfig("scene", Width, Height, settings), FileTime);
        ASSERT_TRUE(test::AddDefaultFont(pack, QUILLON_DEFAULT_FONT_FACE, "built")) << "the font tool failed";
        pack.Add("Worlds/scene.txt", "ZelScript \"scene\"\nMainFunction \"Main\"\nSceneGraph \"scene\"\n", FileTime);
        pack.Add("ZelScripts/scene.zelscript", script, FileTime);
        pack.Add("SceneGraphs/scene.txt", sceneGraph, FileTime);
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

    // The window's picture once the scene shows (the pixel at x, y is
    // bright), or the last picture taken when it never does.
    WindowPicture WaitForScene(test::Player& player, int x, int y)
    {
        return test::WaitForPicture(player, Width, Height, [x, y](const WindowPicture& picture) {
            return Brightness(picture.At(x, y)) > 500;
        });
    }

    test::FileTestFolder folder;
};

TEST_F(PlayerScene, TheLitSideIsBrighterTheFloorIsTexturedAndTheBillboardFacesTheCamera)
{
    WritePack(SceneGraph, "function Main()\n{\n}\n");
    test::Player player;
    ASSERT_TRUE(player.Started());
    const WindowPicture picture = WaitForScene(player, 360, 250);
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
    EXPECT_EQ(CountWhite(picture, 0, 0, 400, 32), 0) << "no debug lines unless asked for";
}

TEST_F(PlayerScene, TheScriptDebugSettingPrintsTheOctreeAndCollisionCounts)
{
    WritePack(SceneGraph, "function Main()\n{\n}\n", "zelscriptDebug 1\n");
    test::Player player;
    ASSERT_TRUE(player.Started());
    const WindowPicture picture = WaitForScene(player, 360, 250);
    ASSERT_EQ(picture.width, Width) << ReadTextFile("Run.log");
    // "Octree nodes ..." in white from (2, 16), over the sky.
    EXPECT_GT(CountWhite(picture, 0, 14, 400, 32), 100);
}

// The floor alone under the ambient colour; the script hangs a point light
// 20 units over the floor's middle, reaching 60 units.
const char* const DarkFloor = R"(
SceneGraph "scene"
{
    AmbientColour 0.3 0.3 0.3
    RenderableEntity "Floor"
    {
        Model "floor"
        Translation 0 -60 0
    }
}
)";

const char* const PointLightScript = R"(
function Main()
{
    integer lamp
    lamp := CreateEntity( "Lamp", "Light" )
    SetLightType( lamp, "point" )
    SetLightDiffuseColour( lamp, 1.0, 1.0, 1.0 )
    SetLightAttenuation( lamp, 1.0, 0.0, 0.0 )
    SetLightRange( lamp, 60.0 )
    SetEntityTranslation( lamp, 0.0, -40.0, 150.0 )
    AddChildEntity( worldEntityID, lamp )
    Print( "The lamp hangs over the floor" )
}
)";

int MaxChannel(uint32_t rgb)
{
    return std::max({Red(rgb), Green(rgb), Blue(rgb)});
}

TEST_F(PlayerScene, APointLightMadeByTheScriptLightsTheFloorUpToItsRange)
{
    WritePack(DarkFloor, PointLightScript);
    test::Player player;
    ASSERT_TRUE(player.Started());
    // The floor under the lamp is at about (320, 427) on screen; floor
    // points 150 units to either side and 150 further on, well past the
    // range, at about (553, 333) and (87, 333).
    const WindowPicture picture = WaitForScene(player, 320, 427);
    ASSERT_EQ(picture.width, Width) << ReadTextFile("Run.log");
    EXPECT_NE(ReadTextFile("Run.log").find("The lamp hangs over the floor\r\n"), std::string::npos);

    // Far off, the checker's texels blend into their grey mean (144); past
    // the range only the ambient 0.3 of it is left, the same on both sides,
    // while under the lamp the light adds up to 0.9 more.
    const int lit = MaxChannel(picture.At(320, 427));
    const int right = MaxChannel(picture.At(553, 333));
    const int left = MaxChannel(picture.At(87, 333));
    EXPECT_NEAR(right, 43, 8) << std::hex << picture.At(553, 333);
    EXPECT_NEAR(left, right, 4) << std::hex << picture.At(87, 333);
    EXPECT_GT(lit, 3 * right) << std::hex << picture.At(320, 427);
}

} // namespace
} // namespace velmar
