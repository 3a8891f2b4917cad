// Tests of the collision frame on scenes built in code: actors settling on
// floors, sliding along walls, stepping up ledges, pushing each other back,
// pairs that never collide, a wedge that cannot be resolved, and the
// scripts' collision watches with their levels.
#include "World/CollisionManager.h"

#include "Foundation/NamedHeapObjectManagerException.h"
#include "World/CollisionRegistrationManager.h"
#include "World/CollisionTestScene.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

using test::Near;

constexpr uint8_t Grounded = RenderableEntity::RenderFlagGrounded;
constexpr uint8_t Resolved = RenderableEntity::RenderFlagResolved;

// Remembers the ledge heights the collision response offers it.
class StepRecorder : public RenderableEntity
{
public:
    void OnStepUp(float height) override { steps.push_back(height); }
    std::vector<float> steps;
};

// Tests set velocities by hand, run frames with Step and then read positions, velocities, flags
// and contacts. Step subtracts gravity from velocity.y before the scene update, so an actor made
// with gravity 0 enters the update with exactly the velocity the test gave it.
class CollisionTest : public test::CollisionScene
{
protected:
    bool Touched(RenderableEntity* a, RenderableEntity* b) const
    {
        const auto& contacts = collisions.GetContacts();
        return std::find(contacts.begin(), contacts.end(), CollisionContact::Of(a, b)) != contacts.end();
    }

    // A renderable entity that keeps count of its step-ups, owned by the scene.
    StepRecorder* AddRecorder(const Vector3& at)
    {
        auto* actor = new StepRecorder();
        actor->SetCollisionGeometry(MakeCylinder("recorder"));
        actor->SetTranslation(at);
        scene->AddChild(actor);
        // Dropped after AddChild, since the scene must hold the entity before its creator lets go.
        // The returned pointer is good until the scene removes its children.
        actor->Release();
        return actor;
    }
};

TEST_F(CollisionTest, AFallingActorSettlesOnTheFloorGrounded)
{
    RenderableEntity* floor = AddScenery("floor", MakeMesh("floor", test::MeshBuilder().Floor(0.0f)));
    RenderableEntity* actor = AddActor("actor", Vector3(0, 30, 0));
    scene->Initialise();
    // At a gravity of 600 a fall of 30 takes about 0.32 seconds, some 19 frames. The rest of the
    // two seconds gives a resting actor time to sink or drift if it is going to.
    for (int frame = 0; frame < 120; ++frame)
        Step(1.0f / 60.0f);

    const Vector3 at = actor->GetTranslation();
    EXPECT_GE(at.y, 0.0f);
    EXPECT_LT(at.y, 0.006f);
    EXPECT_FLOAT_EQ(actor->velocity.y, 0.0f);
    EXPECT_TRUE(actor->HasRenderFlag(Grounded));
    EXPECT_TRUE(Touched(actor, floor));
}

TEST_F(CollisionTest, AnActorSunkIntoAFloorRisesToTheNextStepAboveTheContact)
{
    AddScenery("floor", MakeMesh("floor", test::MeshBuilder().Floor(0.0123f)));
    RenderableEntity* actor = AddActor("actor", Vector3(0, 0.3f, 0), 0.0f);
    scene->Initialise();
    actor->SetRenderFlag(Grounded, false);
    // In 0.1 seconds the base goes from 0.3 to -2, about 2.01 below the floor. The actor is
    // expected at 0.015, slightly above the contact at 0.0123 and not exactly on it.
    actor->velocity = Vector3(0, -23.0f, 0);
    Step(0.1f);
    EXPECT_NEAR(actor->GetTranslation().y, 0.015f, 1e-5f);
    EXPECT_FLOAT_EQ(actor->velocity.y, 0.0f);
    EXPECT_TRUE(actor->HasRenderFlag(Grounded));
}

TEST_F(CollisionTest, AnActorWhoseBaseTouchesTheFloorMakesNoContact)
{
    AddScenery("floor", MakeMesh("floor", test::MeshBuilder().Floor(0.0f)));
    RenderableEntity* actor = AddActor("actor", Vector3(0, 0, 0), 0.0f);
    scene->Initialise();
    actor->velocity = Vector3(100, 0, 0);
    Step(0.1f);
    EXPECT_TRUE(collisions.GetContacts().empty());
    // One pass is the count when there is nothing to resolve; the two actors that walk into each
    // other below need two.
    EXPECT_EQ(collisions.GetPassCount(), 1);
    EXPECT_TRUE(Near(actor->GetTranslation(), Vector3(10, 0, 0)));
}

TEST_F(CollisionTest, AnActorSlidesAlongAWallAndLosesSpeedIntoItByWhereItIs)
{
    struct Case
    {
        const char* what;
        bool onFloor;
        Vector3 end;
        Vector3 velocity;
    };
    // On a floor 5 % of the speed into the wall goes per wall hit; in the
    // air all of it, and the actor is pushed 0.1 off the wall.
    const Case cases[] = {
        {"on a floor", true, Vector3(25, 0.5f, 10), Vector3(95, 0, 100)},
        {"in the air", false, Vector3(24.9f, 100, 10), Vector3(0, 0, 100)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        scene->RemoveAllChildren();
        // A single triangle, because speed is lost per wall hit: with the two triangles of a quad,
        // both could be hit and take more than 5 of the 100.
        test::MeshBuilder room;
        // One triangle of the wall x = 50, facing the actor.
        room.Triangle(Vector3(50, -1000, -1000), Vector3(50, -1000, 1000), Vector3(50, 1000, 0), Vector3(-1, 0, 0));
        // The floor lies 0.5 above the actor's base, since a floor level with the base makes no
        // contact and the actor would not count as standing on it. This is also why the expected y
        // is 0.5.
        if (c.onFloor)
            room.Floor(0.5f);
        AddScenery("room", MakeMesh("room", room));
        RenderableEntity* actor = AddActor(c.what, Vector3(25, c.onFloor ? 0.0f : 100.0f, 0), 0.0f);
        scene->Initialise();
        // The move of 10 would bring the axis to x = 35 and the actor's front to 55, 5 past the
        // wall. The expected x is the starting 25, or 24.9 in the air, while z advances by the
        // full 10.
        actor->velocity = Vector3(100, 0, 100);
        Step(0.1f);
        EXPECT_TRUE(Near(actor->GetTranslation(), c.end, 1e-4f)) << actor->GetTranslation().x;
        EXPECT_TRUE(Near(actor->velocity, c.velocity, 1e-3f)) << actor->velocity.x;
    }
}

TEST_F(CollisionTest, ALedgeBelowTheStepHeightIsClimbedAndOneAboveStopsTheActor)
{
    struct Case
    {
        float ledge;
        Vector3 end;
        std::vector<float> steps;
    };
    // The ledge begins at x = 30, and a move of 15 brings the actor's front, at radius 20, to 35.
    // With a height of 5 the move stands and the actor is lifted to y = 5 without a call to
    // OnStepUp. With 10 it ends at its starting x less 0.1, and the height is offered through
    // OnStepUp.
    const Case cases[] = {
        {5.0f, Vector3(15, 5, 0), {}},
        {10.0f, Vector3(-0.1f, 0, 0), {10.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ledge);
        scene->RemoveAllChildren();
        AddScenery("ledge", MakeMesh("ledge", test::MeshBuilder().Floor(0.0f).Box(Vector3(30, 0, -100),
                                                                                  Vector3(200, c.ledge, 100))));
        StepRecorder* actor = AddRecorder(Vector3(0, 0, 0));
        scene->Initialise();
        actor->velocity = Vector3(150, 0, 0);
        Step(0.1f);
        EXPECT_TRUE(Near(actor->GetTranslation(), c.end, 1e-4f)) << actor->GetTranslation().x;
        EXPECT_EQ(actor->steps, c.steps);
    }
}

TEST_F(CollisionTest, TwoActorsWalkingIntoEachOtherGoBackAndAreSteeredAside)
{
    RenderableEntity* a = AddActor("a", Vector3(0, 0, 0), 0.0f);
    RenderableEntity* b = AddActor("b", Vector3(50, 0, 0), 0.0f);
    scene->Initialise();
    const Vector3 velocityA(100, 0, 50);
    const Vector3 velocityB(-100, 0, 0);
    a->velocity = velocityA;
    b->velocity = velocityB;
    // The move takes a to (10, 0, 5) and b to (40, 0, 0), about 30.4 apart where the two radii add
    // up to 40, so both are put back where they started.
    Step(0.1f);

    EXPECT_TRUE(Near(a->GetTranslation(), Vector3(0, 0, 0)));
    EXPECT_TRUE(Near(b->GetTranslation(), Vector3(50, 0, 0)));
    EXPECT_LE(a->velocity.Length(), 0.25f * velocityA.Length() + 1e-3f);
    EXPECT_LE(b->velocity.Length(), 0.25f * velocityB.Length() + 1e-3f);
    // Nothing is left of the approach along the line between the two.
    const Vector3 apart = (Vector3(10, 0, 5) - Vector3(40, 0, 0)).GetNormalised();
    // The line is taken between the places the actors had reached when they overlapped. Their
    // starting places would give the x axis instead, along which the velocities need not be zero.
    EXPECT_NEAR(Vector3::Dot(a->velocity, apart), 0.0f, 1e-3f);
    EXPECT_NEAR(Vector3::Dot(b->velocity, apart), 0.0f, 1e-3f);
    for (RenderableEntity* actor : {a, b})
    {
        // The full value shows that the timer was set in this frame and has not begun to run down.
        EXPECT_FLOAT_EQ(actor->pushTimer, CollisionManager::PushTime);
        EXPECT_TRUE(actor->HasRenderFlag(Resolved));
    }
    ASSERT_EQ(collisions.GetContacts().size(), 1u);
    EXPECT_EQ(collisions.GetContacts()[0].first, a) << "the lower handle comes first";
    EXPECT_EQ(collisions.GetPassCount(), 2);
}

TEST_F(CollisionTest, ActorsMeetingAtOnePointGoBackWithoutFlyingApart)
{
    RenderableEntity* a = AddActor("a", Vector3(-10, 0, 0), 0.0f);
    RenderableEntity* b = AddActor("b", Vector3(10, 0, 0), 0.0f);
    scene->Initialise();
    for (int frame = 0; frame < 3; ++frame)
    {
        // Both actors move 10 and meet at the origin, where the line between their axes has no
        // length, and normalising a zero vector by plain division gives NaN. The velocities are
        // set anew in each frame because the response changes them.
        a->velocity = Vector3(100, 0, 0);
        b->velocity = Vector3(-100, 0, 0);
        Step(0.1f);
        for (RenderableEntity* actor : {a, b})
        {
            EXPECT_TRUE(Finite(actor->velocity));
            EXPECT_LE(actor->velocity.Length(), 100.0f);
        }
        EXPECT_TRUE(Near(a->GetTranslation(), Vector3(-10, 0, 0)));
        EXPECT_TRUE(Near(b->GetTranslation(), Vector3(10, 0, 0)));
    }
}

TEST_F(CollisionTest, PairsThatNeverCollide)
{
    struct Case
    {
        const char* what;
        // Tells whether the pair is still proposed as a candidate. The tilted actor's pair is, and
        // yet it makes no contact, so it is turned down at a later stage than the others.
        bool paired;
        std::function<void()> build;
    };
    const Case cases[] = {
        {"two static actors", false,
         [this] {
             AddActor("s1", Vector3(0, 0, 0), 0.0f)->isStatic = true;
             AddActor("s2", Vector3(10, 0, 0), 0.0f)->isStatic = true;
             scene->Initialise();
         }},
        {"two meshes", false,
         [this] {
             Add("m1", MakeMesh("m1", test::MeshBuilder().Box(Vector3(-50, 0, -50), Vector3(50, 50, 50))),
                 Vector3());
             Add("m2", MakeMesh("m2", test::MeshBuilder().Box(Vector3(-40, 10, -40), Vector3(60, 60, 60))),
                 Vector3());
             scene->Initialise();
         }},
        {"a tilted actor", true,
         [this] {
             AddActor("upright", Vector3(0, 0, 0), 0.0f);
             AddActor("tilted", Vector3(10, 0, 0), 0.0f)->SetEulerRotation(0.3f, 0, 0);
             scene->Initialise();
         }},
        {"two actors too far apart to meet in the frame", false,
         [this] {
             // The middle one straddles the octree's centre planes, so the
             // root files it and the others meet it on their way up.
             AddActor("low", Vector3(0, 0, 0), 0.0f);
             AddActor("middle", Vector3(1000, 0, 0), 0.0f);
             AddActor("high", Vector3(2000, 0, 0), 0.0f);
             scene->Initialise();
         }},
        {"an actor filed in no octree", false,
         [this] {
             AddScenery("floor", MakeMesh("floor", test::MeshBuilder().Floor(10.0f)));
             scene->Initialise();
             // The floor at 10 cuts through this actor's body, so being added after Initialise,
             // and thus filed nowhere, is what prevents the contact.
             AddActor("late", Vector3(0, 0, 0));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        scene->RemoveAllChildren();
        c.build();
        Step(0.1f);
        EXPECT_TRUE(collisions.GetContacts().empty());
        // An empty contact list cannot tell a pair that was never proposed from one that was
        // proposed and rejected, so the candidates are built again and compared with the case.
        std::vector<CollisionManager::Pair> pairs;
        collisions.BuildCandidatePairs(pairs);
        EXPECT_EQ(!pairs.empty(), c.paired);
    }
}

TEST_F(CollisionTest, AnActorDrivenIntoAWedgeStaysOutsideBothWallsAndFinite)
{
    test::MeshBuilder wedge;
    wedge.Floor(0.0f);
    // Two walls meeting at x = 100, each turned 45 degrees toward the actor.
    wedge.Quad(Vector3(-200, -10, -300), Vector3(100, -10, 0), Vector3(100, 300, 0), Vector3(-200, 300, -300),
               Vector3(-1, 0, 1));
    wedge.Quad(Vector3(-200, -10, 300), Vector3(100, -10, 0), Vector3(100, 300, 0), Vector3(-200, 300, 300),
               Vector3(-1, 0, -1));
    AddScenery("wedge", MakeMesh("wedge", wedge));
    RenderableEntity* actor = AddActor("actor", Vector3(0, 1, 3));
    scene->Initialise();
    for (int frame = 0; frame < 200; ++frame)
    {
        // The walls take speed away, so it is given back before each step; 400 over 1/30 second is
        // a move of about 13.3. The y component is left to gravity and the floor.
        actor->velocity.x = 400.0f;
        actor->velocity.z = 0.0f;
        Step(1.0f / 30.0f);
        // The walls lie on x - z = 100 and x + z = 100. Keeping 20 away from both means that x +
        // |z| is at most 100 - 20 * sqrt(2), about 71.7; the check allows 0.5 more.
        const Vector3 at = actor->GetTranslation();
        ASSERT_TRUE(Finite(at)) << "frame " << frame;
        ASSERT_TRUE(Finite(actor->velocity)) << "frame " << frame;
        // The axis stays a radius away from each wall.
        ASSERT_LE(at.x + std::fabs(at.z), 100.0f - 20.0f * std::sqrt(2.0f) + 0.5f) << "frame " << frame;
        ASSERT_LE(collisions.GetPassCount(), CollisionManager::MaximumPasses);
    }
}

TEST_F(CollisionTest, AWatchIsFlaggedOnlyInTheFrameItsPairTouched)
{
    // No World is created in this test, so the level that holds the watches is pushed by hand.
    registrations.PushLevel();
    RenderableEntity* a = AddActor("a", Vector3(0, 0, 0), 0.0f);
    RenderableEntity* b = AddActor("b", Vector3(50, 0, 0), 0.0f);
    RenderableEntity* far = AddActor("far", Vector3(500, 0, 0), 0.0f);
    scene->Initialise();
    const int32_t ab = registrations.Register("ab", a, b);
    // The same two entities in the other order make a separate watch with its own identifier,
    // though both watches report the same pair.
    const int32_t ba = registrations.Register("ba", b, a);
    const int32_t lonely = registrations.Register("lonely", a, far);
    EXPECT_NE(ab, 0);
    EXPECT_NE(ab, ba);
    EXPECT_EQ(registrations.GetByIdentifier(ab)->GetPair(), registrations.GetByIdentifier(ba)->GetPair());
    EXPECT_FALSE(registrations.GetByIdentifier(ab)->HasCollided()) << "not before a scene update";

    // A move of 20 leaves 30 between the axes, less than the 40 of both radii, so the pair
    // touches. In the next frame a moves away, and the flags must not carry over.
    a->velocity = Vector3(200, 0, 0);
    Step(0.1f);
    EXPECT_TRUE(registrations.GetByIdentifier(ab)->HasCollided());
    EXPECT_TRUE(registrations.GetByIdentifier(ba)->HasCollided());
    EXPECT_FALSE(registrations.GetByIdentifier(lonely)->HasCollided());

    a->velocity = Vector3(-200, 0, 0);
    Step(0.1f);
    EXPECT_FALSE(registrations.GetByIdentifier(ab)->HasCollided());
    EXPECT_FALSE(registrations.GetByIdentifier(ba)->HasCollided());
}

TEST_F(CollisionTest, WatchesGoWithTheirWorldAndIdentifiersAreChecked)
{
    RenderableEntity* a = AddActor("a", Vector3(0, 0, 0), 0.0f);
    // At 30 apart the two cylinders already overlap, so the Step further down makes a contact
    // without a velocity being set.
    RenderableEntity* b = AddActor("b", Vector3(30, 0, 0), 0.0f);
    scene->Initialise();

    World below("below");
    below.SetResourceGroup("below");
    const int32_t kept = registrations.Register("door", a, b);
    World above("above");
    above.SetResourceGroup("above");
    ASSERT_EQ(registrations.GetHeapCount(), 2u);
    // The name is free again because the world above has a level of its own. Within that level a
    // second "door" throws, even with the pair swapped.
    const int32_t spawned = registrations.Register("door", a, b);
    EXPECT_THROW(registrations.Register("door", b, a), NamedHeapObjectManagerException::type);
    // A watch of the world below cannot be dropped from above.
    registrations.Unregister(registrations.GetByIdentifier(kept));
    EXPECT_NO_THROW(registrations.GetByIdentifier(kept));

    above.SetUnload(true);
    above.Release();
    // The level goes with Release, while the World object itself is still in scope, and
    // identifiers from that level are refused from then on.
    EXPECT_THROW(registrations.GetByIdentifier(spawned), NamedHeapObjectManagerException::type);
    EXPECT_THROW(registrations.GetByIdentifier(0), NamedHeapObjectManagerException::type);
    Step(0.1f);
    EXPECT_TRUE(registrations.GetByIdentifier(kept)->HasCollided()) << "the world below still watches";

    // The level of the world below is the top one again, so the call that had no effect before now
    // removes the watch.
    registrations.Unregister(registrations.GetByIdentifier(kept));
    EXPECT_THROW(registrations.GetByIdentifier(kept), NamedHeapObjectManagerException::type);
    below.SetUnload(true);
    below.Release();
    EXPECT_EQ(registrations.GetHeapCount(), 0u);
}

} // namespace
} // namespace velmar
