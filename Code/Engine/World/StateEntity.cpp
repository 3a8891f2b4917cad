// StateEntity: the update order and the entity's script processor (see
// StateEntity.h).
#include "World/StateEntity.h"

#include "Foundation/LogFile.h"
#include "Script/ZelScriptFunctionContainer.h"
#include "Script/ZelScriptProcessor.h"
#include "Script/ZelScriptProcessorContainer.h"
#include "World/FSM.h"
#include "World/NodeKinds.h"

namespace velmar
{

StateEntity::StateEntity(ResourceType type) : Node(type)
{
    AddFamilyBits(NodeFamily::StateEntity);
}

StateEntity::~StateEntity()
{
    ReleaseScriptProcessor();
    delete stateMachine;
    stateMachine = nullptr;
}

void StateEntity::SetStateMachine(FSM* machine)
{
    if (machine == stateMachine)
    {
        return;
    }
    delete stateMachine;
    stateMachine = machine;
}

void StateEntity::Update(float dt)
{
    if (!active)
    {
        return;
    }
    UpdateChildren(dt);
    if (stateMachine != nullptr)
    {
        stateMachine->Update(dt);
    }
    RunScript(dt);
}

void StateEntity::UpdateChildren(float dt)
{
    // By index: a child's script may add or remove children of this node.
    const std::vector<Node*>& list = GetChildren();
    for (size_t i = 0; i < list.size(); ++i)
    {
        Node* child = list[i];
        if (!child->IsFamily(NodeFamily::StateEntity))
        {
            continue;
        }
        child->AddRef();
        static_cast<StateEntity*>(child)->Update(dt);
        child->Release();
    }
}

void StateEntity::RunScript(float dt)
{
    if (scriptProcessor != nullptr)
    {
        scriptProcessor->Update(this, dt);
    }
}

bool StateEntity::SetFunction(const String& functionName)
{
    ZelScriptProcessorContainer* processors = ZelScriptProcessorContainer::GetInstance();
    if (processors == nullptr)
    {
        LogLine("Error: StateEntity::SetFunction(), no script system to run %s for %s\r\n", functionName.GetText(),
                GetName().GetText());
        return false;
    }
    if (scriptProcessor == nullptr)
    {
        // Named after the entity. A 2D and a 3D entity may share a name, and a
        // processor stands for one entity, so a taken name gets a suffix.
        ZelScriptProcessor* processor = processors->Create(GetName(), String());
        if (processor == nullptr)
        {
            processor = processors->Create(GetName() + processors->GetUniqueSuffix(), String());
        }
        if (processor == nullptr)
        {
            LogLine("Error: StateEntity::SetFunction(), couldn't create a script processor for %s\r\n",
                    GetName().GetText());
            return false;
        }
        // A processor made while a world loads belongs to that world's group,
        // whose release gives back one reference; the entity keeps one of its
        // own, so the processor lives for as long as either needs it.
        if (processor->GetGroup() != nullptr)
        {
            processors->Acquire(processor->GetName());
        }
        scriptProcessor = processor;
    }
    scriptProcessor->Reset();
    if (functionName.IsEmpty())
    {
        scriptProcessor->Stop();
        return true;
    }
    ZelScriptFunctionContainer* functions = ZelScriptFunctionContainer::GetInstance();
    ZelScriptFunction* function = functions != nullptr ? functions->Find(functionName) : nullptr;
    if (function == nullptr)
    {
        // Calling nothing would halt the processor and with it every script
        // of the run; the caller's mistake ends only this entity's script.
        LogLine("Error: StateEntity::SetFunction(), %s has no function %s\r\n", GetName().GetText(),
                functionName.GetText());
        scriptProcessor->Stop();
        return false;
    }
    scriptProcessor->Call(function);
    return true;
}

void StateEntity::ReleaseScriptProcessor()
{
    if (scriptProcessor == nullptr)
    {
        return;
    }
    // Without the container (the script system went first at shutdown) the
    // processor has been deleted with it.
    if (ZelScriptProcessorContainer* processors = ZelScriptProcessorContainer::GetInstance())
    {
        processors->Release(scriptProcessor);
    }
    scriptProcessor = nullptr;
}

} // namespace velmar
