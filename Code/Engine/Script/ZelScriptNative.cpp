// ZelScriptNative: the guard around native calls.
#include "Script/ZelScriptNative.h"

#include "Foundation/ExceptionMessages.h"
#include "Foundation/NamedHeapObjectManagerException.h"
#include "Foundation/ResourceManagerException.h"
#include "Foundation/ZelScriptProcessorException.h"
#include "Script/ZelScriptProcessor.h"

namespace velmar
{

void CallNativeGuarded(ZelScriptProcessor& processor, ZelScriptNativeHandler body)
{
    // The texts go in as arguments: a message is never a format.
    try
    {
        body(processor);
    }
    catch (ZelScriptProcessorException::type code)
    {
        processor.Halt("%s", ZelScriptProcessorException::GetMessage(code));
    }
    catch (NamedHeapObjectManagerException::type code)
    {
        processor.Halt("%s", NamedHeapObjectManagerException::GetMessage(code));
    }
    catch (ResourceManagerException::type code)
    {
        processor.Halt("%s", ResourceManagerException::GetMessage(code));
    }
    catch (...)
    {
        processor.Halt("%s", UnknownExceptionMessage);
    }
}

} // namespace velmar
