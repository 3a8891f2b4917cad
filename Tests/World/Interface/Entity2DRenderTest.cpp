// Tests of how a 2D entity draws through the 2D batcher on the recording
// device: its own rectangle in its world transform, colour and the shared
// material, the flags and the transparency that leave it or its children
// out, and the red outline of its bounds.
#include "World/Interface/Entity2D.h"

#include "Graphics/GraphicsTestFixture.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/Render2DManager.h"
#include "World/Interface/Entity2DContainer.h"

#include <gtest/gtest.h>

#include <memory>

namespace velmar
{
namespace
{

class Entity2DRenderTest : public test::GraphicsTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartDevice(true, 640, 480));
        entities = std::make_unique<Entity2DContainer>();
        Entity2D::InitialiseMaterial();
        batcher = Render2DManager::GetInstance();
        Calls().calls.clear();
    }

    void TearDown() override
    {
        entities.reset();
        Entity2D::ReleaseMaterial();
    }

    Entity2D* Make(const char* name, Entity2D* parent = nullptr)
    {
        Entity2D* entity = entities->Create(name, "Entity2D");
        EXPECT_NE(entity, nullptr) << name;
        if (parent != nullptr)
        {
            parent->AddChild(entity);
        }
        return entity;
    }

    // Corner k of drawn quad q, in 2D units (the half-pixel shift taken off).
    Vector2 Corner(int quad, int k) const
    {
        const Render2DManager::Vertex& vertex = batcher->GetVertex(4 * quad + k);
        return Vector2(vertex.x + 0.5f, vertex.y + 0.5f);
    }

    std::unique_ptr<Entity2DContainer> entities;
    Render2DManager* batcher = nullptr;
};

TEST_F(Entity2DRenderTest, AnEntityDrawsItsRectangleInItsWorldTransformBeforeItsChildren)
{
    Entity2D* panel = Make("panel");
    panel->SetTranslationXY(100, 50);
    panel->SetSize(40, 20);
    panel->SetColour(Colour(1.0f, 0.0f, 0.0f, 0.5f));
    Entity2D* child = Make("child", panel);
    child->SetTranslationXY(5, 6);
    child->SetSize(10, 10);

    panel->Render();
    ASSERT_EQ(batcher->GetVertexCount(), 8);
    EXPECT_FLOAT_EQ(Corner(0, 0).x, 100.0f);
    EXPECT_FLOAT_EQ(Corner(0, 0).y, 50.0f);
    EXPECT_FLOAT_EQ(Corner(0, 2).x, 140.0f);
    EXPECT_FLOAT_EQ(Corner(0, 2).y, 70.0f);
    EXPECT_EQ(batcher->GetVertex(0).colour, 0x7FFF0000u);
    // The child in its parent's space.
    EXPECT_FLOAT_EQ(Corner(1, 0).x, 105.0f);
    EXPECT_FLOAT_EQ(Corner(1, 2).y, 66.0f);
    // One batch in the shared material.
    ASSERT_NE(Entity2D::GetSharedMaterial(), nullptr);
    EXPECT_EQ(Entity2D::GetSharedMaterial(),
              MaterialContainer::GetInstance()->Get(String("+2DVertexColourAlpha")));
    EXPECT_EQ(batcher->GetBatchIndex(), 0);
    EXPECT_EQ(batcher->GetBatch(0).material, Entity2D::GetSharedMaterial());
}

TEST_F(Entity2DRenderTest, FlagsAndTransparencyDecideWhatIsDrawn)
{
    Entity2D* root = Make("root");
    Entity2D* child = Make("child", root);
    Make("grandchild", child);

    const struct
    {
        const char* name;
        bool render;
        bool individual;
        float transparency;
        int quads;
    } cases[] = {
        {"all", true, true, 1.0f, 3},
        {"root without its own rectangle", true, false, 1.0f, 2},
        {"root not rendered", false, true, 1.0f, 0},
        {"root invisible", true, true, 0.0f, 0},
    };
    for (const auto& c : cases)
    {
        batcher->Reset();
        root->SetRender(c.render);
        root->SetRenderIndividual(c.individual);
        root->SetTransparency(c.transparency);
        root->Render();
        EXPECT_EQ(batcher->GetVertexCount(), 4 * c.quads) << c.name;
    }
    batcher->Reset();
}

TEST_F(Entity2DRenderTest, DebugBoundsAreOutlinedInRedAtTheIdentityTransform)
{
    Entity2D* box = Make("box");
    box->SetTranslationXY(10, 10);
    box->SetSize(30, 20);
    box->SetDebugBounds(true);
    box->Render();
    // One line strip of four segments through the corners, drawn at once.
    EXPECT_EQ(Calls().Count(DeviceOp::DrawPrimitiveUP, {static_cast<uint32_t>(DevicePrimitive::LineStrip), 4}), 1u)
        << Calls().ToString();
    const Matrix3& transform = batcher->GetCurrentTransform();
    EXPECT_FLOAT_EQ(transform.m[6], 0.0f);
    EXPECT_FLOAT_EQ(transform.m[7], 0.0f);
    EXPECT_EQ(batcher->GetVertexCount(), 4) << "the rectangle itself is batched as usual";
    batcher->Reset();
}

} // namespace
} // namespace velmar
