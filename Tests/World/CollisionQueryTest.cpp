// Tests of the collision queries on scenes built in code: the ground under
// an actor, the renderable entities' ground snapping, segments against
// cylinders and meshes through the entity octree, and the follow camera's
// view probe pulling the eye in front of a wall.
#include "World/CollisionManager.h"

#include "World/CollisionTestScene.h"
#include "World/EntityDefinition.h"
#include "World/FollowCamera.h"
#include "World/LineSegment.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmar
{
namespace
{

using test::Near;

// Tests fill the fixture's scene with floors, walls and actors, then call Initialise, which files
// what is there in the entity octree, and then run queries or a frame. The order matters: an actor
// added after Initialise is in no octree and finds no ground.
class CollisionQueryTest : public test::CollisionScene
{
};

TEST_F(CollisionQueryTest, TheGroundIsTheHighestFreePlaceUnderTheActor)
{
    struct Case
    {
        const char* what;
        std::vector<float> floors;
        float actorHeight;
        float ground;
    };
    // The search also covers the height of the actor's own body: in the second case the actor
    // stands at 0, is 180 tall, and gets the floor at 50 as its ground.
    const Case cases[] = {
        {"above a floor", {0.0f}, 50.0f, 0.0f},
        {"below a floor, nothing underneath", {50.0f}, 0.0f, 50.0f},
        {"above two overlapping floors", {5.0f, 12.0f}, 20.0f, 12.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Without this the floor at 50 would still cut through the last case's actor, which stands
        // at 20, and could be taken for its ground instead of 12.
        scene->RemoveAllChildren();
        for (float height : c.floors)
            AddScenery("floor", MakeMesh("floor", test::MeshBuilder().Floor(height)));
        RenderableEntity* actor = AddActor("actor", Vector3(30, c.actorHeight, -40));
        scene->Initialise();
        Vector3 ground;
        ASSERT_TRUE(collisions.GetGroundHeight(actor, ground));
        EXPECT_NEAR(ground.y, c.ground, 0.002f);
        EXPECT_FLOAT_EQ(ground.x, 30.0f);
        EXPECT_FLOAT_EQ(ground.z, -40.0f);
    }
}

TEST_F(CollisionQueryTest, NoGroundWithoutACylinderOrAnOctree)
{
    RenderableEntity* floor = AddScenery("floor", MakeMesh("floor", test::MeshBuilder().Floor(0.0f)));
    RenderableEntity* filed = AddActor("filed", Vector3(0, 50, 0));
    scene->Initialise();
    // Added after Initialise, so it has no octree, though it stands exactly where the filed actor
    // does.
    RenderableEntity* late = AddActor("late", Vector3(0, 50, 0));
    // Recognisable values show that a refused query leaves its output alone. They have to be
    // checked before the successful query below.
    Vector3 untouched(1, 2, 3);
    EXPECT_FALSE(collisions.GetGroundHeight(floor, untouched));
    EXPECT_FALSE(collisions.GetGroundHeight(late, untouched));
    EXPECT_TRUE(Near(untouched, Vector3(1, 2, 3)));
    EXPECT_TRUE(collisions.GetGroundHeight(filed, untouched));
}

TEST_F(CollisionQueryTest, AnUngroundedEntitySnapsDownOnlyWithinItsSnapValue)
{
    for (float snap : {1000.0f, 0.0f})
    {
        SCOPED_TRACE(snap);
        scene->RemoveAllChildren();
        AddScenery("floor", MakeMesh("floor", test::MeshBuilder().Floor(0.0f)));
        RenderableEntity* actor = AddActor("actor", Vector3(0, 50, 0), 0.0f);
        EntityDefinition definition;
        // The floor is 50 below the actor, within a snap value of 1000 but out of reach for 0.
        // Gravity is 0, so a drop can come from the snapping alone.
        definition.GetData().SetGroundSnapValue(snap);
        actor->SetDefinition(&definition);
        scene->Initialise();
        actor->SetRenderFlag(RenderableEntity::RenderFlagGrounded, false);
        Step(0.1f);
        if (snap > 0.0f)
        {
            // Snapped just below the ground, then lifted onto it.
            EXPECT_NEAR(actor->GetTranslation().y, 0.0f, 0.006f);
            EXPECT_TRUE(actor->HasRenderFlag(RenderableEntity::RenderFlagGrounded));
        }
        else
        {
            EXPECT_FLOAT_EQ(actor->GetTranslation().y, 50.0f);
        }
    }
}

TEST_F(CollisionQueryTest, ASegmentStopsAtTheNearestGeometryOfTheOctree)
{
    RenderableEntity* actor = AddActor("actor", Vector3(0, 0, 100), 0.0f);
    RenderableEntity* wall = AddScenery(
        "wall", MakeMesh("wall", test::MeshBuilder().Quad(Vector3(-500, -500, 0), Vector3(500, -500, 0),
                                                          Vector3(500, 500, 0), Vector3(-500, 500, 0),
                                                          Vector3(0, 0, -1))),
        Vector3(0, 0, 200));
    scene->Initialise();
    EntityOctree* octree = actor->GetOctree();
    ASSERT_NE(octree, nullptr);

    // Runs at half the actor's height of 180 and so meets the cylinder's side: the axis at z = 100
    // less the radius of 20 gives the entry at z = 80.
    const LineSegment through(Vector3(0, 90, 0), Vector3(0, 90, 300));
    Vector3 hit;
    ASSERT_TRUE(collisions.IntersectRay(through, octree, hit));
    EXPECT_TRUE(Near(hit, Vector3(0, 90, 80), 1e-3f)) << "the entry into the cylinder, before the wall";

    RenderableEntity* struck = nullptr;
    ASSERT_TRUE(collisions.IntersectSegmentExcluding(false, through, octree, hit, actor, struck));
    EXPECT_TRUE(Near(hit, Vector3(0, 90, 200), 1e-3f));
    EXPECT_EQ(struck, wall);
    // The next call excludes the actor and, by its first argument, skips frozen entities. That
    // leaves nothing to hit, and struck is reset to null.
    wall->frozen = true;
    EXPECT_FALSE(collisions.IntersectSegmentExcluding(true, through, octree, hit, actor, struck));
    EXPECT_EQ(struck, nullptr);

    // At x = 300 this passes beside the cylinder, and it ends at z = 150, short of the wall at
    // 200. A miss puts the segment's end into hit.
    const LineSegment past(Vector3(300, 90, 0), Vector3(300, 90, 150));
    EXPECT_FALSE(collisions.IntersectRay(past, octree, hit));
    EXPECT_TRUE(Near(hit, past.end));
    EXPECT_FALSE(collisions.IntersectRay(through, nullptr, hit));
}

TEST_F(CollisionQueryTest, AWallPullsTheFollowCamerasEyeIn)
{
    RenderableEntity* followed = AddActor("followed", Vector3(0, 0, 0), 0.0f);
    // Behind the entity, across the line from the look-at point to the eye.
    AddScenery("wall", MakeMesh("wall", test::MeshBuilder().Quad(Vector3(-500, -500, -64), Vector3(500, -500, -64),
                                                                 Vector3(500, 500, -64), Vector3(-500, 500, -64),
                                                                 Vector3(0, 0, 1))));
    scene->Initialise();
    // The camera is not added to the scene, so the test has to update it directly.
    auto* camera = static_cast<FollowCamera*>(entities.Create("camera", "FollowCamera"));
    camera->SetEntity(followed);
    camera->Update(0.1f);

    // The ideal eye (0, 86, -128) looks at (0, 66, 0); the centre ray meets the
    // wall half-way, and the look-at point moves forward with the eye.
    EXPECT_TRUE(Near(camera->GetWorldPosition(), Vector3(0, 76, -64), 1e-3f));
    const Vector3 forward = Vector3(camera->GetWorldMatrix().m[8], camera->GetWorldMatrix().m[9],
                                    camera->GetWorldMatrix().m[10]);
    // Eye and look-at point both shift by (0, -10, 64), so the view keeps the direction (0, -20,
    // 128) it had without the wall.
    EXPECT_TRUE(Near(forward, (Vector3(0, 56, 64) - Vector3(0, 76, -64)).GetNormalised(), 1e-4f));
}

} // namespace
} // namespace velmar
