// AABB and AABB2: the empty convention, growing from points, containment on
// the faces, distance, transformed boxes and the segment test.
#include "Foundation/AABB.h"
#include "Foundation/AABB2.h"
#include "Foundation/MathUtil.h"
#include "Foundation/Matrix4.h"

#include "Foundation/MathTestUtil.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>

namespace velmar
{
namespace
{

using test::Near;

// Sets boxes up from two corners, a run of points or a moved box, then reads their public fields
// or asks them a query. This function supplies the cube from -1 to 1 on each axis that many of the
// cases start from, which keeps the expected numbers easy to work out by hand. Each test builds
// its own boxes and shares no state with the others. The segment cases form a table instead: one
// parameterised test takes a row, tries it in both directions, and carries the row's text in its
// name.
AABB UnitBox()
{
    AABB box;
    box.FromCorners(Vector3(-1.0f, -1.0f, -1.0f), Vector3(1.0f, 1.0f, 1.0f));
    return box;
}

TEST(AABB, StartsEmptyAndInvalid)
{
    const AABB box;
    EXPECT_FALSE(box.valid);
    // The empty box is inside out, min above max, so the first point taken in replaces both
    // corners. A tolerance of 0 demands the exact values.
    EXPECT_TRUE(Near(box.min, Vector3(1e8f, 1e8f, 1e8f), 0.0f));
    EXPECT_TRUE(Near(box.max, Vector3(-1e8f, -1e8f, -1e8f), 0.0f));
    EXPECT_FALSE(box.Contains(Vector3()));

    const AABB2 box2;
    EXPECT_FALSE(box2.valid);
    EXPECT_EQ(box2.minX, 1e8f);
    EXPECT_EQ(box2.maxY, -1e8f);
    EXPECT_FALSE(box2.Contains(Vector2()));
}

TEST(AABB, UpdateDerivesCentreHalfExtentsAndRadius)
{
    AABB box;
    box.FromCorners(Vector3(0.0f, 2.0f, -4.0f), Vector3(2.0f, 4.0f, 0.0f));
    EXPECT_TRUE(box.valid);
    EXPECT_TRUE(Near(box.centre, Vector3(1.0f, 3.0f, -2.0f)));
    EXPECT_TRUE(Near(box.halfExtents, Vector3(1.0f, 1.0f, 2.0f)));
    // The radius is the length of the half extents: sqrt(1 + 1 + 4).
    EXPECT_FLOAT_EQ(box.radius, std::sqrt(6.0f));
}

TEST(AABB, FromPointsTakesInEveryPointWhateverTheOrder)
{
    // Descending points: each one lowers the min, and the max must still
    // come from the first.
    const Vector3 points[3] = {Vector3(3.0f, 3.0f, 3.0f), Vector3(1.0f, 2.0f, 0.0f),
                               Vector3(-1.0f, 0.0f, -2.0f)};
    AABB box;
    box.FromPoints(3, points);
    EXPECT_TRUE(Near(box.min, Vector3(-1.0f, 0.0f, -2.0f)));
    EXPECT_TRUE(Near(box.max, Vector3(3.0f, 3.0f, 3.0f)));
    EXPECT_TRUE(box.valid);

    AABB single;
    // Starting at points + 1 with a count of 1 reads the middle point alone, so both corners land
    // on it.
    single.FromPoints(1, points + 1);
    EXPECT_TRUE(Near(single.min, points[1]));
    EXPECT_TRUE(Near(single.max, points[1]));
    EXPECT_FLOAT_EQ(single.radius, 0.0f);
}

TEST(AABB, FromPointsExtendsTheCurrentBox)
{
    AABB box = UnitBox();
    const Vector3 point(5.0f, 0.0f, 0.0f);
    // No reset happens first: max.x grows from 1 to 5, the other limits stay, and the centre is
    // worked out again as (-1 + 5) / 2 = 2.
    box.FromPoints(1, &point);
    EXPECT_TRUE(Near(box.min, Vector3(-1.0f, -1.0f, -1.0f)));
    EXPECT_TRUE(Near(box.max, Vector3(5.0f, 1.0f, 1.0f)));
    EXPECT_TRUE(Near(box.centre, Vector3(2.0f, 0.0f, 0.0f)));
}

TEST(AABB, ExtendLeavesTheDerivedFieldsAlone)
{
    AABB box = UnitBox();
    box.Extend(Vector3(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(box.max.x, 3.0f);
    // The true middle is now x = 1, but centre still holds the old value. Code that grows a box
    // with Extend can't rely on centre until it is derived again.
    EXPECT_TRUE(Near(box.centre, Vector3()));
}

TEST(AABB, ContainsIncludesTheFaces)
{
    const AABB box = UnitBox();
    EXPECT_TRUE(box.Contains(Vector3(1.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(box.Contains(Vector3(-1.0f, -1.0f, -1.0f)));
    // There is no tolerance at the faces: a point 0.0001 outside is already out.
    EXPECT_FALSE(box.Contains(Vector3(1.0001f, 0.0f, 0.0f)));

    // Only the limits are written here, so valid keeps its initial false; Contains has to answer
    // from the limits alone.
    AABB2 box2;
    box2.minX = 0.0f;
    box2.minY = 0.0f;
    box2.maxX = 4.0f;
    box2.maxY = 2.0f;
    EXPECT_TRUE(box2.Contains(Vector2(4.0f, 2.0f)));
    EXPECT_TRUE(box2.Contains(Vector2(0.0f, 1.0f)));
    EXPECT_FALSE(box2.Contains(Vector2(4.5f, 1.0f)));
}

TEST(AABB, DistanceSquaredIsZeroInsideAndToTheNearestPointOutside)
{
    const AABB box = UnitBox();
    EXPECT_EQ(box.DistanceSquared(Vector3(0.5f, -0.5f, 1.0f)), 0.0f);
    EXPECT_FLOAT_EQ(box.DistanceSquared(Vector3(3.0f, 0.0f, 0.0f)), 4.0f);
    // The gaps beyond the faces are 1, 2 and 3, and their squares add up. The sign of the -3 must
    // not matter.
    EXPECT_FLOAT_EQ(box.DistanceSquared(Vector3(2.0f, -3.0f, 4.0f)), 1.0f + 4.0f + 9.0f);
}

TEST(AABB, FromTransformedBoxBoundsTheMovedCorners)
{
    Matrix4 turn;
    turn.RotationY(HalfPi);
    turn.SetTranslation(Vector3(10.0f, 0.0f, 0.0f));
    AABB box = UnitBox(); // reset first, so the old box does not count
    box.FromTransformedBox(Vector3(0.0f, 0.0f, 0.0f), Vector3(2.0f, 1.0f, 1.0f), turn);
    // A quarter turn about y sends x to -z and z to x.
    EXPECT_TRUE(Near(box.min, Vector3(10.0f, 0.0f, -2.0f)));
    // The new x is the old z, 0 to 1, plus 10; the new z is minus the old x, 0 to 2. Had the unit
    // box still counted, min would have reached -1 in x and y.
    EXPECT_TRUE(Near(box.max, Vector3(11.0f, 1.0f, 0.0f)));
    EXPECT_TRUE(box.valid);
}

struct SegmentCase
{
    const char* name;
    Vector3 start;
    Vector3 end;
    bool expected;
};

class AABBSegment : public testing::TestWithParam<SegmentCase>
{
};

// GoogleTest accepts only letters, digits and underscores here, so "past a corner in 3D" becomes
// past_a_corner_in_3D. Names must stay distinct after the replacement.
std::string SegmentName(const testing::TestParamInfo<SegmentCase>& segment)
{
    std::string name = segment.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

TEST_P(AABBSegment, IntersectsSegment)
{
    const SegmentCase c = GetParam();
    const AABB box = UnitBox();
    // The caller supplies the third argument, which must be end minus start; swapping the ends
    // therefore means negating it too.
    EXPECT_EQ(box.IntersectsSegment(c.start, c.end, c.end - c.start), c.expected) << c.name;
    // The test is symmetric in the segment's direction.
    EXPECT_EQ(box.IntersectsSegment(c.end, c.start, c.start - c.end), c.expected) << c.name << " reversed";
}

// The box reaches x + y = 2 at most. "Through an edge" runs along x + y = 2 and touches it at (1,
// 1), while both "past a corner" rows run along x + y = 3 and miss.
INSTANTIATE_TEST_SUITE_P(
    Segments, AABBSegment,
    testing::Values(SegmentCase{"through the middle", Vector3(-3, 0, 0), Vector3(3, 0, 0), true},
                    SegmentCase{"wholly inside", Vector3(-0.5f, 0, 0), Vector3(0.5f, 0.2f, 0), true},
                    SegmentCase{"ending on a face", Vector3(-2, 0, 0), Vector3(-1, 0, 0), true},
                    SegmentCase{"lying in a face", Vector3(-2, 1, 0), Vector3(2, 1, 0), true},
                    SegmentCase{"through an edge", Vector3(0, 2, 0), Vector3(2, 0, 0), true},
                    SegmentCase{"short of a face", Vector3(-3, 0, 0), Vector3(-1.01f, 0, 0), false},
                    SegmentCase{"parallel above", Vector3(-2, 2, 0), Vector3(2, 2, 0), false},
                    // Its own box overlaps, but the line passes the corner:
                    // only a cross-product axis separates it.
                    SegmentCase{"past a corner", Vector3(0, 3, 0), Vector3(3, 0, 0), false},
                    SegmentCase{"past a corner in 3D", Vector3(3, 0, -1), Vector3(0, 3, 1.5f), false},
                    SegmentCase{"diagonal through", Vector3(-2, -2, -2), Vector3(2, 2, 2), true}),
    SegmentName);

} // namespace
} // namespace velmar
