// VertexDeclaration: the resource part. See VertexDeclaration.h.
#include "Graphics/VertexDeclaration.h"

namespace velmar
{

VertexDeclaration::VertexDeclaration() : Resource(ResourceType::VertexDeclaration) {}

VertexDeclaration::~VertexDeclaration() = default;

bool VertexDeclaration::Create(uint32_t bits)
{
    (void)bits;
    return false;
}

} // namespace velmar
