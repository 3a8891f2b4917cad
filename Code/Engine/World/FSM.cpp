// FSM: state changes and the state stack (see FSM.h).
#include "World/FSM.h"

#include "World/FSMState.h"

namespace velmar
{

// Keeps owned states in a map and the active ones on a stack whose back is current. Changes,
// pushes and pops notify the states on both sides of the move, while Update reaches the top alone.
// The destructor deletes the mapped states without calling their Exit.
FSM::~FSM()
{
    stack.clear();
    for (auto& entry : states)
    {
        delete entry.second;
    }
    states.clear();
}

bool FSM::AddState(FSMState* state)
{
    if (state == nullptr)
    {
        return false;
    }
    // emplace leaves an existing entry untouched, so a duplicate name yields false and the state
    // already held is not lost.
    return states.emplace(state->GetName(), state).second;
}

int FSM::RemoveState(const String& name)
{
    return static_cast<int>(states.erase(name));
}

FSMState* FSM::FindState(const String& name) const
{
    const auto found = states.find(name);
    return found != states.end() ? found->second : nullptr;
}

bool FSM::ChangeState(FSMState* next)
{
    if (next == nullptr)
    {
        return false;
    }
    FSMState* old = nullptr;
    if (!stack.empty())
    {
        old = stack.back();
        old->Exit(next);
        stack.pop_back();
    }
    stack.push_back(next);
    // next is on the stack already, so GetCurrentState gives it during its own Enter.
    next->Enter(old);
    return true;
}

bool FSM::PushState(const String& name)
{
    FSMState* next = FindState(name);
    if (next == nullptr)
    {
        return false;
    }
    FSMState* old = nullptr;
    if (!stack.empty())
    {
        old = stack.back();
        old->Suspend(next);
    }
    stack.push_back(next);
    next->Enter(old);
    return true;
}

bool FSM::PopState()
{
    if (stack.empty())
    {
        return false;
    }
    FSMState* old = stack.back();
    // Popped before Exit, so while old exits, the state below already counts as current.
    stack.pop_back();
    FSMState* below = stack.empty() ? nullptr : stack.back();
    old->Exit(below);
    if (below != nullptr)
    {
        below->Resume(old);
    }
    return true;
}

void FSM::Reset()
{
    if (stack.empty())
    {
        return;
    }
    FSMState* top = stack.back();
    top->Exit(top);
    top->Enter(top);
}

void FSM::Update(float dt)
{
    if (!stack.empty())
    {
        stack.back()->Update(dt);
    }
}

} // namespace velmar
