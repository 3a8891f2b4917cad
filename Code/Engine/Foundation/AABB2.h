// AABB2: an axis-aligned 2D bounding box (screen or layout space) with its
// centre and radius.
//
// The same empty convention as AABB: invalid, min = +1e8 and max = -1e8 on
// both axes. Growing and fitting boxes is the 2D entities' business; this
// class only holds the fields and answers containment.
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
};

inline void AABB2::Reset()
{
    *this = AABB2();
}

inline bool AABB2::Contains(const Vector2& point) const
{
    return point.x >= minX && point.x <= maxX && point.y >= minY && point.y <= maxY;
}

} // namespace velmar
