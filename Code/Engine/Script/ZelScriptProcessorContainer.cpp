// ZelScriptProcessorContainer: the processor registry and RunScriptFunction.
#include "Script/ZelScriptProcessorContainer.h"

#include "Foundation/LogFile.h"
#include "Script/ZelScriptFunction.h"

#include <cstdio>

namespace velmar
{

ZelScriptProcessorContainer::ZelScriptProcessorContainer() = default;

ZelScriptProcessorContainer::~ZelScriptProcessorContainer() = default;

int32_t ZelScriptProcessorContainer::Release(ZelScriptProcessor* processor)
{
    if (processor != nullptr && processor->IsBusy() && processor->GetReferenceCount() == 1)
    {
        // Only held processors are deferred; another container's object
        // gives -1 below, as the base does.
        if (Get(processor->GetName()) == processor)
        {
            processor->DeferRelease();
            return 0;
        }
    }
    return MapContainer_DefaultCreate<ZelScriptProcessor>::Release(processor);
}

void ZelScriptProcessorContainer::CompleteRelease(ZelScriptProcessor* processor)
{
    MapContainer_DefaultCreate<ZelScriptProcessor>::Release(processor);
}

namespace
{

// Nesting depth of RunScriptFunction: a callback may run another one.
int runFunctionCounter = 0;

} // namespace

void RunScriptFunction(const ResourceManagerType* owner, ZelScriptFunction* function, float timeStep)
{
    ZelScriptProcessorContainer* processors = ZelScriptProcessorContainer::GetInstance();
    if (processors == nullptr)
    {
        return;
    }
    char name[32];
    std::snprintf(name, sizeof(name), "_runFunction%d", runFunctionCounter);
    ++runFunctionCounter;
    ZelScriptProcessor* processor = processors->Create(name, String());
    if (processor == nullptr)
    {
        // Only a processor that some script named "_runFunction%d" itself
        // can hold the name.
        LogLine("Error: RunScriptFunction(), the processor %s already exists\r\n", name);
        --runFunctionCounter;
        return;
    }
    processor->Call(function);
    processor->Update(owner, timeStep);
    processors->Release(processor);
    --runFunctionCounter;
}

} // namespace velmar
