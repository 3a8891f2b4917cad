// The render queue's passes on the OpenGL device: a lit model drawn in the
// ambient pass and then once per light, additively, reads back brighter
// where a directional light faces the surface than where it does not, and
// a point light stops at its range, and the lit picture comes back the same
// after the device was lost and reset. Needs a display (make test runs it
// under Xvfb).
#include "Graphics/RenderQueue.h"

#include "Graphics/Model.h"
#include "Graphics/ModelContainer.h"
#include "Graphics/RenderQueueEntry.h"
#include "Graphics/RenderStateManager.h"
#include "Graphics/RenderTargetManager.h"
#include "GLPixelFixture.h"
#include "TestMaterial.h"
#include "TestModelFile.h"

#include <gtest/gtest.h>

namespace velmar
{
namespace
{

constexpr int Size = 64;
constexpr int Tolerance = 4;

using test::Picture;
using test::TestModel;

MeshVertex Facing(float x, float y, float normalZ)
{
    MeshVertex vertex = test::TestVertex(x, y, 0);
    vertex.normal = Vector3(0, 0, normalZ);
    return vertex;
}

// Draws the panels model where it stands, in whichever pass is running.
class Panels : public RenderQueueEntry
{
public:
    void AddQueueReference() override { ++references; }
    void ReleaseQueueReference() override { --references; }
    void Render() override
    {
        RenderStateManager::GetInstance()->SetWorldMatrix(world);
        model->Render();
    }
    void RenderDebug() override {}
    bool IsMainLit() const override { return true; }

    Model* model = nullptr;
    Matrix4 world;
    int references = 1;
};

class LightingPixelTest : public test::GLPixelFixture
{
protected:
    LightingPixelTest() : GLPixelFixture(Size, Size) {}

    void SetUp() override
    {
        GLPixelFixture::SetUp();
        if (!Ready())
            return;
        // Two panels in the plane z = 4 (after the world matrix), y -1 to 1,
        // clockwise towards the camera: the left one from x -3 to -1 with its
        // normal towards the camera (-z), the right one from x 1 to 3 with
        // its normal away from it (+z) unless the test says otherwise.
        TestModel panels;
        panels.normals = true;
        panels.vertices = {Facing(-3, -1, -1), Facing(-3, 1, -1), Facing(-1, 1, -1), Facing(-1, -1, -1),
                           Facing(1, -1, rightNormal), Facing(1, 1, rightNormal), Facing(3, 1, rightNormal),
                           Facing(3, -1, rightNormal)};
        panels.indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
        panels.subsets = {{"Grey", 0, 0, 8, 0, 4}};
        test::WriteBinary("Models/panels.model", test::WriteModelImage(panels));
        test::WriteTextFile("Models/panels.mtrl", "Material \"Grey\"\n{\n    Lit 1\n    Diffuse 1 1 1 1\n"
                                                  "    Ambient 1 1 1 1\n}\n");
        model = ModelContainer::GetInstance()->GetModel(String("panels"), 0);
        ASSERT_NE(model, nullptr) << LogText();
        panelsEntry.model = model;
        panelsEntry.world.Translation(Vector3(0, 0, 4));

        states = RenderStateManager::GetInstance();
        // A camera at the origin looking along +z, 90 degrees: at depth 4
        // the view spans -4 to 4, 8 pixels a unit.
        Matrix4 projection;
        projection.PerspectiveFov(1.5707964f, 1.0f, 1.0f, 100.0f);
        states->SetProjectionMatrix(projection);
        states->SetViewMatrix(Matrix4());
        queue = RenderQueue::GetInstance();
        queue->ambientColour = Colour(0.25f, 0.25f, 0.25f, 0.0f);
    }

    void TearDown() override
    {
        if (queue != nullptr)
        {
            queue->Clear();
            queue->SetLight(nullptr);
        }
        if (model != nullptr)
            ModelContainer::GetInstance()->Release(model);
        if (states != nullptr)
            states->ClearTextures();
        GLPixelFixture::TearDown();
    }

    // One frame through the queue: the panels in the main list and in the
    // light's list.
    Picture DrawLitBy(test::TestLight& light)
    {
        backBuffer->SetClearColour(0xFF000000);
        RenderTargetManager* frame = RenderTargetManager::GetInstance();
        EXPECT_TRUE(frame->BeginRender(nullptr));
        queue->Clear();
        queue->Add(&panelsEntry);
        queue->AddToLight(&light, &panelsEntry);
        queue->Render();
        frame->EndRender();
        queue->Clear();
        return ReadBackBuffer();
    }

    float rightNormal = 1.0f;
    Model* model = nullptr;
    Panels panelsEntry;
    RenderStateManager* states = nullptr;
    RenderQueue* queue = nullptr;
};

// The centres of the panels on the screen.
constexpr int LeftX = 16;
constexpr int RightX = 48;
constexpr int MiddleY = 32;

TEST_F(LightingPixelTest, ADirectionalLightBrightensTheSideThatFacesIt)
{
    test::TestLight sun;
    sun.type = 0;
    sun.direction = Vector3(0, 0, 1);
    sun.diffuse = Colour(0.5f, 0.5f, 0.5f, 0.0f);
    sun.ambient = Colour(0, 0, 0, 0);
    const Picture picture = DrawLitBy(sun);

    // The ambient pass puts a quarter grey on both; the light adds half of
    // white to the panel that faces it.
    EXPECT_TRUE(test::Near(picture.At(RightX, MiddleY), {63, 63, 63}, Tolerance));
    EXPECT_TRUE(test::Near(picture.At(LeftX, MiddleY), {63 + 127, 63 + 127, 63 + 127}, Tolerance));
    EXPECT_TRUE(test::Near(picture.At(32, MiddleY), {0, 0, 0}, Tolerance)) << "between the panels";
}

class PointLightPixelTest : public LightingPixelTest
{
protected:
    PointLightPixelTest() { rightNormal = -1.0f; }
};

TEST_F(PointLightPixelTest, APointLightStopsAtItsRange)
{
    // A metre in front of the left panel: its corners lie 1.73 away, those
    // of the right panel at least 3.3.
    test::TestLight lamp;
    lamp.type = 1;
    lamp.position = Vector3(-2, 0, 3);
    lamp.diffuse = Colour(0.5f, 0.5f, 0.5f, 0.0f);
    lamp.ambient = Colour(0, 0, 0, 0);
    lamp.attenuation[0] = 1.0f;
    lamp.attenuation[1] = 0.0f;
    lamp.attenuation[2] = 0.0f;
    lamp.range = 2.5f;
    Picture picture = DrawLitBy(lamp);
    const test::Rgb lit = picture.At(LeftX, MiddleY);
    EXPECT_GT(lit[0], 63 + 40) << "the lamp reaches the near panel";
    EXPECT_TRUE(test::Near(picture.At(RightX, MiddleY), {63, 63, 63}, Tolerance)) << "and not past its range";

    // With the range long enough it reaches the far panel as well.
    lamp.range = 10.0f;
    picture = DrawLitBy(lamp);
    EXPECT_GT(picture.At(RightX, MiddleY)[0], 63 + 20);
}

class DeviceResetPixelTest : public test::LosableDeviceFixture<LightingPixelTest>
{
};

TEST_F(DeviceResetPixelTest, TheLitPictureKeepsItsColoursAfterADeviceLossAndReset)
{
    test::TestLight sun;
    sun.type = 0;
    sun.direction = Vector3(0, 0, 1);
    sun.diffuse = Colour(0.5f, 0.5f, 0.5f, 0.0f);
    sun.ambient = Colour(0, 0, 0, 0);
    const Picture before = DrawLitBy(sun);

    losable->Lose();
    RenderTargetManager* frame = RenderTargetManager::GetInstance();
    EXPECT_FALSE(frame->BeginRender(nullptr)) << "a lost device skips the frame";
    losable->AllowReset();
    // The model's buffers, its material's states and the lights are all
    // sent again by the reset and the frame after it.
    const Picture after = DrawLitBy(sun);
    for (const int x : {LeftX, 32, RightX})
    {
        EXPECT_TRUE(test::Near(after.At(x, MiddleY), before.At(x, MiddleY), 2)) << x;
    }
    EXPECT_TRUE(test::Near(after.At(LeftX, MiddleY), {63 + 127, 63 + 127, 63 + 127}, Tolerance));
}

} // namespace
} // namespace velmar
