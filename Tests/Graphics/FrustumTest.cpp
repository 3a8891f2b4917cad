// Tests of the frustum: the six planes of a perspective view, normalised,
// and the sphere and box tests against them, touching spheres included.
#include "Graphics/Frustum.h"

#include "Foundation/AABB.h"
#include "Foundation/Matrix4.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velmar
{
namespace
{

// From the origin along +z: a 90 degree square view, near 1, far 100.
Frustum LookingDownZ()
{
    Matrix4 projection;
    // 1.5707964 is half of pi. With a square view of 90 degrees the side planes lie where |x| = z
    // and |y| = z, which makes the expected values easy to work out by hand.
    projection.PerspectiveFov(1.5707964f, 1.0f, 1.0f, 100.0f);
    Frustum frustum;
    frustum.FromMatrix(projection);
    return frustum;
}

// A plane as a*x + b*y + c*z + d, which is positive on the inner side and, once normalised, gives
// the distance.
struct PlaneCase
{
    Frustum::PlaneIndex index;
    float a, b, c, d;
};

TEST(FrustumTest, ThePlanesOfAPerspectiveViewAreNormalisedAndFaceInwards)
{
    // The side planes have normals such as (1, 0, 1) of length sqrt(2), so each part becomes
    // 0.7071 when normalised.
    const float h = std::sqrt(0.5f);
    const PlaneCase cases[] = {
        {Frustum::Left, h, 0.0f, h, 0.0f},   {Frustum::Right, -h, 0.0f, h, 0.0f},
        {Frustum::Top, 0.0f, -h, h, 0.0f},   {Frustum::Bottom, 0.0f, h, h, 0.0f},
        {Frustum::Near, 0.0f, 0.0f, 1.0f, -1.0f}, {Frustum::Far, 0.0f, 0.0f, -1.0f, 100.0f},
    };
    const Frustum frustum = LookingDownZ();
    for (const PlaneCase& c : cases)
    {
        const Frustum::Plane& plane = frustum.GetPlane(c.index);
        EXPECT_NEAR(plane.a, c.a, 1e-4f) << c.index;
        EXPECT_NEAR(plane.b, c.b, 1e-4f) << c.index;
        EXPECT_NEAR(plane.c, c.c, 1e-4f) << c.index;
        // d reaches 100 at the far plane, where float rounding is coarser than in the unit
        // normals, hence the wider tolerance.
        EXPECT_NEAR(plane.d, c.d, 1e-3f) << c.index;
    }
}

struct SphereCase
{
    const char* what;
    Vector3 centre;
    float radius;
    bool accepted;
};

TEST(FrustumTest, ASphereIsRejectedOnlyWhenItIsWhollyOutsideOnePlane)
{
    // A sphere is rejected once its distance to a plane is below minus its radius. For the right
    // side, x = 10.5 at z = 10 gives -0.35, within a radius of 1, while x = 20 gives -7.07. At z =
    // 0.5 the near plane is 0.5 away, so 0.6 reaches it and 0.4 does not.
    const SphereCase cases[] = {
        {"ahead", {0, 0, 10}, 1, true},
        {"behind the eye", {0, 0, -5}, 1, false},
        {"touching the near plane from outside", {0, 0, 0.5f}, 0.6f, true},
        {"just short of the near plane", {0, 0, 0.5f}, 0.4f, false},
        {"off to the right", {20, 0, 10}, 1, false},
        {"straddling the right side", {10.5f, 0, 10}, 1, true},
        {"beyond the far plane", {0, 0, 150}, 10, false},
        {"touching the far plane", {0, 0, 105}, 10, true},
        {"above", {0, 30, 10}, 5, false},
    };
    const Frustum frustum = LookingDownZ();
    for (const SphereCase& c : cases)
    {
        EXPECT_EQ(frustum.IntersectsSphere(c.centre, c.radius), c.accepted) << c.what;
    }
}

TEST(FrustumTest, BoxesAreContainedExcludedOrNeither)
{
    const Frustum frustum = LookingDownZ();
    AABB inside;
    inside.FromCorners(Vector3(-1, -1, 9), Vector3(1, 1, 11));
    AABB straddling;
    // From z = -1 to 3 the box crosses the near plane at 1, so neither test may claim it.
    straddling.FromCorners(Vector3(-1, -1, -1), Vector3(1, 1, 3));
    AABB behind;
    behind.FromCorners(Vector3(-1, -1, -9), Vector3(1, 1, -3));
    EXPECT_TRUE(frustum.ContainsBox(inside));
    EXPECT_FALSE(frustum.ExcludesBox(inside));
    EXPECT_FALSE(frustum.ContainsBox(straddling));
    EXPECT_FALSE(frustum.ExcludesBox(straddling));
    EXPECT_FALSE(frustum.ContainsBox(behind));
    EXPECT_TRUE(frustum.ExcludesBox(behind));
}

TEST(FrustumTest, TheViewMovesThePlanesWithTheCamera)
{
    // The camera at x = 100 looking down +z: its view moves the world by -100.
    Matrix4 view;
    view.Translation(Vector3(-100.0f, 0.0f, 0.0f));
    Matrix4 projection;
    projection.PerspectiveFov(1.5707964f, 1.0f, 1.0f, 100.0f);
    Frustum frustum;
    // The view comes first in the product. The sphere at x = 0 then lies at -100 before the
    // camera, about 64 outside the left plane.
    frustum.FromMatrix(view * projection);
    EXPECT_TRUE(frustum.IntersectsSphere(Vector3(100, 0, 10), 1));
    EXPECT_FALSE(frustum.IntersectsSphere(Vector3(0, 0, 10), 1));
}

} // namespace
} // namespace velmar
