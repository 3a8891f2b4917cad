// Tests of the cameras: projecting points onto the screen and pixels back
// into rays (with the perspective divide), placement by view matrix and by
// target, and the motion of the free, follow, look-at override and
// first-person cameras.
#include "World/Camera.h"

#include "Foundation/MathTestUtil.h"
#include "Foundation/MathUtil.h"
#include "Foundation/ResourceManager.h"
#include "World/EntityContainer.h"
#include "World/FirstPersonCamera.h"
#include "World/FollowCamera.h"
#include "World/FreeCamera.h"
#include "World/FreeCameraInput.h"
#include "World/IViewport.h"
#include "World/LookAtCameraOverride.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velmar
{
namespace
{

using test::Near;

// The size fields are public and default to 800 x 600, which gives an aspect ratio of 4/3;
// Expected() repeats those numbers by hand, so changing the defaults here means changing them
// there too.
class TestViewport : public IViewport
{
public:
    float GetAspectRatio() const override { return width / height; }
    float GetBackBufferWidth() const override { return width; }
    float GetBackBufferHeight() const override { return height; }

    float width = 800.0f;
    float height = 600.0f;
};

// The third row of the world matrix is the entity's local +z axis in world space. Normalising it
// takes any scale out, so results can be compared with unit vectors.
Vector3 Forward(Entity* entity)
{
    const Matrix4& world = entity->GetWorldMatrix();
    return Vector3(world.m[8], world.m[9], world.m[10]).GetNormalised();
}

class CameraTest : public testing::Test
{
protected:
    ResourceManager registry;
    EntityContainer entities;
    TestViewport viewport;

    // Camera holds one viewport pointer for all cameras, not one per camera, so it has to be set
    // before a test projects anything.
    void SetUp() override { Camera::SetViewport(&viewport); }
    void TearDown() override
    {
        // Both pointers are static and outlive the test. The viewport dies with the fixture and
        // the inputs are locals of the test bodies, so leaving either set would hand the next test
        // a dangling pointer.
        Camera::SetViewport(nullptr);
        FreeCamera::SetInput(nullptr);
    }

    // The cast is unchecked: typeName must name T or a class derived from it. The container holds
    // the first reference to the new entity, so the caller does not have to release it.
    template <class T>
    T* Make(const char* name, const char* typeName)
    {
        return static_cast<T*>(entities.Create(name, typeName));
    }

    // Where a point lands on an 800 x 600 screen seen from the origin along
    // +z, worked out from the field of view.
    static Vector2 Expected(const Vector3& p)
    {
        // Half the height of the view at depth 1; the half width is this times the aspect ratio,
        // which is why only x is divided by aspect below.
        const float t = std::tan(Camera::DefaultFieldOfView / 2.0f);
        const float aspect = 800.0f / 600.0f;
        // The centre of the view maps to 0.5 of each side: (0, 0, 10) gives (400, 300). The y term
        // is subtracted because pixels count downward while world y points up.
        return Vector2(800.0f * (0.5f + 0.5f * p.x / (p.z * t * aspect)), 600.0f * (0.5f - 0.5f * p.y / (p.z * t)));
    }
};

TEST_F(CameraTest, PointsProjectOntoTheScreenWhateverTheNearDistance)
{
    // The last point has depth 2, nearer than the near distance of 5 in the third pass, and still
    // has to project: the near plane does not clip here.
    const Vector3 points[] = {{0, 0, 10}, {3, 2, 10}, {-40, 15, 200}, {1, -1, 2}};
    for (float nearDistance : {1.0f, 0.1f, 5.0f})
    {
        // Each pass makes its own camera, so no matrix cached for the previous near distance can
        // carry over.
        Camera* camera = Make<Camera>("c", "Camera");
        camera->SetNearFar(nearDistance, 1000.0f);
        for (const Vector3& point : points)
        {
            EXPECT_TRUE(Near(camera->WorldToScreen(point), Expected(point), 1e-2f)) << nearDistance;
        }
        EXPECT_TRUE(Near(camera->WorldToScreen(Vector3(0, 0, 10)), Vector2(400, 300), 1e-3f));
        entities.Release(camera);
    }
}

TEST_F(CameraTest, PointsOnOrBehindTheEyePlaneAreOffScreen)
{
    Camera* camera = Make<Camera>("c", "Camera");
    // With the eye at z = 5 looking along +z, the four points lie 5 behind it, beside it on its
    // plane, exactly at it, and far behind. Depth 0 would divide by zero, and a negative depth
    // would mirror the point onto the screen.
    camera->SetTranslation(0, 0, 5);
    const Vector2 offScreen(Camera::OffScreen, Camera::OffScreen);
    for (const Vector3& point : {Vector3(0, 0, 0), Vector3(10, 3, 5), Vector3(0, 0, 5), Vector3(2, 2, -100)})
    {
        EXPECT_TRUE(Near(camera->WorldToScreen(point), offScreen)) << point.x << " " << point.z;
    }
}

// Projects a point to a pixel and turns the pixel back into a ray, which must be the unit
// direction from the eye to the point. The camera is moved and turned so that a missing
// translation or rotation in either direction would show.
TEST_F(CameraTest, APickRayGoesBackThroughTheProjectedPoint)
{
    Camera* camera = Make<Camera>("c", "Camera");
    camera->SetTranslation(5, 2, -3);
    camera->SetEulerRotation(0.2f, 0.7f, 0.0f);
    camera->SetNearFar(4.0f, 5000.0f);

    // The middle pixel of the 800 x 600 screen looks straight along the camera's own forward axis.
    EXPECT_TRUE(Near(camera->ScreenToRay(Vector2(400, 300)), Forward(camera), 1e-4f));
    const Vector3 eye = camera->GetWorldPosition();
    for (const Vector3& point : {Vector3(20, 0, 30), Vector3(5, 10, 40), Vector3(-3, -2, 8)})
    {
        const Vector2 pixel = camera->WorldToScreen(point);
        EXPECT_TRUE(Near(camera->ScreenToRay(pixel), (point - eye).GetNormalised(), 1e-3f)) << point.x;
    }
}

TEST_F(CameraTest, WithoutAViewportNothingMapsOntoTheScreen)
{
    // Takes back what SetUp() did. Without a screen size there is no aspect ratio, so the
    // projection cannot be built and both mappings fall back to fixed answers.
    Camera::SetViewport(nullptr);
    Camera* camera = Make<Camera>("c", "Camera");
    EXPECT_FALSE(camera->UpdateProjection());
    EXPECT_FALSE(camera->IsProjectionValid());
    EXPECT_TRUE(Near(camera->WorldToScreen(Vector3(0, 0, 10)), Vector2(Camera::OffScreen, Camera::OffScreen)));
    EXPECT_TRUE(Near(camera->ScreenToRay(Vector2(10, 10)), Vector3(0, 0, 1)));
}

TEST_F(CameraTest, LensAndPoseChangesMarkTheCachesStale)
{
    Camera* camera = Make<Camera>("c", "Camera");
    EXPECT_TRUE(camera->UpdateProjection());
    EXPECT_TRUE(camera->IsProjectionValid());
    Matrix4 expected;
    // The values a new camera starts with: the default field of view, the viewport's 4/3, near 1
    // and far 30000.
    expected.PerspectiveFov(Camera::DefaultFieldOfView, 800.0f / 600.0f, 1.0f, 30000.0f);
    EXPECT_TRUE(Near(camera->GetProjection(), expected));

    camera->SetFieldOfView(1.2f);
    EXPECT_FALSE(camera->IsProjectionValid());
    // Rebuilt between the two setters; otherwise the flag would still be down from the field of
    // view and the next check would prove nothing about SetNearFar().
    camera->UpdateProjection();
    camera->SetNearFar(2.0f, 100.0f);
    EXPECT_FALSE(camera->IsProjectionValid());

    // The frustum is in world space, so moving the camera makes it stale even when the lens is
    // unchanged.
    camera->SetTranslation(1, 0, 0);
    EXPECT_FALSE(camera->IsFrustumValid());

    // A degenerate lens keeps the last matrix and still counts as valid.
    camera->UpdateProjection();
    // A copy by value, so that the comparison below is with the old matrix even if the camera
    // rewrites its own.
    const Matrix4 before = camera->GetProjection();
    // Near equal to far leaves a depth range of 0, by which a perspective matrix would have to
    // divide.
    camera->SetNearFar(5.0f, 5.0f);
    EXPECT_TRUE(camera->UpdateProjection());
    EXPECT_TRUE(Near(camera->GetProjection(), before));
}

// Update() of the base camera neither applies its own velocity nor passes the call on to its
// children; otherwise both would stand at x = 1 after this one second.
TEST_F(CameraTest, APlainCameraUpdatesNothingAtAll)
{
    Camera* camera = Make<Camera>("c", "Camera");
    Entity* child = entities.Create("child", "Entity");
    camera->AddChild(child);
    child->velocity = Vector3(1, 0, 0);
    camera->velocity = Vector3(1, 0, 0);
    camera->Update(1.0f);
    EXPECT_TRUE(Near(child->GetTranslation(), Vector3()));
    EXPECT_TRUE(Near(camera->GetTranslation(), Vector3()));
}

TEST_F(CameraTest, SetViewMatrixPlacesTheCameraAlsoUnderAParent)
{
    // The parent is both moved and turned, so the camera must convert the world pose from the view
    // matrix into a pose relative to the parent instead of storing it directly.
    Entity* parent = entities.Create("parent", "Entity");
    parent->SetTranslation(10, 0, 0);
    parent->SetEulerRotation(0, 1.0f, 0);
    Camera* camera = Make<Camera>("c", "Camera");
    parent->AddChild(camera);

    Matrix4 view;
    // The eye is at (1, 2, 3) and looks along (3, 0, 4). A view matrix is the inverse of the
    // camera's world matrix, which is what the two checks below compare.
    view.LookAt(Vector3(1, 2, 3), Vector3(4, 2, 7), Vector3(0, 1, 0));
    camera->SetViewMatrix(view);
    EXPECT_TRUE(Near(camera->GetInverseWorldMatrix(), view, 1e-4f));
    EXPECT_TRUE(Near(camera->GetWorldPosition(), Vector3(1, 2, 3), 1e-4f));
}

// A plain camera copies the pose once and takes no reference, while a follow camera keeps the
// entity and counts as a second owner beside the container.
TEST_F(CameraTest, SetTargetTakesTheEntitysPose)
{
    Entity* target = entities.Create("target", "Entity");
    target->SetTranslation(3, 4, 5);
    target->SetEulerRotation(0, HalfPi, 0);
    Camera* camera = Make<Camera>("c", "Camera");
    camera->SetTarget(target);
    EXPECT_TRUE(Near(camera->GetWorldMatrix(), target->GetWorldMatrix(), 1e-5f));
    EXPECT_EQ(target->GetReferenceCount(), 1); // a plain camera keeps no target

    auto* follow = Make<FollowCamera>("f", "FollowCamera");
    follow->SetTarget(target);
    EXPECT_EQ(follow->GetEntity(), target);
    EXPECT_EQ(target->GetReferenceCount(), 2);
    // Null and the camera itself are accepted as targets; the calls just have to return.
    camera->SetTarget(nullptr);
    camera->SetTarget(camera);
}

class FollowCameraTest : public CameraTest
{
protected:
    Entity* target = nullptr;
    FollowCamera* camera = nullptr;

    void SetUp() override
    {
        // The base SetUp() comes first because it installs the viewport.
        CameraTest::SetUp();
        target = entities.Create("target", "Entity");
        camera = Make<FollowCamera>("follow", "FollowCamera");
        camera->SetEntity(target);
    }

    // The target moves to a place and takes its update position there.
    void MoveTarget(const Vector3& place)
    {
        target->SetTranslation(place);
        target->Update(0.0f);
    }
};

TEST_F(FollowCameraTest, TheFirstUpdateSnapsBehindAndAboveTheEntity)
{
    struct Case
    {
        float yaw;
        Vector3 eye;
    };
    // The eye sits 128 behind the entity and 86 above it. At a yaw of HalfPi the entity faces +x,
    // so behind is -x and the eye is at (-128, 86, 0).
    const Case cases[] = {{0.0f, {0, 86, -128}}, {HalfPi, {-128, 86, 0}}, {Pi, {0, 86, 128}}};
    for (const Case& test : cases)
    {
        target->SetEulerRotation(0, test.yaw, 0);
        target->Update(0.0f);
        // Setting the entity again makes every case start as a first update, so the eye lands
        // exactly in place instead of gliding over from the previous case.
        camera->SetEntity(target);
        camera->Update(0.02f);
        EXPECT_TRUE(Near(camera->GetWorldPosition(), test.eye, 1e-3f)) << test.yaw;
        // The camera looks at a point 66 above the entity, not at its origin, so it looks down by
        // 20 over a distance of 128.
        EXPECT_TRUE(Near(Forward(camera), (Vector3(0, 66, 0) - test.eye).GetNormalised(), 1e-4f)) << test.yaw;
        EXPECT_FALSE(camera->IsSnapping());
    }
}

TEST_F(FollowCameraTest, ItGlidesTowardASmallMoveAndJumpsAfterALargeOne)
{
    // Uses up the initial snap, so the next update glides.
    camera->Update(0.01f);
    MoveTarget(Vector3(10, 0, 0));
    camera->Update(0.01f); // s = 0.12 of the way
    EXPECT_TRUE(Near(camera->GetWorldPosition(), Vector3(1.2f, 86, -128), 1e-3f));
    // The point looked at glides by the same fraction as the eye, from x = 0 to 1.2, so the view
    // direction stays parallel to z during the move.
    const Vector3 look(1.2f, 66, 0);
    EXPECT_TRUE(Near(Forward(camera), (look - Vector3(1.2f, 86, -128)).GetNormalised(), 1e-4f));

    // A long frame glides at most half-way.
    camera->Update(1.0f);
    EXPECT_TRUE(Near(camera->GetWorldPosition(), Vector3(5.6f, 86, -128), 1e-3f));

    // The gap is now 294.4, too large to glide across, so the eye goes all the way in a single
    // short frame.
    MoveTarget(Vector3(300, 0, 0));
    camera->Update(0.01f);
    EXPECT_TRUE(Near(camera->GetWorldPosition(), Vector3(300, 86, -128), 1e-3f));
}

TEST_F(FollowCameraTest, ChangingAParameterSnapsAgain)
{
    camera->Update(0.01f);
    camera->SetDistance(50.0f);
    EXPECT_TRUE(camera->IsSnapping());
    camera->Update(0.01f);
    EXPECT_TRUE(Near(camera->GetWorldPosition(), Vector3(0, 86, -50), 1e-3f));
    // With eye and look-at point both 10 above the entity, the view is level and forward is
    // exactly +z.
    camera->SetVerticalOffset(10.0f);
    camera->SetLookAtVerticalOffset(10.0f);
    camera->Update(0.01f);
    EXPECT_TRUE(Near(camera->GetWorldPosition(), Vector3(0, 10, -50), 1e-3f));
    EXPECT_TRUE(Near(Forward(camera), Vector3(0, 0, 1), 1e-4f));
}

TEST_F(FollowCameraTest, AReplacedEntityIsGivenBack)
{
    Entity* other = entities.Create("other", "Entity");
    // One reference is the container's and one the camera's.
    EXPECT_EQ(target->GetReferenceCount(), 2);
    camera->SetEntity(other);
    EXPECT_EQ(target->GetReferenceCount(), 1);
    EXPECT_EQ(other->GetReferenceCount(), 2);
    // Null is ignored: the camera keeps its current entity and its reference, which it gives back
    // when it is released itself.
    camera->SetEntity(nullptr);
    EXPECT_EQ(camera->GetEntity(), other);
    entities.Release(camera);
    EXPECT_EQ(other->GetReferenceCount(), 1);
}

class LookAtCameraOverrideTest : public CameraTest
{
protected:
    Camera* base = nullptr;
    LookAtCameraOverride* camera = nullptr;
    Entity* target = nullptr;

    void SetUp() override
    {
        CameraTest::SetUp();
        base = Make<Camera>("base", "Camera");
        // These lens values differ from a new camera's 1 and 30000, so the override can show them
        // only by copying them from the base.
        base->SetNearFar(3.0f, 500.0f);
        base->SetFieldOfView(1.0f);
        camera = Make<LookAtCameraOverride>("override", "LookAtCameraOverride");
        target = entities.Create("target", "Entity");
        // The base looks along +z from the origin and the target lies on +x, so a full blend turns
        // the view by 90 degrees.
        target->SetTranslation(10, 0, 0);
        camera->SetTarget(base);
    }
};

TEST_F(LookAtCameraOverrideTest, ItEasesTowardTheEntityOverTheBlendDuration)
{
    camera->SetLookAtEntity(target);
    EXPECT_FLOAT_EQ(camera->GetBlendPosition(), 0.0f);
    struct Step
    {
        float dt;
        Vector3 forward;
    };
    const float half = std::sqrt(0.5f);
    // The blend lasts 2 seconds. After 1 second the weight is 0.5, and (0.5, 0, 0.5) normalised is
    // (0.707, 0, 0.707); the third step checks that the blend stops at its end.
    const Step steps[] = {{1.0f, {half, 0, half}}, {1.0f, {1, 0, 0}}, {1.0f, {1, 0, 0}}};
    for (const Step& step : steps)
    {
        camera->Update(step.dt);
        EXPECT_TRUE(Near(Forward(camera), step.forward, 1e-4f)) << camera->GetBlendPosition();
        EXPECT_TRUE(Near(camera->GetWorldPosition(), base->GetWorldPosition(), 1e-4f));
    }
    EXPECT_FLOAT_EQ(camera->GetNear(), 3.0f);
    EXPECT_FLOAT_EQ(camera->GetFar(), 500.0f);
    EXPECT_FLOAT_EQ(camera->GetFieldOfView(), 1.0f);
    // Taking over the base's lens leaves the projection stale, so it must be rebuilt before use.
    EXPECT_FALSE(camera->IsProjectionValid());
}

TEST_F(LookAtCameraOverrideTest, ClearingTheEntityTurnsBackToTheOverriddenForward)
{
    camera->SetLookAtEntity(target);
    camera->Update(2.0f);
    EXPECT_TRUE(Near(Forward(camera), Vector3(1, 0, 0), 1e-4f));
    camera->ClearLookAtEntity();
    // The override gives its reference back at once, although the turn back has yet to run.
    EXPECT_EQ(target->GetReferenceCount(), 1);
    camera->Update(0.5f);
    // Half a second is a quarter of the blend, eased by a cosine: b = 1 - (0.7071 + 1) / 2 =
    // 0.146, so the view has barely left +x.
    const float b = 1.0f - (std::cos(Pi * 0.25f) + 1.0f) / 2.0f;
    EXPECT_TRUE(Near(Forward(camera), Vector3(1 - b, 0, b).GetNormalised(), 1e-4f));
    // Brings the total to 2 seconds, the whole blend.
    camera->Update(1.5f);
    EXPECT_TRUE(Near(Forward(camera), Vector3(0, 0, 1), 1e-4f));
}

TEST_F(LookAtCameraOverrideTest, WithoutACameraToOverrideItStaysPut)
{
    auto* lonely = Make<LookAtCameraOverride>("lonely", "LookAtCameraOverride");
    lonely->SetTranslation(1, 2, 3);
    lonely->Update(1.0f);
    EXPECT_TRUE(Near(lonely->GetWorldPosition(), Vector3(1, 2, 3)));
}

TEST_F(CameraTest, TheFirstPersonCameraLooksOutFromTheEyes)
{
    Entity* walker = entities.Create("walker", "Entity");
    walker->SetTranslation(5, 0, 5);
    walker->SetEulerRotation(0, HalfPi, 0);
    auto* camera = Make<FirstPersonCamera>("eyes", "FirstPersonCamera");
    camera->SetEntity(walker);
    // SetEntity() already sets the angles, before any update: a fixed starting pitch and the
    // walker's yaw.
    EXPECT_FLOAT_EQ(camera->GetEulerRotation().x, FirstPersonCamera::InitialPitch);
    EXPECT_FLOAT_EQ(camera->GetEulerRotation().y, HalfPi);
    EXPECT_EQ(walker->GetReferenceCount(), 2);

    camera->Update(0.1f);
    // The walker faces +x from (5, 0, 5), so the eyes are 10 in front of its origin and 97 above
    // it, looking down by 10 over 50.
    EXPECT_TRUE(Near(camera->GetWorldPosition(), Vector3(15, 97, 5), 1e-3f));
    EXPECT_TRUE(Near(Forward(camera), Vector3(50, -10, 0).GetNormalised(), 1e-4f));
}

TEST_F(CameraTest, TheFreeCameraFliesByItsKeysAndTheMouse)
{
    struct Case
    {
        const char* name;
        FreeCameraInput input;
        Vector3 translation;
        Vector3 angles;
    };
    // Builds an input from its defaults with one change applied and returns it by value, so every
    // row of the table owns its input.
    auto with = [](auto change) {
        FreeCameraInput input;
        change(input);
        return input;
    };
    // Each row is one update of 0.5 s. The base speed is 40 units a second, giving 20; shift makes
    // it 5 times and control 25 times as fast, and control wins when both are held. The mouse
    // turns 0.005 radians per count, so 100 gives 0.5, and a negative pitch wraps to just under
    // TwoPi.
    const Case cases[] = {
        {"no key", FreeCameraInput(), {0, 0, 0}, {0, 0, 0}},
        {"forward", with([](FreeCameraInput& i) { i.forward = true; }), {0, 0, 20}, {0, 0, 0}},
        {"forward wins over backward", with([](FreeCameraInput& i) { i.forward = i.backward = true; }), {0, 0, 20}, {0, 0, 0}},
        {"backward", with([](FreeCameraInput& i) { i.backward = true; }), {0, 0, -20}, {0, 0, 0}},
        {"shift", with([](FreeCameraInput& i) { i.forward = i.shift = true; }), {0, 0, 100}, {0, 0, 0}},
        {"control", with([](FreeCameraInput& i) { i.forward = i.control = i.shift = true; }), {0, 0, 500}, {0, 0, 0}},
        {"up", with([](FreeCameraInput& i) { i.up = true; }), {0, 20, 0}, {0, 0, 0}},
        {"down", with([](FreeCameraInput& i) { i.down = true; }), {0, -20, 0}, {0, 0, 0}},
        {"strafe left", with([](FreeCameraInput& i) { i.strafeLeft = true; }), {-20, 0, 0}, {0, 0, 0}},
        {"strafe right", with([](FreeCameraInput& i) { i.strafeRight = true; }), {20, 0, 0}, {0, 0, 0}},
        {"mouse turns", with([](FreeCameraInput& i) { i.mouseX = 100; i.mouseY = 60; }), {0, 0, 0}, {0.3f, 0.5f, 0}},
        {"inverted mouse", with([](FreeCameraInput& i) { i.mouseY = 60; i.invertMouse = true; }), {0, 0, 0}, {TwoPi - 0.3f, 0, 0}},
        {"faster setting", with([](FreeCameraInput& i) { i.up = true; i.moveSpeed = 10; }), {0, 2, 0}, {0, 0, 0}},
    };
    for (const Case& test : cases)
    {
        auto* camera = Make<FreeCamera>("free", "FreeCamera");
        // The camera class reads through this pointer during Update(), so the input must stay
        // alive until then; the table outlives the loop.
        FreeCamera::SetInput(&test.input);
        camera->Update(0.5f);
        EXPECT_TRUE(Near(camera->GetTranslation(), test.translation, 1e-3f)) << test.name;
        EXPECT_TRUE(Near(camera->GetEulerRotation(), test.angles, 1e-5f)) << test.name;
        // The world position is checked as well as the local one, so a move that left the world
        // matrix stale would be caught.
        EXPECT_TRUE(Near(camera->GetWorldPosition(), test.translation, 1e-3f)) << test.name;
        entities.Release(camera);
    }
}

TEST_F(CameraTest, TheFreeCameraFliesAlongItsHeadingAndStandsStillWhenLocked)
{
    auto* camera = Make<FreeCamera>("free", "FreeCamera");
    camera->SetEulerRotation(0, HalfPi, 0);
    FreeCameraInput input;
    input.forward = true;
    FreeCamera::SetInput(&input);
    camera->Update(0.5f);
    // At a yaw of HalfPi forward is +x, so the same 20 units show up on x instead of z.
    EXPECT_TRUE(Near(camera->GetTranslation(), Vector3(20, 0, 0), 1e-4f));

    // The forward key is still held here, so only the lock keeps the camera in place.
    camera->SetControlLocked(true);
    camera->Update(0.5f);
    EXPECT_TRUE(Near(camera->GetTranslation(), Vector3(20, 0, 0), 1e-4f));
    // Unlocked first, so that the missing input alone explains why the camera stays where it is.
    camera->SetControlLocked(false);
    FreeCamera::SetInput(nullptr);
    camera->Update(0.5f);
    EXPECT_TRUE(Near(camera->GetTranslation(), Vector3(20, 0, 0), 1e-4f));
}

} // namespace
} // namespace velmar
