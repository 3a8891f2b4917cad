// RayQuery: the world's pick query, seven floats.
//
// origin and direction (unit length) give the pick ray; halfAngle is the
// half-angle in radians of the pick cone around the direction, 0 making the
// query the line itself. The picking script functions build it; the scene's
// ray query carries it into each entity's space (TransformPickQuery), tests
// bounding spheres against the cone it spans and hands the cone to the
// entity's model (PickCone, Model::Pick). It lives beside the model so that
// graphics and the world share one form of it.
#pragma once

#include "Foundation/Vector3.h"

namespace velmar
{

struct RayQuery
{
    Vector3 origin;
    Vector3 direction;
    float halfAngle = 0.0f;
};

// The query in the space of a 4x3 frame (three rotation rows and an origin,
// as MathUtil's frame helpers take them): origin as a point, direction
// rotated and divided by its new length without a check (a singular frame
// gives a NaN direction, which no test then hits), half-angle unchanged.
RayQuery TransformPickQuery(const RayQuery& query, const float frame[12]);

} // namespace velmar
