// The characters' rows on real parts: a small world packed into "PakFiles"
// (a floor, an actor with a skinned model and its eight clips, an actor
// without one, an NPC, the player and a chest) created and run frame by
// frame on the recording device, whose script drives the actor's clips,
// head and speeds, walks, rotates and turns the NPC and walks it along a
// spline to its end function, turns the player, switches player control
// and links the chest to a partner, printing one line each; C++ checks of
// what scripts cannot see (the clip on the channel, the head's target, the
// stored angles, the rates); the action keys polled frame by frame from a
// keyboard fed as the message pump feeds it; and an abuse script whose every
// function must halt with its message and crash nothing.
#include "NativeScriptFixture.h"
#include "PackedWorldFixture.h"
#include "ScriptLibraryTestDevices.h"

#include "Graphics/AnimationChannel.h"
#include "Graphics/SkinMeshAnimationContainer.h"
#include "Platform/InputDeviceState.h"
#include "World/Actor.h"
#include "World/CharacterTestScene.h"
#include "World/CollisionGeometryContainer.h"
#include "World/CollisionManager.h"
#include "World/CollisionRegistrationManager.h"
#include "World/CollisionTestScene.h"
#include "World/Cylinder.h"
#include "World/EntityDefinitionContainer.h"
#include "World/GeomFile.h"
#include "World/InteractionEntity.h"
#include "World/NPC.h"
#include "World/Player.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

using testing::HasSubstr;

// Scripts give angles in degrees but the entities store radians, so the checks on stored angles
// are written as fractions of this.
constexpr float Pi = 3.14159265f;

// ---- the packed world ----------------------------------------------------------------

const char* const Definitions = R"(EntityDefinition "walker"
{
    Model "body"
    Geometry "body"
    IdleAnimation "idle"
    WalkAnimation "walk"
    RunAnimation "run"
    BackstepAnimation "backstep"
    PickupAnimation "pickup"
    PutdownAnimation "putdown"
    TurnLeftAnimation "turnleft"
    TurnRightAnimation "turnright"
    WalkSpeed 120
    RunSpeed 200
    SidestepSpeed 60
    BackstepSpeed 40
    TurnSpeed 120
    MovementAnimationSpeed 0.00625
    InteractionDistance 100
}
EntityDefinition "statue"
{
    Geometry "body"
}
)";

// Far enough apart that nobody comes within another's interaction distance.
const char* const Scene = R"(SceneGraph "scene"
{
    RenderableEntity "floor"
    {
        Geometry "floor"
        Static 1
    }
    Actor "Hero"
    {
        Definition "walker"
    }
    Actor "Statue"
    {
        Definition "statue"
        Translation -400 0 0
    }
    NPC "Guard"
    {
        Definition "walker"
        Translation 600 0 600
    }
    Player "player"
    {
        Definition "walker"
        Translation 0 0 -800
    }
    InteractionEntity "Chest"
    {
        Definition "statue"
        Translation -600 0 -600
    }
}
)";

// The line starts with the same bar as those of the Show functions, so it appears in the compared
// output and proves when the function ran.
const char* const AtSplineEnd = R"(
function AtSplineEnd()
{
	Print( "| AtSplineEnd runs")
}
)";

// The rows in their order; the loops wait frame by frame, at most ten
// seconds, for what the characters' states report.
const char* const CharacterScript = R"(
function Main()
{
	integer a
	integer statue
	integer g
	integer p
	integer chest
	integer walk
	integer run
	integer s
	integer n
	integer r
	float x
	float gx
	float gy
	float gz
	string t
	Vector3 v
	a := GetEntity( "Hero")
	statue := GetEntity( "Statue")
	g := GetEntity( "Guard")
	p := GetEntity( "player")
	chest := GetEntity( "Chest")
	walk := LoadSkinMeshAnimation( "walk")
	run := LoadSkinMeshAnimation( "run")

	SetActorAnimation(a, walk, 2, 0)
	n := HasActorAnimationFinished(a)
	ShowInt( "HasActorAnimationFinished just started:", n)
	SetActorAnimationSpeed(a, 100)
	Wait()
	n := HasActorAnimationFinished(a)
	ShowInt( "HasActorAnimationFinished at speed 100:", n)
	SetActorAnimation(a, walk, 1, 1)
	n := HasActorAnimationFinished(a)
	ShowInt( "HasActorAnimationFinished of a new clip:", n)
	SetActorAnimation(a, 0, 1, 0)
	SetActorAnimationSpeed(a, 100)
	Wait()
	n := HasActorAnimationFinished(a)
	ShowInt( "HasActorAnimationFinished stopped, a frame at speed 100:", n)
	n := HasActorAnimationFinished(statue)
	ShowInt( "HasActorAnimationFinished without a skinned model:", n)
	SetActorIdleAnimation(a, run)
	x := GetActorHeadHeight(statue)
	ShowNumber( "GetActorHeadHeight without a skinned model:", x)
	SetActorHeadLook(a, 1)
	SetActorHeadLookEntityTarget(a, g)
	SetActorHeadLookEntityTarget(a, 0)
	SetVector3(v, 10, 20, 30)
	SetActorHeadLookTarget(a, v)

	x := GetActorWalkSpeed(a)
	ShowNumber( "GetActorWalkSpeed of the definition:", x)
	SetActorWalkSpeed(a, 150.5)
	x := GetActorWalkSpeed(a)
	ShowNumber( "SetActorWalkSpeed 150.5:", x)
	SetActorRunSpeed(a, 250)
	x := GetActorRunSpeed(a)
	ShowNumber( "SetActorRunSpeed 250:", x)
	SetActorSidestepSpeed(a, 70)
	x := GetActorSidestepSpeed(a)
	ShowNumber( "SetActorSidestepSpeed 70:", x)
	SetActorBackstepSpeed(a, 35)
	x := GetActorBackstepSpeed(a)
	ShowNumber( "SetActorBackstepSpeed 35:", x)
	SetActorRunEnable(a, 3)
	SetActorSideStepEnable(a, 1)
	SetActorSideStepEnable(a, 0)
	SetVector3(v, 0, 0, 100)
	x := GetActorTargetAngle(a, v)
	ShowNumber( "GetActorTargetAngle straight ahead:", x)
	SetVector3(v, 100, 0, 0)
	x := GetActorTargetAngle(a, v)
	ShowNumber( "GetActorTargetAngle to +x:", x)
	SetVector3(v, 0, 0, -100)
	x := GetActorTargetAngle(a, v)
	ShowNumber( "GetActorTargetAngle straight behind:", x)

	SetNPCZelScriptMovementControl(g, 1)
	SetEntityFSMState(g, "Idle")
	gx := GetEntityXTranslation(g)
	gy := GetEntityYTranslation(g)
	gz := GetEntityZTranslation(g)
	gx := gx + 3
	SetVector3(v, gx, gy, gz)
	SetNPCWalkToDestination(g, v)
	n := IsNPCWalkToDestinationReached(g)
	ShowInt( "IsNPCWalkToDestinationReached before walking:", n)
	SetEntityFSMState(g, "WalkTo")
	Wait()
	n := IsNPCWalkToDestinationReached(g)
	ShowInt( "IsNPCWalkToDestinationReached 3 units away:", n)
	t := GetEntityFSMState(g)
	ShowText( "the NPC stays in:", t)

	SetNPCRotateToAngle(g, -90)
	n := IsNPCRotateToAngleReached(g)
	ShowInt( "IsNPCRotateToAngleReached before rotating:", n)
	SetEntityFSMState(g, "RotateTo")
	r := 0
	n := 0
	while r = 0 and n < 600
	{
		Wait()
		r := IsNPCRotateToAngleReached(g)
		n := n + 1
	}
	ShowInt( "IsNPCRotateToAngleReached after rotating:", r)
	x := GetEntityYEulerRotation(g)
	ShowNumber( "the NPC's heading:", x)
	t := GetEntityFSMState(g)
	ShowText( "the NPC stays in:", t)

	SetNPCTurnToAngle(g, 450)
	n := IsNPCTurnToAngleReached(g)
	ShowInt( "IsNPCTurnToAngleReached before turning:", n)
	SetEntityFSMState(g, "TurnTo")
	r := 0
	n := 0
	while r = 0 and n < 600
	{
		Wait()
		r := IsNPCTurnToAngleReached(g)
		n := n + 1
	}
	ShowInt( "IsNPCTurnToAngleReached after turning:", r)
	x := GetEntityYEulerRotation(g)
	ShowNumber( "the NPC's heading:", x)
	t := GetEntityFSMState(g)
	ShowText( "after the turn the NPC is in:", t)

	s := CreateEntity( "path", "SplineEntity")
	gx := GetEntityXTranslation(g)
	gz := GetEntityZTranslation(g)
	AddSplinePointAsLine(s, gx, gy, gz)
	gx := gx + 60
	AddSplinePointAsLine(s, gx, gy, gz)
	TerminateSpline(s)
	SetNPCWalkAlongSpline(g, s)
	SetNPCSplineEndFunction(g, "AtSplineEnd")
	SetEntityFSMState(g, "WalkTo")
	t := "WalkTo"
	n := 0
	while t = "WalkTo" and n < 600
	{
		Wait()
		t := GetEntityFSMState(g)
		n := n + 1
	}
	ShowText( "at the spline's end the NPC is in:", t)
	SetNPCWalkAlongSpline(g, s)
	SetNPCWalkAlongSpline(g, chest)
	SetNPCWalkAlongSpline(g, s)
	ClearNPCWalkAlongSpline(g)
	SetNPCSplineEndFunction(g, "NoSuchFunction")
	SetNPCSplineEndFunction(g, "AtSplineEnd")
	SetNPCSplineEndFunction(g, "")

	SetPlayerTurnToAngle(p, 450)
	n := IsPlayerTurnToAngleReached(p)
	ShowInt( "IsPlayerTurnToAngleReached before turning:", n)
	SetEntityFSMState(p, "TurnTo")
	r := 0
	n := 0
	while r = 0 and n < 600
	{
		Wait()
		r := IsPlayerTurnToAngleReached(p)
		n := n + 1
	}
	ShowInt( "IsPlayerTurnToAngleReached after turning:", r)
	x := GetEntityYEulerRotation(p)
	ShowNumber( "the player's heading:", x)

	SetPlayerControl(5)
	n := GetPlayerControl()
	ShowInt( "SetPlayerControl 5:", n)
	SetPlayerControl(0)
	n := GetPlayerControl()
	ShowInt( "SetPlayerControl 0:", n)

	n := GetEntityInteraction(chest)
	ShowInt( "GetEntityInteraction without one:", n)
	n := DoesEntityHaveInteraction(chest)
	ShowInt( "DoesEntityHaveInteraction without one:", n)
	n := GetInteractionEntity(chest)
	ShowInt( "GetInteractionEntity without a partner:", n)
	SetInteractionEntity(chest, a)
	n := GetInteractionEntity(chest)
	r := n - a
	ShowInt( "SetInteractionEntity Hero, the partner less Hero:", r)
	SetInteractionEntity(chest, 0)
	n := GetInteractionEntity(chest)
	ShowInt( "SetInteractionEntity 0:", n)
	SetActorAnimation(a, run, 3, 0)
}
)";

// The abuse rows' functions, one per row (below).
std::string AbuseScript();

// Prepares the pack and the parts but starts no world. The test of the packed world then runs it,
// while the abuse tests derived from this class use only the scripts in the pack.
class CharacterWorld : public test::PackedSceneFixture
{
protected:
    // The pack is written before the parts start, and the frame limit lies above the 3000 that the
    // world test passes to RunWorld.
    void SetUp() override
    {
        WritePack();
        StartParts();
        services.frameLimit = 5000;
    }

    // Everything the world reads, in one pack; nothing loose. The binary
    // files go into the folder that Pack fills and packs.
    void WritePack()
    {
        // These files must exist in the content folder before Pack is called, because Pack takes
        // in whatever the folder holds at that moment.
        test::WriteAnimatedBodyFiles(ContentFolder);
        WriteFloorAndBody();
        // The names inside the world file must match the paths packed here: the script "chars" is
        // ZelScripts/chars.zelscript, and the scene "scene" is SceneGraphs/scene.txt. The Show
        // functions and AtSplineEnd are joined to the main script because it calls or names them.
        // The abuse script is packed as well, but this world does not name it.
        Pack({
            {"Worlds/w.txt",
             Bytes("ZelScript \"chars\"\nMainFunction \"Main\"\nDefinition \"chars\"\nSceneGraph \"scene\"\n")},
            {"ZelScripts/chars.zelscript", Bytes(std::string(test::ShowFunctions) + AtSplineEnd + CharacterScript)},
            {"ZelScripts/abuse.zelscript", Bytes(AbuseScript())},
            {"Definitions/chars.txt", Bytes(Definitions)},
            {"SceneGraphs/scene.txt", Bytes(Scene)},
        });
    }

};

// Each query is made before and after the change it reports on, so a row that always gave the same
// answer would fail. The four waiting loops stop after 600 frames each, so even if none of them
// succeeded the script would need about 2400 frames and would still print its 0 results instead of
// hanging.
TEST_F(CharacterWorld, ThePackedWorldsScriptDrivesTheCharacters)
{
    // The first argument lets the SetNPC warnings through beside the script's own lines. Angles
    // come back within one turn: -90 reads as 270 and 450 as 90. A target at +x is at right angles
    // to the hero's heading, which gives 90. Rotating leaves the NPC in its state, while turning
    // and reaching the spline's end return it to Idle. Handles are not fixed numbers, so the
    // partner is checked by subtracting Hero's handle, which must leave 0.
    EXPECT_EQ(RunWorld({"Warning: SetNPC"}, 3000), (std::vector<std::string>{
                              "| HasActorAnimationFinished just started: 0",
                              "| HasActorAnimationFinished at speed 100: 1",
                              "| HasActorAnimationFinished of a new clip: 0",
                              "| HasActorAnimationFinished stopped, a frame at speed 100: 0",
                              "| HasActorAnimationFinished without a skinned model: 0",
                              "| GetActorHeadHeight without a skinned model: 80.0000",
                              "| GetActorWalkSpeed of the definition: 120.0000",
                              "| SetActorWalkSpeed 150.5: 150.5000",
                              "| SetActorRunSpeed 250: 250.0000",
                              "| SetActorSidestepSpeed 70: 70.0000",
                              "| SetActorBackstepSpeed 35: 35.0000",
                              // The sign test is not positive straight ahead: -acos(1).
                              "| GetActorTargetAngle straight ahead: -0.0000",
                              "| GetActorTargetAngle to +x: 90.0000",
                              "| GetActorTargetAngle straight behind: -180.0000",
                              "| IsNPCWalkToDestinationReached before walking: 0",
                              "| IsNPCWalkToDestinationReached 3 units away: 1",
                              "| the NPC stays in: WalkTo",
                              "| IsNPCRotateToAngleReached before rotating: 0",
                              "| IsNPCRotateToAngleReached after rotating: 1",
                              "| the NPC's heading: 270.0000",
                              "| the NPC stays in: RotateTo",
                              "| IsNPCTurnToAngleReached before turning: 0",
                              "| IsNPCTurnToAngleReached after turning: 1",
                              "| the NPC's heading: 90.0000",
                              "| after the turn the NPC is in: Idle",
                              "| AtSplineEnd runs",
                              "| at the spline's end the NPC is in: Idle",
                              "Warning: SetNPCSplineEndFunction(), there is no function named NoSuchFunction for Guard",
                              "| IsPlayerTurnToAngleReached before turning: 0",
                              "| IsPlayerTurnToAngleReached after turning: 1",
                              "| the player's heading: 90.0000",
                              "| SetPlayerControl 5: 1",
                              "| SetPlayerControl 0: 0",
                              "| GetEntityInteraction without one: 0",
                              "| DoesEntityHaveInteraction without one: 0",
                              "| GetInteractionEntity without a partner: 0",
                              "| SetInteractionEntity Hero, the partner less Hero: 0",
                              "| SetInteractionEntity 0: 0",
                          }));

    // What the script could not read.
    auto* hero = Find<Actor>("Hero");
    // The checks below use the pointer directly, so the test has to end here if the entity is not
    // found.
    ASSERT_NE(hero, nullptr);
    SkinMeshAnimationContainer* clips = SkinMeshAnimationContainer::GetInstance();
    ASSERT_NE(clips, nullptr);
    // The last clip the script played, at its speed and not looping.
    ASSERT_NE(hero->GetAnimationChannel(), nullptr);
    // The script's last statement plays run at speed 3 without looping, after the walk clip and
    // the stop that came earlier.
    EXPECT_EQ(hero->GetCurrentAnimation(), clips->Get("run"));
    // The speed given with the new clip must replace the 100 set earlier by
    // SetActorAnimationSpeed.
    EXPECT_FLOAT_EQ(hero->GetAnimationChannel()->GetSpeed(), 3.0f);
    EXPECT_FALSE(hero->GetAnimationChannel()->IsLooping());
    // The definition names the clip "idle" for this slot; SetActorIdleAnimation put run in its
    // place.
    EXPECT_EQ(hero->GetAnimation(Actor::IdleAnimation), clips->Get("run"));
    // The rate is the speed times the definition's MovementAnimationSpeed: 150.5 * 0.00625 is
    // 0.940625. Had the setter changed only the speed, the rate would still be 120 * 0.00625, or
    // 0.75, and the feet would no longer match the ground covered.
    EXPECT_FLOAT_EQ(hero->walkAnimationRate, 150.5f * 0.00625f);
    // The same rule holds for walking backwards: 35 * 0.00625 is 0.21875, where the definition's
    // speed of 40 gives 0.25.
    EXPECT_FLOAT_EQ(hero->backstepAnimationRate, 35.0f * 0.00625f);
    // The script passed 3, so a number other than 1 switches running on as well.
    EXPECT_TRUE(hero->runEnabled);
    // Sidestepping was switched on and then off again, so the last call decides.
    EXPECT_FALSE(hero->sidestepEnabled);
    // The script looked at the guard, then passed 0, then gave a point. No entity may be left as
    // the target.
    EXPECT_EQ(hero->GetHeadLookEntity(), nullptr);
    EXPECT_FALSE(hero->IsHeadFollowingEntity()) << "a point to look at ends following an entity";

    auto* guard = Find<NPC>("Guard");
    ASSERT_NE(guard, nullptr);
    // The script switched this on before its first walk and never switched it off.
    EXPECT_TRUE(guard->scriptMovementControl);
    // -90 + 360 is 270 degrees, which is 1.5 Pi. The small tolerance allows for rounding when
    // degrees become radians in single precision.
    EXPECT_NEAR(guard->rotateToAngle, 1.5f * Pi, 1e-5f) << "-90 degrees wrapped into one turn";
    // 450 - 360 is 90 degrees, half of Pi. The stored target is the wrapped angle, not the number
    // the script passed.
    EXPECT_NEAR(guard->turnToAngle, 0.5f * Pi, 1e-5f) << "450 degrees wrapped";
    // After the walk the script set the spline again, passed the chest, which is no spline, set
    // the spline once more and then cleared it. The clear comes last, so nothing may remain.
    EXPECT_EQ(guard->GetSpline(), nullptr);
    // An unknown name only logs a warning, a known one sets the function, and the empty name given
    // last removes it.
    EXPECT_EQ(guard->GetSplineEndFunction(), nullptr);

    auto* player = Find<Player>("player");
    ASSERT_NE(player, nullptr);
    // The player wraps its target in the same way as the NPC, so 450 degrees is stored as half of
    // Pi.
    EXPECT_NEAR(player->turnTarget, 0.5f * Pi, 1e-5f);
    // The last call was SetPlayerControl(0), and this shows that it reaches the player's input and
    // not just the value GetPlayerControl returns.
    EXPECT_FALSE(player->IsInputEnabled());
    auto* chest = Find<InteractionEntity>("Chest");
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(chest->GetInteractionEntity(), nullptr);
    // A reference not given back when the partner was set to 0 would make this 3.
    EXPECT_EQ(hero->GetReferenceCount(), 2) << "the partner's reference went back: the container's and the scene's";
}

// ---- the action keys --------------------------------------------------------------------

const char* const ActionKeyScript = R"(
function PollActionKeys()
{
	integer held
	integer pressed
	integer frame := 0
	string line
	while frame < 8
	{
		held := IsActionButtonHeld()
		pressed := WasActionButtonPressed()
		line := "| "
		AppendString(line, held)
		AppendString(line, " ")
		AppendString(line, pressed)
		Print(line)
		frame := frame + 1
		Wait()
	}
}
)";

// These tests need no packed world: a script loaded from text and a keyboard are enough.
class ActionKeys : public test::NativeScriptFixture
{
};

// Each frame the keys that went down or up reach the keyboard's record, the
// poll reads them, and the script prints what the two rows give.
TEST_F(ActionKeys, SpaceAndReturnCountWhenTheyGoDownAndAWhileItIsHeld)
{
    InputDeviceState& state = InputDeviceState::Get();
    // The key state is reached through a static function and does not belong to this test, so a
    // key left down earlier would change the first line printed.
    state.Clear();
    state.SetFocus(true);
    test::PumpRecordInput input;
    input.Initialise();
    // Load returns an empty string on success, so on failure the comparison prints the text that
    // says why.
    ASSERT_EQ(Load(ActionKeyScript), "");

    // One change of a key: its scan code, and whether it goes down or up.
    struct Step
    {
        int key;
        bool down;
    };
    // Each inner list holds the changes of one frame, and an empty list means that the keys stay
    // as they were. The eight lists match the eight passes of the script's loop; adding a frame
    // means changing that loop and the expected lines too.
    const std::vector<std::vector<Step>> frames = {
        {},                            // nothing held
        {{0x39, true}},                // SPACE goes down
        {},                            // SPACE held
        {{0x39, false}},               // released
        {{0x1E, true}},                // A goes down
        {},                            // A held
        {{0x1E, false}, {0x1C, true}}, // RETURN goes down
        {},                            // RETURN held
    };
    // Feeds the changes of the given frame into the key state and then polls the keyboard. The
    // poll has to come after the events, or the script would see each change a frame late.
    const auto deliver = [&](int frame) {
        // Frames past the end of the table bring no changes, but the keyboard is still polled.
        if (frame < static_cast<int>(frames.size()))
        {
            for (const Step& step : frames[frame])
            {
                state.KeyEvent(step.key, step.down);
            }
        }
        input.Update(1.0f / 60.0f);
    };
    // The first number is held, the second pressed. SPACE gives 1 1 when it goes down and 1 0
    // while it stays down, but A gives 1 1 in both of its frames. In the seventh frame A goes up
    // as RETURN goes down, so held never drops to 0 between them, and RETURN then behaves like
    // SPACE.
    EXPECT_EQ(Run("PollActionKeys", deliver),
              (std::vector<std::string>{"| 0 0", "| 1 1", "| 1 0", "| 0 0", "| 1 1", "| 1 1", "| 1 1", "| 1 0"}));
    // RETURN is still down after the last frame, so the state is cleared again for whatever test
    // runs next.
    state.Clear();
}

// ---- abuse --------------------------------------------------------------------------------

class CharacterAbuse : public CharacterWorld
{
protected:
    // The base class comes first because the entities need the parts it starts. The names given
    // here are the globals that the abuse script uses without declaring them, so they must exist
    // before that script is loaded.
    void SetUp() override
    {
        CharacterWorld::SetUp();
        // No world and no player: the entities the rows are given.
        GlobalEntities(
            {{"statue", "Actor"}, {"guard", "NPC"}, {"chest", "InteractionEntity"}, {"crate", "RenderableEntity"}});
    }
};

using test::AbuseCase;

// Each row becomes one script function: statue, guard, chest and crate are global entities, while
// n, x, pair and v are the locals that AbuseScript declares. Handle 0 or a released entity gives
// the invalid ID message, and an entity of the wrong class gives the type message. Other misuse
// gives a message that starts with the native's name and counts arguments from 1, so the x in
// SetActorHeadLookTarget(statue, x) is argument 2. An NPC is accepted where an actor is asked for,
// which is why the guard gets as far as the check for a skinned model.
const AbuseCase AbuseCases[] = {
    {"AnimationOfARenderable", "SetActorAnimation(crate, 0, 1, 1)", "Resource is not of the correct type"},
    {"AnimationOfHandleZero", "SetActorAnimation(0, 0, 1, 1)", "Invalid resource ID"},
    {"AnimationWithoutASkinnedModel", "SetActorAnimation(statue, 0, 1, 1)",
     "SetActorAnimation: statue has no skinned model to animate"},
    {"SpeedWithoutASkinnedModel", "SetActorAnimationSpeed(guard, 2)",
     "SetActorAnimationSpeed: guard has no skinned model to animate"},
    {"FinishedOfAnInteractionEntity", "n := HasActorAnimationFinished(chest)", "Resource is not of the correct type"},
    {"IdleAnimationZero", "SetActorIdleAnimation(statue, 0)", "Invalid resource ID"},
    {"IdleAnimationOfAnotherKind", "SetActorIdleAnimation(statue, guard)", "Resource is not of the correct type"},
    {"HeadLookTargetNotAVector", "SetActorHeadLookTarget(statue, x)",
     "SetActorHeadLookTarget: argument 2 is not an array of 3 elements"},
    {"SpeedOfAnInteractionEntity", "x := GetActorWalkSpeed(chest)", "Resource is not of the correct type"},
    {"TargetAngleOfAShortArray", "x := GetActorTargetAngle(guard, pair)",
     "GetActorTargetAngle: argument 2 is not an array of 3 elements"},
    {"DestinationOfAnActor", "SetNPCWalkToDestination(statue, v)", "Resource is not of the correct type"},
    {"DestinationNotAVector", "SetNPCWalkToDestination(guard, x)",
     "SetNPCWalkToDestination: argument 2 is not an array of 3 elements"},
    {"SplineEndOfAnActor", "SetNPCSplineEndFunction(statue, \"Main\")", "Resource is not of the correct type"},
    {"RotateOfAReleasedNPC",
     "n := CreateEntity( \"gone\", \"NPC\")\n\tReleaseEntity(n)\n\tSetNPCRotateToAngle(n, 90)", "Invalid resource ID"},
    {"PlayerTurnOfAnNPC", "SetPlayerTurnToAngle(guard, 90)", "Resource is not of the correct type"},
    {"PlayerTurnReachedOfAnActor", "n := IsPlayerTurnToAngleReached(statue)", "Resource is not of the correct type"},
    {"PartnerOfARenderable", "SetInteractionEntity(crate, guard)", "Resource is not of the correct type"},
    {"InteractionOfARenderable", "n := GetEntityInteraction(crate)", "Resource is not of the correct type"},
    {"PlayerControlWithoutAPlayer", "SetPlayerControl(1)", "SetPlayerControl: there is no player to control"},
};

// Joins the functions of all rows into one source, so a row that does not compile would break
// every abuse test and not only its own. The locals end in a line break and a tab, which puts each
// body on a line of its own. The last function is added by hand because it must run to its end,
// while each row of the table must halt.
std::string AbuseScript()
{
    return test::AbuseSource(AbuseCases, "integer n\n\tfloat x\n\tVector2 pair\n\tVector3 v\n\t") +
           "function QueriesWithoutAPlayer()\n{\n\tinteger n\n\tn := GetPlayerControl()\n\tPrint(n)\n}\n";
}

// Adds the row as a parameter to the abuse fixture, so the parts and entities are built anew for
// each row and one halt cannot affect the next.
class CharacterAbuseRows : public CharacterAbuse, public testing::WithParamInterface<AbuseCase>
{
};

TEST_P(CharacterAbuseRows, HaltWithTheirMessage)
{
    RunAbuseRow("ZelScripts/abuse.zelscript", GetParam());
    // The halt must also leave the script system in its error state, in addition to the message
    // that the row checks.
    EXPECT_TRUE(scripts->GetError());
}

// The function names also serve as test names, so they must be unique and made only of letters and
// digits, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Characters, CharacterAbuseRows, testing::ValuesIn(AbuseCases),
                         [](const testing::TestParamInfo<AbuseCase>& param) { return param.param.function; });

// Unlike SetPlayerControl, which halts when there is no player, the query answers 0 and the script
// goes on.
TEST_F(CharacterAbuse, GetPlayerControlWithoutAPlayerGivesZero)
{
    const std::string logged = RunOneFrame("ZelScripts/abuse.zelscript", "QueriesWithoutAPlayer");
    // Only the start of the log is compared: the printed 0 must come first, so an error logged
    // ahead of it would fail the test.
    EXPECT_THAT(logged, testing::StartsWith("0\r\n"));
}

} // namespace
} // namespace velmar
