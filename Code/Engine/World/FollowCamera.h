// FollowCamera: a camera that follows an entity from behind and above.
//
// Each update it puts the eye at the followed entity's update position plus
// (0, vertical offset, -distance) turned by the entity's rotation, and looks
// at the update position raised by the look-at vertical offset. It snaps to
// that pose on its first update and after each change of its entity or
// parameters; otherwise it glides toward it at min(12 x dt, 0.5) of the way
// per frame, and jumps when the look-at point moved 100 units or more or the
// eye is 200 units or more from the camera.
//
// The view is kept clear of the scene's collision geometry: five rays from
// the look-at point toward the eye (the centre line and four shifted 1.5
// units aside, up and down) probe the followed entity's octree, the entity
// itself left out; the eye is pulled in to the nearest hit along the centre
// line and the look-at point moves with it. A blocked view jumps instead of
// gliding unless the camera is nearer to the entity than the shortened view
// is long. An entity filed in no octree is followed without the probe.
//
// The followed entity is a counted reference.
#pragma once

#include "Foundation/Vector3.h"
#include "World/Camera.h"

namespace velmar
{

class FollowCamera : public Camera
{
public:
    static constexpr float DefaultDistance = 128.0f;
    static constexpr float DefaultVerticalOffset = 86.0f;
    static constexpr float DefaultLookAtVerticalOffset = 66.0f;

    FollowCamera();
    ~FollowCamera() override;

    void Update(float dt) override;
    void ReleaseHeldEntities() override;

    // Follows the entity (not null) and snaps on the next update.
    void SetEntity(Entity* entity);
    Entity* GetEntity() const { return followed; }

    // Each setter makes the next update snap.
    void SetDistance(float value);
    void SetVerticalOffset(float value);
    void SetLookAtVerticalOffset(float value);
    float GetDistance() const { return distance; }
    float GetVerticalOffset() const { return verticalOffset; }
    float GetLookAtVerticalOffset() const { return lookAtVerticalOffset; }
    bool IsSnapping() const { return snap; }

protected:
    void StoreTarget(Entity* entity) override;

private:
    // Pulls eye in front of the nearest geometry between it and look; true
    // when something was in the way.
    bool ProbeView(const Vector3& look, Vector3& eye);

    Entity* followed = nullptr;
    Vector3 lastLookAt;
    float distance = DefaultDistance;
    float verticalOffset = DefaultVerticalOffset;
    float lookAtVerticalOffset = DefaultLookAtVerticalOffset;
    bool snap = true;
};

} // namespace velmar
