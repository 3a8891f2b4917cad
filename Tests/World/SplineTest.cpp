// Splines on the recording device: Bezier sampling, the path that finishing
// samples from lines and curves, the tube's rings and strip, its buffers and
// their release, FollowPath's look-ahead, degenerate control points, and the
// red draw through the scene's render queue.
#include "World/SplineEntity.h"

#include "Graphics/GraphicsTestFixture.h"
#include "Graphics/IndexBuffer.h"
#include "Graphics/IndexBufferContainer.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/MaterialResource.h"
#include "Graphics/RenderQueue.h"
#include "Graphics/RenderTargetManager.h"
#include "Graphics/VertexBuffer.h"
#include "Graphics/VertexBufferContainer.h"
#include "World/Camera.h"
#include "World/EntityContainer.h"
#include "World/IViewport.h"
#include "World/NodeKinds.h"
#include "World/SceneGraph.h"
#include "World/ThickSplineRender.h"
#include "World/ThickSplineRenderException.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmar
{
namespace
{

// Absolute tolerance for each coordinate, used by Close unless a caller passes another. Checks on
// sums of sampled points and on ring vertices use the looser 1e-3, since more rounding gathers
// there.
constexpr float Tolerance = 1e-4f;

using Point = std::pair<int32_t, Vector3>;
// Short names for the two point types, so that a control point list reads as pairs of type and
// position.
constexpr int32_t Line = SplineEntity::PointLine;
constexpr int32_t Curve = SplineEntity::PointCurve;

::testing::AssertionResult Close(const Vector3& actual, const Vector3& expected, float tolerance = Tolerance)
{
    // Compares coordinate by coordinate rather than by distance. The tests are written as "within
    // tolerance", so a NaN coordinate makes its comparison false and the result is a failure, not
    // a silent pass.
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance)
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") expected ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// Stricter than isfinite: a coordinate of 1e6 or more also counts as not finite. This catches a
// division by a nearly zero length, which gives a huge but still representable number.
bool Finite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::fabs(v.x) < 1e6f &&
           std::fabs(v.y) < 1e6f && std::fabs(v.z) < 1e6f;
}

// Fixed 800 x 600 view for the test that renders a scene. It is passed to Camera by pointer, so it
// must outlive its use there, and TearDown unsets it.
class TestViewport : public IViewport
{
public:
    float GetAspectRatio() const override { return 800.0f / 600.0f; }
    float GetBackBufferWidth() const override { return 800.0f; }
    float GetBackBufferHeight() const override { return 600.0f; }
};

// Gives each test a recording device and its own entity container, with helpers that build a
// spline from a point list and read its tube back out of the buffers. Splines belong to the
// container, so tests hold plain pointers that end with Release or with TearDown.
class SplineTest : public test::GraphicsTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartDevice());
        entities = std::make_unique<EntityContainer>();
    }

    // Runs even when SetUp stopped at its assertion, hence the null checks on the two singletons.
    void TearDown() override
    {
        // The queue and the camera pointer are dropped before the entities go, so neither
        // singleton is left pointing at something the container has destroyed.
        if (RenderQueue* queue = RenderQueue::GetInstance())
            queue->Clear();
        if (RenderTargetManager* targets = RenderTargetManager::GetInstance())
            targets->SetCamera(nullptr);
        entities.reset();
        // The viewport is a member of this fixture, while Camera keeps its pointer beyond one
        // test, so it is unset before the fixture is destroyed.
        Camera::SetViewport(nullptr);
    }

    // Builds a spline the way a caller must: the type is set before each AddPoint, because a point
    // takes the type current at that moment. Pass finish = false to get the control points without
    // a path or tube, for tests that call Terminate or Loop themselves.
    SplineEntity* Make(std::initializer_list<Point> points, bool finish = true)
    {
        // The counter gives each spline of a test its own name in the container: spline0, spline1
        // and so on.
        const std::string name = "spline" + std::to_string(made++);
        auto* spline = static_cast<SplineEntity*>(entities->Create(name.c_str(), "SplineEntity"));
        for (const Point& point : points)
        {
            spline->SetPointType(point.first);
            spline->AddPoint(point.second);
        }
        if (finish)
            spline->Terminate();
        return spline;
    }

    // Copies the tube's positions out, so the buffer is unlocked again before any check runs. It
    // reads three packed floats per vertex (vertex 2 is floats 6, 7 and 8), so it must change
    // together with the tube's vertex layout. The tube must exist.
    static std::vector<Vector3> Vertices(const ThickSplineRender& tube)
    {
        VertexBuffer* buffer = tube.GetVertexBuffer();
        const auto* data = static_cast<const float*>(buffer->LockAll());
        std::vector<Vector3> out;
        for (int i = 0; i < buffer->GetVertexCount(); ++i)
            out.emplace_back(data[3 * i], data[3 * i + 1], data[3 * i + 2]);
        buffer->Unlock();
        return out;
    }

    // Copies the indices out as 32-bit values whichever width the buffer uses, so tests compare
    // them with one kind of list. The element size has to be asked for, because reading 16-bit
    // data as 32-bit would join two indices into one.
    static std::vector<uint32_t> Indices(const ThickSplineRender& tube)
    {
        IndexBuffer* buffer = tube.GetIndexBuffer();
        const void* data = buffer->LockAll();
        std::vector<uint32_t> out;
        for (int i = 0; i < buffer->GetIndexCount(); ++i)
        {
            if (buffer->GetIndexSize() == 2)
                out.push_back(static_cast<const uint16_t*>(data)[i]);
            else
                out.push_back(static_cast<const uint32_t*>(data)[i]);
        }
        buffer->Unlock();
        return out;
    }

    // Every ring vertex lies the tube's radius from its path point, in the
    // plane at right angles to the point's tangent.
    static void ExpectRings(const SplineEntity& spline)
    {
        // Needs a finished spline that has a tube, since the pointer is followed unchecked. A
        // failed ASSERT here leaves only this helper, and the calling test goes on.
        const std::vector<Vector3> vertices = Vertices(*spline.GetTube());
        const std::vector<Vector3>& points = spline.GetPathPoints();
        const std::vector<Vector3>& tangents = spline.GetPathTangents();
        // Four vertices to each path point. This is asserted first because the loop finds the path
        // point as v / 4: vertices 4 to 7 belong to point 1.
        ASSERT_EQ(vertices.size(), points.size() * 4);
        for (size_t v = 0; v < vertices.size(); ++v)
        {
            const Vector3 offset = vertices[v] - points[v / 4];
            ASSERT_TRUE(Finite(vertices[v])) << v;
            EXPECT_NEAR(offset.Length(), SplineEntity::TubeRadius, 1e-3f) << v;
            // The tangent has unit length, so the dot product is how far the vertex lies out of
            // the ring's plane, in world units.
            EXPECT_NEAR(Vector3::Dot(offset, tangents[v / 4]), 0.0f, 1e-3f) << v;
        }
    }

    TestViewport viewport;
    std::unique_ptr<EntityContainer> entities;
    // Number of splines made so far in this test, used only to name the next one.
    int made = 0;
};

TEST(BezierTest, PointsAndTangentsFollowTheCubicAndSamplesLeaveOutTheEnd)
{
    const BezierSegment segment{{Vector3(0, 0, 0), Vector3(0, 3, 0), Vector3(3, 3, 0), Vector3(3, 0, 0)}};
    EXPECT_TRUE(Close(BezierPoint(segment, 0.0f), Vector3(0, 0, 0)));
    EXPECT_TRUE(Close(BezierPoint(segment, 0.5f), Vector3(1.5f, 2.25f, 0)));
    EXPECT_TRUE(Close(BezierPoint(segment, 1.0f), Vector3(3, 0, 0)));
    EXPECT_TRUE(Close(BezierTangent(segment, 0.0f), Vector3(0, 1, 0)));
    EXPECT_TRUE(Close(BezierTangent(segment, 0.5f), Vector3(1, 0, 0)));
    EXPECT_TRUE(Close(BezierTangent(segment, 1.0f), Vector3(0, -1, 0)));

    // One point is put in beforehand to show that sampling appends. Four samples fall at t = 0,
    // 0.25, 0.5 and 0.75, so t = 0.5 is points[3] here but tangents[2] in the list that began
    // empty.
    std::vector<Vector3> points{Vector3(9, 9, 9)};
    std::vector<Vector3> tangents;
    SampleBezierPoints(segment, 4, points);
    SampleBezierTangents(segment, 4, tangents);
    ASSERT_EQ(points.size(), 5u) << "appended after what was there";
    ASSERT_EQ(tangents.size(), 4u);
    EXPECT_TRUE(Close(points[1], Vector3(0, 0, 0)));
    EXPECT_TRUE(Close(points[3], BezierPoint(segment, 0.5f)));
    EXPECT_TRUE(Close(points[4], BezierPoint(segment, 0.75f))) << "t = 1 is not sampled";
    EXPECT_TRUE(Close(tangents[2], Vector3(1, 0, 0)));
}

TEST_F(SplineTest, TwoLinePointsGiveTwoPathPointsAndATubeOfEightVerticesAndTenIndices)
{
    SplineEntity* spline = Make({{Line, Vector3(0, 0, 0)}, {Line, Vector3(10, 0, 0)}});
    EXPECT_EQ(spline->GetKindBits(), EntityKind::Renderable | EntityKind::Spline);
    EXPECT_EQ(spline->GetPointType(), SplineEntity::PointFinished);
    ASSERT_EQ(spline->GetPathPoints().size(), 2u);
    EXPECT_TRUE(Close(spline->GetPathPoints()[1], Vector3(10, 0, 0)));
    EXPECT_TRUE(Close(spline->GetPathTangents()[0], Vector3(1, 0, 0)));
    EXPECT_TRUE(Close(spline->GetPathTangents()[1], Vector3(1, 0, 0)));

    const ThickSplineRender* tube = spline->GetTube();
    ASSERT_NE(tube, nullptr);
    EXPECT_EQ(tube->GetIndexBuffer()->GetIndexSize(), 2);
    // The strip alternates between ring 0 (vertices 0 to 3) and ring 1 (4 to 7), then repeats the
    // first pair, 0 and 4, to close the tube's last side.
    EXPECT_EQ(Indices(*tube), (std::vector<uint32_t>{0, 4, 1, 5, 2, 6, 3, 7, 0, 4}));
    // Around the +x axis the ring starts below the point (sin 0, cos 0 on
    // the frame's x = tangent x up and y = tangent x x) and turns through +z.
    const std::vector<Vector3> vertices = Vertices(*tube);
    ASSERT_EQ(vertices.size(), 8u);
    EXPECT_TRUE(Close(vertices[0], Vector3(0, -5, 0)));
    EXPECT_TRUE(Close(vertices[1], Vector3(0, 0, 5)));
    EXPECT_TRUE(Close(vertices[2], Vector3(0, 5, 0)));
    EXPECT_TRUE(Close(vertices[3], Vector3(0, 0, -5)));
    // Vertex 6 is the third vertex of ring 1, so it has the same offset from its path point as
    // vertex 2 has in ring 0, moved to x = 10.
    EXPECT_TRUE(Close(vertices[6], Vector3(10, 5, 0)));

    const RenderGeometry& geometry = tube->GetGeometry();
    EXPECT_EQ(geometry.primitiveType, PrimitiveType::TriangleStrip);
    // A strip of 10 indices makes 10 - 2 = 8 triangles, two for each of the tube's four sides.
    EXPECT_EQ(geometry.primitiveCount, 8);
    EXPECT_EQ(geometry.vertexCount, 8);
    EXPECT_EQ(geometry.startIndex, 0);
    EXPECT_EQ(geometry.firstVertex, 0);
    EXPECT_EQ(geometry.GetIndexBuffer(), tube->GetIndexBuffer());
    EXPECT_EQ(geometry.GetVertexBuffer(), tube->GetVertexBuffer());
    ASSERT_NE(geometry.GetVertexDeclaration(), nullptr);
    EXPECT_EQ(geometry.GetMaterial(), static_cast<Material*>(tube->GetMaterial()));
    // rfind with position 0 can match only at the very start, so these three checks are "begins
    // with" tests. The rest of each name is left open.
    EXPECT_EQ(std::string(tube->GetIndexBuffer()->GetName().GetText()).rfind("SplineIB_", 0), 0u);
    EXPECT_EQ(std::string(tube->GetVertexBuffer()->GetName().GetText()).rfind("SplineVB_", 0), 0u);
    EXPECT_EQ(std::string(tube->GetMaterial()->GetName().GetText()).rfind("+Default_", 0), 0u);
}

TEST_F(SplineTest, CurvesContributeSixteenPointsEachAndPassThroughTheirControlPointsSymmetrically)
{
    // Up one side of a roof and down the other: the curve leaves along +z,
    // crosses the ridge along +x and arrives along -z.
    SplineEntity* spline =
        Make({{Curve, Vector3(0, 0, 0)}, {Curve, Vector3(10, 0, 10)}, {Curve, Vector3(20, 0, 0)}});
    const std::vector<Vector3>& points = spline->GetPathPoints();
    const std::vector<Vector3>& tangents = spline->GetPathTangents();
    // Two curve segments of 16 samples and the final control point: 2 x 16 + 1. Each segment
    // leaves out its own end, which the next segment supplies as its start, so no point appears
    // twice.
    ASSERT_EQ(points.size(), 33u);
    ASSERT_EQ(tangents.size(), 33u);
    EXPECT_TRUE(Close(points[0], Vector3(0, 0, 0)));
    EXPECT_TRUE(Close(points[16], Vector3(10, 0, 10))) << "the second segment starts at its control point";
    EXPECT_TRUE(Close(points[32], Vector3(20, 0, 0)));
    EXPECT_TRUE(Close(tangents[0], Vector3(0, 0, 1)));
    EXPECT_TRUE(Close(tangents[16], Vector3(1, 0, 0)));
    EXPECT_TRUE(Close(tangents[32], Vector3(0, 0, -1)));
    // The control points mirror each other about x = 10, so sample i and sample 32 - i must as
    // well: their x values add up to 20 and their z values agree.
    for (size_t i = 0; i < 33; ++i)
    {
        EXPECT_NEAR(tangents[i].Length(), 1.0f, Tolerance) << i;
        EXPECT_NEAR(points[i].x + points[32 - i].x, 20.0f, 1e-3f) << i;
        EXPECT_NEAR(points[i].z, points[32 - i].z, 1e-3f) << i;
    }
    ExpectRings(*spline);

    // A line then a curve: one point for the line, sixteen for the curve.
    SplineEntity* mixed = Make({{Line, Vector3(0, 0, 0)}, {Line, Vector3(10, 0, 0)}, {Curve, Vector3(20, 0, 10)}});
    // A segment is a line or a curve by the type of the point it arrives at: one point for the
    // line to (10, 0, 0), 16 for the curve to (20, 0, 10), and the final point, 18 in all.
    ASSERT_EQ(mixed->GetPathPoints().size(), 18u);
    EXPECT_TRUE(Close(mixed->GetPathPoints()[1], Vector3(10, 0, 0)));
    EXPECT_TRUE(Close(mixed->GetPathTangents()[1], Vector3(1, 0, 0))) << "the curve leaves along the line";
    // 18 rings have 17 spans between them, and each span takes 10 indices as in the two-point
    // tube, with nothing added between spans.
    EXPECT_EQ(Indices(*mixed->GetTube()).size(), 17u * 10u);
    ExpectRings(*mixed);
}

// A lone point still ends up as PointFinished, so that type does not prove there is a tube, and
// callers have to check GetTube for null.
TEST_F(SplineTest, OnePointBuildsNoPathAndLoopDoesWhatTerminateDoes)
{
    SplineEntity* single = Make({{Curve, Vector3(1, 2, 3)}});
    EXPECT_TRUE(single->GetPathPoints().empty());
    EXPECT_EQ(single->GetTube(), nullptr);
    EXPECT_EQ(single->GetPointType(), SplineEntity::PointFinished);

    SplineEntity* ended = Make({{Curve, Vector3(0, 0, 0)}, {Curve, Vector3(10, 0, 5)}, {Line, Vector3(0, 0, 10)}});
    SplineEntity* looped =
        Make({{Curve, Vector3(0, 0, 0)}, {Curve, Vector3(10, 0, 5)}, {Line, Vector3(0, 0, 10)}}, false);
    looped->Loop();
    EXPECT_EQ(looped->GetPointType(), SplineEntity::PointFinished);
    // The sizes are compared first because the loop indexes both paths by the length of one.
    ASSERT_EQ(looped->GetPathPoints().size(), ended->GetPathPoints().size());
    for (size_t i = 0; i < ended->GetPathPoints().size(); ++i)
        EXPECT_TRUE(Close(looped->GetPathPoints()[i], ended->GetPathPoints()[i])) << i;
    EXPECT_TRUE(Close(looped->GetPathPoints().back(), Vector3(0, 0, 10))) << "the last point is not joined to the first";

    // Clear undoes the finish as well as the points: path and tube go, and the type returns to
    // PointCurve even though the last point added was a line point.
    looped->Clear();
    EXPECT_TRUE(looped->GetPathPoints().empty());
    EXPECT_TRUE(looped->GetControlPoints().empty());
    EXPECT_EQ(looped->GetTube(), nullptr);
    EXPECT_EQ(looped->GetPointType(), SplineEntity::PointCurve);
}

// Counts the containers' entries before the spline exists and compares against that, so resources
// that were already there do not matter.
TEST_F(SplineTest, FinishingAgainReplacesTheTubeAndEveryBufferGoesBackWithTheSpline)
{
    const size_t indexBuffers = IndexBufferContainer::GetInstance()->GetCount();
    const size_t vertexBuffers = VertexBufferContainer::GetInstance()->GetCount();
    const size_t materials = MaterialContainer::GetInstance()->GetCount();
    SplineEntity* spline = Make({{Line, Vector3(0, 0, 0)}, {Curve, Vector3(10, 0, 0)}});
    ASSERT_EQ(spline->GetPathPoints().size(), 17u);
    // Finishing twice must leave one path and one set of buffers. Appending would give 34 points,
    // and a tube left behind would show as a second entry in each container.
    spline->Terminate();
    EXPECT_EQ(spline->GetPathPoints().size(), 17u) << "sampled afresh, not appended";
    EXPECT_EQ(IndexBufferContainer::GetInstance()->GetCount(), indexBuffers + 1);
    EXPECT_EQ(VertexBufferContainer::GetInstance()->GetCount(), vertexBuffers + 1);
    EXPECT_EQ(MaterialContainer::GetInstance()->GetCount(), materials + 1);

    // A point added after the finish joins the path when finished again.
    spline->SetPointType(Line);
    // The finish left the type at PointFinished, so a type is chosen again before the new point.
    // The path then has 16 + 1 + 1 = 18 points.
    spline->AddPoint(Vector3(10, 0, 10));
    spline->Loop();
    EXPECT_EQ(spline->GetPathPoints().size(), 18u);
    EXPECT_EQ(Vertices(*spline->GetTube()).size(), 18u * 4u);
    EXPECT_EQ(IndexBufferContainer::GetInstance()->GetCount(), indexBuffers + 1);

    // Destroys the spline and with it the tube, which must give back both buffers and the
    // material. The pointer is dead from here on.
    entities->Release(spline);
    EXPECT_EQ(IndexBufferContainer::GetInstance()->GetCount(), indexBuffers);
    EXPECT_EQ(VertexBufferContainer::GetInstance()->GetCount(), vertexBuffers);
    EXPECT_EQ(MaterialContainer::GetInstance()->GetCount(), materials);
}

TEST_F(SplineTest, ABufferTheDeviceRefusesThrowsAndLeavesNothingBehind)
{
    const size_t indexBuffers = IndexBufferContainer::GetInstance()->GetCount();
    const size_t vertexBuffers = VertexBufferContainer::GetInstance()->GetCount();
    const size_t materials = MaterialContainer::GetInstance()->GetCount();
    // Refuses each buffer in turn. Whichever is created second fails when the other already
    // exists, so one of the two passes checks that a half-built tube gives back what it had.
    for (const DeviceOp refused : {DeviceOp::CreateIndexBuffer, DeviceOp::CreateVertexBuffer})
    {
        SplineEntity* spline = Make({{Line, Vector3(0, 0, 0)}, {Line, Vector3(10, 0, 0)}}, false);
        // Set right before Terminate, so that the refused call is the one made for the tube. The
        // spline was made unfinished for this reason.
        Device().FailNext(refused, DeviceResult::OutOfVideoMemory);
        // A try block rather than EXPECT_THROW, because the thrown value is checked too. An
        // exception of another type passes the handler and fails the test.
        try
        {
            spline->Terminate();
            ADD_FAILURE() << "no exception";
        }
        catch (ThickSplineRenderException::type code)
        {
            EXPECT_EQ(code, ThickSplineRenderException::BufferCreation);
        }
        EXPECT_EQ(spline->GetTube(), nullptr);
        // After a failure the spline must not claim to be finished, and its control points must
        // still be there, as the second Terminate below builds the tube from them.
        EXPECT_NE(spline->GetPointType(), SplineEntity::PointFinished);
        EXPECT_EQ(IndexBufferContainer::GetInstance()->GetCount(), indexBuffers);
        EXPECT_EQ(VertexBufferContainer::GetInstance()->GetCount(), vertexBuffers);
        EXPECT_EQ(MaterialContainer::GetInstance()->GetCount(), materials);
        // The device takes the buffers again: the spline can still be finished.
        spline->Terminate();
        EXPECT_NE(spline->GetTube(), nullptr);
        // Brings the container counts back to the starting values, which the next pass compares
        // against.
        entities->Release(spline);
    }
    EXPECT_STREQ(ThickSplineRenderException::GetMessage(ThickSplineRenderException::BufferCreation),
                 "Couldn't create the buffers of the spline tube");
}

// Covers control points that would lead to a zero-length direction: repeated points, curves that
// turn straight back, and vertical paths, where the tangent is parallel to up and tangent x up
// vanishes.
TEST_F(SplineTest, DegenerateControlPointsKeepThePathAndTheTubeFinite)
{
    struct Case
    {
        const char* what;
        std::vector<Point> points;
        // How many control points remain after repeats are skipped.
        size_t controlPoints;
    };
    // Only a repeat of the point just before is skipped, whatever its type: in the second case the
    // line point at (5, 0, 5) repeats the curve point there. Going back to an earlier position, as
    // in the two "straight back" cases, keeps all three points.
    const Case cases[] = {
        {"a repeated curve point", {{Curve, {0, 0, 0}}, {Curve, {10, 0, 0}}, {Curve, {10, 0, 0}}, {Curve, {20, 0, 5}}}, 3},
        {"a repeated line point", {{Line, {0, 0, 0}}, {Line, {0, 0, 0}}, {Curve, {5, 0, 5}}, {Line, {5, 0, 5}}}, 2},
        {"curves straight back", {{Curve, {0, 0, 0}}, {Curve, {10, 0, 0}}, {Curve, {0, 0, 0}}}, 3},
        {"a curve straight back after a line", {{Line, {0, 0, 0}}, {Line, {10, 0, 0}}, {Curve, {0, 0, 0}}}, 3},
        {"a vertical line", {{Line, {0, 0, 0}}, {Line, {0, 10, 0}}}, 2},
        {"a vertical curve", {{Curve, {0, 0, 0}}, {Curve, {0, -10, 0}}}, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The case's text is also the entity's name, and the warning checked after the loop
        // contains it.
        auto* spline = static_cast<SplineEntity*>(entities->Create(c.what, "SplineEntity"));
        for (const Point& point : c.points)
        {
            spline->SetPointType(point.first);
            spline->AddPoint(point.second);
        }
        spline->Terminate();
        ASSERT_EQ(spline->GetControlPoints().size(), c.controlPoints);
        for (const SplineControlPoint& point : spline->GetControlPoints())
        {
            // The handles on both sides of each point are checked as well as the path, because a
            // bad handle would spoil every sample of the curve next to it.
            EXPECT_TRUE(Finite(point.outgoing));
            EXPECT_TRUE(Finite(point.incoming));
        }
        for (const Vector3& tangent : spline->GetPathTangents())
            EXPECT_NEAR(tangent.Length(), 1.0f, Tolerance);
        ASSERT_NE(spline->GetTube(), nullptr);
        ExpectRings(*spline);
    }
    // One skipped point in the first case and two in the second; the other four cases must log
    // none.
    EXPECT_EQ(LogCount("is skipped\r\n"), 3u) << LogText();
    EXPECT_TRUE(LogHas("Warning: SplineEntity::AddPoint(), a repeated curve point: the point 10.00, 0.00, 0.00 "
                       "repeats the previous point and is skipped\r\n"))
        << LogText();
}

// Tests both sides of the limit. 16384 points give 65536 vertices, whose highest index, 65535,
// still fits in 16 bits. One point more gives 65540 vertices and a highest index of 65539.
TEST_F(SplineTest, IndicesWidenTo32BitsOnlyWhenTheVerticesOutgrow16Bits)
{
    for (const int count : {16384, 16385})
    {
        auto* spline = static_cast<SplineEntity*>(entities->Create(std::to_string(count).c_str(), "SplineEntity"));
        spline->SetPointType(Line);
        // Points one unit apart, so none repeats the one before it and all of them are kept.
        for (int i = 0; i < count; ++i)
            spline->AddPoint(Vector3(static_cast<float>(i), 0, 0));
        spline->Terminate();
        const ThickSplineRender* tube = spline->GetTube();
        ASSERT_NE(tube, nullptr);
        EXPECT_EQ(tube->GetIndexBuffer()->GetIndexSize(), count == 16384 ? 2 : 4) << count;
        const std::vector<uint32_t> indices = Indices(*tube);
        // One span fewer than there are points, with 10 indices each. The two checks that follow
        // index from the end and rely on this size.
        ASSERT_EQ(indices.size(), static_cast<size_t>(count - 1) * 10u);
        // The last ring's last vertex, and the ring closed on its first.
        EXPECT_EQ(indices[indices.size() - 3], static_cast<uint32_t>(4 * count - 1)) << count;
        EXPECT_EQ(indices.back(), static_cast<uint32_t>(4 * (count - 1))) << count;
        entities->Release(spline);
    }
}

TEST_F(SplineTest, FollowPathLooksAheadInTheGroundPlaneOfTheEntity)
{
    // A straight path 3 units up in a spline entity placed at (1000, 50, 0).
    SplineEntity* straight = Make({{Line, Vector3(0, 3, 0)}, {Line, Vector3(100, 3, 0)}});
    straight->SetTranslation(1000, 50, 0);
    // Starts out true so that the first call has to write false, not merely leave the flag alone.
    bool reachedEnd = true;
    // Beside the middle: the nearest point is (50, 0, 0) in the entity's space.
    EXPECT_TRUE(Close(straight->FollowPath(Vector3(1050, 80, 20), 20.0f, reachedEnd), Vector3(1070, 50, 0)));
    EXPECT_FALSE(reachedEnd) << "height 0 in the entity's space";
    // Only 50 units of path remain past the nearest point, less than the 60 asked for, so the walk
    // stops at the end: (100, 3, 0) in the entity's space, (1100, 53, 0) in the world.
    EXPECT_TRUE(Close(straight->FollowPath(Vector3(1050, 80, 20), 60.0f, reachedEnd), Vector3(1100, 53, 0)));
    EXPECT_TRUE(reachedEnd) << "the last path point, all three coordinates";

    // Round a corner: 5 to the corner, then what is left of the look-ahead.
    SplineEntity* corner = Make({{Line, Vector3(0, 0, 0)}, {Line, Vector3(10, 0, 0)}, {Line, Vector3(10, 0, 10)}});
    // The nearest point is (5, 0, 0). The corner uses up 5 of the 8 units and the other 3 run
    // along +z.
    EXPECT_TRUE(Close(corner->FollowPath(Vector3(5, 0, -1), 8.0f, reachedEnd), Vector3(10, 0, 3)));
    EXPECT_FALSE(reachedEnd);
    EXPECT_TRUE(Close(corner->FollowPath(Vector3(5, 0, -1), 20.0f, reachedEnd), Vector3(10, 0, 10)));
    EXPECT_TRUE(reachedEnd);
    // The nearest point may lie on a later segment.
    EXPECT_TRUE(Close(corner->FollowPath(Vector3(12, 0, 4), 1.0f, reachedEnd), Vector3(10, 0, 5)));
    EXPECT_FALSE(reachedEnd);

    // Unfinished: no path yet, so the walker is sent to the spline itself.
    SplineEntity* open = Make({{Line, Vector3(0, 0, 0)}, {Line, Vector3(10, 0, 0)}}, false);
    open->SetTranslation(7, 8, 9);
    reachedEnd = true;
    // The flag must come back false here, or a walker would take an unfinished spline for a path
    // it has completed.
    EXPECT_TRUE(Close(open->FollowPath(Vector3(5, 0, 0), 3.0f, reachedEnd), Vector3(7, 8, 9)));
    EXPECT_FALSE(reachedEnd);
}

TEST_F(SplineTest, TheSceneDrawsAFinishedSplineOnceInRedAndRestoresTheAmbientColour)
{
    Camera::SetViewport(&viewport);
    auto* scene = static_cast<SceneGraph*>(entities->Create("_World_Test", "SceneGraph"));
    auto* camera = static_cast<Camera*>(entities->Create("camera", "Camera"));
    RenderTargetManager::GetInstance()->SetCamera(camera);
    SplineEntity* shown = Make({{Line, Vector3(-10, 0, 50)}, {Line, Vector3(10, 0, 50)}});
    SplineEntity* open = Make({{Line, Vector3(-10, 0, 60)}, {Line, Vector3(10, 0, 60)}}, false);
    scene->AddChild(shown);
    scene->AddChild(open);
    // Three different values, so a colour that is not restored, or is restored with its channels
    // swapped, shows in the last check.
    scene->ambientRed = 0.25f;
    scene->ambientGreen = 0.5f;
    scene->ambientBlue = 0.75f;

    ASSERT_TRUE(RenderTargetManager::GetInstance()->BeginRender(nullptr));
    // Forgets the calls made so far, including those of BeginRender, so that the count below
    // covers only what the scene draws.
    Calls().calls.clear();
    scene->Render();
    RenderTargetManager::GetInstance()->EndRender();

    // Asserted before the lookup, so that the index Find returns is valid and belongs to the
    // finished spline's only draw.
    ASSERT_EQ(Calls().Count(DeviceOp::DrawIndexedPrimitive), 1u) << "an unfinished spline draws nothing";
    const int draw = Calls().Find(DeviceOp::DrawIndexedPrimitive);
    // Triangle strip, base vertex 0, minimum index 0, 8 vertices, from 0, 8 triangles.
    EXPECT_EQ(Calls().calls[static_cast<size_t>(draw)].args, (std::array<uint32_t, 6>{5, 0, 0, 8, 0, 8}));
    const Colour& diffuse = shown->GetTube()->GetMaterial()->GetDiffuse();
    EXPECT_EQ(diffuse.ToARGB(), SplineEntity::TubeColour);
    EXPECT_EQ(RenderQueue::GetInstance()->ambientColour.ToARGB(), Colour(0.25f, 0.5f, 0.75f, 0.0f).ToARGB())
        << "the scene's ambient colour is back";
}

} // namespace
} // namespace velmar
