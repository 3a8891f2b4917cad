// FreeCamera: the fly control (see FreeCamera.h).
#include "World/FreeCamera.h"

#include "Foundation/MathUtil.h"
#include "World/FreeCameraInput.h"
#include "World/NodeKinds.h"

namespace velmar
{
namespace
{

// Speed factors on the move-speed setting.
constexpr float ControlFactor = 10.0f;
constexpr float ShiftFactor = 2.0f;
constexpr float NormalFactor = 0.4f;

} // namespace

FreeCamera::FreeCamera()
{
    AddKindBits(EntityKind::FreeCamera);
}

FreeCamera::~FreeCamera() = default;

void FreeCamera::Update(float dt)
{
    UpdateControl(dt);
}

void FreeCamera::UpdateControl(float dt)
{
    if (controlLocked || input == nullptr)
    {
        return;
    }
    // Control wins when Shift is held too. At move speed 100 and dt 0.02 the distance is 20 units
    // with Control, 4 with Shift and 0.8 with neither.
    const float factor = input->control ? ControlFactor : (input->shift ? ShiftFactor : NormalFactor);
    const float distance = input->moveSpeed * factor * dt;

    // Local copies gather the whole frame's movement; the keys use the angles from before this
    // frame's mouse turn.
    Vector3 position = GetTranslation();
    Vector3 angles = GetEulerRotation();
    if (input->forward)
    {
        position.MoveInDirection(angles, distance);
    }
    else if (input->backward)
    {
        position.MoveInDirection(angles, -distance);
    }
    if (input->up)
    {
        position.y += distance;
    }
    else if (input->down)
    {
        position.y -= distance;
    }
    // A quarter turn from the yaw with pitch left at 0, so looking up or down does not tilt the
    // strafe.
    const Vector3 sideways(0.0f, angles.y + HalfPi, 0.0f);
    if (input->strafeLeft)
    {
        position.MoveInDirection(sideways, -distance);
    }
    else if (input->strafeRight)
    {
        position.MoveInDirection(sideways, distance);
    }

    // Not scaled by dt, because the mouse value is already one frame's movement: 200 units at
    // 0.005 turn 1 radian.
    const float pitch = input->mouseY * input->turnSpeed;
    angles.x += input->invertMouse ? -pitch : pitch;
    angles.y += input->mouseX * input->turnSpeed;
    angles.WrapAngles();

    SetTranslation(position);
    SetEulerRotation(angles);
}

} // namespace velmar
