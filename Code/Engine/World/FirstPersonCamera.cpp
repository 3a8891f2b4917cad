// FirstPersonCamera: the view from the eye entity (see FirstPersonCamera.h).
#include "World/FirstPersonCamera.h"

#include "World/NodeKinds.h"

#include <cmath>

namespace velmar
{
namespace
{

// Stands a camera just ahead of a held entity and points it along that entity's heading. SetEntity
// and StoreTarget both swap the reference through Hold, but only SetEntity also sets the angles.
// Update recomputes eye and look-at point from the entity each frame while the camera is active.
constexpr float LookAheadDistance = 50.0f;

} // namespace

FirstPersonCamera::FirstPersonCamera()
{
    AddKindBits(EntityKind::FirstPersonCamera);
}

FirstPersonCamera::~FirstPersonCamera()
{
    FirstPersonCamera::ReleaseHeldEntities();
}

void FirstPersonCamera::ReleaseHeldEntities()
{
    Hold(eyeEntity, nullptr);
}

void FirstPersonCamera::StoreTarget(Entity* entity)
{
    Hold(eyeEntity, entity);
}

void FirstPersonCamera::SetEntity(Entity* entity)
{
    if (entity == nullptr || entity == this)
    {
        return;
    }
    Hold(eyeEntity, entity);
    const Vector3 angles = GetEulerRotation();
    SetEulerRotation(InitialPitch, entity->GetEulerRotation().y, angles.z);
}

void FirstPersonCamera::Update(float dt)
{
    if (!IsActive())
    {
        return;
    }
    Entity::Update(dt);
    if (eyeEntity == nullptr)
    {
        return;
    }
    const float heading = eyeEntity->GetEulerRotation().y;
    // Heading 0 gives (0, 0, 1) and pi/2 gives (1, 0, 0); with y at 0, the entity's pitch never
    // tilts the view.
    const Vector3 direction = Vector3(std::sin(heading), 0.0f, std::cos(heading)).GetNormalised();
    const Vector3 eye = eyeEntity->GetTranslation() + direction * eyeDistance + Vector3(0.0f, eyeHeight, 0.0f);
    const Vector3 look = eye + direction * LookAheadDistance + Vector3(0.0f, lookDownOffset, 0.0f);
    LookFrom(eye, look);
}

} // namespace velmar
