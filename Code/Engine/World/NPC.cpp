// NPC: the machine, the facing test, the random destinations and the
// distance walked (see NPC.h).
#include "World/NPC.h"

#include "Foundation/MathUtil.h"
#include "Script/ZelScriptFunction.h"
#include "Script/ZelScriptFunctionContainer.h"
#include "World/FSM.h"
#include "World/NPCStates.h"
#include "World/NodeKinds.h"
#include "World/Player.h"
#include "World/SplineEntity.h"

#include <cmath>

namespace velmar
{

// Builds the NPC's state machine and supplies the tests and data its states work with. The states
// decide when to move or change over; this class answers whether an interaction is possible, picks
// destinations and adds up the ground distance that ends a wander. Initialise puts the machine in
// Idle and targets the Player.
NPC::NPC()
{
    AddKindBits(EntityKind::NPC);
    auto* machine = new FSM();
    auto* idle = new NPCIdleState(this);
    auto* potential = new NPCPotentialState(this);
    auto* interacting = new NPCInteractionState(this);
    machine->AddState(idle);
    machine->AddState(new NPCWalkToState(this));
    machine->AddState(new NPCRotateToState(this));
    machine->AddState(new NPCTurnToState(this));
    machine->AddState(potential);
    machine->AddState(interacting);
    SetStateMachine(machine);
    // These three are reached through role getters such as GetIdleState, while WalkTo and TurnTo
    // are looked up by name.
    SetRoleStates(idle, potential, interacting, nullptr);
}

NPC::~NPC()
{
    // ReleaseHeldEntities gives back the spline but not this function, so it is cleared
    // separately.
    SetSplineEndFunction(nullptr);
    NPC::ReleaseHeldEntities();
}

void NPC::ReleaseHeldEntities()
{
    Actor::ReleaseHeldEntities();
    SetWalkAlongSpline(nullptr);
}

void NPC::Initialise()
{
    Actor::Initialise();
    if (FSM* machine = GetStateMachine())
    {
        machine->Clear();
        machine->ChangeState(GetIdleState());
    }
    PickRandomDestination();
    SetTarget(Player::GetInstance());
}

void NPC::Update(float dt)
{
    Actor::Update(dt);
    const Vector3& before = GetPreviousTranslation();
    const Vector3& now = GetTranslation();
    // Height is ignored, so slopes and falls add nothing. WalkTo resets the sum when it is
    // entered.
    distanceWalked += std::sqrt(HorizontalDistanceSquared(before, now));
}

void NPC::PickRandomDestination()
{
    const float x = RandomFloat(boundsBox.min.x, boundsBox.max.x);
    const float z = RandomFloat(boundsBox.min.z, boundsBox.max.z);
    destination = Vector3(x, GetTranslation().y, z);
    destinationReached = false;
}

bool NPC::CanInteract()
{
    Entity* watched = GetTarget();
    // Cleared first, so every early return leaves it false.
    facingPlayer = false;
    if (!HasInteraction() || watched == nullptr)
    {
        return false;
    }
    const float reach = GetDefinitionData().GetInteractionDistance();
    // Comparing squares avoids a root: a reach of 100 accepts 99 units (9801 < 10000) but not
    // exactly 100.
    if (!(HorizontalDistanceSquared(GetTranslation(), watched->GetTranslation()) < reach * reach))
    {
        return false;
    }
    if (!IsFacingTarget())
    {
        return false;
    }
    facingPlayer = true;
    return true;
}

bool NPC::IsFacingTarget() const
{
    Entity* watched = GetTarget();
    if (watched == nullptr || !(std::fabs(GetTargetAngle(watched->GetTranslation())) < FacingAngle))
    {
        return false;
    }
    // A target that is no actor has no heading to face back with.
    return !watched->IsKind(EntityKind::Actor) ||
           std::fabs(static_cast<Actor*>(watched)->GetTargetAngle(GetTranslation())) < FacingAngle;
}

void NPC::SetWalkAlongSpline(SplineEntity* newSpline)
{
    HoldReference(spline, newSpline);
}

void NPC::SetSplineEndFunction(ZelScriptFunction* function)
{
    // The new reference is taken before the old one is given back, so setting the same function
    // again cannot drop its count to zero in between.
    if (function != nullptr)
    {
        function->SetReferenceCount(function->GetReferenceCount() + 1);
    }
    ZelScriptFunction* old = splineEndFunction;
    splineEndFunction = function;
    if (old != nullptr)
    {
        if (ZelScriptFunctionContainer* functions = ZelScriptFunctionContainer::GetInstance())
        {
            functions->Release(old);
        }
    }
}

} // namespace velmar
