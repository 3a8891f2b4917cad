// Vertex animations and the world: the world file's VertexAnimation lines
// load through the manager into the world's own level or fail the load
// with their message, and the levels follow the world stack (a spawned
// world adds one above the suspended world's, its exit pops it, the end of
// the program pops the rest).
#include "World/World.h"

#include "Engine/TestWorlds.h"
#include "Foundation/Engine/EngineSettings.h"
#include "Foundation/Engine/WorldManager.h"
#include "Foundation/FileTestFolder.h"
#include "Foundation/LogFile.h"
#include "Foundation/NamedHeapObjectManagerException.h"
#include "Foundation/PCFileManager.h"
#include "Foundation/QuitOnEscape.h"
#include "Foundation/ResourceManager.h"
#include "Foundation/StringContainer.h"
#include "Foundation/VariableContainer.h"
#include "Graphics/VertexAnimationFile.h"
#include "Graphics/VertexAnimationManager.h"
#include "Graphics/VideoManager.h"
#include "Script/ZelScriptSystem.h"
#include "ScriptLibrary/ScriptConstants.h"
#include "World/CollisionGeometryContainer.h"
#include "World/EntityContainer.h"
#include "World/EntityDefinitionContainer.h"
#include "World/Interface/Entity2DContainer.h"

#include <gtest/gtest.h>

#include <string>

namespace velmar
{
namespace
{

// Each test writes small animation and world files into the fixture's folder, has real World
// objects load them, and checks the outcome through the animation manager and the text of Run.log.
// Two tests take a World by hand through SetResourceGroup, Load and Release; the third lets a
// WorldManager run its worlds over scripted frames. The containers and managers are fixture
// members, built before a test body runs, and no test passes them to a World.
class VertexAnimationWorldTest : public testing::Test
{
protected:
    VertexAnimationWorldTest()
    {
        ScriptFunctions::CreateWorldVariables(globals);
        SetQuitOnEscape(false);
        // Every world file in these tests names "main" as its script, so this empty Main lets a
        // load get past that line. The members are already built here, so the folder is in place
        // for the write.
        test::WriteTextFile("ZelScripts/main.zelscript", "function Main()\n{\n}\n");
    }
    ~VertexAnimationWorldTest() override
    {
        // These settings outlive the fixture; putting them back keeps the SettingWorld of one test
        // from reaching the next.
        SetQuitOnEscape(false);
        ResetEngineSettings();
    }

    // Reads the whole file again on each call, so the text includes what was logged since the last
    // one.
    std::string Log() const { return test::ReadTextFile("Run.log"); }
    bool Logged(const std::string& line) const { return Log().find(line) != std::string::npos; }

    // Two frames of one vertex; the first frame's x tells files apart.
    static void WriteAnimation(const std::string& name, float x)
    {
        test::VertexAnimationFile file;
        test::AnimatedVertex vertex;
        vertex.position[0] = x;
        file.AddFrame(0.0f, {vertex});
        file.AddFrame(1.0f, {vertex});
        test::WriteTextFile(name + ".vertanim", file.Bytes());
    }

    static void WriteWorld(const std::string& name, const std::string& text)
    {
        test::WriteTextFile("Worlds/" + name + ".txt", text);
    }

    // Get throws for a name it can't find, which is turned into false here; an exception of
    // another type still fails the test.
    bool Holds(const char* name) const
    {
        try
        {
            animations.Get(name);
            return true;
        }
        catch (NamedHeapObjectManagerException::type)
        {
            return false;
        }
    }

    // Members are built in this order and destroyed in reverse, so the folder comes before the log
    // file opened in it and outlasts everything below.
    test::FileTestFolder folder;
    PCFileManager files;
    LogFile log{"Run.log"};
    ResourceManager registry;
    VariableContainer globals;
    EntityContainer entities;
    Entity2DContainer entities2D;
    StringContainer strings;
    EntityDefinitionContainer definitions;
    ZelScriptSystem scripts;
    CollisionGeometryContainer geometry;
    VertexAnimationManager animations;
    VideoManager videos;
};

TEST_F(VertexAnimationWorldTest, TheWorldFileLoadsItsAnimationsIntoTheWorldsLevel)
{
    WriteAnimation("flag", 1.0f);
    WriteAnimation("props/door", 2.0f);
    WriteWorld("w", "VertexAnimation \"flag\"\nVertexAnimation \"props/door\"\nZelScript \"main\"\n");
    World world("w");
    world.SetResourceGroup("w");
    // The level is there before Load, still waiting for its animations.
    EXPECT_EQ(animations.GetHeapCount(), 1u);
    ASSERT_TRUE(world.Load()) << Log();
    EXPECT_EQ(animations.GetHeaps()[0].size(), 2u);
    EXPECT_EQ(animations.Get("props/door")->GetVertexCount(), 1u);
    EXPECT_NE(animations.GetIdentifier(animations.Get("flag")), 0);
    EXPECT_FALSE(Logged("Warning")) << Log();

    // With the unload flag set, Release is the full one that gives up the world's level.
    world.SetUnload(true);
    world.Release();
    EXPECT_EQ(animations.GetHeapCount(), 0u) << "the full release pops the level";
    // Releasing again must find nothing left to pop.
    world.Release();
    EXPECT_EQ(animations.GetHeapCount(), 0u);
}

struct FailingLine
{
    const char* what;
    const char* world;
    const char* logged;
};

TEST_F(VertexAnimationWorldTest, AnAnimationThatCannotBeLoadedFailsTheWorldFileAtItsLine)
{
    WriteAnimation("flag", 1.0f);
    test::WriteTextFile("short.vertanim", "VERTEXANIM1.0");
    // The first two messages end with a reason, the third right after the file name. Since "\r\n"
    // is part of the expected text, a reason added to the duplicate's message would fail the case.
    // "flag" itself is a good file, so only its second line can stop that load.
    const FailingLine cases[] = {
        {"a missing file", "VertexAnimation \"absent\"\nZelScript \"main\"\n",
         "World::Load(), unable to load VertexAnimation file 'absent.vertanim': File not found\r\n"},
        {"a malformed file", "VertexAnimation \"short\"\nZelScript \"main\"\n",
         "World::Load(), unable to load VertexAnimation file 'short.vertanim': Format error\r\n"},
        {"a name loaded twice", "VertexAnimation \"flag\"\nVertexAnimation \"flag\"\nZelScript \"main\"\n",
         "World::Load(), unable to load VertexAnimation file 'flag.vertanim'\r\n"},
    };
    for (const FailingLine& c : cases)
    {
        WriteWorld("w", c.world);
        // The log grows over all the cases; cutting it at this length leaves only the lines of the
        // current one.
        const size_t before = Log().size();
        World world("w");
        world.SetResourceGroup("w");
        EXPECT_FALSE(world.Load()) << c.what;
        const std::string logged = Log().substr(before);
        EXPECT_NE(logged.find(c.logged), std::string::npos) << c.what << "\n" << logged;
        EXPECT_EQ(logged.find("Parsed world file w"), std::string::npos) << c.what << ": the load stops at the line";
        // A failed load still leaves a world to release, and the count after the loop shows that
        // none of the three left a level behind.
        world.SetUnload(true);
        world.Release();
    }
    EXPECT_EQ(animations.GetHeapCount(), 0u);
}

TEST_F(VertexAnimationWorldTest, LevelsArePushedAndPoppedWithTheWorldStack)
{
    WriteAnimation("flag", 1.0f);
    WriteAnimation("banner", 2.0f);
    WriteWorld("first", "VertexAnimation \"flag\"\nZelScript \"main\"\n");
    // The same name again, in its own level, and one of its own.
    WriteWorld("second", "VertexAnimation \"flag\"\nVertexAnimation \"banner\"\nZelScript \"main\"\n");
    SettingWorld = "first";
    // The quit flag belongs to no one stack, so it is cleared before the run and again after it,
    // as frame 7 sets it.
    WorldManager::ClearQuit();
    test::ScriptedServices services;
    WorldManager stack([](const String& name) -> CodeSection* { return new World(name); });

    // Each starting value differs from the one expected below, so a frame that never came fails
    // the test instead of passing unnoticed.
    const VertexAnimation* firstFlag = nullptr;
    size_t levelsWhileSpawned = 0;
    bool bannerWhileSpawned = false;
    bool bannerAfterExit = true;
    size_t levelsAfterExit = 0;
    // The videos' levels follow the same worlds.
    size_t videoLevelsWhileSpawned = 0;
    size_t videoLevelsAfterExit = 0;
    // A request made during a frame is only pending until a later update applies it. The checks
    // therefore come three frames after each request: "second" is asked for in frame 1 and looked
    // at in frame 4, the return is asked for in frame 4 and looked at in frame 7.
    services.frameResult = [&](int frame) {
        if (frame == 1)
        {
            firstFlag = animations.Get("flag");
            stack.RequestWorld("second", false);
        }
        if (frame == 4)
        {
            levelsWhileSpawned = animations.GetHeapCount();
            videoLevelsWhileSpawned = videos.GetHeapCount();
            bannerWhileSpawned = Holds("banner");
            stack.RequestReturn();
        }
        if (frame == 7)
        {
            levelsAfterExit = animations.GetHeapCount();
            videoLevelsAfterExit = videos.GetHeapCount();
            bannerAfterExit = Holds("banner");
            // Both worlds loaded a "flag"; getting the same pointer as in frame 1 shows that the
            // lower level's own object is found again.
            EXPECT_EQ(animations.Get("flag"), firstFlag) << "the suspended world kept its animation";
            return test::ScriptedServices::Frame::Quit;
        }
        return test::ScriptedServices::Frame::Run;
    };
    stack.Run();
    WorldManager::ClearQuit();

    EXPECT_NE(firstFlag, nullptr) << Log();
    EXPECT_EQ(levelsWhileSpawned, 2u);
    EXPECT_TRUE(bannerWhileSpawned);
    EXPECT_EQ(levelsAfterExit, 1u);
    EXPECT_FALSE(bannerAfterExit) << "the exit popped the spawned world's level";
    EXPECT_EQ(animations.GetHeapCount(), 0u) << "the end of the program pops the rest";
    EXPECT_EQ(videoLevelsWhileSpawned, 2u);
    EXPECT_EQ(videoLevelsAfterExit, 1u);
    EXPECT_EQ(videos.GetHeapCount(), 0u);
}

} // namespace
} // namespace velmar
