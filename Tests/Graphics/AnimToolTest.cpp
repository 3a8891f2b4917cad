// The animation tool: quillon-anim run as built on a description, and what
// it writes read back through the engine's own readers (a skinned model
// posed by its clip at a key, a vertex animation sampled between two keys);
// its refusals of bad descriptions; and the sample pack's animated content,
// loaded from the pack the build made.
#include "AnimTool/AnimBuilder.h"

#include "Foundation/PackFileSystem.h"
#include "Graphics/AnimationChannel.h"
#include "Graphics/Model.h"
#include "Graphics/ModelContainer.h"
#include "Graphics/SkinMeshAnimation.h"
#include "Graphics/SkinMeshAnimationContainer.h"
#include "Graphics/SkinMeshInstance.h"
#include "Graphics/VertexAnimation.h"
#include "GraphicsTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace velmar
{
namespace
{

// An absolute margin for each component, used for both matrices and vertices.
constexpr float Tolerance = 1e-3f;

// Two bones, the spine turned in its bind pose; a clip of three frames; a
// strip of two vertices rising between the two frames of a vertex animation.
const char* const Description = R"(# a test figure
Model figure
Material Skin
Bone Bip01 - 0 10 0
Bone Bip01_Spine Bip01 0 20 0   0 0 1 90   // turned a quarter about z
Vertex 0 10 0  0 0 1  0 0  Bip01 1
Vertex 0 20 0  0 0 1  1 0  Bip01 0.5 Bip01_Spine 0.5
Vertex 1 30 0  0 0 1  1 1  Bip01_Spine 1
Triangle 0 1 2

Clip figure_bow
LoopFrame
Frame 0
Key Bip01 0 10 0
Key Bip01_Spine 0 10 0
Frame 1
Key Bip01_Spine 0 12 0  1 0 0 30
Key Bip01 1 11 0  0 1 0 45
Frame 2
Key Bip01 0 10 0
Key Bip01_Spine 0 10 0

VertexAnimation Props/rise
Mesh strip
End PingPong
Frame 0
Vertex 0 0 0  0 0 1  0 0
Vertex 1 0 0  0 0 1  1 0
Vertex 1 1 0  0 0 1  1 1
Frame 0.5
Vertex 0 2 0  0 0 1  0 1
Vertex 1 2 0  0 0 1  1 1
Vertex 1 3 4  0 0 1  1 1
Triangle 0 1 2
)";

// Takes its values in the order of a Bone or Key line: position, axis, angle in degrees. 90
// degrees become about 1.5708 radians, and 0 degrees leave a pure translation.
Matrix4 Pose(float x, float y, float z, const Vector3& axis, float degrees)
{
    Quaternion rotation;
    rotation.FromAxisAngle(degrees * 3.14159265f / 180.0f, axis);
    Matrix4 matrix;
    rotation.ToMatrix4(matrix);
    matrix.SetTranslation(Vector3(x, y, z));
    return matrix;
}

bool NearMatrix(const Matrix4& a, const Matrix4& b)
{
    for (int i = 0; i < 16; ++i)
    {
        if (std::fabs(a.m[i] - b.m[i]) > Tolerance)
            return false;
    }
    return true;
}

// Spells out a matrix for failure messages, where NearMatrix gives only true or false.
std::string Text(const Matrix4& matrix)
{
    std::string text;
    for (float value : matrix.m)
        text += std::to_string(value) + " ";
    return text;
}

class AnimToolTest : public test::GraphicsTest
{
protected:
    // A fatal failure here makes GoogleTest skip the test body but still call TearDown, which then
    // finds both lists empty.
    void SetUp() override { ASSERT_TRUE(StartDevice()); }

    // Runs even when an assertion left the body early, so tests never release what they took
    // through TakeModel and TakeClip.
    void TearDown() override
    {
        for (SkinMeshAnimation* clip : clips)
            SkinMeshAnimationContainer::GetInstance()->Release(clip);
        for (Model* model : models)
            ModelContainer::GetInstance()->Release(model);
    }

    // Runs the tool; its standard error, and its exit code through status.
    static std::string Run(const std::string& arguments, int& status)
    {
        // QUILLON_BIN overrides where the tool is looked for. Without it the folder of the running
        // test program is used, read from the /proc link, which ties this to Linux.
        const char* bin = std::getenv("QUILLON_BIN");
        const std::string tools = bin != nullptr
                                      ? std::string(bin)
                                      : std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
        // popen passes on standard output only, so standard error is merged into it; the refusals
        // the tests look for would be lost otherwise.
        const std::string command = tools + "/quillon-anim " + arguments + " 2>&1";
        std::string output;
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr)
        {
            status = -1;
            return output;
        }
        char chunk[256];
        // Reads until fread returns 0. Closing the pipe earlier could stop the tool in the middle
        // of its output.
        while (size_t n = std::fread(chunk, 1, sizeof(chunk), pipe))
            output.append(chunk, n);
        const int raw = pclose(pipe);
        // pclose returns a wait status, not the exit code: on Linux an exit code of 1 arrives as
        // 256 and is unpacked to 1 here. An end other than a normal exit gives -1.
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return output;
    }

    // Hands out a model and notes it for TearDown. A null result is passed on unrecorded, so that
    // the test can assert on it and show the log.
    Model* TakeModel(const char* name)
    {
        Model* model = ModelContainer::GetInstance()->GetModel(String(name), 0);
        if (model != nullptr)
            models.push_back(model);
        return model;
    }

    SkinMeshAnimation* TakeClip(const char* name)
    {
        SkinMeshAnimation* clip = SkinMeshAnimationContainer::GetInstance()->GetAnimation(String(name));
        if (clip != nullptr)
            clips.push_back(clip);
        return clip;
    }

    std::vector<Model*> models;
    // Kept in the order taken; the sample pack test relies on it when it plays clips[0] and
    // clips[1].
    std::vector<SkinMeshAnimation*> clips;
};

TEST_F(AnimToolTest, ASkinnedModelAndItsClipPoseTheBonesTheDescriptionGives)
{
    test::WriteTextFile("figure.txt", Description);
    int status = -1;
    // With "." as the output folder the files land where the engine's containers find them by bare
    // name.
    const std::string output = Run("figure.txt .", status);
    ASSERT_EQ(status, 0) << output;

    Model* figure = TakeModel("figure");
    ASSERT_NE(figure, nullptr) << LogText();
    SkinMeshInstance* skeleton = figure->GetSkinInstance();
    ASSERT_NE(skeleton, nullptr);
    ASSERT_EQ(skeleton->GetBoneCount(), 2);
    // The skeleton numbers its bones as the description does, while these indices place them in
    // the engine's own bone table; the two need not agree.
    EXPECT_EQ(skeleton->GetTableIndices(), (std::vector<int32_t>{0, GetBoneNameIndex("Bip01_Spine")}));

    // The offset matrices are the inverses of the bind poses.
    const Matrix4 rootBind = Pose(0, 10, 0, Vector3(0, 0, 1), 0);
    // Bind poses are given in model space, but a clip's keys are relative to the parent. The spine
    // is therefore at 20 here and at 10 in its first key, above a root that is itself at 10.
    const Matrix4 spineBind = Pose(0, 20, 0, Vector3(0, 0, 1), 90);
    EXPECT_TRUE(NearMatrix(skeleton->GetOffsetMatrices()[0] * rootBind, Matrix4()));
    EXPECT_TRUE(NearMatrix(skeleton->GetOffsetMatrices()[1] * spineBind, Matrix4()))
        << Text(skeleton->GetOffsetMatrices()[1] * spineBind);

    SkinMeshAnimation* bow = TakeClip("figure_bow");
    ASSERT_NE(bow, nullptr) << LogText();
    EXPECT_EQ(bow->GetFrameCount(), 3u);
    EXPECT_TRUE(bow->HasLoopFrame());
    // Frame 1 lists its keys in the reverse order, so tracks have to follow the bones' names and
    // not the position of a key within its frame.
    EXPECT_EQ(bow->GetTrackOfTableBone(0), 0);
    EXPECT_EQ(bow->GetTrackOfTableBone(GetBoneNameIndex("Bip01_Spine")), 1);

    // At the middle key exactly: each bone's key, through its parent (the
    // root through the engine's root matrix), after its offset.
    skeleton->PlayAnimation(bow, 1.0f);
    // The order counts: PlayAnimation sets the clip, this moves its time, and UpdateAnimation then
    // computes the skinning matrices that are read below.
    skeleton->AdvanceChannels(1.0f);
    figure->UpdateAnimation(1.0f);
    // The frame at 1 s is key 1, so a time of 1.0 falls on it and no blend with a neighbouring key
    // enters the result.
    ASSERT_EQ(skeleton->GetChannelA()->GetKey(), 1);
    const Matrix4 rootWorld = Pose(1, 11, 0, Vector3(0, 1, 0), 45) * SkinMeshInstance::GetRootMatrix();
    // The bone's own transform stands on the left and its parent's on the right, so the spine is
    // turned by 30 degrees in the root's space and then carried along by the root's 45.
    const Matrix4 spineWorld = Pose(0, 12, 0, Vector3(1, 0, 0), 30) * rootWorld;
    // The rotations are stored in 16 bits, so the tolerance is the store's.
    const std::vector<Matrix4>& skinning = skeleton->GetSkinningMatrices();
    EXPECT_TRUE(NearMatrix(skinning[0], skeleton->GetOffsetMatrices()[0] * rootWorld)) << Text(skinning[0]);
    EXPECT_TRUE(NearMatrix(skinning[1], skeleton->GetOffsetMatrices()[1] * spineWorld)) << Text(skinning[1]);
    EXPECT_FALSE(LogHas("Error")) << LogText();
}

TEST_F(AnimToolTest, AVertexAnimationSamplesBetweenItsKeysOnTheMeshWrittenWithIt)
{
    test::WriteTextFile("figure.txt", Description);
    int status = -1;
    const std::string output = Run("figure.txt out", status);
    ASSERT_EQ(status, 0) << output;

    // The folder in the name "Props/rise" is kept below the output folder, and the extension is
    // added.
    VertexAnimation rise(String("out/Props/rise.vertanim"));
    EXPECT_EQ(rise.GetFrameCount(), 2u);
    // Vertices are counted for one frame, three here, not the six of both frames together.
    EXPECT_EQ(rise.GetVertexCount(), 3u);
    EXPECT_EQ(rise.GetLayout(), 7);
    EXPECT_EQ(rise.GetEndMode(), VertexAnimation::PingPong);

    // The tool put the mesh in out/Models, but a model is asked for by its bare name, so the
    // folder is moved to where that lookup finds it.
    std::filesystem::rename("out/Models", "Models");
    Model* strip = TakeModel("strip");
    ASSERT_NE(strip, nullptr) << LogText();
    ASSERT_NE(strip->GetVertexBuffer(), nullptr);
    EXPECT_TRUE(rise.Fits(*strip->GetVertexBuffer()));
    VertexAnimation::State state = rise.StartState(*strip->GetVertexBuffer());

    // A quarter of a second: halfway from the first key to the second.
    rise.Advance(state, 0.25f);
    // Eight floats for each vertex, in the order of a Vertex line: position, normal, texture
    // coordinates.
    float vertices[3][8] = {};
    rise.Interpolate(state, vertices);
    // The keys are at 0 and 0.5 s, so 0.25 s gives the mean of both. The third vertex goes from
    // (1, 1, 0) to (1, 3, 4) and is expected at (1, 2, 2); the first one's last coordinate goes
    // from 0 to 1 and is expected at 0.5.
    const float expected[3][8] = {
        {0, 1, 0, 0, 0, 1, 0, 0.5f}, {1, 1, 0, 0, 0, 1, 1, 0.5f}, {1, 2, 2, 0, 0, 1, 1, 1}};
    for (int v = 0; v < 3; ++v)
    {
        for (int k = 0; k < 8; ++k)
            EXPECT_NEAR(vertices[v][k], expected[v][k], Tolerance) << "vertex " << v << " component " << k;
    }
}

TEST_F(AnimToolTest, ABadDescriptionNamesItsLineAndWritesNothing)
{
    const struct
    {
        const char* name;
        const char* text;
        // A part of the expected output, not all of it. Line numbers count within the case's own
        // text and are shifted in the loop when a sound section goes in front.
        const char* message;
    } cases[] = {
        {"outside a section", "Bone Bip01 - 0 0 0\n", "line 1: 'Bone' before any Model"},
        {"not a table bone", "Model m\n\nBone Tail - 0 0 0\n", "line 3: 'Tail' is not a name of the bone table"},
        {"a second root", "Model m\nBone Bip01 - 0 0 0\nBone Bip01_Spine - 0 0 0\n", "line 3: only the first bone"},
        {"an unknown parent", "Model m\nBone Bip01 - 0 0 0\nBone Bip01_Spine Bip01_Head 0 0 0\n",
         "line 3: parent 'Bip01_Head' is not a bone given before"},
        {"a bad number", "Model m\nBone Bip01 - 0 1x 0\n", "line 2: Bone '1x' is not a number"},
        {"no influence", "Model m\nBone Bip01 - 0 0 0\nVertex 0 0 0 0 0 1 0 0\n",
         "line 3: a vertex of a model with bones takes one to four"},
        {"five influences",
         "Model m\nBone Bip01 - 0 0 0\nVertex 0 0 0 0 0 1 0 0 Bip01 1 Bip01 1 Bip01 1 Bip01 1 Bip01 1\n",
         "line 3: Vertex takes eight numbers and up to four"},
        {"a corner not given", "Model m\nVertex 0 0 0 0 0 1 0 0\nTriangle 0 0 1\n",
         "line 3: '1' is not the number of a vertex"},
        {"a model without triangles", "Model m\nVertex 0 0 0 0 0 1 0 0\n", "line 1: model 'm' has no Triangle"},
        {"an escaping name", "Clip ../x\n", "line 1: Clip takes one name"},
        {"a rooted name", "Model /tmp/x\n", "line 1: Model takes one name"},
        {"times not rising", "Clip c\nFrame 1\nKey Bip01 0 0 0\nFrame 1\n",
         "line 4: a frame's time must be later"},
        {"a frame missing a key", "Clip c\nFrame 0\nKey Bip01 0 0 0\nKey Bip01_Head 0 0 0\nFrame 1\nKey Bip01 0 0 0\n",
         "line 1: the frame at 1 s has no key for 'Bip01_Head'"},
        {"a new track later", "Clip c\nFrame 0\nKey Bip01 0 0 0\nFrame 1\nKey Bip01_Head 0 0 0\n",
         "line 5: bone 'Bip01_Head' has no key in the first frame"},
        {"a turn without an axis", "Clip c\nFrame 0\nKey Bip01 0 0 0 0 0 0 90\n", "line 3: Key the turn's axis"},
        {"one frame", "VertexAnimation v\nFrame 0\nVertex 0 0 0 0 0 1 0 0\n",
         "line 1: vertex animation 'v' needs at least two frames"},
        {"frames of other sizes",
         "VertexAnimation v\nFrame 0\nVertex 0 0 0 0 0 1 0 0\nFrame 1\nVertex 0 0 0 0 0 1 0 0\n"
         "Vertex 0 0 0 0 0 1 0 0\n",
         "line 1: every frame of vertex animation 'v' needs as many vertices"},
        {"a loop ending at 0", "VertexAnimation v\nEnd Loop\nFrame -1\nVertex 0 0 0 0 0 1 0 0\nFrame 0\n"
                               "Vertex 0 0 0 0 0 1 0 0\n",
         "line 1: a looping vertex animation must end after 0 s"},
        {"an unknown end", "VertexAnimation v\nEnd Bounce\n", "line 2: End takes Clamp, Loop or PingPong"},
        {"an unknown statement", "Clip c\nSpeed 2\n", "line 2: unknown statement 'Speed' in a Clip"},
        {"an empty description", "# nothing\n", "no Model, Clip or VertexAnimation"},
    };
    for (const auto& c : cases)
    {
        // A sound section first, where one can stand: nothing at all is
        // written when a later one fails.
        const bool afterSound = std::strncmp(c.text, "Model", 5) == 0 || std::strncmp(c.text, "Clip", 4) == 0 ||
                                std::strncmp(c.text, "VertexAnimation", 15) == 0;
        // Three lines, which is the number added to the expected line below. The triangle uses the
        // same vertex for all its corners, the least that makes a model complete.
        const std::string sound = "Model good\nVertex 0 0 0 0 0 1 0 0\nTriangle 0 0 0\n";
        // Cases that start with a section keyword get the sound model in front. The stray Bone and
        // the description with only a comment must stand alone, as a model before them would
        // change what they test.
        test::WriteTextFile("bad.txt", (afterSound ? sound : std::string()) + c.text);
        // Clears what an earlier case may have left, so the check for the folder speaks for this
        // run only.
        std::filesystem::remove_all("out");
        int status = -1;
        const std::string output = Run("bad.txt out", status);
        EXPECT_EQ(status, 1) << c.name;
        // The sound section takes the first three lines.
        std::string message = c.message;
        if (afterSound && message.rfind("line ", 0) == 0)
        {
            const size_t end = message.find(':');
            message = "line " + std::to_string(std::stoi(message.substr(5, end - 5)) + 3) + message.substr(end);
        }
        EXPECT_NE(output.find("quillon-anim: bad.txt"), std::string::npos) << c.name << ": " << output;
        EXPECT_NE(output.find(message), std::string::npos) << c.name << ": " << output;
        // Not even the output folder may exist, so the whole description has to be checked before
        // anything is created.
        EXPECT_FALSE(std::filesystem::exists("out")) << c.name;
    }

    int status = -1;
    // Run fills status while this expression is evaluated, so the exit code is checked in a
    // statement of its own afterwards.
    EXPECT_NE(Run("missing.txt out", status).find("couldn't read missing.txt"), std::string::npos);
    EXPECT_EQ(status, 1);
    EXPECT_NE(Run("", status).find("usage: quillon-anim"), std::string::npos);
    EXPECT_EQ(status, 1);
}

// The pack the build made: the skinned character with its idle and walk
// clips, the flag with its mesh, each read from the pack alone without a
// warning or an error.
TEST_F(AnimToolTest, TheSamplePackHoldsTheCharacterItsTwoClipsAndTheFlag)
{
    std::filesystem::create_directories("PakFiles");
    // Must be in place before Initialise, which scans PakFiles for packs.
    std::filesystem::copy_file(QUILLON_DEMO_PAK, "PakFiles/demo.pak");
    // Local to the test body, so it is destroyed before TearDown releases the models and clips
    // loaded through it.
    PackFileSystem packs;
    ASSERT_TRUE(packs.Initialise()) << LogText();
    // From here on a loose file on disk cannot stand in for one that the pack lacks.
    files.SetPackOnly(true);

    Model* character = TakeModel("character");
    ASSERT_NE(character, nullptr) << LogText();
    SkinMeshInstance* skeleton = character->GetSkinInstance();
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->GetBoneCount(), 5);
    EXPECT_TRUE(skeleton->IsHeadLookAvailable());
    for (const char* name : {"character_idle", "character_walk"})
    {
        SkinMeshAnimation* clip = TakeClip(name);
        ASSERT_NE(clip, nullptr) << name << "\n" << LogText();
        // As many bones as the skeleton has, so the clip covers the whole figure.
        EXPECT_EQ(clip->GetBoneCount(), 5) << name;
        EXPECT_TRUE(clip->HasLoopFrame()) << name;
    }
    // The idle starts in the pose the skeleton shows before any clip, so
    // the figure neither jumps nor turns round when it starts.
    skeleton->PlayAnimation(clips[0], 1.0f);
    // A step of zero keeps the clip at its start, while the update still computes the matrices for
    // that pose.
    skeleton->AdvanceChannels(0.0f);
    character->UpdateAnimation(0.0f);
    for (int32_t bone = 0; bone < skeleton->GetBoneCount(); ++bone)
    {
        const Matrix4& skinning = skeleton->GetSkinningMatrices()[static_cast<size_t>(bone)];
        // In the bind pose a bone's offset and its world transform cancel out, which leaves the
        // same rest matrix for every bone. A bone turned or moved by the first key would differ.
        EXPECT_TRUE(NearMatrix(skinning, SkinMeshInstance::GetRestMatrix())) << bone << ": " << Text(skinning);
    }
    // Switches the same skeleton from one clip to the other. No pose is checked; what this adds is
    // that any complaint ends up in the log searched below.
    skeleton->PlayAnimation(clips[1], 1.0f);
    skeleton->AdvanceChannels(0.3f);
    character->UpdateAnimation(0.3f);

    VertexAnimation flag(String("Props/flag.vertanim"));
    EXPECT_EQ(flag.GetEndMode(), VertexAnimation::Loop);
    Model* mesh = TakeModel("flag");
    ASSERT_NE(mesh, nullptr) << LogText();
    ASSERT_NE(mesh->GetVertexBuffer(), nullptr);
    // Animation and mesh are separate files in the pack and must agree for the one to be played on
    // the other.
    EXPECT_TRUE(flag.Fits(*mesh->GetVertexBuffer()));

    EXPECT_FALSE(LogHas("Error")) << LogText();
    // Looked for with and without a capital, so either spelling in the log fails the test.
    EXPECT_FALSE(LogHas("Warning")) << LogText();
    EXPECT_FALSE(LogHas("warning")) << LogText();
}

} // namespace
} // namespace velmar
