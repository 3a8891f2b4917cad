// The particle system without a device: timelines advanced by frame time,
// pauses, the effect of each instant command, motion under gravity and
// damping, lifetimes and references, the capacity, script functions run by
// particles (one of which resets the system mid-update) and frames of no
// time.
#include "World/ParticleSystem.h"

#include "Foundation/FileTestFolder.h"
#include "Script/ZelScriptTestFixture.h"
#include "World/Billboard.h"
#include "World/BillboardContainer.h"
#include "World/ParticleAnimation.h"
#include "World/ParticleAnimationContainer.h"
#include "World/EntityContainer.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace velmar
{
namespace
{

using test::WriteTextFile;

// Sixty of these make one second but for rounding, so after sixty frames a rate per second can be
// checked at its full value.
constexpr float Frame = 1.0f / 60.0f;

// The two handlers below are plain functions that receive only the processor, so they reach the
// test through these variables. The fixture points current at its own system and clears it again;
// the values seen are not reset between tests and mean something only after a call.
ParticleSystem* current = nullptr;
int functionCalls = 0;
size_t liveSeen = 0;
float translationSeen = 0.0f;
float timeStepSeen = 0.0f;

// Reads element 1, the y component, before overwriting it with 999, so that a test can check both
// that the position arrived and that the write stayed in the script's array.
void CountCall(ZelScriptProcessor&)
{
    ++functionCalls;
    translationSeen = VariableContainer::GetInstance()->Get("particleTranslation[1]")->GetFloat();
    timeStepSeen = VariableContainer::GetInstance()->Get("timeStep")->GetFloat();
    // Scripts may write the arrays; nothing flows back into the particle.
    VariableContainer::GetInstance()->Get("particleTranslation[1]")->SetFloat(VariableType::Float, 999.0f);
}

void ResetSystem(ZelScriptProcessor&)
{
    ++functionCalls;
    // The size is taken before the removal. With two callers in one update, the second call
    // overwrites the first value, so it would show a list that the first reset had already
    // emptied.
    liveSeen = current->GetLive().size();
    current->RemoveAll();
}

class ParticleSystemTest : public test::ZelScriptTestFixture
{
protected:
    Variable& translationArray = FloatArrayGlobal("particleTranslation", {0, 0, 0});
    Variable& velocityArray = FloatArrayGlobal("particleVelocity", {0, 0, 0});
    BillboardContainer billboards;
    ParticleAnimationContainer animations;
    // With no particle alive the reference count is 1, the container's own. The tests compare
    // against that 1 to show that every particle gave its reference back.
    Billboard* flare = billboards.Create("Flare", "");
    Billboard* spark = billboards.Create("Spark", "");
    // Declared after both containers, so it is destroyed before them, while the billboards and
    // animations its particles refer to still exist.
    ParticleSystem particles{4000};

    ParticleSystemTest()
    {
        // Particles run compiled functions, which reach the natives.
        for (const auto& [name, handler] : {std::pair{"CountCall", &CountCall}, std::pair{"ResetSystem", &ResetSystem}})
        {
            // Builds a script function that only calls the native and returns. The native carries
            // the suffix, so Function "CountCall" in a timeline finds the compiled function, which
            // calls CountCallNative, which runs the C++ handler.
            test::ZelScriptAssembler code;
            code.Call(MakeNative((std::string(name) + "Native").c_str(), handler)).Return();
            code.Install(MakeFunction(name));
        }
        current = &particles;
        // The counter is global and outlives a fixture, so a count left by an earlier test would
        // otherwise add to this one.
        functionCalls = 0;
    }
    ~ParticleSystemTest() override { current = nullptr; }

    // One animation of the given timelines' bodies (one command per line).
    ParticleAnimation* Animation(const char* name, std::initializer_list<std::string> timelines)
    {
        std::string text = std::string("ParticleAnimation \"") + name + "\"\n{\n";
        int index = 0;
        // Timelines are named by position, T0, T1 and so on, which is what lets a test write
        // Unpause "T1" for its second body. An empty list gives an animation without timelines,
        // for particles that only move.
        for (const std::string& body : timelines)
        {
            text += "Timeline \"T" + std::to_string(index++) + "\"\n{\n" + body + "\n}\n";
        }
        text += "}\n";
        WriteTextFile(std::string("Particles/") + name + ".txt", text);
        // EXPECT rather than ASSERT, because the fatal macros need a function that returns void.
        // After a failed load the test goes on, with the log in its message.
        EXPECT_TRUE(animations.Load(name)) << NewLog();
        return animations.Get(name);
    }

    // The defaults isolate the timelines: at lifetime 0 the particle never expires, and without
    // gravity, velocity or damping below 1 nothing but a command changes it.
    void Spawn(ParticleAnimation* animation, float lifetime = 0.0f, const Vector3& velocity = Vector3(),
               float gravity = 0.0f, float damping = 1.0f)
    {
        particles.Spawn(flare, animation, lifetime, Vector3(), velocity, 0.0f, gravity, damping, 1.0f, 1.0f, 1.0f,
                        1.0f, 1.0f);
    }

    // The one particle, live or still pending.
    const Particle& Only() const
    {
        // Live particles come first, since a spawned one moves from pending to live in the next
        // update. There must be a particle in one of the lists, so tests where it may have been
        // removed check the lists themselves.
        return particles.GetLive().empty() ? particles.GetPending().at(0) : particles.GetLive().at(0);
    }

    void Run(float dt, int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            particles.Update(dt);
        }
    }
};

TEST_F(ParticleSystemTest, ATimedScaleMovesLinearlyAndTheNextCommandStartsInTheFollowingFrame)
{
    // The last number of a timed command is its duration. The scale starts at 1 and goes to 3 in 2
    // seconds, so after 0.5 seconds it is 1 + 2 * 0.25 = 1.5.
    Spawn(Animation("Grow", {"Scale 3 3 2\nScale 10"}));
    ASSERT_EQ(particles.GetPending().size(), 1u);
    EXPECT_TRUE(particles.GetLive().empty()) << "new particles wait for the next update";
    particles.Update(0.5f);
    ASSERT_EQ(particles.GetLive().size(), 1u);
    EXPECT_NEAR(Only().scale, 1.5f, 1e-3f);
    // Now exactly 2 seconds have passed. The scale is 3 and not 10, since the frame that ends a
    // timed command does not start the next one; even a frame of a millisecond is then enough for
    // the instant Scale.
    Run(0.5f, 3);
    EXPECT_FLOAT_EQ(Only().scale, 3.0f);
    particles.Update(0.001f);
    EXPECT_FLOAT_EQ(Only().scale, 10.0f);
}

TEST_F(ParticleSystemTest, ATimelineThatEndsACommandLeavesTheRunningOnesAroundItOnTheirWay)
{
    // T0 and T2 stay inside one interpolation; T1 ends its first Alpha in
    // the second frame and starts the next in the third.
    Spawn(Animation("Around", {"Scale 3 3 2", "Alpha 0 0 0.5\nAlpha 1 1 0.5", "Transparency 0 0 2"}));
    // After 0.5 seconds the 2 second commands are a quarter done: the scale is 1 + 0.5 and the
    // fade 1 - 0.25. The first Alpha has just reached its 0.
    Run(0.25f, 2);
    EXPECT_NEAR(Only().scale, 1.5f, 1e-3f);
    EXPECT_FLOAT_EQ(Only().alpha, 0.0f);
    EXPECT_NEAR(Only().fade, 0.75f, 1e-3f);
    // The second Alpha is halfway through its 0.5 seconds, while its neighbours advanced by one
    // more eighth of their 2 seconds, to 1.75 and 0.625.
    particles.Update(0.25f);
    EXPECT_NEAR(Only().scale, 1.75f, 1e-3f);
    EXPECT_NEAR(Only().alpha, 0.5f, 1e-3f);
    EXPECT_NEAR(Only().fade, 0.625f, 1e-3f);
}

TEST_F(ParticleSystemTest, InstantCommandsAtTheHeadApplyAtSpawn)
{
    // The instant commands run in a chain until the first one that takes time. The Wait stops it,
    // so the scale is 4 and not 8, although no update has run yet.
    Spawn(Animation("Head", {"Colour 1 0 0 0.5\nScale 4\nWait 1\nScale 8"}));
    const Particle& particle = particles.GetPending().at(0);
    EXPECT_FLOAT_EQ(particle.green, 0.0f);
    EXPECT_FLOAT_EQ(particle.alpha, 0.5f);
    EXPECT_FLOAT_EQ(particle.scale, 4.0f);
}

TEST_F(ParticleSystemTest, AnUnpausedTimelineContinuesInTheFrameOfTheUnpause)
{
    // T0 runs before T1 in a frame. In the third update it lifts the Pause, and T1 then goes on in
    // that same update: it sets the scale and stops at its Wait, command 2. Had the second Unpause
    // skipped that Wait, the index would be past 2.
    Spawn(Animation("Paused", {"Wait 1\nUnpause \"T1\"\nUnpause \"T1\"", "Pause\nScale 5\nWait 10"}));
    Run(0.5f, 2);
    EXPECT_FLOAT_EQ(Only().scale, 1.0f) << "the Wait ended; the Unpause starts next frame";
    particles.Update(0.5f);
    EXPECT_FLOAT_EQ(Only().scale, 5.0f);
    EXPECT_EQ(Only().timelineStates[1].pc, 2) << "the second Unpause found no Pause and did nothing";
}

TEST_F(ParticleSystemTest, EndRemovesTheParticleBeforeLaterTimelinesRun)
{
    // Both waits end in the second frame, so End and Function are due together in the third. T0
    // comes first, and its End must keep T1 from calling the function on a particle that is to go.
    Spawn(Animation("Ends", {"Wait 0.5\nEnd", "Wait 0.5\nFunction \"CountCall\""}));
    Run(0.25f, 2);
    EXPECT_EQ(particles.GetLive().size(), 1u);
    particles.Update(0.25f);
    EXPECT_TRUE(particles.GetLive().empty());
    EXPECT_EQ(functionCalls, 0);
    EXPECT_EQ(flare->GetReferenceCount(), 1) << "the billboard reference was given back";
    EXPECT_EQ(animations.Get("Ends")->GetReferenceCount(), 1);
}

// One row of the table: the commands, a reader that picks a single number out of the particle, and
// the value expected there.
struct EffectCase
{
    const char* commands;
    std::function<float(const Particle&)> read;
    float expected;
};

// GoogleTest finds this overload through the type's namespace and names a failing row by its
// commands.
void PrintTo(const EffectCase& effect, std::ostream* out)
{
    *out << effect.commands;
}

class InstantCommandEffects : public ParticleSystemTest, public testing::WithParamInterface<EffectCase>
{
};

TEST_P(InstantCommandEffects, ShowAtSpawn)
{
    // The particle is read while still pending, so the result comes from the commands alone, with
    // no motion or time mixed in.
    particles.Spawn(flare, Animation("Effect", {GetParam().commands}), 0.0f, Vector3(), Vector3(), 0.0f, 0.0f, 1.0f,
                    1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_NEAR(GetParam().read(particles.GetPending().at(0)), GetParam().expected, 1e-4f);
}

// Angles are written in degrees and kept in radians, so 90 reads back as 1.5707964. Velocity takes
// pitch, yaw and speed: no angles point along +z, a yaw of 90 along +x and a pitch of 90 along -y.
// Speed keeps the direction of a moving particle, (0, 0, 4) becoming (0, 0, 2), and sends a
// resting one up +y. Luminance scales the colour, 0.5 * 0.5 = 0.25.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, InstantCommandEffects,
    testing::Values(
        EffectCase{"Rotation 90", [](const Particle& p) { return p.rotation; }, 1.5707964f},
        EffectCase{"Rotation 90\nRotate 90", [](const Particle& p) { return p.rotation; }, 3.1415927f},
        EffectCase{"ColourRGB 0 0.5 1", [](const Particle& p) { return p.green; }, 0.5f},
        EffectCase{"Alpha 0.25", [](const Particle& p) { return p.alpha; }, 0.25f},
        EffectCase{"ColourRGB 1 0.5 1\nLuminance 0.5", [](const Particle& p) { return p.green; }, 0.25f},
        EffectCase{"Transparency 0.5", [](const Particle& p) { return p.fade; }, 0.5f},
        EffectCase{"Damping 0.5", [](const Particle& p) { return p.damping; }, 0.5f},
        EffectCase{"Gravity 9", [](const Particle& p) { return p.gravity; }, 9.0f},
        EffectCase{"AngularSpeed 90", [](const Particle& p) { return p.angularSpeed; }, 1.5707964f},
        EffectCase{"Translation 1 2 3", [](const Particle& p) { return p.position.y; }, 2.0f},
        EffectCase{"Translation 1 2 3\nResetTranslation", [](const Particle& p) { return p.position.y; }, 0.0f},
        EffectCase{"Speed 5", [](const Particle& p) { return p.velocity.y; }, 5.0f},
        EffectCase{"Velocity 0 90 10", [](const Particle& p) { return p.velocity.x; }, 10.0f},
        EffectCase{"Velocity 90 0 10", [](const Particle& p) { return p.velocity.y; }, -10.0f},
        EffectCase{"Velocity 0 0 4\nSpeedMultiplier 2", [](const Particle& p) { return p.velocity.z; }, 8.0f},
        EffectCase{"Velocity 0 0 4\nSpeed 2", [](const Particle& p) { return p.velocity.z; }, 2.0f},
        EffectCase{"Billboard \"Spark\"", [](const Particle& p) { return p.billboard->GetName() == "Spark"; }, 1}));

TEST_F(ParticleSystemTest, VelocityRotateTurnsTheVelocityByItsRates)
{
    // A quarter turn of yaw in one second, in frames of 1/60 s.
    Spawn(Animation("Turn", {"VelocityRotate 0 90 1"}), 0.0f, Vector3(0, 0, 10));
    Run(Frame, 60);
    // Positive yaw turns +z towards +x, so (0, 0, 10) ends at (10, 0, 0). The bounds leave room
    // for the rounding of sixty small turns.
    EXPECT_NEAR(Only().velocity.x, 10.0f, 0.01f);
    EXPECT_NEAR(Only().velocity.z, 0.0f, 0.02f);
}

TEST_F(ParticleSystemTest, MotionFollowsGravityDampingAndLifetime)
{
    ParticleAnimation* still = Animation("Still", {});
    // Each frame of 1/60 second multiplies the velocity by 0.9 once, so 100 falls to about 0.18
    // after sixty.
    Spawn(still, 0.0f, Vector3(0, 0, 100), 0.0f, 0.9f);
    Run(Frame, 60);
    EXPECT_NEAR(Only().velocity.z, 100.0f * std::pow(0.9f, 60.0f), 1e-3f);
    particles.RemoveAll();

    Spawn(still, 0.0f, Vector3(), 600.0f);
    Run(0.25f, 2);
    EXPECT_FLOAT_EQ(Only().velocity.y, -300.0f);
    // Velocity changes before position. The first frame gives -150 and moves by -37.5, the second
    // gives -300 and moves by -75, in all -112.5. Moving first would end at -37.5.
    EXPECT_FLOAT_EQ(Only().position.y, -37.5f - 75.0f);
    particles.RemoveAll();

    // A step of 0.25 is exact in binary, so four of them reach the lifetime of 1 without rounding
    // and the particle goes in the fourth frame.
    Spawn(still, 1.0f);
    Run(0.25f, 3);
    EXPECT_EQ(particles.GetLive().size(), 1u);
    particles.Update(0.25f);
    EXPECT_TRUE(particles.GetLive().empty()) << "the lifetime ran out";

    Spawn(still);
    Run(0.25f, 1000);
    EXPECT_EQ(particles.GetLive().size(), 1u) << "no lifetime and no End: it stays";
    particles.RemoveAll();
    // Four particles have gone by now, three through RemoveAll and one by its lifetime, and both
    // ways must return the references.
    EXPECT_EQ(flare->GetReferenceCount(), 1);
    EXPECT_EQ(still->GetReferenceCount(), 1);
}

TEST_F(ParticleSystemTest, TheCapacityBoundsSpawnsAndSpawnCommands)
{
    ParticleAnimation* plain = Animation("Plain", {});
    ParticleAnimation* spawner = Animation("Spawner", {"Wait 0.1\nSpawn \"Plain\""});
    // The spawner and 3999 plain particles fill the system exactly, so the Spawn after the loop is
    // dropped.
    Spawn(spawner);
    for (int i = 1; i < 4000; ++i)
    {
        Spawn(plain);
    }
    Spawn(plain);
    EXPECT_EQ(particles.GetPending().size(), 4000u);
    // The first frame ends the Wait, the second runs the Spawn command against a full system. A
    // refused spawn must not keep a reference either, or the count below would exceed 4000.
    Run(0.2f, 2);
    EXPECT_EQ(particles.GetLive().size() + particles.GetPending().size(), 4000u) << "the Spawn command added nothing";
    EXPECT_EQ(plain->GetReferenceCount(), 4000) << "3999 particles and the container";
    particles.RemoveAll();
    EXPECT_EQ(plain->GetReferenceCount(), 1);
    EXPECT_EQ(spawner->GetReferenceCount(), 1);
}

TEST_F(ParticleSystemTest, AnAnimationThatSpawnsItselfAtOnceFillsTheSystemWithoutNesting)
{
    ParticleAnimation* chain = Animation("Chain", {"Spawn \"Chain\""});
    // The Spawn command stands at the head, so every new particle asks for another before any
    // update. The chain ends only when the capacity is reached.
    Spawn(chain);
    EXPECT_EQ(particles.GetPending().size(), 4000u);
    particles.Update(Frame);
    EXPECT_EQ(particles.GetLive().size(), 4000u);
    // Clear also takes the capacity away, so the next Spawn is ignored. RemoveAll leaves it in
    // place, as the reset test below relies on.
    particles.Clear();
    EXPECT_EQ(chain->GetReferenceCount(), 1);
    Spawn(chain);
    EXPECT_TRUE(particles.GetPending().empty()) << "a cleared system takes no particle";
}

TEST_F(ParticleSystemTest, AFunctionGetsThePositionAndTheFrameTime)
{
    particles.Spawn(flare, Animation("Calls", {"Wait 0.1\nFunction \"CountCall\""}), 0.0f, Vector3(1, 7, 3),
                    Vector3(), 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    // The first frame ends the Wait and the second makes the one call. The function sees the whole
    // frame time of 0.125.
    Run(0.125f, 2);
    EXPECT_EQ(functionCalls, 1);
    EXPECT_FLOAT_EQ(translationSeen, 7.0f);
    EXPECT_FLOAT_EQ(timeStepSeen, 0.125f);
    EXPECT_FLOAT_EQ(Only().position.y, 7.0f) << "the script's write did not flow back";
}

TEST_F(ParticleSystemTest, AResetFromAParticlesFunctionWaitsForTheEndOfTheUpdate)
{
    ParticleAnimation* resets = Animation("Resets", {"Wait 0.1\nFunction \"ResetSystem\""});
    ParticleAnimation* still = Animation("Still", {});
    // The two resetting particles stand between two idle ones, so the first reset happens with
    // particles still to be visited. If it took effect at once, the second function would not be
    // called or would see fewer than four.
    Spawn(still);
    Spawn(resets);
    Spawn(resets);
    Spawn(still);
    Run(0.1f, 2);
    EXPECT_EQ(functionCalls, 2) << "every particle was updated once, the reset notwithstanding";
    EXPECT_EQ(liveSeen, 4u) << "the live list was left whole while it was walked";
    EXPECT_TRUE(particles.GetLive().empty());
    EXPECT_EQ(flare->GetReferenceCount(), 1);
    EXPECT_EQ(resets->GetReferenceCount(), 1);
    EXPECT_EQ(still->GetReferenceCount(), 1);
    Spawn(still);
    EXPECT_EQ(particles.GetPending().size(), 1u) << "the capacity stays";
}

TEST_F(ParticleSystemTest, FramesOfNoTimeStopATimedCommandButChainInstantOnes)
{
    Spawn(Animation("Still", {"Scale 2\nWait 1\nScale 3\nScale 4 4 1"}));
    // Scale 2 was applied at spawn and the timeline stands at the Wait, command 1. Updates without
    // time may not move it on.
    Run(0.0f, 3);
    EXPECT_FLOAT_EQ(Only().scale, 2.0f);
    EXPECT_EQ(Only().timelineStates[0].pc, 1);
    particles.Update(1.0f);
    // A negative frame counts as one of no time. The Wait ended in the frame before, so Scale 3
    // runs now, and the chain stops at command 3, whose interpolation does not advance.
    particles.Update(-1.0f);
    EXPECT_FLOAT_EQ(Only().scale, 3.0f) << "the instant Scale ran, the timed one waits for time";
    EXPECT_EQ(Only().timelineStates[0].pc, 3);
}

class ParticleWorldTest : public ParticleSystemTest
{
protected:
    // Belongs to the derived fixture, so it is gone before the base destroys its particles,
    // animations and billboards.
    std::unique_ptr<EntityContainer> entities = std::make_unique<EntityContainer>();

    ParticleWorldTest()
    {
        WriteTextFile("ZelScripts/main.zelscript", "function Start()\n{\n}\n");
        // The last entry names the particle file, so a test must write Particles/fx.txt before it
        // calls Create.
        WriteTextFile("Worlds/fx.txt", "ZelScript \"main\"\nMainFunction \"Start\"\nParticleAnimation \"fx\"\n");
    }
    ~ParticleWorldTest() override { entities.reset(); }
};

TEST_F(ParticleWorldTest, AWorldReadsItsParticleFilesAndLetsGoOfThemInItsFullRelease)
{
    // File and animation have different names on purpose: the file name becomes the group, the
    // name inside is the one to look up.
    WriteTextFile("Particles/fx.txt", "ParticleAnimation \"Puff\"\n{\n    Timeline \"T\"\n    {\n        Wait 1\n    }\n}\n");
    World world("fx");
    ASSERT_TRUE(world.Create());
    ASSERT_FALSE(system->GetError()) << NewLog();
    ParticleAnimation* puff = animations.Get("Puff");
    ASSERT_NE(puff, nullptr);
    EXPECT_EQ(*puff->GetGroup(), String("fx"));
    ASSERT_NE(world.GetParticleSystem(), nullptr);
    EXPECT_EQ(world.GetParticleSystem()->GetCapacity(), 4000u);
    // This is the world's own system, not the fixture's, but it takes the fixture's billboard,
    // which must outlive the world with its count back at 1.
    world.GetParticleSystem()->Spawn(flare, puff, 0.0f, Vector3(), Vector3(), 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                                     1.0f, 1.0f);
    world.Update();
    EXPECT_EQ(world.GetParticleSystem()->GetLive().size(), 1u) << "the world's frame updates its particles";
    world.Release();
    EXPECT_EQ(world.GetParticleSystem(), nullptr);
    EXPECT_FALSE(animations.Exists("Puff")) << "the particle's reference went before the group";
    EXPECT_EQ(flare->GetReferenceCount(), 1);
}

TEST_F(ParticleWorldTest, ABrokenParticleFileLeavesTheWorldInItsErrorState)
{
    WriteTextFile("Particles/fx.txt", "ParticleAnimation \"Puff\"\n{\n    Timeline \"T\"\n    {\n"
                                      "        Billboard \"Missing\"\n    }\n}\n");
    World world("fx");
    // Create returns true even here. The failure shows in the system's error flag and the log, so
    // callers cannot go by the return value alone.
    EXPECT_TRUE(world.Create());
    EXPECT_TRUE(system->GetError());
    // The Billboard command is on the fifth line of the text written above, after the two headers
    // and their braces.
    EXPECT_NE(NewLog().find("Error: ParticleAnimationContainer::Load(), cannot find the Billboard Missing at line 5\r\n"),
              std::string::npos)
        << NewLog();
    EXPECT_EQ(NewLog().find("World created"), std::string::npos);
    world.Release();
}

} // namespace
} // namespace velmar
