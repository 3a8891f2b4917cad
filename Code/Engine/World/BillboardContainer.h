// BillboardContainer: the billboards by name.
//
// One instance, made at start-up after the graphics device (a billboard
// holds a material) and destroyed before it. Billboards belong to the
// resource group current when they were made, the loading world's, and go
// with it. Create with an empty type name makes a plain Billboard.
//
//     Billboard* flare = BillboardContainer::GetInstance()->Get("Flare"); // throws when missing
#pragma once

#include "Foundation/MapContainer_DefaultCreate.h"
#include "Foundation/Singleton.h"
#include "Foundation/String.h"
#include "World/Billboard.h"

namespace velmar
{

class BillboardContainer : public MapContainer_DefaultCreate<Billboard>, public Singleton<BillboardContainer>
{
public:
    BillboardContainer() = default;
    ~BillboardContainer() override;

    // The billboard of that name, no reference added; throws
    // BillboardContainerException::NoSuchBillboard when there is none. (This
    // hides MapContainer's Get, which answers null.)
    Billboard* Get(const String& name) const;
};

} // namespace velmar
