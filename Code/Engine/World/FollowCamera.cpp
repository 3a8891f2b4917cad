// FollowCamera: following and gliding (see FollowCamera.h).
#include "World/FollowCamera.h"

#include "World/CollisionManager.h"
#include "World/EntityOctree.h"
#include "World/LineSegment.h"
#include "World/NodeKinds.h"
#include "World/RenderableEntity.h"

#include <algorithm>
#include <cmath>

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
// The view probe: the centre ray and four more this far beside, above and
// below it, so that a thin pole does not slip between eye and entity.
constexpr int ProbeRays = 5;
constexpr float ProbeSpread = 1.5f;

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
    const Vector3 from = GetPreviousTranslation();
    const float targetSquared = base.DistanceSquared(from);

    const Vector3 ideal = eye;
    const bool blocked = ProbeView(look, eye);
    const float viewSquared = look.DistanceSquared(eye);
    if (blocked)
    {
        // The look-at point comes forward with the eye, so the view keeps its
        // angle instead of tipping down onto the entity.
        look += eye - ideal;
    }

    // A blocked view glides only while the camera is nearer to the entity
    // than the pulled-in eye is to the look-at point; otherwise it jumps.
    if (!snap && (!blocked || targetSquared < viewSquared))
    {
        const float s = std::min(GlideRate * dt, MaximumGlide);
        if (!blocked && lastLookAt.DistanceSquared(look) < LookAtJumpSquared)
        {
            look = lastLookAt + (look - lastLookAt) * s;
        }
        const float moveSquared = from.DistanceSquared(eye);
        if (moveSquared > EyeRestSquared && (blocked || moveSquared < EyeJumpSquared))
        {
            eye = from + (eye - from) * s;
        }
    }
    LookFrom(eye, look);
    lastLookAt = look;
    snap = false;
}

bool FollowCamera::ProbeView(const Vector3& look, Vector3& eye)
{
    CollisionManager* collisions = CollisionManager::GetInstance();
    EntityOctree* scene = followed->GetOctree();
    if (collisions == nullptr || scene == nullptr)
    {
        return false;
    }
    const Vector3 line = look - eye;
    const Vector3 direction = line.GetNormalised();
    // A view straight up or down has no side: the side rays are the centre one.
    Vector3 side(-line.z, 0.0f, line.x);
    side = side.Length() > 0.0f ? side.GetNormalised() * ProbeSpread : Vector3();
    const Vector3 up(0.0f, ProbeSpread, 0.0f);
    const Vector3 offsets[ProbeRays] = {Vector3(), -side, side, up, -up};

    float best = line.LengthSquared();
    bool blocked = false;
    for (const Vector3& offset : offsets)
    {
        const LineSegment ray(look + offset, eye + offset);
        Vector3 hit;
        RenderableEntity* struck = nullptr;
        // The followed entity never blocks its own view.
        if (collisions->IntersectSegmentExcluding(false, ray, scene, hit, followed, struck))
        {
            const float squared = ray.start.DistanceSquared(hit);
            if (squared < best)
            {
                best = squared;
                blocked = true;
            }
        }
    }
    if (blocked)
    {
        eye = look - direction * std::sqrt(best);
    }
    return blocked;
}

} // namespace velmar
