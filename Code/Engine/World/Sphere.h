// Sphere: a centre and a radius, the bounding volume of boxes and octree
// nodes.
//
// Every AABB ends with the fields of a sphere (its centre and radius, filled
// by AABB::Update), and so does every octree node's box: FromBox copies them
// out, so nothing reinterprets a box's memory. A plain value of four floats.
#pragma once

#include "Foundation/AABB.h"
#include "Foundation/Vector3.h"

namespace velmar
{

class Sphere
{
public:
    Vector3 centre;
    float radius = 0.0f;

    Sphere() = default;
    Sphere(const Vector3& sphereCentre, float sphereRadius) : centre(sphereCentre), radius(sphereRadius) {}

    // The bounding sphere of an updated box.
    static Sphere FromBox(const AABB& box) { return Sphere(box.centre, box.radius); }

    // The squared distance of the centres is at most the square of the sum
    // of the radii: touching spheres intersect.
    bool Intersects(const Sphere& other) const;
};

inline bool Sphere::Intersects(const Sphere& other) const
{
    const float reach = radius + other.radius;
    return centre.DistanceSquared(other.centre) <= reach * reach;
}

} // namespace velmar
