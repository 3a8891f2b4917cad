// LookAtCameraOverride: the eased turn (see LookAtCameraOverride.h).
#include "World/LookAtCameraOverride.h"

#include "Foundation/MathUtil.h"
#include "World/NodeKinds.h"

#include <algorithm>
#include <cmath>

namespace velmar
{

// Keeps a camera at another camera's position while its view swings from a remembered direction to
// a live one. SetLookAtEntity captures the start direction and rewinds the blend; Update then
// advances it and recomputes the goal, so a moving entity is tracked. Both entity pointers change
// through Hold, which keeps their reference counts in step.
LookAtCameraOverride::LookAtCameraOverride()
{
    AddKindBits(EntityKind::LookAtCameraOverride);
}

LookAtCameraOverride::~LookAtCameraOverride()
{
    LookAtCameraOverride::ReleaseHeldEntities();
}

void LookAtCameraOverride::ReleaseHeldEntities()
{
    Hold(lookAtEntity, nullptr);
    Hold(cameraToOverride, nullptr);
}

void LookAtCameraOverride::StoreTarget(Entity* entity)
{
    Hold(cameraToOverride, entity);
}

void LookAtCameraOverride::SetLookAtEntity(Entity* entity)
{
    // A counted reference to itself would keep the camera from ever being released.
    if (entity == this)
    {
        return;
    }
    const Matrix4& world = GetWorldMatrix();
    startDirection = Vector3(world.m[8], world.m[9], world.m[10]);
    blendPosition = 0.0f;
    Hold(lookAtEntity, entity);
}

void LookAtCameraOverride::Update(float dt)
{
    if (!IsActive())
    {
        return;
    }
    // Returning before the blend advances means that no blend time passes until there is a camera
    // to follow.
    if (cameraToOverride == nullptr)
    {
        return;
    }
    // A duration of 0 or less turns at once.
    blendPosition = blendDuration > 0.0f ? std::min(blendPosition + dt / blendDuration, 1.0f) : 1.0f;

    if (cameraToOverride->IsKind(EntityKind::Camera))
    {
        const Camera* other = static_cast<const Camera*>(cameraToOverride);
        SetNearFar(other->GetNear(), other->GetFar());
        SetFieldOfView(other->GetFieldOfView());
    }
    InvalidateLens();

    const Vector3 position = cameraToOverride->GetWorldPosition();
    Vector3 direction;
    if (lookAtEntity != nullptr)
    {
        direction = (lookAtEntity->GetWorldPosition() - position).GetNormalised();
    }
    else
    {
        const Matrix4& world = cameraToOverride->GetWorldMatrix();
        direction = Vector3(world.m[8], world.m[9], world.m[10]);
    }

    Vector3 look;
    if (blendPosition >= 1.0f)
    {
        look = position + direction;
    }
    else
    {
        // Position 0.25 gives b = 0.146, 0.5 gives 0.5 and 1 gives 1, so the turn starts and ends
        // slowly.
        const float b = 1.0f - (std::cos(Pi * blendPosition) + 1.0f) / 2.0f;
        look = position + (startDirection + (direction - startDirection) * b);
    }
    LookFrom(position, look);
}

} // namespace velmar
