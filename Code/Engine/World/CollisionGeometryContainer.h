// CollisionGeometryContainer: the collision geometries of the loaded worlds.
//
// One instance (the engine creates it last and destroys it at shutdown, which
// deletes what it still holds). Geometries are loaded on demand from
// "Models/" + name + ".geom" and held under the name without its extension,
// so "Rock.x" and "Rock" are one geometry, read once. Each belongs to the
// resource group current when it was loaded, and goes when that world's group
// is released. Creators are registered for "CollisionGeometry",
// "CollisionCylinder" and "CollisionMesh".
//
// A load checks the whole file before it holds anything: the version within
// its 16-byte field, the header, every count against the file's size, every
// index and link (TriangleOctree::Build). A bad file logs one error line and
// yields null, and the container is as it was. Names that would leave the
// "Models/" folder ("..", a rooted path, a drive) are refused.
//
//     CollisionGeometry* rock = CollisionGeometryContainer::GetInstance()->Acquire("Rock.x");
//     ...
//     CollisionGeometryContainer::GetInstance()->Release(rock);
#pragma once

#include "World/CollisionGeometry.h"

#include "Foundation/MapContainer.h"
#include "Foundation/Singleton.h"
#include "Foundation/String.h"

namespace velmar
{

class CollisionGeometryContainer : public MapContainer<CollisionGeometry>,
                                   public Singleton<CollisionGeometryContainer>
{
public:
    CollisionGeometryContainer();
    ~CollisionGeometryContainer() override;

    // The geometry held under the name without its extension, with one more
    // reference; otherwise Load. Null when loading fails. (This hides the
    // plain by-name Acquire of MapContainer, which never loads.)
    CollisionGeometry* Acquire(const String& name);
    // Reads "Models/" + name without extension + ".geom" and holds the new
    // geometry with one reference. Null, after the file manager's or one
    // error line of its own, when the file is missing or bad, or the name
    // is held already.
    CollisionGeometry* Load(const String& name);

    // Gives back one reference on one of this container's resources: the
    // release function of the script system's world-scope list of its kind.
    // Nothing while there is no container.
    static void ReleaseResource(Resource* resource);

private:
    CollisionGeometry* LoadCylinder(const String& name, const String& path, const uint8_t* data, uint64_t size);
    CollisionGeometry* LoadMesh(const String& name, const String& path, const uint8_t* data, uint64_t size);
};

} // namespace velmar
