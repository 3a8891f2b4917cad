// FSM: an entity's finite-state machine: named states and a stack of active
// states.
//
// The machine owns every state in its map (deleted with the machine) and
// keeps them in byte order of their names. The stack does not own: it holds
// states of the map, the back being the top, the current state, which alone
// receives the per-frame Update. A StateEntity owns at most one machine and
// updates it every frame before its script.
//
// Changes take effect at once, also from inside the current state's Update:
// ChangeState runs the old state's Exit and the new state's Enter within the
// call, and the rest of the old state's Update runs afterwards.
//
// Misuse is refused rather than trusted: FindState of a name that was never
// added gives null, PushState of such a name, PopState on an empty stack and
// ChangeState(null) change nothing and report false.
//
//     FSM* machine = new FSM();
//     machine->AddState(new IdleState("Idle", entity));
//     machine->ChangeState(machine->FindState("Idle"));
#pragma once

#include "Foundation/String.h"

#include <cstddef>
#include <deque>
#include <map>

namespace velmar
{

class FSMState;

class FSM
{
public:
    FSM() = default;
    virtual ~FSM();

    FSM(const FSM&) = delete;
    FSM& operator=(const FSM&) = delete;

    // The machine takes the state. When the name is held already (or the
    // state is null) it is refused: false, and the state stays the caller's.
    bool AddState(FSMState* state);
    // Takes the state of that name out of the map and returns how many were
    // taken (0 or 1). The state is not deleted and becomes the caller's; the
    // stack is not touched, so a caller that deletes a state still on the
    // stack must Clear first.
    int RemoveState(const String& name);
    // The state of that name, or null.
    FSMState* FindState(const String& name) const;

    // Exits and replaces the current state (or enters next on an empty stack).
    bool ChangeState(FSMState* next);
    // Suspends the current state and enters the named one above it.
    bool PushState(const String& name);
    // Exits the current state and resumes the one below it.
    bool PopState();
    // Exits and re-enters the current state: its enter count rises and its
    // time restarts.
    void Reset();
    // Empties the stack without calling any state.
    void Clear() { stack.clear(); }

    // The current state's Update; nothing on an empty stack.
    virtual void Update(float dt);

    // The top of the stack, or null.
    FSMState* GetCurrentState() const { return stack.empty() ? nullptr : stack.back(); }
    size_t GetStackDepth() const { return stack.size(); }
    size_t GetStateCount() const { return states.size(); }

private:
    std::map<String, FSMState*, StringLessFn> states;
    std::deque<FSMState*> stack;
};

} // namespace velmar
