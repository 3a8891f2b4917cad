// CollisionQueries: the ground under an actor and rays against the scenery.
//
// Two free functions work in one mesh's own space and serve the collision
// manager's ground query (CollisionManager::GetGroundHeight, implemented
// with the ray queries in CollisionQueries.cpp):
//  - GroundHeightOnMesh: the highest surface within 10000 below a point or,
//    when there is none, the lowest within 10000 above it;
//  - SettleOnMesh: the height at which a cylinder stands free there, on a
//    grid of 0.02, found by bisection down to the tolerance.
// BisectFreeHeight is the bisection that the settling and the step-up search
// share: it narrows the range between a blocked height and a free one, and
// also ends where neighbouring floats lie further apart than the tolerance
// (far from the origin), which would otherwise never happen.
#pragma once

#include "Foundation/Vector3.h"

namespace velmar
{

class CollisionCylinder;
class CollisionMesh;

// True with point.y replaced by the mesh's surface height at point's x and z.
bool GroundHeightOnMesh(CollisionMesh& mesh, Vector3& point);
// Adjusts point.y so that the cylinder stands free on the mesh; range is the
// half-width of the search around the rounded height.
void SettleOnMesh(CollisionMesh& mesh, const CollisionCylinder& geometry, Vector3& point, float range,
                  float tolerance);

// The lowest free height between blocked and free (free is taken as free
// without a trial) to within the tolerance.
template <class Blocked>
float BisectFreeHeight(float blocked, float free, float tolerance, const Blocked& isBlocked)
{
    while ((free - blocked) * 0.5f > tolerance)
    {
        const float middle = (blocked + free) * 0.5f;
        if (!(middle > blocked && middle < free))
        {
            break;
        }
        if (isBlocked(middle))
        {
            blocked = middle;
        }
        else
        {
            free = middle;
        }
    }
    return free;
}

} // namespace velmar
