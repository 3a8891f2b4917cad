// Tests of the 2D quad batcher on the recording device: which quads share a
// batch, clip changes in the batch list, the quad and batch limits (the
// clip changes at the limit included), texture coordinates, the virtual
// resolution's scale, lines and circles, and what a flush sends.
#include "Graphics/Render2DManager.h"

#include "Graphics/D3DVertexBuffer.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/StaticMaterial.h"
#include "Graphics/TextureContainer.h"
#include "GraphicsTestFixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

using Kind = Render2DManager::BatchKind;

// Queues quads, clip changes, lines and circles in the 2D batcher, then checks its vertices and
// batch list directly, or the device calls recorded once it is flushed. Queuing appends vertices
// and either extends the last batch or opens another; a flush turns the list into draw and scissor
// calls and starts over. The fixture supplies two materials without textures, whose alternation
// forces new batches, and one with a texture for the coordinate tests. The batcher comes from
// GetInstance, so the tests share it through the fixture's pointer and do not delete it.
class Render2DTest : public test::GraphicsTest
{
protected:
    void SetUp() override
    {
        // This size gives a whole scale of 2 on both axes for the 640 by 480 virtual resolution
        // used below.
        ASSERT_TRUE(StartDevice(true, 1280, 960));
        batcher = Render2DManager::GetInstance();
        ASSERT_NE(batcher, nullptr);
        MaterialContainer* materials = MaterialContainer::GetInstance();
        plainA = materials->CreateMaterial(String("plainA"), String(""));
        plainB = materials->CreateMaterial(String("plainB"), String(""));
        textured = static_cast<StaticMaterial*>(materials->CreateMaterial(String("textured"), String("")));
        Texture* texture = TextureContainer::GetInstance()->GetDefaultTexture();
        textured->AddTexture(texture, 0);
        // Gives back the reference that GetDefaultTexture handed out.
        TextureContainer::GetInstance()->Release(texture);
        // Drops the calls made while setting up, so the counts in a test cover its own drawing.
        Calls().calls.clear();
    }

    void TearDown() override
    {
        MaterialContainer* materials = MaterialContainer::GetInstance();
        materials->Release(plainA);
        materials->Release(plainB);
        materials->Release(static_cast<Material*>(textured));
    }

    // A quad adds four vertices, so the vertex counts in the tests are multiples of four.
    void Quad(Material* material, float x = 0, float y = 0)
    {
        batcher->AddQuad(x, y, 10, 10, 0, 0, 1, 1, 0xFFFFFFFF, material);
    }

    Render2DManager* batcher = nullptr;
    Material* plainA = nullptr;
    Material* plainB = nullptr;
    StaticMaterial* textured = nullptr;
};

// One step of a batching case: a quad in material 'A' or 'B', a clip
// rectangle 'c' (0..10 squared, or 'd' 0..20), or a clear 'x'.
struct BatchCase
{
    // Used as the name of the test instance too, so it must keep to letters, digits and
    // underscores and be unique in the list.
    const char* name;
    const char* steps;
    // Expected batches: kind letter (A/B quads, c/d clip on, x clip off),
    // first vertex and vertex count (for quads).
    std::vector<std::string> batches;
};

// GoogleTest finds this function by its name and argument type and uses it to show a case in its
// messages.
void PrintTo(const BatchCase& c, std::ostream* out)
{
    *out << c.name << " (" << c.steps << ")";
}

class BatchingTest : public Render2DTest, public ::testing::WithParamInterface<BatchCase>
{
};

TEST_P(BatchingTest, QuadsShareABatchUntilTheMaterialOrTheClipChanges)
{
    const BatchCase& c = GetParam();
    for (const char* step = c.steps; *step != 0; ++step)
    {
        switch (*step)
        {
        case 'A':
            Quad(plainA);
            break;
        case 'B':
            Quad(plainB);
            break;
        case 'c':
            batcher->SetClipRect(0, 10, 0, 10);
            break;
        case 'd':
            batcher->SetClipRect(0, 20, 0, 20);
            break;
        case 'x':
            batcher->ClearClipRect();
            break;
        }
    }
    std::vector<std::string> actual;
    // GetBatchIndex gives the index of the last batch, not a count, so the loop includes it.
    for (int i = 0; i <= batcher->GetBatchIndex(); ++i)
    {
        const Render2DManager::Batch& batch = batcher->GetBatch(i);
        switch (batch.kind)
        {
        case Kind::Quads:
            // A batch of quads becomes text such as "B 8 4": material B, four vertices starting at
            // vertex 8. A material that is neither of the two shows as "?".
            actual.push_back(std::string(batch.material == plainA ? "A" : batch.material == plainB ? "B" : "?") +
                             " " + std::to_string(batch.firstVertex) + " " + std::to_string(batch.vertexCount));
            break;
        case Kind::ClipOn:
            // The right edge alone tells the two rectangles apart, 10 for c and 20 for d, because
            // no scaling is active here.
            actual.push_back(batch.right == 20 ? "d" : "c");
            break;
        case Kind::ClipOff:
            actual.push_back("x");
            break;
        }
    }
    EXPECT_EQ(actual, c.batches) << c.name;
}

// In AABA two A quads fill vertices 0 to 7, the B quad 8 to 11, and the last A opens a new batch
// at 12: it does not join the first, which would change the drawing order. In AcAxxA the second x
// adds nothing, because the clip is already off.
INSTANTIATE_TEST_SUITE_P(
    Batches, BatchingTest,
    ::testing::Values(
        BatchCase{"same_material_shares", "AAB" "A", {"A 0 8", "B 8 4", "A 12 4"}},
        BatchCase{"clip_before_the_first_quad_takes_batch_0", "cAA", {"c", "A 0 8"}},
        BatchCase{"same_clip_twice_is_one_change", "AccA", {"A 0 4", "c", "A 4 4"}},
        BatchCase{"clear_twice_is_one_change", "AcAxxA", {"A 0 4", "c", "A 4 4", "x", "A 8 4"}},
        BatchCase{"another_clip_is_a_change", "cAdA", {"c", "A 0 4", "d", "A 4 4"}},
        BatchCase{"clip_change_splits_one_material", "AAcAA", {"A 0 8", "c", "A 8 8"}},
        BatchCase{"clip_and_clear_without_quads", "cx", {"c", "x"}}),
    [](const ::testing::TestParamInfo<BatchCase>& param) { return std::string(param.param.name); });

TEST_F(Render2DTest, TheQuadLimitDropsTheRestWithAMessage)
{
    ASSERT_EQ(batcher->GetQuadCapacity(), 8192);
    // Two quads more than fit, so the vertex count stops at the limit and the message appears
    // twice, once for each dropped quad.
    for (int i = 0; i < 8194; ++i)
    {
        Quad(plainA);
    }
    EXPECT_EQ(batcher->GetVertexCount(), 8192 * 4);
    EXPECT_EQ(batcher->GetBatch(0).vertexCount, 8192 * 4);
    EXPECT_EQ(LogCount("2D vertex buffer is full!\n"), 2u);
    // With the buffer full there is no slot to hand out.
    EXPECT_EQ(batcher->GetNextVertex(), nullptr);
}

TEST_F(Render2DTest, TheBatchLimitDropsQuadsThatWouldOpenOneMore)
{
    ASSERT_EQ(batcher->GetBatchCapacity(), 4096);
    // Batch 4095, the last, holds a B quad; the A quads after it are dropped.
    for (int i = 0; i < 4097; ++i)
    {
        // Alternating materials make each quad open its own batch. Quads 0 to 4095 take all of
        // them, ending with a B quad; number 4096 is an A quad and the first to be dropped.
        Quad(i % 2 == 0 ? plainA : plainB);
    }
    Quad(plainA);
    EXPECT_EQ(batcher->GetBatchIndex(), 4095);
    EXPECT_EQ(batcher->GetVertexCount(), 4096 * 4);
    // One message from the last turn of the loop and one from the extra A quad.
    EXPECT_EQ(LogCount("Maximum number of batches reached during 2D rendering\n"), 2u);
    // A quad that continues the last batch still fits.
    Quad(plainB);
    // The vertex buffer still has room at this point; only a new batch is refused, and this quad
    // needs none.
    EXPECT_EQ(batcher->GetVertexCount(), 4097 * 4);
}

TEST_F(Render2DTest, ClipChangesAtTheBatchLimitAreIgnoredAndLoggedOnceUntilTheFlush)
{
    for (int i = 0; i < 4096; ++i)
    {
        Quad(i % 2 == 0 ? plainA : plainB);
    }
    ASSERT_EQ(batcher->GetBatchIndex(), 4095);
    // A copy rather than a reference, so it keeps the values from before the clip changes.
    const Render2DManager::Batch last = batcher->GetBatch(4095);
    for (int i = 0; i < 3; ++i)
    {
        // Six refused changes in all lead to a single message, unlike dropped quads, which are
        // logged one by one.
        batcher->SetClipRect(0, 10, 0, 10);
        batcher->ClearClipRect();
    }
    EXPECT_EQ(batcher->GetBatchIndex(), 4095);
    EXPECT_EQ(batcher->GetBatch(4095).kind, Kind::Quads);
    EXPECT_EQ(batcher->GetBatch(4095).vertexCount, last.vertexCount);
    EXPECT_EQ(LogCount("Maximum number of batches reached during 2D rendering\n"), 1u);

    batcher->Flush();
    for (int i = 0; i < 4096; ++i)
    {
        Quad(i % 2 == 0 ? plainA : plainB);
    }
    // The flush has rearmed the message, so the first refused change after it is logged again and
    // the total becomes 2.
    batcher->SetClipRect(0, 10, 0, 10);
    EXPECT_EQ(LogCount("Maximum number of batches reached during 2D rendering\n"), 2u);
}

TEST_F(Render2DTest, TextureCoordinatesUseTheAbsoluteSizeAndOnlyForTexturedMaterials)
{
    // Negative sizes are taken by their absolute value: u runs from 0.25 to 0.375 and v from 0.5
    // to 0.75. The corners go top left, top right, bottom right, bottom left.
    batcher->AddQuad(0, 0, 10, 10, 0.25f, 0.5f, -0.125f, -0.25f, 0xFFFFFFFF, textured);
    const float expected[4][2] = {{0.25f, 0.5f}, {0.375f, 0.5f}, {0.375f, 0.75f}, {0.25f, 0.75f}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(batcher->GetVertex(i).u, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(batcher->GetVertex(i).v, expected[i][1]) << i;
    }
    // The same slots again with a material without stages: the coordinates
    // of the quad before stay, the colour is new.
    batcher->Reset();
    // Passes coordinates that differ from the stored ones, so a write to u would show up in the
    // check below.
    batcher->AddQuad(0, 0, 10, 10, 0.9f, 0.9f, 1, 1, 0x80FF0000, plainA);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(batcher->GetVertex(i).u, expected[i][0]) << i;
        EXPECT_EQ(batcher->GetVertex(i).colour, 0x80FF0000u) << i;
    }
}

TEST_F(Render2DTest, TheVirtualResolutionScalesQuadsAndClipRectangles)
{
    // 1:1, the half-pixel shift only.
    Quad(plainA, 10, 10);
    // The shift is half a pixel towards the origin: 10 becomes 9.5, and the lower right corner at
    // 20 becomes 19.5.
    EXPECT_FLOAT_EQ(batcher->GetVertex(0).x, 9.5f);
    EXPECT_FLOAT_EQ(batcher->GetVertex(2).y, 19.5f);
    batcher->Reset();

    batcher->SetVirtualResolution(640, 480);
    EXPECT_FLOAT_EQ(batcher->GetScaleX(), 1.0f) << "off until enabled";
    batcher->EnableVirtualResolution(true);
    // The device size divided by the virtual size: 1280 / 640 and 960 / 480.
    EXPECT_FLOAT_EQ(batcher->GetScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(batcher->GetScaleY(), 2.0f);
    // Scaling comes before the half-pixel shift: the left edge is 10 * 2 - 0.5 = 19.5 and the
    // right edge 30 * 2 - 0.5 = 59.5.
    batcher->AddQuad(10, 10, 20, 20, 0, 0, 1, 1, 0xFFFFFFFF, plainA);
    const float corners[4][2] = {{19.5f, 19.5f}, {59.5f, 19.5f}, {59.5f, 59.5f}, {19.5f, 59.5f}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(batcher->GetVertex(i).x, corners[i][0]) << i;
        EXPECT_FLOAT_EQ(batcher->GetVertex(i).y, corners[i][1]) << i;
        EXPECT_FLOAT_EQ(batcher->GetVertex(i).z, 0.0f);
        EXPECT_FLOAT_EQ(batcher->GetVertex(i).rhw, 1.0f);
    }
    // Clip rectangles: the 2D transform, then the scale, truncated.
    Matrix3 moved;
    // Moves x by 5.25, a fraction picked up by the truncation check below.
    moved.m[6] = 5.25f;
    batcher->SetTransform(moved);
    // The arguments are left, right, top, bottom.
    batcher->SetClipRect(0, 100, 10, 20);
    const Render2DManager::Batch& clip = batcher->GetBatch(batcher->GetBatchIndex());
    ASSERT_EQ(clip.kind, Kind::ClipOn);
    // (0 + 5.25) * 2 = 10.5 is cut to 10, and (100 + 5.25) * 2 = 210.5 to 210. The top and bottom
    // are not moved, only doubled.
    EXPECT_EQ(clip.left, 10);
    EXPECT_EQ(clip.right, 210);
    EXPECT_EQ(clip.top, 20);
    EXPECT_EQ(clip.bottom, 40);

    // The axes scale independently: 1280 / 1280 is 1 while 960 / 480 stays 2.
    batcher->SetVirtualResolution(1280, 480);
    EXPECT_FLOAT_EQ(batcher->GetScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(batcher->GetScaleY(), 2.0f);
    batcher->EnableVirtualResolution(false);
    EXPECT_FLOAT_EQ(batcher->GetScaleY(), 1.0f);
    // The transform stays set on the batcher until replaced, so the shift is taken out again.
    batcher->SetTransform(Matrix3());
}

TEST_F(Render2DTest, LinesAreQuadsAcrossTheirDirectionAndDegenerateOnesAreSkipped)
{
    batcher->AddLine(10, 10, 30, 10, 4, 0xFF00FF00);
    ASSERT_EQ(batcher->GetVertexCount(), 4);
    EXPECT_EQ(batcher->GetBatch(0).material, batcher->GetDefaultMaterial());
    // The line runs along y = 10 and is 4 wide, so its quad reaches 2 to either side, from y = 8
    // to y = 12.
    const float corners[4][2] = {{10, 12}, {30, 12}, {30, 8}, {10, 8}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(batcher->GetVertex(i).x, corners[i][0] - 0.5f) << i;
        EXPECT_FLOAT_EQ(batcher->GetVertex(i).y, corners[i][1] - 0.5f) << i;
    }
    // Start and end coincide, so there is no direction to widen the line across. The circle of
    // radius 0 comes down to 16 such lines.
    batcher->AddLine(5, 5, 5, 5, 4, 0xFF00FF00);
    batcher->AddCircle(50, 50, 0, 2, 0xFF00FF00, 16);
    EXPECT_EQ(batcher->GetVertexCount(), 4) << "no line has a direction";
    batcher->AddCircle(50, 50, 10, 2, 0xFF00FF00, 16);
    // Each of the 16 segments is a line of its own and adds four vertices.
    EXPECT_EQ(batcher->GetVertexCount(), 4 + 16 * 4);
    EXPECT_EQ(batcher->GetBatchIndex(), 0) << "one material";
    for (int i = 4; i < batcher->GetVertexCount(); ++i)
    {
        // The centre lies at 50 - 0.5 = 49.5. Radius 10 plus half the line width gives 11, so 12
        // leaves a little room.
        EXPECT_LT(std::abs(batcher->GetVertex(i).x - 49.5f), 12.0f) << i;
    }
}

TEST_F(Render2DTest, AFlushDrawsEachBatchWithItsMaterialAndClipThenResets)
{
    // Four different edges, so a mix-up of their order would show: the device takes left, top,
    // right, bottom and must receive 1, 3, 2, 4.
    batcher->SetClipRect(1, 2, 3, 4);
    Quad(plainA);
    Quad(plainA);
    batcher->ClearClipRect();
    Quad(plainB);
    batcher->Flush();

    const RecordedCalls& record = Calls();
    const auto triangles = static_cast<uint32_t>(DevicePrimitive::TriangleList);
    EXPECT_EQ(record.Count(DeviceOp::DrawIndexedPrimitive), 2u) << record.ToString();
    // type, base vertex, min index, vertex count, start index, primitives
    EXPECT_EQ(record.Count(DeviceOp::DrawIndexedPrimitive, {triangles, 0, 0, 8, 0, 4}), 1u) << record.ToString();
    // The B quad follows two A quads: its vertices start at 2 * 4 = 8 and its indices at 2 * 6 =
    // 12, and it makes two triangles.
    EXPECT_EQ(record.Count(DeviceOp::DrawIndexedPrimitive, {triangles, 0, 8, 4, 12, 2}), 1u) << record.ToString();
    EXPECT_EQ(record.Count(DeviceOp::SetScissorRect, {1, 3, 2, 4}), 1u) << record.ToString();
    const int scissorOn =
        record.Find(DeviceOp::SetRenderState, {static_cast<uint32_t>(RenderState::ScissorTestEnable), 1});
    const int firstDraw = record.Find(DeviceOp::DrawIndexedPrimitive);
    const int scissorOff =
        record.Find(DeviceOp::SetRenderState, {static_cast<uint32_t>(RenderState::ScissorTestEnable), 0});
    // The search starts just behind the first draw, so it finds the second one.
    const int lastDraw = record.Find(DeviceOp::DrawIndexedPrimitive, {}, static_cast<size_t>(firstDraw) + 1);
    EXPECT_LT(scissorOn, firstDraw);
    EXPECT_LT(firstDraw, scissorOff);
    // The scissor test must go off between the two draws, or the B quad would be clipped as well.
    EXPECT_LT(scissorOff, lastDraw);
    EXPECT_EQ(batcher->GetVertexCount(), 0);
    EXPECT_TRUE(batcher->IsEmpty());
    EXPECT_EQ(batcher->GetBatchIndex(), 0);
    // Starts at 1, so the 0 expected below has to come from the device.
    uint32_t scissor = 1;
    Device().GetRenderState(RenderState::ScissorTestEnable, scissor);
    EXPECT_EQ(scissor, 0u);
}

TEST_F(Render2DTest, FlushesAlternateTheTwoVertexBuffers)
{
    Quad(plainA);
    batcher->Flush();
    VertexBuffer* first = batcher->GetCurrentVertexBuffer();
    Quad(plainA);
    batcher->Flush();
    VertexBuffer* second = batcher->GetCurrentVertexBuffer();
    Quad(plainA);
    batcher->Flush();
    EXPECT_NE(first, second);
    // The third flush is back on the first buffer, so the buffer written last is not the next to
    // be written.
    EXPECT_EQ(batcher->GetCurrentVertexBuffer(), first);
}

TEST_F(Render2DTest, AFrameWithClipChangesButNoQuadsDrawsNothingAndKeepsThem)
{
    batcher->SetClipRect(0, 10, 0, 10);
    batcher->Flush();
    EXPECT_EQ(Calls().Count(DeviceOp::DrawIndexedPrimitive), 0u);
    EXPECT_EQ(Calls().Count(DeviceOp::SetScissorRect), 0u);
    EXPECT_FALSE(LogHas("possible memory corruption"));
    // A flush without quads leaves the batch list alone, so a clip set ahead of the first quad is
    // not lost.
    EXPECT_EQ(batcher->GetBatch(0).kind, Kind::ClipOn);
    Quad(plainA);
    batcher->Flush();
    // The rectangle set before the empty flush reaches the device together with the first quad.
    EXPECT_EQ(Calls().Count(DeviceOp::SetScissorRect, {0, 0, 10, 10}), 1u) << Calls().ToString();
    EXPECT_EQ(Calls().Count(DeviceOp::DrawIndexedPrimitive), 1u);
}

TEST_F(Render2DTest, AVertexBufferThatCannotBeLockedDropsTheFrame)
{
    Quad(plainA);
    // Makes the next vertex buffer lock fail, which is the one the flush below needs.
    Device().FailNext(DeviceOp::LockVertexBuffer, DeviceResult::InvalidCall);
    batcher->Flush();
    EXPECT_TRUE(LogHas("Vertex buffer lock for 2D rendering failed!\n"));
    EXPECT_EQ(Calls().Count(DeviceOp::DrawIndexedPrimitive), 0u);
    // The quads are discarded along with the frame and are not kept for the next flush.
    EXPECT_EQ(batcher->GetVertexCount(), 0);
    Quad(plainA);
    batcher->Flush();
    // The failure does not last: a later quad is drawn as usual.
    EXPECT_EQ(Calls().Count(DeviceOp::DrawIndexedPrimitive), 1u);
}

TEST_F(Render2DTest, TheFlushedVerticesAreTheBatchedOnes)
{
    batcher->AddQuad(1, 2, 3, 4, 0, 0, 1, 1, 0xFF102030, plainA);
    batcher->Flush();
    VertexBuffer* buffer = batcher->GetCurrentVertexBuffer();
    // Four vertices of 28 bytes each. The current buffer is still the one just written, since the
    // change to the other comes with the next flush.
    auto* vertices = static_cast<const Render2DManager::Vertex*>(buffer->Lock(4 * 28, 0));
    ASSERT_NE(vertices, nullptr);
    // Vertex 2 is the lower right corner: 1 + 3 - 0.5 = 3.5 across and 2 + 4 - 0.5 = 5.5 down.
    EXPECT_FLOAT_EQ(vertices[2].x, 3.5f);
    EXPECT_FLOAT_EQ(vertices[2].y, 5.5f);
    EXPECT_EQ(vertices[2].colour, 0xFF102030u);
    buffer->Unlock();
}

} // namespace
} // namespace velmar
