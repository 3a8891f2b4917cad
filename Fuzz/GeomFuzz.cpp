// Fuzz target: ".geom" collision geometry. The input is written as
// "Models/fuzz.geom" and loaded through the geometry container, as a world
// loads an entity's collision shape; a mesh that loads is then asked the
// queries an actor's movement asks (segments and cylinders through its
// bounds), which walk every node and list the file supplied.
#include "World/CollisionCylinder.h"
#include "World/CollisionGeometryContainer.h"
#include "World/CollisionMesh.h"
#include "World/Cylinder.h"
#include "World/LineSegment.h"

#include "Foundation/AABB.h"
#include "Foundation/ResourceManager.h"
#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

using namespace velmar;

void Query(CollisionMesh& mesh)
{
    const AABB& bounds = mesh.GetBounds();
    const Vector3 centre = (bounds.min + bounds.max) * 0.5f;
    std::vector<CollisionHit> hits;
    const LineSegment diagonal(bounds.min, bounds.max);
    mesh.IntersectSegment(diagonal, hits, false);
    const LineSegment drop(Vector3(centre.x, bounds.max.y + 1.0f, centre.z),
                           Vector3(centre.x, bounds.min.y - 1.0f, centre.z));
    mesh.IntersectSegment(drop, hits, true);

    Cylinder actor;
    actor.Set(bounds.min, Vector3(bounds.min.x, bounds.max.y, bounds.min.z), 1.0f + (bounds.max.x - bounds.min.x) * 0.25f);
    AABB box;
    box.FromCorners(bounds.min - Vector3(1, 1, 1), bounds.max + Vector3(1, 1, 1));
    mesh.IntersectCylinder(box, actor, hits, false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::FuzzFileSystem files;
    files.Write("Models/fuzz.geom", data, size);
    {
        ResourceManager registry;
        CollisionGeometryContainer container;
        if (CollisionGeometry* geometry = container.Acquire("fuzz.x"))
        {
            if (geometry->GetShapeKind() == CollisionGeometry::ShapeMesh)
            {
                Query(*static_cast<CollisionMesh*>(geometry));
            }
            container.Release(geometry);
        }
        // One load, one release: nothing stays held.
        if (container.GetCount() != 0)
        {
            std::abort();
        }
    }
    files.Clear();
    return 0;
}
