// FSMState: the base behaviour of a machine state (see FSMState.h).
#include "World/FSMState.h"

namespace velmar
{

FSMState::FSMState(const String& stateName, StateEntity* stateOwner) : name(stateName), owner(stateOwner) {}

FSMState::~FSMState()
{
    owner = nullptr;
}

void FSMState::Enter(FSMState* /*previous*/)
{
    ++enterCount;
    timeInState = 0.0f;
}

void FSMState::Suspend(FSMState* /*next*/) {}

void FSMState::Resume(FSMState* /*previous*/) {}

void FSMState::Update(float dt)
{
    timeInState += dt;
}

} // namespace velmar
