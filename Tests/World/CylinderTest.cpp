// The collision cylinder: frames, point and cylinder overlap, segment entry
// and triangle overlap with the contact point. A tilted cylinder must answer
// exactly as an upright one does in a rotated copy of the scene.
#include "World/Cylinder.h"

#include "World/CollisionTriangle.h"

#include "Foundation/MathTestUtil.h"
#include "Foundation/Matrix4.h"
#include "Foundation/Quaternion.h"
#include "World/GeometryTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace velmar
{
namespace
{

using test::LooseTriangle;
using test::Near;

// Base centre at the origin, 10 high, radius 2.
Cylinder Upright()
{
    Cylinder cylinder;
    cylinder.Set(Vector3(0, 0, 0), Vector3(0, 10, 0), 2.0f);
    return cylinder;
}

// Rotations that tilt the axis every way, including upside down (never
// vertical) and onto (1, 1, -1), where the basis seed of the base plane is
// parallel to its normal.
std::vector<Matrix4> Rotations()
{
    // The third set of angles is a half turn that points the axis straight down, and the fourth is
    // a quarter turn that lays it flat. The first two are slanted tilts with no component at a
    // round angle.
    std::vector<Matrix4> rotations;
    const Vector3 angles[] = {Vector3(0.7f, 0.3f, 1.1f), Vector3(2.5f, -1.0f, 0.2f), Vector3(3.14159265f, 0.0f, 0.0f),
                              Vector3(0.0f, 0.0f, 1.5707963f)};
    for (const Vector3& a : angles)
    {
        Matrix4 m;
        m.FromEulerAngles(a);
        rotations.push_back(m);
    }
    Quaternion q;
    // Turns +Y onto the unit vector along (1, 1, -1). The base normal points the opposite way,
    // along (-1, -1, 1), so it lies on the same line as the seed.
    q.FromTwoVectors(Vector3(0, 1, 0), Vector3(1, 1, -1).GetNormalised());
    Matrix4 m;
    q.ToMatrix4(m);
    rotations.push_back(m);
    return rotations;
}

// The cylinder moved by (4, -3, 7) and turned by the rotation about the origin.
Cylinder Turned(const Cylinder& upright, const Matrix4& rotation)
{
    Cylinder turned;
    // The offset is added before the rotation, so it is swung round the origin along with the
    // cylinder. Rotation and translation keep lengths, which is why the radius is passed on
    // unchanged.
    turned.Set(rotation.TransformPoint(upright.axis.start + Vector3(4, -3, 7)),
               rotation.TransformPoint(upright.axis.end + Vector3(4, -3, 7)), upright.radius);
    return turned;
}

// Takes a point of the upright scene to its place beside the cylinder that Turned() builds. The
// offset and the order of the two steps must stay the same in both functions, or the cylinder and
// the shapes tested against it would drift apart.
Vector3 Move(const Matrix4& rotation, const Vector3& p)
{
    return rotation.TransformPoint(p + Vector3(4, -3, 7));
}

TEST(CylinderTest, FramesMapTheAxisOntoLocalYForUprightAndTiltedCylinders)
{
    const Cylinder upright = Upright();
    EXPECT_TRUE(upright.axis.vertical);
    // The base centre is already at the origin, so the map into the local frame has nothing to
    // translate.
    EXPECT_TRUE(Near(upright.inverseFrame.GetTranslation(), Vector3(0, 0, 0)));
    // The cap normals point out of the body. A distance is therefore positive beyond a cap: for
    // the top, a point at y = 12 is 12 - 10 = 2 outside.
    EXPECT_TRUE(Near(upright.basePlane.normal, Vector3(0, -1, 0)));
    EXPECT_FLOAT_EQ(upright.topPlane.DistanceToPoint(Vector3(0, 12, 0)), 2.0f);

    for (const Matrix4& rotation : Rotations())
    {
        const Cylinder turned = Turned(upright, rotation);
        SCOPED_TRACE(testing::PrintToString(turned.axis.delta));
        // The flag stays false even for the half turn, whose axis is parallel to Y but points
        // down.
        EXPECT_FALSE(turned.axis.vertical);
        EXPECT_TRUE(Near(turned.ToLocal(turned.axis.start), Vector3(0, 0, 0), 1e-4f));
        // A rigid motion keeps the axis 10 long, so whatever the tilt, the local frame has the
        // base centre at 0 and the top centre at 10 on +Y.
        EXPECT_TRUE(Near(turned.ToLocal(turned.axis.end), Vector3(0, 10, 0), 1e-4f));
        EXPECT_TRUE(Near(turned.frame * turned.inverseFrame, Matrix4(), 1e-5f));
        // ToOuter() goes from the local frame back to the scene. Local (2, 5, 0) is 2 away from
        // the Y axis, so the squared distance to the turned axis must be 4.
        const Vector3 sideways = turned.ToOuter(Vector3(2, 5, 0));
        EXPECT_NEAR(turned.axis.DistanceSquaredToPoint(sideways), 4.0f, 1e-3f);
        // Local y = -3 is 3 below the base, on the side the base normal points to, hence +3 rather
        // than -3.
        EXPECT_NEAR(turned.basePlane.DistanceToPoint(turned.ToOuter(Vector3(1, -3, 1))), 3.0f, 1e-4f);
    }
}

// Points on the surface count as outside: the centres of both caps and a point exactly 2 from the
// axis are refused, while 1.9 out and 9.9 up is still inside.
TEST(CylinderTest, ContainsPointOnlyStrictlyInside)
{
    const Cylinder c = Upright();
    EXPECT_TRUE(c.ContainsPoint(Vector3(0, 5, 0)));
    EXPECT_TRUE(c.ContainsPoint(Vector3(1.9f, 9.9f, 0)));
    EXPECT_FALSE(c.ContainsPoint(Vector3(0, 0, 0)));
    EXPECT_FALSE(c.ContainsPoint(Vector3(0, 10, 0)));
    EXPECT_FALSE(c.ContainsPoint(Vector3(0, 5, 2)));
}

// Touching counts as an intersection here, unlike in ContainsPoint(). With radii 1 and 2 the axes
// may be up to 3 apart, so 3 meets and 3.01 does not. Stacked cylinders meet when they share a cap
// plane, at y = 10 or y = 0.
TEST(CylinderTest, UprightCylindersIntersectWhenTouchingSidewaysOrStacked)
{
    Cylinder a;
    a.Set(Vector3(0, 0, 0), Vector3(0, 10, 0), 1.0f);
    const struct
    {
        const char* name;
        Vector3 start;
        Vector3 end;
        float radius;
        bool intersects;
    } cases[] = {
        {"side by side, touching", Vector3(3, 0, 0), Vector3(3, 10, 0), 2.0f, true},
        {"side by side, apart", Vector3(3.01f, 0, 0), Vector3(3.01f, 10, 0), 2.0f, false},
        {"stacked on top", Vector3(0, 10, 0), Vector3(0, 20, 0), 1.0f, true},
        {"stacked below", Vector3(0, -10, 0), Vector3(0, 0, 0), 1.0f, true},
        {"wholly above", Vector3(0, 11, 0), Vector3(0, 20, 0), 1.0f, false},
        {"wholly below", Vector3(0, -20, 0), Vector3(0, -1, 0), 1.0f, false},
    };
    for (const auto& c : cases)
    {
        Cylinder b;
        b.Set(c.start, c.end, c.radius);
        EXPECT_EQ(a.IntersectsCylinder(b), c.intersects) << c.name;
    }
}

// One segment against the upright cylinder. The point is compared when a hit is expected; for a
// miss it is a placeholder.
struct SegmentCase
{
    const char* name;
    Vector3 start;
    Vector3 end;
    bool hit;
    Vector3 point;
};

// The entry may be on a cap or on the side. The segment from (-5, 14, 0) to (5, 4, 0) crosses x =
// -2 at y = 11, above the top, and reaches y = 10 at x = -1, so it enters through the cap. A
// segment starting inside gives its own start, but one of zero length gives no hit. Running along
// the side at exactly the radius is a miss.
const SegmentCase SegmentCases[] = {
    {"straight down onto the top", Vector3(1, 20, 0.5f), Vector3(1, -5, 0.5f), true, Vector3(1, 10, 0.5f)},
    {"slanted in through the bottom cap", Vector3(0.5f, -5, 0), Vector3(1, 5, 0), false, Vector3()},
    {"tangent to the side", Vector3(-5, 5, 2), Vector3(5, 5, 2), false, Vector3()},
    {"through the side", Vector3(-5, 5, 0), Vector3(5, 5, 0), true, Vector3(-2, 5, 0)},
    {"starting inside", Vector3(0, 5, 0), Vector3(5, 6, 0), true, Vector3(0, 5, 0)},
    {"up the axis from below", Vector3(0.5f, -5, 0), Vector3(0.5f, 5, 0), true, Vector3(0.5f, 0, 0)},
    {"up the axis, stopping below", Vector3(0, -5, 0), Vector3(0, -1, 0), false, Vector3()},
    {"passing above", Vector3(-5, 12, 0), Vector3(5, 12, 0), false, Vector3()},
    {"slanted in through the top cap", Vector3(-5, 14, 0), Vector3(5, 4, 0), true, Vector3(-1, 10, 0)},
    {"stopping short of the side", Vector3(5, 5, 0), Vector3(3, 5, 0), false, Vector3()},
    {"zero length inside", Vector3(0, 5, 0), Vector3(0, 5, 0), false, Vector3()},
};

TEST(CylinderTest, IntersectSegmentGivesTheEntryPoint)
{
    const Cylinder c = Upright();
    for (const SegmentCase& s : SegmentCases)
    {
        SCOPED_TRACE(s.name);
        Vector3 point;
        // The assertion ends the test at the first wrong answer, since the point means nothing
        // without the right one; the trace names the case.
        ASSERT_EQ(c.IntersectSegment(LineSegment(s.start, s.end), point), s.hit);
        if (s.hit)
        {
            EXPECT_TRUE(Near(point, s.point, 1e-4f));
        }
    }
}

TEST(CylinderTest, TiltedCylinderMeetsSegmentsAsTheUprightOneInARotatedScene)
{
    const Cylinder upright = Upright();
    for (const Matrix4& rotation : Rotations())
    {
        const Cylinder turned = Turned(upright, rotation);
        for (const SegmentCase& s : SegmentCases)
        {
            SCOPED_TRACE(testing::Message() << s.name << ", axis " << testing::PrintToString(turned.axis.delta));
            Vector3 point;
            // Both ends and the expected point go through the same Move(), so the table written
            // for the upright cylinder serves every rotation.
            const LineSegment segment(Move(rotation, s.start), Move(rotation, s.end));
            ASSERT_EQ(turned.IntersectSegment(segment, point), s.hit);
            if (s.hit)
            {
                // The tolerance is ten times that of the upright test, to leave room for the
                // rounding of the rotated coordinates.
                EXPECT_TRUE(Near(point, Move(rotation, s.point), 1e-3f));
            }
        }
    }
}

struct TriangleCase
{
    const char* name;
    Vector3 a;
    Vector3 b;
    Vector3 c;
    bool hit;
    Vector3 contact;
};

// A floor counts when its nearest part is within the radius: an edge at x = 1.5 is hit and gives
// the contact there, one at x = 2.5 is out of reach. The ramp follows y = 4 + x / 2, so its
// contact on the axis is at height 4. For the wall the three heights are 0, 0 and 15, with a mean
// of 5.
const TriangleCase TriangleCases[] = {
    {"lying in the base plane", Vector3(-5, 0, -5), Vector3(-5, 0, 5), Vector3(5, 0, 0), false, Vector3()},
    {"a hair above the base", Vector3(-5, 0.0011f, -5), Vector3(-5, 0.0011f, 5), Vector3(5, 0.0011f, 0), true,
     Vector3(0, 0.0011f, 0)},
    {"a floor across the axis", Vector3(-5, 5, -5), Vector3(-5, 5, 5), Vector3(5, 5, 0), true, Vector3(0, 5, 0)},
    {"a floor beside the axis", Vector3(1.5f, 5, -5), Vector3(1.5f, 5, 5), Vector3(6, 5, 0), true,
     Vector3(1.5f, 5, 0)},
    {"a floor out of reach", Vector3(2.5f, 5, -5), Vector3(2.5f, 5, 5), Vector3(6, 5, 0), false, Vector3()},
    {"a ramp across the axis", Vector3(-6, 1, -6), Vector3(-6, 1, 6), Vector3(6, 7, 0), true, Vector3(0, 4, 0)},
    // y = x - 3: above the base only where x > 3, beyond the radius; the part
    // below the base covers the axis but is cut away.
    {"a ramp reaching the axis only below the base", Vector3(-6, -9, -6), Vector3(-6, -9, 6), Vector3(6, 3, 0), false,
     Vector3()},
    // Cut at both caps: the height is the mean of the first three points
    // left by the base cut (two on the base, the top corner at 15).
    {"a wall along the axis", Vector3(1, -5, -5), Vector3(1, 15, 0), Vector3(1, -5, 5), true, Vector3(1, 5, 0)},
    {"a wall out of reach", Vector3(2.5f, -5, -5), Vector3(2.5f, 15, 0), Vector3(2.5f, -5, 5), false, Vector3()},
    {"above the top", Vector3(-5, 10.5f, -5), Vector3(-5, 12, 5), Vector3(5, 11, 0), false, Vector3()},
    {"degenerate, through the axis", Vector3(-5, 5, 0), Vector3(0, 5, 0), Vector3(5, 5, 0), false, Vector3()},
};

TEST(CylinderTest, IntersectsTriangleCutsAtTheCapsAndPutsTheContactOnTheTriangle)
{
    const Cylinder c = Upright();
    for (const TriangleCase& t : TriangleCases)
    {
        SCOPED_TRACE(t.name);
        const LooseTriangle triangle(t.a, t.b, t.c);
        // Starts far from the expected contacts, so a hit that left the contact unwritten would
        // fail the comparison.
        Vector3 contact(-99, -99, -99);
        ASSERT_EQ(c.IntersectsTriangle(triangle.triangle, triangle.vertices, contact, true), t.hit);
        if (t.hit)
        {
            EXPECT_TRUE(Near(contact, t.contact, 1e-4f));
        }
        // The winding does not matter.
        const LooseTriangle reversed(t.c, t.b, t.a);
        // Reversing the corners flips the normal of the triangle. This call passes false as its
        // last argument, and just the yes or no is checked, not the contact.
        EXPECT_EQ(c.IntersectsTriangle(reversed.triangle, reversed.vertices, contact, false), t.hit);
    }
}

TEST(CylinderTest, TiltedCylinderMeetsTrianglesAsTheUprightOneInARotatedScene)
{
    const Cylinder upright = Upright();
    for (const Matrix4& rotation : Rotations())
    {
        const Cylinder turned = Turned(upright, rotation);
        for (const TriangleCase& t : TriangleCases)
        {
            SCOPED_TRACE(testing::Message() << t.name << ", axis " << testing::PrintToString(turned.axis.delta));
            // Rounding decides two cases once rotated: the triangle in the
            // base plane sits on the tolerance, and the collinear corners
            // become a sliver with a real, if arbitrary, normal.
            if (t.a.y == 0.0f && t.b.y == 0.0f)
                continue;
            // Asked of the unrotated corners, because after the rotation they may no longer be
            // exactly collinear and the answer could change.
            if (LooseTriangle(t.a, t.b, t.c).triangle.IsDegenerate())
                continue;
            const LooseTriangle triangle(Move(rotation, t.a), Move(rotation, t.b), Move(rotation, t.c));
            Vector3 contact;
            ASSERT_EQ(turned.IntersectsTriangle(triangle.triangle, triangle.vertices, contact, true), t.hit);
            if (t.hit)
            {
                EXPECT_TRUE(Near(contact, Move(rotation, t.contact), 2e-3f));
            }
        }
    }
}

// One cylinder has radius but no length, the other length but no radius. Both contain the origin
// on their axis, where the floor triangle and the downward segment also pass, so the shapes are
// not missed merely by being far away.
TEST(CylinderTest, CylinderWithoutLengthOrRadiusMeetsNothing)
{
    const LooseTriangle floor(Vector3(-5, 0, -5), Vector3(-5, 0, 5), Vector3(5, 0, 0));
    Cylinder flat;
    flat.Set(Vector3(0, 0, 0), Vector3(0, 0, 0), 2.0f);
    Cylinder thin;
    thin.Set(Vector3(0, -1, 0), Vector3(0, 1, 0), 0.0f);
    Vector3 point;
    for (const Cylinder* c : {&flat, &thin})
    {
        EXPECT_TRUE(c->IsDegenerate());
        EXPECT_FALSE(c->IntersectsTriangle(floor.triangle, floor.vertices, point, true));
        EXPECT_FALSE(c->IntersectSegment(LineSegment(Vector3(0, 5, 0), Vector3(0, -5, 0)), point));
    }
}

} // namespace
} // namespace velmar
