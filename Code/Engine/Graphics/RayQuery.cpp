// RayQuery: carrying a query into another frame. See RayQuery.h.
#include "Graphics/RayQuery.h"

#include "Foundation/MathUtil.h"

namespace velmar
{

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
    // The rotation rows may also scale, which would leave the direction longer or shorter than
    // one. Dividing by the length restores the unit length that the query promises: a rotated (0,
    // 0, 2) becomes (0, 0, 1).
    result.direction = result.direction / result.direction.Length();
    result.halfAngle = query.halfAngle;
    return result;
}

} // namespace velmar
