// ResourceManagerException: its own two-entry message table.
#include "Foundation/ResourceManagerException.h"

#include "Foundation/ExceptionMessages.h"

namespace velmar
{

namespace
{
// Texts are indexed by exception code, so they must stay in enum order; the assertion below checks
// only their number.
const char* const messages[] = {
    "Invalid resource ID",
    "Resource is not of the correct type",
};
static_assert(sizeof(messages) / sizeof(messages[0]) == ResourceManagerException::Count);
} // namespace

const char* ResourceManagerException::GetMessage(type code)
{
    const int index = static_cast<int>(code);
    // An enum can carry a value outside its named codes, which must not index the table.
    if (index < 0 || index >= Count)
    {
        return UnknownExceptionMessage;
    }
    return messages[index];
}

} // namespace velmar
