// StringResource: see StringResource.h.
#include "Foundation/StringResource.h"

namespace velmar
{

StringResource::StringResource() : Resource(ResourceType::StringResource) {}

StringResource::~StringResource() = default;

} // namespace velmar
