// IndexBufferContainer: the index buffers by name ("IB_n", "SplineIB_n"...),
// made as "D3DIndexBuffer" (also for an empty type name).
#pragma once

#include "Foundation/MapContainer_DefaultCreate.h"
#include "Foundation/Singleton.h"
#include "Graphics/IndexBuffer.h"

namespace velmar
{

class IndexBufferContainer : public MapContainer_DefaultCreate<IndexBuffer>, public Singleton<IndexBufferContainer>
{
public:
    IndexBufferContainer();
    ~IndexBufferContainer() override;
};

} // namespace velmar
