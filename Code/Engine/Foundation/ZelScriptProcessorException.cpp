// ZelScriptProcessorException: texts from the shared table.
#include "Foundation/ZelScriptProcessorException.h"

#include "Foundation/ExceptionMessages.h"

namespace velmar
{

// Checks the code against Count before adding the table base, so an out-of-range value gets
// UnknownExceptionMessage instead of an entry beyond this class's two.
const char* ZelScriptProcessorException::GetMessage(type code)
{
    const int index = static_cast<int>(code);
    if (index < 0 || index >= Count)
    {
        return UnknownExceptionMessage;
    }
    return GetSharedExceptionMessage(SharedMessageScriptProcessorBase + index);
}

} // namespace velmar
