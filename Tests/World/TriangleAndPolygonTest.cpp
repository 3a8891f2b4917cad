// Triangle tests (closest point against dense sampling, containment with its
// tolerance, spheres, straddling, barycentric weights) and the 2D polygon
// tests of the ground plane.
#include "World/CollisionTriangle.h"
#include "World/Polygon2D.h"
#include "World/Sphere.h"

#include "Foundation/MathTestUtil.h"
#include "World/GeometryTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velmar
{
namespace
{

using test::LooseTriangle;
using test::Near;

// Twelve random triangles are each asked about 25 points. ClosestPoint's answer is held against
// the best of a grid of barycentric samples, from above and from below, and against the triangle's
// plane.
TEST(CollisionTriangleTest, ClosestPointMatchesDenseSamplingInEveryRegion)
{
    test::SeededRandom random(7);
    for (int shape = 0; shape < 12; ++shape)
    {
        const Vector3 low(-5, -5, -5);
        const Vector3 high(5, 5, 5);
        const LooseTriangle t(random.InBox(low, high), random.InBox(low, high), random.InBox(low, high));
        for (int i = 0; i < 25; ++i)
        {
            // Points come from a box twice as wide as the one the corners come from, -10 to 10 on
            // each axis, so many of them lie beyond edges and corners and not just over the face.
            const Vector3 p = random.InBox(low * 2.0f, high * 2.0f);
            const Vector3 closest = t.triangle.ClosestPoint(t.vertices, p);
            float sampled = 1e30f;
            const int n = 150;
            for (int u = 0; u <= n; ++u)
            {
                for (int v = 0; u + v <= n; ++v)
                {
                    // The weights wu, wv and 1 - wu - wv are never negative because u + v stays at
                    // or below n, so each sample is a point of the triangle. With n = 150 that
                    // makes 151 * 152 / 2 = 11476 samples.
                    const float wu = static_cast<float>(u) / n;
                    const float wv = static_cast<float>(v) / n;
                    const Vector3 q = t.vertices[0] * (1 - wu - wv) + t.vertices[1] * wu + t.vertices[2] * wv;
                    sampled = std::fmin(sampled, q.DistanceSquared(p));
                }
            }
            SCOPED_TRACE(testing::Message() << "shape " << shape << " point " << i);
            // No sample can be nearer than the true closest point, so the answer may exceed the
            // best sample by rounding only.
            EXPECT_LE(closest.DistanceSquared(p), sampled + 1e-3f);
            // The grid seldom hits the closest point itself, so the answer may be somewhat nearer.
            // An edge is at most about 17.3 long, which puts samples about 0.12 apart, and the gap
            // in squared distance grows with the distance, hence the square root in the allowance.
            // An answer off the triangle and much too near fails here.
            EXPECT_GE(closest.DistanceSquared(p), sampled - 0.5f * (1.0f + std::sqrt(sampled)));
            EXPECT_NEAR(t.triangle.plane.DistanceToPoint(closest), 0.0f, 1e-3f);
        }
    }
}

TEST(CollisionTriangleTest, ContainsPointAcceptsPointsJustOutsideAnEdgeByAnUnscaledTolerance)
{
    // A right triangle in the plane y = 0 with legs of 10 along x and z, so its long side is the
    // line x + z = 10.
    const LooseTriangle t(Vector3(0, 0, 0), Vector3(0, 0, 10), Vector3(10, 0, 0));
    EXPECT_TRUE(t.triangle.ContainsPoint(t.vertices, Vector3(2, 0, 2)));
    EXPECT_TRUE(t.triangle.ContainsPoint(t.vertices, Vector3(0, 0, 5)));
    // Beyond the edge x = 0 the product u . w is about -500 x the distance.
    EXPECT_TRUE(t.triangle.ContainsPoint(t.vertices, Vector3(-0.00001f, 0, 5)));
    // At 0.0001 outside, the product is about -0.05 and is refused, while 0.00001 gave about
    // -0.005 and passed. The tolerance lies between these two.
    EXPECT_FALSE(t.triangle.ContainsPoint(t.vertices, Vector3(-0.0001f, 0, 5)));
    EXPECT_FALSE(t.triangle.ContainsPoint(t.vertices, Vector3(6, 0, 6)));

    // The same tolerance on a triangle a hundred times smaller takes in a
    // point 5% of its size outside.
    const LooseTriangle tiny(Vector3(0, 0, 0), Vector3(0, 0, 0.1f), Vector3(0.1f, 0, 0));
    // Here the product is only about -0.0000028, since it shrinks with the size of the triangle as
    // well as with the distance.
    EXPECT_TRUE(tiny.triangle.ContainsPoint(tiny.vertices, Vector3(-0.005f, 0, 0.05f)));
}

TEST(CollisionTriangleTest, IntersectsSphereNeedsThePlaneAndTheClosestPointWithinTheRadius)
{
    const LooseTriangle t(Vector3(0, 0, 0), Vector3(0, 0, 10), Vector3(10, 0, 0));
    // The first row touches the face at exactly the radius and counts as a hit. From (-1, 0.5, -1)
    // the nearest point is the corner at the origin, at sqrt(1 + 0.25 + 1) = 1.5, so 1.5 hits and
    // 1.4 misses although the plane is only 0.5 away. The last centre lies in the plane itself but
    // about 4.24 from the long side, so the plane test alone would wrongly pass it.
    const struct
    {
        Vector3 centre;
        float radius;
        bool hit;
        Vector3 closest;
    } cases[] = {
        {Vector3(2, 1, 2), 1.0f, true, Vector3(2, 0, 2)},
        {Vector3(2, 1.5f, 2), 1.0f, false, Vector3()},
        {Vector3(-1, 0.5f, -1), 1.5f, true, Vector3(0, 0, 0)},
        {Vector3(-1, 0.5f, -1), 1.4f, false, Vector3()},
        {Vector3(8, 0, 8), 2.0f, false, Vector3()},
    };
    for (const auto& c : cases)
    {
        Vector3 closest;
        ASSERT_EQ(t.triangle.IntersectsSphere(t.vertices, Sphere(c.centre, c.radius), closest), c.hit)
            << testing::PrintToString(c.centre);
        // The rows that miss hold only a placeholder point, so the closest point is compared on a
        // hit alone.
        if (c.hit)
        {
            EXPECT_TRUE(Near(closest, c.closest));
        }
    }
}

TEST(CollisionTriangleTest, DegenerateTriangleTouchesNoSphere)
{
    const LooseTriangle line(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0));
    EXPECT_TRUE(line.triangle.IsDegenerate());
    Vector3 closest;
    EXPECT_FALSE(line.triangle.IntersectsSphere(line.vertices, Sphere(Vector3(1, 0, 0), 5.0f), closest));
    // The sphere is centred on a corner and its radius is enormous, so the refusal has to come
    // from the triangle having no area and not from any distance.
    EXPECT_FALSE(line.triangle.IntersectsSphere(line.vertices, Sphere(Vector3(0, 0, 0), 1e13f), closest));
}

TEST(CollisionTriangleTest, StraddlesPlaneOnlyWithCornersStrictlyOnBothSides)
{
    // The plane is y = 0, so a, b and c are the signed distances of the three corners. A corner at
    // 0 belongs to neither side: 0, 1, 2 does not straddle, but -1, 0, 1 does because of its other
    // two corners.
    const Plane ground(Vector3(0, 1, 0), 0.0f);
    const struct
    {
        float a, b, c;
        bool straddles;
    } cases[] = {
        {1, 2, 3, false}, {-1, -2, -3, false}, {0, 1, 2, false}, {0, -1, 0, false}, {0, 0, 0, false},
        {-1, 0, 1, true}, {-0.5f, 2, 2, true},
    };
    for (const auto& c : cases)
    {
        const LooseTriangle t(Vector3(0, c.a, 0), Vector3(1, c.b, 0), Vector3(0, c.c, 1));
        EXPECT_EQ(t.triangle.StraddlesPlane(t.vertices, ground), c.straddles) << c.a << " " << c.b << " " << c.c;
    }
}

TEST(CollisionTriangleTest, BarycentricWeightsRebuildThePoint)
{
    const Vector3 a(1, 0, 1);
    const Vector3 b(5, 2, 1);
    const Vector3 c(1, 4, 7);
    // This gives p = (2.2, 2.6, 4.0), and the three weights add up to 1, as those of a point in
    // the triangle's plane do.
    const Vector3 p = a * 0.2f + b * 0.3f + c * 0.5f;
    float wa = 0.0f;
    float wb = 0.0f;
    float wc = 0.0f;
    Barycentric(p, a, b, c, wa, wb, wc);
    EXPECT_NEAR(wa, 0.2f, 1e-5f);
    EXPECT_NEAR(wb, 0.3f, 1e-5f);
    EXPECT_NEAR(wc, 0.5f, 1e-5f);

    // In x and z only the heights do not matter.
    BarycentricXZ(Vector3(p.x, 99, p.z), Vector3(a.x, -3, a.z), b, Vector3(c.x, 50, c.z), wa, wb, wc);
    EXPECT_NEAR(wa, 0.2f, 1e-5f);
    EXPECT_NEAR(wb, 0.3f, 1e-5f);
    EXPECT_NEAR(wc, 0.5f, 1e-5f);
}

// A counter-clockwise square (in the (x, -z) convention) from -1 to 1.
const Vector2 Square[4] = {Vector2(-1, -1), Vector2(1, -1), Vector2(1, 1), Vector2(-1, 1)};
// Wound the same way as Square, with its long side on x + y = 4.
const Vector2 Triangle[3] = {Vector2(0, 0), Vector2(4, 0), Vector2(0, 4)};

TEST(Polygon2DTest, ContainmentCountsEdgesAsInside)
{
    // (2, 2) lies on the triangle's long side, (0, 0) on its corner and (1, -1) on a corner of the
    // square, and all count as inside. (0, -1.01) is just 0.01 below the square and is already
    // out.
    const struct
    {
        Vector2 p;
        bool inTriangle;
        bool inSquare;
    } cases[] = {
        {Vector2(1, 1), true, true},      {Vector2(0, 0), true, true},        {Vector2(2, 2), true, false},
        {Vector2(3, 3), false, false},    {Vector2(-0.5f, 0.5f), false, true}, {Vector2(1, -1), false, true},
        {Vector2(0, -1.01f), false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.p.x << ", " << c.p.y);
        EXPECT_EQ(PointInTriangle2D(Triangle[0], Triangle[1], Triangle[2], c.p), c.inTriangle);
        EXPECT_EQ(PointInPolygon2D(Triangle, 3, c.p), c.inTriangle);
        EXPECT_EQ(PointInPolygon2D(Square, 4, c.p), c.inSquare);
        // The origin forms: move the polygon instead of the point.
        Vector2 movedTriangle[3];
        Vector2 movedSquare[4];
        for (int i = 0; i < 3; ++i)
            movedTriangle[i] = Triangle[i] - c.p;
        for (int i = 0; i < 4; ++i)
            movedSquare[i] = Square[i] - c.p;
        EXPECT_EQ(OriginInTriangle2D(movedTriangle[0], movedTriangle[1], movedTriangle[2]), c.inTriangle);
        EXPECT_EQ(OriginInPolygon2D(movedSquare, 4), c.inSquare);
    }
}

TEST(Polygon2DTest, ClosestPointIsTheNearestBoundaryPointWithinTheLimit)
{
    // The limit is a squared distance. (3, 0.5) is 2 away from the edge x = 1, so a limit of 4
    // finds the point and 3.99 does not. A point inside needs no distance and is found even with a
    // limit of 0.
    const struct
    {
        const char* name;
        Vector2 p;
        float limit;
        bool found;
        Vector2 closest;
    } cases[] = {
        {"inside is its own answer", Vector2(0.5f, 0.25f), 0.0f, true, Vector2(0.5f, 0.25f)},
        {"beside an edge", Vector2(3, 0.5f), 10.0f, true, Vector2(1, 0.5f)},
        {"beyond a corner", Vector2(2, 3), 10.0f, true, Vector2(1, 1)},
        {"at exactly the limit", Vector2(3, 0.5f), 4.0f, true, Vector2(1, 0.5f)},
        {"beyond the limit", Vector2(3, 0.5f), 3.99f, false, Vector2()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starting far outside the square keeps an answer that was never written from passing as a
        // right one.
        Vector2 closest(-99, -99);
        ASSERT_EQ(ClosestPolygonPoint2D(Square, 4, c.p, c.limit, closest), c.found);
        if (c.found)
        {
            EXPECT_TRUE(Near(closest, c.closest));
        }
    }
}

TEST(Polygon2DTest, CircleTestsAnswerTheOriginInsideAndTheNearestPointOutside)
{
    Vector2 closest(-99, -99);
    // The origin lies inside this triangle, so it is the answer itself, whatever the radius, and
    // not the nearest edge point.
    const Vector2 around[3] = {Vector2(-1, -1), Vector2(2, -1), Vector2(-1, 2)};
    ASSERT_TRUE(CircleIntersectsTriangle2D(around, 0.01f, closest));
    EXPECT_TRUE(Near(closest, Vector2(0, 0)));

    // The nearest vertex (3, 4) lies at squared distance 25 exactly.
    const Vector2 away[3] = {Vector2(3, 4), Vector2(9, 4), Vector2(3, 9)};
    ASSERT_TRUE(CircleIntersectsTriangle2D(away, 25.0f, closest));
    EXPECT_TRUE(Near(closest, Vector2(3, 4)));
    EXPECT_FALSE(CircleIntersectsTriangle2D(away, 24.99f, closest));

    // The nearest point is the middle of the left edge, (2, 0), not a vertex. The second size
    // argument is again a squared radius: 4.0 reaches it, 3.9 does not.
    const Vector2 right[4] = {Vector2(2, -1), Vector2(4, -1), Vector2(4, 1), Vector2(2, 1)};
    ASSERT_TRUE(CircleIntersectsPolygon2D(right, 4, 4.0f, closest));
    EXPECT_TRUE(Near(closest, Vector2(2, 0)));
    EXPECT_FALSE(CircleIntersectsPolygon2D(right, 4, 3.9f, closest));
}

} // namespace
} // namespace velmar
