// A finished spline drawn by the scene on the OpenGL device: its tube shows
// in opaque red where the camera puts it, whatever the scene's ambient
// colour, and an unfinished one shows nothing. Needs a display (make test
// runs it under Xvfb).
#include "World/SplineEntity.h"

#include "Graphics/GLPixelFixture.h"
#include "Graphics/RenderQueue.h"
#include "Graphics/RenderTargetManager.h"
#include "World/Camera.h"
#include "World/EntityContainer.h"
#include "World/IViewport.h"
#include "World/SceneGraph.h"

#include <gtest/gtest.h>

#include <memory>

namespace velmar
{
namespace
{

constexpr int Size = 64;
constexpr int Tolerance = 3;

class SquareViewport : public IViewport
{
public:
    float GetAspectRatio() const override { return 1.0f; }
    float GetBackBufferWidth() const override { return static_cast<float>(Size); }
    float GetBackBufferHeight() const override { return static_cast<float>(Size); }
};

class SplinePixelTest : public test::GLPixelFixture
{
protected:
    SplinePixelTest() : GLPixelFixture(Size, Size) {}

    void SetUp() override
    {
        GLPixelFixture::SetUp();
        if (!Ready())
            return;
        Camera::SetViewport(&viewport);
        entities = std::make_unique<EntityContainer>();
        scene = static_cast<SceneGraph*>(entities->Create("_World_Test", "SceneGraph"));
        // At the origin looking along +z.
        camera = static_cast<Camera*>(entities->Create("camera", "Camera"));
        RenderTargetManager::GetInstance()->SetCamera(camera);
    }

    void TearDown() override
    {
        if (entities != nullptr)
        {
            RenderQueue::GetInstance()->Clear();
            RenderTargetManager::GetInstance()->SetCamera(nullptr);
            entities.reset();
        }
        Camera::SetViewport(nullptr);
        GLPixelFixture::TearDown();
    }

    // A straight spline across the view at depth z, finished or not.
    SplineEntity* Across(const char* name, float y, float z, bool finish)
    {
        auto* spline = static_cast<SplineEntity*>(entities->Create(name, "SplineEntity"));
        spline->SetPointType(SplineEntity::PointLine);
        spline->AddPoint(Vector3(-40, 0, z));
        spline->AddPoint(Vector3(40, 0, z));
        if (finish)
            spline->Terminate();
        spline->SetTranslation(0, y, 0);
        scene->AddChild(spline);
        return spline;
    }

    test::Picture Draw()
    {
        backBuffer->SetClearColour(0xFF000000);
        EXPECT_TRUE(RenderTargetManager::GetInstance()->BeginRender(nullptr));
        scene->Render();
        RenderTargetManager::GetInstance()->EndRender();
        return ReadBackBuffer();
    }

    SquareViewport viewport;
    std::unique_ptr<EntityContainer> entities;
    SceneGraph* scene = nullptr;
    Camera* camera = nullptr;
};

TEST_F(SplinePixelTest, AFinishedSplineDrawsItsRedTubeAndAnUnfinishedOneNothing)
{
    ASSERT_TRUE(Ready());
    // The finished one across the middle, the unfinished one above it.
    Across("finished", 0.0f, 50.0f, true);
    Across("open", 20.0f, 50.0f, false);
    scene->ambientGreen = 0.5f;
    const test::Picture picture = Draw();

    // The tube (radius 5 at depth 50) is a band about 12 rows high.
    for (const int x : {2, 32, 61})
        EXPECT_TRUE(test::Near(picture.At(x, 32), {0xFF, 0, 0}, Tolerance)) << x;
    EXPECT_TRUE(test::Near(picture.At(32, 28), {0xFF, 0, 0}, Tolerance));
    EXPECT_TRUE(test::Near(picture.At(32, 36), {0xFF, 0, 0}, Tolerance));
    // Nothing of the unfinished spline (20 up: row 32 - 20 / 50 / tan 27.5 x 32, about 7).
    for (const int y : {3, 7, 12, 52})
        EXPECT_TRUE(test::Near(picture.At(32, y), {0, 0, 0}, Tolerance)) << y;
}

} // namespace
} // namespace velmar
