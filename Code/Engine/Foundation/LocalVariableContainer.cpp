// LocalVariableContainer: see LocalVariableContainer.h.
#include "Foundation/LocalVariableContainer.h"

namespace velmar
{

LocalVariableContainer::LocalVariableContainer() = default;

LocalVariableContainer::~LocalVariableContainer() = default;

} // namespace velmar
