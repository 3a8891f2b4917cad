// NamedHeapObjectManagerException: texts from the shared table.
#include "Foundation/NamedHeapObjectManagerException.h"

#include "Foundation/ExceptionMessages.h"

namespace velmar
{

// Turns an exception code into its text in the shared table; a code outside 0 to Count - 1 gives
// UnknownExceptionMessage instead.
const char* NamedHeapObjectManagerException::GetMessage(type code)
{
    const int index = static_cast<int>(code);
    if (index < 0 || index >= Count)
    {
        return UnknownExceptionMessage;
    }
    return GetSharedExceptionMessage(SharedMessageNamedHeapBase + index);
}

} // namespace velmar
