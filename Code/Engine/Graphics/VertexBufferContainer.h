// VertexBufferContainer: the vertex buffers by name ("VB_n"...), made as
// "D3DVertexBuffer" (also for an empty type name).
#pragma once

#include "Foundation/MapContainer_DefaultCreate.h"
#include "Foundation/Singleton.h"
#include "Graphics/VertexBuffer.h"

namespace velmar
{

class VertexBufferContainer : public MapContainer_DefaultCreate<VertexBuffer>,
                              public Singleton<VertexBufferContainer>
{
public:
    VertexBufferContainer();
    ~VertexBufferContainer() override;
};

} // namespace velmar
