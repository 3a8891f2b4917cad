// The world stack with test worlds: replacing, spawning and exiting worlds,
// the frames at which each request takes effect, the releases and deletions
// in their order, and the ends of the program (window closed, exit from the
// last world, a quit while a request is pending).
#include "Foundation/Engine/EngineSettings.h"
#include "Foundation/Engine/WorldManager.h"

#include "Engine/TestWorlds.h"

#include <gtest/gtest.h>

namespace velmar
{
namespace
{

using test::Journal;
using Frame = test::ScriptedServices::Frame;

// Each test scripts its worlds by name, runs the stack to its end and compares the whole journal,
// so an extra step fails it as much as a missing one.
class WorldStack : public testing::Test
{
protected:
    // Make is passed as a plain function, without the worlds object, so it has to find the table
    // by itself.
    WorldStack() : worlds(journal), stack(&test::TestWorldTable::Make)
    {
        // Frames and worlds write to the same journal, which is what lets a test check their order
        // against each other.
        services.journal = &journal;
        // Clears the static quit flag, which a test that closes the window leaves set. Left over,
        // it could end the next run early.
        WorldManager::ClearQuit();
        SettingWorld = "A";
    }
    ~WorldStack() override
    {
        WorldManager::ClearQuit();
        ResetEngineSettings();
    }

    // Ends a world by its own stop flag in its n-th update.
    static test::WorldBehaviour StopInUpdate(int n)
    {
        // Captures n by value, since the behaviour is called long after this function has
        // returned. Updates are counted for each world from 1, and the count goes on when a
        // suspended world resumes.
        return [n](CodeSection& world, int update) {
            if (update == n)
            {
                world.SetStop(true);
            }
        };
    }

    void Run()
    {
        stack.Run();
        EXPECT_EQ(stack.GetWorldCount(), 0u) << "the stack keeps no world after Run";
    }

    // The journal comes first because services and worlds refer to it. The stack comes last, so it
    // is destroyed before the things it uses.
    Journal journal;
    test::ScriptedServices services;
    test::TestWorldTable worlds;
    WorldManager stack;
};

// A stop set in an update does not cut the frame short: frame 2 is still drawn. Frame 3 begins,
// the loop sees the stop, and the world is released without another update.
TEST_F(WorldStack, RunsTheWorldOfTheSettingsUntilItStops)
{
    worlds.Add("A", StopInUpdate(2));
    Run();
    EXPECT_EQ(journal, (Journal{"create A", "frame 1", "update A", "render A", "frame 2", "update A", "render A",
                                "frame 3", "full release A", "delete A"}));
}

TEST_F(WorldStack, ALoadRequestReplacesTheRunningWorldTwoFramesLater)
{
    worlds.Add("A", [this](CodeSection&, int update) {
        if (update == 1)
        {
            // The true asks for a replacement, so A is released in full and deleted before B is
            // created.
            stack.RequestWorld("B", true);
        }
    });
    worlds.Add("B", StopInUpdate(1));
    Run();
    // Frame 2 applies the request (the update returns at once, the frame is
    // still drawn); frame 3 ends the loop.
    EXPECT_EQ(journal, (Journal{"create A", "frame 1", "update A", "render A", "frame 2", "render A", "frame 3",
                                "full release A", "delete A", "create B", "frame 4", "update B", "render B",
                                "frame 5", "full release B", "delete B"}));
}

// A is suspended in its first update and goes on with its second after B returns. The journal
// shows "resume A" where a new world would show "create A".
TEST_F(WorldStack, ASpawnKeepsTheWorldAndAnExitResumesItWithoutReloading)
{
    worlds.Add("A", [this](CodeSection& world, int update) {
        if (update == 1)
        {
            // The false keeps A on the stack beneath B.
            stack.RequestWorld("B", false);
        }
        if (update == 2)
        {
            EXPECT_TRUE(world.GetResumed());
            world.SetStop(true);
        }
    });
    worlds.Add("B", [this](CodeSection& world, int update) {
        if (update == 1)
        {
            EXPECT_FALSE(world.GetResumed());
            // Both worlds are counted while B runs, the suspended one included.
            EXPECT_EQ(stack.GetWorldCount(), 2u);
            stack.RequestReturn();
        }
    });
    Run();
    // The resumed world is still suspended when it ends (its unload flag
    // stays clear), so it is released partially by its loop and fully when
    // the program ends.
    EXPECT_EQ(journal, (Journal{"create A", "frame 1", "update A", "render A", "frame 2", "render A", "frame 3",
                                "release A", "create B", "frame 4", "update B", "render B", "frame 5",
                                "full release B", "delete B", "resume A", "frame 6", "update A", "render A",
                                "frame 7", "release A", "full release A", "delete A"}));
}

TEST_F(WorldStack, ClosingTheWindowWhileAWorldIsSuspendedReleasesBothTopFirst)
{
    worlds.Add("A", [this](CodeSection&, int update) {
        if (update == 1)
        {
            stack.RequestWorld("B", false);
        }
    });
    worlds.Add("B", nullptr);
    // Frame 5 is B's second frame. A quit is seen before the update, so the journal goes straight
    // from "frame 5" to the releases.
    services.frameResult = [](int frame) { return frame == 5 ? Frame::Quit : Frame::Run; };
    Run();
    // A is never resumed on the way out. Its earlier release was partial, so it still needs the
    // full one before it is deleted.
    EXPECT_EQ(journal, (Journal{"create A", "frame 1", "update A", "render A", "frame 2", "render A", "frame 3",
                                "release A", "create B", "frame 4", "update B", "render B", "frame 5",
                                "full release B", "delete B", "full release A", "delete A"}));
}

// With no world beneath to resume, a return leaves the stack empty and Run ends. It takes effect
// in frame 2, one frame sooner than a load, which uses that frame to be applied.
TEST_F(WorldStack, AnExitFromTheOnlyWorldEndsTheProgram)
{
    worlds.Add("A", [this](CodeSection&, int) { stack.RequestReturn(); });
    Run();
    EXPECT_EQ(journal, (Journal{"create A", "frame 1", "update A", "render A", "frame 2", "full release A",
                                "delete A"}));
}

TEST_F(WorldStack, AReturnWinsOverALoadAskedForInTheSameFrame)
{
    worlds.Add("A", [this](CodeSection& world, int update) {
        if (update == 1)
        {
            stack.RequestWorld("B", false);
        }
        else
        {
            // Reached only in A's second update, after B has returned to it.
            world.SetStop(true);
        }
    });
    worlds.Add("B", [this](CodeSection&, int) {
        // C is not in the table and must never be created. The return drops the pending load, even
        // though the load was asked for first.
        stack.RequestWorld("C", true);
        stack.RequestReturn();
    });
    Run();
    EXPECT_EQ(journal, (Journal{"create A", "frame 1", "update A", "render A", "frame 2", "render A", "frame 3",
                                "release A", "create B", "frame 4", "update B", "render B", "frame 5",
                                "full release B", "delete B", "resume A", "frame 6", "update A", "render A",
                                "frame 7", "release A", "full release A", "delete A"}));
}

// The same rule without a world beneath: the return also discards the load, so B is in the table
// but never appears in the journal.
TEST_F(WorldStack, AnExitFromTheLastWorldWithALoadPendingEndsTheProgram)
{
    worlds.Add("A", [this](CodeSection&, int) {
        stack.RequestWorld("B", true);
        stack.RequestReturn();
    });
    worlds.Add("B", StopInUpdate(1));
    Run();
    EXPECT_EQ(journal, (Journal{"create A", "frame 1", "update A", "render A", "frame 2", "full release A",
                                "delete A"}));
}

// The request is made in update 1 and would be applied in frame 2. The quit arrives at the start
// of that frame, so A is not drawn again and B is not created.
TEST_F(WorldStack, AQuitWhileARequestIsPendingEndsTheProgram)
{
    worlds.Add("A", [this](CodeSection&, int) { stack.RequestWorld("B", true); });
    worlds.Add("B", StopInUpdate(1));
    services.frameResult = [](int frame) { return frame == 2 ? Frame::Quit : Frame::Run; };
    Run();
    EXPECT_EQ(journal, (Journal{"create A", "frame 1", "update A", "render A", "frame 2", "full release A",
                                "delete A"}));
    // Closing the window leaves the flag set, unlike the Escape case further down.
    EXPECT_TRUE(WorldManager::IsQuitRequested());
}

// One frame later than the test above: frame 2 has applied the request, and the quit falls on the
// frame that ends A's loop. A was to be kept, so the loop releases it partially, and the end of
// the program releases it in full.
TEST_F(WorldStack, AQuitAfterTheRequestWasAppliedStillEndsTheProgram)
{
    worlds.Add("A", [this](CodeSection&, int) { stack.RequestWorld("B", false); });
    worlds.Add("B", StopInUpdate(1));
    services.frameResult = [](int frame) { return frame == 3 ? Frame::Quit : Frame::Run; };
    Run();
    EXPECT_EQ(journal, (Journal{"create A", "frame 1", "update A", "render A", "frame 2", "render A", "frame 3",
                                "release A", "full release A", "delete A"}));
}

TEST_F(WorldStack, EscapeWithNothingPendingEndsTheProgram)
{
    worlds.Add("A", nullptr);
    // Stop ends the running world's loop but is not a quit. The program ends only because no
    // request is pending.
    services.frameResult = [](int frame) { return frame == 2 ? Frame::Stop : Frame::Run; };
    Run();
    EXPECT_EQ(journal, (Journal{"create A", "frame 1", "update A", "render A", "frame 2", "full release A",
                                "delete A"}));
    EXPECT_FALSE(WorldManager::IsQuitRequested());
}

TEST_F(WorldStack, AWorldThatFailsToCreateIsReleasedAndTheProgramEnds)
{
    // The false makes the world's creation fail. No frame runs, yet the world still gets its full
    // release and is deleted.
    worlds.Add("A", nullptr, false);
    Run();
    EXPECT_EQ(journal, (Journal{"create A", "full release A", "delete A"}));
}

// An accepted request would have left frame 2 without an update. Here the second update takes
// place, and A ends by its own stop.
TEST_F(WorldStack, ARequestForAnEmptyNameIsNoRequest)
{
    worlds.Add("A", [this](CodeSection& world, int update) {
        if (update == 1)
        {
            stack.RequestWorld("", true);
        }
        else
        {
            world.SetStop(true);
        }
    });
    Run();
    EXPECT_EQ(journal, (Journal{"create A", "frame 1", "update A", "render A", "frame 2", "update A", "render A",
                                "frame 3", "full release A", "delete A"}));
}

TEST_F(WorldStack, ALaterRequestReplacesAPendingOne)
{
    // Both requests are made in one update, before either can be applied. B is missing from the
    // table on purpose, as only C may be created.
    worlds.Add("A", [this](CodeSection&, int) {
        stack.RequestWorld("B", false);
        stack.RequestWorld("C", true);
    });
    worlds.Add("C", StopInUpdate(1));
    Run();
    // The replace flag of the later request holds: A is unloaded, not kept.
    EXPECT_EQ(journal, (Journal{"create A", "frame 1", "update A", "render A", "frame 2", "render A", "frame 3",
                                "full release A", "delete A", "create C", "frame 4", "update C", "render C",
                                "frame 5", "full release C", "delete C"}));
}

TEST_F(WorldStack, ApplyWorldRequestStopsTheRunningWorldOnlyWithANamePending)
{
    // Before Run there is no current world, so the call has nothing to stop and returns null.
    EXPECT_EQ(stack.ApplyWorldRequest(), nullptr) << "no world runs";
    worlds.Add("A", [this](CodeSection& world, int update) {
        if (update == 1)
        {
            EXPECT_EQ(stack.GetCurrentWorld(), &world);
            stack.RequestWorld("B", false);
            // Called by hand inside the update, so its effect can be checked at once: it returns
            // the world it stopped, and the false in the request leaves that world's unload flag
            // clear.
            EXPECT_EQ(stack.ApplyWorldRequest(), &world);
            EXPECT_TRUE(world.IsStopping());
            EXPECT_FALSE(world.GetUnload());
            // The name stays pending until the stack takes it.
            EXPECT_EQ(stack.GetPendingWorld(), String("B"));
        }
    });
    worlds.Add("B", StopInUpdate(1));
    Run();
}

} // namespace
} // namespace velmar
