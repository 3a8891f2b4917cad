// PickCone: the cone of a pick query, for culling by bounding spheres.
//
// Built from a RayQuery by FromQuery: apex and axis (unit length) copied,
// the squared cosine of the half-angle, and, for a half-angle other than 0,
// its squared sine and the reciprocal of its sine. A half-angle of 0 (squared
// cosine exactly 1) turns the cone into the infinite line through the apex,
// which the sphere test then uses, behind the apex too; the sine fields stay
// 0 and are not read. Otherwise the cone is single-sided (Eberly's sphere-cone
// test): a sphere wholly behind the apex is missed unless it holds the apex.
//
// TransformPickQuery carries a query into another space through a 4x3 frame
// (three rotation rows and an origin, as MathUtil's frame helpers take them);
// the rotated direction is divided by its new length without a check, so a
// singular frame gives a NaN direction, which no test then hits.
#pragma once

#include "World/RayQuery.h"

#include "Foundation/Vector3.h"

namespace velmar
{

class Sphere;

class PickCone
{
public:
    Vector3 apex;
    Vector3 axis;
    float cosineSquared = 1.0f;
    float sineSquared = 0.0f;
    float inverseSine = 0.0f;

    void FromQuery(const RayQuery& query);
    bool IntersectsSphere(const Sphere& sphere) const;
};

// The query in the space of the frame: origin as a point, direction rotated
// and normalised, half-angle unchanged.
RayQuery TransformPickQuery(const RayQuery& query, const float frame[12]);

} // namespace velmar
