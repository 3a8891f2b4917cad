// One world's frame loop: the frame-time clamp, the frame in which a stop
// takes effect, a failed Create, the frame timer itself, and what a new
// section sets up (key repeat, the pause flag, its camera's variable).
#include "Foundation/Engine/CodeSection.h"
#include "Foundation/Engine/FrameTimer.h"

#include "Engine/TestWorlds.h"
#include "Foundation/ResourceManager.h"
#include "Foundation/Variable.h"
#include "Foundation/VariableContainer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace velmar
{
namespace
{

using test::Journal;
using Frame = test::ScriptedServices::Frame;

// A section that records the frame time it sees in each update.
class TimedSection : public CodeSection
{
public:
    bool Create() override
    {
        ++creates;
        return createResult;
    }
    void Release() override { ++releases; }
    // GetFrameTime is read inside the update, so the list holds the times after the loop's clamp,
    // one entry for each frame that reaches Update.
    void Update() override { updateTimes.push_back(GetFrameTime()); }
    void Render() override { ++renders; }

    bool createResult = true;
    int creates = 0;
    int releases = 0;
    int renders = 0;
    std::vector<float> updateTimes;
};

TEST(FrameLoop, ClampsTheFrameTimeToAQuarterOfASecond)
{
    test::ScriptedServices services;
    // One time for each of the six frames that update. 0.25 sits exactly on the limit and must
    // pass unchanged, while 0.2500001f is still a distinct float just above it and must come back
    // as exactly 0.25.
    services.frameTimes = {0.3f, 0.25f, 0.1f, 7.0f, 0.2500001f, 0.0f};
    // Frames count from 1, so the stop in frame 7 comes after all six scripted times are used.
    services.frameResult = [](int frame) { return frame == 7 ? Frame::Stop : Frame::Run; };
    TimedSection section;
    EXPECT_TRUE(section.Run());

    const std::vector<float> clamped = {0.25f, 0.25f, 0.1f, 0.25f, 0.25f, 0.0f};
    EXPECT_EQ(section.updateTimes, clamped);
    // The services get the clamped time too, in the stopping frame as well.
    ASSERT_EQ(services.servicesTimes.size(), 7u);
    // The seventh entry belongs to the stopping frame, which has no scripted time, so only the
    // first six are compared.
    EXPECT_EQ(std::vector<float>(services.servicesTimes.begin(), services.servicesTimes.begin() + 6), clamped);
}

TEST(FrameLoop, NeitherUpdatesNorRendersTheFrameInWhichTheServicesStop)
{
    test::ScriptedServices services;
    services.frameResult = [](int frame) { return frame == 3 ? Frame::Stop : Frame::Run; };
    TimedSection section;
    EXPECT_TRUE(section.Run());
    EXPECT_EQ(section.creates, 1);
    // Frames 1 and 2 update and render. Frame 3 reports Stop before either, yet Create and Release
    // still run exactly once.
    EXPECT_EQ(section.updateTimes.size(), 2u);
    EXPECT_EQ(section.renders, 2);
    EXPECT_EQ(section.releases, 1);
}

TEST(FrameLoop, RunsTheServicesOnceMoreAfterTheStopFlagIsSetAndClearsItAfterwards)
{
    test::ScriptedServices services;
    class StoppingSection : public TimedSection
    {
    public:
        void Update() override
        {
            TimedSection::Update();
            // Set in the middle of frame 1, the flag does not cut that frame short: it still
            // renders. Frame 2 then runs the services but no second update, which gives one
            // update, one render and two service frames.
            SetStop(true);
        }
    } section;
    EXPECT_TRUE(section.Run());
    EXPECT_EQ(section.updateTimes.size(), 1u);
    EXPECT_EQ(section.renders, 1);
    EXPECT_EQ(services.frame, 2);
    EXPECT_FALSE(section.IsStopping());
}

TEST(FrameLoop, ReleasesASectionWhoseCreateFailsWithoutRunningAFrame)
{
    test::ScriptedServices services;
    TimedSection section;
    section.createResult = false;
    EXPECT_FALSE(section.Run());
    // Release follows even a failed Create, so a section's Release must cope with a half-finished
    // set-up.
    EXPECT_EQ(section.releases, 1);
    EXPECT_EQ(services.frame, 0);
    EXPECT_TRUE(section.updateTimes.empty());
}

TEST(FrameLoop, EndsAtOnceWithoutServices)
{
    TimedSection section;
    // No ScriptedServices object exists in this test, and a false result from FrameStep means the
    // loop should not go on.
    EXPECT_FALSE(section.FrameStep());
}

TEST(FrameTimer, MeasuresTheSecondsSinceThePreviousTick)
{
    FrameTimer timer;
    // Before the first Tick the timer reports a sixtieth of a second instead of zero.
    EXPECT_FLOAT_EQ(timer.GetFrameTime(), 1.0f / 60.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const float first = timer.Tick();
    // The sleep lasts at least 30 ms; the bound leaves 1 ms for clock rounding, and the upper one
    // is wide enough for a loaded machine.
    EXPECT_GE(first, 0.029f);
    EXPECT_LT(first, 5.0f);
    EXPECT_EQ(timer.GetFrameTime(), first);
    const float second = timer.Tick();
    EXPECT_GE(second, 0.0f);
    // The second Tick follows at once, so it can only be shorter if the first Tick restarted the
    // measurement.
    EXPECT_LT(second, first);
}

class NewSection : public testing::Test
{
protected:
    // These members are built before the test body and destroyed after it, so they outlive a
    // section declared there.
    ResourceManager registry;
    VariableContainer globals;
    test::ScriptedServices services;
};

TEST_F(NewSection, SwitchesKeyRepeatOnAndClearsThePauseFlag)
{
    // The flag is static and shared by sections; raising it first proves that the constructor
    // clears it.
    CodeSection::PauseFlag() = true;
    TimedSection section;
    EXPECT_FALSE(CodeSection::PauseFlag());
    EXPECT_TRUE(services.keyRepeat);
    EXPECT_FLOAT_EQ(services.keyRepeatDelay, 0.25f);
    EXPECT_FLOAT_EQ(services.keyRepeatInterval, 0.03f);
    // Without a Run no frame has been timed, so this is the section's own starting value.
    EXPECT_FLOAT_EQ(section.GetFrameTime(), 1.0f / 90.0f);
    EXPECT_TRUE(section.GetUnload());
    EXPECT_FALSE(section.GetResumed());
}

TEST_F(NewSection, PublishesItsCameraInTheConstantVariable)
{
    // Registration comes first and gives a constant 0. Constructing the section then writes the
    // camera handle, 42, into the same variable, so the pointer fetched before stays usable.
    CodeSection::RegisterVariables(globals);
    Variable* camera = globals.Get("freeCameraEntityID");
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->IsConstant());
    EXPECT_EQ(camera->GetNumber(), 0);

    // Must be set before the section is constructed, since that is when the handle is read.
    services.cameraHandle = 42;
    TimedSection section;
    EXPECT_EQ(camera->GetKind(), VariableType::Int);
    EXPECT_EQ(camera->GetNumber(), 42);
    EXPECT_TRUE(camera->IsConstant());
    // A script's write does not change it.
    camera->SetInt(VariableType::Int, 7);
    EXPECT_EQ(camera->GetNumber(), 42);
}

TEST_F(NewSection, RegistersTheKeyNamesAndThePauseFlag)
{
    CodeSection::RegisterVariables(globals);
    ASSERT_NE(globals.Get("keyPause"), nullptr);
    EXPECT_STREQ(globals.Get("keyPause")->GetText(), "F2");
    EXPECT_STREQ(globals.Get("keyAdvance")->GetText(), "F3");

    Variable* paused = globals.Get("paused");
    ASSERT_NE(paused, nullptr);
    EXPECT_TRUE(paused->IsBound());
    EXPECT_EQ(paused->GetKind(), VariableType::Bool);
    // The variable is bound to the flag itself, so writing 1 through it shows up in PauseFlag
    // without any further call.
    paused->SetInt(VariableType::Bool, 1);
    EXPECT_TRUE(CodeSection::PauseFlag());
    // The static flag outlives the test, so it is lowered again for later tests in the same
    // process.
    CodeSection::PauseFlag() = false;
}

} // namespace
} // namespace velmar
