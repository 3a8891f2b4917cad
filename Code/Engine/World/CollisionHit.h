// CollisionHit: one triangle met by a mesh query, with the point where.
//
// For a cylinder query the point is the contact point that the collision
// response reads; for a segment query it is where the segment crosses the
// triangle. The triangle belongs to the mesh's tree and lives as long as it.
#pragma once

#include "Foundation/Vector3.h"

namespace velmar
{

class CollisionTriangle;

struct CollisionHit
{
    const CollisionTriangle* triangle = nullptr;
    Vector3 point;
};

} // namespace velmar
