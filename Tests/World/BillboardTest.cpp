// Billboards on the recording device: the texel rectangle in texture
// coordinates, the blended flag, and the billboard entity's quad: where it
// is, how big, in which colour, facing the camera, and cut off by the draw
// distance to the camera's world position.
#include "World/BillboardEntity.h"

#include "Graphics/GraphicsTestFixture.h"
#include "Graphics/ImageFileWriters.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/Render3DManager.h"
#include "Graphics/RenderStateManager.h"
#include "Graphics/RenderTargetManager.h"
#include "Graphics/StaticMaterial.h"
#include "Graphics/Texture.h"
#include "Graphics/TextureContainer.h"
#include "Graphics/VertexBuffer.h"
#include "World/Billboard.h"
#include "World/BillboardContainer.h"
#include "World/BillboardContainerException.h"
#include "World/Camera.h"
#include "World/EntityContainer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace velmar
{
namespace
{

// Builds billboards and the entities that show them, renders single entities with RenderDirect and
// checks what arrives in the 3D batcher. Make creates a billboard with a material and texel
// rectangle, Show puts it on an entity, and LookFrom supplies the camera that drawing depends on.
// Tests then either read the batcher's quad count or call Flush to copy the vertices out of its
// buffer. The count grows over successive renders within a test, so later expectations include
// earlier quads. Entities keep references to billboards, and billboards use the materials, which
// fixes the order of the teardown.
class BillboardTest : public test::GraphicsTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartDevice());
        entities = std::make_unique<EntityContainer>();
        billboards = std::make_unique<BillboardContainer>();
        // The sides differ, 256 by 128, so a texture coordinate divided by the wrong side gives a
        // wrong number.
        test::WriteBytes("Textures/flare.tga", test::WriteTGA(test::QuadrantImage(256, 128), false, false, false));
        MaterialContainer* materials = MaterialContainer::GetInstance();
        Texture* texture = TextureContainer::GetInstance()->GetTexture("flare");
        ASSERT_EQ(texture->GetWidth(), 256);
        additive = materials->GetTextureMaterial("+BillboardOneOne", texture);
        blended = materials->GetTextureMaterial("+BillboardAlpha", texture);
        // Gives back the reference GetTexture handed out; the two materials go on using the
        // texture.
        TextureContainer::GetInstance()->Release(texture);
        batcher = Render3DManager::GetInstance();
    }

    void TearDown() override
    {
        // The frame's camera is one of the entities, so it is unset before they are destroyed and
        // no pointer to a deleted camera remains. The manager may be null if the device did not
        // start.
        if (RenderTargetManager* frame = RenderTargetManager::GetInstance())
        {
            frame->SetCamera(nullptr);
        }
        // Entities go first because they give their billboard references back, then the
        // billboards, and last the materials the billboards were drawn with.
        entities.reset();
        billboards.reset();
        MaterialContainer::GetInstance()->Release(static_cast<Material*>(additive));
        MaterialContainer::GetInstance()->Release(static_cast<Material*>(blended));
    }

    // A camera at the origin looking down +z, made the frame's camera.
    Camera* LookFrom(Entity* parent = nullptr)
    {
        auto* camera = static_cast<Camera*>(entities->Create("camera", "Camera"));
        if (parent != nullptr)
        {
            parent->AddChild(camera);
        }
        RenderTargetManager::GetInstance()->SetCamera(camera);
        // The view matrix is taken after the camera has joined its parent, so that it includes the
        // parent's transform. A parent must therefore be placed before LookFrom is called, since
        // later moves do not reach this matrix.
        RenderStateManager::GetInstance()->SetViewMatrix(camera->GetInverseWorldMatrix());
        return camera;
    }

    // The entity belongs to the entity container and adds its own reference to the billboard. The
    // caller may render it or change it further.
    BillboardEntity* Show(const char* name, Billboard* billboard, const Vector3& at)
    {
        auto* entity = static_cast<BillboardEntity*>(entities->Create(name, "BillboardEntity"));
        entity->SetBillboard(billboard);
        entity->SetTranslation(at);
        return entity;
    }

    // A width or height of 0 stands for the full extent, so the defaults show the whole texture.
    // The container owns the result, whose reference count starts at 1.
    Billboard* Make(const char* name, MaterialResource* material, float x = 0, float y = 0, float w = 0, float h = 0)
    {
        Billboard* billboard = billboards->Create(name, "");
        billboard->SetMaterial(material, x, y, w, h);
        return billboard;
    }

    // Submits the batch and reads the corners back from the vertex buffer. A vertex is 24 bytes:
    // three floats of position, a 32-bit colour and two floats of texture coordinates, with four
    // vertices to a quad. The caller has to know how many quads were drawn.
    std::vector<Render3DManager::Vertex> Flush(int quads)
    {
        batcher->Flush();
        VertexBuffer* buffer = batcher->GetCurrentVertexBuffer();
        auto* data = static_cast<const Render3DManager::Vertex*>(buffer->Lock(quads * 4 * 24, 0));
        // The vertices are copied because the locked pointer is no longer valid after Unlock.
        std::vector<Render3DManager::Vertex> out(data, data + quads * 4);
        buffer->Unlock();
        return out;
    }

    // Members are destroyed in reverse order, which would take the billboards before the entities
    // that refer to them, so TearDown resets both by hand.
    std::unique_ptr<EntityContainer> entities;
    std::unique_ptr<BillboardContainer> billboards;
    MaterialResource* additive = nullptr;
    MaterialResource* blended = nullptr;
    // The shared instance, not owned by the test.
    Render3DManager* batcher = nullptr;
};

// The rectangle is divided by the texture's size: 64 / 256 = 0.25 for u and the width, and 64 /
// 128 = 0.5 for the height.
TEST_F(BillboardTest, TexelsBecomeTextureCoordinatesOfTheFirstTexture)
{
    Billboard* part = Make("part", additive, 64, 0, 64, 64);
    EXPECT_FLOAT_EQ(part->GetU(), 0.25f);
    EXPECT_FLOAT_EQ(part->GetV(), 0.0f);
    EXPECT_FLOAT_EQ(part->GetWidth(), 0.25f);
    EXPECT_FLOAT_EQ(part->GetHeight(), 0.5f);
    Billboard* whole = Make("whole", blended);
    EXPECT_FLOAT_EQ(whole->GetWidth(), 1.0f);
    EXPECT_FLOAT_EQ(whole->GetHeight(), 1.0f);
    EXPECT_FALSE(part->IsBlended()) << "ONE, ONE is additive";
    EXPECT_TRUE(whole->IsBlended());
}

// Without a texture there is no size to divide by, so 3, 5 and 7 come back unchanged, while the
// width of 0 still becomes 1.
TEST_F(BillboardTest, AMaterialWithoutATextureKeepsTheRectangleAsGiven)
{
    MaterialResource* bare = MaterialContainer::GetInstance()->CreateMaterial("bare", "");
    Billboard* billboard = Make("bare", bare, 3, 5, 0, 7);
    EXPECT_FLOAT_EQ(billboard->GetU(), 3.0f);
    EXPECT_FLOAT_EQ(billboard->GetV(), 5.0f);
    EXPECT_FLOAT_EQ(billboard->GetWidth(), 1.0f);
    EXPECT_FLOAT_EQ(billboard->GetHeight(), 7.0f);
    // The billboard is released before the material it uses.
    billboards->Release(billboard);
    MaterialContainer::GetInstance()->Release(static_cast<Material*>(bare));
}

// A missing name is reported by an exception, not by a null pointer, so callers need no null check
// but must be ready to catch.
TEST_F(BillboardTest, TheContainerThrowsForANameItDoesNotHold)
{
    Billboard* held = Make("held", additive);
    EXPECT_EQ(billboards->Get("held"), held);
    EXPECT_EQ(held->GetReferenceCount(), 1) << "Get adds no reference";
    EXPECT_THROW(billboards->Get("nope"), BillboardContainerException);
}

TEST_F(BillboardTest, TheQuadFacesTheCameraAtTheEntitysPlaceSizeAndColour)
{
    LookFrom();
    Billboard* part = Make("part", additive, 64, 0, 64, 64);
    BillboardEntity* shown = Show("shown", part, Vector3(10, 20, 30));
    // Only x counts for the size. The 9s would show up as a quad much taller than the expected 4
    // units if y or z were used.
    shown->SetScale(Vector3(2, 9, 9));
    shown->SetColour(1.0f, 0.0f, 0.0f, 0.5f);
    shown->RenderDirect();
    ASSERT_EQ(batcher->GetQuadCount(), 1);
    const std::vector<Render3DManager::Vertex> quad = Flush(1);
    // Scale x is the half size; the quad lies in the camera's x-y plane.
    EXPECT_FLOAT_EQ(quad[0].x, 8.0f);
    EXPECT_FLOAT_EQ(quad[0].y, 22.0f);
    EXPECT_FLOAT_EQ(quad[2].x, 12.0f);
    EXPECT_FLOAT_EQ(quad[2].y, 18.0f);
    for (const Render3DManager::Vertex& corner : quad)
    {
        EXPECT_FLOAT_EQ(corner.z, 30.0f);
        // The colour is packed as alpha, red, green, blue. An alpha of 0.5 gives 127.5, which is
        // cut down to 127, or 0x7F.
        EXPECT_EQ(corner.colour, 0x7FFF0000u);
    }
    // The rectangle starts at u 0.25 and is 0.25 wide, so the right edge is at 0.5.
    EXPECT_FLOAT_EQ(quad[0].u, 0.25f);
    EXPECT_FLOAT_EQ(quad[2].u, 0.5f);
    EXPECT_FLOAT_EQ(quad[2].v, 0.5f);
}

TEST_F(BillboardTest, TheEulerZAngleTurnsTheQuadOnScreen)
{
    LookFrom();
    BillboardEntity* shown = Show("shown", Make("part", additive), Vector3(0, 0, 10));
    // The angle is in radians. The float is only close to a quarter turn, so the corners are
    // compared with a tolerance.
    shown->SetEulerRotation(Vector3(0, 0, 1.5707963f));
    shown->RenderDirect();
    const std::vector<Render3DManager::Vertex> quad = Flush(1);
    // A quarter turn takes the top-left corner (-1, 1) to the bottom left.
    EXPECT_NEAR(quad[0].x, -1.0f, 1e-5f);
    EXPECT_NEAR(quad[0].y, -1.0f, 1e-5f);
}

TEST_F(BillboardTest, TheDrawDistanceIsMeasuredToTheCamerasWorldPosition)
{
    // The camera sits under a parent 1000 units along z: a billboard at
    // z 3999 is 2999 units from the camera (and 3999 from the camera's own
    // translation, the origin), one at z 4000 exactly 3000.
    Entity* rig = entities->Create("rig", "Entity");
    // The rig moves before the camera is attached, because LookFrom reads the camera's world
    // matrix at once.
    rig->SetTranslation(0, 0, 1000);
    LookFrom(rig);
    Billboard* part = Make("part", additive);
    // Measured to the camera's own translation this one would be 3999 units away and left out, so
    // its quad proves that the world position is used.
    Show("near", part, Vector3(0, 0, 3999))->RenderDirect();
    EXPECT_EQ(batcher->GetQuadCount(), 1);
    // The limit itself is excluded, so the count stays at the one quad of the nearer billboard.
    Show("far", part, Vector3(0, 0, 4000))->RenderDirect();
    EXPECT_EQ(batcher->GetQuadCount(), 1) << "3000 units from the camera is not drawn";
    // Drops the quad that is still batched, as this test never flushes it.
    batcher->Reset();
}

// Takes away one condition at a time: the camera, each of the two flags, then the billboard.
// Nothing is ever drawn, so the count must stay 0 throughout.
TEST_F(BillboardTest, BothRenderFlagsABillboardAndACameraAreNeeded)
{
    Billboard* part = Make("part", additive);
    BillboardEntity* shown = Show("shown", part, Vector3(0, 0, 10));
    shown->RenderDirect();
    EXPECT_EQ(batcher->GetQuadCount(), 0) << "no camera";
    LookFrom();
    shown->SetRenderFlag(BillboardEntity::RenderFlagIndividual, false);
    shown->RenderDirect();
    EXPECT_EQ(batcher->GetQuadCount(), 0);
    // The first flag is set again so that the next check depends on the other flag alone.
    shown->SetRenderFlag(BillboardEntity::RenderFlagIndividual, true);
    shown->SetRenderFlag(BillboardEntity::RenderFlagRender, false);
    shown->RenderDirect();
    EXPECT_EQ(batcher->GetQuadCount(), 0);
    // This entity keeps its default flags and the camera is set, so the lack of a billboard is the
    // only reason for drawing nothing.
    BillboardEntity* empty = static_cast<BillboardEntity*>(entities->Create("empty", "BillboardEntity"));
    empty->RenderDirect();
    EXPECT_EQ(batcher->GetQuadCount(), 0);
}

TEST_F(BillboardTest, TheDirectPassLeavesTheChildrenOutAndTheOctreeNeverHoldsIt)
{
    LookFrom();
    Billboard* part = Make("part", additive);
    BillboardEntity* shown = Show("shown", part, Vector3(0, 0, 10));
    // The child has a billboard of its own within the draw distance, so a pass that went down to
    // the children would count two quads.
    shown->AddChild(Show("child", part, Vector3(0, 0, 5)));
    shown->RenderDirect();
    EXPECT_EQ(batcher->GetQuadCount(), 1);
    EXPECT_FALSE(shown->HasFlag(Entity::FlagSpatial));
    batcher->Reset();
}

// Make leaves each billboard with one reference and the entity adds a second. Switching from a to
// b moves that second reference, taking a from 2 to 1 and b from 1 to 2, and releasing the entity
// brings b back to 1.
TEST_F(BillboardTest, EntitiesHoldTheirBillboardAndGiveItBack)
{
    Billboard* a = Make("a", additive);
    Billboard* b = Make("b", blended);
    BillboardEntity* shown = Show("shown", a, Vector3());
    EXPECT_EQ(a->GetReferenceCount(), 2);
    shown->SetBillboard(a);
    EXPECT_EQ(a->GetReferenceCount(), 2) << "setting the same billboard again keeps one reference";
    shown->SetBillboard(b);
    EXPECT_EQ(a->GetReferenceCount(), 1);
    EXPECT_EQ(b->GetReferenceCount(), 2);
    entities->Release(shown);
    EXPECT_EQ(b->GetReferenceCount(), 1);
}

} // namespace
} // namespace velmar
