// Interaction entities, actors and NPCs headless, on the recording device:
// the range and the candidate choice, the plain entity's four states, the
// actor's movement primitives, ground start and cross-fade, and the NPC
// wandering, walking to a destination or along a spline, turning, and
// offering itself to the player.
#include "World/CharacterTestScene.h"
#include "World/InteractionEntityStates.h"
#include "World/NPCStates.h"
#include "World/SplineEntity.h"

#include <cmath>

namespace velmar
{
namespace
{

using OfferingEntity = test::Offering<InteractionEntity>;
using OfferingNPC = test::Offering<NPC>;

// Adds nothing to the shared scene fixture; it gives the tests below a suite name of their own.
class CharacterTest : public test::CharacterScene
{
};

TEST_F(CharacterTest, RangeIsStrictlyInsideTheGroundPlaneDistanceAndNeedsAnInteraction)
{
    Player* player = AddPlayer(Vector3(0, 0, 0), false);
    auto* plain = static_cast<InteractionEntity*>(entities.Create("plain", "InteractionEntity"));
    auto* offering = AddOwn<OfferingEntity>("offering", Vector3(0, 0, 0));
    scene->AddChild(plain);
    scene->Initialise();
    plain->SetDefinition(&Definition(false)); // 100 units
    // Initialise() has already looked up the player as target for both entities, whether or not
    // they offer an interaction.
    EXPECT_EQ(plain->GetTarget(), player);
    EXPECT_EQ(offering->GetTarget(), player);

    struct Case
    {
        Vector3 at;
        bool inRange;
    };
    // The comparison is strict and ignores height: 100 is out, (60, 79.9) is about 99.9 away and
    // in, and 5000 straight up counts as distance 0.
    const Case cases[] = {
        {Vector3(100, 0, 0), false},     // exactly at the distance
        {Vector3(60, 0, 79.9f), true},   // just inside
        {Vector3(0, 5000, 0), true},     // straight above
    };
    for (const Case& c : cases)
    {
        player->SetTranslation(c.at);
        EXPECT_EQ(offering->IsTargetInRange(), c.inRange) << c.at.x << " " << c.at.y;
        // Stays false at the same positions, because an entity without an interaction is out of
        // range at any distance.
        EXPECT_FALSE(plain->IsTargetInRange());
    }
}

TEST_F(CharacterTest, TheNearestCandidateWinsAndTheFirstOfEqualOnes)
{
    auto* chooser = static_cast<InteractionEntity*>(entities.Create("chooser", "InteractionEntity"));
    EXPECT_EQ(chooser->GetNearestCandidate(), nullptr);
    const auto at = [&](const char* name, const Vector3& where) {
        Entity* e = entities.Create(name, "Entity");
        e->SetTranslation(where);
        return e;
    };
    Entity* far = at("far", Vector3(0, 0, 300));
    Entity* east = at("east", Vector3(50, 0, 0));
    // Its height of 900 does not count, so on the ground plane it is 50 away, exactly as far as
    // east.
    Entity* west = at("west", Vector3(-50, 900, 0));
    Entity* remote = at("remote", Vector3(20000, 0, 0));
    // Added first although it lies beyond the search bound, so the nearer candidate has to
    // displace it.
    chooser->AddCandidate(remote);
    chooser->AddCandidate(far);
    EXPECT_EQ(chooser->GetNearestCandidate(), far);
    chooser->AddCandidate(east);
    chooser->AddCandidate(west);
    EXPECT_EQ(chooser->GetNearestCandidate(), east) << "the first of two at the same distance";
    chooser->RemoveCandidate(east);
    EXPECT_EQ(chooser->GetNearestCandidate(), west);
    chooser->ReleaseCandidates();
    // The same order again, but now far is removed, which leaves the remote one as the sole
    // candidate; it is still returned rather than null.
    chooser->AddCandidate(remote);
    chooser->AddCandidate(far);
    chooser->RemoveCandidate(far);
    EXPECT_EQ(chooser->GetNearestCandidate(), remote) << "beyond the bound only as the first";
    // It was added twice, and given up once by ReleaseCandidates() and once by RemoveCandidate(),
    // which leaves the container's reference.
    EXPECT_EQ(far->GetReferenceCount(), 1) << "every candidate reference given back";
}

TEST_F(CharacterTest, APlainEntityOffersItselfWhileThePlayerIsNearAndInteractsWithAPartner)
{
    // Starts 500 away, out of range, so that moving to 50 below is what brings the entity out of
    // Idle.
    Player* player = AddPlayer(Vector3(500, 0, 0), false);
    auto* offering = AddOwn<OfferingEntity>("offering", Vector3(0, 0, 0));
    auto* plain = static_cast<InteractionEntity*>(entities.Create("plain", "InteractionEntity"));
    scene->AddChild(plain);
    scene->Initialise();
    FSM* machine = offering->GetStateMachine();
    ASSERT_NE(machine, nullptr);
    EXPECT_EQ(machine->GetStateCount(), 4u);

    player->SetTranslation(50, 0, 0);
    Frames(1);
    // Coming into range does two things in one frame: the state changes, and the entity enters
    // itself in the player's candidate list.
    EXPECT_EQ(StateOf(offering), "Potential");
    EXPECT_EQ(StateOf(plain), "Idle") << "offers no interaction";
    ASSERT_EQ(player->GetCandidates().size(), 1u);
    EXPECT_EQ(player->GetCandidates()[0], offering);

    // Setting the partner does not change the state by itself; the state machine notices it on the
    // next frame, and likewise when the partner is cleared.
    offering->SetInteractionEntity(player);
    Frames(1);
    EXPECT_EQ(StateOf(offering), "Interaction");
    offering->SetInteractionEntity(nullptr);
    Frames(1);
    EXPECT_EQ(StateOf(offering), "Potential");
    player->SetTranslation(500, 0, 0);
    Frames(1);
    EXPECT_EQ(StateOf(offering), "Idle");
    // Leaving Potential because the player walked away must also take the entity off the list, or
    // the player could still pick it from afar.
    EXPECT_TRUE(player->GetCandidates().empty());

    offering->SetCollected();
    EXPECT_FALSE(offering->HasRenderFlag(RenderableEntity::RenderFlagRender));
    // A second Initialise() must not build a new state machine, since pointers to the old one
    // would then dangle, nor lose the target.
    offering->Initialise();
    EXPECT_EQ(offering->GetStateMachine(), machine) << "re-initialising keeps the machine";
    EXPECT_EQ(offering->GetTarget(), player);
}

TEST_F(CharacterTest, ThePlayerInteractsWithTheNearestCandidateAndEndsWithoutAnInteractionToRun)
{
    Player* player = AddPlayer(Vector3(0, 0, 0), false);
    auto* near = AddOwn<OfferingEntity>("near", Vector3(30, 0, 0));
    AddOwn<OfferingEntity>("farther", Vector3(0, 0, 60));
    scene->Initialise();
    Frames(1);
    ASSERT_EQ(player->GetCandidates().size(), 2u);
    // Links the two entities both ways and changes the player's state inside the call, so the
    // checks below need no frame in between. The nearest is the one at 30, not the one at 60.
    player->StartInteractionWithNearest();
    EXPECT_EQ(StateOf(player), "Interaction");
    EXPECT_EQ(Global("playerInInteractionState"), 1.0f);
    EXPECT_EQ(player->GetInteractionEntity(), near);
    EXPECT_EQ(near->GetInteractionEntity(), player);
    // There is no interaction to run, so the player's first update ends it and clears the
    // partner's link; the partner itself reaches Potential a frame later.
    Frames(1);
    EXPECT_EQ(StateOf(player), "Idle");
    EXPECT_EQ(near->GetInteractionEntity(), nullptr);
    Frames(1);
    EXPECT_EQ(StateOf(near), "Potential");
}

TEST_F(CharacterTest, SteeringTurningAndTheTargetAngle)
{
    auto* actor = static_cast<Actor*>(entities.Create("actor", "Actor"));
    actor->velocity = Vector3(0.0005f, 0, 10);
    actor->Steer(10, 0, 5, 5);
    EXPECT_FLOAT_EQ(actor->velocity.x, 0.0005f) << "a drift below the dead zone stays";
    // Facing +z, x is sideways and z is forward. The sideways speed drops by 2, from 3 to 1, the
    // forward speed rises by 5, and the vertical 7 is left to gravity.
    actor->velocity = Vector3(3, 7, 0);
    actor->Steer(100, 0, 5, 2);
    EXPECT_TRUE(test::Near(actor->velocity, Vector3(1, 7, 5))) << "sideways bled, forward accelerated";
    // A full step would give 104, so the speed is held at the requested 100.
    actor->velocity = Vector3(0, 0, 99);
    actor->Steer(100, 0, 5, 2);
    EXPECT_FLOAT_EQ(actor->velocity.z, 100.0f) << "not past the target";
    // While this timer is above zero, steering leaves the velocity alone; otherwise the next call
    // would brake from 100 to 50.
    actor->pushTimer = 0.05f;
    actor->Steer(0, 0, 50, 50);
    EXPECT_FLOAT_EQ(actor->velocity.z, 100.0f) << "untouched while pushed apart";

    actor->angularVelocity.y = 1.0f;
    actor->ApproachTurnRate(0.0f, 0.5f, 0.3f);
    EXPECT_FLOAT_EQ(actor->angularVelocity.y, 0.7f);
    // From 0.7 the rate goes to 0.4, then 0.1, and the last step stops at exactly 0 instead of
    // swinging to -0.2.
    for (int i = 0; i < 3; ++i)
        actor->ApproachTurnRate(0.0f, 0.5f, 0.3f);
    EXPECT_EQ(actor->angularVelocity.y, 0.0f);
    // Speeding up uses the second argument and slowing down the third, so the step here is 0.4
    // although the third is 0.
    actor->ApproachTurnRate(-1.0f, 0.4f, 0.0f);
    EXPECT_FLOAT_EQ(actor->angularVelocity.y, -0.4f);

    EXPECT_FLOAT_EQ(actor->GetTargetAngle(Vector3(0, 0, 10)), 0.0f);
    // Straight behind gives -Pi, not Pi. Targets to the right (+x) are positive and to the left
    // negative, and height is ignored.
    EXPECT_FLOAT_EQ(actor->GetTargetAngle(Vector3(0, 0, -10)), -Pi);
    EXPECT_NEAR(actor->GetTargetAngle(Vector3(10, 0, 0)), Pi / 2.0f, 1e-6f);
    EXPECT_NEAR(actor->GetTargetAngle(Vector3(-10, 50, 0)), -Pi / 2.0f, 1e-6f);
    // The plain difference of 6.1 is more than half a turn, so the result is the short way round,
    // about -0.18.
    EXPECT_FLOAT_EQ(AngleDifference(0.1f, 6.2f), 6.1f - 2.0f * Pi);
}

TEST_F(CharacterTest, ActorsStartOnTheGroundUnlessStaticAndFloatWithoutGround)
{
    auto* walker = Add<Actor>("walker", "Actor", Vector3(10, 40, 10), false);
    auto* statue = Add<Actor>("statue", "Actor", Vector3(-10, 40, 10), false);
    // Has to be set before Initialise(), which is where actors are put on the ground.
    statue->isStatic = true;
    // Stands far outside the ground, so the search below it finds nothing. Its gravity is then set
    // to 0, or it would fall without end.
    auto* lost = Add<Actor>("lost", "Actor", Vector3(5000, 40, 0), false);
    scene->Initialise();
    EXPECT_NEAR(walker->GetTranslation().y, 0.0f, 0.05f);
    EXPECT_EQ(walker->gravity, World::DefaultGravity);
    EXPECT_EQ(statue->GetTranslation().y, 40.0f);
    EXPECT_EQ(lost->gravity, 0.0f);
    EXPECT_EQ(LogCount("Warning: the Actor entity lost could not find a ground start position\r\n"), 1u);
    // Lets gravity act for a while, so the heights checked next show that neither actor sinks
    // after the start.
    Frames(30);
    EXPECT_EQ(statue->GetTranslation().y, 40.0f) << "a static actor is not pulled down";
    EXPECT_EQ(lost->GetTranslation().y, 40.0f) << "floats where it was placed";
}

TEST_F(CharacterTest, AnimationsCrossFadeAndAnActorWithoutASkinnedModelPlaysNothing)
{
    auto* actor = Add<Actor>("actor", "Actor", Vector3(), true);
    auto* plain = Add<Actor>("plain", "Actor", Vector3(200, 0, 0), false);
    scene->Initialise();
    SkinMeshInstance* skin = actor->GetSkinInstance();
    ASSERT_NE(skin, nullptr);
    actor->SetAnimation(actor->GetAnimation(Actor::WalkAnimation), 0.75f);
    // Set with no frame in between, while walk is still fading in. There are two channels, so run
    // takes the main one, walk moves to the second, and idle has to go.
    actor->SetAnimation(actor->GetAnimation(Actor::RunAnimation), 1.25f);
    EXPECT_EQ(ClipOf(actor), "run");
    EXPECT_EQ(skin->GetChannelB()->GetAnimation(), actor->GetAnimation(Actor::WalkAnimation))
        << "the walk fades out, the idle clip stopped at once";
    EXPECT_FLOAT_EQ(skin->GetBlendWeight(), 1.0f);
    // Seven frames are just over the 0.1 s fade, after which the second channel is emptied.
    Frames(7);
    EXPECT_FALSE(skin->GetChannelB()->HasAnimation()) << "faded out within 0.1 s";

    // Without a skinned model there is no channel, so both calls must do nothing instead of
    // reaching through a null pointer.
    plain->SetAnimation(plain->GetAnimation(Actor::WalkAnimation), 1.0f);
    plain->SetAnimationSpeed(2.0f);
    EXPECT_EQ(plain->GetAnimationChannel(), nullptr);
    EXPECT_EQ(plain->GetCurrentAnimation(), nullptr);
    // Without a head to measure, a fixed height of 80 above the actor's origin stands in for it.
    EXPECT_EQ(plain->GetHeadHeight(), 80.0f);
    EXPECT_TRUE(test::Near(plain->GetHeadPosition(), Vector3(200, 80, 0), 0.05f));
}

TEST_F(CharacterTest, ANewNPCWandersAtOnceAndStaysInsideItsBounds)
{
    auto* npc = Add<NPC>("npc", "NPC", Vector3(0, 0, 0));
    AABB bounds;
    bounds.FromCorners(Vector3(-200, -1000, -200), Vector3(200, 1000, 200));
    npc->boundsBox = bounds;
    scene->Initialise();
    EXPECT_EQ(StateOf(npc), "Idle");
    // The first Idle does not wait: one frame later the NPC already has a destination and walks.
    Frames(1);
    EXPECT_EQ(StateOf(npc), "WalkTo");
    EXPECT_EQ(ClipOf(npc), "walk");
    // Tests the destination chosen on entering WalkTo and then four more random ones.
    for (int i = 0; i < 5; ++i)
    {
        const Vector3& d = npc->destination;
        EXPECT_TRUE(d.x >= -200 && d.x <= 200 && d.z >= -200 && d.z <= 200) << d.x << " " << d.z;
        npc->PickRandomDestination();
    }
    float longest = 0.0f;
    bool idledAgain = false;
    // Thirty seconds at 60 frames a second, long enough for several walks and for the pauses of up
    // to 5 seconds between them.
    for (int frame = 0; frame < 60 * 30; ++frame)
    {
        Frames(1);
        const Vector3& at = npc->GetTranslation();
        // Keeps the larger of |x| and |z|, not the distance from the centre, because the bounds
        // are a square of 200 to each side.
        longest = std::max(longest, std::max(std::fabs(at.x), std::fabs(at.z)));
        idledAgain = idledAgain || StateOf(npc) == "Idle";
    }
    EXPECT_LE(longest, 200.0f);
    EXPECT_GT(npc->distanceWalked, 0.0f);
    EXPECT_TRUE(idledAgain);
    const auto* idle = static_cast<const NPCIdleState*>(npc->GetIdleState());
    EXPECT_GE(idle->waitTime, 2.0f);
    EXPECT_LE(idle->waitTime, 5.0f);
}

TEST_F(CharacterTest, AScriptedDestinationIsReachedAndASideDestinationIsApproachedSlowly)
{
    auto* npc = Add<NPC>("npc", "NPC", Vector3(0, 0, 0), false);
    scene->Initialise();
    // Under script control the NPC stays in WalkTo after arriving and just raises
    // destinationReached, so that the script decides what comes next.
    npc->scriptMovementControl = true;
    // Only 4 units away, close enough to count as reached on the first frame.
    npc->destination = Vector3(0, 0, 4);
    npc->ChangeState(npc->FindState(NPC::WalkToStateName));
    Frames(1);
    EXPECT_TRUE(npc->destinationReached);
    EXPECT_EQ(StateOf(npc), "WalkTo");

    // 90 degrees to the right, 100 away: 0.3 of the walk at full turn.
    npc->velocity = Vector3();
    npc->destination = Vector3(100, 0, 0);
    npc->ChangeState(npc->FindState(NPC::WalkToStateName));
    // Rates this high remove the ramp up, so a single update reaches the speeds the state asks
    // for.
    npc->accelerationRate = 1e6f;
    npc->angularAccelerationRate = 1e6f;
    // Updates the state machine alone rather than running a whole frame, so nothing else can alter
    // the velocities before they are checked.
    npc->GetStateMachine()->Update(Dt);
    // The walk speed is 120, so at 0.3 of it the NPC creeps forward at 36 while turning at its
    // full rate to the right.
    EXPECT_FLOAT_EQ(npc->velocity.z, 0.3f * 120.0f);
    EXPECT_FLOAT_EQ(npc->angularVelocity.y, npc->turnSpeed);
}

TEST_F(CharacterTest, AnNPCFollowsASplineToItsEndAndThenIdles)
{
    auto* npc = Add<NPC>("npc", "NPC", Vector3(0, 0, 0), false);
    auto* path = static_cast<SplineEntity*>(entities.Create("path", "SplineEntity"));
    scene->AddChild(path);
    path->AddPoint(Vector3(0, 0, 0));
    path->AddPoint(Vector3(0, 0, 200));
    path->AddPoint(Vector3(100, 0, 300));
    // Closes the path after its last point, before the NPC is sent along it.
    path->Terminate();
    scene->Initialise();
    npc->scriptMovementControl = true;
    npc->SetWalkAlongSpline(path);
    npc->ChangeState(npc->FindState(NPC::WalkToStateName));
    bool ended = false;
    // At most 10 seconds; the loop ends earlier once the NPC lets go of the spline, which is how
    // it reports the end of the path.
    for (int frame = 0; frame < 60 * 10 && !ended; ++frame)
    {
        Frames(1);
        ended = npc->GetSpline() == nullptr;
    }
    EXPECT_TRUE(ended);
    // Unlike a scripted destination, the end of a spline leads back to Idle even under script
    // control.
    EXPECT_EQ(StateOf(npc), "Idle");
    EXPECT_GT(npc->GetTranslation().z, 150.0f);
    // The NPC's own reference is gone, so it gave the path back when it finished.
    EXPECT_EQ(path->GetReferenceCount(), 2) << "the container's and the scene's";
}

TEST_F(CharacterTest, AnNPCFacingThePlayerBecomesACandidateAndLooksAtIt)
{
    Player* player = AddPlayer(Vector3(0, 0, 80), false);
    player->SetEulerRotation(0, Pi, 0); // facing the NPC
    auto* npc = AddOwn<OfferingNPC>("npc", Vector3(0, 0, 0));
    // Keeps the NPC from wandering off, so that its position and heading stay as placed.
    npc->isStatic = true;
    scene->Initialise();
    Frames(1);
    EXPECT_EQ(StateOf(npc), "Potential");
    EXPECT_TRUE(npc->facingPlayer);
    ASSERT_EQ(player->GetCandidates().size(), 1u);
    EXPECT_EQ(npc->GetHeadLookEntity(), player);

    npc->SetInteractionEntity(player);
    Frames(1);
    EXPECT_EQ(StateOf(npc), "Interaction");
    npc->SetInteractionEntity(nullptr);
    Frames(1);
    EXPECT_EQ(StateOf(npc), "Potential");

    // The player at 60 degrees off the NPC's heading is not faced.
    player->SetTranslation(80.0f * std::sin(Pi / 3.0f), 0, 80.0f * std::cos(Pi / 3.0f));
    player->SetEulerRotation(0, Pi + Pi / 3.0f, 0);
    Frames(1);
    EXPECT_EQ(StateOf(npc), "Idle");
    EXPECT_FALSE(npc->facingPlayer);
    EXPECT_TRUE(player->GetCandidates().empty());
}

TEST_F(CharacterTest, TurnsToScriptedHeadingsSnapExactlyAndRotateToStays)
{
    auto* npc = Add<NPC>("npc", "NPC", Vector3(0, 0, 0));
    npc->isStatic = true;
    scene->Initialise();
    // This is already its heading, so the turn is reached within one frame, yet the NPC stays in
    // RotateTo, whereas TurnTo below returns to Idle.
    npc->rotateToAngle = 0.0f;
    npc->ChangeState(npc->FindState(NPC::RotateToStateName));
    Frames(1);
    EXPECT_TRUE(npc->rotateToReached);
    EXPECT_EQ(StateOf(npc), "RotateTo");

    // The short way from 0 to 5.0 radians is 5.0 - 2 * Pi = -1.28, hence the left turn and its
    // clip.
    npc->turnToAngle = 5.0f; // a left turn of about 73 degrees
    npc->ChangeState(npc->FindState(NPC::TurnToStateName));
    EXPECT_EQ(ClipOf(npc), "turnleft");
    // The static flag is lifted on entering the state, since it would hold the NPC still, and put
    // back when the turn ends.
    EXPECT_FALSE(npc->isStatic) << "turns although static";
    Frames(90);
    EXPECT_TRUE(npc->turnToReached);
    // Compared exactly: the heading is set to the requested angle at the end, not left where the
    // last turning step happened to stop.
    EXPECT_EQ(npc->GetHeadingAngle(), 5.0f);
    EXPECT_EQ(StateOf(npc), "Idle");
    EXPECT_TRUE(npc->isStatic) << "static again";
    EXPECT_EQ(npc->savedHeading, 0.0f);
}

} // namespace
} // namespace velmar
