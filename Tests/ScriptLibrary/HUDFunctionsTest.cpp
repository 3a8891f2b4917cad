// The player's HUD, inventory and radar rows on real parts: a small world
// packed into "PakFiles" (a floor, a player whose definition names its HUD
// and inventory scenes, an actor, an NPC, a chest, a key and a note) run on
// the world stack frame by frame on the recording device, so the player's
// first initialisation fills its windows from the pack. Its script opens
// and closes the inventory, collects the chest into it and takes it out,
// polls the action button while SPACE is pressed, initialises the radar and
// adds a pip, printing one line each; C++ checks what scripts cannot see
// (windows, the pip's place in the radar window, the player's stored
// requests); and an abuse table of calls without a player or with bad
// arguments, each of which must halt with its message and crash nothing.
#include "AbuseCases.h"
#include "PackedWorldFixture.h"
#include "ScriptLibraryTestDevices.h"

#include "Foundation/Engine/WorldManager.h"
#include "Foundation/QuitOnEscape.h"
#include "Platform/InputDeviceState.h"
#include "World/CharacterTestScene.h"
#include "World/CollisionGeometryContainer.h"
#include "World/CollisionManager.h"
#include "World/CollisionRegistrationManager.h"
#include "World/CollisionTestScene.h"
#include "World/Cylinder.h"
#include "World/EntityDefinitionContainer.h"
#include "World/GeomFile.h"
#include "World/Interface/SpriteEntity2D.h"
#include "World/Interface/WindowEntity2D.h"
#include "World/Interface/WindowList.h"
#include "World/InteractionEntity.h"
#include "World/NPC.h"
#include "World/Player.h"
#include "World/PlayerInterfaceScene.h"
#include "World/PlayerStates.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

using testing::HasSubstr;

// ---- the packed world ----------------------------------------------------------------

const char* const Definitions = R"(EntityDefinition "walker"
{
    Geometry "body"
    InteractionDistance 100
    HUDSceneGraph2D "hud"
    InventorySceneGraph2D "inventory"
}
EntityDefinition "box"
{
    Geometry "body"
    Category Object
    Thumbnail "thumb"
}
EntityDefinition "paper"
{
    Geometry "body"
    Category Information
}
EntityDefinition "statue"
{
    Geometry "body"
}
)";

// The key lies 100 units ahead of the player (its heading 0 looks along
// +z): with the radar's world step of 5 its pip is 20 radar units above the
// centre.
const char* const Scene = R"(SceneGraph "scene"
{
    RenderableEntity "floor"
    {
        Geometry "floor"
        Static 1
    }
    Player "player"
    {
        Definition "walker"
    }
    InteractionEntity "Bare"
    {
        Translation -600 0 0
    }
    NPC "Guard"
    {
        Definition "statue"
        Translation 0 0 -600
    }
    InteractionEntity "Chest"
    {
        Definition "box"
        Translation 600 0 600
    }
    InteractionEntity "Key"
    {
        Definition "box"
        Translation 0 0 100
    }
    InteractionEntity "Note"
    {
        Definition "paper"
        Translation 600 0 -600
    }
}
)";

// The 160 by 160 background puts the radar's centre at 80, 80, and the world test counts the key
// pip's expected place from there. The script loads this text under the name radar, from
// SceneGraphs/radar.txt in the pack, while the window that results is looked up as _Radar.
const char* const RadarScene = R"(SceneGraph2D "Radar"
{
    SpriteEntity2D "_RadarBackground"
    {
        Size 160 160
    }
}
)";

// The rows in the family's order, grouped: HUD, inventory, the player's
// requests, radar. The action-button loop waits at most 30 frames for the
// SPACE that the test presses in frame 5.
const char* const HUDScript = R"(
function Main()
{
	integer chest
	integer key
	integer note
	integer guard
	integer thumb
	integer pip
	integer n
	integer r
	float x
	string t
	Vector3 v
	chest := GetEntity( "Chest")
	key := GetEntity( "Key")
	note := GetEntity( "Note")
	guard := GetEntity( "Guard")

	n := IsPlayerActionButtonPressed()
	ShowInt( "IsPlayerActionButtonPressed before SPACE:", n)
	r := 0
	while n = 0 and r < 30
	{
		Wait()
		n := IsPlayerActionButtonPressed()
		r := r + 1
	}
	ShowInt( "IsPlayerActionButtonPressed with SPACE:", n)

	n := IsInventoryOpen()
	ShowInt( "IsInventoryOpen at first:", n)
	OpenInventory()
	n := IsInventoryOpen()
	ShowInt( "OpenInventory:", n)
	Wait()
	n := IsInventoryOpen()
	ShowInt( "a frame later:", n)
	CloseInventory()
	n := IsInventoryOpen()
	ShowInt( "CloseInventory:", n)

	n := GetCurrentInventoryEntity()
	ShowInt( "GetCurrentInventoryEntity of an empty tab:", n)
	AddEntityToInventory(chest)
	n := IsEntityInInventory(chest)
	ShowInt( "AddEntityToInventory Chest, IsEntityInInventory:", n)
	t := GetEntityFSMState(chest)
	ShowText( "the chest is in:", t)
	n := GetEntityRender(chest)
	ShowInt( "the chest renders:", n)
	n := GetCurrentInventoryEntity()
	r := n - chest
	ShowInt( "GetCurrentInventoryEntity less Chest:", r)
	AddEntityToInventory(chest)
	AddEntityToInventory(note)
	n := GetEntity( "Bare")
	AddEntityToInventory(n)
	t := GetEntityFSMState(n)
	ShowText( "refused by the inventory, the entity stays in:", t)
	n := GetCurrentInventoryEntity()
	r := n - chest
	ShowInt( "a note does not change the objects tab:", r)
	n := IsEntityInInventory(key)
	ShowInt( "IsEntityInInventory Key:", n)
	n := GetInventoryGivenEntity()
	ShowInt( "GetInventoryGivenEntity:", n)
	PlayerGiveToInteractionEntity()
	n := GetInventoryGivenEntity()
	ShowInt( "after PlayerGiveToInteractionEntity:", n)
	n := IsEntityInInventory(chest)
	ShowInt( "the chest stays in the inventory:", n)
	n := GetInventoryDroppedEntity()
	ShowInt( "GetInventoryDroppedEntity:", n)
	n := GetInventoryDeletedEntity()
	ShowInt( "GetInventoryDeletedEntity:", n)
	RemoveEntityFromInventory(chest)
	n := IsEntityInInventory(chest)
	ShowInt( "RemoveEntityFromInventory Chest, IsEntityInInventory:", n)
	t := GetEntityFSMState(chest)
	ShowText( "the chest is in:", t)
	n := GetEntityRender(chest)
	ShowInt( "the chest renders:", n)
	n := GetEntityActive(chest)
	ShowInt( "the chest is active:", n)

	PlayerCollectInteractionEntity(key)
	SetVector3(v, 1, 2, 3)
	PlayerDropInventoryEntity(note, v)

	x := GetRadarWorldStep()
	ShowNumber( "GetRadarWorldStep of a new radar:", x)
	x := GetRadarMaxDistance()
	ShowNumber( "GetRadarMaxDistance of a new radar:", x)
	InitialiseRadar( "../radar")
	InitialiseRadar( "C:radar")
	n := DoesEntity2DNameExist( "_Radar")
	ShowInt( "refused names make no radar:", n)
	InitialiseRadar( "radar")
	InitialiseRadar( "radar")
	thumb := GetSprite2D( "thumb")
	pip := AddRadarPip(guard, thumb, 3)
	t := GetEntity2DName(pip)
	ShowText( "AddRadarPip Guard:", t)
	pip := AddRadarPip(guard, 0, 4)
	ShowInt( "AddRadarPip Guard again:", pip)
	pip := AddRadarPip(key, 0, 3)
	n := IsRadarPipTypeShown(3)
	ShowInt( "IsRadarPipTypeShown 3:", n)
	n := IsRadarPipTypeShown(4)
	ShowInt( "IsRadarPipTypeShown 4, never added:", n)
	ShowRadarPipType(4, 1)
	n := IsRadarPipTypeShown(4)
	ShowInt( "ShowRadarPipType 4 records nothing:", n)
	ShowRadarPipType(3, 0)
	n := IsRadarPipTypeShown(3)
	ShowInt( "ShowRadarPipType 3 off:", n)
	ShowRadarPipType(3, 1)
	SetRadarWorldStep(5)
	x := GetRadarWorldStep()
	ShowNumber( "SetRadarWorldStep 5:", x)
	SetRadarWorldStep(0)
	SetRadarWorldStep(-2)
	x := GetRadarWorldStep()
	ShowNumber( "after steps 0 and -2:", x)
	SetRadarMaxDistance(40)
	x := GetRadarMaxDistance()
	ShowNumber( "SetRadarMaxDistance 40:", x)
	SetRadarUpdateFrequency(1000)
	Wait()

	ClosePlayerHUD()
	SetPlayerActionButton(1)
}
)";

// The keyboard has the focus, as the player's window has it.
class HUDWorld : public test::StackedSceneFixture
{
protected:
    // Runs for the world test and, through HUDAbuse, for every abuse row, so each test gets its
    // own pack and newly started parts. The pack is written before the parts start.
    void SetUp() override
    {
        WritePack();
        StartParts();
        services.frameLimit = 1000;
        // The key state is reached through a static Get(), so it outlives a single fixture: a
        // SPACE left down by an earlier test would make the script's first query print 1 instead
        // of 0. It is cleared before the input starts, so the run begins with no key down.
        InputDeviceState::Get().Clear();
        InputDeviceState::Get().SetFocus(true);
        input.Initialise();
    }

    // Names tie the pack together, so an entry can't be renamed alone. The world text names the
    // script hud, the definitions hud and the scene graph scene; the walker definition names the
    // 2D scenes hud and inventory; the script names radar.
    void WritePack()
    {
        WriteFloorAndBody();
        // 8 * 8 * 4 gives 256 bytes, four for each of the 64 pixels. All are 0xFF, so the order of
        // the colour channels makes no difference to the image.
        test::TestImage red{8, 8, std::vector<uint8_t>(8 * 8 * 4, 0xFF)};
        test::WriteBinary(std::string(ContentFolder) + "Textures/red.tga", test::WriteTGA(red, false, false, false));
        // One text holds two separate 2D scene graphs, one for each button, because the player's
        // definition has a single HUDSceneGraph2D entry. The inventory window comes from a text of
        // its own.
        const std::string hud = "SceneGraph2D \"InventoryButton\"\n{\n" +
                                test::Entity2DBlock("DialogBoxEntity2D", "_HUDInventoryButton",
                                                    "        Size 40 40\n") +
                                "}\nSceneGraph2D \"ActionButton\"\n{\n" +
                                test::Entity2DBlock("DialogBoxEntity2D", "_HUDActionButton", "        Size 40 40\n") +
                                "}\n";
        // HUDScript calls ShowInt, ShowText and ShowNumber without defining them, so
        // test::ShowFunctions has to be joined to it in the same source. The world text doesn't
        // name abuse.zelscript; the abuse tests ask for it by its path.
        Pack({
            {"Worlds/w.txt",
             Bytes("ZelScript \"hud\"\nMainFunction \"Main\"\nDefinition \"hud\"\nSceneGraph \"scene\"\n")},
            {"ZelScripts/hud.zelscript", Bytes(std::string(test::ShowFunctions) + HUDScript)},
            {"ZelScripts/abuse.zelscript", Bytes(AbuseScript())},
            {"Definitions/hud.txt", Bytes(Definitions)},
            {"SceneGraphs/scene.txt", Bytes(Scene)},
            {"SceneGraphs/hud.txt", Bytes(hud)},
            {"SceneGraphs/inventory.txt", Bytes(test::InventoryScene())},
            {"SceneGraphs/radar.txt", Bytes(RadarScene)},
        });
    }

    // Only declared here, because its body reads the AbuseCases table that stands further down. It
    // is static and needs nothing from the fixture but the table.
    static std::string AbuseScript();
};

// Runs the packed world with SPACE pressed on the way, compares the log lines in order, then
// inspects the player the script leaves behind. The script's closing state is therefore part of
// the test: the note stays in the inventory, pip type 3 is switched on again and the radar keeps
// step 5 and distance 40. A change to the end of Main has to be matched in the checks below.
TEST_F(HUDWorld, ThePackedWorldsScriptDrivesTheHUDTheInventoryAndTheRadar)
{
    InputDeviceState& keys = InputDeviceState::Get();
    // Frame 5 sends the key down and frame 6 sends it up, so SPACE doesn't stay pressed for the
    // rest of the run. The script polls once after each Wait; if it missed the press, its loop
    // would end with r at 30 and the second line would read 0 instead of 1.
    const auto pressSpace = [&keys](int frame) {
        if (frame == 5 || frame == 6)
        {
            keys.KeyEvent(0x39, frame == 5);
        }
    };
    // The pieces of text pick the log lines wanted beside the script's own, which begin with a
    // bar. "Error: " is among them although no such line is expected, so that an error breaks the
    // comparison. Handles have no fixed value, so the script prints the current entity less the
    // chest, where 0 means the same entity. The second add of the chest, the second load of the
    // radar and the second pip for the guard each leave their message at the point where the
    // script made the call.
    EXPECT_EQ(RunOnStack({"Warning: InitialiseRadar", "Warning: Radar", "Warning: AddRadarPip", "Warning: SetRadar",
                          "The entity", "Inventory::", "Error: "},
                         200, pressSpace),
              (std::vector<std::string>{
                  "| IsPlayerActionButtonPressed before SPACE: 0",
                  "| IsPlayerActionButtonPressed with SPACE: 1",
                  "| IsInventoryOpen at first: 0",
                  "| OpenInventory: 1",
                  "| a frame later: 1",
                  "| CloseInventory: 0",
                  "| GetCurrentInventoryEntity of an empty tab: 0",
                  "| AddEntityToInventory Chest, IsEntityInInventory: 1",
                  "| the chest is in: Collected",
                  "| the chest renders: 0",
                  "| GetCurrentInventoryEntity less Chest: 0",
                  "The entity Chest was already contained in the Inventory",
                  "Inventory::AddEntity, the entity Bare has no definition",
                  "| refused by the inventory, the entity stays in: Idle",
                  "| a note does not change the objects tab: 0",
                  "| IsEntityInInventory Key: 0",
                  "| GetInventoryGivenEntity: 0",
                  "| after PlayerGiveToInteractionEntity: 0",
                  "| the chest stays in the inventory: 1",
                  "| GetInventoryDroppedEntity: 0",
                  "| GetInventoryDeletedEntity: 0",
                  "| RemoveEntityFromInventory Chest, IsEntityInInventory: 0",
                  "| the chest is in: Idle",
                  "| the chest renders: 0",
                  "| the chest is active: 0",
                  "| GetRadarWorldStep of a new radar: 10.0000",
                  "| GetRadarMaxDistance of a new radar: 80.0000",
                  "Warning: InitialiseRadar(), the name ../radar leaves its folder and is not loaded",
                  "Warning: InitialiseRadar(), the name C:radar leaves its folder and is not loaded",
                  "| refused names make no radar: 0",
                  "Warning: Radar::Create(), the radar already has its window _Radar; radar is not loaded",
                  "| AddRadarPip Guard: Guard_RadarPip",
                  "Warning: AddRadarPip(), a 2D entity named Guard_RadarPip exists already; no pip is added",
                  "| AddRadarPip Guard again: 0",
                  "| IsRadarPipTypeShown 3: 1",
                  "| IsRadarPipTypeShown 4, never added: 0",
                  "| ShowRadarPipType 4 records nothing: 0",
                  "| ShowRadarPipType 3 off: 0",
                  "| SetRadarWorldStep 5: 5.0000",
                  "Warning: SetRadarWorldStep(), the step 0.000000 is not above 0 and is ignored",
                  "Warning: SetRadarWorldStep(), the step -2.000000 is not above 0 and is ignored",
                  "| after steps 0 and -2: 5.0000",
                  "| SetRadarMaxDistance 40: 40.0000",
              }));

    auto* player = Find<Player>("player");
    // An ASSERT, since the rest of the test works through this pointer and a null one would crash
    // the run instead of failing it.
    ASSERT_NE(player, nullptr);
    // The last two rows: the HUD closed, then the action button shown.
    PlayerHUD& hud = player->GetHUD();
    ASSERT_TRUE(hud.IsBound());
    // The script closes the HUD first and sets the action button afterwards, so these two checks
    // together show that the button can be shown while the rest of the HUD is closed.
    EXPECT_FALSE(hud.IsInventoryButtonShown());
    EXPECT_TRUE(hud.IsActionButtonShown());
    // The flag alone would not prove that the button can be drawn: its window must be in the
    // window list as well.
    EXPECT_TRUE(windows->Contains(hud.GetActionButtonWindow()));

    // The inventory kept the note, and the chest's reference went back.
    const Inventory& inventory = player->GetInventory();
    EXPECT_TRUE(inventory.IsCreated());
    // The note's definition, paper, has the category Information, which puts it on this tab. It is
    // still here although the script asked the player to drop it, because that call only stores a
    // request. Bare was refused and must not appear.
    EXPECT_EQ(inventory.GetEntities(Inventory::InformationTab),
              (std::vector<Entity*>{Find<Entity>("Note")}));
    // The chest, of category Object, was the one entity put on this tab, and the script took it
    // out again.
    EXPECT_TRUE(inventory.GetEntities(Inventory::ObjectTab).empty());
    // The script adds the chest twice and removes it once. Had the refused second add taken a
    // reference too, the count would be 3 here.
    EXPECT_EQ(Find<Entity>("Chest")->GetReferenceCount(), 2) << "the container's and the scene's";

    // The requests wait for the interaction to end.
    EXPECT_EQ(player->GetCollectState()->GetEntity(), Find<Entity>("Key"));
    // The key to collect and the note to place are held by two different states, so one request
    // doesn't overwrite the other.
    EXPECT_EQ(player->GetPlaceState()->GetEntity(), Find<Entity>("Note"));
    const Vector3 point = player->GetPlaceState()->point;
    // The components are compared exactly, without a tolerance: 1, 2 and 3 have exact float
    // values, and the point is stored as the script gave it.
    EXPECT_EQ((std::vector<float>{point.x, point.y, point.z}), (std::vector<float>{1, 2, 3}));
    // Both flags are still set at the end of the run, so neither request has been carried out and
    // used up.
    EXPECT_TRUE(player->GetPlayerInteractionState()->collectRequest);
    EXPECT_TRUE(player->GetPlayerInteractionState()->placeRequest);

    // One radar window with the guard's pip, and the key's centred 20 radar
    // units ahead: the key at 100 units, the step 5. The guard, 600 units
    // behind, is out of the range of 200.
    Radar& radar = player->GetRadar();
    ASSERT_TRUE(radar.IsCreated());
    EXPECT_EQ(radar.GetWindow(), entities2D->Get("_Radar"));
    EXPECT_TRUE(windows->Contains(radar.GetWindow()));
    // The range is the step times the largest distance, 5 * 40 = 200 world units. A new radar
    // would give 10 * 80 = 800, and the refused steps 0 and -2 must not have changed the 5.
    EXPECT_FLOAT_EQ(radar.GetWorldRange(), 200.0f);
    // Two pips and not three, since the second one for the guard was refused. This is an ASSERT
    // because the pips are fetched by index below, in the order they were added.
    ASSERT_EQ(radar.GetPipCount(), 2u);
    SpriteEntity2D* guardPip = radar.GetPip(0);
    EXPECT_EQ(guardPip, entities2D->Get("Guard_RadarPip"));
    EXPECT_EQ(guardPip->GetParent(), radar.GetWindow());
    EXPECT_EQ(guardPip->GetSprite(), sprites->Get("thumb"));
    // At 600 units and step 5 the guard would be 120 radar units away, beyond the largest distance
    // of 40. Its pip stays in the radar and is merely not drawn.
    EXPECT_FALSE(guardPip->GetRender());
    SpriteEntity2D* pip = radar.GetPip(1);
    // The script passed 0 as the sprite's handle, which is accepted here and gives a pip without a
    // sprite. The same 0 as the entity's handle halts, as the abuse table shows.
    EXPECT_EQ(pip->GetSprite(), nullptr);
    EXPECT_EQ(pip->GetXAlignment(), Entity2D::AlignCentre);
    EXPECT_EQ(pip->GetYAlignment(), Entity2D::AlignCentre);
    // The key at 100 units is inside the range of 200. Its type 3 was hidden and shown again by
    // the script; without the second ShowRadarPipType call this pip would not be drawn.
    EXPECT_TRUE(pip->GetRender());
    // The key has the same x as the player, so its pip stays on the middle line, 160 / 2 = 80.
    EXPECT_NEAR(pip->GetTranslation().x, 80.0f, 1e-3f);
    // y grows downwards in the window, so a place ahead of the player has the smaller y: 80 - 100
    // / 5 = 60.
    EXPECT_NEAR(pip->GetTranslation().y, 60.0f, 1e-3f);
}

// ---- abuse --------------------------------------------------------------------------------

// No world and no player: the entities the rows are given.
class HUDAbuse : public HUDWorld
{
protected:
    void SetUp() override
    {
        // The base comes first, because the entities below need the parts it starts.
        HUDWorld::SetUp();
        // The cases use these names as plain variables in their calls. The types differ on
        // purpose: the actor and the interaction entity pass the type check and fail for want of a
        // Collected state, while the renderable entity already fails on its type.
        GlobalEntities({{"statue", "Actor"}, {"chest", "InteractionEntity"}, {"crate", "RenderableEntity"}});
    }
};

// Each row holds a script function's name, the statement it runs and the halt message expected. No
// row has a player, so the messages also fix which check comes first. AddRadarPip reports handle 0
// before the absent player, and PlayerDropInventoryEntity reports its bad array first, but
// PlayerCollectInteractionEntity(0) reports the player and not the handle. Reordering the checks
// in a native changes the message its row expects.
const test::AbuseCase AbuseCases[] = {
    {"OpenHUDWithoutAPlayer", "OpenPlayerHUD()", "OpenPlayerHUD: there is no player"},
    {"ActionButtonWithoutAPlayer", "SetPlayerActionButton(1)", "SetPlayerActionButton: there is no player"},
    {"OpenInventoryWithoutAPlayer", "OpenInventory()", "OpenInventory: there is no player"},
    {"AddAnActor", "AddEntityToInventory(statue)", "AddEntityToInventory: statue has no Collected state"},
    {"AddAnEntityWithoutItsMachine", "AddEntityToInventory(chest)",
     "AddEntityToInventory: chest has no Collected state"},
    {"AddARenderable", "AddEntityToInventory(crate)", "Resource is not of the correct type"},
    {"RemoveWithoutAPlayer", "RemoveEntityFromInventory(chest)", "RemoveEntityFromInventory: there is no player"},
    {"ContainsHandleZero", "n := IsEntityInInventory(0)", "Invalid resource ID"},
    {"CollectWithoutAPlayer", "PlayerCollectInteractionEntity(0)",
     "PlayerCollectInteractionEntity: there is no player"},
    {"GiveWithoutAPlayer", "PlayerGiveToInteractionEntity()", "PlayerGiveToInteractionEntity: there is no player"},
    {"DropAtAPlainNumber", "PlayerDropInventoryEntity(chest, x)",
     "PlayerDropInventoryEntity: argument 2 is not an array of 3 elements"},
    {"RadarWithoutAPlayer", "InitialiseRadar( \"radar\")", "InitialiseRadar: there is no player"},
    {"PipForHandleZero", "n := AddRadarPip(0, 0, 1)", "Invalid resource ID"},
    {"PipWithoutAPlayer", "n := AddRadarPip(chest, 0, 1)", "AddRadarPip: there is no player"},
    {"WorldStepWithoutAPlayer", "SetRadarWorldStep(5)", "SetRadarWorldStep: there is no player"},
    {"ShowPipTypeWithoutAPlayer", "ShowRadarPipType(1, 1)", "ShowRadarPipType: there is no player"},
};

std::string HUDWorld::AbuseScript()
{
    // The declarations passed along give the rows their n, x and v; a row that uses another local
    // needs it added here. The function joined on behind gathers eight results in one string and
    // prints once, so a query that halts leaves no line at all.
    return test::AbuseSource(AbuseCases, "integer n\n\tfloat x\n\tVector3 v\n\t") +
           "function QueriesWithoutAPlayer()\n{\n\tinteger n\n\tfloat x\n\tstring line := \"\"\n"
           "\tn := IsPlayerActionButtonPressed()\n\tAppendString(line, n)\n"
           "\tn := IsEntityInInventory(chest)\n\tAppendString(line, n)\n"
           "\tn := GetInventoryGivenEntity()\n\tAppendString(line, n)\n"
           "\tn := IsInventoryOpen()\n\tAppendString(line, n)\n"
           "\tn := GetCurrentInventoryEntity()\n\tAppendString(line, n)\n"
           "\tn := IsRadarPipTypeShown(1)\n\tAppendString(line, n)\n"
           "\tx := GetRadarWorldStep()\n\tAppendString(line, x)\n"
           "\tx := GetRadarMaxDistance()\n\tAppendString(line, x)\n"
           "\tPrint(line)\n}\n";
}

// A class of its own for the table's rows, so that HUDAbuse stays free of a parameter and can
// still serve the plain test at the end.
class HUDAbuseRows : public HUDAbuse, public testing::WithParamInterface<test::AbuseCase>
{
};

TEST_P(HUDAbuseRows, HaltWithTheirMessage)
{
    RunAbuseRow("ZelScripts/abuse.zelscript", GetParam());
    // The halt must also leave the error flag set, not just write its message to the log.
    EXPECT_TRUE(scripts->GetError());
}

// The script function's name becomes the test's name too. GoogleTest wants these names unique and
// made of letters and digits, so a new row needs a name that fits both uses.
INSTANTIATE_TEST_SUITE_P(HUD, HUDAbuseRows, testing::ValuesIn(AbuseCases),
                         [](const testing::TestParamInfo<test::AbuseCase>& param) { return param.param.function; });

// The counterpart of the table: natives that only ask something answer 0 when there is no player,
// where those that act on the player halt.
TEST_F(HUDAbuse, QueriesWithoutAPlayerGiveZero)
{
    // Only the start of the log is compared, so lines that follow the printed one don't matter. An
    // integer is appended as 0 and a float with six decimals.
    const std::string logged = RunOneFrame("ZelScripts/abuse.zelscript", "QueriesWithoutAPlayer");
    // Six flags and handles, then the two floats.
    EXPECT_THAT(logged, testing::StartsWith("000000" "0.000000" "0.000000\r\n"));
}

} // namespace
} // namespace velmar
