// FSMState: one state of an entity's finite-state machine (FSM).
//
// A state has a name (the key under which its machine holds it and by which
// scripts and other code change to it), knows the entity that owns the
// machine (not a counted reference), counts how often it was entered and
// measures the seconds since it was last entered.
//
// The machine calls Enter, Exit, Suspend and Resume with the state on the
// other side of the change, or null when there is none. Subclasses that
// override Enter or Update call the base operation so that the count and the
// time stay right. Exit has no base behaviour: every concrete state says what
// leaving it does.
#pragma once

#include "Foundation/String.h"

#include <cstdint>

namespace velmar
{

class StateEntity;

class FSMState
{
public:
    FSMState(const String& stateName, StateEntity* stateOwner);
    virtual ~FSMState();

    FSMState(const FSMState&) = delete;
    FSMState& operator=(const FSMState&) = delete;

    // Enter count + 1; time in state := 0.
    virtual void Enter(FSMState* previous);
    virtual void Exit(FSMState* next) = 0;
    virtual void Suspend(FSMState* next);
    virtual void Resume(FSMState* previous);
    // Time in state += dt.
    virtual void Update(float dt);

    const String& GetName() const { return name; }
    StateEntity* GetOwner() const { return owner; }
    int32_t GetEnterCount() const { return enterCount; }
    float GetTimeInState() const { return timeInState; }

protected:
    // Restarts the time without counting an entry (a state that starts its
    // move over while it stays current).
    void ResetTimeInState() { timeInState = 0.0f; }

private:
    String name;
    StateEntity* owner;
    int32_t enterCount = 0;
    float timeInState = 0.0f;
};

} // namespace velmar
