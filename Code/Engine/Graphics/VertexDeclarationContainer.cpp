// VertexDeclarationContainer: sharing by bit set. See
// VertexDeclarationContainer.h.
#include "Graphics/VertexDeclarationContainer.h"

#include "Graphics/D3DVertexDeclaration.h"

namespace velmar
{

namespace
{

// Shares vertex declarations by format bits: GetDeclaration looks through the existing ones first
// and makes a new one only when none has exactly the same bits.
VertexDeclaration* CreateD3DVertexDeclaration()
{
    return new D3DVertexDeclaration();
}

} // namespace

VertexDeclarationContainer::VertexDeclarationContainer()
{
    RegisterCreator(String("D3DVertexDeclaration"), &CreateD3DVertexDeclaration);
}

VertexDeclarationContainer::~VertexDeclarationContainer() = default;

VertexDeclaration* VertexDeclarationContainer::GetDeclaration(uint32_t formatBits)
{
    for (const auto& entry : GetResources())
    {
        if (entry.second->GetFormatBits() == formatBits)
        {
            // The caller gets a reference of its own here, so each successful call needs a
            // matching Release.
            return Acquire(entry.first);
        }
    }
    VertexDeclaration* declaration = Create(String("VDEC") + GetUniqueSuffix(), String(""));
    if (declaration == nullptr)
    {
        return nullptr;
    }
    if (!declaration->Create(formatBits))
    {
        // Gives up the declaration that failed, so that a later search does not come across a
        // half-made entry.
        Release(declaration);
        return nullptr;
    }
    return declaration;
}

} // namespace velmar
