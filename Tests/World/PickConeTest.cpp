// The pick cone as the world culls with it: the sphere test against the
// exact distance from a point to a cone, the line form of a zero half-angle,
// and carrying a query into another frame.
#include "Graphics/PickCone.h"

#include "World/Sphere.h"

#include "Foundation/MathTestUtil.h"
#include "World/GeometryTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace velmar
{
namespace
{

using test::Near;

PickCone MakeCone(const Vector3& origin, const Vector3& direction, float halfAngle)
{
    RayQuery query;
    query.origin = origin;
    query.direction = direction;
    query.halfAngle = halfAngle;
    PickCone cone;
    cone.Set(query);
    return cone;
}

// The distance from a point to the single-sided cone (apex, unit axis,
// half-angle below 90 degrees), in double precision.
double DistanceToCone(const Vector3& point, const Vector3& apex, const Vector3& axis, double halfAngle)
{
    const double dx = point.x - apex.x;
    const double dy = point.y - apex.y;
    const double dz = point.z - apex.z;
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (length == 0.0)
        return 0.0;
    const double along = (dx * axis.x + dy * axis.y + dz * axis.z) / length;
    const double angle = std::acos(std::clamp(along, -1.0, 1.0));
    if (angle <= halfAngle)
        return 0.0;
    if (angle >= halfAngle + 1.5707963267948966)
        return length; // the apex is the nearest point
    return length * std::sin(angle - halfAngle);
}

TEST(PickConeTest, SetKeepsTheSineTermsOnlyForAConeWithAnAngle)
{
    const PickCone line = MakeCone(Vector3(1, 2, 3), Vector3(0, 0, 1), 0.0f);
    EXPECT_EQ(line.cosineSquared, 1.0f);
    EXPECT_TRUE(Near(line.apex, Vector3(1, 2, 3)));
    const PickCone cone = MakeCone(Vector3(), Vector3(0, 0, 1), 0.5235988f); // 30 degrees
    EXPECT_NEAR(cone.cosineSquared, 0.75f, 1e-6f);
    EXPECT_NEAR(cone.sineSquared, 0.25f, 1e-6f);
    EXPECT_NEAR(cone.inverseSine, 2.0f, 1e-5f);
}

TEST(PickConeTest, ZeroHalfAngleTestsTheWholeLineAlsoBehindTheApex)
{
    const PickCone line = MakeCone(Vector3(0, 0, 0), Vector3(0, 0, 1), 0.0f);
    EXPECT_TRUE(line.IntersectsSphere(Vector3(0.5f, 0, 40), 1.0f));
    EXPECT_TRUE(line.IntersectsSphere(Vector3(0.5f, 0, -40), 1.0f));
    EXPECT_TRUE(line.IntersectsSphere(Vector3(0, 3, 9), 3.0f));
    EXPECT_FALSE(line.IntersectsSphere(Vector3(0, 3.01f, 9), 3.0f));
}

TEST(PickConeTest, SphereTestAgreesWithTheDistanceToTheCone)
{
    test::SeededRandom random(21);
    int hits = 0;
    int misses = 0;
    for (int i = 0; i < 4000; ++i)
    {
        const Vector3 apex = random.InBox(Vector3(-5, -5, -5), Vector3(5, 5, 5));
        const Vector3 axis = random.InBox(Vector3(-1, -1, -1), Vector3(1, 1, 1)).GetNormalised();
        const float halfAngle = random.Uniform(0.03f, 1.2f);
        const Sphere sphere(random.InBox(Vector3(-30, -30, -30), Vector3(30, 30, 30)), random.Uniform(0.1f, 6.0f));
        const double distance = DistanceToCone(sphere.centre, apex, axis, halfAngle);
        // Cases on the edge are decided by rounding.
        if (std::fabs(distance - sphere.radius) < 1e-3 * (1.0 + sphere.radius))
            continue;
        const bool expected = distance <= sphere.radius;
        (expected ? hits : misses)++;
        EXPECT_EQ(MakeCone(apex, axis, halfAngle).IntersectsSphere(sphere.centre, sphere.radius), expected)
            << "case " << i << ": distance " << distance << ", radius " << sphere.radius;
    }
    // Both answers were exercised in numbers.
    EXPECT_GT(hits, 500);
    EXPECT_GT(misses, 500);
}

TEST(PickConeTest, TransformPickQueryMovesTheOriginAndRenormalisesTheDirection)
{
    // A quarter turn about y, scaled by 2, moved by (10, 0, 0).
    const float frame[12] = {0, 0, -2, 0, 2, 0, 2, 0, 0, 10, 0, 0};
    RayQuery query;
    query.origin = Vector3(1, 1, 0);
    query.direction = Vector3(1, 0, 0);
    query.halfAngle = 0.1f;
    const RayQuery moved = TransformPickQuery(query, frame);
    EXPECT_TRUE(Near(moved.origin, Vector3(10, 2, -2)));
    EXPECT_TRUE(Near(moved.direction, Vector3(0, 0, -1)));
    EXPECT_EQ(moved.halfAngle, 0.1f);
}

} // namespace
} // namespace velmar
