// Tests of the render manager on the recording device: geometry draws and
// what they set, an empty indexed draw that touches nothing, user-memory
// draws that leave the cached stream equal to the device's, debug lines and
// points in their own colours without changing the shared built-ins, the
// debug drawables, and the counted references of a render geometry.
#include "Graphics/RenderManager.h"

#include "Graphics/D3DRenderStateManager.h"
#include "Graphics/D3DVertexBuffer.h"
#include "Graphics/IndexBuffer.h"
#include "Graphics/IndexBufferContainer.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/RenderGeometry.h"
#include "Graphics/RenderTargetManager.h"
#include "Graphics/RenderableAABB.h"
#include "Graphics/RenderableAxes.h"
#include "Graphics/StaticMaterial.h"
#include "Graphics/VertexBuffer.h"
#include "Graphics/VertexBufferContainer.h"
#include "Graphics/VertexDeclarationContainer.h"
#include "GraphicsTestFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmar
{
namespace
{

// Draws through the render manager on the recording device and checks which device calls come out
// and with which arguments. The fixture builds one geometry from a declaration, a buffer of 16
// vertices and one of 12 indices, begins a render and clears the log, so the counts hold what the
// test body itself sends. The tests change the geometry's public counts, or fill a second geometry
// for draws from the caller's memory, and compare the log, the cached state and the reference
// counts.
class RenderManagerTest : public test::GraphicsTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartDevice());
        renderer = RenderManager::GetInstance();
        ASSERT_NE(renderer, nullptr);
        declaration = VertexDeclarationContainer::GetInstance()->GetDeclaration(0x1);
        vertices = VertexBufferContainer::GetInstance()->Create(String("VB_test"), String(""));
        ASSERT_TRUE(vertices->Create(16, declaration, false));
        indices = IndexBufferContainer::GetInstance()->Create(String("IB_test"), String(""));
        ASSERT_TRUE(indices->Create(12, true, false));
        geometry.SetVertexDeclaration(declaration);
        geometry.SetVertexBuffer(vertices);
        geometry.SetIndexBuffer(indices);
        geometry.primitiveType = PrimitiveType::TriangleList;
        geometry.vertexCount = 16;
        geometry.primitiveCount = 2;
        ASSERT_TRUE(RenderTargetManager::GetInstance()->BeginRender(nullptr));
        Calls().calls.clear();
    }

    void TearDown() override
    {
        RenderTargetManager::GetInstance()->EndRender();
        // The geometry is a member and outlives this call, so it must let go of its resources
        // here; otherwise it would still hold them after the containers had been told to release
        // them.
        geometry.Release();
        IndexBufferContainer::GetInstance()->Release(indices);
        VertexBufferContainer::GetInstance()->Release(vertices);
        VertexDeclarationContainer::GetInstance()->Release(declaration);
    }

    // The list holds just the first arguments to match, so a caller can leave out later ones such
    // as the stride; an empty list counts every call of that kind.
    size_t Count(DeviceOp op, std::initializer_list<uint32_t> leading = {}) { return Calls().Count(op, leading); }

    uint32_t Op(DevicePrimitive type) { return static_cast<uint32_t>(type); }

    RenderManager* renderer = nullptr;
    VertexDeclaration* declaration = nullptr;
    VertexBuffer* vertices = nullptr;
    IndexBuffer* indices = nullptr;
    RenderGeometry geometry;
};

TEST_F(RenderManagerTest, AnIndexedDrawSetsItsBuffersAndAnEmptyOneTouchesNothing)
{
    // With no primitives the draw returns Ok before it binds anything, so the cached vertex buffer
    // stays null too.
    geometry.primitiveCount = 0;
    EXPECT_EQ(renderer->DrawIndexedPrimitive(geometry), DeviceResult::Ok);
    EXPECT_TRUE(Calls().calls.empty()) << Calls().ToString();
    EXPECT_EQ(RenderStateManager::GetInstance()->GetCurrentVertexBuffer(), nullptr);

    geometry.primitiveCount = 2;
    geometry.firstVertex = 3;
    geometry.startIndex = 6;
    geometry.primitiveCount = 1;
    EXPECT_EQ(renderer->DrawIndexedPrimitive(geometry), DeviceResult::Ok);
    EXPECT_EQ(Count(DeviceOp::SetIndices), 1u);
    EXPECT_EQ(Count(DeviceOp::SetStreamSource), 1u);
    // firstVertex 3 goes out as the lowest index, behind a base vertex of 0, and is not an offset
    // added to the indices. Then come vertexCount 16, startIndex 6 and one triangle.
    EXPECT_EQ(Count(DeviceOp::DrawIndexedPrimitive, {Op(DevicePrimitive::TriangleList), 0, 3, 16, 6, 1}), 1u)
        << Calls().ToString();
}

TEST_F(RenderManagerTest, AfterAUserMemoryDrawTheNextBufferDrawSetsItsStreamAgain)
{
    geometry.primitiveType = PrimitiveType::TriangleStrip;
    EXPECT_EQ(renderer->DrawPrimitive(geometry), DeviceResult::Ok);
    // A strip of 2 triangles reads 2 + 2 = 4 vertices, here of 3 floats, which gives the stride of
    // 12 checked below.
    const std::vector<float> points(3 * 4, 0.0f);
    RenderGeometry user;
    user.SetVertexDeclaration(declaration);
    user.primitiveType = PrimitiveType::TriangleStrip;
    user.primitiveCount = 2;
    EXPECT_EQ(renderer->DrawPrimitiveUP(user, points.data()), DeviceResult::Ok);
    // A draw from user memory leaves the device without a stream source. The cache has to forget
    // its buffer as well; otherwise the next DrawPrimitive would find the same pointer, skip the
    // bind and have no vertices to read.
    EXPECT_EQ(Device().GetCurrentStreamSource(), DeviceVertexBuffer::None);
    EXPECT_EQ(renderer->DrawPrimitive(geometry), DeviceResult::Ok);
    const auto buffer = static_cast<uint32_t>(static_cast<D3DVertexBuffer*>(vertices)->GetDeviceBuffer());
    // Twice for the same buffer: once for each DrawPrimitive, with the user-memory draw in
    // between.
    EXPECT_EQ(Count(DeviceOp::SetStreamSource, {0, buffer}), 2u) << Calls().ToString();
    EXPECT_EQ(Count(DeviceOp::DrawPrimitiveUP, {Op(DevicePrimitive::TriangleStrip), 2, 12}), 1u);
    EXPECT_EQ(Count(DeviceOp::DrawPrimitive), 2u);

    const uint16_t triangle[3] = {0, 1, 3};
    user.primitiveType = PrimitiveType::TriangleList;
    user.primitiveCount = 1;
    // The largest index is 3, so 4 vertices are the fewest that cover it. With 3 vertices the last
    // valid index is 2 and the call is refused.
    user.vertexCount = 4;
    EXPECT_EQ(renderer->DrawIndexedPrimitiveUP(user, points.data(), triangle), DeviceResult::Ok);
    EXPECT_EQ(Count(DeviceOp::DrawIndexedPrimitiveUP, {Op(DevicePrimitive::TriangleList), 0, 4, 1}), 1u);
    user.vertexCount = 3;
    EXPECT_EQ(renderer->DrawIndexedPrimitiveUP(user, points.data(), triangle), DeviceResult::InvalidCall)
        << "an index past the caller's vertices is refused";
}

TEST_F(RenderManagerTest, DebugDrawsReadTheirPointCountsAndDrawFromTheirOwnMemory)
{
    const std::vector<Vector3> strip = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // Line counts are segments or lines, not points: a strip of 3 segments reads 4 points and a
    // list of 2 lines reads 4 as well, while DrawPoints takes the number of points. Passing a
    // strip's point count would read one point past its end.
    renderer->DrawLineStrip(strip.data(), 3, 0xFFFFFFFF);
    renderer->DrawLineList(strip.data(), 2, 0xFFFFFFFF);
    const std::vector<Vector2> flat = {{0, 0}, {10, 0}, {10, 10}};
    renderer->Draw2DLineStrip(flat.data(), 2, 0xFFFFFFFF);
    renderer->Draw2DLine(flat[0], flat[1], 0xFFFFFFFF);
    renderer->DrawPoints(strip.data(), 4, 3.0f, 0xFFFFFFFF);
    renderer->DrawLineStrip(strip.data(), 0, 0xFFFFFFFF);
    EXPECT_EQ(Count(DeviceOp::DrawPrimitiveUP, {Op(DevicePrimitive::LineStrip), 3, 12}), 1u);
    EXPECT_EQ(Count(DeviceOp::DrawPrimitiveUP, {Op(DevicePrimitive::LineList), 2, 12}), 1u);
    // 2D points go out 16 bytes apart and 3D points 12, so the 2D draws convert the caller's
    // points into vertices of their own.
    EXPECT_EQ(Count(DeviceOp::DrawPrimitiveUP, {Op(DevicePrimitive::LineStrip), 2, 16}), 1u);
    EXPECT_EQ(Count(DeviceOp::DrawPrimitiveUP, {Op(DevicePrimitive::LineList), 1, 16}), 1u);
    EXPECT_EQ(Count(DeviceOp::DrawPrimitiveUP, {Op(DevicePrimitive::PointList), 4, 12}), 1u);
    EXPECT_EQ(Count(DeviceOp::DrawPrimitiveUP), 5u) << "a count of 0 draws nothing";
    EXPECT_FLOAT_EQ(renderer->GetPointMaterial()->GetPointSize(), 3.0f);
}

TEST_F(RenderManagerTest, DebugLinesHaveTheirOwnColoursAndTheSharedBuiltInKeepsItsOwn)
{
    renderer->DrawLine(Vector3(0, 0, 0), Vector3(1, 0, 0), 0x80FF0000);
    // Read before the second line is drawn, because that draw overwrites the texture factor.
    const uint32_t red = static_cast<D3DRenderStateManager*>(RenderStateManager::GetInstance())
                             ->GetCachedRenderState(RenderState::TextureFactor);
    renderer->DrawLine(Vector3(0, 0, 0), Vector3(1, 0, 0), 0xFF00FF00);
    EXPECT_EQ(Count(DeviceOp::SetRenderState, {static_cast<uint32_t>(RenderState::TextureFactor), 0xFF00FF00}), 1u);
    // The expected value makes a trip through Colour, so rounding in the conversion cannot fail
    // the check.
    EXPECT_EQ(red, ColourFromARGB(0x80FF0000).ToARGB());
    const Material* shared = MaterialContainer::GetInstance()->Get(String("+WireframeAlpha"));
    // The first line has no green and the second no red, so a line colour written into the shared
    // material would leave one of these channels at 0.
    EXPECT_FLOAT_EQ(shared->GetDiffuse().r, 1.0f);
    EXPECT_FLOAT_EQ(shared->GetDiffuse().g, 1.0f);
    EXPECT_NE(renderer->GetLineMaterial(), shared);
}

TEST_F(RenderManagerTest, TheDebugDrawablesDrawTheirLines)
{
    RenderableAxes axes(0.0f);
    axes.Render();
    EXPECT_EQ(Count(DeviceOp::DrawPrimitiveUP, {Op(DevicePrimitive::LineList), 1}), 17u);
    // Emptied so that the 17 axis lines are not counted among the box's single lines.
    Calls().calls.clear();
    AABB box;
    box.FromCorners(Vector3(-1, -1, -1), Vector3(1, 1, 1));
    RenderableAABB outline(box);
    outline.colour = 0xFF123456;
    outline.Render();
    // A box has 12 edges: two strips of 4 segments give 8 and four single lines give the other 4.
    EXPECT_EQ(Count(DeviceOp::DrawPrimitiveUP, {Op(DevicePrimitive::LineStrip), 4}), 2u);
    EXPECT_EQ(Count(DeviceOp::DrawPrimitiveUP, {Op(DevicePrimitive::LineList), 1}), 4u);
}

TEST_F(RenderManagerTest, AGeometryCountsTheResourcesItNames)
{
    MaterialContainer* materials = MaterialContainer::GetInstance();
    MaterialResource* material = materials->CreateMaterial(String("Counted"), String(""));
    geometry.SetMaterial(material);
    // One reference belongs to the creator and one to the geometry. Setting the same material
    // again must neither add a reference nor drop one.
    EXPECT_EQ(material->GetReferenceCount(), 2);
    geometry.SetMaterial(material);
    EXPECT_EQ(material->GetReferenceCount(), 2);
    // Taken as a baseline, since the fixture's geometry already holds the buffer besides the
    // fixture itself.
    const int32_t bufferCount = vertices->GetReferenceCount();
    {
        // Each geometry takes references of its own: the copy makes 3 and the assigned one 4.
        RenderGeometry copy(geometry);
        EXPECT_EQ(material->GetReferenceCount(), 3);
        EXPECT_EQ(vertices->GetReferenceCount(), bufferCount + 1);
        RenderGeometry assigned;
        assigned = copy;
        // Self-assignment must change nothing. An assignment that released its resources before
        // taking the new ones could free what it is about to copy.
        assigned = assigned;
        EXPECT_EQ(material->GetReferenceCount(), 4);
        EXPECT_EQ(assigned.primitiveCount, geometry.primitiveCount);
    }
    // Both inner geometries are destroyed at the brace and give theirs back: 4 - 2 = 2.
    EXPECT_EQ(material->GetReferenceCount(), 2);
    EXPECT_EQ(vertices->GetReferenceCount(), bufferCount);
    geometry.SetMaterial(nullptr);
    EXPECT_EQ(material->GetReferenceCount(), 1);
    materials->Release(material);
}

} // namespace
} // namespace velmar
