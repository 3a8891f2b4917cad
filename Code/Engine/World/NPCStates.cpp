// NPCStates: what each of an NPC's six states does (see NPCStates.h).
#include "World/NPCStates.h"

#include "Foundation/MathUtil.h"
#include "Script/ZelScriptProcessorContainer.h"
#include "World/NPC.h"
#include "World/SplineEntity.h"

#include <algorithm>
#include <cmath>

namespace velmar
{
namespace
{

// Runs an NPC's behaviour as states that steer it each update and hand over through ChangeState.
// Idle leads to WalkTo, either can be interrupted by Potential when an interaction is possible,
// and Potential leads to Interaction or back. The states share their data through fields of the
// NPC: scripts set destinations and angles there, and the states report arrival in the reached
// flags. After a ChangeState an Update does no more steering, since another state is then in
// charge.
constexpr float QuarterPi = Pi / 4.0f;
constexpr float TenthPi = Pi / 10.0f;
constexpr float TwoFifthsPi = 2.0f * Pi / 5.0f;
// The later idles last this long; the first one after creation does not wait.
constexpr float IdleWaitMinimum = 2.0f;
constexpr float IdleWaitMaximum = 5.0f;
// A wander ends once the NPC walked a random distance in this range.
constexpr float WanderMinimum = 500.0f;
constexpr float WanderMaximum = 2000.0f;
// How far ahead on a spline the NPC heads for, per second and unit of its
// definition's fastest walk.
constexpr float SplineLookAhead = 20.0f;
// Nearer than this the NPC slows, to 0.3 of its walk at the most.
constexpr float SlowDownDistance = 50.0f;
constexpr float SlowestShare = 0.3f;

} // namespace

NPCState::NPCState(const char* stateName, NPC* holder) : FSMState(stateName, holder), npc(holder) {}

void NPCState::Exit(FSMState* /*next*/) {}

// Idle

NPCIdleState::NPCIdleState(NPC* holder) : NPCState(InteractionEntity::IdleStateName, holder) {}

void NPCIdleState::Enter(FSMState* previous)
{
    FSMState::Enter(previous);
    // The base Enter has already counted this entry, so the first one sees 1 and keeps waitTime at
    // 0.
    if (GetEnterCount() > 1)
    {
        waitTime = RandomFloat(IdleWaitMinimum, IdleWaitMaximum);
    }
    npc->SetAnimation(npc->GetAnimation(Actor::IdleAnimation), 1.0f);
    npc->SetHeadLook(false);
}

void NPCIdleState::Update(float dt)
{
    FSMState::Update(dt);
    npc->SlowDown(dt);
    if (npc->CanInteract())
    {
        npc->ChangeState(npc->GetPotentialState());
        return;
    }
    if (!npc->scriptMovementControl && !npc->isStatic && GetTimeInState() > waitTime)
    {
        npc->ChangeState(npc->FindState(NPC::WalkToStateName));
    }
}

// WalkTo

NPCWalkToState::NPCWalkToState(NPC* holder) : NPCState(NPC::WalkToStateName, holder) {}

void NPCWalkToState::Enter(FSMState* previous)
{
    FSMState::Enter(previous);
    npc->distanceWalked = 0.0f;
    npc->destinationReached = false;
    if (npc->scriptMovementControl)
    {
        // The straight distance at entry; it is compared with the distance walked only if scripts
        // have given up control by the time the NPC arrives.
        walkLimit = std::sqrt(HorizontalDistanceSquared(npc->GetTranslation(), npc->destination));
    }
    else
    {
        walkLimit = RandomFloat(WanderMinimum, WanderMaximum);
        npc->PickRandomDestination();
    }
    npc->SetAnimation(npc->GetAnimation(Actor::WalkAnimation), npc->walkAnimationRate);
}

void NPCWalkToState::Update(float dt)
{
    FSMState::Update(dt);
    if (npc->CanInteract())
    {
        npc->ChangeState(npc->GetPotentialState());
        return;
    }
    const float d = std::sqrt(HorizontalDistanceSquared(npc->GetTranslation(), npc->destination));
    if (SplineEntity* spline = npc->GetSpline())
    {
        const float fastest = npc->GetDefinitionData().GetRate(DefinitionRate::WalkSpeed).max;
        bool reachedEnd = false;
        // The look-ahead scales with the frame time: a fastest walk of 100 and dt 0.05 aim 100
        // units ahead.
        const Vector3 ahead = spline->FollowPath(npc->GetWorldPosition(), dt * fastest * SplineLookAhead, reachedEnd);
        if (reachedEnd)
        {
            // The spline is dropped and Idle entered before the end function runs, so a new spline
            // or state set by that script is not overwritten here.
            npc->SetWalkAlongSpline(nullptr);
            npc->ChangeState(npc->GetIdleState());
            if (ZelScriptFunction* done = npc->GetSplineEndFunction())
            {
                RunScriptFunction(nullptr, done, dt);
            }
            return;
        }
        npc->destination = ahead;
        npc->destinationReached = false;
    }
    else if (d < ArrivalDistance)
    {
        if (npc->scriptMovementControl)
        {
            npc->destinationReached = true;
            return;
        }
        if (npc->distanceWalked > walkLimit)
        {
            npc->ChangeState(npc->GetIdleState());
        }
        else
        {
            // The wander goes on: the steering below already heads for the new point in this same
            // update.
            npc->PickRandomDestination();
        }
    }

    const float a = npc->GetTargetAngle(npc->destination);
    const float off = std::fabs(a);
    // Full turn speed beyond 45 degrees, then proportional: 22.5 degrees off gives 0.5, so the
    // turn eases out instead of swinging past the heading.
    const float turnFactor = off > QuarterPi ? 1.0f : off * 4.0f / Pi;
    const float turnStep = npc->angularAccelerationRate * dt;
    npc->ApproachTurnRate(Sign(a) * npc->turnSpeed * turnFactor, turnStep, turnStep);
    float speedFactor = 1.0f;
    // Within 18 degrees the NPC walks at full speed. Beyond that, aligned falls to 0 at 90
    // degrees: 54 degrees off gives 0.5. The near share keeps it moving when it faces away: 0.3
    // from 50 units on, 0.15 at 25. The larger of the two wins.
    if (off >= TenthPi)
    {
        const float near = d > SlowDownDistance ? SlowestShare : d * SlowestShare / SlowDownDistance;
        const float aligned = 1.0f - (off - TenthPi) / TwoFifthsPi;
        speedFactor = std::max(near, aligned);
    }
    // It moves along its current heading, not straight at the destination, so the path curves as
    // the turn proceeds.
    npc->Steer(npc->walkSpeed * speedFactor, npc->GetHeadingAngle(), npc->accelerationRate * dt,
               npc->decelerationRate * dt);
}

// RotateTo

NPCRotateToState::NPCRotateToState(NPC* holder) : NPCState(NPC::RotateToStateName, holder) {}

void NPCRotateToState::Enter(FSMState* previous)
{
    FSMState::Enter(previous);
    if (previous == this)
    {
        return;
    }
    npc->SetAnimation(npc->GetAnimation(Actor::WalkAnimation), npc->walkAnimationRate);
    npc->velocity = Vector3();
}

void NPCRotateToState::Update(float dt)
{
    FSMState::Update(dt);
    // The state does not leave by itself; the flag is set again on each update while the heading
    // holds.
    if (npc->GetHeadingAngle() == npc->rotateToAngle || npc->TurnTowardHeading(npc->rotateToAngle, dt))
    {
        npc->rotateToReached = true;
    }
}

// TurnTo

NPCTurnToState::NPCTurnToState(NPC* holder) : NPCState(NPC::TurnToStateName, holder) {}

void NPCTurnToState::Enter(FSMState* previous)
{
    FSMState::Enter(previous);
    // Entering again from itself must not run the rest, which would save a heading from the middle
    // of the turn.
    if (previous == this)
    {
        return;
    }
    const float d = AngleDifference(npc->GetHeadingAngle(), npc->turnToAngle);
    npc->SetAnimation(npc->GetAnimation(d > 0.0f ? Actor::TurnRightAnimation : Actor::TurnLeftAnimation),
                      npc->walkAnimationRate);
    npc->velocity = Vector3();
    // A static NPC is released for the turn; wasStatic tells Update to make it static again.
    if (npc->isStatic)
    {
        npc->wasStatic = true;
    }
    npc->isStatic = false;
    // On the way back savedHeading is the goal and must stay as it is. Any other turn records the
    // heading it starts from.
    if (npc->turnBackPending)
    {
        npc->turnBackPending = false;
    }
    else
    {
        npc->savedHeading = npc->GetHeadingAngle();
    }
}

void NPCTurnToState::Update(float dt)
{
    FSMState::Update(dt);
    // TurnTowardHeading is called only while the heading differs; once it reports arrival, the
    // code below runs in the same update.
    if (npc->GetHeadingAngle() != npc->turnToAngle && !npc->TurnTowardHeading(npc->turnToAngle, dt))
    {
        return;
    }
    npc->turnToReached = true;
    if (npc->wasStatic)
    {
        npc->isStatic = true;
    }
    npc->ChangeState(npc->GetIdleState());
}

// Potential

NPCPotentialState::NPCPotentialState(NPC* holder) : NPCState(InteractionEntity::PotentialStateName, holder) {}

void NPCPotentialState::Enter(FSMState* previous)
{
    FSMState::Enter(previous);
    if (InteractionEntity* target = npc->GetTargetWithCandidates())
    {
        target->AddCandidate(npc);
    }
    npc->SetHeadLookEntityTarget(npc->GetTarget());
    npc->SetHeadLook(true);
    npc->SetAnimation(npc->GetAnimation(Actor::IdleAnimation), 1.0f);
}

void NPCPotentialState::Exit(FSMState* /*next*/)
{
    // Undoes the AddCandidate of Enter whichever state comes next, so no transition has to do it.
    if (InteractionEntity* target = npc->GetTargetWithCandidates())
    {
        target->RemoveCandidate(npc);
    }
}

void NPCPotentialState::Update(float dt)
{
    FSMState::Update(dt);
    npc->SlowDown(dt);
    // Tested before CanInteract: once a partner is set, the NPC waits here until the two face each
    // other, even if the partner is out of reach.
    if (npc->GetInteractionEntity() != nullptr)
    {
        if (npc->IsFacingTarget())
        {
            npc->ChangeState(npc->GetInteractionState());
        }
        return;
    }
    if (npc->CanInteract())
    {
        return;
    }
    // turnBackPending stays set on purpose: the Enter of TurnTo reads it to keep savedHeading,
    // then clears it.
    if (npc->turnBackPending)
    {
        npc->turnToReached = false;
        npc->turnToAngle = npc->savedHeading;
        npc->isStatic = false;
        npc->ChangeState(npc->FindState(NPC::TurnToStateName));
        return;
    }
    npc->ChangeState(npc->GetIdleState());
}

// Interaction

NPCInteractionState::NPCInteractionState(NPC* holder) : NPCState(InteractionEntity::InteractionStateName, holder) {}

void NPCInteractionState::Enter(FSMState* previous)
{
    FSMState::Enter(previous);
    npc->SetAnimation(npc->GetAnimation(Actor::IdleAnimation), 1.0f);
}

void NPCInteractionState::Update(float dt)
{
    FSMState::Update(dt);
    npc->SlowDown(dt);
    if (npc->GetInteractionEntity() == nullptr)
    {
        // Back to Potential rather than Idle, so the NPC is a candidate again and that state
        // decides whether the Player is still near.
        npc->ChangeState(npc->GetPotentialState());
    }
}

} // namespace velmar
