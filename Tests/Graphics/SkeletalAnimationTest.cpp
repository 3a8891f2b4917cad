// Skeletal animation headless, on the recording device: the bone table,
// ".anim" clips as they load and every form refused, the frames around a
// time, channels in their end modes, the cross-fade from one clip to the
// next, posing a skeleton (with bones the clip has no track for), the head
// look-at and its limits, the skinning loops by influence count against
// hand-computed vertices, and a skinned model posed and re-skinned through
// its own update, its level of detail borrowing the channels.
#include "Graphics/AnimationChannel.h"
#include "Graphics/BoneNameTable.h"
#include "Graphics/D3DVertexBuffer.h"
#include "Graphics/Model.h"
#include "Graphics/ModelContainer.h"
#include "Graphics/ModelMesh.h"
#include "Graphics/SkinMeshAnimation.h"
#include "Graphics/SkinMeshAnimationContainer.h"
#include "Graphics/SkinMeshInstance.h"
#include "Graphics/SkinVertices.h"
#include "Graphics/VertexBuffer.h"

#include "Foundation/MathTestUtil.h"
#include "GraphicsTestFixture.h"
#include "SkinMeshAnimationFile.h"
#include "TestModelFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

using test::SkinMeshAnimationFile;

constexpr float Pi = 3.14159265f;
// Angles are in radians throughout; the head look cases multiply by this so that their tables can
// be read in degrees.
constexpr float Degree = Pi / 180.0f;
// A rotation stored in 16 bits comes back within this.
constexpr float KeyTolerance = 1e-4f;

// Matrices here act on row vectors, so in a product the left factor is applied first:
// Translation(5, 0, 0) * root moves by 5 and then goes through the root matrix. Expected values
// further down rely on that order.
Matrix4 Translation(float x, float y, float z)
{
    Matrix4 m;
    m.Translation(Vector3(x, y, z));
    return m;
}

Matrix4 AboutX(float angle)
{
    Matrix4 m;
    m.RotationX(angle);
    return m;
}

Matrix4 AboutY(float angle)
{
    Matrix4 m;
    m.RotationY(angle);
    return m;
}

// A mesh with the named bones, bone i linked under parents[i] (-1: the root,
// link 0), each offset by the inverse of a bind translation.
ModelMesh Skeleton(const std::vector<std::string>& names, const std::vector<int32_t>& parents,
                   const std::vector<Vector3>& bindPositions = {})
{
    // The links are added in bone order, so a bone and its link have the same index, and a value
    // in parents can be read as either. The tests list a parent before its children.
    ModelMesh mesh;
    for (size_t i = 0; i < names.size(); ++i)
    {
        // bindPositions may be shorter than names, or left out; the bones past its end are bound
        // at the origin.
        const Vector3 at = i < bindPositions.size() ? bindPositions[i] : Vector3();
        // The mesh stores the way back from the bind pose, hence the minus signs: a bone bound at
        // (0, 2, 0) gets the offset (0, -2, 0), which takes a vertex into the bone's own space
        // before the bone's pose is applied.
        mesh.AddBone(String(names[i].c_str()), Translation(-at.x, -at.y, -at.z));
        mesh.AddBoneLink(static_cast<int32_t>(i), parents[i]);
    }
    return mesh;
}

class SkeletalAnimationTest : public test::GraphicsTest
{
protected:
    void SetUp() override
    {
        // The container is fetched after the device has started. If either assertion fails, the
        // test body is skipped but TearDown still runs; it then finds both lists empty and does
        // not touch the null clips pointer.
        ASSERT_TRUE(StartDevice());
        clips = SkinMeshAnimationContainer::GetInstance();
        ASSERT_NE(clips, nullptr);
    }

    void TearDown() override
    {
        // One release per successful Take, so a clip taken twice is released twice. A skeleton or
        // channel that plays a clip holds a reference of its own, which this loop does not give
        // back.
        for (SkinMeshAnimation* clip : taken)
            clips->Release(clip);
        for (Model* model : models)
            ModelContainer::GetInstance()->Release(model);
    }

    // Goes through a real file and the container, as a clip in use would. Names have to differ
    // within a test: while a clip is held, asking for its name again returns the loaded clip,
    // whatever has been written to the file since.
    SkinMeshAnimation* Clip(const std::string& name, const SkinMeshAnimationFile& file)
    {
        test::WriteBinary("Animations/" + name + ".anim", file.Bytes());
        return Take(name);
    }

    SkinMeshAnimation* Take(const std::string& name)
    {
        SkinMeshAnimation* clip = clips->GetAnimation(String(name.c_str()));
        // A failed load is not recorded, so TearDown has no null to release; the caller has to
        // check the result before using it.
        if (clip != nullptr)
            taken.push_back(clip);
        return clip;
    }

    // Frames at the given times, every key of every track the same.
    static SkinMeshAnimationFile Timed(const std::vector<float>& times,
                                       const std::vector<std::string>& tracks = {"Bip01"})
    {
        // The flags keep their default, which means no loop frame. A test that wants the last
        // frame treated as one sets flags to 1 on the result before passing it to Clip.
        SkinMeshAnimationFile file;
        file.tracks = tracks;
        for (float time : times)
            file.AddFrame(time, {});
        return file;
    }

    SkinMeshAnimationContainer* clips = nullptr;
    // Holds one entry for each reference taken, so the same pointer may be in it more than once.
    std::vector<SkinMeshAnimation*> taken;
    // Tests add a model here themselves once they have checked that it loaded; a model left out
    // would not be released.
    std::vector<Model*> models;
};

TEST(BoneNameTableTest, NamesMapToTheirIndicesWholeAndCaseSensitively)
{
    // Going from index to name and back also proves that no name occurs twice, since a repeated
    // one would come back with the index of its twin.
    for (int index = 0; index < BoneNameTable::Count; ++index)
        EXPECT_EQ(GetBoneNameIndex(BoneNameTable::GetName(index)), index) << index;
    // The misses each differ from a real name in one way: the case, a trailing space, a missing
    // last letter. A lookup that ignored case or compared prefixes would find some of them.
    const std::pair<const char*, int> cases[] = {
        {"Bip01", 0},          {"Bip01_Pelvis", 1},       {"Bip01_L_Thigh", 4},    {"Bip01_Head", 13},
        {"Bip01_L_Finger2", 27}, {"Jaw_Pivot", 36},      {"Bip01_Head_Lower_Lip", 40},
        {"bip01_head", -1},    {"Bip01_Head ", -1},       {"Bip01_Hea", -1},       {"", -1},
        {"Bip01_Tail", -1},
    };
    for (const auto& [name, index] : cases)
        EXPECT_EQ(GetBoneNameIndex(name), index) << name;
    EXPECT_EQ(GetBoneNameIndex(nullptr), -1);
    // Index 40 was found above, so 41 is the first index past the end; both sides of the range
    // give null instead of reading outside the table.
    EXPECT_EQ(BoneNameTable::GetName(41), nullptr);
    EXPECT_EQ(BoneNameTable::GetName(-1), nullptr);
}

TEST_F(SkeletalAnimationTest, AClipLoadsOnceWithItsTracksMappedThroughTheTable)
{
    SkinMeshAnimationFile file;
    // The order differs from the table's and one name is repeated, so a loader that took track
    // numbers for table indices, or kept the first of two equal names, would fail below.
    file.tracks = {"Bip01_Head", "Bip01", "Bip01_Head"};
    file.rootBone = 1;
    file.AddFrame(0.0f, {{Quaternion(1, 0, 0, 0), Vector3(1, 2, 3)}, {}, {}});
    // Quaternion takes w first, so these two rotations put -1 into w and 1 into x, the two ends of
    // what a 16-bit component can store.
    file.AddFrame(0.5f, {{Quaternion(-1, 0, 0, 0), Vector3(-4, 5, 6)}, {Quaternion(0, 1, 0, 0), {}}, {}});
    SkinMeshAnimation* walk = Clip("walk", file);
    ASSERT_NE(walk, nullptr) << LogText();
    EXPECT_TRUE(LogHas("Created skinmesh animation Animations/walk.anim, bone count 3\r\n"));
    EXPECT_EQ(walk->GetResourceType(), ResourceType::SkinMeshAnimation);
    EXPECT_EQ(walk->GetBoneCount(), 3);
    EXPECT_EQ(walk->GetRootBone(), 1);
    // Table bone 0 is \"Bip01\", the second track of the file, hence track 1. Table bone 1, the
    // pelvis, has no track and gives -1, as does an index outside the table.
    EXPECT_EQ(walk->GetTrackOfTableBone(0), 1);
    EXPECT_EQ(walk->GetTrackOfTableBone(BoneNameTable::Head), 2) << "a later track of one name wins";
    EXPECT_EQ(walk->GetTrackOfTableBone(1), -1);
    EXPECT_EQ(walk->GetTrackOfTableBone(-1), -1);
    ASSERT_EQ(walk->GetFrameCount(), 2u);
    // The length is the time of the last frame, not a value stored apart from the frames.
    EXPECT_FLOAT_EQ(walk->GetLength(), 0.5f);
    EXPECT_FALSE(walk->HasLoopFrame());
    // 32767 decodes to exactly 1, -32767 to exactly -1.
    const AnimationFrame& second = walk->GetFrames()[1];
    EXPECT_EQ(second.keys[0].rotation.w, -1.0f);
    EXPECT_EQ(second.keys[1].rotation.x, 1.0f);
    EXPECT_EQ(walk->GetFrames()[0].keys[0].rotation.w, 1.0f);
    EXPECT_TRUE(test::Near(second.keys[0].position, Vector3(-4, 5, 6)));

    // The second request gives the same object and one more reference, which Take records, so
    // TearDown gives both back.
    EXPECT_EQ(Take("walk"), walk);
    EXPECT_EQ(walk->GetReferenceCount(), 2);
    EXPECT_EQ(clips->GetAnimation(String("")), nullptr);
    EXPECT_EQ(Take("missing"), nullptr);
    EXPECT_EQ(LogCount("Error: SkinMeshAnimation"), 0u) << "a missing clip is no error of its own";
    // The failed requests leave no entry behind; walk is still the one clip held.
    EXPECT_EQ(clips->GetCount(), 1u);
}

// One way to damage the image and the error it must lead to. The alteration is a plain function
// pointer, so the lambdas in the table cannot capture anything; each works on the bytes it is
// given.
struct RefusedClip
{
    const char* form;
    // Alters a good two-track, two-frame image.
    void (*alter)(std::vector<uint8_t>& bytes);
    // The end of the expected log line, without the line break; the test puts the function and
    // clip name in front of it.
    const char* message;
};

TEST_F(SkeletalAnimationTest, EveryDamagedFormIsRefusedWithOneErrorLine)
{
    using F = SkinMeshAnimationFile;
    // The offsets follow from the names in the good image. \"Bip01\" and its terminator take 6
    // bytes, so a name block of 8 leaves two letters of the second name and no terminator, and
    // HeaderSize + 6 is the first letter of track 1. The sizes near 2^32 catch bounds checks whose
    // sums or products are done in 32 bits, where a huge value wraps to a small one that seems to
    // fit.
    const RefusedClip cases[] = {
        {"another version", [](std::vector<uint8_t>& b) { b[6] = '1'; }, "incorrect version"},
        {"shorter than the magic", [](std::vector<uint8_t>& b) { b.resize(6); }, "incorrect version"},
        {"shorter than the header", [](std::vector<uint8_t>& b) { b.resize(20); }, "the header is cut short"},
        {"a name block past the end", [](std::vector<uint8_t>& b) { F::Put32(b, F::NameBlockSizeAt, 4096); },
         "the name block lies outside the file"},
        {"a name block size that wraps 32 bits",
         [](std::vector<uint8_t>& b) { F::Put32(b, F::NameBlockSizeAt, 0xFFFFFFF0u); },
         "the name block lies outside the file"},
        {"more tracks than the name block holds",
         [](std::vector<uint8_t>& b) { F::Put32(b, F::BoneCountAt, 0xFFFFFFFFu); },
         "the name block lies outside the file"},
        {"a name without its terminator in the block",
         [](std::vector<uint8_t>& b) { F::Put32(b, F::NameBlockSizeAt, 8); }, "a track name runs past the name block"},
        {"no frames", [](std::vector<uint8_t>& b) { F::Put32(b, F::FrameCountAt, 0); }, "the clip has no frames"},
        {"one frame more than there is", [](std::vector<uint8_t>& b) { F::Put32(b, F::FrameCountAt, 3); },
         "the frames lie outside the file"},
        {"a frame cut short", [](std::vector<uint8_t>& b) { b.pop_back(); }, "the frames lie outside the file"},
        // 44 bytes a frame times this count is 2^32 + 40 bytes: in 32 bits
        // it wraps to less than the frames there are.
        {"a frame count whose size wraps 32 bits",
         [](std::vector<uint8_t>& b) { F::Put32(b, F::FrameCountAt, 0x5D1745Du + 1); },
         "the frames lie outside the file"},
        {"a track named outside the table", [](std::vector<uint8_t>& b) { b[F::HeaderSize + 6] = 'X'; },
         "track 1 is not named after a bone of the bone table"},
    };
    const SkinMeshAnimationFile good = Timed({0.0f, 1.0f}, {"Bip01", "Bip01_Head"});
    for (const RefusedClip& refused : cases)
    {
        SCOPED_TRACE(refused.form);
        // Each case starts from a fresh copy of the good image, so one kind of damage is tested at
        // a time.
        std::vector<uint8_t> bytes = good.Bytes();
        refused.alter(bytes);
        // The cases share one file name. That works because a refused clip leaves nothing in the
        // container, so the next request has to read the file again; the count checked at the end
        // of each round guards this.
        test::WriteBinary("Animations/bad.anim", bytes);
        // The log runs on through the cases and several share a message, so finding the text is
        // not enough: the count must also rise by exactly one.
        const size_t errorsBefore = LogCount("Error: ");
        EXPECT_EQ(Take("bad"), nullptr);
        EXPECT_EQ(LogCount("Error: "), errorsBefore + 1);
        EXPECT_TRUE(LogHas(std::string("Error: SkinMeshAnimation::Load(bad), ") + refused.message + "\r\n"))
            << LogText();
        EXPECT_EQ(clips->GetCount(), 0u) << "the container keeps nothing of it";
    }
    // The control: without damage the same image loads, so the refusals above come from the
    // alterations.
    test::WriteBinary("Animations/good.anim", good.Bytes());
    EXPECT_NE(Take("good"), nullptr) << "the image altered is one that loads";
}

TEST_F(SkeletalAnimationTest, TheFramesAroundATime)
{
    SkinMeshAnimation* clip = Clip("three", Timed({0.0f, 0.5f, 1.0f}));
    SkinMeshAnimationFile looped = Timed({0.0f, 0.5f, 1.0f});
    // With this flag the last frame, at 1.0, is the loop frame: it is blended towards while
    // looping and is not a pose of its own otherwise.
    looped.flags = 1;
    SkinMeshAnimation* loopFrame = Clip("looped", looped);
    SkinMeshAnimation* single = Clip("single", Timed({0.25f}));
    SkinMeshAnimationFile pair = Timed({0.0f, 1.0f});
    pair.flags = 1;
    SkinMeshAnimation* loopPair = Clip("pair", pair);
    ASSERT_TRUE(clip && loopFrame && single && loopPair) << LogText();

    struct Case
    {
        SkinMeshAnimation* clip;
        float time;
        bool looping;
        // The frame the pose starts from; the fraction below is how far it has moved towards the
        // next one.
        int32_t key;
        float fraction;
    };
    // At 0.75 the frames around are 0.5 and 1.0, so the key is 1 and the fraction (0.75 - 0.5) /
    // 0.5 = 0.5. The end is given as key 1 with fraction 1, not key 2 with 0, so that key + 1 is
    // still a frame. Times outside the clip, before it as well as after it, also give this end
    // pose.
    const Case cases[] = {
        {clip, 0.0f, false, 0, 0.0f},   {clip, 0.25f, false, 0, 0.5f},  {clip, 0.75f, false, 1, 0.5f},
        {clip, 1.0f, false, 1, 1.0f},   {clip, 7.0f, true, 1, 1.0f},    {clip, -1.0f, false, 1, 1.0f},
        // Not looping, the loop frame is never reached: past the frame
        // before it the pose is that frame's, whole.
        {loopFrame, 0.75f, false, 0, 1.0f}, {loopFrame, 0.75f, true, 1, 0.5f},
        {loopFrame, 0.25f, false, 0, 0.5f},
        // One frame, or two of which one is the loop frame: that pose at
        // every time.
        {single, 0.0f, false, 0, 0.0f}, {single, 3.0f, true, 0, 0.0f}, {loopPair, 0.5f, false, 0, 0.0f},
    };
    for (const Case& c : cases)
    {
        const AnimationKeyPosition position = c.clip->FindKey(c.time, c.looping);
        EXPECT_EQ(position.key, c.key) << c.clip->GetName().GetText() << " at " << c.time;
        EXPECT_FLOAT_EQ(position.fraction, c.fraction) << c.clip->GetName().GetText() << " at " << c.time;
    }
}

TEST_F(SkeletalAnimationTest, AChannelLoopsWrapsOrStopsAtItsEnd)
{
    SkinMeshAnimation* clip = Clip("two", Timed({0.0f, 0.5f, 1.0f, 2.0f}));
    ASSERT_NE(clip, nullptr) << LogText();
    AnimationChannel looping;
    // The arguments are the clip, the speed, the start and the end. The range is 0 to 1 although
    // the clip runs to 2.0, so the channel has to respect its own end and not the clip's.
    looping.SetAnimation(clip, 1.0f, 0.0f, 1.0f);
    EXPECT_EQ(clip->GetReferenceCount(), 2);
    // 2.5 seconds in a range of 1 wrap twice and leave 0.5, the time of frame 1. The previous time
    // stays at 0, where the step began.
    EXPECT_EQ(looping.Advance(2.5f), 1);
    EXPECT_FLOAT_EQ(looping.GetCurrent(), 0.5f);
    EXPECT_FLOAT_EQ(looping.GetPrevious(), 0.0f);
    EXPECT_TRUE(looping.HasWrapped());
    EXPECT_TRUE(looping.IsEndReached());

    AnimationChannel once;
    once.SetAnimation(clip, 1.0f, 0.0f, 1.0f);
    // A channel loops unless told otherwise, so this has to be switched off explicitly. The same
    // step of 2.5 then stops at the end, 1.0, and counts as reaching it but not as wrapping.
    once.SetLooping(false);
    once.Advance(2.5f);
    EXPECT_FLOAT_EQ(once.GetCurrent(), 1.0f);
    EXPECT_TRUE(once.IsEndReached());
    EXPECT_FALSE(once.HasWrapped());
    EXPECT_EQ(once.GetKey(), 2) << "a finished channel shows its end pose, the frame at 1.0";
    EXPECT_FLOAT_EQ(once.GetFraction(), 0.0f);

    // Half speed, from the middle: the end is the clip's length.
    AnimationChannel whole;
    // An end far past the clip is cut to its length, here 2.0, which lets a caller ask for the
    // whole clip without knowing how long it is. The key is already right before the first
    // Advance: 0.5 is frame 1.
    whole.SetAnimation(clip, 0.5f, 0.5f, 100000.0f);
    EXPECT_FLOAT_EQ(whole.GetEnd(), 2.0f);
    EXPECT_EQ(whole.GetKey(), 1);
    EXPECT_FLOAT_EQ(whole.GetFraction(), 0.0f);
    whole.Advance(1.0f);
    EXPECT_FLOAT_EQ(whole.GetCurrent(), 1.0f);
    EXPECT_FALSE(whole.IsEndReached());
    // 3 seconds at half speed are 1.5, which takes 1.0 to 2.5; less the range of 1.5 that is 1.0
    // again.
    whole.Advance(3.0f);
    EXPECT_FLOAT_EQ(whole.GetCurrent(), 1.0f) << "wrapped back by the range from 0.5 to 2";

    // A copy holds a reference of its own; stopping gives references back.
    AnimationChannel copy;
    copy = looping;
    // The five are the test's own reference and those of looping, once, whole and copy.
    EXPECT_EQ(clip->GetReferenceCount(), 5);
    EXPECT_FLOAT_EQ(copy.GetCurrent(), 0.5f);
    EXPECT_TRUE(copy.HasWrapped());
    // Assigning a channel to itself must neither drop its clip nor count it twice.
    copy = copy;
    EXPECT_EQ(clip->GetReferenceCount(), 5);
    // Setting no clip gives the reference back and clears the wrapped mark, so nothing of the old
    // clip shows. Advancing such a channel is allowed and returns 0.
    copy.SetAnimation(nullptr, 1.0f, 0.0f, 0.0f);
    EXPECT_FALSE(copy.HasAnimation());
    EXPECT_FALSE(copy.HasWrapped());
    EXPECT_EQ(copy.Advance(1.0f), 0);
    EXPECT_EQ(clip->GetReferenceCount(), 4);
    // Leaves three references: the test's own and those of looping and whole.
    once.ReleaseAnimation();
    EXPECT_EQ(clip->GetReferenceCount(), 3);
}

TEST_F(SkeletalAnimationTest, ALoopingChannelWithAnEmptyRangeStillAdvances)
{
    // Advances that would never end by whole ranges: a clip whose end is
    // not after its start, and a step far larger than the range.
    SkinMeshAnimation* still = Clip("still", Timed({0.0f, 0.0f}));
    SkinMeshAnimation* clip = Clip("one", Timed({0.0f, 1.0f}));
    ASSERT_TRUE(still && clip) << LogText();

    AnimationChannel empty;
    // The end is cut to the clip's length of 0, so the range is 0 to 0, and taking away a range of
    // 0 again and again would not bring the time below the end.
    empty.SetAnimation(still, 1.0f, 0.0f, 100000.0f);
    empty.Advance(0.016f);
    EXPECT_FLOAT_EQ(empty.GetCurrent(), 0.0f);
    EXPECT_TRUE(empty.IsEndReached());
    EXPECT_TRUE(empty.HasWrapped());

    AnimationChannel reversed;
    // A start of 5 with the end cut to 1 makes a range of -4; subtracting it would push the time
    // further from the end with each turn.
    reversed.SetAnimation(clip, 1.0f, 5.0f, 100000.0f);
    EXPECT_FLOAT_EQ(reversed.GetEnd(), 1.0f);
    reversed.Advance(0.016f);
    EXPECT_FLOAT_EQ(reversed.GetCurrent(), 5.0f) << "held at the start of a range it can never wrap into";

    AnimationChannel far;
    far.SetAnimation(clip, 1.0f, 0.0f, 100000.0f);
    // Near 1e30 neighbouring floats are far more than 1 apart, so subtracting the range of 1 would
    // leave the time unchanged. What the remainder comes to is left open; it just has to lie
    // within the range.
    far.Advance(1.0e30f);
    EXPECT_GE(far.GetCurrent(), 0.0f);
    EXPECT_LT(far.GetCurrent(), 1.0f);
}

TEST_F(SkeletalAnimationTest, ANewClipCrossFadesFromTheOneBeforeOverATenthOfASecond)
{
    SkinMeshAnimationFile idleFile = Timed({0.0f, 4.0f});
    SkinMeshAnimationFile walkFile;
    walkFile.tracks = {"Bip01"};
    // Both frames of each clip hold the same pose, so what the test sees depends on the blend
    // weight alone and not on the time within a clip.
    walkFile.AddFrame(0.0f, {{test::AxisRotation(Pi / 2, Vector3(0, 1, 0)), Vector3(0, 0, 8)}});
    walkFile.AddFrame(4.0f, {{test::AxisRotation(Pi / 2, Vector3(0, 1, 0)), Vector3(0, 0, 8)}});
    idleFile.frames[0].keys = {{Quaternion(), Vector3(4, 0, 0)}};
    idleFile.frames[1].keys = {{Quaternion(), Vector3(4, 0, 0)}};
    SkinMeshAnimation* idle = Clip("idle", idleFile);
    SkinMeshAnimation* walk = Clip("walkcycle", walkFile);
    ASSERT_TRUE(idle && walk) << LogText();

    // Passing false gives an instance with two channels of its own: A plays the current clip and B
    // holds the one being faded out.
    SkinMeshInstance instance(false);
    instance.Setup(Skeleton({"Bip01"}, {-1}));
    instance.PlayAnimation(idle, 1.0f);
    EXPECT_EQ(instance.GetChannelA()->GetAnimation(), idle);
    EXPECT_FALSE(instance.GetChannelB()->HasAnimation());
    EXPECT_EQ(instance.GetBlendWeight(), 0.0f) << "nothing to fade from";
    // Moves idle off its start, so that the check on channel B below can tell a time that was kept
    // from one that was reset.
    instance.AdvanceChannels(1.0f);

    // The playing clip moves to channel B with its time, the new one starts on A, and the weight,
    // which is the share of B, starts at 1. The pose therefore does not jump when a clip changes.
    instance.PlayAnimation(walk, 2.0f);
    EXPECT_EQ(instance.GetChannelB()->GetAnimation(), idle);
    EXPECT_FLOAT_EQ(instance.GetChannelB()->GetCurrent(), 1.0f) << "the clip left keeps its time";
    EXPECT_EQ(instance.GetChannelA()->GetAnimation(), walk);
    EXPECT_FLOAT_EQ(instance.GetChannelA()->GetSpeed(), 2.0f);
    EXPECT_FLOAT_EQ(instance.GetChannelA()->GetEnd(), 4.0f);
    EXPECT_EQ(instance.GetBlendWeight(), 1.0f);
    EXPECT_EQ(idle->GetReferenceCount(), 2) << "channel B's reference";

    // The fade lasts 0.1 seconds, so 0.075 leaves a weight of 0.25. Each channel keeps its own
    // speed: A moves by 0.15 at double speed and B by 0.075.
    instance.AdvanceChannels(0.075f);
    EXPECT_FLOAT_EQ(instance.GetBlendWeight(), 0.25f);
    EXPECT_FLOAT_EQ(instance.GetChannelA()->GetCurrent(), 0.15f);
    EXPECT_FLOAT_EQ(instance.GetChannelB()->GetCurrent(), 1.075f);
    // At 0.25 the pose is three quarters walk (channel A), one quarter idle.
    instance.Update(0.075f);
    // Three quarters of the quarter turn is 67.5 degrees, so the blend has to be even in the
    // angle. The position is 0.75 * (0, 0, 8) + 0.25 * (4, 0, 0) = (1, 0, 6).
    Matrix4 expected = AboutY(0.75f * Pi / 2);
    expected.SetTranslation(Vector3(1, 0, 6));
    EXPECT_TRUE(test::Near(instance.GetLocalMatrices()[0], expected, KeyTolerance));

    // 0.025 seconds of the fade were left, so this step overshoots; the weight stops at 0 and
    // channel B gives up its clip.
    instance.AdvanceChannels(0.03f);
    EXPECT_FALSE(instance.GetChannelB()->HasAnimation()) << "the weight reached 0: the fade is over";
    EXPECT_EQ(idle->GetReferenceCount(), 1);
    instance.Update(0.03f);
    expected = AboutY(Pi / 2);
    expected.SetTranslation(Vector3(0, 0, 8));
    EXPECT_TRUE(test::Near(instance.GetLocalMatrices()[0], expected, KeyTolerance));

    // Playing no clip stops at once without a fade: both channels are emptied and the references
    // left are the test's own.
    instance.PlayAnimation(nullptr, 1.0f);
    EXPECT_FALSE(instance.GetChannelA()->HasAnimation());
    EXPECT_FALSE(instance.GetChannelB()->HasAnimation());
    EXPECT_EQ(walk->GetReferenceCount(), 1);
    EXPECT_EQ(idle->GetReferenceCount(), 1);
}

TEST_F(SkeletalAnimationTest, ASkeletonIsPosedParentsFirstAndStartsAtTheRestMatrix)
{
    // A root, a child under it, and two bones the clip has no track for:
    // one named in the table, one outside it.
    const ModelMesh mesh = Skeleton({"Bip01", "Bip01_Spine", "Bip01_Neck", "Tail"}, {-1, 0, 1, 0},
                                    {Vector3(0, 1, 0), Vector3(0, 2, 0), Vector3(0, 3, 0), Vector3(1, 1, 0)});
    SkinMeshInstance instance(false);
    instance.Setup(mesh);
    EXPECT_EQ(instance.GetBoneCount(), 4);
    EXPECT_EQ(instance.GetRootBone(), 0);
    // The indices are places in the bone table, not in the mesh. \"Tail\" is not in the table and
    // gets -1, so no clip can have a track for it, yet it still has to be posed.
    EXPECT_EQ(instance.GetTableIndices(), (std::vector<int32_t>{0, 2, 12, -1}));
    EXPECT_TRUE(test::Near(instance.GetBindMatrices()[1], Translation(0, 2, 0)));
    // Before any clip has played, the skinning matrices are already usable, and the skeleton
    // counts as changed so that a first skinning takes place.
    for (const Matrix4& skinning : instance.GetSkinningMatrices())
        EXPECT_TRUE(test::Near(skinning, SkinMeshInstance::GetRestMatrix()));
    EXPECT_TRUE(instance.IsChanged());
    // Without a head bone the look-at is unavailable, and the head height falls back to a fixed
    // 80.
    EXPECT_EQ(instance.GetHeadBone(), -1);
    EXPECT_FALSE(instance.IsHeadLookAvailable());
    EXPECT_EQ(instance.GetHeadHeight(), 80.0f);

    instance.ClearChanged();
    instance.Update(0.1f);
    EXPECT_FALSE(instance.IsChanged()) << "nothing poses a skeleton without a clip";

    SkinMeshAnimationFile file;
    // The tracks are in the opposite order to the bones, so each bone has to find its track by
    // name; matching by position would swap the root's move with the spine's turn.
    file.tracks = {"Bip01_Spine", "Bip01"};
    const Quaternion turn = test::AxisRotation(Pi / 2, Vector3(1, 0, 0));
    file.AddFrame(0.0f, {{Quaternion(), Vector3(0, 1, 0)}, {Quaternion(), Vector3(5, 0, 0)}});
    file.AddFrame(1.0f, {{turn, Vector3(0, 1, 0)}, {Quaternion(), Vector3(5, 0, 0)}});
    SkinMeshAnimation* bend = Clip("bend", file);
    ASSERT_NE(bend, nullptr) << LogText();
    // Sets the channel directly instead of through PlayAnimation, so no fade is involved.
    // Advancing by 0.5 reaches the middle of the clip, an eighth of a turn for the spine.
    instance.GetChannelA()->SetAnimation(bend, 1.0f, 0.0f, 100000.0f);
    instance.GetChannelA()->Advance(0.5f);
    instance.Update(0.5f);
    EXPECT_TRUE(instance.IsChanged());

    // A root's world matrix is its local pose followed by the root matrix; a child's is its local
    // pose followed by its parent's world matrix, which is why parents have to be done first.
    const Matrix4 rootWorld = Translation(5, 0, 0) * SkinMeshInstance::GetRootMatrix();
    Matrix4 spineLocal = AboutX(Pi / 4);
    spineLocal.SetTranslation(Vector3(0, 1, 0));
    const Matrix4 spineWorld = spineLocal * rootWorld;
    EXPECT_TRUE(test::Near(instance.GetWorldMatrices()[0], rootWorld, KeyTolerance));
    EXPECT_TRUE(test::Near(instance.GetWorldMatrices()[1], spineWorld, KeyTolerance));
    // Skinning undoes the bind pose and then applies the world matrix. The translation by -1 is
    // the inverse of the root's bind position, and the -2 on the next line is that of the spine.
    EXPECT_TRUE(test::Near(instance.GetSkinningMatrices()[0], Translation(0, -1, 0) * rootWorld, KeyTolerance));
    EXPECT_TRUE(test::Near(instance.GetSkinningMatrices()[1], Translation(0, -2, 0) * spineWorld, KeyTolerance));
    // Without tracks the neck and the tail keep their bind pose relative to
    // their parents: they move as their parents' skinning moves them.
    EXPECT_TRUE(test::Near(instance.GetSkinningMatrices()[2], instance.GetSkinningMatrices()[1], KeyTolerance));
    // The tail is bound at (1, 1, 0) and the root at (0, 1, 0), so its local pose is (1, 0, 0).
    // Its offset (-1, -1, 0) followed by that is (0, -1, 0), the root's own offset, and so the two
    // skinning matrices agree.
    EXPECT_TRUE(test::Near(instance.GetSkinningMatrices()[3], instance.GetSkinningMatrices()[0], KeyTolerance));
}

TEST_F(SkeletalAnimationTest, AClipOfOneFrameHoldsItsPose)
{
    SkinMeshAnimationFile file;
    file.tracks = {"Bip01"};
    file.AddFrame(0.5f, {{Quaternion(), Vector3(3, 0, 0)}});
    SkinMeshAnimation* pose = Clip("pose", file);
    ASSERT_NE(pose, nullptr) << LogText();
    SkinMeshInstance instance(false);
    instance.Setup(Skeleton({"Bip01"}, {-1}));
    instance.PlayAnimation(pose, 1.0f);
    // The steps add up to times before and after the single frame at 0.5, with wraps in between;
    // the pose must be the same at each.
    for (float step : {0.0f, 0.2f, 0.7f, 5.0f})
    {
        instance.AdvanceChannels(step);
        instance.Update(step);
        const Matrix4 held = Translation(3, 0, 0) * SkinMeshInstance::GetRootMatrix();
        EXPECT_TRUE(test::Near(instance.GetWorldMatrices()[0], held)) << step;
    }
}

TEST_F(SkeletalAnimationTest, MalformedLinksLeaveNoSkeleton)
{
    ModelMesh outside = Skeleton({"Bip01", "Bip01_Spine"}, {-1, 0});
    // The parent is a link index, and 7 lies outside the two links there are.
    outside.linkParents[1] = 7;
    // The second link has no parent either, so the skeleton would have two roots.
    ModelMesh orphan = Skeleton({"Bip01", "Bip01_Spine"}, {-1, -1});
    ModelMesh missing = Skeleton({"Bip01", "Bip01_Spine"}, {-1, 0});
    // The list of linked bones is now one shorter than the list of parents.
    missing.linkBones.pop_back();
    for (const ModelMesh* mesh : {&outside, &orphan, &missing})
    {
        SkinMeshInstance instance(false);
        instance.Setup(*mesh);
        // A bad link refuses the whole skeleton; the good bones are not kept, so nobody works with
        // half a hierarchy.
        EXPECT_EQ(instance.GetBoneCount(), 0);
        EXPECT_TRUE(instance.GetSkinningMatrices().empty());
    }
}

// A neck, a head and a bone below it, all at the origin: after set-up the
// head's world matrix is the identity, so the look target is in the head's
// own space, where the angles come from (-y, x, z). Looking is on.
std::unique_ptr<SkinMeshInstance> HeadSkeleton()
{
    auto instance = std::make_unique<SkinMeshInstance>(false);
    // The neck is the root here, so the head has a parent to turn against. The third bone hangs
    // below the head to show that the turn is not passed on to it.
    instance->Setup(Skeleton({"Bip01_Neck", "Bip01_Head", "Bip01_HeadNub"}, {-1, 0, 1}));
    instance->SetLookAtTarget(true);
    return instance;
}

// A target at distance in the direction of those angles.
Vector3 Target(float pitch, float yaw, float distance = 10.0f)
{
    // Straight ahead is +z, with pitch along -x and yaw along -y. Target(0, 30 * Degree) is about
    // (0, -5, 8.66), at distance 10.
    const float horizontal = distance * std::cos(pitch);
    return Vector3(-distance * std::sin(pitch), -horizontal * std::sin(yaw), horizontal * std::cos(yaw));
}

TEST(HeadLookTest, TheHeadTurnsWithinItsLimitsAndItsRate)
{
    const std::unique_ptr<SkinMeshInstance> skeleton = HeadSkeleton();
    EXPECT_EQ(skeleton->GetHeadBone(), 1);
    EXPECT_EQ(skeleton->GetHeadParent(), 0);
    EXPECT_TRUE(skeleton->IsHeadLookAvailable());

    struct Case
    {
        const char* what;
        Vector3 start; // head angles before
        bool looking;
        Vector3 target;
        float seconds;
        Vector3 expected; // pitch, yaw, roll after
    };
    // 120 degrees a second in radians, over a tenth of a second: 12 degrees.
    const float step = 2.0943952f * 0.1f;
    // With a full second the rate allows 120 degrees, so the limits decide: 70 to either side and
    // 35 up, where up is a negative pitch. With 0.1 seconds the rate decides, and 30 degrees falls
    // to 18 on the way back to neutral. Too near a target holds the angles even for a whole
    // second. From 10 degrees a step of 12 ends at 0 and does not overshoot.
    const Case cases[] = {
        {"within the limits", {}, true, Target(-20 * Degree, 30 * Degree), 1.0f, {-20 * Degree, 30 * Degree, 0}},
        {"80 degrees to the side", {}, true, Target(0, 80 * Degree), 1.0f, {0, 70 * Degree, 0}},
        {"80 degrees to the other side", {}, true, Target(0, -80 * Degree), 1.0f, {0, -70 * Degree, 0}},
        {"50 degrees up", {}, true, Target(-50 * Degree, 0), 1.0f, {-35 * Degree, 0, 0}},
        {"at most 120 degrees a second", {}, true, Target(0, 80 * Degree), 0.1f, {0, step, 0}},
        {"behind: back to neutral", {0, 30 * Degree, 0}, true, Target(0, 150 * Degree), 0.1f,
         {0, 30 * Degree - step, 0}},
        {"farther than 500 units", {0, 30 * Degree, 0}, true, Target(0, 30 * Degree, 501.0f), 0.1f,
         {0, 30 * Degree - step, 0}},
        {"too near for a direction", {0, 30 * Degree, 0}, true, Vector3(0.001f, 0, 0.001f), 1.0f,
         {0, 30 * Degree, 0}},
        {"looking off", {0, 30 * Degree, 0}, false, Target(0, 30 * Degree), 0.1f, {0, 30 * Degree - step, 0}},
        {"looking off, the last step", {0, 10 * Degree, 0}, false, {}, 0.1f, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The start angles by a turn of their own, from neutral.
        const std::unique_ptr<SkinMeshInstance> fresh = HeadSkeleton();
        SkinMeshInstance& head = *fresh;
        if (c.start.LengthSquared() > 0)
        {
            // The start is reached by a real turn, so it has to lie within the limits. Ten seconds
            // allow far more than is needed, so one call is enough, and the assertion makes sure
            // of it.
            head.SetLookTarget(Target(c.start.x, c.start.y));
            head.UpdateHeadLook(10.0f);
            ASSERT_TRUE(test::Near(head.GetHeadAngles(), c.start, 1e-5f));
        }
        // Set after the start turn, which needs looking to be on. Most cases with looking off
        // still get a valid target, to show that it is ignored.
        head.SetLookAtTarget(c.looking);
        head.SetLookTarget(c.target);
        head.UpdateHeadLook(c.seconds);
        EXPECT_TRUE(test::Near(head.GetHeadAngles(), c.expected, 1e-5f));
    }
}

TEST(HeadLookTest, OnlyTheHeadsSkinningMatrixTakesTheTurn)
{
    const std::unique_ptr<SkinMeshInstance> skeleton = HeadSkeleton();
    SkinMeshInstance& instance = *skeleton;
    instance.SetLookTarget(Target(0, 80 * Degree));
    instance.UpdateHeadLook(1.0f);
    // The turn about the head's x axis by the yaw (the bones' own axes),
    // then the parent's pose: the rest matrix.
    EXPECT_TRUE(test::Near(instance.GetSkinningMatrices()[1], AboutX(70 * Degree) * SkinMeshInstance::GetRestMatrix()));
    EXPECT_TRUE(test::Near(instance.GetSkinningMatrices()[0], SkinMeshInstance::GetRestMatrix()));
    EXPECT_TRUE(test::Near(instance.GetSkinningMatrices()[2], SkinMeshInstance::GetRestMatrix()))
        << "the bone below the head keeps its pose";
    // The turn goes into the skinning matrix and not the world matrix. As the angles are measured
    // in the head's own space, a turned world matrix would change what the next call measures for
    // the same target.
    EXPECT_TRUE(test::Near(instance.GetWorldMatrices()[1], Matrix4()));

    // Back at neutral nothing is touched any more.
    instance.SetLookAtTarget(false);
    instance.UpdateHeadLook(10.0f);
    EXPECT_TRUE(test::Near(instance.GetHeadAngles(), Vector3()));
    instance.ClearChanged();
    // At neutral with looking off the skeleton is not marked as changed, so an idle head does not
    // cause its model to be skinned again.
    instance.UpdateHeadLook(1.0f);
    EXPECT_FALSE(instance.IsChanged());
}

TEST_F(SkeletalAnimationTest, TheHeadHeightIsTheHeadsBindHeight)
{
    SkinMeshInstance withHead(false);
    // The height is the y of the head's bind position; x and z are not 0, so taking another axis
    // or the distance would show.
    withHead.Setup(Skeleton({"Bip01", "Bip01_Head"}, {-1, 0}, {Vector3(0, 0, 0), Vector3(1, 64.5f, 2)}));
    EXPECT_EQ(withHead.GetHeadHeight(), 64.5f);
    // A head that is the root has no parent to turn against.
    SkinMeshInstance rootHead(false);
    rootHead.Setup(Skeleton({"Bip01_Head"}, {-1}));
    EXPECT_EQ(rootHead.GetHeadBone(), 0);
    EXPECT_FALSE(rootHead.IsHeadLookAvailable());
}

SkinVertex Skin(const Vector3& position, const Vector3& normal, std::vector<std::pair<int32_t, float>> influences)
{
    SkinVertex vertex;
    vertex.position = position;
    vertex.normal = normal;
    // Taken from the position so that each vertex has its own pair, which shows below whether the
    // coordinates are copied through to the right vertex.
    vertex.texCoord0 = Vector2(position.x, position.y);
    for (size_t m = 0; m < 4; ++m)
    {
        // Slots beyond the influences hold what no loop may read.
        vertex.boneIndices[m] = m < influences.size() ? influences[m].first : 1000;
        // One slot too many would show: its index lies far outside the palette of four, and its
        // weight of 7 would swamp the sum.
        vertex.weights[m] = m < influences.size() ? influences[m].second : 7.0f;
    }
    return vertex;
}

TEST(SkinVerticesTest, EachInfluenceCountSumsItsWeightedBonesAsStored)
{
    Matrix4 palette[4];
    palette[0].Translation(Vector3(1, 0, 0));
    palette[1].Scaling(Vector3(2, 2, 2));
    palette[2].RotationZ(Pi / 2);
    palette[3].Translation(Vector3(0, 0, 5));
    // The vertices are in order of influence count, as the loops expect. Traced for the second:
    // (1, 1, 1) scales to (2, 2, 2) and moves to (1, 1, 6), half of each giving (1.5, 1.5, 4). Its
    // normal doubles under the scale and ignores the translation, so it comes to 1.5 and is not
    // brought back to length 1.
    const std::vector<SkinVertex> vertices = {
        Skin({1, 2, 3}, {0, 0, 1}, {{0, 0.5f}}),
        Skin({1, 1, 1}, {1, 0, 0}, {{1, 0.5f}, {3, 0.5f}}),
        Skin({1, 0, 0}, {0, 1, 0}, {{0, 0.2f}, {1, 0.3f}, {2, 0.5f}}),
        Skin({0, 1, 0}, {0, 0, 1}, {{3, 0.1f}, {2, 0.2f}, {1, 0.3f}, {0, 0.3f}}),
    };
    // How many vertices have one, two, three and four influences, in that order. Their sum is the
    // number of vertices read and written.
    const uint32_t counts[4] = {1, 1, 1, 1};
    // Each vertex is written as 32 bytes: position, normal and one pair of texture coordinates.
    // The 4 bytes after them are a guard whose fill value must survive.
    std::vector<uint8_t> out(4 * 32 + 4, 0xEE);
    SkinVertices(vertices.data(), counts, palette, out.data());

    // By hand: a single weight of 0.5 is not renormalised; the four weights
    // of the last vertex add up to 0.9 and stay so.
    const float expected[4][8] = {
        {1.0f, 1.0f, 1.5f, 0, 0, 0.5f, 1, 2},
        {1.5f, 1.5f, 4.0f, 1.5f, 0, 0, 1, 1},
        {1.0f, 0.5f, 0.0f, -0.5f, 0.8f, 0, 1, 0},
        {0.1f, 1.0f, 0.5f, 0, 0, 1.2f, 0, 1},
    };
    for (size_t v = 0; v < 4; ++v)
    {
        float written[8];
        std::memcpy(written, out.data() + 32 * v, sizeof(written));
        EXPECT_TRUE(test::ElementsNear(written, expected[v], 8, 1e-6f)) << (v + 1) << " influences";
    }
    EXPECT_EQ(out[128], 0xEE) << "nothing after the last vertex";
}

// A skinned model of the one skinned format: two quads, one on each bone.
test::TestModel SkinnedModel(bool textured = true)
{
    test::TestModel model;
    model.normals = true;
    // The number of texture sets decides whether the model has the format that gets skinned; with
    // none it loads but keeps its bind pose.
    model.textureSets = textured ? 1 : 0;
    model.influences = 4;
    for (int quad = 0; quad < 2; ++quad)
    {
        const float x = static_cast<float>(quad);
        for (const auto& [dy, dz] : {std::pair{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}})
        {
            MeshVertex vertex = test::TestVertex(x, dy, dz);
            vertex.normal = Vector3(1, 0, 0);
            // Each quad follows one bone with full weight, so it moves rigidly and its expected
            // position needs no blending.
            vertex.boneIndices[0] = static_cast<uint8_t>(quad);
            vertex.weights[0] = 1.0f;
            model.vertices.push_back(vertex);
        }
        const auto first = static_cast<uint32_t>(4 * quad);
        for (uint32_t index : {0u, 1u, 2u, 0u, 2u, 3u})
            model.indices.push_back(first + index);
    }
    // The 8 vertices and 4 triangles are the totals of both quads and have to follow if the loop
    // above changes.
    model.subsets.push_back({"Body", 0, 0, 8, 0, 4});
    test::TestModel::Bone root;
    root.name = "Bip01";
    test::TestModel::Bone spine;
    spine.name = "Bip01_Spine";
    spine.linkBone = 1;
    spine.linkParent = 0;
    model.bones = {root, spine};
    return model;
}

TEST_F(SkeletalAnimationTest, ASkinnedModelIsPosedAndReskinnedThroughItsUpdate)
{
    test::WriteBinary("Models/body.model", test::WriteModelImage(SkinnedModel()));
    Model* body = ModelContainer::GetInstance()->GetModel(String("body"), 0);
    ASSERT_NE(body, nullptr) << LogText();
    models.push_back(body);
    SkinMeshInstance* skeleton = body->GetSkinInstance();
    ASSERT_NE(skeleton, nullptr);
    EXPECT_FALSE(skeleton->IsWithoutChannels());
    EXPECT_EQ(skeleton->GetBoneCount(), 2);

    SkinMeshAnimationFile file;
    file.tracks = {"Bip01", "Bip01_Spine"};
    file.AddFrame(0.0f, {{Quaternion(), Vector3(0, 0, 0)}, {}});
    file.AddFrame(2.0f, {{Quaternion(), Vector3(0, 4, 0)}, {test::AxisRotation(Pi, Vector3(1, 0, 0)), {}}});
    SkinMeshAnimation* rise = Clip("rise", file);
    ASSERT_NE(rise, nullptr) << LogText();
    skeleton->PlayAnimation(rise, 1.0f);
    // Moves the clip to its middle. UpdateAnimation takes the seconds too but does not advance the
    // channels again, or the pose below would be that of 2.0.
    skeleton->AdvanceChannels(1.0f);
    body->UpdateAnimation(1.0f);
    EXPECT_FALSE(skeleton->IsChanged()) << "the skinning took the change";

    // Halfway: the root up by 2, the spine a quarter turn about x; both then
    // through the root matrix, (x, y, z) -> (-z, y, x).
    const std::vector<uint8_t>& copy = body->GetVertexCopy();
    ASSERT_EQ(copy.size(), 8u * 32u);
    const auto position = [&](size_t v) {
        float xyz[3];
        std::memcpy(xyz, copy.data() + 32 * v, sizeof(xyz));
        return Vector3(xyz[0], xyz[1], xyz[2]);
    };
    // The spine turns first, then the root's rise of 2 and the root matrix apply. A spine vertex
    // at (1, 1, 0) turns to (1, 0, 1) and ends at (-1, 2, 1).
    const auto pose = [](const Vector3& p, bool spine) {
        const Vector3 turned = spine ? Vector3(p.x, -p.z, p.y) : p;
        return Vector3(-turned.z, turned.y + 2.0f, turned.x);
    };
    // The expected positions start from the model's own bind vertices, index by index, so the
    // check does not depend on the order in which the file listed them.
    const std::vector<SkinVertex>& bind = body->GetSkinVertices();
    for (size_t v = 0; v < 8; ++v)
        EXPECT_TRUE(test::Near(position(v), pose(bind[v].position, bind[v].boneIndices[0] == 1), KeyTolerance)) << v;

    // What the copy holds is what the device draws.
    auto* device = static_cast<D3DVertexBuffer*>(body->GetVertexBuffer());
    void* data = nullptr;
    // The pointer is good until the unlock, so the comparison has to come before it.
    ASSERT_EQ(Device().LockVertexBuffer(device->GetDeviceBuffer(), 0, 0, &data, DeviceLock::ReadOnly),
              DeviceResult::Ok);
    EXPECT_EQ(std::memcmp(data, copy.data(), copy.size()), 0);
    Device().UnlockVertexBuffer(device->GetDeviceBuffer());

    // A level of detail of the same file borrows the channels for its update.
    Model* level = ModelContainer::GetInstance()->GetModel(String("body"), Model::LevelOfDetailFlag);
    ASSERT_NE(level, nullptr) << LogText();
    models.push_back(level);
    SkinMeshInstance* levelSkeleton = level->GetSkinInstance();
    ASSERT_NE(levelSkeleton, nullptr);
    EXPECT_TRUE(levelSkeleton->IsWithoutChannels());
    EXPECT_EQ(levelSkeleton->GetChannelA(), nullptr);
    // Borrowing works one way: a skeleton with channels of its own is refused when it asks one
    // that has none.
    EXPECT_FALSE(skeleton->BorrowChannels(*levelSkeleton));
    ASSERT_TRUE(levelSkeleton->BorrowChannels(*skeleton));
    // A step of 0 poses the level at the time where the lent channels stand, so its vertices must
    // equal the first model's byte for byte. The loan lasts from BorrowChannels to ReturnChannels,
    // and the update has to fall in between.
    level->UpdateAnimation(0.0f);
    levelSkeleton->ReturnChannels();
    EXPECT_EQ(levelSkeleton->GetChannelA(), nullptr);
    EXPECT_EQ(level->GetVertexCopy(), copy);
}

TEST_F(SkeletalAnimationTest, ASkinnedModelOfAnotherFormatKeepsItsBindPose)
{
    test::WriteBinary("Models/plain.model", test::WriteModelImage(SkinnedModel(false)));
    Model* plain = ModelContainer::GetInstance()->GetModel(String("plain"), 0);
    ASSERT_NE(plain, nullptr) << LogText();
    models.push_back(plain);
    SkinMeshAnimation* pose = Clip("lift", Timed({0.0f, 1.0f}, {"Bip01"}));
    ASSERT_NE(pose, nullptr);
    // A copy by value, since a reference to the model's bytes would follow the update and the
    // comparison would then prove nothing.
    const std::vector<uint8_t> before = plain->GetVertexCopy();
    plain->GetSkinInstance()->PlayAnimation(pose, 1.0f);
    plain->UpdateAnimation(0.5f);
    EXPECT_EQ(plain->GetVertexCopy(), before);
}

} // namespace
} // namespace velmar
