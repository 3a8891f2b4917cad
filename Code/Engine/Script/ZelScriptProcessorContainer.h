// ZelScriptProcessorContainer: every script processor by name.
//
// A processor is named after the entity that owns it, or "_runFunction%d"
// for the temporary processors of RunScriptFunction. Create(name, "") makes a
// stopped processor; holders give it back with Release.
//
// Release of the last reference while the processor is busy (a native of
// that processor releases its own entity) does not delete it under its own
// feet: the processor ends its slice and is deleted when its slice or
// native call is over. Release here is the container's own (it hides the
// base one); releasing through a MapContainer<ZelScriptProcessor> pointer
// skips that care, so hold the container by its own type.
#pragma once

#include "Foundation/MapContainer_DefaultCreate.h"
#include "Foundation/ResourceManagerType.h"
#include "Foundation/Singleton.h"
#include "Script/ZelScriptProcessor.h"

#include <cstdint>

namespace velmar
{

class ZelScriptFunction;

class ZelScriptProcessorContainer : public MapContainer_DefaultCreate<ZelScriptProcessor>,
                                   public Singleton<ZelScriptProcessorContainer>
{
public:
    ZelScriptProcessorContainer();
    ~ZelScriptProcessorContainer() override;

    // As MapContainer<T>::Release, deferred for a busy processor (see above).
    int32_t Release(ZelScriptProcessor* processor);
    // The deferred deletion; called by the processor itself once idle.
    void CompleteRelease(ZelScriptProcessor* processor);
};

// Runs function at once on a temporary processor "_runFunction%d" (a nesting
// counter keeps the names unique): Call, one Update with owner and timeStep,
// then the processor is released, and with it whatever the function would
// have done after a yield or a wait. A null function halts the temporary
// processor. Interactions, particles and characters use it for callbacks.
void RunScriptFunction(const ResourceManagerType* owner, ZelScriptFunction* function, float timeStep);

} // namespace velmar
