// NPCStates: the six states of an NPC's machine.
//
//   Idle         slows down; waits (no wait after creation, then 2 to 5 s)
//                and wanders off through WalkTo unless scripts move it or it
//                is static; a Player it can interact with leads to Potential
//   WalkTo       walks to the destination: a random point of the bounds box
//                until a random distance is walked, the scripted destination
//                (staying, reached, within 5 units), or along the spline
//   RotateTo     turns to the scripted heading and stays, reached
//   TurnTo       turns to the scripted heading, then Idle (static NPCs turn
//                too, and are static again afterwards)
//   Potential    one of the Player's candidates, looking at it; with a
//                partner facing it, Interaction; when the Player leaves, back
//                to Idle, or first back to the saved heading after a turn made
//                for the Player
//   Interaction  stands still until the partner is cleared
//
// Every Enter counts the entry and restarts the time (FSMState); every
// Update first adds dt. Exit does nothing but in Potential.
#pragma once

#include "World/FSMState.h"

namespace velmar
{

class NPC;

class NPCState : public FSMState
{
public:
    NPCState(const char* stateName, NPC* holder);
    void Exit(FSMState* next) override;

protected:
    NPC* npc;
};

class NPCIdleState : public NPCState
{
public:
    explicit NPCIdleState(NPC* holder);
    void Enter(FSMState* previous) override;
    void Update(float dt) override;

    float waitTime = 0.0f;
};

class NPCWalkToState : public NPCState
{
public:
    // Closer than this the destination counts as reached.
    static constexpr float ArrivalDistance = 5.0f;

    explicit NPCWalkToState(NPC* holder);
    void Enter(FSMState* previous) override;
    void Update(float dt) override;

    float walkLimit = 0.0f;
};

class NPCRotateToState : public NPCState
{
public:
    explicit NPCRotateToState(NPC* holder);
    void Enter(FSMState* previous) override;
    void Update(float dt) override;
};

class NPCTurnToState : public NPCState
{
public:
    explicit NPCTurnToState(NPC* holder);
    void Enter(FSMState* previous) override;
    void Update(float dt) override;
};

class NPCPotentialState : public NPCState
{
public:
    explicit NPCPotentialState(NPC* holder);
    void Enter(FSMState* previous) override;
    void Exit(FSMState* next) override;
    void Update(float dt) override;
};

class NPCInteractionState : public NPCState
{
public:
    explicit NPCInteractionState(NPC* holder);
    void Enter(FSMState* previous) override;
    void Update(float dt) override;
};

} // namespace velmar
