// PickCone: set-up from a query, the sphere test, and query transformation.
#include "World/PickCone.h"

#include "World/Sphere.h"

#include "Foundation/MathUtil.h"

#include <cmath>

namespace velmar
{

void PickCone::FromQuery(const RayQuery& query)
{
    apex = query.origin;
    axis = query.direction;
    const float cosine = std::cos(query.halfAngle);
    cosineSquared = cosine * cosine;
    if (query.halfAngle != 0.0f)
    {
        const float sine = std::sin(query.halfAngle);
        sineSquared = sine * sine;
        inverseSine = 1.0f / sine;
    }
}

bool PickCone::IntersectsSphere(const Sphere& sphere) const
{
    const float r = sphere.radius;
    if (cosineSquared == 1.0f)
    {
        const Vector3 offset = sphere.centre - apex;
        const float along = Vector3::Dot(axis, offset);
        return offset.LengthSquared() - along * along <= r * r;
    }

    // Eberly: first against the cone moved back along the axis by r / sine,
    // whose surface lies r outside the original one; then the region near the
    // apex, where only the distance to the apex decides.
    const Vector3 movedApex = apex - axis * (r * inverseSine);
    Vector3 offset = sphere.centre - movedApex;
    float along = Vector3::Dot(axis, offset);
    if (along <= 0.0f)
        return false;
    if (along * along < offset.LengthSquared() * cosineSquared)
        return false;

    offset = sphere.centre - apex;
    along = -Vector3::Dot(axis, offset);
    const float distanceSquared = offset.LengthSquared();
    if (along <= 0.0f)
        return true;
    if (along * along < distanceSquared * sineSquared)
        return true;
    return distanceSquared <= r * r;
}

RayQuery TransformPickQuery(const RayQuery& query, const float frame[12])
{
    RayQuery result;
    const float origin[3] = {query.origin.x, query.origin.y, query.origin.z};
    const float direction[3] = {query.direction.x, query.direction.y, query.direction.z};
    float out[3];
    Vec3TransformByFrame(out, origin, frame);
    result.origin = Vector3(out[0], out[1], out[2]);
    Vec3RotateByFrame(out, direction, frame);
    result.direction = Vector3(out[0], out[1], out[2]);
    result.direction = result.direction / result.direction.Length();
    result.halfAngle = query.halfAngle;
    return result;
}

} // namespace velmar
