// A skinned model in pixels on the OpenGL device: a ".model" with two bones
// is posed by the middle key frame of an ".anim" clip through the model's
// own update, drawn, and compared pixel by pixel with the silhouette that
// pose must have: the bar on the child bone turned a quarter turn, the
// square on the root where the root's key puts it, and nothing where the
// bar stands in the clip's first frame. It needs a display (make test runs
// it under Xvfb).
#include "Graphics/Model.h"

#include "Graphics/AnimationChannel.h"
#include "Graphics/ModelContainer.h"
#include "Graphics/RenderStateManager.h"
#include "Graphics/RenderTargetManager.h"
#include "Graphics/SkinMeshAnimation.h"
#include "Graphics/SkinMeshAnimationContainer.h"
#include "Graphics/SkinMeshInstance.h"
#include "GLPixelFixture.h"
#include "SkinMeshAnimationFile.h"
#include "TestModelFile.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmar
{
namespace
{

constexpr int Size = 64;
constexpr float Pi = 3.14159265f;

// A vertex of the model on one bone, in the y-z plane where the root matrix
// turns it to face the camera.
MeshVertex OnBone(float y, float z, uint8_t bone)
{
    MeshVertex vertex = test::TestVertex(0, y, z);
    vertex.normal = Vector3(-1, 0, 0);
    vertex.boneIndices[0] = bone;
    vertex.weights[0] = 1.0f;
    return vertex;
}

class SkeletalAnimationPixelTest : public test::GLPixelFixture
{
protected:
    SkeletalAnimationPixelTest() : GLPixelFixture(Size, Size) {}

    void SetUp() override
    {
        GLPixelFixture::SetUp();
        if (!Ready())
            return;
        // The root matrix takes (x, y, z) to (-z, y, x); the root's key moves
        // the skeleton 2 along x first, so the model stands at depth 2, where
        // the camera below sees x and y from -2 to 2, 16 pixels a unit. In
        // the pose of the middle key the child bone is a quarter turn about
        // x, (x, y, z) -> (x, -z, y), and the vertices below land, in order,
        // on the bottom-left, top-left, top-right and bottom-right corners of
        // the rectangles the test expects, clockwise towards the camera.
        test::TestModel model;
        model.normals = true;
        model.textureSets = 1;
        model.influences = 4;
        // The bar on the child bone: x -0.25 to 0.25, y -1.5 to 0 in the pose.
        model.vertices = {OnBone(0.25f, 1.5f, 1), OnBone(0.25f, 0, 1), OnBone(-0.25f, 0, 1), OnBone(-0.25f, 1.5f, 1)};
        // The square on the root: x and y 0.75 to 1.5.
        for (const MeshVertex& corner : {OnBone(0.75f, -0.75f, 0), OnBone(1.5f, -0.75f, 0), OnBone(1.5f, -1.5f, 0),
                                         OnBone(0.75f, -1.5f, 0)})
            model.vertices.push_back(corner);
        model.indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
        model.subsets.push_back({"Body", 0, 0, 8, 0, 4});
        test::TestModel::Bone root;
        root.name = "Bip01";
        test::TestModel::Bone spine;
        spine.name = "Bip01_Spine";
        spine.linkBone = 1;
        spine.linkParent = 0;
        model.bones = {root, spine};
        test::WriteBinary("Models/figure.model", test::WriteModelImage(model));
        test::WriteTextFile("Models/figure.mtrl", "Material \"Body\"\n{\n    Lit 0\n    Diffuse 0 1 0 1\n}\n");

        // Three keys a second apart: the child bone straight, a quarter turn,
        // half a turn.
        test::SkinMeshAnimationFile clip;
        clip.tracks = {"Bip01", "Bip01_Spine"};
        for (int key = 0; key < 3; ++key)
        {
            const float angle = static_cast<float>(key) * Pi / 2;
            clip.AddFrame(static_cast<float>(key), {{Quaternion(), Vector3(2, 0, 0)},
                                                    {test::AxisRotation(angle, Vector3(1, 0, 0)), Vector3()}});
        }
        test::WriteBinary("Animations/bend.anim", clip.Bytes());

        states = RenderStateManager::GetInstance();
        Matrix4 projection;
        projection.PerspectiveFov(1.5707964f, 1.0f, 1.0f, 100.0f);
        states->SetProjectionMatrix(projection);
        Matrix4 identity;
        states->SetViewMatrix(identity);
        states->SetWorldMatrix(identity);
    }

    void TearDown() override
    {
        if (figure != nullptr)
            ModelContainer::GetInstance()->Release(figure);
        if (bend != nullptr)
            SkinMeshAnimationContainer::GetInstance()->Release(bend);
        GLPixelFixture::TearDown();
    }

    RenderStateManager* states = nullptr;
    Model* figure = nullptr;
    SkinMeshAnimation* bend = nullptr;
};

TEST_F(SkeletalAnimationPixelTest, AModelPosedByAKeyFrameShowsThatPosesSilhouette)
{
    figure = ModelContainer::GetInstance()->GetModel(String("figure"), 0);
    ASSERT_NE(figure, nullptr) << LogText();
    bend = SkinMeshAnimationContainer::GetInstance()->GetAnimation(String("bend"));
    ASSERT_NE(bend, nullptr) << LogText();
    SkinMeshInstance* skeleton = figure->GetSkinInstance();
    ASSERT_NE(skeleton, nullptr);
    skeleton->PlayAnimation(bend, 1.0f);
    skeleton->AdvanceChannels(1.0f);
    ASSERT_EQ(skeleton->GetChannelA()->GetKey(), 1);
    ASSERT_EQ(skeleton->GetChannelA()->GetFraction(), 0.0f);
    figure->UpdateAnimation(1.0f);

    backBuffer->SetClearColour(0xFF000000);
    ASSERT_TRUE(RenderTargetManager::GetInstance()->BeginRender(nullptr));
    figure->Render();
    RenderTargetManager::GetInstance()->EndRender();
    const test::Picture picture = ReadBackBuffer();

    // The bar covers pixels 28 to 35 across and 32 to 55 down, the square 44
    // to 55 across and 8 to 19 down; a pixel on an edge depends on the
    // rasteriser and is not compared. In the first frame's pose the bar
    // would lie across 8 to 31 and 28 to 35 down, which must stay black.
    const auto inside = [](int x, int y, int left, int top, int right, int bottom) {
        return x >= left && x <= right && y >= top && y <= bottom;
    };
    const test::Rgb green = {0, 255, 0};
    const test::Rgb black = {0, 0, 0};
    int wrong = 0;
    int bar = 0;
    for (int y = 0; y < Size; ++y)
    {
        for (int x = 0; x < Size; ++x)
        {
            const bool in = inside(x, y, 29, 33, 34, 54) || inside(x, y, 45, 9, 54, 18);
            const bool out = !inside(x, y, 27, 31, 36, 56) && !inside(x, y, 43, 7, 56, 20);
            if (in && inside(x, y, 29, 33, 34, 54))
                ++bar;
            if ((in && !test::Near(picture.At(x, y), green, 2)) || (out && !test::Near(picture.At(x, y), black, 2)))
            {
                if (++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": "
                                  << test::Near(picture.At(x, y), in ? green : black, 2).message();
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(bar, 0);
}

} // namespace
} // namespace velmar
