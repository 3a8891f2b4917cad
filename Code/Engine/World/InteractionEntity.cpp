// InteractionEntity: targets, candidates, partners and the plain machine (see
// InteractionEntity.h).
#include "World/InteractionEntity.h"

#include "World/FSM.h"
#include "World/Interaction.h"
#include "World/InteractionContainer.h"
#include "World/InteractionEntityStates.h"
#include "World/NodeKinds.h"
#include "World/Player.h"

#include <algorithm>

namespace velmar
{
namespace
{

// The farthest squared distance a candidate can be chosen at, unless it is
// the first one.
constexpr float NearestCandidateBound = 1e8f;

} // namespace

// Height is ignored: (0, 5, 0) and (3, 0, 4) give 9 + 16 = 25. The result is squared, so compare
// it with squared distances only.
float HorizontalDistanceSquared(const Vector3& a, const Vector3& b)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return dx * dx + dz * dz;
}

InteractionEntity::InteractionEntity()
{
    // GetTargetWithCandidates relies on this bit before it casts an Entity to this class.
    AddKindBits(EntityKind::Interaction);
}

// The interaction is dropped separately because ReleaseHeldEntities covers only the target, the
// partner and the candidates.
InteractionEntity::~InteractionEntity()
{
    InteractionEntity::ReleaseHeldEntities();
    SetInteraction(nullptr);
}

// Acquires the new interaction before releasing the old one, and replaces the member in between,
// so code run by the release already sees the new value. Setting the same interaction again leaves
// its count alone. Without the container no reference can be counted, so the member becomes null.
void InteractionEntity::SetInteraction(Interaction* value)
{
    InteractionContainer* interactions = InteractionContainer::GetInstance();
    if (value == interaction)
    {
        return;
    }
    if (value != nullptr && interactions != nullptr)
    {
        interactions->Acquire(value->GetName());
    }
    Interaction* old = interaction;
    interaction = interactions != nullptr ? value : nullptr;
    if (old != nullptr && interactions != nullptr)
    {
        interactions->Release(old);
    }
}

void InteractionEntity::BuildStateMachine()
{
    auto* machine = new FSM();
    auto* idle = new IEIdleState(this);
    auto* potential = new IEPotentialState(this);
    auto* interacting = new IEInteractionState(this);
    auto* collected = new IECollectedState(this);
    machine->AddState(idle);
    machine->AddState(potential);
    machine->AddState(interacting);
    machine->AddState(collected);
    SetStateMachine(machine);
    SetRoleStates(idle, potential, interacting, collected);
    machine->Clear();
    // Idle is entered last, when the machine and the role states are set, so that whatever
    // entering it runs finds them in place.
    machine->ChangeState(idle);
}

// Actors get neither this machine nor the Player as target here. For the others the machine is
// built only while the entity is not yet initialised, but a repeated call still resets the target
// and empties the candidates.
void InteractionEntity::Initialise()
{
    if (!IsKind(EntityKind::Actor))
    {
        if (!IsInitialised())
        {
            BuildStateMachine();
        }
        SetTarget(Player::GetInstance());
    }
    ReleaseCandidates();
    RenderableEntity::Initialise();
}

void InteractionEntity::ReleaseHeldEntities()
{
    RenderableEntity::ReleaseHeldEntities();
    SetTarget(nullptr);
    SetInteractionEntity(nullptr);
    ReleaseCandidates();
}

void InteractionEntity::SetTarget(Entity* entity)
{
    HoldReference(target, entity);
}

void InteractionEntity::SetInteractionEntity(Entity* entity)
{
    HoldReference(partner, entity);
}

// Each entry holds its own reference. An entity added twice is listed twice and needs two
// RemoveCandidate calls.
void InteractionEntity::AddCandidate(Entity* entity)
{
    if (entity == nullptr)
    {
        return;
    }
    entity->AddRef();
    candidates.push_back(entity);
}

// Removes the first match only. An entity that is not listed is not released, as no reference is
// held for it, and the entry is erased before Release because that may delete the entity.
void InteractionEntity::RemoveCandidate(Entity* entity)
{
    const auto found = std::find(candidates.begin(), candidates.end(), entity);
    if (found == candidates.end())
    {
        return;
    }
    candidates.erase(found);
    entity->Release();
}

void InteractionEntity::ReleaseCandidates()
{
    // Emptied first: a candidate whose last reference goes may release
    // entities that look at this list.
    std::vector<Entity*> released;
    // The loop runs over the local list, so a candidate added during a release lands in the member
    // and is kept.
    released.swap(candidates);
    for (Entity* entity : released)
    {
        entity->Release();
    }
}

bool InteractionEntity::IsTargetInRange()
{
    if (!HasInteraction() || target == nullptr)
    {
        return false;
    }
    const float reach = GetDefinitionData().GetInteractionDistance();
    // Strictly less, on squared values: with a reach of 3, offsets of 2 and 2 give 8 < 9 and count
    // as in range, while a distance of exactly 3 does not.
    return HorizontalDistanceSquared(GetWorldPosition(), target->GetWorldPosition()) < reach * reach;
}

Entity* InteractionEntity::GetNearestCandidate()
{
    if (candidates.empty())
    {
        return nullptr;
    }
    const Vector3 here = GetWorldPosition();
    // Starting with the first entry means a non-empty list always gives a result, even when all
    // are 10000 units away or more. Squared distances of 400, 100 and 100 choose the second; a tie
    // keeps the earlier one.
    Entity* nearest = candidates.front();
    float bound = NearestCandidateBound;
    for (Entity* candidate : candidates)
    {
        const float distance = HorizontalDistanceSquared(here, candidate->GetWorldPosition());
        if (distance < bound)
        {
            bound = distance;
            nearest = candidate;
        }
    }
    return nearest;
}

void InteractionEntity::SetCollected()
{
    ChangeState(collectedState);
}

FSMState* InteractionEntity::FindState(const char* stateName) const
{
    FSM* machine = GetStateMachine();
    return machine != nullptr ? machine->FindState(stateName) : nullptr;
}

bool InteractionEntity::IsInState(const FSMState* state) const
{
    FSM* machine = GetStateMachine();
    // A null state never matches, so a role state that was not set is not mistaken for a machine
    // without a current state.
    return state != nullptr && machine != nullptr && machine->GetCurrentState() == state;
}

// Does nothing for an entity without a state machine.
void InteractionEntity::ChangeState(FSMState* state)
{
    if (FSM* machine = GetStateMachine())
    {
        machine->ChangeState(state);
    }
}

InteractionEntity* InteractionEntity::GetTargetWithCandidates() const
{
    if (target == nullptr || !target->IsKind(EntityKind::Interaction))
    {
        return nullptr;
    }
    // The kind test above is what makes this cast valid. The pointer comes without a reference of
    // its own, so it is good only while the target is held.
    return static_cast<InteractionEntity*>(target);
}

} // namespace velmar
