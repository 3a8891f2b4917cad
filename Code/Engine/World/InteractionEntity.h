// InteractionEntity: a renderable entity that the player can interact with,
// an object or a character that carries an interaction.
//
// It watches a target (the Player): once the target comes within the
// definition's InteractionDistance, measured in the ground plane (x and z of
// the world translations, so height differences do not count), the entity
// offers itself by joining the target's list of candidates, and the Player
// picks the nearest. While a partner is set the entity is interacting; a
// collected object is hidden.
//
// A plain InteractionEntity runs the four states of InteractionEntityStates.h
// (Idle, Potential, Interaction, Collected), built once at its first
// Initialise. Actors (Actor, NPC, Player) derive from it and build machines of
// their own; the state fields below then point at their states of the same
// role, and are null for roles a class has not got.
//
// References: the target, the partner and every candidate are counted
// references on those entities (a candidate may be listed twice); the
// interaction is one reference held through the interaction container. The
// entities are given back by ReleaseHeldEntities and by the destructor, the
// interaction by the destructor (and by SetInteraction).
#pragma once

#include "World/RenderableEntity.h"

#include <vector>

namespace velmar
{

class FSMState;
class Interaction;

class InteractionEntity : public RenderableEntity
{
public:
    // The state names by which code and scripts change states.
    static constexpr const char* IdleStateName = "Idle";
    static constexpr const char* PotentialStateName = "Potential";
    static constexpr const char* InteractionStateName = "Interaction";
    static constexpr const char* CollectedStateName = "Collected";

    InteractionEntity();
    ~InteractionEntity() override;

    // A plain interaction entity builds its machine on the first call and
    // targets the Player on every call; every kind then drops its candidates
    // and initialises as an Entity.
    void Initialise() override;
    void ReleaseHeldEntities() override;

    // Whether the entity offers an interaction.
    virtual bool HasInteraction() const { return interaction != nullptr; }
    Interaction* GetInteraction() const { return interaction; }
    // Counted through the InteractionContainer; null allowed.
    void SetInteraction(Interaction* value);

    // Counted setters; null allowed.
    void SetTarget(Entity* entity);
    Entity* GetTarget() const { return target; }
    void SetInteractionEntity(Entity* entity);
    Entity* GetInteractionEntity() const { return partner; }

    // Appends with a reference (duplicates allowed).
    void AddCandidate(Entity* entity);
    // Removes the first occurrence and gives its reference back.
    void RemoveCandidate(Entity* entity);
    void ReleaseCandidates();
    const std::vector<Entity*>& GetCandidates() const { return candidates; }

    // With an interaction and a target: the ground-plane distance is
    // strictly below the interaction distance.
    bool IsTargetInRange();
    // The candidate nearest in the ground plane; the first of equal
    // distances, and the first one whenever none is nearer than 1e4 units.
    Entity* GetNearestCandidate();

    // Changes to the Collected state (nothing for a class without one).
    void SetCollected();

    // The state of that name in this entity's machine, or null.
    FSMState* FindState(const char* stateName) const;
    bool IsInState(const FSMState* state) const;
    // Nothing without a machine.
    void ChangeState(FSMState* state);
    // The target, when it is an interaction entity, whose candidate list the
    // Potential states join.
    InteractionEntity* GetTargetWithCandidates() const;

    FSMState* GetIdleState() const { return idleState; }
    FSMState* GetPotentialState() const { return potentialState; }
    FSMState* GetInteractionState() const { return interactionState; }
    FSMState* GetCollectedState() const { return collectedState; }

protected:
    // The derived machines file their states of these roles here.
    void SetRoleStates(FSMState* idle, FSMState* potential, FSMState* interacting, FSMState* collected)
    {
        idleState = idle;
        potentialState = potential;
        interactionState = interacting;
        collectedState = collected;
    }

private:
    void BuildStateMachine();

    // Owned by the machine.
    FSMState* idleState = nullptr;
    FSMState* potentialState = nullptr;
    FSMState* interactionState = nullptr;
    FSMState* collectedState = nullptr;
    Interaction* interaction = nullptr;
    Entity* target = nullptr;
    std::vector<Entity*> candidates;
    Entity* partner = nullptr;
};

// The squared ground-plane distance of two world positions.
float HorizontalDistanceSquared(const Vector3& a, const Vector3& b);

} // namespace velmar
