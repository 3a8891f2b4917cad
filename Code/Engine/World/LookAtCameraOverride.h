// LookAtCameraOverride: a camera that takes the pose of another camera and
// turns smoothly toward an entity.
//
// Each update it copies the lens of the camera it overrides, stands at that
// camera's world position and looks along a direction blended from where it
// looked when the entity to look at was last set or cleared (the start
// direction) to the entity (or, with none, the overridden camera's forward
// axis). The blend eases in and out over the blend duration (2 s):
// b = 1 - (cos(pi x position) + 1) / 2.
//
// The camera to override is set with SetTarget and must be set before the
// camera is updated; without it the update does nothing. An override camera
// has no script, children or movement of its own. Both entities are counted
// references.
#pragma once

#include "Foundation/Vector3.h"
#include "World/Camera.h"

namespace velmar
{

class LookAtCameraOverride : public Camera
{
public:
    static constexpr float DefaultBlendDuration = 2.0f;

    LookAtCameraOverride();
    ~LookAtCameraOverride() override;

    void Update(float dt) override;
    void ReleaseHeldEntities() override;

    // Starts a new blend from the current viewing direction toward the
    // entity; null turns back to the overridden camera's forward axis.
    void SetLookAtEntity(Entity* entity);
    void ClearLookAtEntity() { SetLookAtEntity(nullptr); }

    Entity* GetCameraToOverride() const { return cameraToOverride; }
    Entity* GetLookAtEntity() const { return lookAtEntity; }
    float GetBlendPosition() const { return blendPosition; }
    float GetBlendDuration() const { return blendDuration; }
    void SetBlendDuration(float seconds) { blendDuration = seconds; }

protected:
    void StoreTarget(Entity* entity) override;

private:
    Entity* cameraToOverride = nullptr;
    Entity* lookAtEntity = nullptr;
    Vector3 startDirection;
    float blendPosition = 1.0f;
    float blendDuration = DefaultBlendDuration;
};

} // namespace velmar
