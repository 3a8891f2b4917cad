// FirstPersonCamera: a camera that looks out from an entity's eyes.
//
// Each update it stands eye distance (10) in front of the eye entity along
// its heading (Euler y angle), eye height (97) above it, and looks 50 units
// ahead, lowered by the look-down offset (-10). The eye entity is a counted
// reference; without one the camera stays where it is.
#pragma once

#include "World/Camera.h"

namespace velmar
{

class FirstPersonCamera : public Camera
{
public:
    static constexpr float DefaultEyeDistance = 10.0f;
    static constexpr float DefaultEyeHeight = 97.0f;
    static constexpr float DefaultLookDownOffset = -10.0f;
    // The downward tilt given on SetEntity, about 10.8 degrees.
    static constexpr float InitialPitch = 0.18849556f;

    FirstPersonCamera();
    ~FirstPersonCamera() override;

    void Update(float dt) override;
    void ReleaseHeldEntities() override;

    // Looks out from the entity (not null); takes its heading and the
    // initial pitch.
    void SetEntity(Entity* entity);
    Entity* GetEntity() const { return eyeEntity; }

    float eyeDistance = DefaultEyeDistance;
    float eyeHeight = DefaultEyeHeight;
    float lookDownOffset = DefaultLookDownOffset;

protected:
    void StoreTarget(Entity* entity) override;

private:
    Entity* eyeEntity = nullptr;
};

} // namespace velmar
