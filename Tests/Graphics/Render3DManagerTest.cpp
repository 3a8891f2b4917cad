// Tests of the 3D quad batcher on the recording device: batches per
// material (the first quad of a frame counted once), the quad limit, the
// camera-facing corners and their texture coordinates, and the draws.
#include "Graphics/Render3DManager.h"

#include "Graphics/MaterialContainer.h"
#include "Graphics/QuadBillboard.h"
#include "Graphics/RenderStateManager.h"
#include "Graphics/VertexBuffer.h"
#include "GraphicsTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velmar
{
namespace
{

// Drives the 3D quad batcher with billboards that carry a fixed texture rectangle and a chosen
// material, then checks the batch records before a flush and the recorded device calls after it.
// The fixture owns two materials and clears the call log once they exist, so the counts start at
// the test's first quad. Quads go in through Add, Flush turns them into draws, and Flushed reads
// the vertices back from the buffer, so it is called after Flush.
class TestBillboard : public QuadBillboard
{
public:
    explicit TestBillboard(Material* withMaterial) : material(withMaterial) {}

    Material* GetBillboardMaterial() const override { return material; }
    void GetTextureRectangle(float& u, float& v, float& width, float& height) const override
    {
        u = 0.25f;
        v = 0.5f;
        width = 0.25f;
        height = 0.5f;
    }

    // Not owned: the fixture creates the material and releases it in TearDown.
    Material* material;
};

class Render3DTest : public test::GraphicsTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartDevice());
        batcher = Render3DManager::GetInstance();
        ASSERT_NE(batcher, nullptr);
        MaterialContainer* materials = MaterialContainer::GetInstance();
        fire = materials->CreateMaterial(String("fire"), String(""));
        smoke = materials->CreateMaterial(String("smoke"), String(""));
        Calls().calls.clear();
    }

    void TearDown() override
    {
        MaterialContainer::GetInstance()->Release(fire);
        MaterialContainer::GetInstance()->Release(smoke);
    }

    void Add(const TestBillboard& billboard, float angle = 0.0f)
    {
        // The size of 2 reaches from the centre to an edge, so the quad is 4 units wide and high.
        // Red 1 and blue 0 differ, so swapped channels would show in the packed vertex colour.
        batcher->AddQuad(billboard, Vector3(10, 20, 30), angle, 2.0f, 1.0f, 0.5f, 0.0f, 1.0f);
    }

    // The vertices of the last flush, read back from the buffer.
    std::vector<Render3DManager::Vertex> Flushed(int quads)
    {
        VertexBuffer* buffer = batcher->GetCurrentVertexBuffer();
        // A quad has 4 vertices of 24 bytes, so 2 quads lock 192 bytes.
        auto* data = static_cast<const Render3DManager::Vertex*>(buffer->Lock(quads * 4 * 24, 0));
        // Copied before Unlock, since the locked pointer must not be read after it.
        std::vector<Render3DManager::Vertex> out(data, data + quads * 4);
        buffer->Unlock();
        return out;
    }

    Render3DManager* batcher = nullptr;
    Material* fire = nullptr;
    Material* smoke = nullptr;
};

TEST_F(Render3DTest, TheFirstQuadOfAFrameIsCountedOnceAndMaterialRunsShareABatch)
{
    const TestBillboard a(fire);
    const TestBillboard b(smoke);
    Add(a);
    // Checked after one quad: a batch opened with a count of 1 and then counted again would show 2
    // here.
    EXPECT_EQ(batcher->GetBatch(0).quadCount, 1);
    Add(a);
    Add(b);
    Add(a);
    // The index is that of the last batch, so 2 means three batches. The last quad does not rejoin
    // batch 0 although its material is the same, because a run ends as soon as the material
    // changes.
    ASSERT_EQ(batcher->GetBatchIndex(), 2);
    EXPECT_EQ(batcher->GetBatch(0).quadCount, 2);
    EXPECT_EQ(batcher->GetBatch(1).material, smoke);
    EXPECT_EQ(batcher->GetBatch(1).firstQuad, 2);
    EXPECT_EQ(batcher->GetBatch(2).firstQuad, 3);
    EXPECT_EQ(batcher->GetBatch(2).quadCount, 1);

    batcher->Flush();
    const auto triangles = static_cast<uint32_t>(DevicePrimitive::TriangleList);
    EXPECT_EQ(Calls().Count(DeviceOp::DrawIndexedPrimitive), 3u);
    // After the type and a base vertex of 0 come firstQuad x 4, quads x 4 vertices, firstQuad x 6
    // indices and quads x 2 triangles. The batch of one quad that starts at quad 2 gives 8, 4, 12,
    // 2.
    EXPECT_EQ(Calls().Count(DeviceOp::DrawIndexedPrimitive, {triangles, 0, 0, 8, 0, 4}), 1u) << Calls().ToString();
    EXPECT_EQ(Calls().Count(DeviceOp::DrawIndexedPrimitive, {triangles, 0, 8, 4, 12, 2}), 1u);
    EXPECT_EQ(Calls().Count(DeviceOp::DrawIndexedPrimitive, {triangles, 0, 12, 4, 18, 2}), 1u);
    EXPECT_EQ(batcher->GetQuadCount(), 0);

    // The next frame starts its own batch 0, counted once.
    Add(b);
    EXPECT_EQ(batcher->GetBatchIndex(), 0);
    EXPECT_EQ(batcher->GetBatch(0).material, smoke);
    EXPECT_EQ(batcher->GetBatch(0).quadCount, 1);
}

TEST_F(Render3DTest, QuadsBeyondTheCapacityAreDroppedSilently)
{
    const TestBillboard a(fire);
    ASSERT_EQ(batcher->GetQuadCapacity(), 16384);
    // Two quads more than fit. 16384 quads have 65536 vertices, as many as a 16-bit index has
    // values, and make 32768 triangles in one draw.
    for (int i = 0; i < 16386; ++i)
    {
        Add(a);
    }
    EXPECT_EQ(batcher->GetQuadCount(), 16384);
    EXPECT_EQ(batcher->GetBatch(0).quadCount, 16384);
    batcher->Flush();
    EXPECT_EQ(Calls().Count(DeviceOp::DrawIndexedPrimitive, {static_cast<uint32_t>(DevicePrimitive::TriangleList), 0,
                                                             0, 65536, 0, 32768}),
              1u);
}

TEST_F(Render3DTest, QuadsFaceTheCameraAndTheirAngleTurnsTheTexture)
{
    const TestBillboard a(fire);
    // A camera turned a quarter turn about y: its right axis is world -z.
    Matrix4 view;
    view.m[0] = 0.0f;
    view.m[2] = 1.0f;
    view.m[8] = -1.0f;
    view.m[10] = 0.0f;
    RenderStateManager::GetInstance()->SetViewMatrix(view);
    Matrix4 moved;
    // A world matrix that would move the quads by 5 is in place before the flush, so the last
    // check can tell that the batcher replaced it.
    moved.m[12] = 5.0f;
    RenderStateManager::GetInstance()->SetWorldMatrix(moved);
    Add(a);
    Add(a, 3.14159265f / 2.0f);
    batcher->Flush();
    const std::vector<Render3DManager::Vertex> v = Flushed(2);

    // Right axis R and up axis U from the inverse view's first two rows.
    const Matrix4& inverse = RenderStateManager::GetInstance()->GetInverseViewMatrix();
    const Vector3 r(inverse.m[0], inverse.m[1], inverse.m[2]);
    const Vector3 u(inverse.m[4], inverse.m[5], inverse.m[6]);
    // Here r is (0, 0, -1) and u is (0, 1, 0), so the first corner is (10, 20, 30) - (0, 0, -2) +
    // (0, 2, 0) = (10, 22, 32).
    const Vector3 p(10, 20, 30);
    // Angle 0: top left, bottom left, bottom right, top right.
    const Vector3 corners[4] = {p - r * 2 + u * 2, p - r * 2 - u * 2, p + r * 2 - u * 2, p + r * 2 + u * 2};
    // The far edges are start plus size: u 0.25 + 0.25 = 0.5 and v 0.5 + 0.5 = 1.
    const float texture[4][2] = {{0.25f, 0.5f}, {0.25f, 1.0f}, {0.5f, 1.0f}, {0.5f, 0.5f}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(v[i].x, corners[i].x, 1e-4) << i;
        EXPECT_NEAR(v[i].y, corners[i].y, 1e-4) << i;
        EXPECT_NEAR(v[i].z, corners[i].z, 1e-4) << i;
        EXPECT_FLOAT_EQ(v[i].u, texture[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].v, texture[i][1]) << i;
        EXPECT_EQ(v[i].colour, Colour(1.0f, 0.5f, 0.0f, 1.0f).ToARGB()) << i;
    }
    // A quarter turn: each texture corner moves to the next place around
    // the square (the texture's top left is now at the bottom left).
    for (int i = 0; i < 4; ++i)
    {
        // The texture coordinates stay with their vertex index while the positions move on by one;
        // vertex 3 wraps round to place 0.
        const Vector3& expected = corners[(i + 1) % 4];
        EXPECT_NEAR(v[4 + i].x, expected.x, 1e-4) << i;
        EXPECT_NEAR(v[4 + i].y, expected.y, 1e-4) << i;
        EXPECT_NEAR(v[4 + i].z, expected.z, 1e-4) << i;
        EXPECT_FLOAT_EQ(v[4 + i].u, texture[i][0]) << i;
    }
    Matrix4 world;
    // Preset to a wrong value, so a read that wrote nothing could not pass as the identity.
    world.m[12] = 99.0f;
    Device().GetTransform(TransformState::World, world);
    EXPECT_EQ(world.m[12], 0.0f) << "drawn with the identity world matrix";
    RenderStateManager::GetInstance()->SetViewMatrix(Matrix4());
}

TEST_F(Render3DTest, AFlushWithoutQuadsOrWithALockThatFailsDrawsNothing)
{
    batcher->Flush();
    // An empty flush makes no device call, not even a lock or a state change.
    EXPECT_EQ(Calls().calls.size(), 0u);
    const TestBillboard a(fire);
    Add(a);
    Device().FailNext(DeviceOp::LockVertexBuffer, DeviceResult::InvalidCall);
    batcher->Flush();
    EXPECT_EQ(Calls().Count(DeviceOp::DrawIndexedPrimitive), 0u);
    // A failed lock drops the frame's quads instead of keeping them for the next flush.
    EXPECT_EQ(batcher->GetQuadCount(), 0);
}

} // namespace
} // namespace velmar
