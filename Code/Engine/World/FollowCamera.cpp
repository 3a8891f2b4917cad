// FollowCamera: following and gliding (see FollowCamera.h).
#include "World/FollowCamera.h"

#include "World/NodeKinds.h"

#include <algorithm>

namespace velmar
{
namespace
{

constexpr float GlideRate = 12.0f;
constexpr float MaximumGlide = 0.5f;
// Squared distances beyond which the camera jumps instead of gliding.
constexpr float LookAtJumpSquared = 10000.0f;
constexpr float EyeJumpSquared = 40000.0f;
constexpr float EyeRestSquared = 0.01f;

} // namespace

FollowCamera::FollowCamera()
{
    AddKindBits(EntityKind::FollowCamera);
}

FollowCamera::~FollowCamera()
{
    FollowCamera::ReleaseHeldEntities();
}

void FollowCamera::ReleaseHeldEntities()
{
    Hold(followed, nullptr);
}

void FollowCamera::SetEntity(Entity* entity)
{
    if (entity == nullptr || entity == this)
    {
        return;
    }
    Hold(followed, entity);
    snap = true;
}

void FollowCamera::StoreTarget(Entity* entity)
{
    Hold(followed, entity);
}

void FollowCamera::SetDistance(float value)
{
    distance = value;
    snap = true;
}

void FollowCamera::SetVerticalOffset(float value)
{
    verticalOffset = value;
    snap = true;
}

void FollowCamera::SetLookAtVerticalOffset(float value)
{
    lookAtVerticalOffset = value;
    snap = true;
}

void FollowCamera::Update(float dt)
{
    if (!IsActive())
    {
        return;
    }
    // Children and script; the camera is static, so its previous translation
    // is now its current one.
    Entity::Update(dt);
    if (followed == nullptr)
    {
        return;
    }
    const Vector3 base = followed->GetUpdatePosition();
    Vector3 look = base + Vector3(0.0f, lookAtVerticalOffset, 0.0f);
    Vector3 eye = base + followed->GetWorldMatrix().RotateVector(Vector3(0.0f, verticalOffset, -distance));

    if (!snap)
    {
        const float s = std::min(GlideRate * dt, MaximumGlide);
        if (lastLookAt.DistanceSquared(look) < LookAtJumpSquared)
        {
            look = lastLookAt + (look - lastLookAt) * s;
        }
        const Vector3 from = GetPreviousTranslation();
        const float moveSquared = from.DistanceSquared(eye);
        if (moveSquared > EyeRestSquared && moveSquared < EyeJumpSquared)
        {
            eye = from + (eye - from) * s;
        }
    }
    LookFrom(eye, look);
    lastLookAt = look;
    snap = false;
}

} // namespace velmar
