// StateEntity: a Node that can carry a finite-state machine and a script.
//
// Its per-frame Update runs, in this order, the children's updates (in list
// order), the state machine's update, then one slice of the entity's script:
// so a parent's script runs after all its children have updated, and every
// entity's state machine runs before its own script. While the entity is not
// active its update does nothing at all; its children, machine and script
// stand still and resume where they were when it is activated again.
//
// The state machine is owned (deleted with the entity). The script processor
// is held through the ZelScriptProcessorContainer, created under the entity's
// own name on the first SetFunction and released through that container when
// the entity dies. The initialised flag goes from false to true once, at the
// first Entity::Initialise; derived classes test it to build their state
// machines only once.
//
//     entity->SetFunction("DoorMain");   // runs DoorMain from its start
//     entity->SetFunction("");           // stops the script; the processor stays
#pragma once

#include "Foundation/ResourceType.h"
#include "Foundation/String.h"
#include "World/Node.h"

namespace velmar
{

class FSM;
class ZelScriptProcessor;

class StateEntity : public Node
{
public:
    explicit StateEntity(ResourceType type);
    ~StateEntity() override;

    virtual void Update(float dt);

    // Runs the named script function from its start; an empty name stops the
    // script. False, with a logged error, when the script system is missing
    // or the name is not a function (the script then stays stopped).
    bool SetFunction(const String& functionName);

    FSM* GetStateMachine() const { return stateMachine; }
    // The entity takes the machine and deletes the one it had.
    void SetStateMachine(FSM* machine);
    ZelScriptProcessor* GetScriptProcessor() const { return scriptProcessor; }

    bool IsInitialised() const { return initialised; }
    void SetInitialised(bool on) { initialised = on; }
    bool IsActive() const { return active; }
    void SetActive(bool on) { active = on; }

protected:
    // The children's updates, in list order. Each child is held for the
    // length of its update, so a script that releases its own entity cannot
    // delete it while its update still runs.
    void UpdateChildren(float dt);

private:
    void RunScript(float dt);
    void ReleaseScriptProcessor();

    FSM* stateMachine = nullptr;
    ZelScriptProcessor* scriptProcessor = nullptr;
    bool initialised = false;
    bool active = true;
};

} // namespace velmar
