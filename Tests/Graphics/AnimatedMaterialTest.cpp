// Tests of animated materials: stepping through frames by elapsed time
// (several frames in one step, the list wrapping, an exact end kept), Reset
// and SetFrame, pausing, reads that follow the current frame, copies, the
// lighting-pass form, and the lists that cannot advance or would contain
// themselves.
#include "Graphics/AnimatedMaterial.h"

#include "Graphics/MaterialContainer.h"
#include "Graphics/StaticMaterial.h"
#include "Graphics/TextureContainer.h"
#include "GraphicsTestFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmar
{
namespace
{

// Builds animated materials from short lists of static frames, moves them with SetFrame, Reset and
// Update, and reads back the frame index and the time left. Animated makes a material and its
// frames through the container and records them in made, which TearDown releases in reverse. A
// material created by another route has to be added to made by the test, as the copy is.
class AnimatedMaterialTest : public test::GraphicsTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartDevice());
        materials = MaterialContainer::GetInstance();
    }

    void TearDown() override
    {
        // The frames were recorded after the material that shows them, so going backwards gives up
        // the creator's references to the frames before the material itself is released.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
        {
            materials->Release(*it);
        }
    }

    StaticMaterial* Frame(const char* name)
    {
        auto* frame = static_cast<StaticMaterial*>(materials->CreateMaterial(String(name), String("StaticMaterial")));
        made.push_back(frame);
        return frame;
    }

    AnimatedMaterial* Animated(const char* name, const std::vector<float>& durations)
    {
        auto* animated =
            static_cast<AnimatedMaterial*>(materials->CreateMaterial(String(name), String("AnimatedMaterial")));
        made.push_back(animated);
        for (size_t i = 0; i < durations.size(); ++i)
        {
            const std::string frameName = std::string(name) + "_frame" + std::to_string(i);
            animated->AddFrame(Frame(frameName.c_str()), durations[i]);
        }
        return animated;
    }

    MaterialContainer* materials = nullptr;
    std::vector<MaterialResource*> made;
};

// One row: the frame and time left to begin with, the step, then the frame and time left expected
// after it, with times in seconds.
struct StepCase
{
    const char* what;
    int startFrame;
    float startLeft;
    float step;
    int frame;
    float left;
};

TEST_F(AnimatedMaterialTest, UpdatesStepThroughTheFramesAndCarryTheRemainder)
{
    // Frames of 1 s, 2 s and 1 s.
    const StepCase cases[] = {
        {"a long step passes a frame", 0, 1.0f, 2.5f, 1, 0.5f},
        {"the list wraps after the last frame", 1, 0.5f, 2.0f, 0, 0.5f},
        {"an exact end keeps the frame", 1, 0.5f, 1.5f, 2, 0.0f},
        {"a short step stays", 1, 2.0f, 0.25f, 1, 1.75f},
        {"one step may pass the whole list", 0, 1.0f, 5.5f, 1, 1.5f},
    };
    for (const StepCase& c : cases)
    {
        AnimatedMaterial* animated = Animated("Flip", {1.0f, 2.0f, 1.0f});
        animated->SetFrame(c.startFrame);
        // SetFrame gives a frame its full duration, so a smaller starting time needs an extra
        // Update. For frame 1 with 0.5 s wanted, 2.0 - 0.5 = 1.5 s are spent here.
        if (c.startLeft < animated->GetTimeLeft())
        {
            animated->Update(animated->GetTimeLeft() - c.startLeft);
        }
        ASSERT_EQ(animated->GetCurrentFrameIndex(), c.startFrame) << c.what;
        ASSERT_FLOAT_EQ(animated->GetTimeLeft(), c.startLeft) << c.what;
        // In the last row 5.5 s use up 1 + 2 + 1 + 1 s, and the remaining 0.5 s takes frame 1 from
        // 2 s to 1.5. In the exact-end row the step runs out together with frame 2, which stays
        // current with 0 s left instead of giving way to frame 0.
        animated->Update(c.step);
        EXPECT_EQ(animated->GetCurrentFrameIndex(), c.frame) << c.what;
        EXPECT_NEAR(animated->GetTimeLeft(), c.left, 1e-5f) << c.what;
        // The next row creates the same names again, so this row's materials are released first.
        // Clearing made keeps the fixture's own TearDown from releasing the same pointers twice.
        TearDown();
        made.clear();
    }
}

TEST_F(AnimatedMaterialTest, ResetStartsOnTheFirstFrameWithADurationAndMovesOnAtOnce)
{
    AnimatedMaterial* animated = Animated("Reset", {0.0f, 1.0f, 1.0f});
    EXPECT_TRUE(animated->IsWaiting());
    EXPECT_EQ(animated->GetCurrentFrameIndex(), -1);
    // Reset passes over frame 0, which lasts 0 s, and leaves no time on frame 1. The next 0.1 s
    // therefore goes straight to frame 2 and leaves 0.9 of its second.
    animated->Reset();
    EXPECT_EQ(animated->GetCurrentFrameIndex(), 1);
    EXPECT_FLOAT_EQ(animated->GetTimeLeft(), 0.0f);
    animated->Update(0.1f);
    EXPECT_EQ(animated->GetCurrentFrameIndex(), 2);
    EXPECT_NEAR(animated->GetTimeLeft(), 0.9f, 1e-6f);
}

TEST_F(AnimatedMaterialTest, APausedMaterialKeepsItsFrameUntilPlayed)
{
    AnimatedMaterial* animated = Animated("Paused", {1.0f, 1.0f});
    animated->SetFrame(1);
    animated->Pause();
    for (int i = 0; i < 10; ++i)
    {
        // The 7.5 s that pass here are neither used nor saved up for Play.
        animated->Update(0.75f);
    }
    EXPECT_EQ(animated->GetCurrentFrameIndex(), 1);
    EXPECT_FLOAT_EQ(animated->GetTimeLeft(), 1.0f);
    animated->SetFrame(0);
    EXPECT_TRUE(animated->IsPaused()) << "SetFrame leaves the paused flag";
    animated->Play();
    // 1 s finishes frame 0 and the other 0.25 s comes off frame 1.
    animated->Update(1.25f);
    EXPECT_EQ(animated->GetCurrentFrameIndex(), 1);
    EXPECT_NEAR(animated->GetTimeLeft(), 0.75f, 1e-6f);
}

TEST_F(AnimatedMaterialTest, ReadsAnswerWithTheCurrentFrame)
{
    AnimatedMaterial* animated = Animated("Reads", {1.0f, 1.0f});
    Texture* first = TextureContainer::GetInstance()->CreateTexture(String("One"), String(""));
    Texture* second = TextureContainer::GetInstance()->CreateTexture(String("Two"), String(""));
    // GetFrame gives const access, so a cast is needed to change a frame that is already in the
    // list.
    static_cast<StaticMaterial*>(const_cast<Material*>(animated->GetFrame(0).material))->AddTexture(first, 0);
    auto* secondFrame = static_cast<StaticMaterial*>(const_cast<Material*>(animated->GetFrame(1).material));
    secondFrame->AddTexture(second, 0);
    secondFrame->SetFillMode(1);
    EXPECT_EQ(animated->GetFillMode(), 2) << "before any frame the default material answers";
    animated->SetFrame(0);
    EXPECT_EQ(animated->GetTexture(0), first);
    animated->Update(1.5f);
    EXPECT_EQ(animated->GetTexture(0), second);
    EXPECT_EQ(animated->GetFillMode(), 1);
    TextureContainer::GetInstance()->Release(first);
    TextureContainer::GetInstance()->Release(second);
}

TEST_F(AnimatedMaterialTest, ACopyShowsTheSameFrameWithTheSameTimeLeft)
{
    AnimatedMaterial* animated = Animated("Source", {1.0f, 1.0f, 1.0f});
    animated->SetFrame(2);
    animated->Update(0.25f);
    // The copy points to the same frame materials as its source and holds a reference of its own,
    // hence the count of 3 below.
    MaterialResource* copy = materials->CreateCopy(String("Source"), "+Ambient");
    made.push_back(copy);
    auto* copied = static_cast<AnimatedMaterial*>(copy);
    EXPECT_EQ(copied->GetCurrentFrameIndex(), 2);
    EXPECT_FLOAT_EQ(copied->GetTimeLeft(), 0.75f);
    EXPECT_EQ(copied->GetFrame(2).material, animated->GetFrame(2).material);
    EXPECT_EQ(static_cast<const MaterialResource*>(animated->GetFrame(2).material)->GetReferenceCount(), 3)
        << "its creator, the source and the copy";
}

TEST_F(AnimatedMaterialTest, TheLightingPassFormUsesLightingCopiesAndLeavesTheSourcesAlone)
{
    AnimatedMaterial* animated = Animated("Water", {0.5f, 0.5f});
    animated->SetFrame(1);
    // Kept now because GetFrame(0) gives another material after the conversion. The creator's
    // reference in made keeps this pointer valid.
    const Material* source = animated->GetFrame(0).material;
    animated->MakeLightingPass();
    const auto* frame = static_cast<const MaterialResource*>(animated->GetFrame(0).material);
    EXPECT_NE(frame, source);
    EXPECT_EQ(frame->GetName().Find("+LightingWater_frame0_"), 0);
    EXPECT_FALSE(frame->GetZWrites());
    EXPECT_EQ(frame->GetSrcBlend(), 1);
    EXPECT_TRUE(source->GetZWrites());
    // Only the creator's reference is left: the animated material let go of the source when it
    // took the lighting copy.
    EXPECT_EQ(static_cast<const MaterialResource*>(source)->GetReferenceCount(), 1);
    EXPECT_EQ(animated->GetCurrentFrameIndex(), 1);
    EXPECT_FLOAT_EQ(animated->GetFrame(1).duration, 0.5f);
}

TEST_F(AnimatedMaterialTest, AListThatLastsNoTimeStaysWhereItIs)
{
    AnimatedMaterial* still = Animated("Still", {0.0f, 0.0f});
    // With no frame that has a duration, Reset settles on frame 0. Update must stay there, since
    // walking through frames of zero length would never use up the step.
    still->Reset();
    EXPECT_EQ(still->GetCurrentFrameIndex(), 0);
    EXPECT_FALSE(still->HasDuration());
    still->Update(0.25f);
    EXPECT_EQ(still->GetCurrentFrameIndex(), 0);

    AnimatedMaterial* empty = Animated("Empty", {});
    empty->Reset();
    empty->Update(1.0f);
    EXPECT_EQ(empty->GetCurrentFrameIndex(), -1);
    EXPECT_EQ(empty->GetTextureCount(), 0);
}

TEST_F(AnimatedMaterialTest, AMaterialCannotBecomeAFrameOfItself)
{
    AnimatedMaterial* outer = Animated("Outer", {1.0f});
    AnimatedMaterial* inner = Animated("Inner", {1.0f});
    // Reads are passed on to the current frame, so a material inside itself could be followed
    // without end. AddFrame refuses both the direct case and the one through Inner.
    EXPECT_FALSE(outer->AddFrame(outer, 1.0f));
    EXPECT_TRUE(outer->AddFrame(inner, 1.0f));
    EXPECT_FALSE(inner->AddFrame(outer, 1.0f)) << "Outer already contains Inner";
    EXPECT_TRUE(outer->ContainsMaterial(inner->GetFrame(0).material));
    // The first frame and Inner; the refused call added nothing.
    EXPECT_EQ(outer->GetFrameCount(), 2);
}

} // namespace
} // namespace velmar
