// The cone-triangle test and the triangle normal: the cases of each sub-test
// (vertex, each edge, interior), the ray form, triangles behind the apex,
// obtuse half-angles, degenerate triangles, and agreement with a
// brute-force reference over random cones and triangles.
#include "Graphics/PickCone.h"

#include "Foundation/MathTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace velmar
{
namespace
{

using test::Near;

// The axis may have any length, since it is normalised here. A half-angle of zero gives the ray
// form.
PickCone MakeCone(const Vector3& apex, const Vector3& axis, float halfAngle)
{
    RayQuery query;
    query.origin = apex;
    query.direction = axis.GetNormalised();
    query.halfAngle = halfAngle;
    PickCone cone;
    cone.Set(query);
    return cone;
}

// The corners are passed on in the order given. That matters because the table places the same
// shape with its corners in different orders to reach each vertex and edge test.
bool Meets(const PickCone& cone, const Vector3& a, const Vector3& b, const Vector3& c)
{
    const Vector3 triangle[3] = {a, b, c};
    return IntersectConeTriangle(cone, triangle);
}

// Multiplying by this turns degrees into radians, so 10 * Degrees is about 0.1745.
constexpr float Degrees = 0.017453292f;

TEST(TriangleNormalTest, IsTheUnitNormalOfTheClockwiseFrontFace)
{
    // The edges from the first corner are (1, 0, 0) and (0, 1, 0), whose cross product is (0, 0,
    // 1). The normal expected is the opposite one, so swapping two corners would flip it.
    const Vector3 triangle[3] = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)};
    EXPECT_TRUE(Near(TriangleNormal(triangle), Vector3(0, 0, -1)));
    // The edges are 30 and 40 long, so their cross product has length 1200; the result still has
    // to be a unit vector.
    const Vector3 large[3] = {Vector3(0, 0, 5), Vector3(0, 30, 5), Vector3(40, 0, 5)};
    EXPECT_TRUE(Near(TriangleNormal(large), Vector3(0, 0, 1)));
    // The three points lie on one line, so the cross product is zero and has no direction. The
    // normal then has at least one component that is not finite, and a caller must be ready for
    // that.
    const Vector3 flat[3] = {Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(2, 2, 2)};
    const Vector3 degenerate = TriangleNormal(flat);
    EXPECT_FALSE(std::isfinite(degenerate.x) && std::isfinite(degenerate.y) && std::isfinite(degenerate.z));
}

// One row of the table: a cone, a triangle and whether they meet. The text is printed when the row
// fails.
struct ConeCase
{
    const char* what;
    Vector3 apex;
    Vector3 axis;
    float halfAngle;
    Vector3 a, b, c;
    bool meets;
};

// A triangle in the plane z = 10 around the z axis unless stated; the cone
// points down +z from the origin.
const ConeCase ConeCases[] = {
    {"a vertex inside the cone", Vector3(), Vector3(0, 0, 1), 10 * Degrees, Vector3(0.5f, 0, 10), Vector3(20, 0, 10),
     Vector3(20, 20, 10), true},
    {"the second vertex inside", Vector3(), Vector3(0, 0, 1), 10 * Degrees, Vector3(20, 0, 10), Vector3(0, 0.5f, 10),
     Vector3(20, 20, 10), true},
    {"the third vertex inside", Vector3(), Vector3(0, 0, 1), 10 * Degrees, Vector3(20, 0, 10), Vector3(20, 20, 10),
     Vector3(-0.5f, 0, 10), true},
    {"edge P0-P1 crosses the cone", Vector3(), Vector3(0, 0, 1), 5 * Degrees, Vector3(-30, 0.2f, 10),
     Vector3(30, 0.2f, 10), Vector3(0, 30, 10), true},
    {"edge P0-P2 crosses the cone", Vector3(), Vector3(0, 0, 1), 5 * Degrees, Vector3(-30, 0.2f, 10),
     Vector3(0, 30, 10), Vector3(30, 0.2f, 10), true},
    {"edge P1-P2 crosses the cone", Vector3(), Vector3(0, 0, 1), 5 * Degrees, Vector3(0, 30, 10),
     Vector3(-30, 0.2f, 10), Vector3(30, 0.2f, 10), true},
    {"an edge crossing with one end behind the apex", Vector3(), Vector3(0, 0, 1), 5 * Degrees, Vector3(-5, 0, -10),
     Vector3(10, 0, 30), Vector3(40, 5, 30), true},
    {"the axis through the interior of a large triangle", Vector3(0, 0, -5), Vector3(0, 0, 1), 0.5f * Degrees,
     Vector3(-50, -50, 10), Vector3(0, 60, 10), Vector3(50, -50, 10), true},
    {"the interior from the other winding", Vector3(0, 0, -5), Vector3(0, 0, 1), 0.5f * Degrees,
     Vector3(-50, -50, 10), Vector3(50, -50, 10), Vector3(0, 60, 10), true},
    {"a triangle beside a narrow cone", Vector3(), Vector3(0, 0, 1), 5 * Degrees, Vector3(5, 5, 10),
     Vector3(9, 5, 10), Vector3(5, 9, 10), false},
    {"a triangle wholly behind the apex, however wide the cone", Vector3(), Vector3(0, 0, 1), 89 * Degrees,
     Vector3(-50, -50, -1), Vector3(0, 60, -1), Vector3(50, -50, -1), false},
    {"a ray through the middle", Vector3(0.2f, 0.1f, 0), Vector3(0, 0, 1), 0.0f, Vector3(-1, -1, 10),
     Vector3(0, 1, 10), Vector3(1, -1, 10), true},
    {"a ray clearly beside it", Vector3(3, 0, 0), Vector3(0, 0, 1), 0.0f, Vector3(-1, -1, 10), Vector3(0, 1, 10),
     Vector3(1, -1, 10), false},
    {"a ray pointing away from it", Vector3(0, 0, 20), Vector3(0, 0, 1), 0.0f, Vector3(-1, -1, 10),
     Vector3(0, 1, 10), Vector3(1, -1, 10), false},
    {"a ray meeting a slanted triangle", Vector3(), Vector3(0, 0, 1), 0.0f, Vector3(-1, -1, 5), Vector3(0, 1, 15),
     Vector3(1, -1, 5), true},
    {"a zero-area triangle passed close by a ray", Vector3(), Vector3(0, 0, 1), 0.0f, Vector3(-1, 0.1f, 10),
     Vector3(0, 0.1f, 10), Vector3(1, 0.1f, 10), false},
    {"a large triangle whose plane the axis meets only behind the apex", Vector3(), Vector3(0, 0, 1),
     10 * Degrees, Vector3(-40, -40, -25), Vector3(0, 60, -5), Vector3(40, -40, 15), false},
    {"a zero-area triangle with a vertex inside a cone", Vector3(), Vector3(0, 0, 1), 10 * Degrees,
     Vector3(0, 0, 10), Vector3(5, 5, 10), Vector3(10, 10, 10), true},
    {"all three vertices at one point inside the cone", Vector3(), Vector3(0, 0, 1), 10 * Degrees, Vector3(0, 0, 10),
     Vector3(0, 0, 10), Vector3(0, 0, 10), true},
};

TEST(IntersectConeTriangleTest, EachSubTestFindsItsCase)
{
    for (const ConeCase& c : ConeCases)
    {
        EXPECT_EQ(Meets(MakeCone(c.apex, c.axis, c.halfAngle), c.a, c.b, c.c), c.meets) << c.what;
    }
}

// The cosine of the supplement is the same number with the sign changed, so its square is equal:
// 10 and 170 degrees give the same cone.
TEST(IntersectConeTriangleTest, AnObtuseHalfAngleActsLikeItsSupplement)
{
    for (const ConeCase& c : ConeCases)
    {
        // A ray has no angle to mirror: its supplement would be a half-angle of pi, and the pair
        // would no longer be two cones.
        if (c.halfAngle == 0.0f)
            continue;
        const PickCone cone = MakeCone(c.apex, c.axis, c.halfAngle);
        const PickCone obtuse = MakeCone(c.apex, c.axis, 3.14159265f - c.halfAngle);
        // The squares are compared first, with a small tolerance for rounding in pi, so a failure
        // shows whether the cone or the triangle test is at fault.
        EXPECT_NEAR(obtuse.cosineSquared, cone.cosineSquared, 1e-6f) << c.what;
        EXPECT_EQ(Meets(obtuse, c.a, c.b, c.c), Meets(cone, c.a, c.b, c.c)) << c.what;
    }
}

// The angle margin (half-angle minus the angle to the axis) of the best of
// many points spread over the triangle, in double precision, with -pi for
// points behind the apex.
double BestMargin(const Vector3& apex, const Vector3& axis, double halfAngle, const Vector3 triangle[3])
{
    // A grid of 49 points along each of two sides, which makes 1225 samples over the triangle.
    constexpr int Steps = 48;
    // Lower than any margin a sample can give, since points in front of the apex are at most pi /
    // 2 from the axis. It is returned unchanged when every sample lies behind.
    double best = -3.2;
    for (int i = 0; i <= Steps; ++i)
    {
        // The two weights together must not exceed one, or the sample would leave the triangle.
        for (int j = 0; i + j <= Steps; ++j)
        {
            const double s = static_cast<double>(i) / Steps;
            const double t = static_cast<double>(j) / Steps;
            double d[3];
            // The pointer is indexed from 0 to 2 below, which relies on x, y and z lying next to
            // each other in the vector.
            const float* p0 = &triangle[0].x;
            const float* p1 = &triangle[1].x;
            const float* p2 = &triangle[2].x;
            double length = 0.0;
            double along = 0.0;
            const float* a = &axis.x;
            const float* v = &apex.x;
            for (int k = 0; k < 3; ++k)
            {
                // The sample is P0 + s * (P1 - P0) + t * (P2 - P0), taken relative to the apex.
                d[k] = p0[k] + s * (p1[k] - p0[k]) + t * (p2[k] - p0[k]) - v[k];
                length += d[k] * d[k];
                along += d[k] * a[k];
            }
            length = std::sqrt(length);
            // A sample on the apex has no direction and would divide by zero. It counts as lying
            // on the axis, which is the best margin possible, so the search can stop.
            if (length == 0.0)
                return halfAngle;
            if (along < 0.0)
                continue;
            // Dividing by the length alone gives the cosine only if the axis is a unit vector.
            // Rounding can push the quotient just past 1, where acos would return NaN, hence the
            // clamp.
            best = std::max(best, halfAngle - std::acos(std::clamp(along / length, -1.0, 1.0)));
        }
    }
    return best;
}

TEST(IntersectConeTriangleTest, AgreesWithABruteForceSearchOverTheTriangle)
{
    // A fixed seed repeats the same cases on each run, so the case number in a failure message can
    // be found again.
    std::mt19937 random(180);
    std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
    std::uniform_real_distribution<float> angle(0.02f, 1.2f);
    int hits = 0;
    int misses = 0;
    for (int i = 0; i < 3000; ++i)
    {
        const Vector3 apex(coordinate(random), coordinate(random), coordinate(random));
        const Vector3 axis = Vector3(coordinate(random), coordinate(random), coordinate(random)).GetNormalised();
        const float halfAngle = angle(random);
        Vector3 triangle[3];
        for (Vector3& vertex : triangle)
            vertex = Vector3(coordinate(random), coordinate(random), coordinate(random)) * 2.0f;
        // Points near the apex swing through large angles between the
        // samples: triangles whose plane passes within 2 of the apex are left
        // to the table above.
        const Vector3 normal = Vector3::Cross(triangle[1] - triangle[0], triangle[2] - triangle[0]);
        // This is the distance from the apex to the plane multiplied by the length of the normal.
        // Comparing squares tests for a distance below 2 without a root or a division.
        const float offset = Vector3::Dot(normal, triangle[0] - apex);
        if (offset * offset < 4.0f * normal.LengthSquared())
            continue;
        const double margin = BestMargin(apex, axis, halfAngle, triangle);
        const PickCone cone = MakeCone(apex, axis, halfAngle);
        // The two limits differ because samples can only underestimate the best margin. One sample
        // inside proves a hit, but when all lie outside, a point between them may still be inside,
        // so a miss needs a clear gap. Cases in between, such as -0.05, are not judged.
        if (margin > 1e-3)
        {
            ++hits;
            EXPECT_TRUE(IntersectConeTriangle(cone, triangle)) << "case " << i << ", margin " << margin;
        }
        else if (margin < -0.08)
        {
            ++misses;
            EXPECT_FALSE(IntersectConeTriangle(cone, triangle)) << "case " << i << ", margin " << margin;
        }
    }
    // Guards against a test that passes because nearly every case was skipped.
    EXPECT_GT(hits, 300);
    EXPECT_GT(misses, 300);
}

TEST(IntersectConeTriangleTest, ARayMeetsExactlyTheTrianglesItPassesThrough)
{
    std::mt19937 random(31);
    std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
    int hits = 0;
    int misses = 0;
    for (int i = 0; i < 3000; ++i)
    {
        // The rays start at z = -30 and lean by at most 0.5 per unit of z, while the triangles
        // stay within 10 of the origin, so enough of the rays reach them.
        const Vector3 origin(coordinate(random), coordinate(random), -30.0f);
        const Vector3 axis = Vector3(coordinate(random) * 0.05f, coordinate(random) * 0.05f, 1.0f).GetNormalised();
        Vector3 triangle[3];
        for (Vector3& vertex : triangle)
            vertex = Vector3(coordinate(random), coordinate(random), coordinate(random));
        // The reference: where the ray crosses the plane, in barycentric
        // terms (double precision), away from the edges.
        const double e0[3] = {triangle[1].x - triangle[0].x, triangle[1].y - triangle[0].y,
                              triangle[1].z - triangle[0].z};
        const double e1[3] = {triangle[2].x - triangle[0].x, triangle[2].y - triangle[0].y,
                              triangle[2].z - triangle[0].z};
        const double d[3] = {axis.x, axis.y, axis.z};
        const double s[3] = {origin.x - triangle[0].x, origin.y - triangle[0].y, origin.z - triangle[0].z};
        const auto cross = [](const double* a, const double* b, double* out) {
            out[0] = a[1] * b[2] - a[2] * b[1];
            out[1] = a[2] * b[0] - a[0] * b[2];
            out[2] = a[0] * b[1] - a[1] * b[0];
        };
        const auto dot = [](const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
        double p[3];
        double q[3];
        // The crossing point is solved as weights of the triangle's corners, with the determinant
        // as the common divisor.
        cross(d, e1, p);
        const double det = dot(e0, p);
        // A determinant near zero means a ray almost parallel to the plane or a very small
        // triangle, and the divisions below would have no reliable result.
        if (std::fabs(det) < 1e-3)
            continue;
        // The weight of the second corner; v below is that of the third, and 1 - u - v is left for
        // the first.
        const double u = dot(s, p) / det;
        cross(s, e0, q);
        const double v = dot(d, q) / det;
        // The distance along the ray, because the axis has unit length; negative when the plane is
        // met behind the origin.
        const double t = dot(e1, q) / det;
        // The smallest weight tells inside from outside. With u = 0.2 and v = 0.3 it is 0.2,
        // inside; with u = 0.7 and v = 0.5 it is -0.2, outside.
        const double edge = std::min({u, v, 1.0 - u - v});
        // So close to an edge or to the origin, single and double precision may fairly disagree,
        // so these cases are dropped.
        if (std::fabs(edge) < 1e-3 || std::fabs(t) < 1e-3)
            continue;
        // The sign of the determinant plays no part, so a triangle counts from either side;
        // choosing the face is not the business of this test.
        const bool expected = edge > 0.0 && t > 0.0;
        (expected ? hits : misses)++;
        EXPECT_EQ(IntersectConeTriangle(MakeCone(origin, axis, 0.0f), triangle), expected) << "case " << i;
    }
    // Both answers must occur often enough to mean something. Misses are far more common with
    // random triangles, hence the higher limit for them.
    EXPECT_GT(hits, 100);
    EXPECT_GT(misses, 1000);
}

} // namespace
} // namespace velmar
