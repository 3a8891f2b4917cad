// BillboardContainer: the throwing lookup. See BillboardContainer.h.
#include "World/BillboardContainer.h"

#include "World/BillboardContainerException.h"

namespace velmar
{

BillboardContainer::~BillboardContainer()
{
    // While this is still the instance and the material container still
    // exists, so each billboard gives its material back.
    DeleteAll();
}

Billboard* BillboardContainer::Get(const String& name) const
{
    Billboard* billboard = MapContainer_DefaultCreate<Billboard>::Get(name);
    if (billboard == nullptr)
    {
        throw BillboardContainerException::NoSuchBillboard;
    }
    return billboard;
}

} // namespace velmar
