// Tests of the render-target manager: frames begun and ended on the back
// buffer, skipped while the device is lost and drawn again once it is
// reset, the camera's matrices and eye handed to the state cache, the
// camera's counted reference and the "cameraEntity" variable, the pass mode
// applied once per change, and the aspect ratio.
#include "Graphics/RenderTargetManager.h"

#include "Foundation/MathTestUtil.h"
#include "Foundation/Variable.h"
#include "Foundation/VariableContainer.h"
#include "Graphics/D3DRenderStateManager.h"
#include "Graphics/RenderCamera.h"
#include "Graphics/RenderTarget.h"
#include "Graphics/RenderTargetContainer.h"
#include "World/Camera.h"
#include "World/EntityContainer.h"
#include "World/RenderTargetViewport.h"
#include "GraphicsTestFixture.h"

#include <gtest/gtest.h>

namespace velmar
{
namespace
{

// Plain public fields let a test set the matrices and the eye and read the count back. The count
// starts at 1 for the test's own reference, and releasing only lowers it, so the object can live
// on the stack.
class TestCamera : public RenderCamera
{
public:
    int32_t GetCameraID() const override { return id; }
    void AddCameraReference() override { ++references; }
    void ReleaseCameraReference() override { --references; }
    const Matrix4& GetCameraViewMatrix() override { return view; }
    const Matrix4& GetCameraProjectionMatrix() override
    {
        // Counted so that a test can tell how often a frame asks for the projection.
        ++projectionReads;
        return projection;
    }
    Vector3 GetCameraEyePosition() override { return eye; }

    int32_t id = 0;
    int references = 1;
    int projectionReads = 0;
    Matrix4 view;
    Matrix4 projection;
    Vector3 eye;
};

// SetUp starts the device before it asks for the managers. A failed ASSERT there keeps the test
// body from running, so the tests use both pointers unchecked.
class RenderTargetManagerTest : public test::GraphicsTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartDevice());
        frame = RenderTargetManager::GetInstance();
        ASSERT_NE(frame, nullptr);
        states = RenderStateManager::GetInstance();
        // Start-up makes device calls of its own; with the log emptied here, the counts in a test
        // cover just what its body causes.
        Calls().calls.clear();
    }

    // The depth comparison serves as the visible trace of a pass mode: mode 2 sends Equal, and
    // going back to mode 1 or 0 needs LessEqual.
    size_t ZFuncSends(uint32_t value)
    {
        return Calls().Count(DeviceOp::SetRenderState, {static_cast<uint32_t>(RenderState::ZFunc), value});
    }

    RenderTargetManager* frame = nullptr;
    RenderStateManager* states = nullptr;
    // A member rather than a local, so it outlives the test body that hands its address to Camera.
    RenderTargetViewport viewport;
};

TEST_F(RenderTargetManagerTest, AFrameBeginsAndEndsOnTheBackBufferAndPresents)
{
    RenderTarget* backBuffer = RenderTargetContainer::GetInstance()->GetBackBuffer();
    backBuffer->SetClearColour(0xFF406090);
    ASSERT_TRUE(frame->BeginRender(nullptr));
    EXPECT_EQ(frame->GetCurrentTarget(), backBuffer);
    frame->EndRender();
    EXPECT_EQ(frame->GetCurrentTarget(), nullptr);
    EXPECT_EQ(Calls().Count(DeviceOp::Clear, {0, DeviceClear::Target | DeviceClear::ZBuffer, 0xFF406090}), 1u);
    EXPECT_EQ(Calls().Count(DeviceOp::Present), 1u);
    // An end without a begun frame does nothing.
    frame->EndRender();
    EXPECT_EQ(Calls().Count(DeviceOp::EndScene), 1u);
}

TEST_F(RenderTargetManagerTest, FramesAreSkippedWhileTheDeviceIsLostAndDrawnAgainOnceItIsReset)
{
    Device().LoseDevice();
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FALSE(frame->BeginRender(nullptr));
        EXPECT_EQ(frame->GetCurrentTarget(), nullptr);
        // EndRender is called although BeginRender refused the frame, as a main loop might do; it
        // must present nothing.
        frame->EndRender();
    }
    EXPECT_EQ(Calls().Count(DeviceOp::Clear), 0u);
    EXPECT_EQ(Calls().Count(DeviceOp::Present), 0u);
    // No reset may be tried while the device does not allow one yet.
    EXPECT_EQ(Calls().Count(DeviceOp::Reset), 0u);

    Device().AllowReset();
    // One call does both: it resets the device and begins the frame. The next frame finds a
    // working device, so the count of resets stays at 1.
    ASSERT_TRUE(frame->BeginRender(nullptr)) << Calls().ToString();
    frame->EndRender();
    EXPECT_EQ(Calls().Count(DeviceOp::Reset), 1u);
    EXPECT_EQ(Calls().Count(DeviceOp::Present), 1u);
    ASSERT_TRUE(frame->BeginRender(nullptr));
    frame->EndRender();
    EXPECT_EQ(Calls().Count(DeviceOp::Reset), 1u);
}

TEST_F(RenderTargetManagerTest, TheCameraGivesTheFrameItsViewProjectionAndEye)
{
    // Without a camera the matrices stay as they were.
    Matrix4 before;
    // Not the identity, so a frame that overwrote the view with a default matrix would show.
    before.Translation(Vector3(1.0f, 2.0f, 3.0f));
    states->SetViewMatrix(before);
    ASSERT_TRUE(frame->BeginRender(nullptr));
    frame->EndRender();
    EXPECT_TRUE(test::Near(states->GetViewMatrix(), before));

    TestCamera camera;
    // With no rotation the view moves the world by the negated eye: the eye (5, 0, -10) gives the
    // translation (-5, 0, 10).
    camera.view.Translation(Vector3(-5.0f, 0.0f, 10.0f));
    camera.projection.PerspectiveFov(1.0f, 2.0f, 1.0f, 100.0f);
    camera.eye = Vector3(5.0f, 0.0f, -10.0f);
    frame->SetCamera(&camera);
    ASSERT_TRUE(frame->BeginRender(nullptr));
    frame->EndRender();
    EXPECT_TRUE(test::Near(states->GetViewMatrix(), camera.view));
    EXPECT_TRUE(test::Near(states->GetProjectionMatrix(), camera.projection));
    EXPECT_TRUE(test::Near(states->eyePosition, camera.eye));
    EXPECT_EQ(camera.projectionReads, 1);
    // Read back from the device too, since the cache could hold the right matrix without having
    // sent it.
    Matrix4 deviceView;
    Device().GetTransform(TransformState::View, deviceView);
    EXPECT_TRUE(test::Near(deviceView, camera.view));
    // The camera is a local, so the manager has to let go of it before the test body ends.
    frame->SetCamera(nullptr);
}

TEST_F(RenderTargetManagerTest, TheCameraIsCountedAndItsIdIsTheCameraEntityVariable)
{
    VariableContainer globals;
    RenderTargetManager::RegisterVariables();
    Variable* variable = globals.Get(String("cameraEntity"));
    ASSERT_NE(variable, nullptr);
    EXPECT_EQ(variable->GetNumber(), 0);

    TestCamera first;
    first.id = 17;
    TestCamera second;
    second.id = 23;
    // The test's own reference plus the manager's makes 2. Changing to another camera gives the
    // first one's back, and the variable follows the new id.
    frame->SetCamera(&first);
    EXPECT_EQ(first.references, 2);
    EXPECT_EQ(variable->GetNumber(), 17);
    frame->SetCamera(&second);
    EXPECT_EQ(first.references, 1);
    EXPECT_EQ(second.references, 2);
    EXPECT_EQ(RenderTargetManager::GetCameraID(), 23);
    frame->SetCamera(&second);
    EXPECT_EQ(second.references, 2) << "the same camera again is neither lost nor counted twice";
    frame->SetCamera(nullptr);
    EXPECT_EQ(second.references, 1);
    EXPECT_EQ(variable->GetNumber(), 0);
}

TEST_F(RenderTargetManagerTest, TheEyeIsWhereACameraUnderAMovingParentIs)
{
    EntityContainer entities;
    Camera::SetViewport(&viewport);
    Entity* cart = entities.Create(String("Cart"), String("Entity"));
    auto* rider = static_cast<Camera*>(entities.Create(String("Rider"), String("Camera")));
    ASSERT_NE(cart, nullptr);
    ASSERT_NE(rider, nullptr);
    cart->AddChild(rider);
    rider->SetTranslation(0.0f, 2.0f, 0.0f);
    frame->SetCamera(rider);

    // The rider sits 2 above the cart, so the eye should be (10, 2, 5) and then (-4, 2, 5). The
    // second position would catch a world position kept from the first frame.
    for (float x : {10.0f, -4.0f})
    {
        cart->SetTranslation(x, 0.0f, 5.0f);
        ASSERT_TRUE(frame->BeginRender(nullptr));
        frame->EndRender();
        EXPECT_TRUE(test::Near(states->eyePosition, Vector3(x, 2.0f, 5.0f)));
    }

    // The manager drops its reference first, then the child is released before its parent. The
    // viewport is withdrawn last because it dies with the fixture.
    frame->SetCamera(nullptr);
    entities.Release(rider);
    entities.Release(cart);
    Camera::SetViewport(nullptr);
}

TEST_F(RenderTargetManagerTest, APassModeIsAppliedOncePerChangeAndEndRenderReturnsToZero)
{
    ASSERT_TRUE(frame->BeginRender(nullptr));
    frame->SetPassMode(2);
    frame->SetPassMode(2);
    EXPECT_EQ(ZFuncSends(CompareValue::Equal), 1u);
    EXPECT_EQ(states->GetPassMode(), 2) << "the manager is the state cache's pass state";
    frame->SetPassMode(1);
    EXPECT_EQ(ZFuncSends(CompareValue::LessEqual), 1u);
    // Modes 1 and 0 share LessEqual, so this change sends no second depth comparison.
    frame->SetPassMode(0);
    frame->EndRender();
    EXPECT_EQ(ZFuncSends(CompareValue::LessEqual), 1u) << "mode 0 already: nothing to apply at the end";

    ASSERT_TRUE(frame->BeginRender(nullptr));
    frame->SetPassMode(2);
    frame->EndRender();
    EXPECT_EQ(frame->GetPassMode(), 0);
    // The second frame ends in mode 2, so EndRender itself goes back to mode 0 and sends LessEqual
    // once more: one from the first frame plus this one.
    EXPECT_EQ(ZFuncSends(CompareValue::LessEqual), 2u);
}

// 800 over 600 is about 1.333; the division is done in floats, as integers would give 1.
TEST_F(RenderTargetManagerTest, TheAspectRatioIsTheScreensWidthOverItsHeight)
{
    // No window here: the device's back buffer is the screen.
    EXPECT_FLOAT_EQ(frame->GetAspectRatio(), 800.0f / 600.0f);
}

} // namespace
} // namespace velmar
