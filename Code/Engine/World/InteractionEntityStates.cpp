// InteractionEntityStates: the plain interaction entity's four states (see
// InteractionEntityStates.h).
#include "World/InteractionEntityStates.h"

#include "World/InteractionEntity.h"

namespace velmar
{

IEState::IEState(const char* stateName, InteractionEntity* holder) : FSMState(stateName, holder), entity(holder) {}

// The Idle and Interaction states inherit this empty exit. Potential and Collected override it to
// undo what their Enter did.
void IEState::Exit(FSMState* /*next*/) {}

IEIdleState::IEIdleState(InteractionEntity* holder) : IEState(InteractionEntity::IdleStateName, holder) {}

void IEIdleState::Enter(FSMState* previous)
{
    FSMState::Enter(previous);
    entity->angularVelocity = Vector3();
}

void IEIdleState::Update(float dt)
{
    FSMState::Update(dt);
    if (entity->IsTargetInRange())
    {
        entity->ChangeState(entity->GetPotentialState());
    }
}

IEPotentialState::IEPotentialState(InteractionEntity* holder) : IEState(InteractionEntity::PotentialStateName, holder)
{
}

void IEPotentialState::Enter(FSMState* previous)
{
    FSMState::Enter(previous);
    // The target's list takes a counted reference here, and Exit takes it out again. Exit looks
    // the target up afresh, so the two calls pair up only if the target is not changed while the
    // entity is in this state.
    if (InteractionEntity* target = entity->GetTargetWithCandidates())
    {
        target->AddCandidate(entity);
    }
}

void IEPotentialState::Exit(FSMState* /*next*/)
{
    if (InteractionEntity* target = entity->GetTargetWithCandidates())
    {
        target->RemoveCandidate(entity);
    }
}

void IEPotentialState::Update(float dt)
{
    FSMState::Update(dt);
    // The partner is tested before the range, so an entity that has just been given a partner goes
    // to Interaction even if the target stepped out of range in the same frame.
    if (entity->GetInteractionEntity() != nullptr)
    {
        entity->ChangeState(entity->GetInteractionState());
    }
    else if (!entity->IsTargetInRange())
    {
        entity->ChangeState(entity->GetIdleState());
    }
}

IEInteractionState::IEInteractionState(InteractionEntity* holder)
    : IEState(InteractionEntity::InteractionStateName, holder)
{
}

void IEInteractionState::Update(float dt)
{
    FSMState::Update(dt);
    // The range is not tested here. If the target has gone by the time the partner is cleared,
    // Potential is entered all the same, and its next Update moves on to Idle.
    if (entity->GetInteractionEntity() == nullptr)
    {
        entity->ChangeState(entity->HasInteraction() ? entity->GetPotentialState() : entity->GetIdleState());
    }
}

IECollectedState::IECollectedState(InteractionEntity* holder) : IEState(InteractionEntity::CollectedStateName, holder)
{
}

void IECollectedState::Enter(FSMState* previous)
{
    FSMState::Enter(previous);
    // This class has no Update of its own, so the entity stays hidden until a ChangeState from
    // elsewhere runs Exit.
    entity->SetRenderFlag(RenderableEntity::RenderFlagRender, false);
    entity->angularVelocity = Vector3();
}

void IECollectedState::Exit(FSMState* /*next*/)
{
    entity->SetRenderFlag(RenderableEntity::RenderFlagRender, true);
}

} // namespace velmar
