// Planes, spheres, boxes and line segments: tables of cases from the
// definitions, and the closest-point queries checked against dense sampling.
#include "World/LineSegment.h"
#include "World/Plane.h"
#include "World/Sphere.h"

#include "Foundation/AABB.h"
#include "Foundation/MathTestUtil.h"
#include "World/GeometryTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace velmar
{
namespace
{

using test::Near;

// The horizontal plane through the origin, with its front towards +y, so a point's height is its
// signed distance.
const Plane Ground(Vector3(0.0f, 1.0f, 0.0f), 0.0f);

TEST(PlaneTest, ClassifiesWithinAThousandthAsOnThePlane)
{
    // The bound itself still counts as on the plane: 0.001 is On, 0.0011 is not, on either side.
    // The x and z of the tested point have no influence on a horizontal plane.
    const struct
    {
        float height;
        Plane::Side side;
    } cases[] = {
        {0.0f, Plane::On},     {0.001f, Plane::On},     {-0.001f, Plane::On}, {0.0011f, Plane::Front},
        {-0.0011f, Plane::Back}, {25.0f, Plane::Front}, {-25.0f, Plane::Back},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ground.Classify(Vector3(3.0f, c.height, -7.0f)), c.side) << "height " << c.height;
}

TEST(PlaneTest, FromPointsGivesTheNormalOfTheWindingAndMarksCollinearPoints)
{
    Plane plane;
    // The edges from the first point are (0, 0, 1) and (1, 0, 0), and their cross product in that
    // order is (0, 1, 0). Swapping the last two points would turn the normal over.
    plane.FromPoints(Vector3(0, 2, 0), Vector3(0, 2, 1), Vector3(1, 2, 0));
    EXPECT_TRUE(Near(plane.normal, Vector3(0, 1, 0)));
    EXPECT_FLOAT_EQ(plane.d, -2.0f);
    EXPECT_TRUE(plane.HasNormal());
    EXPECT_FLOAT_EQ(plane.DistanceToPoint(Vector3(5, 7, 5)), 5.0f);
    EXPECT_TRUE(Near(plane.ProjectPoint(Vector3(5, 7, -1)), Vector3(5, 2, -1)));

    // Points on one line have a zero cross product, which cannot be normalised. FromPoints then
    // stores 1e12 in the normal as a mark, so HasNormal must be asked before such a plane is used.
    plane.FromPoints(Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(2, 2, 2));
    EXPECT_FALSE(plane.HasNormal());
    EXPECT_EQ(plane.normal.x, 1e12f);
}

TEST(PlaneTest, IntersectSegmentFindsCrossingsWithinTheSegmentOnly)
{
    // The last value is the fraction of the way from start to end: from height 2 to -2 the plane
    // is met at 2 / 4 = 0.5. Both ends count as hits, but a segment without any change in height
    // does not, even when it lies on the plane.
    const struct
    {
        const char* name;
        Vector3 start;
        Vector3 end;
        bool hit;
        float t;
    } cases[] = {
        {"crossing the middle", Vector3(1, 2, 3), Vector3(1, -2, 3), true, 0.5f},
        {"ending on the plane", Vector3(0, 4, 0), Vector3(2, 0, 0), true, 1.0f},
        {"starting on the plane", Vector3(0, 0, 0), Vector3(0, 3, 0), true, 0.0f},
        {"parallel to the plane", Vector3(0, 1, 0), Vector3(5, 1, 5), false, 0.0f},
        {"stopping short", Vector3(0, 4, 0), Vector3(0, 1, 0), false, 0.0f},
        {"zero length on the plane", Vector3(1, 0, 1), Vector3(1, 0, 1), false, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Vector3 point;
        float t = -1.0f;
        // Fatal on a mismatch, since the point and the fraction are compared only for a hit.
        ASSERT_EQ(Ground.IntersectSegment(LineSegment(c.start, c.end), point, t), c.hit);
        if (c.hit)
        {
            EXPECT_FLOAT_EQ(t, c.t);
            EXPECT_TRUE(Near(point, Vector3::Lerp(c.start, c.end, c.t)));
        }
    }
}

TEST(PlaneTest, IntersectVerticalSegmentDropsStraightBelowTheStart)
{
    Plane slope;
    // The edges (0, 1, 1) and (1, 0, 0) give a normal along (0, 1, -1), so the height of this
    // plane equals z.
    slope.FromPoints(Vector3(0, 0, 0), Vector3(0, 1, 1), Vector3(1, 0, 0)); // y = z
    Vector3 point;
    float t = 0.0f;
    // Only the height of the end is used, not its x and z. Below the start, at z = 4, the plane is
    // at height 4, so the fraction is (10 - 4) / (10 - 0) = 0.6. The slanted segment itself would
    // cross at 0.4.
    ASSERT_TRUE(slope.IntersectVerticalSegment(LineSegment(Vector3(3, 10, 4), Vector3(9, 0, 9)), point, t));
    EXPECT_TRUE(Near(point, Vector3(3, 4, 4)));
    EXPECT_FLOAT_EQ(t, 0.6f);
    // Start and end share one height, so the vertical drop has no length and cannot hit.
    EXPECT_FALSE(slope.IntersectVerticalSegment(LineSegment(Vector3(0, 5, 0), Vector3(7, 5, 0)), point, t));
}

TEST(PlaneTest, SplitPolygonKeepsOnPlanePointsInFrontAndCrossingsInBoth)
{
    const Plane wall(Vector3(1, 0, 0), 0.0f); // front is +x
    // In the first row the edge from (2, 0, 2) to (-2, 0, 2) crosses at (0, 0, 2), which goes to
    // both sides, as does the vertex on the plane. In the second row nothing lies behind, so the
    // single vertex on the plane must not leave a back polygon of one point.
    const struct
    {
        const char* name;
        std::vector<Vector3> polygon;
        std::vector<Vector3> front;
        std::vector<Vector3> back;
    } cases[] = {
        {"on the plane, in front, behind",
         {Vector3(0, 0, 0), Vector3(2, 0, 2), Vector3(-2, 0, 2)},
         {Vector3(0, 0, 0), Vector3(2, 0, 2), Vector3(0, 0, 2)},
         {Vector3(0, 0, 0), Vector3(0, 0, 2), Vector3(-2, 0, 2)}},
        {"one vertex on the plane, two in front",
         {Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(2, 0, 2)},
         {Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(2, 0, 2)},
         {}},
        {"a square across the plane",
         {Vector3(-1, 0, -1), Vector3(1, 0, -1), Vector3(1, 0, 1), Vector3(-1, 0, 1)},
         {Vector3(0, 0, -1), Vector3(1, 0, -1), Vector3(1, 0, 1), Vector3(0, 0, 1)},
         {Vector3(-1, 0, -1), Vector3(0, 0, -1), Vector3(0, 0, 1), Vector3(-1, 0, 1)}},
        {"wholly behind",
         {Vector3(-1, 0, 0), Vector3(-2, 0, 0), Vector3(-2, 0, 1)},
         {},
         {Vector3(-1, 0, 0), Vector3(-2, 0, 0), Vector3(-2, 0, 1)}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int count = static_cast<int>(c.polygon.size());
        // Room for every vertex and one crossing for every edge on each side, as the caller
        // provides the output arrays.
        std::vector<Vector3> front(2 * count);
        std::vector<Vector3> back(2 * count);
        // A count of -1 tells an output that was never written from a true 0, which two of the
        // rows expect.
        int frontCount = -1;
        int backCount = -1;
        wall.SplitPolygon(count, c.polygon.data(), frontCount, backCount, front.data(), back.data());
        // The counts are checked fatally first, because the loops below index the expected points
        // by them. The order of the points matters too.
        ASSERT_EQ(frontCount, static_cast<int>(c.front.size()));
        ASSERT_EQ(backCount, static_cast<int>(c.back.size()));
        for (int i = 0; i < frontCount; ++i)
            EXPECT_TRUE(Near(front[i], c.front[i])) << "front point " << i;
        for (int i = 0; i < backCount; ++i)
            EXPECT_TRUE(Near(back[i], c.back[i])) << "back point " << i;
    }
}

TEST(PlaneTest, GetBasisIsOrthonormalForEveryNormalIncludingThoseParallelToTheSeed)
{
    const float k = 1.0f / std::sqrt(3.0f);
    // The last two are the hard ones. For (k, k, -k) the seed (-n.y, n.z, n.x) is (-k, -k, k), the
    // normal reversed, so it has no part at right angles to the normal and another direction must
    // be found. The same holds for (-k, -k, k).
    std::vector<Vector3> normals = {Vector3(0, 1, 0),  Vector3(0, -1, 0), Vector3(1, 0, 0),
                                    Vector3(0, 0, -1), Vector3(k, k, -k), Vector3(-k, -k, k)};
    // A fixed seed gives the same normals in every run, so a failure can be repeated.
    test::SeededRandom random(11);
    for (int i = 0; i < 50; ++i)
        normals.push_back(random.InBox(Vector3(-1, -1, -1), Vector3(1, 1, 1)).GetNormalised());
    for (const Vector3& n : normals)
    {
        SCOPED_TRACE(testing::PrintToString(n));
        Vector3 first;
        Vector3 second;
        Plane(n, 0.0f).GetBasis(first, second);
        EXPECT_NEAR(first.Length(), 1.0f, 1e-5f);
        EXPECT_NEAR(second.Length(), 1.0f, 1e-5f);
        EXPECT_NEAR(Vector3::Dot(first, n), 0.0f, 1e-5f);
        EXPECT_NEAR(Vector3::Dot(first, second), 0.0f, 1e-5f);
        // Fixes the handedness as well: lengths and right angles alone would also accept the
        // second vector reversed.
        EXPECT_TRUE(Near(second, Vector3::Cross(n, first)));
    }
    // The seed (-n.y, n.z, n.x) decides the basis wherever it can.
    Vector3 first;
    Vector3 second;
    // For (0, 1, 0) the seed is (-1, 0, 0), already at right angles to the normal, so it is taken
    // as it is. Its cross product with the normal gives (0, 0, 1). Code that relies on this
    // orientation would turn if the seed changed.
    Plane(Vector3(0, 1, 0), 0.0f).GetBasis(first, second);
    EXPECT_TRUE(Near(first, Vector3(-1, 0, 0)));
    EXPECT_TRUE(Near(second, Vector3(0, 0, 1)));
}

TEST(SphereAndBoxTest, TouchingCountsAsIntersecting)
{
    const Sphere a(Vector3(0, 0, 0), 2.0f);
    // The radii add up to 5, exactly the distance of the centres.
    EXPECT_TRUE(a.Intersects(Sphere(Vector3(5, 0, 0), 3.0f)));
    EXPECT_FALSE(a.Intersects(Sphere(Vector3(5.01f, 0, 0), 3.0f)));
    // The centre lies behind the plane and the sphere just reaches it, so the distance has to be
    // compared without its sign.
    EXPECT_TRUE(Ground.IntersectsSphere(Sphere(Vector3(9, -2, 9), 2.0f)));
    EXPECT_FALSE(Ground.IntersectsSphere(Sphere(Vector3(9, -2.5f, 9), 2.0f)));

    AABB box;
    box.FromCorners(Vector3(0, 0, 0), Vector3(1, 1, 1));
    // The first row shares only a corner, the second is a thin pole through the box with no corner
    // inside it. Each miss is separated along a single axis, x, y and z in turn, so a test that
    // skipped an axis would fail.
    const struct
    {
        Vector3 min;
        Vector3 max;
        bool intersects;
    } cases[] = {
        {Vector3(1, 1, 1), Vector3(2, 2, 2), true},        {Vector3(0.5f, -3, 0.5f), Vector3(0.6f, 3, 0.6f), true},
        {Vector3(1.01f, 0, 0), Vector3(2, 1, 1), false},  {Vector3(0, -2, 0), Vector3(1, -0.01f, 1), false},
        {Vector3(0, 0, 1.5f), Vector3(1, 1, 2), false},
    };
    for (const auto& c : cases)
    {
        AABB other;
        other.FromCorners(c.min, c.max);
        EXPECT_EQ(box.Intersects(other), c.intersects) << testing::PrintToString(c.min);
    }

    box.Translate(Vector3(10, 0, -1));
    EXPECT_TRUE(Near(box.min, Vector3(10, 0, -1)));
    // The centre is stored beside the corners and has to move with them.
    EXPECT_TRUE(Near(box.max, Vector3(11, 1, 0)));
    EXPECT_TRUE(Near(box.centre, Vector3(10.5f, 0.5f, -0.5f)));
    EXPECT_TRUE(Near(Sphere::FromBox(box).centre, box.centre));
}

TEST(LineSegmentTest, VerticalMeansUpwardWithinAQuarterDegree)
{
    // Leans a segment of length 10 from +y towards +x by the given angle, so that 0.2 and 0.3
    // degrees fall on either side of the limit.
    const auto tilted = [](float degrees) {
        const float radians = degrees * 0.017453292f;
        return LineSegment(Vector3(0, 0, 0), Vector3(10 * std::sin(radians), 10 * std::cos(radians), 0));
    };
    EXPECT_TRUE(LineSegment(Vector3(0, 0, 0), Vector3(0, 10, 0)).vertical);
    // The same line pointing down is not vertical: the direction counts, not only the slope.
    EXPECT_FALSE(LineSegment(Vector3(0, 10, 0), Vector3(0, 0, 0)).vertical);
    EXPECT_TRUE(tilted(0.2f).vertical);
    EXPECT_FALSE(tilted(0.3f).vertical);

    LineSegment segment(Vector3(0, 0, 0), Vector3(0, 10, 0));
    // The setters must refresh everything derived from the ends. The new delta is (3, 0, 4) with
    // length 5; moving the start to (3, -5, 4) then makes it (0, 5, 0), and the segment is
    // vertical again.
    segment.SetEnd(Vector3(3, 0, 4));
    EXPECT_FALSE(segment.vertical);
    EXPECT_FLOAT_EQ(segment.length, 5.0f);
    EXPECT_FLOAT_EQ(segment.lengthSquared, 25.0f);
    segment.SetStart(Vector3(3, -5, 4));
    EXPECT_TRUE(segment.vertical);
    EXPECT_TRUE(Near(segment.delta, Vector3(0, 5, 0)));
}

// The squared distance from p to the segment by sampling it densely.
float SampledDistanceSquared(const LineSegment& segment, const Vector3& p, int samples = 2000)
{
    // Both ends are among the samples. Each sample lies on the segment, so the result can exceed
    // the true minimum but not fall below it, apart from rounding.
    float best = 1e30f;
    for (int i = 0; i <= samples; ++i)
        best = std::fmin(
            best, Vector3::Lerp(segment.start, segment.end, static_cast<float>(i) / samples).DistanceSquared(p));
    return best;
}

TEST(LineSegmentTest, PointQueriesMatchSamplingAndTreatAZeroLengthSegmentAsItsStart)
{
    test::SeededRandom random(3);
    const Vector3 low(-10, -10, -10);
    const Vector3 high(10, 10, 10);
    for (int i = 0; i < 200; ++i)
    {
        const LineSegment segment(random.InBox(low, high), random.InBox(low, high));
        const Vector3 p = random.InBox(low, high);
        const float sampled = SampledDistanceSquared(segment, p);
        // The samples lie 1/2000 of the length apart, so the allowance grows with the length; the
        // first term covers float rounding for larger distances.
        const float tolerance = 1e-3f * (1.0f + sampled) + 0.01f * segment.length;
        EXPECT_NEAR(segment.DistanceSquaredToPoint(p), sampled, tolerance);
        Vector3 point;
        float t = -1.0f;
        segment.ClosestPointParameter(p, point, t);
        EXPECT_GE(t, 0.0f);
        EXPECT_LE(t, 1.0f);
        EXPECT_TRUE(Near(point, segment.ClosestPoint(p)));
        EXPECT_NEAR(point.DistanceSquared(p), sampled, tolerance);
    }

    // Start and end coincide, so the squared length is 0 and dividing by it would give no usable
    // parameter. The start is the answer.
    const LineSegment point(Vector3(1, 2, 3), Vector3(1, 2, 3));
    EXPECT_TRUE(Near(point.ClosestPoint(Vector3(9, 9, 9)), Vector3(1, 2, 3)));
    EXPECT_FLOAT_EQ(point.DistanceSquaredToPoint(Vector3(1, 2, 5)), 4.0f);
}

TEST(LineSegmentTest, ClosestPointsOfTwoSegmentsMatchSamplingAlsoForPoints)
{
    test::SeededRandom random(5);
    const Vector3 low(-10, -10, -10);
    const Vector3 high(10, 10, 10);
    for (int i = 0; i < 60; ++i)
    {
        const Vector3 a = random.InBox(low, high);
        const Vector3 c = random.InBox(low, high);
        // Some pairs degenerate: a point against a segment, or two points.
        const LineSegment first(a, i % 10 == 0 || i % 10 == 7 ? a : random.InBox(low, high));
        // An index ending in 0 makes the first segment a point, one ending in 5 the second, and
        // one ending in 7 both, which gives 18 degenerate pairs among the 60.
        const LineSegment second(c, i % 10 == 5 || i % 10 == 7 ? c : random.InBox(low, high));
        float sampled = 1e30f;
        for (int k = 0; k <= 200; ++k)
        {
            const Vector3 along = Vector3::Lerp(first.start, first.end, static_cast<float>(k) / 200.0f);
            sampled = std::fmin(sampled, SampledDistanceSquared(second, along, 1000));
        }

        Vector3 p;
        Vector3 q;
        float s = -1.0f;
        float t = -1.0f;
        const float result = first.ClosestPoints(second, p, q, s, t);
        SCOPED_TRACE(i);
        // A division by a zero length would show here as infinity or NaN, so this comes before the
        // comparisons.
        ASSERT_TRUE(std::isfinite(result));
        // The returned value is the squared distance and has to agree with the two points
        // returned, which in turn have to lie at the returned parameters.
        EXPECT_NEAR(result, p.DistanceSquared(q), 1e-3f * (1.0f + result));
        EXPECT_TRUE(Near(p, Vector3::Lerp(first.start, first.end, s), 1e-4f));
        EXPECT_TRUE(Near(q, Vector3::Lerp(second.start, second.end, t), 1e-4f));
        // Every sampled pair is a pair of points on the segments, so the true minimum cannot be
        // larger and this side needs only a small allowance. The other side must allow for the
        // sampling steps, an error that grows with the distance.
        EXPECT_LE(result, sampled + 1e-3f);
        // Samples 0.2 apart at most: the sampled distance can be that much long.
        EXPECT_GE(result, sampled - 0.25f * (1.0f + std::sqrt(sampled)));
    }
}

} // namespace
} // namespace velmar
