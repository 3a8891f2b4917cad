// ThickSplineRenderException: its one text.
#include "World/ThickSplineRenderException.h"

#include "Foundation/ExceptionMessages.h"

namespace velmar
{

// Turns an exception code into its fixed text by indexing a static table; a code outside 0 to
// Count - 1 gets UnknownExceptionMessage instead.
const char* ThickSplineRenderException::GetMessage(type code)
{
    static constexpr const char* Messages[Count] = {
        "Couldn't create the buffers of the spline tube",
    };
    const int index = static_cast<int>(code);
    if (index < 0 || index >= Count)
    {
        return UnknownExceptionMessage;
    }
    return Messages[index];
}

} // namespace velmar
