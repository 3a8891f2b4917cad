// Resource: construction and destruction of the shared resource fields.
#include "Foundation/Resource.h"

namespace velmar
{

Resource::Resource(ResourceType type) : ResourceManagerType(type) {}

Resource::~Resource() = default;

} // namespace velmar
