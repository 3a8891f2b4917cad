// CollisionCylinder: a collision geometry that is one upright cylinder.
//
// The cylinder is kept in the geometry's own coordinates, as the file gives
// it; the collision manager builds moved copies from it. The bounds take the
// axis as vertical through the origin, whatever the file says in x and z:
// (-r, low, -r) to (r, high, r), low and high being the heights of the two
// ends in ascending order.
#pragma once

#include "World/CollisionGeometry.h"
#include "World/Cylinder.h"

#include "Foundation/Vector3.h"

namespace velmar
{

class CollisionCylinder : public CollisionGeometry
{
public:
    CollisionCylinder();
    ~CollisionCylinder() override;

    // The set-up from a file body: the axis, radius and bounds.
    void SetUp(const Vector3& start, const Vector3& end, float radius);

    const Cylinder& GetCylinder() const { return cylinder; }

private:
    Cylinder cylinder;
};

} // namespace velmar
