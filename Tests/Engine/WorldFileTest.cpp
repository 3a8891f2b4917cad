// The world: its world file read statement by statement with the logged
// errors, creation of the scene root and the main function's error state,
// resuming, full and partial releases, and the world stack running real
// worlds from world files.
#include "World/World.h"

#include "Engine/TestWorlds.h"
#include "Foundation/Engine/CodeSection.h"
#include "Foundation/Engine/EngineSettings.h"
#include "Foundation/Engine/WorldManager.h"
#include "Foundation/FileTestFolder.h"
#include "Foundation/LogFile.h"
#include "Foundation/PCFileManager.h"
#include "Foundation/QuitOnEscape.h"
#include "Foundation/ResourceManager.h"
#include "Foundation/StringContainer.h"
#include "Foundation/Variable.h"
#include "Foundation/VariableContainer.h"
#include "Script/ZelScriptSystem.h"
#include "ScriptLibrary/ScriptConstants.h"
#include "World/CollisionGeometryContainer.h"
#include "World/EntityContainer.h"
#include "World/EntityDefinitionContainer.h"
#include "World/InteractionContainer.h"
#include "World/Interface/Entity2D.h"
#include "World/Interface/Entity2DContainer.h"
#include "World/Interface/LayoutContainer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmar
{
namespace
{

// The containers a world loads into, over loose files in a fresh folder,
// with the run log in that folder.
class WorldFixture : public testing::Test
{
protected:
    // The members are already built when this body runs, so globals exists when the world
    // variables are put into it. The quit-on-Escape flag is not a member and outlives a test, so
    // it is cleared here. Otherwise a script error in an earlier test could make the error-state
    // test pass by accident.
    WorldFixture()
    {
        ScriptFunctions::CreateWorldVariables(globals);
        SetQuitOnEscape(false);
    }
    // Puts back state that is shared by the whole process: a world in its error state leaves the
    // Escape flag set, and the world stack test changes SettingWorld.
    ~WorldFixture() override
    {
        SetQuitOnEscape(false);
        ResetEngineSettings();
    }

    // Reads the file again on each call, so a test can call it between two steps and see what the
    // log held at that moment.
    std::string Log() const { return test::ReadTextFile("Run.log"); }
    // A plain substring search: it proves that the text was written, but not where or how often.
    // Tests that care about order or number compare positions in Log() instead.
    bool Logged(const std::string& line) const { return Log().find(line) != std::string::npos; }

    // The name given here is the one passed to the World constructor; Load turns it into this same
    // path under Worlds.
    static void WriteWorld(const std::string& name, const std::string& text)
    {
        test::WriteTextFile("Worlds/" + name + ".txt", text);
    }

    // Members are built from top to bottom and destroyed in reverse. The folder must stay first,
    // so that it exists before the log opens its relative path and is still there when the log
    // goes away.
    test::FileTestFolder folder;
    // A World is given only its name, so it reaches these objects without having them passed in.
    // They must therefore outlive it, which holds because a test's local World is destroyed before
    // the members of the fixture.
    PCFileManager files;
    LogFile log{"Run.log"};
    ResourceManager registry;
    VariableContainer globals;
    EntityContainer entities;
    Entity2DContainer entities2D;
    StringContainer strings;
    LayoutContainer layouts;
    EntityDefinitionContainer definitions;
    InteractionContainer interactions;
    ZelScriptSystem scripts;
    CollisionGeometryContainer geometry;
};

// One world file and the outcome of loading it.
struct WorldFileCase
{
    // Becomes part of the test's name, so it must be unique in the table and hold only letters and
    // digits.
    const char* name;
    // The content of the world file, or null when no file is to be written.
    const char* text;
    // What Load returns. A row with false still names the log text that tells its failure from the
    // others.
    bool loads;
    const char* logged; // a line the load writes
};

// Joins the fixture with the table. Each row runs in its own fixture, so nothing recorded or
// logged by one row reaches the next.
class WorldFile : public WorldFixture, public testing::WithParamInterface<WorldFileCase>
{
};

TEST_P(WorldFile, LoadsOrFailsWithItsMessage)
{
    // A null text leaves the file out altogether, which differs from an empty text: that would
    // create a file without statements.
    if (GetParam().text != nullptr)
    {
        WriteWorld("w", GetParam().text);
    }
    World world("w");
    EXPECT_EQ(world.Load(), GetParam().loads);
    // Expected for failing rows too, even when the file is missing, so Load must write this line
    // before it tries to read.
    EXPECT_TRUE(Logged("Loading world file w\r\n"));
    EXPECT_TRUE(Logged(GetParam().logged)) << "log:\n" << Log();
}

const WorldFileCase WorldFileCases[] = {
    {"EveryRecordingStatement",
     "ZelScript \"main\"\nMainFunction \"Main\"\nSceneGraph \"level\"\nSceneGraph2D \"hud\"\n"
     "ParticleAnimation \"smoke\"\nGravity 0\n",
     true, "Parsed world file w\r\n"},
    {"KeywordsInAnyLetterCase", "zelscript \"main\"\nMAINFUNCTION \"Main\"\n", true, "Parsed world file w\r\n"},
    {"ABlockUnderALineIsNotRead", "ZelScript \"main\"\n{\n    Nonsense 1 2 3\n}\n", true,
     "Parsed world file w\r\n"},
    {"NoScriptFile", "MainFunction \"Main\"\nSceneGraph \"level\"\n", false,
     "Parsed world file w\r\nError: World::Load(), no zelscript files specified in world file w\r\n"},
    {"MissingFile", nullptr, false, "Error: World::Load(), couldn't load Worlds/w.txt\r\nError: "},
    {"DuplicateSceneGraphInAnotherCase", "SceneGraph \"level\"\nSceneGraph \"LEVEL\"\n", false,
     "Error: World::Load(), duplicate SceneGraph file LEVEL\r\n"},
    {"SceneGraphEndingInASlash", "SceneGraph \"levels/\"\n", false,
     "Error: World::Load(), illegal SceneGraph filename\r\n"},
    {"SceneGraphGivenAsAWord", "SceneGraph level\n", false, "Error: World::Load(), illegal SceneGraph filename\r\n"},
    {"DuplicateSceneGraph2D", "SceneGraph2D \"hud\"\nSceneGraph2D \"Hud\"\n", false,
     "Error: World::Load(), duplicate SceneGraph2D file Hud\r\n"},
    {"EmptySceneGraph2D", "SceneGraph2D \"\"\n", false, "Error: World::Load(), illegal SceneGraph2D filename\r\n"},
    {"IllegalScriptName", "ZelScript \"scripts/\"\n", false, "Error: World::Load(), illegal zelscript filename\r\n"},
    {"SecondMainFunction", "MainFunction \"A\"\nMainFunction \"B\"\n", false,
     "Error: World::Load(), multiple MainFunction references\r\n"},
    {"UnnamedMainFunction", "MainFunction\n", false, "World::Load(), unnamed MainFunction\r\n"},
    {"UnnamedStringBank", "StringBank \"\"\n", false, "World::Load(), unnamed StringBank file\r\n"},
    {"UnnamedLayout", "Layout\n", false, "World::Load(), unnamed Layout file\r\n"},
    {"UnnamedDefinition", "Definition 3\n", false, "World::Load(), unnamed Entity definition file\r\n"},
    {"UnnamedInteraction", "Interaction \"\"\n", false, "World::Load(), unnamed Interaction file\r\n"},
    {"UnnamedParticleAnimation", "ParticleAnimation\n", false, "World::Load(), unnamed ParticleAnimation file\r\n"},
    {"DuplicateParticleAnimation", "ParticleAnimation \"smoke\"\nParticleAnimation \"SMOKE\"\n", false,
     "Error: World::Load(), duplicate ParticleAnimation file SMOKE\r\n"},
    {"GravityAsAString", "Gravity \"600\"\n", false, "World::Load(), missing Gravity parameter\r\n"},
    {"UnnamedVertexAnimation", "VertexAnimation\n", false, "World::Load(), unnamed VertexAnimation file\r\n"},
    // Lines are counted as the parser counts them: a CR always ends a line,
    // an LF alone only after text.
    {"AnUnknownCommand", "ZelScript \"main\"\r\n\r\nSky \"blue\"\r\n", false,
     "World::Load(), illegal command on line 3\r\n"},
    {"AStringBankThatIsMissing", "StringBank \"missing\"\nZelScript \"main\"\n", false, "Loading world file w"},
    {"ALayoutThatIsMissing", "Layout \"menu\"\nZelScript \"main\"\n", false,
     "Error: LayoutContainer::Load(), couldn't load Layouts/menu.txt\r\n"},
    {"AMissingInteractionFile", "Interaction \"talk\"\nZelScript \"main\"\n", false,
     "Error: InteractionContainer::Load(), couldn't load Interactions/talk.txt\r\n"},
};

// Names each test after its row instead of its index, so a failure reads as
// World/WorldFile.LoadsOrFailsWithItsMessage/GravityAsAString.
INSTANTIATE_TEST_SUITE_P(World, WorldFile, testing::ValuesIn(WorldFileCases),
                         [](const testing::TestParamInfo<WorldFileCase>& row) { return std::string(row.param.name); });

// The eighth statement is the failing one, a scene graph name that ends in a slash. What the seven
// before it recorded must stay in the world, and the ninth must not be reached.
TEST_F(WorldFixture, RecordsItsFilesInFileOrderAndStopsAtTheFirstFailingLine)
{
    WriteWorld("w", "ZelScript \"a\"\nZelScript \"a\"\nSceneGraph \"one\"\nSceneGraph \"two\"\n"
                    "ParticleAnimation \"smoke\"\nGravity 12.5\nMainFunction \"Main\"\n"
                    "SceneGraph \"one/\"\nZelScript \"late\"\n");
    World world("w");
    EXPECT_FALSE(world.Load());
    // A script may be listed twice, unlike a scene graph, and both entries are kept. Script names
    // are stored as full paths with folder and extension, while scene graph and particle names
    // stay as written. The absence of "late" shows that reading stopped.
    EXPECT_EQ(world.GetScriptFiles(), (std::vector<String>{"ZelScripts/a.zelscript", "ZelScripts/a.zelscript"}));
    EXPECT_EQ(world.GetSceneGraphFiles(), (std::vector<String>{"one", "two"}));
    EXPECT_EQ(world.GetParticleAnimationFiles(), (std::vector<String>{"smoke"}));
    EXPECT_FLOAT_EQ(world.GetGravity(), 12.5f);
    EXPECT_EQ(world.GetMainFunction(), String("Main"));
    EXPECT_FALSE(Logged("Parsed world file")) << "the load ends at the failing line";
}

TEST_F(WorldFixture, LoadsItsStringBanksIntoTheWorldsGroup)
{
    // A bank is UTF-16 little-endian text after its byte-order mark.
    std::string bank = "\xFF\xFE";
    // Widens each character to two bytes, low byte first, so 'k' becomes 6B 00. This works for
    // plain ASCII text only.
    for (char c : std::string("\"key\" \"hi\"\n"))
    {
        bank += c;
        bank += '\0';
    }
    test::WriteTextFile("Strings/texts.txt", bank);
    WriteWorld("w", "StringBank \"texts\"\nZelScript \"main\"\n");
    World world("w");
    // Load is called directly here, so the test names the group itself. It has to do so before
    // loading, because the release finds the bank through the group it was loaded into.
    world.SetResourceGroup("w");
    EXPECT_TRUE(world.Load()) << Log();
    EXPECT_TRUE(strings.Exists("key"));
    // SetUnload was not called, and a new world is released in full by default.
    world.Release();
    EXPECT_FALSE(strings.Exists("key")) << "the full release frees the world's group";
}

// The script compiles and links but defines only Other, so the failure comes after loading, when
// the main function is looked up.
TEST_F(WorldFixture, CreatesIntoTheErrorStateWhenTheMainFunctionIsMissing)
{
    test::WriteTextFile("ZelScripts/main.zelscript", "function Other()\n{\n}\n");
    WriteWorld("w", "ZelScript \"main\"\nMainFunction \"Main\"\n");
    World world("w");
    // Create returns true even though the world is in error. The failure shows in the script
    // system's error flag, not in the result.
    EXPECT_TRUE(world.Create());
    EXPECT_TRUE(scripts.GetError());
    EXPECT_TRUE(GetQuitOnEscape()) << "a script error lets Escape end the program";
    // The colour turns grey only when loading fails. Here the files loaded well, so the default
    // colour stays.
    EXPECT_EQ(world.GetClearColour(), World::DefaultClearColour);
    // Compared as one unbroken block, so a changed order or an extra line between these fails the
    // test as well. The linker counts are zero because the script's only function is empty.
    const std::string expected =
        "<---------------------------------------------------------------->\r\n"
        "Creating world w\r\n"
        "Loading world file w\r\n"
        "Parsed world file w\r\n"
        "<--------------------------------------------->\r\n"
        "Loading zelscript files\r\n"
        "Loading and compiling: ZelScripts/main.zelscript\r\n"
        "Linking the zelscript files\r\n"
        "ZelScriptLinker references: 0 variable, 0 local variables, 0 functions\r\n"
        "WasLoaded, compiled and linked zelscript files\r\n"
        "<--------------------------------------------->\r\n"
        "Error: World::Create(), the MainFunction Main does not exist\r\n";
    EXPECT_NE(Log().find(expected), std::string::npos) << Log();
    EXPECT_FALSE(Logged("World created"));
}

// The good counterpart of the test above: the script does define Main, so Create gets as far as
// its closing log line.
TEST_F(WorldFixture, CreatesItsSceneRootAndRunsTheMainFunctionOnIt)
{
    test::WriteTextFile("ZelScripts/main.zelscript", "function Main()\n{\n}\n");
    WriteWorld("w", "ZelScript \"main\"\nMainFunction \"Main\"\n");
    World world("w");
    EXPECT_TRUE(world.Create());
    EXPECT_FALSE(scripts.GetError()) << Log();
    // An assertion and not an expectation, since the lines below use the pointer.
    ASSERT_NE(world.GetRoot(), nullptr);
    EXPECT_EQ(world.GetRoot()->GetName(), String("_World_w"));
    // The script processor on the root shows that the main function was attached to this entity.
    EXPECT_NE(world.GetRoot()->GetScriptProcessor(), nullptr);
    EXPECT_TRUE(Logged("World created\r\n")) << Log();
}

// No world file is written, so Load fails inside Create. Create still returns true and leaves a
// world that can be shown in its error colour.
TEST_F(WorldFixture, TurnsTheClearColourGreyWhenTheWorldFileFails)
{
    World world("absent");
    EXPECT_TRUE(world.Create());
    EXPECT_TRUE(scripts.GetError());
    EXPECT_EQ(world.GetClearColour(), World::ErrorClearColour);
}

// The world file is valid and the parameter list of Main is never closed, so this reaches the grey
// colour through the script step and not through the world file.
TEST_F(WorldFixture, TurnsTheClearColourGreyWhenAScriptFailsToCompile)
{
    test::WriteTextFile("ZelScripts/main.zelscript", "function Main(\n{\n");
    WriteWorld("w", "ZelScript \"main\"\nMainFunction \"Main\"\n");
    World world("w");
    EXPECT_TRUE(world.Create());
    EXPECT_TRUE(scripts.GetError());
    EXPECT_EQ(world.GetClearColour(), World::ErrorClearColour);
    EXPECT_TRUE(Logged("Error: World::LoadZelScripts(), couldn't load and compile the zelscript, ")) << Log();
    EXPECT_FALSE(Logged("the MainFunction Main does not exist")) << "the load stops at the compile error";
}

// The world names no main function, which is allowed: both roots are made all the same.
TEST_F(WorldFixture, MakesItsTwoDimensionalRootAndPublishesItsHandle)
{
    WriteWorld("w", "ZelScript \"main\"\n");
    World world("w");
    world.Create();
    Entity2D* root2D = world.GetRoot2D();
    ASSERT_NE(root2D, nullptr);
    EXPECT_EQ(root2D->GetName(), String("_World2D_w"));
    EXPECT_FALSE(root2D->GetRenderIndividual());
    // The container must hand back the very same entity by name, so the root is registered there
    // and not merely held by the world.
    EXPECT_EQ(entities2D.Get("_World2D_w"), root2D);
    // Scripts reach the roots through these two variables, which hold the entity handles as
    // numbers. They must match the live entities and be marked constant.
    EXPECT_EQ(globals.Get("world2DEntityID")->GetNumber(), root2D->GetHandle());
    EXPECT_TRUE(globals.Get("world2DEntityID")->IsConstant());
    ASSERT_NE(world.GetRoot(), nullptr);
    EXPECT_EQ(globals.Get("worldEntityID")->GetNumber(), world.GetRoot()->GetHandle());
    EXPECT_TRUE(globals.Get("worldEntityID")->IsConstant());
}

TEST_F(WorldFixture, APartialReleaseKeepsWhatTheWorldLoadedAndAResumeDoesNotReload)
{
    WriteWorld("w", "ZelScript \"main\"\n");
    World world("w");
    world.Create();
    // Clearing the unload flag before Release is what makes the release partial.
    world.SetUnload(false);
    world.Release();
    // This text cannot match the line of a full release, because there the word "full" stands
    // between the name and "release".
    EXPECT_TRUE(Logged("World w release\r\n"));
    EXPECT_NE(entities2D.Get("_World2D_w"), nullptr);

    // The flag has to be set before Create, which then takes the path that recreates the world
    // without loading.
    world.SetResumed(true);
    const size_t loads = Log().find("Loading world file w");
    EXPECT_TRUE(world.Create());
    EXPECT_TRUE(Logged("Recreating world w\r\n"));
    // The first position found before the resume equals the last one found after it, so the line
    // occurs just once in the log.
    EXPECT_EQ(Log().rfind("Loading world file w"), loads) << "a resumed world does not read its file again";

    // With the flag set again, the next Release frees the group, and the 2D root goes with it.
    world.SetUnload(true);
    world.Release();
    EXPECT_TRUE(Logged("World w full release\r\n"));
    EXPECT_EQ(entities2D.Get("_World2D_w"), nullptr);
    EXPECT_EQ(world.GetRoot2D(), nullptr);
    EXPECT_EQ(entities2D.GetCurrentGroup(), nullptr);

    // A second full release (the stack releases a world left at the end of
    // the program once more) frees nothing twice.
    world.Release();
}

// The world is never created here; the fade needs only the frame times. Fading down raises the
// overlay's alpha and fading up lowers it.
TEST_F(WorldFixture, FadesTheOverlayByTheFrameTime)
{
    test::ScriptedServices services;
    // More entries than the three steps need. With 0.25 a frame and a duration of 0.5, one step
    // moves the alpha by 0.25 / 0.5 = 0.5, so it goes from 0 to 0.5 and then to 1.0, where the
    // fade turns idle.
    services.frameTimes = std::vector<float>(10, 0.25f);
    World world("w");
    world.StartFadeDown(0.5f);
    ASSERT_TRUE(world.FrameStep());
    EXPECT_FLOAT_EQ(world.GetOverlayColour().a, 0.5f);
    EXPECT_EQ(world.GetFadeState(), World::FadeRising);
    ASSERT_TRUE(world.FrameStep());
    EXPECT_FLOAT_EQ(world.GetOverlayColour().a, 1.0f);
    EXPECT_EQ(world.GetFadeState(), World::FadeIdle);

    // A fade of no duration completes in the next frame.
    world.StartFadeUp(0.0f);
    // One step takes the alpha from 1.0 all the way to 0. A duration of zero cannot go through the
    // division used for other fades.
    ASSERT_TRUE(world.FrameStep());
    EXPECT_FLOAT_EQ(world.GetOverlayColour().a, 0.0f);
    EXPECT_EQ(world.GetFadeState(), World::FadeIdle);
}

TEST_F(WorldFixture, TheWorldStackReplacesARealWorldWhenAskedAndLogsEachStep)
{
    WriteWorld("first", "ZelScript \"main\"\n");
    WriteWorld("second", "ZelScript \"main\"\n");
    // Run starts with the world named by this setting.
    SettingWorld = "first";
    // The quit flag is static and survives the stack that set it, so it is cleared before the run
    // and again after it.
    WorldManager::ClearQuit();
    test::ScriptedServices services;
    // The stack takes over the new world and deletes it when it is done, so the factory must
    // return a fresh object on each call.
    WorldManager stack([](const String& name) -> CodeSection* { return new World(name); });
    // Neither world stops by itself. The replacement is asked for in frame 1, and the quit in
    // frame 6 comes late enough for the second world to be running by then.
    services.frameResult = [&stack](int frame) {
        if (frame == 1)
        {
            stack.RequestWorld("second", true);
        }
        return frame == 6 ? test::ScriptedServices::Frame::Quit : test::ScriptedServices::Frame::Run;
    };
    stack.Run();
    WorldManager::ClearQuit();

    const std::string text = Log();
    const size_t first = text.find("Creating world first");
    const size_t released = text.find("World first full release");
    const size_t second = text.find("Creating world second");
    const size_t end = text.find("World second full release");
    // The order checks below mean something only if all four lines were found. A missing line
    // yields npos, the largest value, so a lost final release would otherwise pass as being last.
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(released, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    ASSERT_NE(end, std::string::npos) << text;
    EXPECT_LT(first, released);
    EXPECT_LT(released, second);
    EXPECT_LT(second, end);
    EXPECT_EQ(entities2D.GetCount(), 0u) << "both worlds' roots went with their groups";
}

} // namespace
} // namespace velmar
