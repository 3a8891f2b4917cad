// RayQuery: the world's pick query, seven floats.
//
// origin and direction (unit length) give the pick ray; halfAngle is the
// half-angle in radians of the pick cone around the direction, 0 making the
// query the line itself. The picking script functions build it; the scene's
// ray query carries it into each entity's space (TransformPickQuery) and
// tests bounding spheres against the cone it spans (PickCone).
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

} // namespace velmar
