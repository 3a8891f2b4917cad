// The Player headless, on the recording device: held keys drive it through
// its states and back to Idle with the speeds, rates and clips of its
// definition; the keys' enable flags and bindings; turning and the scripted
// turn; the step up a ledge; the published variables; the one reachable
// player; and a player without a skinned model in every state.
#include "World/CharacterTestScene.h"
#include "World/PlayerStates.h"

#include <cmath>

namespace velmar
{
namespace
{

// Tests that drive the player go in this order: AddPlayer, scene->Initialise(), held keys, then
// Frames(n). A key held with no frame run after it has changed nothing yet. One frame is Dt, 1/60
// s.
class PlayerTest : public test::CharacterScene
{
protected:
    test::HeldKeys& Keys() { return input.Keys(); }

    // The ground-plane velocity in the player's own frame: x right, z ahead.
    static Vector3 LocalVelocity(const Player* player)
    {
        // With heading h, straight ahead is (sin h, cos h) in world x and z, and right is (cos h,
        // -sin h); the two dot products give the parts along them. At h = 0.5 a walk of 120 has
        // the world velocity (57.5, 105.3), and 57.5 * 0.479 + 105.3 * 0.878 gives back z = 120.
        // The vertical part is dropped, so a fall does not count.
        const float h = player->GetHeadingAngle();
        const Vector3& v = player->velocity;
        return Vector3(v.x * std::cos(h) - v.z * std::sin(h), 0.0f, v.x * std::sin(h) + v.z * std::cos(h));
    }
};

TEST_F(PlayerTest, HeldKeysDriveThePlayerThroughItsMovesAndBackToIdle)
{
    struct Case
    {
        const char* what;
        std::vector<int> keys;
        bool sidestep;
        const char* state;
        const char* clip;
        float rate;
        Vector3 velocity; // in the player's frame
    };
    // The key names are variables that can be rebound, so the table is built inside the test and
    // takes the bindings of that moment. Sidestep plays the walk clip at 0.375, half of Walk's
    // 0.75. Negative z is backwards and negative x is left.
    const Case cases[] = {
        {"walk", {SettingKeyPlayerForward}, false, "Walk", "walk", 0.75f, Vector3(0, 0, 120)},
        {"run", {SettingKeyPlayerForward, SettingKeyPlayerRun}, false, "Run", "run", 1.25f, Vector3(0, 0, 250)},
        {"backstep", {SettingKeyPlayerBackward}, false, "Backstep", "backstep", 0.25f, Vector3(0, 0, -40)},
        {"sidestep left", {SettingKeyPlayerStrafeLeft}, true, "Sidestep", "walk", 0.375f, Vector3(-75, 0, 0)},
        {"sidestep right", {SettingKeyPlayerStrafeRight}, true, "Sidestep", "walk", 0.375f, Vector3(75, 0, 0)},
    };
    Player* player = AddPlayer(Vector3(0, 20, 0));
    // A heading other than 0 keeps the world axes apart from the player's, so a speed applied
    // along the wrong axes shows up.
    player->SetEulerRotation(0.0f, 0.5f, 0.0f);
    scene->Initialise();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        player->sidestepEnabled = c.sidestep;
        for (int key : c.keys)
            Keys().Hold(key);
        Frames(60);
        EXPECT_EQ(StateOf(player), c.state);
        EXPECT_EQ(ClipOf(player), c.clip);
        EXPECT_FLOAT_EQ(player->GetAnimationChannel()->GetSpeed(), c.rate);
        EXPECT_TRUE(test::Near(LocalVelocity(player), c.velocity, 0.01f)) << LocalVelocity(player).z;
        EXPECT_NEAR(player->GetTranslation().y, 0.0f, 0.1f) << "stands on the floor";
        Keys().ReleaseAll();
        Frames(30);
        EXPECT_EQ(StateOf(player), "Idle");
        EXPECT_EQ(ClipOf(player), "idle");
        EXPECT_LT(player->GetHorizontalSpeed(), 0.01f);
    }
}

TEST_F(PlayerTest, AMoveKeepsGoingForTheMinimumMoveTimeAndSidestepsFlipAtOnce)
{
    Player* player = AddPlayer();
    player->sidestepEnabled = true;
    scene->Initialise();
    Keys().Hold(SettingKeyPlayerForward);
    Frames(2);
    Keys().ReleaseAll();
    Frames(8); // 0.15 s in Walk, not more
    EXPECT_EQ(StateOf(player), "Walk");
    // Ten frames have run, one of them spent on entering Walk, which leaves nine: 9 / 60 = 0.15 s.
    // That is still within the minimum time, and this next frame goes past it.
    Frames(1);
    EXPECT_EQ(StateOf(player), "Idle");

    Frames(30);
    Keys().Hold(SettingKeyPlayerStrafeLeft);
    Frames(20);
    Keys().ReleaseAll();
    Keys().Hold(SettingKeyPlayerStrafeRight);
    // This one frame has to change the side and the whole speed, from -75 to 75, with the state
    // still Sidestep.
    Frames(1);
    EXPECT_EQ(StateOf(player), "Sidestep");
    EXPECT_TRUE(player->sidestepRight);
    EXPECT_TRUE(test::Near(LocalVelocity(player), Vector3(75, 0, 0), 0.01f)) << LocalVelocity(player).x;
}

TEST_F(PlayerTest, TheKeysNeedInputAndTheirEnableFlagsAndShiftRunsOnEitherSide)
{
    Player* player = AddPlayer();
    scene->Initialise();
    // Returns the input bits of one frame with exactly these keys down. The bits are read before
    // the keys go up, and the 30 frames after that bring the player back to rest, so that one call
    // does not affect the next.
    const auto inputAfter = [&](std::initializer_list<int> keys) {
        Keys().ReleaseAll();
        for (int key : keys)
            Keys().Hold(key);
        Frames(1);
        const uint8_t bits = player->GetInput();
        Keys().ReleaseAll();
        Frames(30);
        return bits;
    };
    player->SetInputEnabled(false);
    EXPECT_EQ(inputAfter({SettingKeyPlayerForward}), 0);
    EXPECT_EQ(StateOf(player), "Idle");
    player->SetInputEnabled(true);

    constexpr int RightShift = 0x36;
    EXPECT_EQ(inputAfter({SettingKeyPlayerStrafeLeft, SettingKeyPlayerStrafeRight}), Player::InputEnabled);
    EXPECT_EQ(inputAfter({SettingKeyPlayerForward, RightShift}),
              Player::InputEnabled | Player::InputForward | Player::InputRun);
    player->runEnabled = false;
    EXPECT_EQ(inputAfter({SettingKeyPlayerForward, SettingKeyPlayerRun}),
              Player::InputEnabled | Player::InputForward);
    player->runEnabled = true;
    // The right shift counted as Run under the binding used so far. With Run on another key it no
    // longer does, and the new key works from the next frame.
    SettingKeyPlayerRun = 0x1E; // A
    EXPECT_EQ(inputAfter({RightShift}), Player::InputEnabled);
    EXPECT_EQ(inputAfter({0x1E}), Player::InputEnabled | Player::InputRun);
}

TEST_F(PlayerTest, BothTurnKeysTurnInOneFrameAndAScriptedTurnEndsExactlyOnItsHeading)
{
    Player* player = AddPlayer();
    scene->Initialise();
    Keys().Hold(SettingKeyPlayerLeft);
    Frames(1);
    const float step = 2.0f * Pi * Dt;
    EXPECT_FLOAT_EQ(player->angularVelocity.y, -step);
    Keys().Hold(SettingKeyPlayerRight);
    Frames(1);
    // Left took it to -2 steps, right then back up to -1 step.
    EXPECT_FLOAT_EQ(player->angularVelocity.y, -step);
    Keys().ReleaseAll();
    Frames(30);
    EXPECT_FLOAT_EQ(player->angularVelocity.y, 0.0f);

    player->SetEulerRotation(0.0f, 0.0f, 0.0f);
    // The target and the flag go in before the state change, because entering the state already
    // picks the clip: no frame runs before the check. From heading 0 the target Pi / 2 lies on the
    // positive side, hence turnright.
    player->turnTarget = Pi / 2.0f;
    player->turnFinished = false;
    player->ChangeState(player->FindState(Player::TurnToStateName));
    EXPECT_EQ(ClipOf(player), "turnright");
    Frames(120);
    EXPECT_TRUE(player->turnFinished);
    EXPECT_EQ(StateOf(player), "Idle");
    // Compared without a tolerance: the turn has to finish on the target itself, not where its
    // last step happened to stop. The published angle is in degrees.
    EXPECT_EQ(player->GetHeadingAngle(), Pi / 2.0f);
    EXPECT_NEAR(Global("playerRotation"), 90.0f, 1e-4f);
}

TEST_F(PlayerTest, TheStateAndPositionArePublishedEveryFrame)
{
    Player* player = AddPlayer(Vector3(30, 20, -40));
    scene->Initialise();
    EXPECT_EQ(Global("playerEntity"), static_cast<float>(player->GetHandle()));
    Frames(1);
    EXPECT_EQ(Global("playerInIdleState"), 1.0f);
    EXPECT_EQ(Global("playerInPlaceState"), 0.0f);
    Keys().Hold(SettingKeyPlayerForward);
    Frames(30);
    EXPECT_EQ(Global("playerInIdleState"), 0.0f);
    // Published from the player's update, before the collision response
    // stood it on the floor again.
    const Vector3 at = player->GetWorldPosition();
    EXPECT_FLOAT_EQ(Global("playerTranslation[0]"), at.x);
    EXPECT_NEAR(Global("playerTranslation[1]"), at.y, 0.5f);
    EXPECT_FLOAT_EQ(Global("playerTranslation[2]"), at.z);
    EXPECT_GT(at.z, -40.0f + 20.0f);

    // The footstep falls on the frames where the walk clip passes its middle
    // or wraps: twice a second at a rate of 0.75, 2 s of walking.
    int steps = 0;
    for (int frame = 0; frame < 120; ++frame)
    {
        // Frames run one at a time here because the variable is set just for the frame of the
        // step; a longer run would miss those in between.
        Frames(1);
        steps += Global("playerFootstep") != 0.0f ? 1 : 0;
    }
    // With two steps in a pass of the clip, three steps are one and a half passes: 0.75 of a pass
    // a second over 2 s.
    EXPECT_EQ(steps, 3);
}

TEST_F(PlayerTest, AWalkIntoALedgeStepsUpOntoItAndIdleIgnoresLedges)
{
    RenderableEntity* ledge = static_cast<RenderableEntity*>(entities.Create("ledge", "RenderableEntity"));
    // The box begins 60 ahead of the player and its top is at y = 10. The limits below follow from
    // that: z above 80 is past the edge, and y near 10 is on top.
    ledge->SetCollisionGeometry(MakeMesh("ledge", test::MeshBuilder().Box(Vector3(-500, 0, 60), Vector3(500, 10, 600))));
    ledge->isStatic = true;
    scene->AddChild(ledge);
    Player* player = AddPlayer();
    scene->Initialise();

    player->OnStepUp(10.0f);
    EXPECT_EQ(StateOf(player), "Idle");

    Keys().Hold(SettingKeyPlayerForward);
    bool stepped = false;
    for (int frame = 0; frame < 120; ++frame)
    {
        Frames(1);
        stepped = stepped || StateOf(player) == "Step";
    }
    EXPECT_TRUE(stepped);
    EXPECT_EQ(StateOf(player), "Walk");
    EXPECT_GT(player->GetTranslation().z, 80.0f);
    EXPECT_NEAR(player->GetTranslation().y, 10.0f, 0.1f) << "on the ledge";
    EXPECT_EQ(player->gravity, World::DefaultGravity) << "back after the step";
}

TEST_F(PlayerTest, AStepNeverClimbedEndsInIdle)
{
    Player* player = AddPlayer();
    scene->Initialise();
    // The player must be moving first, since a step up is ignored in Idle.
    Keys().Hold(SettingKeyPlayerForward);
    Frames(5);
    Keys().ReleaseAll();
    player->OnStepUp(1000.0f);
    EXPECT_EQ(StateOf(player), "Step");
    EXPECT_FLOAT_EQ(player->GetStepState()->targetHeight, 1001.0f);
    // No ledge is there to lift the player to the target, so the step runs out by time, between 29
    // and 31 frames, about half a second. With no key held it goes to Idle.
    Frames(29);
    EXPECT_EQ(StateOf(player), "Step");
    Frames(2);
    EXPECT_EQ(StateOf(player), "Idle");
}

TEST_F(PlayerTest, APlayerWithoutAnimationsRunsEveryStateAndCollectAndPlaceEndAtOnce)
{
    // The false leaves out the skinned model, so there is no animation channel, and states that
    // set a clip or wait for one have to cope with null.
    Player* player = AddPlayer(Vector3(), false);
    auto* box = static_cast<InteractionEntity*>(entities.Create("box", "InteractionEntity"));
    scene->AddChild(box);
    scene->Initialise();
    EXPECT_EQ(player->GetAnimationChannel(), nullptr);
    player->sidestepEnabled = true;
    for (int key : {SettingKeyPlayerForward, SettingKeyPlayerRun, SettingKeyPlayerBackward,
                    SettingKeyPlayerStrafeLeft})
    {
        Keys().Hold(key);
        if (key == SettingKeyPlayerRun)
            Keys().Hold(SettingKeyPlayerForward);
        Frames(20);
        EXPECT_NE(StateOf(player), "Idle") << key;
        Keys().ReleaseAll();
        Frames(20);
        EXPECT_EQ(StateOf(player), "Idle") << key;
    }
    player->turnTarget = 1.0f;
    player->ChangeState(player->FindState(Player::TurnToStateName));
    Frames(60);
    EXPECT_TRUE(player->turnFinished);

    // Collected: no inventory to take it, so the box stays in sight.
    player->CollectInteractionEntity(box);
    // The entity is handed over before the state is entered. With no clip to wait for, the state
    // ends in its first frame.
    player->ChangeState(player->FindState(Player::CollectStateName));
    Frames(1);
    EXPECT_EQ(StateOf(player), "Idle");
    EXPECT_TRUE(box->HasRenderFlag(RenderableEntity::RenderFlagRender));
    EXPECT_EQ(StateOf(box), "Idle");

    // Placed: the box goes to the point and its Idle shows it again.
    box->SetCollected();
    EXPECT_FALSE(box->HasRenderFlag(RenderableEntity::RenderFlagRender));
    player->DropInventoryEntity(box, Vector3(5, 6, 7));
    player->ChangeState(player->FindState(Player::PlaceStateName));
    EXPECT_EQ(Global("playerInPlaceState"), 1.0f);
    Frames(1);
    EXPECT_EQ(StateOf(player), "Idle");
    EXPECT_EQ(StateOf(box), "Idle");
    EXPECT_TRUE(box->HasRenderFlag(RenderableEntity::RenderFlagRender));
    EXPECT_TRUE(test::Near(box->GetTranslation(), Vector3(5, 6, 7)));
    EXPECT_EQ(player->GetPlaceState()->GetEntity(), nullptr);
}

TEST_F(PlayerTest, AnimatedCollectWaitsForThePickupClipToPlayThrough)
{
    Player* player = AddPlayer();
    scene->Initialise();
    player->ChangeState(player->FindState(Player::CollectStateName));
    EXPECT_EQ(ClipOf(player), "pickup");
    // The clip takes about a second: 55 frames are 0.92 s and still inside it, 65 frames are 1.08
    // s and past it. No entity was handed over, so the state also has to run with nothing to
    // collect.
    Frames(55);
    EXPECT_EQ(StateOf(player), "Collect");
    Frames(10);
    EXPECT_EQ(StateOf(player), "Idle");
}

TEST_F(PlayerTest, TheNewestLivingPlayerIsReachableAndTheOlderOneAgainWhenItGoes)
{
    Player* first = AddPlayer();
    scene->Initialise();
    EXPECT_EQ(Player::GetInstance(), first);
    auto* second = static_cast<Player*>(entities.Create("second", "Player"));
    second->Initialise();
    EXPECT_EQ(Player::GetInstance(), second);
    EXPECT_EQ(Global("playerEntity"), static_cast<float>(second->GetHandle()));
    entities.Release(second);
    // Releasing the newer player brings back the older one and its published handle at once, with
    // no frame run.
    EXPECT_EQ(Player::GetInstance(), first);
    EXPECT_EQ(Global("playerEntity"), static_cast<float>(first->GetHandle()));
}

} // namespace
} // namespace velmar
