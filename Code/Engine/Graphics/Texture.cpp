// Texture: the resource part. See Texture.h.
#include "Graphics/Texture.h"

namespace velmar
{

Texture::Texture() : Resource(ResourceType::Texture) {}

Texture::~Texture() = default;

} // namespace velmar
