// AABB2: an axis-aligned 2D bounding box (screen or layout space) with its
// centre and radius.
//
// The same empty convention as AABB: invalid, min = +1e8 and max = -1e8 on
// both axes. Growing and fitting boxes is the 2D entities' business; this
// class only holds the fields and answers containment and overlap.
#pragma once

#include "Foundation/Vector2.h"

namespace velmar
{

class AABB2
{
public:
    bool valid = false;
    float minX = 1e8f;
    float minY = 1e8f;
    float maxX = -1e8f;
    float maxY = -1e8f;
    float centreX = 0.0f;
    float centreY = 0.0f;
    float radius = 0.0f;

    AABB2() = default;

    // Back to the empty, invalid box.
    void Reset();
    // min <= point <= max on both axes, bounds included.
    bool Contains(const Vector2& point) const;
    // The boxes overlap or touch on both axes.
    bool Intersects(const AABB2& other) const;
};

inline void AABB2::Reset()
{
    *this = AABB2();
}

inline bool AABB2::Contains(const Vector2& point) const
{
    return point.x >= minX && point.x <= maxX && point.y >= minY && point.y <= maxY;
}

inline bool AABB2::Intersects(const AABB2& other) const
{
    return !(other.minX > maxX || other.maxX < minX || other.minY > maxY || other.maxY < minY);
}

} // namespace velmar
