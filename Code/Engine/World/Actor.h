// Actor: a walking character, an interaction entity with a skinned model,
// eight movement animations played with a short cross-fade, movement rates
// and speeds from its definition, gravity, a ground start position and a
// head that can look at a point or follow an entity.
//
// It gives the character machines (Player, NPC) their movement primitives,
// each for one frame, with the caller passing rate x dt as the steps:
// Steer drives the horizontal velocity toward a speed along a heading and
// bleeds off sideways drift, ApproachTurnRate drives the yaw rate toward a
// target rate, and GetTargetAngle measures the signed ground-plane angle from
// the heading to a point (positive toward larger headings, within +-pi).
//
// Animations play on the skinned model's instance: channel A holds the
// current clip, channel B the previous one while it fades out over 0.1 s.
// An actor whose model is not skinned, or that has no model, plays nothing:
// SetAnimation does nothing then and GetAnimationChannel is null, so the
// states that wait for a clip to play through do not wait.
//
// Defaults before any definition: the rates and speeds below, and a
// movement-animation speed of 1/160, the factor that turns the default
// speeds into the default animation rates. SetDefinition copies the ten
// movement values of the definition (angles already in radians) and
// re-enters the current state, so a state started with the old values
// starts again with the new ones.
//
// Gravity is the world's (the one on top of the world stack, or the default
// world gravity while none runs). Initialise puts a non-static actor on the
// ground under it; one that finds no ground floats where it was placed, with
// gravity 0, after a warning.
#pragma once

#include "Foundation/Vector3.h"
#include "World/InteractionEntity.h"

#include <cstddef>

namespace velmar
{

class AnimationChannel;
class SkinMeshAnimation;
class SkinMeshInstance;

// b - a, brought once into [-pi, pi] by adding or subtracting 2 pi.
float AngleDifference(float a, float b);
// The gravity of the world on top of the world stack; the default world
// gravity while no world runs.
float CurrentWorldGravity();

class Actor : public InteractionEntity
{
public:
    // The eight movement animations, in the order of the definition's names
    // that fill them (StepAnimation is not used).
    enum AnimationSlot : int
    {
        IdleAnimation,
        WalkAnimation,
        RunAnimation,
        BackstepAnimation,
        PickupAnimation,
        PutdownAnimation,
        TurnLeftAnimation,
        TurnRightAnimation,
        AnimationCount
    };

    static constexpr float MinimumMoveTime = 0.15f;
    // A head that no model tells the height of.
    static constexpr float DefaultHeadHeight = 80.0f;
    static constexpr float DefaultMovementAnimationSpeed = 1.0f / 160.0f;

    Actor();
    ~Actor() override;

    void Update(float dt) override;
    // Onto the ground unless static, then as an interaction entity.
    void Initialise() override;
    // The model and geometry, the animations, the movement values; then the
    // current state starts again.
    void SetDefinition(const EntityDefinition* definition) override;
    void ReleaseHeldEntities() override;

    void Steer(float targetSpeed, float heading, float accelerationStep, float decelerationStep);
    void ApproachTurnRate(float targetRate, float accelerationStep, float decelerationStep);
    float GetTargetAngle(const Vector3& point) const;
    // ApproachTurnRate(0, AD x dt, AD x dt).
    void StopTurning(float dt);
    // Steer(0, h, 0, D x dt), then StopTurning.
    void SlowDown(float dt);
    // One frame of a scripted turn toward a heading at the turn speed: true,
    // with the turn stopped and the heading set exactly to the target, once
    // this frame's turn would reach or pass it.
    bool TurnTowardHeading(float goal, float dt);

    // Cross-fades from the clip playing into animation at speed; null stops
    // both channels. Nothing without a skinned model.
    void SetAnimation(SkinMeshAnimation* animation, float speed);
    // Channel A, null without a skinned model.
    AnimationChannel* GetAnimationChannel() const;
    void SetAnimationSpeed(float speed);
    // Channel A's clip, null without one.
    SkinMeshAnimation* GetCurrentAnimation() const;
    SkinMeshAnimation* GetAnimation(AnimationSlot slot) const { return animations[slot]; }
    // Takes a reference on the new idle animation and gives the old one back.
    void SetIdleAnimation(SkinMeshAnimation* animation);

    void SetWalkSpeed(float speed);
    void SetRunSpeed(float speed);
    void SetSidestepSpeed(float speed);
    void SetBackstepSpeed(float speed);

    float GetHeadHeight() const;
    Vector3 GetHeadPosition();
    void SetHeadLook(bool on);
    // The world point, kept in the actor's space; the head stops following
    // an entity.
    void SetHeadLookTarget(const Vector3& worldPoint);
    // Counted; a non-null entity is followed from then on.
    void SetHeadLookEntityTarget(Entity* entity);
    Entity* GetHeadLookEntity() const { return headLookEntity; }
    bool IsHeadFollowingEntity() const { return headLooksAtEntity; }

    // The horizontal unit forward direction, from the latest update.
    const Vector3& GetHeading() const { return heading; }
    // The Euler y rotation.
    float GetHeadingAngle() const { return GetEulerRotation().y; }
    // The skinned instance of the model, null without one.
    SkinMeshInstance* GetSkinInstance() const;

    // The movement values (plain fields, as scripts and states read them).
    float accelerationRate = 400.0f;
    float decelerationRate = 1200.0f;
    float angularAccelerationRate = 6.2831855f;
    float angularDecelerationRate = 18.849556f;
    float movementAnimationSpeed = DefaultMovementAnimationSpeed;
    float walkSpeed = 120.0f;
    float runSpeed = 200.0f;
    float sidestepSpeed = 60.0f;
    float backstepSpeed = 40.0f;
    float turnSpeed = 2.0943952f;
    float walkAnimationRate = 0.75f;
    float runAnimationRate = 1.25f;
    float sidestepAnimationRate = 0.375f;
    float backstepAnimationRate = 0.25f;
    bool runEnabled = false;
    bool sidestepEnabled = false;
    // The Player's sidestep direction: false left, true right.
    bool sidestepRight = false;

private:
    void ReleaseAnimations();
    void RecomputeAnimationRates();
    // Advances the channels, the fade and the pose of the skinned model.
    void UpdateSkinnedAnimation(float dt);

    SkinMeshAnimation* animations[AnimationCount] = {};
    Vector3 heading = Vector3(0.0f, 0.0f, 1.0f);
    Entity* headLookEntity = nullptr;
    bool headLooksAtEntity = false;
};

} // namespace velmar
