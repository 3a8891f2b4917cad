// Tests of the 3D scene: the entity octree (sizing, filing, re-filing on
// movement, removal and destruction, entities made after initialisation),
// the scene graph's update, and the renderable entities' walks on the
// recording device: frustum culling with lights, the render queue's lists,
// level of detail by camera distance, picking, and the scene's render.
#include "World/SceneGraph.h"

#include "Graphics/Model.h"
#include "Graphics/ModelContainer.h"
#include "Graphics/RayQuery.h"
#include "Graphics/RenderList.h"
#include "Graphics/RenderQueue.h"
#include "Graphics/RenderTargetManager.h"
#include "Graphics/GraphicsTestFixture.h"
#include "Graphics/TestModelFile.h"
#include "World/Camera.h"
#include "World/EntityContainer.h"
#include "World/EntityDefinition.h"
#include "World/EntityOctree.h"
#include "World/IViewport.h"
#include "World/Light.h"
#include "World/NodeKinds.h"
#include "World/RenderableEntity.h"
#include "World/SetDefinitionException.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

// Reports a fixed 800 by 600 screen, which makes pixel (400, 300) the exact centre used by the
// pick ray test.
class TestViewport : public IViewport
{
public:
    float GetAspectRatio() const override { return 800.0f / 600.0f; }
    float GetBackBufferWidth() const override { return 800.0f; }
    float GetBackBufferHeight() const override { return 600.0f; }
};

// Copies each reported hit in the order it arrives, so tests can index the results. Nothing is
// cleared between queries: a test that casts a second ray with the same object has to empty the
// vector first.
class Hits : public IOutput<intersection_result>
{
public:
    void Output(const intersection_result* hit) override { hits.push_back(*hit); }
    std::vector<intersection_result> hits;
};

// A scene root, a camera at the origin looking along +z, and helpers that
// build entities under the root.
class SceneTest : public test::GraphicsTest
{
protected:
    // The viewport is set before the camera is created. The quad model is written to disk here
    // because AddQuad loads it by name later. ASSERT is used for the scene because every test goes
    // on to dereference it.
    void SetUp() override
    {
        ASSERT_TRUE(StartDevice());
        Camera::SetViewport(&viewport);
        entities = std::make_unique<EntityContainer>();
        scene = static_cast<SceneGraph*>(entities->Create("_World_Test", "SceneGraph"));
        ASSERT_NE(scene, nullptr);
        camera = static_cast<Camera*>(entities->Create("camera", "Camera"));
        RenderTargetManager::GetInstance()->SetCamera(camera);
        test::WriteBinary("Models/quad.model", test::WriteModelImage(test::QuadModel()));
    }

    // The order matters. The render queue and the render target manager let go of entities and
    // camera before the container that made them is destroyed. The models go after the entities
    // that use them, and the viewport is unset last because it is a member of this fixture.
    void TearDown() override
    {
        RenderQueue::GetInstance()->Clear();
        RenderTargetManager::GetInstance()->SetCamera(nullptr);
        entities.reset();
        for (Model* model : taken)
            ModelContainer::GetInstance()->Release(model);
        Camera::SetViewport(nullptr);
    }

    // Each successful call records one reference to be released in TearDown. Fetching the same
    // model twice therefore puts it in the list twice, and a failed load returns null and records
    // nothing.
    Model* GetModel(const char* path)
    {
        Model* model = ModelContainer::GetInstance()->GetModel(String(path), 0);
        if (model != nullptr)
            taken.push_back(model);
        return model;
    }

    // A plain entity whose local box is min..max about its translation.
    Entity* AddBox(Entity* parent, const char* name, const Vector3& at, const Vector3& min, const Vector3& max)
    {
        Entity* entity = entities->Create(name, "Entity");
        AABB box;
        box.FromCorners(min, max);
        entity->SetLocalAABB(box);
        // The box is local, so the world box is the translation plus min..max: a box of -1..1
        // placed at 900 covers 899..901. Tests that want the entity filed must call this before
        // the scene's Initialise.
        entity->SetTranslation(at);
        parent->AddChild(entity);
        return entity;
    }

    // A renderable entity with the unit quad model (box (0,0,0)..(1,1,0)).
    RenderableEntity* AddQuad(Entity* parent, const char* name, const Vector3& at, const char* model = "quad")
    {
        auto* entity = static_cast<RenderableEntity*>(entities->Create(name, "RenderableEntity"));
        // Passing null leaves the entity without any model, which is how the culling test gets an
        // entity that is in view but has nothing to draw.
        if (model != nullptr)
            entity->SetModel(GetModel(model));
        entity->SetTranslation(at);
        parent->AddChild(entity);
        return entity;
    }

    Light* AddLight(Entity* parent, const char* name)
    {
        auto* light = new Light();
        light->SetName(name);
        parent->AddChild(light);
        // Drops the creating reference once the parent holds its own. The returned pointer is
        // therefore borrowed, and the light lives only as long as the tree or a render queue list
        // refers to it.
        light->Release();
        return light;
    }

    // A missing list counts as "not listed". A negative check thus also passes when the light has
    // no list at all, so the tests pair it with a positive check on the same light.
    static bool Lists(const RenderList* list, RenderableEntity* entity)
    {
        if (list == nullptr)
            return false;
        const auto& listed = list->GetEntities();
        return std::find(listed.begin(), listed.end(), static_cast<RenderQueueEntry*>(entity)) != listed.end();
    }

    // Finds the list by comparing light pointers as SceneLight. Null means that the last walk made
    // no list for this light.
    static const RenderList* ListOf(const Light* light)
    {
        for (const auto& list : RenderQueue::GetInstance()->GetLightLists())
        {
            if (list->GetLight() == static_cast<const SceneLight*>(light))
                return list.get();
        }
        return nullptr;
    }

    static bool InMain(RenderableEntity* entity) { return Lists(RenderQueue::GetInstance()->GetMainList(), entity); }

    // Empties the queue before the walk, so a test can change the scene and collect again without
    // seeing results of the previous walk.
    void Collect()
    {
        RenderQueue::GetInstance()->Clear();
        scene->CollectVisible();
    }

    TestViewport viewport;
    std::unique_ptr<EntityContainer> entities;
    SceneGraph* scene = nullptr;
    Camera* camera = nullptr;
    // One entry per reference taken by GetModel, not per distinct model.
    std::vector<Model*> taken;
};

TEST_F(SceneTest, TheRootCubeCoversTheSceneInDoublingsOf200WithOneLevelPerDoublingPlusOne)
{
    struct Case
    {
        float reach;
        float half;
        uint32_t depth;
    };
    // The half size starts at 200 and doubles until it covers the reach. 150 and exactly 200 need
    // no doubling, giving depth 1. 1000 needs 200, 400, 800, 1600, which is three doublings and
    // depth 4. The negative case shows that the distance counts on either side of the origin.
    const Case cases[] = {{150.0f, 200.0f, 1}, {200.0f, 200.0f, 1}, {1000.0f, 1600.0f, 4}, {-1000.0f, 1600.0f, 4}};
    for (const Case& c : cases)
    {
        // The box runs from -1 to 0 in x, so for a positive reach its far face lies exactly on
        // that value. This is what makes the 200 case test the boundary itself.
        Entity* far = AddBox(scene, "far", Vector3(c.reach, 0, 0), Vector3(-1, -1, -1), Vector3(0, 1, 1));
        scene->Initialise();
        const EntityOctree& octree = scene->GetOctree();
        EXPECT_EQ(octree.bounds.max.x, c.half) << c.reach;
        EXPECT_EQ(octree.bounds.min.y, -c.half) << c.reach;
        EXPECT_EQ(octree.GetDepth(), c.depth) << c.reach;
        EXPECT_EQ(octree.GetEntityCount(), 1) << c.reach;
        // Both references have to go, the tree's and the container's, before the entity is
        // destroyed. Otherwise it would still be filed when the next case expects a count of 1.
        scene->RemoveChild(far);
        entities->Release(far);
    }
    EXPECT_EQ(scene->GetOctree().GetEntityCount(), 0) << "a destroyed entity leaves the octree";
    EXPECT_EQ(scene->GetOctree().GetNodeCount(), 1);
    EXPECT_TRUE(scene->IsKind(EntityKind::SceneGraph));
}

TEST_F(SceneTest, TheExtentsAreLoggedOnceWithTwoDecimals)
{
    AddBox(scene, "a", Vector3(10.5f, 0, 0), Vector3(-1, -2, -3), Vector3(1, 2, 3));
    scene->Initialise();
    // The box itself covers 9.5 to 11.5 in x, yet the logged minimum is 0.00: the extents take in
    // the origin as well.
    EXPECT_EQ(LogCount("SceneGraph _World_Test, extents: x: 0.00, 11.50 y: -2.00, 2.00 z: -3.00, 3.00\r\n"), 1u)
        << LogText();
    // Rebuilding the octree must not log the extents a second time, so the count below stays at 1.
    scene->RebuildOctree();
    EXPECT_EQ(LogCount("SceneGraph _World_Test, extents"), 1u);
}

TEST_F(SceneTest, EntitiesAreFiledInTheDeepestOctantThatHoldsTheirWholeBox)
{
    // Reach 1000: root -1600..1600, depth 4.
    Entity* deep = AddBox(scene, "deep", Vector3(900, 900, 900), Vector3(-1, -1, -1), Vector3(1, 1, 1));
    Entity* across = AddBox(scene, "across", Vector3(0, 50, 50), Vector3(-1, -1, -1), Vector3(1, 1, 1));
    Entity* touching = AddBox(scene, "touching", Vector3(0, 0, 0), Vector3(-10, -10, -10), Vector3(0, 0, 0));
    Entity* child = AddBox(deep, "child", Vector3(0, 0, 0), Vector3(-1, -1, -1), Vector3(1, 1, 1));
    Light* light = AddLight(scene, "light");
    scene->Initialise();
    const EntityOctree& octree = scene->GetOctree();

    ASSERT_NE(deep->GetOctreeNode(), nullptr);
    const OctreeNode* node = deep->GetOctreeNode();
    int levels = 0;
    // Counts the steps from the leaf to the root. For "deep", at 899..901 on each axis, the path
    // is 0..1600, 800..1600, 800..1200 and 800..1000, hence four levels.
    for (const OctreeNode* up = node; up->parent != nullptr; up = up->parent)
        ++levels;
    EXPECT_EQ(levels, 4);
    EXPECT_EQ(node->bounds.min.x, 800.0f);
    EXPECT_EQ(node->bounds.max.x, 1000.0f);
    // A set bit in the octant number means the lower half of an axis, with 1 for x, 2 for y and 4
    // for z. 7 is lower on all three and 0 is upper on all three.
    EXPECT_EQ(node->octant, 7) << "lower half of 800..1200 on every axis";
    EXPECT_EQ(child->GetOctreeNode(), node) << "a child starts where its parent was filed";
    EXPECT_EQ(deep->GetOctree(), &octree);

    EXPECT_EQ(across->GetOctreeNode(), &octree) << "crossing x = 0 keeps it in the root";
    ASSERT_NE(touching->GetOctreeNode(), nullptr);
    const OctreeNode* top = touching->GetOctreeNode();
    // Climbs to the node directly under the root, since only the first split, at 0 on each axis,
    // is of interest here. The box's upper corner lies on those planes and still counts as lower.
    while (top->parent != &octree)
        top = top->parent;
    EXPECT_EQ(top, octree.children[7]) << "a box touching the centre planes from below is lower";
    EXPECT_EQ(light->GetOctreeNode(), nullptr);
    EXPECT_EQ(light->GetOctree(), nullptr);
    EXPECT_EQ(camera->GetOctreeNode(), nullptr);
    // The four are deep, across, touching and child. The light is in the tree but is not filed,
    // and the camera was never added to the scene.
    EXPECT_EQ(octree.GetEntityCount(), 4);
}

TEST_F(SceneTest, AMovingEntityRefilesItselfAndEmptyLeavesGoButNeverTheRoot)
{
    Entity* mover = AddBox(scene, "mover", Vector3(50, 50, 50), Vector3(-1, -1, -1), Vector3(1, 1, 1));
    scene->Initialise();
    EntityOctree& octree = scene->GetOctree();
    // The box reaches 51, so the root is 200 in half size with a single level below it. The
    // mover's leaf is a direct child of the root, and the node count of 2 is the root plus that
    // leaf.
    ASSERT_EQ(mover->GetOctreeNode()->parent, &octree);
    EXPECT_EQ(mover->GetOctreeNode()->octant, 0);
    EXPECT_EQ(octree.GetNodeCount(), 2);

    // Setting the translation re-files the entity at once, with no update in between. Only the x
    // side changes, so the octant goes from 0 to 1 and one leaf replaces the other.
    mover->SetTranslation(-50, 50, 50);
    ASSERT_NE(mover->GetOctreeNode(), nullptr);
    EXPECT_EQ(mover->GetOctreeNode()->octant, 1);
    EXPECT_EQ(octree.children[0], nullptr) << "the old leaf was deleted";
    EXPECT_EQ(octree.GetNodeCount(), 2);
    EXPECT_EQ(octree.GetEntityCount(), 1);

    // Moved by its velocity in the scene's update: filed anew once.
    mover->velocity = Vector3(0, 0, -100);
    // One second at -100 takes z from 50 to -50, which adds the z bit to the x bit already set.
    scene->Update(1.0f);
    EXPECT_EQ(mover->GetTranslation().z, -50.0f);
    EXPECT_EQ(mover->GetOctreeNode()->octant, 1 | 4);

    // Straddling a centre plane moves it up into the root.
    mover->SetTranslation(0, 50, 50);
    EXPECT_EQ(mover->GetOctreeNode(), &octree);
    EXPECT_EQ(octree.GetNodeCount(), 1);
    EXPECT_EQ(octree.childCount, 0);

    // Removal also clears the entity's link to the octree. That link is what makes later movement
    // re-file it, so the translation below leaves it unfiled.
    octree.Remove(mover);
    EXPECT_EQ(mover->GetOctree(), nullptr);
    EXPECT_EQ(octree.GetEntityCount(), 0);
    mover->SetTranslation(50, 50, 50);
    EXPECT_EQ(mover->GetOctree(), nullptr) << "only entities in an octree re-file themselves";
    octree.Remove(mover);
    EXPECT_EQ(octree.GetEntityCount(), 0) << "removing an entity that is not filed does nothing";
}

TEST_F(SceneTest, RemovingTheOnlyEntityOfADeepLeafDeletesTheEmptyChain)
{
    AddBox(scene, "reach", Vector3(-1000, -1000, -1000), Vector3(-1, -1, -1), Vector3(1, 1, 1));
    Entity* deep = AddBox(scene, "deep", Vector3(900, 900, 900), Vector3(-1, -1, -1), Vector3(1, 1, 1));
    scene->Initialise();
    EntityOctree& octree = scene->GetOctree();
    // The root, three levels down to where "reach" straddles x = -1000, and
    // four down to "deep".
    EXPECT_EQ(octree.GetNodeCount(), 8);
    // "deep" was the only entity on its side, so its leaf and the three nodes above it all become
    // empty and go: 8 nodes less 4 leaves 4. The chain holding "reach" is untouched.
    octree.Remove(deep);
    EXPECT_EQ(octree.GetNodeCount(), 4);
    EXPECT_EQ(octree.children[0], nullptr);
    EXPECT_NE(octree.children[7], nullptr);
}

// Being filed follows the entity's lifetime, not its place in the tree. RemoveChild leaves the
// octree entry in place, and the destruction of the entity takes it out.
TEST_F(SceneTest, AnEntityTakenOutOfTheTreeStaysFiledUntilItIsDestroyed)
{
    Entity* stone = AddBox(scene, "stone", Vector3(50, 50, 50), Vector3(-1, -1, -1), Vector3(1, 1, 1));
    scene->Initialise();
    EntityOctree& octree = scene->GetOctree();
    scene->RemoveChild(stone);
    EXPECT_EQ(stone->GetOctree(), &octree);
    EXPECT_EQ(octree.GetEntityCount(), 1);
    // The container's reference was the last.
    entities->Release(stone);
    EXPECT_EQ(octree.GetEntityCount(), 0);
    EXPECT_EQ(octree.head, nullptr);
    EXPECT_EQ(octree.children[0], nullptr);
    EXPECT_EQ(octree.GetNodeCount(), 1);
}

TEST_F(SceneTest, AnEntityAddedAfterInitialisationIsNeverFiled)
{
    scene->Initialise();
    Entity* late = AddBox(scene, "late", Vector3(50, 50, 50), Vector3(-1, -1, -1), Vector3(1, 1, 1));
    late->velocity = Vector3(1, 0, 0);
    // Neither movement by velocity nor a direct translation files the entity, because re-filing
    // applies only to entities that Initialise has already put in an octree.
    scene->Update(0.5f);
    late->SetTranslation(60, 50, 50);
    EXPECT_EQ(late->GetOctreeNode(), nullptr);
    EXPECT_EQ(late->GetOctree(), nullptr);
    EXPECT_EQ(scene->GetOctree().GetEntityCount(), 0);
    // It is drawn all the same.
    RenderableEntity* quad = AddQuad(scene, "quad", Vector3(0, 0, 10));
    Collect();
    EXPECT_TRUE(InMain(quad));
}

TEST_F(SceneTest, AnInactiveSceneUpdatesNothing)
{
    Entity* mover = AddBox(scene, "mover", Vector3(0, 0, 0), Vector3(), Vector3());
    mover->velocity = Vector3(1, 0, 0);
    scene->SetActive(false);
    scene->Update(1.0f);
    EXPECT_EQ(mover->GetTranslation().x, 0.0f);
    scene->SetActive(true);
    scene->Update(1.0f);
    // The result is 1 and not 2: time that passes while the scene is inactive is skipped, not
    // saved up for the next active update.
    EXPECT_EQ(mover->GetTranslation().x, 1.0f);
    EXPECT_TRUE(scene->isStatic);
}

TEST_F(SceneTest, FrustumCullingDecidesTheMainListAndCulledParentsHideTheirChildren)
{
    RenderableEntity* ahead = AddQuad(scene, "ahead", Vector3(0, 0, 50));
    RenderableEntity* behind = AddQuad(scene, "behind", Vector3(0, 0, -50));
    RenderableEntity* aside = AddQuad(scene, "aside", Vector3(1000, 0, 50));
    // Children outside their parents' subtree boxes, both in view.
    RenderableEntity* underBehind = AddQuad(behind, "underBehind", Vector3(0, 0, 100));
    // Clearing this flag keeps the child out of its parent's subtree box. The child sits at world
    // z = -50 + 100 = 50, in view; if it counted, the parent's box would stretch into the frustum
    // and the parent would no longer be culled.
    underBehind->SetFlag(Entity::FlagSpatial, false);
    RenderableEntity* underAhead = AddQuad(ahead, "underAhead", Vector3(0, 0, 10));
    underAhead->SetFlag(Entity::FlagSpatial, false);
    RenderableEntity* noModel = AddQuad(scene, "noModel", Vector3(0, 0, 30), nullptr);
    RenderableEntity* debug = AddQuad(scene, "debug", Vector3(0, 0, 40));
    debug->SetRenderFlag(RenderableEntity::RenderFlagDebugBox, true);
    Collect();

    EXPECT_TRUE(InMain(ahead));
    EXPECT_TRUE(ahead->HasRenderFlag(RenderableEntity::RenderFlagVisible));
    EXPECT_FALSE(InMain(behind));
    EXPECT_FALSE(behind->HasRenderFlag(RenderableEntity::RenderFlagVisible));
    EXPECT_FALSE(InMain(aside));
    EXPECT_FALSE(InMain(underBehind)) << "a child of a culled entity is culled without a test";
    EXPECT_FALSE(underBehind->HasRenderFlag(RenderableEntity::RenderFlagVisible));
    EXPECT_TRUE(InMain(underAhead));
    EXPECT_FALSE(InMain(noModel));
    EXPECT_TRUE(InMain(debug));
    EXPECT_TRUE(Lists(RenderQueue::GetInstance()->GetDebugList(), debug));
    EXPECT_FALSE(Lists(RenderQueue::GetInstance()->GetDebugList(), ahead));
    // The three are ahead, underAhead and debug. An entity with the debug box flag is added to the
    // debug list on top of its normal entry, not instead of it.
    EXPECT_EQ(RenderQueue::GetInstance()->GetMainList()->GetEntities().size(), 3u);

    // Turning the camera round swaps what is seen.
    camera->SetEulerRotation(0, 3.14159265f, 0);
    Collect();
    EXPECT_FALSE(InMain(ahead));
    EXPECT_TRUE(InMain(behind));
}

// Contrasts the two flags: clearing RenderFlagRender stops the walk at the entity, while clearing
// RenderFlagRenderIndividual skips only the entity and still visits its children with the lights
// collected so far.
TEST_F(SceneTest, RenderFlagsHideSubtreesOrOnlyTheEntityAndLightsPassThrough)
{
    Light* light = AddLight(scene, "light");
    RenderableEntity* hidden = AddQuad(scene, "hidden", Vector3(0, 0, 20));
    hidden->SetRenderFlag(RenderableEntity::RenderFlagRender, false);
    RenderableEntity* underHidden = AddQuad(hidden, "underHidden", Vector3(0, 0, 1));
    RenderableEntity* group = AddQuad(scene, "group", Vector3(0, 0, 30));
    group->SetRenderFlag(RenderableEntity::RenderFlagRenderIndividual, false);
    RenderableEntity* underGroup = AddQuad(group, "underGroup", Vector3(0, 0, 1));
    Collect();

    EXPECT_FALSE(InMain(hidden));
    EXPECT_FALSE(InMain(underHidden)) << "Render off hides the whole subtree";
    EXPECT_FALSE(Lists(ListOf(light), underHidden));
    EXPECT_FALSE(InMain(group));
    EXPECT_FALSE(Lists(ListOf(light), group));
    EXPECT_TRUE(InMain(underGroup));
    EXPECT_TRUE(Lists(ListOf(light), underGroup)) << "the light passes through an entity that is not drawn";
    ASSERT_EQ(underGroup->GetLights().size(), 1u);
    EXPECT_EQ(underGroup->GetLights()[0], light);

    Hits hits;
    RayQuery ray;
    // Inside one of the quad's two triangles, off their shared edge.
    ray.origin = Vector3(0.25f, 0.75f, 0.0f);
    ray.direction = Vector3(0, 0, 1);
    scene->IntersectRay(ray, hits);
    ASSERT_EQ(hits.hits.size(), 1u) << "the hidden subtree is not picked";
    EXPECT_EQ(hits.hits[0].entity, underGroup);
}

TEST_F(SceneTest, ALightLightsItsSiblingsAndTheirSubtreesButNotItsParent)
{
    Light* top = AddLight(scene, "top");
    RenderableEntity* a = AddQuad(scene, "a", Vector3(0, 0, 50));
    // A light inside an entity reaches that entity's other children only, whereas "top", directly
    // under the scene, reaches every lit and visible quad below it.
    Light* inner = AddLight(a, "inner");
    RenderableEntity* b = AddQuad(a, "b", Vector3(0, 0, 5));
    RenderableEntity* unlit = AddQuad(scene, "unlit", Vector3(0, 0, 60));
    unlit->SetRenderFlag(RenderableEntity::RenderFlagMainLit, false);
    RenderableEntity* culled = AddQuad(scene, "culled", Vector3(0, 0, -60));
    Collect();

    EXPECT_TRUE(Lists(ListOf(top), a));
    EXPECT_TRUE(Lists(ListOf(top), b));
    EXPECT_TRUE(Lists(ListOf(inner), b));
    EXPECT_FALSE(Lists(ListOf(inner), a)) << "a child light does not light its parent";
    EXPECT_FALSE(Lists(ListOf(top), unlit)) << "a main light skips entities that are not MainLit";
    EXPECT_FALSE(Lists(ListOf(top), culled));
    // GetLights is what an entity passes down to its children, not what lights it. That is why
    // "inner" is included here although its list does not contain a. Inherited lights come first,
    // then the entity's own.
    ASSERT_EQ(a->GetLights().size(), 2u);
    EXPECT_EQ(a->GetLights()[0], top);
    EXPECT_EQ(a->GetLights()[1], inner);
    ASSERT_EQ(b->GetLights().size(), 2u);
    EXPECT_EQ(culled->GetLights().size(), 1u) << "culled entities still carry the lights down";

    // The light lists are rebuilt each walk, and hold references.
    const int32_t held = top->GetReferenceCount();
    Collect();
    EXPECT_EQ(top->GetReferenceCount(), held);
    // This drops the tree's reference and the next walk drops the queue's, so no list for the
    // light is left.
    scene->RemoveChild(top);
    Collect();
    EXPECT_EQ(ListOf(top), nullptr);
}

TEST_F(SceneTest, TheLevelOfDetailFollowsTheCameraDistanceMeasuredByTheUpdate)
{
    // The near model has 4 vertices, the middle one 3; past 20 units there
    // is no level at all.
    test::TestModel triangle;
    // A model with three vertices instead of the quad's four lets the test tell from the draw call
    // alone which level was chosen.
    triangle.vertices = {test::TestVertex(0, 0, 0), test::TestVertex(0, 1, 0), test::TestVertex(1, 1, 0)};
    triangle.indices = {0, 1, 2};
    triangle.subsets.push_back({"Quad", 0, 0, 3, 0, 1});
    test::WriteBinary("Models/tree_mid.model", test::WriteModelImage(triangle));
    test::WriteBinary("Models/tree.model", test::WriteModelImage(test::QuadModel()));
    // The first block switches to tree_mid from 10 units on. The second names no model, so nothing
    // is drawn from 20 on. These files have to exist before AddQuad loads "tree".
    test::WriteTextFile("Models/tree.lod", "LOD\n{\n    Model \"tree_mid\"\n    Distance 10\n}\n"
                                           "LOD\n{\n    Distance 20\n}\n");
    RenderableEntity* tree = AddQuad(scene, "tree", Vector3(0, 0, 5), "tree");
    ASSERT_NE(tree->GetModel(), nullptr) << LogText();

    struct Case
    {
        float z;
        uint32_t vertices; // 0: nothing drawn
    };
    // 9.9 and 10.0 pin down the boundary: a level takes over at exactly its distance, not just
    // beyond it.
    const Case cases[] = {{5.0f, 4}, {9.9f, 4}, {10.0f, 3}, {19.0f, 3}, {25.0f, 0}};
    for (const Case& c : cases)
    {
        tree->SetTranslation(0, 0, c.z);
        // A step of zero seconds moves nothing but still measures the camera distance, which
        // Render then uses. The stored value is squared: at z = 5 it is 25, so the switch at 10
        // units falls at 100.
        scene->Update(0.0f);
        EXPECT_FLOAT_EQ(tree->GetCameraDistance(), c.z * c.z);
        Calls().calls.clear();
        tree->Render();
        std::vector<uint32_t> drawn;
        for (const DeviceCall& call : Calls().calls)
        {
            // The fourth argument of the call is the number of vertices.
            if (call.op == DeviceOp::DrawIndexedPrimitive)
                drawn.push_back(call.args[3]);
        }
        if (c.vertices == 0)
            EXPECT_TRUE(drawn.empty()) << c.z;
        else
            EXPECT_EQ(drawn, std::vector<uint32_t>{c.vertices}) << c.z;
    }
    // The distance is the camera's world position, not its translation.
    Entity* rig = entities->Create("rig", "Entity");
    scene->AddChild(rig);
    rig->AddChild(camera);
    rig->SetTranslation(0, 0, 20);
    tree->SetTranslation(0, 0, 25);
    // The camera's own translation is still zero, but its parent puts it at z = 20. The tree at 25
    // is 5 units away, giving 25; measuring from the translation would give 625.
    scene->Update(0.0f);
    EXPECT_FLOAT_EQ(tree->GetCameraDistance(), 25.0f);
}

TEST_F(SceneTest, PickingReportsHitsOfVisibleModelsAndPrunesSubtreesTheRayMisses)
{
    RenderableEntity* near = AddQuad(scene, "near", Vector3(0, 0, 10));
    RenderableEntity* far = AddQuad(scene, "far", Vector3(0, 0, 30));
    // Outside its parent's subtree box and on the ray, but the ray misses
    // the parent's sphere.
    RenderableEntity* offside = AddQuad(scene, "offside", Vector3(50, 0, 10));
    // Its world position is (0, 0, 20), right on the ray. It can be missing from the hits only
    // because the ray misses "offside" and the whole subtree is skipped.
    RenderableEntity* onRay = AddQuad(offside, "onRay", Vector3(-50, 0, 10));
    onRay->SetFlag(Entity::FlagSpatial, false);

    Hits hits;
    RayQuery ray;
    // Inside one of the quad's two triangles, off their shared edge.
    ray.origin = Vector3(0.25f, 0.75f, 0.0f);
    ray.direction = Vector3(0, 0, 1);
    scene->IntersectRay(ray, hits);
    // Reported distances are squared, so quads 10 and 30 units away give 100 and 900.
    ASSERT_EQ(hits.hits.size(), 2u);
    EXPECT_EQ(hits.hits[0].entity, near);
    EXPECT_EQ(hits.hits[1].entity, far);
    EXPECT_NEAR(hits.hits[0].distance, 100.0f, 1e-3f);
    EXPECT_NEAR(hits.hits[1].distance, 900.0f, 1e-2f);

    // An entity out of the camera's view is not picked.
    far->SetTranslation(0, 0, -30);
    hits.hits.clear();
    ray.origin = Vector3(0.25f, 0.75f, -40.0f);
    scene->IntersectRay(ray, hits);
    ASSERT_EQ(hits.hits.size(), 1u);
    EXPECT_EQ(hits.hits[0].entity, near);
}

TEST_F(SceneTest, TheWorldsPickRayStartsAtTheCamerasWorldPositionAndCutsHitsInsideTheNearPlane)
{
    // A camera under a moved parent picks from where it is, not from its
    // translation relative to the parent.
    Entity* rig = entities->Create("rig", "Entity");
    rig->SetTranslation(Vector3(0.25f, 0.75f, -5.0f));
    rig->AddChild(camera);
    // The centre of the screen gives a ray straight along the camera's view direction, so only z
    // is expected in the direction.
    const World::PickRay ray = World::GetPickRay(Vector2(400, 300));
    EXPECT_NEAR(ray.origin.x, 0.25f, 1e-5f);
    EXPECT_NEAR(ray.origin.z, -5.0f, 1e-5f);
    EXPECT_NEAR(ray.direction.z, 1.0f, 1e-4f);

    // The nearest first; one that touches the near plane (1 unit, squared)
    // is cut.
    RenderableEntity* near = AddQuad(scene, "near", Vector3(0, 0, -4));
    RenderableEntity* far = AddQuad(scene, "far", Vector3(0, 0, 20));
    AddQuad(scene, "behind", Vector3(0, 0, 10));
    Hits hits;
    RayQuery query;
    query.origin = ray.origin;
    query.direction = ray.direction;
    World::IntersectScene(scene, query, hits);
    ASSERT_EQ(hits.hits.size(), 2u);
    EXPECT_EQ(hits.hits[0].entity->GetName(), String("behind"));
    EXPECT_EQ(hits.hits[1].entity, far);
    EXPECT_NE(hits.hits[0].entity, near);

    // Without a camera there is nothing to aim from, and the pick ray comes back with a direction
    // of zero length. Callers can test for that.
    RenderTargetManager::GetInstance()->SetCamera(nullptr);
    EXPECT_EQ(World::GetPickRay(Vector2(400, 300)).direction.Length(), 0.0f);
}

TEST(OrderRayHits, SortsCutsAtTheNearPlaneAndMergesRunsOfOneEntity)
{
    // Hits are told apart by entity address alone, so no entity has to exist for this test.
    Entity* a = reinterpret_cast<Entity*>(0x10);
    Entity* b = reinterpret_cast<Entity*>(0x20);
    struct Case
    {
        const char* what;
        std::vector<intersection_result> hits;
        float nearCut;
        std::vector<intersection_result> kept;
    };
    // Sorting comes before merging. {a 3, a 2, b 5} becomes a 2, a 3, b 5, and the run of a keeps
    // its nearest hit, 2. With b at 3 between a at 2 and a at 4 the hits of a are not neighbours,
    // so all three stay. A distance equal to the cut is dropped too.
    const Case cases[] = {
        {"sorted by distance", {{b, 9}, {a, 4}}, 1, {{a, 4}, {b, 9}}},
        {"at or inside the cut", {{a, 1}, {b, 0.5f}, {b, 2}}, 1, {{b, 2}}},
        {"a run of one entity counts once", {{a, 3}, {a, 2}, {b, 5}}, 1, {{a, 2}, {b, 5}}},
        {"two runs of one entity apart both count", {{a, 2}, {b, 3}, {a, 4}}, 1, {{a, 2}, {b, 3}, {a, 4}}},
        {"everything cut", {{a, 1}}, 1, {}},
    };
    for (const Case& c : cases)
    {
        const std::vector<intersection_result> kept = World::OrderRayHits(c.hits, c.nearCut);
        // Stops here on a wrong size, because the loop below indexes both vectors with the same
        // counter.
        ASSERT_EQ(kept.size(), c.kept.size()) << c.what;
        for (size_t i = 0; i < kept.size(); ++i)
        {
            EXPECT_EQ(kept[i].entity, c.kept[i].entity) << c.what << " " << i;
            EXPECT_EQ(kept[i].distance, c.kept[i].distance) << c.what << " " << i;
        }
    }
}

TEST_F(SceneTest, ModelAndBoundsHoldTheirReferences)
{
    Model* quad = GetModel("quad");
    // The baseline already includes the reference taken by GetModel, which TearDown returns. The
    // entity must add exactly one to it and give it back when destroyed.
    const int32_t count = quad->GetReferenceCount();
    auto* entity = static_cast<RenderableEntity*>(entities->Create("e", "RenderableEntity"));
    scene->AddChild(entity);
    entity->SetModel(quad);
    EXPECT_EQ(quad->GetReferenceCount(), count + 1);
    EXPECT_EQ(entity->GetLocalAABB().max.x, 1.0f);
    EXPECT_EQ(entity->GetLocalAABB().max.y, 1.0f);
    // A refused null leaves the old model and its reference in place, so the count still drops by
    // one only when the entity goes.
    entity->SetModel(nullptr);
    EXPECT_EQ(entity->GetModel(), quad) << "null is refused";
    scene->RemoveChild(entity);
    entities->Release(entity);
    EXPECT_EQ(quad->GetReferenceCount(), count);
}

TEST_F(SceneTest, ADefinitionGivesItsModelOrThrowsWhenTheModelCannotBeLoaded)
{
    EntityDefinition definition;
    definition.GetData().SetName(DefinitionName::Model, "quad");
    auto* entity = static_cast<RenderableEntity*>(entities->Create("e", "RenderableEntity"));
    entity->SetDefinition(&definition);
    ASSERT_NE(entity->GetModel(), nullptr);
    // This test never calls the fixture's GetModel, so no other reference is counted. It also
    // shows that the model container does not count itself as a holder.
    EXPECT_EQ(entity->GetModel()->GetReferenceCount(), 1) << "without a script system only the entity holds it";
    EXPECT_EQ(entity->GetLocalAABB().max.x, 1.0f);

    EntityDefinition broken;
    broken.GetData().SetName(DefinitionName::Model, "absent");
    auto* other = static_cast<RenderableEntity*>(entities->Create("o", "RenderableEntity"));
    try
    {
        other->SetDefinition(&broken);
        // Reached only if SetDefinition returns normally, which would otherwise let the test pass
        // without checking the code.
        ADD_FAILURE() << "no exception";
    }
    catch (SetDefinitionException::type code)
    {
        EXPECT_EQ(code, SetDefinitionException::Model);
    }
    // A failed SetDefinition is not rolled back: the entity keeps its definition but has no model,
    // and code that catches the exception has to expect that state.
    EXPECT_TRUE(other->HasDefinition()) << "the data copied before the failure stays";
    EXPECT_EQ(other->GetModel(), nullptr);
}

TEST_F(SceneTest, TheSceneRenderDrawsTheAmbientAndLightingPassesAndHandsOnTheAmbientColour)
{
    AddLight(scene, "light");
    AddQuad(scene, "a", Vector3(0, 0, 10));
    AddQuad(scene, "b", Vector3(0, 0, -10));
    scene->ambientRed = 0.25f;
    scene->ambientGreen = 0.5f;
    scene->ambientBlue = 0.75f;
    ASSERT_TRUE(RenderTargetManager::GetInstance()->BeginRender(nullptr));
    Calls().calls.clear();
    // No Collect comes before this, since the scene's Render does its own visibility walk. The
    // calls are cleared after BeginRender so that only draws made from here on are counted.
    scene->Render();
    RenderTargetManager::GetInstance()->EndRender();
    const Colour ambient = RenderQueue::GetInstance()->ambientColour;
    EXPECT_EQ(ambient.r, 0.25f);
    EXPECT_EQ(ambient.g, 0.5f);
    EXPECT_EQ(ambient.b, 0.75f);
    EXPECT_EQ(ambient.a, 0.0f);
    // b lies behind the camera and adds no draws. With one light, a is drawn once for the ambient
    // pass and once for that light.
    EXPECT_EQ(Calls().Count(DeviceOp::DrawIndexedPrimitive), 2u) << "a, once ambient and once lit";
}

} // namespace
} // namespace velmar
