// VertexDeclarationContainer: one shared declaration per vertex-format bit
// set. GetDeclaration returns the declaration of those bits with one more
// reference, making "VDEC_n" the first time; callers give it back with
// Release.
#pragma once

#include "Foundation/MapContainer.h"
#include "Foundation/Singleton.h"
#include "Graphics/VertexDeclaration.h"

#include <cstdint>

namespace velmar
{

class VertexDeclarationContainer : public MapContainer<VertexDeclaration>,
                                   public Singleton<VertexDeclarationContainer>
{
public:
    VertexDeclarationContainer();
    ~VertexDeclarationContainer() override;

    // Null when the declaration cannot be made (logged by its Create).
    VertexDeclaration* GetDeclaration(uint32_t formatBits);
};

} // namespace velmar
