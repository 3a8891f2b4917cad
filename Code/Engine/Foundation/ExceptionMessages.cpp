// ExceptionMessages: the shared exception texts.
#include "Foundation/ExceptionMessages.h"

namespace velmar
{

namespace
{
const char* const sharedMessages[] = {
    "Unable to find object",                           // named heap, 0
    "An object of this name has already been created", // named heap, 1
    "Variable is not a numeric type",                  // script processor, 0
    "Variable is not a string type",                   // script processor, 1
    "Vertex buffer is incompatible with animation",    // vertex animation, 0
};
static_assert(sizeof(sharedMessages) / sizeof(sharedMessages[0]) == SharedMessageCount);
} // namespace

const char* GetSharedExceptionMessage(int entry)
{
    if (entry < 0 || entry >= SharedMessageCount)
    {
        return UnknownExceptionMessage;
    }
    return sharedMessages[entry];
}

} // namespace velmar
