// InteractionEntityStates: the four states of a plain interaction entity.
//
//   Idle         turning stops; the target in range leads to Potential
//   Potential    the entity is one of its target's candidates while there;
//                a partner leads to Interaction, the target leaving to Idle
//   Interaction  until the partner is cleared: then back to Potential (or
//                to Idle for an entity that offers no interaction)
//   Collected    hidden (its Render flag off) until it is left
//
// Each state counts its entries and its time (FSMState) and keeps the entity
// it belongs to. The changes happen in the entity's machine update, once a
// frame.
#pragma once

#include "World/FSMState.h"

namespace velmar
{

class InteractionEntity;

class IEState : public FSMState
{
public:
    IEState(const char* stateName, InteractionEntity* holder);

    void Exit(FSMState* next) override;

protected:
    InteractionEntity* entity;
};

class IEIdleState : public IEState
{
public:
    explicit IEIdleState(InteractionEntity* holder);
    void Enter(FSMState* previous) override;
    void Update(float dt) override;
};

class IEPotentialState : public IEState
{
public:
    explicit IEPotentialState(InteractionEntity* holder);
    void Enter(FSMState* previous) override;
    void Exit(FSMState* next) override;
    void Update(float dt) override;
};

class IEInteractionState : public IEState
{
public:
    explicit IEInteractionState(InteractionEntity* holder);
    void Update(float dt) override;
};

class IECollectedState : public IEState
{
public:
    explicit IECollectedState(InteractionEntity* holder);
    void Enter(FSMState* previous) override;
    void Exit(FSMState* next) override;
};

} // namespace velmar
