// VertexAnimationException: texts from the shared table.
#include "Graphics/VertexAnimationException.h"

#include "Foundation/ExceptionMessages.h"

namespace velmar
{

// Maps an animation exception code to its entry in the shared message table, and a code outside
// the valid range to the unknown-exception text.
const char* VertexAnimationException::GetMessage(type code)
{
    const int index = static_cast<int>(code);
    if (index < 0 || index >= Count)
    {
        return UnknownExceptionMessage;
    }
    return GetSharedExceptionMessage(SharedMessageVertexAnimationBase + index);
}

} // namespace velmar
