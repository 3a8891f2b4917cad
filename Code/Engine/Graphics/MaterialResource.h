// MaterialResource: a material as the material container holds it, a
// Material that is also a named, counted Resource.
//
// StaticMaterial and AnimatedMaterial derive from it; the material container
// is a MapContainer of these. Everything that draws reads a material through
// the Material interface alone, so the render-state manager and the test
// stand-ins never need the resource part. Code that holds a Material* and
// must count it (render geometries, animated-material frames) goes through
// MaterialContainer::AddReference and MaterialContainer::Release, which
// leave a material the container does not hold alone.
#pragma once

#include "Foundation/Resource.h"
#include "Graphics/Material.h"

namespace velmar
{

class MaterialResource : public Material, public Resource
{
public:
    ~MaterialResource() override = default;

    MaterialResource(const MaterialResource&) = delete;
    MaterialResource& operator=(const MaterialResource&) = delete;

protected:
    explicit MaterialResource(ResourceType type) : Resource(type) {}
};

} // namespace velmar
