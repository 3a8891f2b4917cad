// AABB: an axis-aligned 3D bounding box with its derived centre, half-extents
// and bounding-sphere radius.
//
// An empty box is invalid with min = +1e8 and max = -1e8 on every axis, so
// that the first point extended into it sets both bounds. Extend moves only
// min and max: call Update afterwards to refresh centre, halfExtents, radius
// and the valid flag (the From* operations do so themselves). Contains and
// IntersectsSegment read the derived fields and bounds, so they need an
// updated box. The renderable box derives from this class; it has no virtual
// operations.
#pragma once

#include "Foundation/Vector3.h"

namespace velmar
{

class Matrix4;

class AABB
{
public:
    bool valid = false;
    Vector3 min = Vector3(1e8f, 1e8f, 1e8f);
    Vector3 max = Vector3(-1e8f, -1e8f, -1e8f);
    Vector3 halfExtents;
    Vector3 centre;
    // From the centre to the max corner.
    float radius = 0.0f;

    AABB() = default;

    // Back to the empty, invalid box.
    void Reset();

    // min <= point <= max on every axis, bounds included.
    bool Contains(const Vector3& point) const;
    // Grows min and max to take in the point.
    void Extend(const Vector3& point);
    // Recomputes centre, halfExtents and radius from min and max; valid := true.
    void Update();

    // min := a, max := b as given (not reordered), then Update.
    void FromCorners(const Vector3& a, const Vector3& b);
    // Extends the current box (not reset first) by each point, then Update.
    void FromPoints(int count, const Vector3* points);
    // The box around the eight corners of [boxMin, boxMax] transformed as
    // points by m.
    void FromTransformedBox(const Vector3& boxMin, const Vector3& boxMax, const Matrix4& m);

    // Squared distance from the point to the box; 0 inside.
    float DistanceSquared(const Vector3& point) const;
    // Separating-axis test of the segment start..end (delta = end - start)
    // against the box; touching counts as overlapping.
    bool IntersectsSegment(const Vector3& start, const Vector3& end, const Vector3& delta) const;

    // False only when some axis separates the boxes; touching boxes intersect.
    bool Intersects(const AABB& other) const;
    // Moves min, max and centre by v; the half extents and radius stay.
    void Translate(const Vector3& v);
};

inline void AABB::Reset()
{
    *this = AABB();
}

inline bool AABB::Contains(const Vector3& point) const
{
    return point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y &&
           point.z >= min.z && point.z <= max.z;
}

inline bool AABB::Intersects(const AABB& other) const
{
    return !(other.min.x > max.x || other.max.x < min.x || other.min.y > max.y ||
             other.max.y < min.y || other.min.z > max.z || other.max.z < min.z);
}

inline void AABB::Translate(const Vector3& v)
{
    min += v;
    max += v;
    centre += v;
}

} // namespace velmar
