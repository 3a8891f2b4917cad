// NPC: a computer-driven actor. It wanders to random points inside its
// bounds box, or walks to a scripted destination or along a spline, turns to
// scripted headings, and when the Player comes near and the two face each
// other it offers its interaction, turns its head to the Player and waits;
// while the Player interacts with it, it stands still.
//
// Its six states (NPCStates.h): Idle, WalkTo, RotateTo, TurnTo, Potential and
// Interaction. Facing means that each of the two lies within 55 degrees of
// the other's heading, and near means a ground-plane distance below the
// definition's InteractionDistance.
//
// The spline is a counted reference on the spline entity; the spline end
// function, run once when the NPC reaches the end of the spline, one
// reference held through the function container.
#pragma once

#include "Foundation/Vector3.h"
#include "World/Actor.h"

namespace velmar
{

class SplineEntity;
class ZelScriptFunction;

class NPC : public Actor
{
public:
    static constexpr const char* WalkToStateName = "WalkTo";
    static constexpr const char* RotateToStateName = "RotateTo";
    static constexpr const char* TurnToStateName = "TurnTo";
    // 55 degrees.
    static constexpr float FacingAngle = 0.9599311f;

    NPC();
    ~NPC() override;

    void Update(float dt) override;
    // As an Actor; then Idle, a first random destination and the Player as
    // the target.
    void Initialise() override;
    void ReleaseHeldEntities() override;

    // Near, facing and with an interaction to offer; remembered as
    // facingPlayer.
    bool CanInteract();
    // Each within the facing angle of the other's heading (a target that is
    // no actor only has to lie in front of the NPC).
    bool IsFacingTarget() const;
    // A point of the bounds box at the NPC's height.
    void PickRandomDestination();

    // Counted setters; null clears.
    void SetWalkAlongSpline(SplineEntity* spline);
    SplineEntity* GetSpline() const { return spline; }
    void SetSplineEndFunction(ZelScriptFunction* function);
    ZelScriptFunction* GetSplineEndFunction() const { return splineEndFunction; }

    // Plain fields that the states and the script functions read and set.
    Vector3 destination;
    float rotateToAngle = 0.0f;
    float turnToAngle = 0.0f;
    float savedHeading = 0.0f;
    bool turnBackPending = false;
    bool wasStatic = false;
    float distanceWalked = 0.0f;
    bool scriptMovementControl = false;
    bool destinationReached = false;
    bool rotateToReached = false;
    bool turnToReached = false;
    bool turningForPlayer = false;
    bool facingPlayer = false;

private:
    SplineEntity* spline = nullptr;
    ZelScriptFunction* splineEndFunction = nullptr;
};

} // namespace velmar
