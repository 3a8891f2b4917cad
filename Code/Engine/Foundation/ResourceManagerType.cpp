// ResourceManagerType: the root's destructor, which must exist because it is pure.
#include "Foundation/ResourceManagerType.h"

namespace velmar
{

ResourceManagerType::~ResourceManagerType() {}

} // namespace velmar
