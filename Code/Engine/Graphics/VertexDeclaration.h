// VertexDeclaration: a vertex layout as a resource (resource type 28),
// described by vertex-format bits (VertexFormat.h). The declaration
// container hands out one shared declaration per bit set.
// D3DVertexDeclaration implements it; the base makes nothing.
#pragma once

#include "Foundation/Resource.h"

#include <cstdint>

namespace velmar
{

class VertexDeclaration : public Resource
{
public:
    VertexDeclaration();
    ~VertexDeclaration() override;

    virtual bool Create(uint32_t formatBits);

    uint32_t GetFormatBits() const { return formatBits; }
    int GetVertexSize() const { return vertexSize; }

protected:
    uint32_t formatBits = 0;
    int vertexSize = 0;
};

} // namespace velmar
