// Tests of cameras drawn through: the projection takes the render-target
// manager's aspect ratio through the installed viewport and is rebuilt only
// when the lens changes; the frustum is kept until the lens or the pose
// changes; a frame begun through a camera uses its view and its projection.
#include "World/Camera.h"

#include "Foundation/MathTestUtil.h"
#include "Graphics/RenderStateManager.h"
#include "Graphics/RenderTargetManager.h"
#include "GraphicsTestFixture.h"
#include "World/EntityContainer.h"
#include "World/RenderTargetViewport.h"

#include <gtest/gtest.h>

namespace velmar
{
namespace
{

// Follows one camera from its lens and pose to the projection, the frustum and the matrices a
// frame is drawn with. The aspect ratio comes from a viewport installed for the whole Camera
// class, so the fixture sets it before the camera exists and clears it at the end. Projection and
// frustum are built on request, and the tests read their valid flags to see when that happens.
class CameraFrustumTest : public test::GraphicsTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartDevice());
        Camera::SetViewport(&viewport);
        camera = static_cast<Camera*>(entities.Create(String("Eye"), String("Camera")));
        ASSERT_NE(camera, nullptr);
    }

    void TearDown() override
    {
        // The manager gives up its reference to the camera before the fixture does. The viewport
        // is cleared as well, because the class would otherwise keep a pointer to a destroyed
        // member.
        RenderTargetManager::GetInstance()->SetCamera(nullptr);
        entities.Release(camera);
        Camera::SetViewport(nullptr);
    }

    EntityContainer entities;
    RenderTargetViewport viewport;
    Camera* camera = nullptr;
};

TEST_F(CameraFrustumTest, TheProjectionUsesTheRenderTargetManagersAspectRatioAndIsKeptUntilTheLensChanges)
{
    EXPECT_FALSE(camera->IsProjectionValid());
    // Called for its effect: the frustum needs the projection, so asking for it builds the
    // projection too.
    camera->GetFrustum();
    ASSERT_TRUE(camera->IsProjectionValid());
    Matrix4 expected;
    expected.PerspectiveFov(Camera::DefaultFieldOfView, 800.0f / 600.0f, Camera::DefaultNear, Camera::DefaultFar);
    EXPECT_TRUE(test::Near(camera->GetProjection(), expected));

    camera->SetFieldOfView(1.2f);
    EXPECT_FALSE(camera->IsProjectionValid());
    // The frustum is derived from the projection, so a lens change makes both out of date.
    EXPECT_FALSE(camera->IsFrustumValid());
    expected.PerspectiveFov(1.2f, 800.0f / 600.0f, Camera::DefaultNear, Camera::DefaultFar);
    // This read rebuilds the projection by itself, without a request for the frustum.
    EXPECT_TRUE(test::Near(camera->GetCameraProjectionMatrix(), expected));
    EXPECT_TRUE(camera->IsProjectionValid());
}

TEST_F(CameraFrustumTest, TheFrustumIsKeptUntilThePoseChanges)
{
    const Vector3 ahead(0.0f, 0.0f, 50.0f);
    const Frustum& frustum = camera->GetFrustum();
    EXPECT_TRUE(camera->IsFrustumValid());
    EXPECT_TRUE(frustum.IntersectsSphere(ahead, 1.0f));
    // View first, then projection, as row vectors are multiplied from the left.
    Matrix4 expected = camera->GetInverseWorldMatrix() * camera->GetProjection();
    EXPECT_TRUE(test::Near(camera->GetViewProjection(), expected));

    // Turned round: what was ahead is behind.
    Matrix4 view;
    // The eye stays at the origin and looks along negative Z, a half turn from the starting
    // direction.
    view.LookAt(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, -1.0f), Vector3(0.0f, 1.0f, 0.0f));
    camera->SetViewMatrix(view);
    EXPECT_FALSE(camera->IsFrustumValid());
    EXPECT_FALSE(camera->GetFrustum().IntersectsSphere(ahead, 1.0f));
    EXPECT_TRUE(camera->GetFrustum().IntersectsSphere(Vector3(0.0f, 0.0f, -50.0f), 1.0f));
    EXPECT_TRUE(camera->IsProjectionValid()) << "a pose change keeps the projection";
}

TEST_F(CameraFrustumTest, AFrameThroughTheCameraUsesItsViewAndProjection)
{
    Matrix4 view;
    view.LookAt(Vector3(10.0f, 5.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
    camera->SetViewMatrix(view);
    RenderTargetManager* frame = RenderTargetManager::GetInstance();
    const int32_t before = camera->GetReferenceCount();
    frame->SetCamera(camera);
    // The manager holds a reference of its own while the camera is set.
    EXPECT_EQ(camera->GetReferenceCount(), before + 1);
    EXPECT_EQ(RenderTargetManager::GetCameraID(), camera->GetHandle());
    ASSERT_TRUE(frame->BeginRender(nullptr));
    frame->EndRender();
    RenderStateManager* states = RenderStateManager::GetInstance();
    EXPECT_TRUE(test::Near(states->GetViewMatrix(), view, 1e-4f));
    EXPECT_TRUE(test::Near(states->GetProjectionMatrix(), camera->GetProjection()));
    // Nothing in this test asks for the frustum or the projection before the frame, so a valid
    // flag shows that the frame's own path built it.
    EXPECT_TRUE(camera->IsProjectionValid());
    EXPECT_TRUE(test::Near(states->eyePosition, Vector3(10.0f, 5.0f, 0.0f), 1e-4f));
}

} // namespace
} // namespace velmar
