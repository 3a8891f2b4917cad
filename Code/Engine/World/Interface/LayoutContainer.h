// LayoutContainer: every layout by name.
//
// One instance, created by the engine at start-up and destroyed at shutdown.
// Load reads one layout file named by a world file's Layout line; its
// layouts are created in the current resource group (the world's while it
// loads) and go with it. Get adds no reference.
//
//     if (!LayoutContainer::GetInstance()->Load("Pages")) { /* logged */ }
//     const Layout* page = LayoutContainer::GetInstance()->Get("Shop");
#pragma once

#include "Foundation/MapContainer_DefaultCreate.h"
#include "Foundation/Singleton.h"
#include "Foundation/String.h"
#include "World/Interface/Layout.h"

namespace velmar
{

class LayoutContainer : public MapContainer_DefaultCreate<Layout>, public Singleton<LayoutContainer>
{
public:
    LayoutContainer() = default;
    ~LayoutContainer() override = default;

    // Reads "Layouts/" + name + ".txt": true when every layout in it was
    // read. At the first error (logged) the layout being read is released
    // and false returned; the layouts read before it stay.
    bool Load(const String& name);
};

} // namespace velmar
