// Actor: movement primitives, the ground start, the cross-faded animations
// and the head look (see Actor.h).
#include "World/Actor.h"

#include "Foundation/Engine/WorldManager.h"
#include "Foundation/LogFile.h"
#include "Foundation/MathUtil.h"
#include "Graphics/AnimationChannel.h"
#include "Graphics/Model.h"
#include "Graphics/SkinMeshAnimation.h"
#include "Graphics/SkinMeshAnimationContainer.h"
#include "Graphics/SkinMeshInstance.h"
#include "World/CollisionManager.h"
#include "World/EntityDefinition.h"
#include "World/FSM.h"
#include "World/NodeKinds.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>

namespace velmar
{
namespace
{

// Below this sideways speed the drift is left alone.
constexpr float SidewaysDeadZone = 0.001f;

// The definition's name of each animation slot, in slot order.
constexpr DefinitionName AnimationNames[Actor::AnimationCount] = {
    DefinitionName::IdleAnimation,     DefinitionName::WalkAnimation,    DefinitionName::RunAnimation,
    DefinitionName::BackstepAnimation, DefinitionName::PickupAnimation,  DefinitionName::PutdownAnimation,
    DefinitionName::TurnLeftAnimation, DefinitionName::TurnRightAnimation,
};

// Gives one reference back through the container. A null clip or an absent container makes it a
// no-op, so callers can pass empty slots without testing them.
void ReleaseClip(SkinMeshAnimation* clip)
{
    if (clip == nullptr)
    {
        return;
    }
    if (SkinMeshAnimationContainer* clips = SkinMeshAnimationContainer::GetInstance())
    {
        clips->Release(clip);
    }
}

} // namespace

float AngleDifference(float a, float b)
{
    float d = b - a;
    // One correction is enough while the raw difference stays within 3 pi of zero. From a = 3 to b
    // = -3 the raw value is -6, which becomes about 0.28: the short way round, across the seam at
    // pi.
    if (d > Pi)
    {
        d -= TwoPi;
    }
    else if (d < -Pi)
    {
        d += TwoPi;
    }
    return d;
}

float CurrentWorldGravity()
{
    WorldManager* stack = WorldManager::GetInstance();
    // Every section the stack runs in the program is a World; a section of
    // another kind has no gravity to give.
    auto* world = stack != nullptr ? dynamic_cast<World*>(stack->GetCurrentWorld()) : nullptr;
    return world != nullptr ? world->GetGravity() : World::DefaultGravity;
}

Actor::Actor()
{
    // UpdateSkinnedAnimation tests this bit on a look target before it casts the entity to Actor.
    AddKindBits(EntityKind::Actor);
    gravity = CurrentWorldGravity();
}

Actor::~Actor()
{
    ReleaseAnimations();
    // The derived part is already gone at this point, so the call names Actor's own version. It
    // also drops the reference held on the head look entity.
    Actor::ReleaseHeldEntities();
}

void Actor::ReleaseAnimations()
{
    for (SkinMeshAnimation*& clip : animations)
    {
        ReleaseClip(clip);
        // Clearing the slot keeps a second call from releasing the same clip twice.
        clip = nullptr;
    }
}

void Actor::ReleaseHeldEntities()
{
    InteractionEntity::ReleaseHeldEntities();
    SetHeadLookEntityTarget(nullptr);
}

SkinMeshInstance* Actor::GetSkinInstance() const
{
    Model* own = GetModel();
    return own != nullptr ? own->GetSkinInstance() : nullptr;
}

void Actor::Initialise()
{
    if (!isStatic)
    {
        CollisionManager* collisions = CollisionManager::GetInstance();
        Vector3 ground = GetTranslation();
        if (collisions != nullptr && collisions->GetGroundHeight(this, ground))
        {
            SetTranslation(ground);
            InvalidateTransform();
            // The previous position moves along with the current one, so the jump to the ground
            // leaves no difference between the two.
            SetPreviousTranslation(ground);
        }
        else
        {
            LogLine("Warning: the Actor entity %s could not find a ground start position\r\n", GetName().GetText());
            // Update subtracts gravity x dt from the vertical velocity each frame. Without ground
            // to stand on, zero keeps that step from pulling the actor down.
            gravity = 0.0f;
        }
    }
    // Runs after the placement, so the base class starts from the ground position rather than the
    // authored one.
    InteractionEntity::Initialise();
}

void Actor::Update(float dt)
{
    if (!IsActive())
    {
        return;
    }
    if (!isStatic)
    {
        // Applied before the base update, which then works with this frame's vertical velocity.
        // Steer touches only x and z, so the fall speed built up here survives steering.
        velocity.y -= gravity * dt;
    }
    RenderableEntity::Update(dt);
    // Read after the base update, so the heading matches this frame's rotation. Elements 8 and 10
    // are the x and z of the local forward axis; dropping y and normalising gives the ground-plane
    // direction GetTargetAngle measures from.
    const float* m = GetLocalMatrix().m;
    heading = Vector3(m[8], 0.0f, m[10]);
    heading.Normalise();
    UpdateSkinnedAnimation(dt);
}

void Actor::UpdateSkinnedAnimation(float dt)
{
    Model* own = GetModel();
    SkinMeshInstance* instance = GetSkinInstance();
    if (instance == nullptr)
    {
        return;
    }
    // The target is worked out again each frame because the actor and the entity can both move.
    // Another actor is looked at in the head, anything else at its world position, and the point
    // is then brought into this actor's space.
    if (headLooksAtEntity && headLookEntity != nullptr)
    {
        const Vector3 look = headLookEntity->IsKind(EntityKind::Actor)
                                 ? static_cast<Actor*>(headLookEntity)->GetHeadPosition()
                                 : headLookEntity->GetWorldPosition();
        instance->SetLookTarget(GetInverseWorldMatrix().TransformPoint(look));
    }
    // The model's own instance keeps the playing time. Advancing it before a detail level is
    // chosen lets clips and fades run on even when no level is selected or the level changes.
    instance->AdvanceChannels(dt);
    Model* level = own->SelectLOD(GetCameraDistance());
    if (level == nullptr)
    {
        return;
    }
    SkinMeshInstance* levelInstance = level->GetSkinInstance();
    if (level == own || levelInstance == nullptr)
    {
        level->UpdateAnimation(dt);
        return;
    }
    // A different skinned level is posed from the main instance's channels, lent only for this
    // update, so switching levels does not restart a clip. If the loan fails, the level is not
    // animated this frame.
    if (levelInstance->BorrowChannels(*instance))
    {
        level->UpdateAnimation(dt);
        levelInstance->ReturnChannels();
    }
}

void Actor::Steer(float targetSpeed, float headingAngle, float accelerationStep, float decelerationStep)
{
    // While a push is running, its velocity is left alone and steering has no effect.
    if (pushTimer > 0.0f)
    {
        return;
    }
    // The velocity is split along two perpendicular ground axes. At angle 0 forward is +z and
    // right is +x, so larger angles turn from +z toward +x.
    const Vector3 forward(std::sin(headingAngle), 0.0f, std::cos(headingAngle));
    const Vector3 right(std::cos(headingAngle), 0.0f, -std::sin(headingAngle));
    const float f = Vector3::Dot(velocity, forward);
    const float s = Vector3::Dot(velocity, right);
    float sideways = 0.0f;
    if (std::fabs(s) > SidewaysDeadZone)
    {
        // Removes at most one step of drift and never reverses it. With a step of 20, a drift of 5
        // is cancelled whole, while a drift of 50 drops to 30.
        sideways = std::fabs(s) < decelerationStep ? -s : -decelerationStep * Sign(s);
    }
    float change = 0.0f;
    if (targetSpeed > f)
    {
        // The last step is cut short to land on the target: at 115 toward 120 with a step of 10,
        // the change is 5.
        change = f + accelerationStep > targetSpeed ? targetSpeed - f : accelerationStep;
    }
    else
    {
        change = f - decelerationStep < targetSpeed ? targetSpeed - f : -decelerationStep;
    }
    velocity.x += change * forward.x + sideways * right.x;
    velocity.z += change * forward.z + sideways * right.z;
}

void Actor::ApproachTurnRate(float targetRate, float accelerationStep, float decelerationStep)
{
    float& r = angularVelocity.y;
    // The sign of the target decides which direction counts as speeding up. For a target of zero
    // or more, raising the rate uses the acceleration step and lowering it the deceleration step;
    // a negative target mirrors this. Each step is clamped at the target.
    if (targetRate >= 0.0f)
    {
        if (r < targetRate)
        {
            r = std::min(r + accelerationStep, targetRate);
        }
        else if (r > targetRate)
        {
            r = std::max(r - decelerationStep, targetRate);
        }
    }
    else
    {
        if (r > targetRate)
        {
            r = std::max(r - accelerationStep, targetRate);
        }
        else if (r < targetRate)
        {
            r = std::min(r + decelerationStep, targetRate);
        }
    }
}

float Actor::GetTargetAngle(const Vector3& point) const
{
    Vector3 d(point.x - GetTranslation().x, 0.0f, point.z - GetTranslation().z);
    d.Normalise();
    float c = Vector3::Dot(heading, d);
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos would
    // return NaN.
    ClampFloat(c, -1.0f, 1.0f);
    const float angle = std::acos(c);
    // The sign comes from the y component of heading x d. Facing +z with the point toward +x, it
    // is 1 and the result is +pi/2, in line with Steer's angles.
    return d.x * heading.z - heading.x * d.z > 0.0f ? angle : -angle;
}

void Actor::StopTurning(float dt)
{
    // Both steps are the same because a zero target takes the first branch of ApproachTurnRate,
    // where a negative rate is raised by the acceleration step.
    ApproachTurnRate(0.0f, angularDecelerationRate * dt, angularDecelerationRate * dt);
}

void Actor::SlowDown(float dt)
{
    // With the default rate of 1200 and a dt of 1/60 the step is 20, so a forward speed of 120 is
    // gone in about six frames.
    Steer(0.0f, GetHeadingAngle(), 0.0f, decelerationRate * dt);
    StopTurning(dt);
}

bool Actor::TurnTowardHeading(float goal, float dt)
{
    const float h = GetHeadingAngle();
    const float d = AngleDifference(h, goal);
    ApproachTurnRate(d > 0.0f ? turnSpeed : -turnSpeed, angularAccelerationRate * dt, 0.0f);
    // Predicts the angle left after this frame. An unchanged sign means the goal is still ahead.
    // With 0.02 left and a rate of 2.09 at 1/60 s, the turn covers about 0.035, the sign flips and
    // the heading snaps to the goal.
    const float after = AngleDifference(h + angularVelocity.y * dt, goal);
    if (after != 0.0f && (after > 0.0f) == (d > 0.0f))
    {
        return false;
    }
    angularVelocity = Vector3();
    // The x and z rotations are set to zero as well, so any tilt is lost when the turn completes.
    SetEulerRotation(Vector3(0.0f, goal, 0.0f));
    return true;
}

void Actor::SetAnimation(SkinMeshAnimation* animation, float speed)
{
    if (SkinMeshInstance* instance = GetSkinInstance())
    {
        instance->PlayAnimation(animation, speed);
    }
}

AnimationChannel* Actor::GetAnimationChannel() const
{
    SkinMeshInstance* instance = GetSkinInstance();
    return instance != nullptr ? instance->GetChannelA() : nullptr;
}

void Actor::SetAnimationSpeed(float speed)
{
    if (AnimationChannel* channel = GetAnimationChannel())
    {
        channel->SetSpeed(speed);
    }
}

SkinMeshAnimation* Actor::GetCurrentAnimation() const
{
    AnimationChannel* channel = GetAnimationChannel();
    return channel != nullptr ? channel->GetAnimation() : nullptr;
}

void Actor::SetIdleAnimation(SkinMeshAnimation* animation)
{
    // The new reference is taken before the old one is released, because both may be the same clip
    // and releasing first could drop its last reference.
    if (animation != nullptr)
    {
        animation->SetReferenceCount(animation->GetReferenceCount() + 1);
    }
    ReleaseClip(animations[IdleAnimation]);
    animations[IdleAnimation] = animation;
}

void Actor::RecomputeAnimationRates()
{
    // With the default factor of 1/160, a walk speed of 120 gives a rate of 0.75 and a run speed
    // of 200 gives 1.25. Call this after changing the factor, since each speed setter refreshes
    // only its own rate.
    walkAnimationRate = walkSpeed * movementAnimationSpeed;
    runAnimationRate = runSpeed * movementAnimationSpeed;
    sidestepAnimationRate = sidestepSpeed * movementAnimationSpeed;
    backstepAnimationRate = backstepSpeed * movementAnimationSpeed;
}

void Actor::SetWalkSpeed(float speed)
{
    // The speeds are public fields, and writing one directly leaves its animation rate stale; the
    // setters change both together.
    walkSpeed = speed;
    walkAnimationRate = speed * movementAnimationSpeed;
}

void Actor::SetRunSpeed(float speed)
{
    runSpeed = speed;
    runAnimationRate = speed * movementAnimationSpeed;
}

void Actor::SetSidestepSpeed(float speed)
{
    sidestepSpeed = speed;
    sidestepAnimationRate = speed * movementAnimationSpeed;
}

void Actor::SetBackstepSpeed(float speed)
{
    backstepSpeed = speed;
    backstepAnimationRate = speed * movementAnimationSpeed;
}

float Actor::GetHeadHeight() const
{
    SkinMeshInstance* instance = GetSkinInstance();
    return instance != nullptr ? instance->GetHeadHeight() : DefaultHeadHeight;
}

Vector3 Actor::GetHeadPosition()
{
    // The head point lies straight above the actor's origin in its own space, so it follows the
    // actor's position and rotation.
    return GetWorldMatrix().TransformPoint(Vector3(0.0f, GetHeadHeight(), 0.0f));
}

void Actor::SetHeadLook(bool on)
{
    if (SkinMeshInstance* instance = GetSkinInstance())
    {
        instance->SetLookAtTarget(on);
    }
}

void Actor::SetHeadLookTarget(const Vector3& worldPoint)
{
    if (SkinMeshInstance* instance = GetSkinInstance())
    {
        instance->SetLookTarget(GetInverseWorldMatrix().TransformPoint(worldPoint));
    }
    // Otherwise the next UpdateSkinnedAnimation would overwrite this point with the entity's
    // position. The reference on the entity itself stays held.
    headLooksAtEntity = false;
}

void Actor::SetHeadLookEntityTarget(Entity* entity)
{
    HoldReference(headLookEntity, entity);
    headLooksAtEntity = entity != nullptr;
}

void Actor::SetDefinition(const EntityDefinition* definition)
{
    RenderableEntity::SetDefinition(definition);
    // Without a definition the earlier clips, rates and speeds stay in place, and the state
    // machine is not reset.
    if (definition == nullptr)
    {
        return;
    }
    const EntityDefinitionData& data = GetDefinitionData();
    SkinMeshAnimationContainer* clips = SkinMeshAnimationContainer::GetInstance();
    for (int slot = 0; slot < AnimationCount; ++slot)
    {
        // Fetched before the old clip is released, so a clip used by both definitions is not let
        // go in between. Without a container the slot becomes null.
        SkinMeshAnimation* clip = clips != nullptr ? clips->GetAnimation(data.GetName(AnimationNames[slot])) : nullptr;
        ReleaseClip(animations[slot]);
        animations[slot] = clip;
    }
    accelerationRate = data.GetRate(DefinitionRate::AccelerationRate).value;
    decelerationRate = data.GetRate(DefinitionRate::DecelerationRate).value;
    angularAccelerationRate = data.GetRate(DefinitionRate::AngularAccelerationRate).value;
    angularDecelerationRate = data.GetRate(DefinitionRate::AngularDecelerationRate).value;
    walkSpeed = data.GetRate(DefinitionRate::WalkSpeed).value;
    runSpeed = data.GetRate(DefinitionRate::RunSpeed).value;
    sidestepSpeed = data.GetRate(DefinitionRate::SidestepSpeed).value;
    backstepSpeed = data.GetRate(DefinitionRate::BackstepSpeed).value;
    turnSpeed = data.GetRate(DefinitionRate::TurnSpeed).value;
    movementAnimationSpeed = data.GetRate(DefinitionRate::MovementAnimationSpeed).value;
    // Has to follow the assignments above, since the rates are products of the new speeds and the
    // new factor.
    RecomputeAnimationRates();
    if (FSM* machine = GetStateMachine())
    {
        machine->Reset();
    }
}

} // namespace velmar
