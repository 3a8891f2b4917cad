// The player's HUD, inventory and radar headless, on the recording device:
// windows filled from 2D scene-graph files of a running world, the
// inventory's tabs, paging and counter, opening and closing with Escape,
// the HUD's buttons following the candidates, Tab and the action keys, the
// NPC's turn before an interaction, and the radar's pips for entities at
// known places and headings.
#include "World/PlayerInterfaceScene.h"

#include "World/PlayerStates.h"

#include <cmath>

namespace velmar
{
namespace
{

using test::Wide;
using OfferingEntity = test::Offering<InteractionEntity>;
using OfferingActor = test::Offering<Actor>;

// Adds waiting and lookup helpers to the scene. The tests drive it through Frame, which updates
// the window list before the 3D scene, so a window sees a key or click before the player does.
class PlayerInterfaceTest : public test::PlayerInterfaceScene
{
protected:
    // Frames enough for any fade to end.
    void Settle(int frames = 8)
    {
        for (int i = 0; i < frames; ++i)
            Frame();
    }

    // A part without text reads as an empty string, so a cleared text compares equal to u"". The
    // name must belong to a text part, because the cast is unchecked; the text rectangles are read
    // through the same type.
    std::u16string TextOf(const char* name) { return Wide(Part<TextEntity2D>(name)->GetText()); }
    DialogBoxEntity2D* Box(const char* name) { return Part<DialogBoxEntity2D>(name); }
};

// Inventory

TEST_F(PlayerInterfaceTest, TheFirstInitialisationBindsTheInventoryAndTheHUDWithoutOpeningThem)
{
    // The inventory and HUD are bound during scene->Initialise, which reaches the player as a
    // child of the scene.
    Player* player = AddInterfacePlayer();
    scene->Initialise();
    Inventory& inventory = player->GetInventory();
    ASSERT_TRUE(inventory.IsCreated()) << LogText();
    EXPECT_TRUE(player->GetHUD().IsBound());
    EXPECT_FALSE(inventory.IsOpen());
    // A bound inventory has its window, but the window enters the list only on opening, so nothing
    // is drawn or hit before that.
    EXPECT_FALSE(windows.Contains(inventory.GetWindow()));
    EXPECT_FALSE(inventory.GetWindow()->GetRenderIndividual());
    for (const char* hidden : {"_InventoryObjectTabButton", "_InventoryInformationTabButton",
                               "_InventoryInformationPanel", "_InventoryGiveButton", "_InventoryDropButton",
                               "_InventoryDeleteButton"})
        EXPECT_FALSE(Part(hidden)->GetRender()) << hidden;
    EXPECT_TRUE(Part("_InventoryObjectPanel")->GetRender());
    EXPECT_FALSE(scripts.GetError());
}

// One way to spoil the inventory scene: skip drops the named part and retype turns it into a plain
// Entity2D. An empty string matches no part and leaves the scene whole in that respect.
struct BindingCase
{
    const char* skip;
    const char* retype;
    const char* message;
};

// The loop calls Create directly to see its result and its message for each fault. The second half
// lets a player's own initialisation meet a broken scene, where the failure has to surface as a
// script error.
TEST_F(PlayerInterfaceTest, AMissingOrMistypedPartFailsTheInitialisationAsAScriptError)
{
    const BindingCase cases[] = {
        {"_InventoryCloseButton", "", "Error: Inventory::Create(), there is no _InventoryCloseButton\r\n"},
        {"", "_InventoryObjectThumbnail",
         "Error: Inventory::Create(), _InventoryObjectThumbnail is not a SpriteEntity2D\r\n"},
        {"", "_InventoryInformationText",
         "Error: Inventory::Create(), _InventoryInformationText is not a TextRectEntity2D\r\n"},
    };
    for (const BindingCase& c : cases)
    {
        SCOPED_TRACE(c.message);
        test::WriteTextFile("SceneGraphs/broken.txt", test::InventoryScene(c.skip, c.retype));
        // This player is never initialised, so its own inventory does not load the scene; the
        // separate one below is the object under test.
        Player player;
        EntityDefinition& definition = Definition(false);
        definition.GetData().SetName(DefinitionName::InventorySceneGraph2D, "broken");
        player.SetDefinition(&definition);
        Inventory inventory;
        EXPECT_FALSE(inventory.Create(&player));
        EXPECT_TRUE(LogHas(c.message)) << LogText();
        EXPECT_FALSE(inventory.IsCreated());
        // What the file built stays with the world; clear it for the next.
        for (const test::PartPlace& part : test::InventoryParts())
        {
            // The names must be free again before the next file builds parts with the same ones.
            // The lookup may give null, as it does for the part that was skipped.
            if (Entity2D* left = entities2D.Get(part.name))
                entities2D.Release(left);
        }
        // The window and the sprite are not among InventoryParts, so they are released by name.
        entities2D.Release(entities2D.Get("_Inventory"));
        sprites.Release(sprites.Get("thumb"));
    }

    test::WriteTextFile("SceneGraphs/broken.txt", test::InventoryScene("_InventoryNextButton"));
    Player* player = AddInterfacePlayer(Vector3(), "hud", "broken");
    scene->Initialise();
    EXPECT_TRUE(scripts.GetError());
    // No state was entered: the failed inventory stops the initialisation before the player's
    // state machine starts.
    EXPECT_EQ(StateOf(player), "none") << "the machine is left as it was";
}

// With empty scene names neither window is made, and that is no error. SetOpen still sets the
// flag, but Tab refuses, because without a window there is no close button to undo it.
TEST_F(PlayerInterfaceTest, ThePlayerWithoutScenesHasAnInventoryThatOnlyRecordsItsFlag)
{
    Player* player = AddInterfacePlayer(Vector3(), "", "");
    scene->Initialise();
    EXPECT_FALSE(scripts.GetError());
    EXPECT_FALSE(player->GetInventory().IsCreated());
    EXPECT_FALSE(player->GetHUD().IsBound());
    Press(PlayerHUD::TabKey);
    Frame();
    EXPECT_FALSE(player->IsInventoryOpen()) << "Tab cannot open an inventory the player could never close";
    player->GetInventory().SetOpen(true, false);
    EXPECT_TRUE(player->IsInventoryOpen());
    EXPECT_EQ(windows.GetWindowCount(), 0);
}

// Follows the current index through paging, removal and a change of tab. The index counts from
// zero and the counter shows one more, so index 2 of three entities reads "3 / 3".
TEST_F(PlayerInterfaceTest, TheTabsHoldTheirEntitiesAndTheCounterPagesThroughThem)
{
    Player* player = AddInterfacePlayer();
    scene->Initialise();
    Inventory& inventory = player->GetInventory();
    RenderableEntity* objects[] = {Item("cup", DefinitionCategory::Object), Item("key", DefinitionCategory::Object),
                                   Item("map", DefinitionCategory::Object)};
    // The definition's category picks the tab: Object entities go to the object tab, Information
    // ones to the information tab.
    RenderableEntity* note = Item("note", DefinitionCategory::Information);
    for (RenderableEntity* object : objects)
        EXPECT_TRUE(inventory.AddEntity(object));
    // One reference is the creator's and the other the inventory's.
    EXPECT_EQ(objects[0]->GetReferenceCount(), 2) << "the inventory holds a reference";
    // A duplicate is refused and logged, and the object tab still holds three entities afterwards.
    EXPECT_FALSE(inventory.AddEntity(objects[1]));
    EXPECT_TRUE(LogHas("The entity key was already contained in the Inventory\r\n"));
    EXPECT_TRUE(inventory.AddEntity(note));
    EXPECT_EQ(inventory.GetEntities(Inventory::ObjectTab).size(), 3u) << "the note went to its own tab";
    EXPECT_TRUE(inventory.Contains(note));

    inventory.SetOpen(true, false);
    Settle();
    EXPECT_EQ(inventory.GetCurrentEntity(), objects[0]);
    EXPECT_EQ(TextOf("_InventoryCurrentEntity"), u"1 / 3");
    EXPECT_EQ(TextOf("_InventoryObjectDescription"), u"cup told");
    EXPECT_NE(Part<SpriteEntity2D>("_InventoryObjectThumbnail")->GetSprite(), nullptr);
    // At the first entity there is nothing to go back to. A paging button at its end is disabled
    // and also marked visited, which gives it its disabled look.
    EXPECT_TRUE(Box("_InventoryBackButton")->IsVisited());
    EXPECT_FALSE(Box("_InventoryBackButton")->IsEnabled());

    // A click lasts for one frame, because Frame clears leftPressed at its end. Each page turn
    // therefore needs its own ClickOn and Frame: "1 / 3", "2 / 3", "3 / 3".
    ClickOn(Box("_InventoryNextButton"));
    Frame();
    ClickOn(Box("_InventoryNextButton"));
    Frame();
    EXPECT_EQ(TextOf("_InventoryCurrentEntity"), u"3 / 3");
    EXPECT_TRUE(Box("_InventoryNextButton")->IsVisited()) << "the last one: next shows its disabled look";
    EXPECT_FALSE(Box("_InventoryNextButton")->IsEnabled());
    // The click lands on a disabled button, so the index must not move.
    ClickOn(Box("_InventoryNextButton"));
    Frame();
    EXPECT_EQ(inventory.GetCurrentIndex(Inventory::ObjectTab), 2) << "no further than the last";

    EXPECT_TRUE(inventory.RemoveEntity(objects[2]));
    Frame();
    // The removed entity was the current and last one, so index 2 no longer exists and falls back
    // to 1, the new last, shown as "2 / 2".
    EXPECT_EQ(inventory.GetCurrentIndex(Inventory::ObjectTab), 1);
    EXPECT_EQ(TextOf("_InventoryCurrentEntity"), u"2 / 2");
    // What remains is the creator's reference, so the entity itself lives on outside the
    // inventory.
    EXPECT_EQ(objects[2]->GetReferenceCount(), 1) << "its reference given back";
    EXPECT_FALSE(inventory.RemoveEntity(objects[2]));
    EXPECT_TRUE(LogHas("Couldn't remove the entity map from the Inventory\r\n"));

    // The information tab, shown through its button (made visible to take
    // the click), shows the note.
    Box("_InventoryInformationTabButton")->SetRender(true);
    // The button was hidden when the inventory was bound, and a hidden part takes no click; hence
    // the SetRender before it.
    ClickOn(Box("_InventoryInformationTabButton"));
    Frame();
    EXPECT_EQ(inventory.GetCurrentTab(), Inventory::InformationTab);
    EXPECT_EQ(inventory.GetCurrentEntity(), note);
    EXPECT_EQ(TextOf("_InventoryInformationText"), u"note known");
    EXPECT_EQ(TextOf("_InventoryCurrentEntity"), u"1 / 1");
    // The tabs share one area of the window, so showing one panel has to hide the other.
    EXPECT_TRUE(Part("_InventoryInformationPanel")->GetRender());
    EXPECT_FALSE(Part("_InventoryObjectPanel")->GetRender());
    EXPECT_TRUE(Box("_InventoryInformationTabButton")->IsSelected());

    // Emptied, the tab shows nothing and both paging buttons are disabled.
    EXPECT_TRUE(inventory.RemoveEntity(note));
    Frame();
    EXPECT_EQ(inventory.GetCurrentEntity(), nullptr);
    EXPECT_EQ(TextOf("_InventoryInformationText"), u"");
    EXPECT_EQ(TextOf("_InventoryCurrentEntity"), u"");
    for (const char* button : {"_InventoryBackButton", "_InventoryNextButton"})
    {
        EXPECT_TRUE(Box(button)->IsVisited()) << button;
        EXPECT_FALSE(Box(button)->IsEnabled()) << button;
    }
}

// Both checks come before the entity is taken in, so a refusal leaves its reference count alone.
TEST_F(PlayerInterfaceTest, AnEntityWithoutADefinitionOrWithAMissingThumbnailIsRefused)
{
    Player* player = AddInterfacePlayer();
    scene->Initialise();
    Entity* bare = entities.Create("bare", "RenderableEntity");
    EXPECT_FALSE(player->GetInventory().AddEntity(bare));
    EXPECT_TRUE(LogHas("Inventory::AddEntity, the entity bare has no definition\r\n"));
    // "nothing" names no sprite, which is enough to refuse an entity that does have a definition.
    EXPECT_FALSE(player->GetInventory().AddEntity(Item("odd", DefinitionCategory::Object, "nothing")));
    EXPECT_TRUE(LogHas("Thumbnail nothing of entity odd does not exist\r\n"));
    EXPECT_EQ(bare->GetReferenceCount(), 1);
}

TEST_F(PlayerInterfaceTest, EscapeClosesTheInventoryAndIsNotSeenLaterInTheFrame)
{
    Player* player = AddInterfacePlayer();
    scene->Initialise();
    Inventory& inventory = player->GetInventory();
    // Stands in for an entity given earlier; which one it is does not matter, only that it is not
    // null before the opening.
    inventory.givenEntity = floor;
    inventory.SetOpen(true, false);
    EXPECT_EQ(inventory.givenEntity, nullptr) << "opening forgets the given entity";
    // If the flag stayed set, the same Escape that closes the inventory would also quit the
    // program.
    EXPECT_FALSE(GetQuitOnEscape()) << "Escape belongs to the inventory while it is open";
    ASSERT_TRUE(windows.Contains(inventory.GetWindow()));
    EXPECT_EQ(inventory.GetWindow()->GetState(), WindowState::FadingIn);
    Settle();

    Press(0x01);
    // The window list runs first in the frame, so the inventory takes Escape before the scene can
    // react to it.
    Frame();
    EXPECT_FALSE(inventory.IsOpen());
    EXPECT_FALSE(input.GetKeyboard()->WasKeyPressed(0x01)) << "consumed";
    EXPECT_TRUE(GetQuitOnEscape()) << "restored from the world's setting";
    // Closing starts a fade, and the window stays in the list until that ends, though IsOpen is
    // false at once.
    EXPECT_EQ(inventory.GetWindow()->GetState(), WindowState::FadingOutToClosed);

    // Only the information tab allowed, kept through the opening.
    Settle();
    inventory.SetTabsEnabled(false, true);
    // The second argument keeps what was set up before the opening, here that the information tab
    // alone is enabled. A kept opening also leaves the quit flag as it is.
    inventory.SetOpen(true, true);
    EXPECT_TRUE(GetQuitOnEscape()) << "a kept opening leaves the flag alone";
    EXPECT_EQ(inventory.GetCurrentTab(), Inventory::InformationTab);
    // A disabled tab button must not take clicks, so its hit test is off as well.
    EXPECT_FALSE(Box("_InventoryObjectTabButton")->GetHitTest());
    EXPECT_TRUE(Box("_InventoryObjectTabButton")->IsVisited());
    EXPECT_FALSE(Box("_InventoryInformationTabButton")->IsEnabled());
    Settle();
    ClickOn(Box("_InventoryCloseButton"));
    // Covers both the click, handled in the first frame, and the fade out, after which the window
    // leaves the list.
    Settle();
    EXPECT_FALSE(inventory.IsOpen()) << "the close button";
    EXPECT_FALSE(windows.Contains(inventory.GetWindow()));
}

// PlayerHUD

TEST_F(PlayerInterfaceTest, TheActionButtonFadesInAndOutWithTheCandidatesAndTabOpensTheInventory)
{
    // The player starts 500 units from the offering, out of reach, and is moved to 50 units and
    // back to make the candidate come and go.
    Player* player = AddInterfacePlayer(Vector3(500, 0, 0));
    AddOwn<OfferingEntity>("offering", Vector3(0, 0, 0));
    scene->Initialise();
    PlayerHUD& hud = player->GetHUD();
    Frame();
    EXPECT_TRUE(hud.IsInventoryButtonShown());
    EXPECT_EQ(hud.GetInventoryButtonWindow()->GetState(), WindowState::FadingIn);
    EXPECT_FALSE(hud.IsActionButtonShown()) << "nothing in reach";
    EXPECT_FALSE(windows.Contains(hud.GetActionButtonWindow()));

    player->SetTranslation(50, 0, 0);
    // Two frames are allowed: the candidate has to be found before the HUD can show a button for
    // it.
    Frame();
    Frame();
    EXPECT_TRUE(hud.IsActionButtonShown());
    EXPECT_EQ(hud.GetActionButtonWindow()->GetState(), WindowState::FadingIn);
    player->SetTranslation(500, 0, 0);
    // Two frames are enough to notice the loss and too few to end the fade, so the window is still
    // seen fading out below.
    Settle(2);
    EXPECT_FALSE(hud.IsActionButtonShown());
    EXPECT_EQ(hud.GetActionButtonWindow()->GetState(), WindowState::FadingOutToClosed);
    Settle();

    // Tab while walking: the inventory opens, its button fades out, the
    // player stands; the HUD shows nothing again while it is open.
    Keys().Hold(SettingKeyPlayerForward);
    Settle(3);
    ASSERT_EQ(StateOf(player), "Walk");
    Press(PlayerHUD::TabKey);
    Frame();
    EXPECT_TRUE(player->IsInventoryOpen());
    // The forward key is still held, so standing in Idle shows that the open inventory stops the
    // movement and not a released key.
    EXPECT_EQ(StateOf(player), "Idle");
    EXPECT_FALSE(hud.IsInventoryButtonShown());
    EXPECT_EQ(hud.GetInventoryButtonWindow()->GetState(), WindowState::FadingOutToClosed);
    // Back in reach of the offering, where the action button would appear if the inventory were
    // closed.
    player->SetTranslation(50, 0, 0);
    Settle();
    EXPECT_FALSE(hud.IsInventoryButtonShown());
    EXPECT_FALSE(hud.IsActionButtonShown());
    EXPECT_EQ(StateOf(player), "Idle") << "held still while the inventory is open";
    Keys().ReleaseAll();
}

// Tab is guarded by the player's state as well as by the inventory's scene, so it cannot open a
// window in the middle of an interaction.
TEST_F(PlayerInterfaceTest, TabInTheInteractionStateDoesNotOpenTheInventory)
{
    Player* player = AddInterfacePlayer();
    scene->Initialise();
    Frame();
    player->ChangeState(player->GetPlayerInteractionState());
    EXPECT_FALSE(player->GetHUD().IsInventoryButtonShown()) << "the Interaction state hides the HUD";
    Press(PlayerHUD::TabKey);
    Keyboard* keyboard = input.GetKeyboard();
    // The HUD is updated directly here, without Frame, which is what turns a Press into a key
    // going down, so the key is set on the keyboard itself.
    keyboard->pressed[PlayerHUD::TabKey] = 1;
    player->GetHUD().Update(Dt);
    EXPECT_FALSE(player->IsInventoryOpen());
}

// An NPC may have to turn before it is spoken to. Partners of other types skip that step, and the
// state changes in the same frame as the key.
TEST_F(PlayerInterfaceTest, AnActionWithAnEntityOrAnActorThatIsNoNPCStartsTheInteractionAtOnce)
{
    // The actor has none of the NPC's facing and turning fields.
    Player* player = AddInterfacePlayer(Vector3(500, 0, 0));
    // Both partners stand 500 units from the player, so the candidate is the one the loop adds by
    // hand.
    Entity* partners[] = {AddOwn<OfferingEntity>("entity", Vector3()), AddOwn<OfferingActor>("actor", Vector3())};
    scene->Initialise();
    for (Entity* partner : partners)
    {
        SCOPED_TRACE(partner->GetName().GetText());
        player->AddCandidate(partner);
        Press(PlayerHUD::ReturnKey);
        Frame();
        EXPECT_EQ(StateOf(player), "Interaction");
        EXPECT_EQ(player->GetInteractionEntity(), partner);
        EXPECT_FALSE(PlayerHUD::turnPending);
        // The partner is removed and the state set back to Idle, so that the second partner starts
        // from the same conditions as the first.
        player->RemoveCandidate(partner);
        player->ChangeState(player->GetIdleState());
    }
}

TEST_F(PlayerInterfaceTest, AnNPCLookingAwayTurnsTowardThePlayerBeforeTheInteractionStarts)
{
    Player* player = AddInterfacePlayer(Vector3(0, 0, 0));
    // A yaw of zero looks along +z. The NPC stands at z 60 with the player at the origin, so it
    // has its back to the player.
    auto* npc = AddOwn<test::Offering<NPC>>("npc", Vector3(0, 0, 60));
    npc->SetEulerRotation(0.0f, 0.0f, 0.0f); // looking away from the player
    scene->Initialise();
    player->AddCandidate(npc);
    npc->facingPlayer = false;
    // Held and not pressed, so that A is still down in the second frame, where it cuts the wait
    // for the turn short.
    Keys().Hold(PlayerHUD::AKey);
    Frame();
    EXPECT_EQ(StateOf(npc), "TurnTo");
    EXPECT_TRUE(npc->turningForPlayer);
    // Facing the player means the opposite of the player's heading, hence half a turn added to it.
    EXPECT_FLOAT_EQ(npc->turnToAngle, player->GetHeadingAngle() + Pi);
    // While the turn is pending the player takes no input and the HUD drives its update, so the
    // player cannot walk off from the NPC.
    EXPECT_FALSE(player->IsInputEnabled());
    EXPECT_TRUE(player->hudDrivenUpdate);
    EXPECT_TRUE(PlayerHUD::turnPending);
    // A held A asks again in every frame; with the turn pending that starts
    // the interaction with the nearest candidate.
    Frame();
    EXPECT_EQ(StateOf(player), "Interaction");
    EXPECT_FALSE(PlayerHUD::turnPending);
    // turnPending is static and outlives the player, so it is cleared by hand here; left set, it
    // would carry over into the next test.
    Keys().ReleaseAll();
    PlayerHUD::turnPending = false;
}

TEST_F(PlayerInterfaceTest, WithoutAKeyTheInteractionStartsOnceTheNPCsTurnIsDone)
{
    Player* player = AddInterfacePlayer(Vector3(0, 0, 0));
    auto* npc = AddOwn<test::Offering<NPC>>("npc", Vector3(0, 0, 60));
    scene->Initialise();
    player->AddCandidate(npc);
    npc->facingPlayer = false;
    // Pressed for a single frame, so nothing but the end of the turn can start the interaction
    // afterwards.
    Press(PlayerHUD::SpaceKey);
    Frame();
    ASSERT_EQ(StateOf(npc), "TurnTo");
    int frames = 0;
    // The limit of 300 frames lets a turn that does not end fail at the assertion below instead of
    // hanging the test.
    while (!npc->turnToReached && frames < 300)
    {
        Frame();
        ++frames;
        EXPECT_NE(StateOf(player), "Interaction") << "while the NPC turns";
    }
    ASSERT_TRUE(npc->turnToReached);
    EXPECT_NE(StateOf(player), "Interaction") << "not in the frame the turn ends";
    // The HUD sees the finished turn one frame later, and it is then that the interaction begins.
    Frame();
    EXPECT_EQ(StateOf(player), "Interaction");
    // What the start of the turn had set is undone: the NPC's flag, the blocked input, the
    // HUD-driven update and the pending turn.
    EXPECT_FALSE(npc->turningForPlayer);
    EXPECT_TRUE(player->IsInputEnabled());
    EXPECT_FALSE(player->hudDrivenUpdate);
    EXPECT_FALSE(PlayerHUD::turnPending);
}

// Radar

class RadarTest : public PlayerInterfaceTest
{
protected:
    // The radar is created by hand after the player's initialisation, since the definition names
    // no scene for it. The player stands at the origin with yaw zero unless a test turns it.
    void SetUp() override
    {
        player = AddInterfacePlayer();
        scene->Initialise();
        radar = &player->GetRadar();
        ASSERT_TRUE(radar->Create("radar")) << LogText();
    }

    // A renderable entity with a pip of the type.
    SpriteEntity2D* Track(const char* name, const Vector3& at, float yaw = 0.0f, int type = 0,
                          const char* kind = "RenderableEntity")
    {
        Entity* entity = entities.Create(name, kind);
        entity->SetTranslation(at);
        entity->SetEulerRotation(0.0f, yaw, 0.0f);
        // The scene takes its own reference to the entity, beside the creator's and the radar's; a
        // test that wants the entity gone has to release the first two.
        scene->AddChild(entity);
        auto* pip = static_cast<SpriteEntity2D*>(entities2D.Create(String((std::string(name) + "_RadarPip").c_str()), "SpriteEntity2D"));
        radar->AddPip(pip, entity, type);
        return pip;
    }

    // One second is longer than the pip interval in these tests, so each call moves the pips
    // exactly when a test asks for it.
    void PipUpdate() { radar->Update(1.0f); }

    Player* player = nullptr;
    Radar* radar = nullptr;
};

TEST_F(RadarTest, ANewRadarHasItsDefaultsAndItsWindowOpenAtOnce)
{
    Radar fresh;
    EXPECT_FLOAT_EQ(fresh.GetWorldStep(), 10.0f);
    EXPECT_FLOAT_EQ(fresh.GetMaxDistance(), 80.0f);
    // The range is the world step times the largest distance on the radar: 10 * 80 = 800 units.
    // With a step of 5 it is 5 * 80 = 400, and the scale is 1 / 5 = 0.2.
    EXPECT_FLOAT_EQ(fresh.GetWorldRange(), 800.0f);
    fresh.SetWorldStep(5.0f);
    EXPECT_FLOAT_EQ(fresh.GetWorldRange(), 400.0f);
    EXPECT_FLOAT_EQ(fresh.GetScale(), 0.2f);
    // Create needs a player, and this radar was given none.
    EXPECT_FALSE(fresh.Create("radar")) << "no player";

    WindowEntity2D* window = radar->GetWindow();
    ASSERT_NE(window, nullptr);
    // Unlike the HUD's and the inventory's windows, this one does not fade in. Its size is that of
    // the background sprite.
    EXPECT_EQ(window->GetState(), WindowState::Open);
    EXPECT_TRUE(windows.Contains(window));
    EXPECT_FLOAT_EQ(window->GetWidth(), 160.0f);
    EXPECT_FLOAT_EQ(window->GetHeight(), 160.0f);

    // A second creation is refused: one radar, one "_Radar".
    EXPECT_FALSE(radar->Create("radar"));
    EXPECT_TRUE(LogHas("Warning: Radar::Create(), the radar already has its window _Radar; radar is not loaded\r\n"));
    EXPECT_EQ(radar->GetWindow(), window);
    EXPECT_EQ(windows.GetWindowCount(), 1);
}

TEST_F(RadarTest, TheSceneNeedsASpriteBackground)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Entity2D \"_RadarBackground\"", "Error: Radar::Create(), _RadarBackground is not a SpriteEntity2D\r\n"},
        {"SpriteEntity2D \"_Elsewhere\"", "Error: Radar::Create(), there is no _RadarBackground\r\n"},
    };
    // The fixture's radar keeps its window under other names.
    entities2D.Rename(entities2D.Get("_RadarBackground"), "_OldBackground");
    // Renaming frees "_Radar" and "_RadarBackground" for the broken scenes without releasing
    // entities that the fixture's radar still uses.
    entities2D.Rename(entities2D.Get("_Radar"), "_OldRadar");
    for (const auto& [block, message] : cases)
    {
        test::WriteTextFile("SceneGraphs/bad.txt", std::string("SceneGraph2D \"r\"\n{\n    ") + block + "\n}\n");
        Player other;
        EntityDefinition& definition = Definition(false);
        other.SetDefinition(&definition);
        Radar fresh;
        // Without a player Create would fail for that reason and not get as far as the background
        // check.
        fresh.SetPlayer(&other);
        EXPECT_FALSE(fresh.Create("bad")) << block;
        EXPECT_TRUE(LogHas(message)) << LogText();
        for (const char* name : {"_RadarBackground", "_Elsewhere", "_Radar"})
        {
            // Whatever the failed Create left behind is released, since the next case builds under
            // the same names.
            if (Entity2D* left = entities2D.Get(name))
                entities2D.Release(left);
        }
    }
}

// A pip's place is the entity's offset divided by the world step, turned by the player's heading,
// from the centre (80, 80), with ahead being up. Behind by 200 units gives 80 + 20 = 100; the
// height of 50 has no effect.
TEST_F(RadarTest, PipsStandAtTheirEntitiesOffsetsTurnedWithThePlayersHeading)
{
    struct Case
    {
        const char* what;
        float playerYaw;
        Vector3 at;
        float yaw;
        float x, y; // the pip, the centre being (80, 80)
    };
    const Case cases[] = {
        {"ahead", 0.0f, Vector3(0, 0, 100), 0.0f, 80, 70},
        {"to the right", 0.0f, Vector3(100, 0, 0), 0.0f, 90, 80},
        {"behind, at height", 0.0f, Vector3(0, 50, -200), 0.0f, 80, 100},
        {"ahead of a player facing +x", Pi / 2, Vector3(100, 0, 0), Pi / 2, 80, 70},
        {"left of a player facing +x", Pi / 2, Vector3(0, 0, 100), Pi, 70, 80},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        player->SetEulerRotation(0.0f, c.playerYaw, 0.0f);
        // The case's text also names the entity and its pip, so it must differ from case to case;
        // earlier entities stay on the radar.
        SpriteEntity2D* pip = Track(c.what, c.at, c.yaw);
        PipUpdate();
        EXPECT_TRUE(pip->GetRender());
        EXPECT_NEAR(pip->GetTranslation().x, c.x, 1e-3f);
        EXPECT_NEAR(pip->GetTranslation().y, c.y, 1e-3f);
        // The pip shows the entity's heading relative to the player's. In the last case that is Pi
        // - Pi / 2 = Pi / 2.
        EXPECT_NEAR(pip->GetRotation(), c.yaw - c.playerYaw, 1e-6f);
        EXPECT_EQ(pip->GetParent(), radar->GetWindow());
    }
}

TEST_F(RadarTest, PipsHideOutOfRangeForHiddenOrUnrenderableEntitiesAndSwitchedOffTypes)
{
    // The range of 800 units is itself out of range: 800 is hidden, while 799 is still shown.
    SpriteEntity2D* far = Track("far", Vector3(800, 0, 0));
    SpriteEntity2D* near = Track("near", Vector3(799, 0, 0), 0.0f, 1);
    // A plain Entity has no render flags to ask, so its pip stays hidden even close to the player.
    SpriteEntity2D* plain = Track("plain", Vector3(10, 0, 0), 0.0f, 0, "Entity");
    SpriteEntity2D* hidden = Track("hidden", Vector3(10, 0, 0));
    auto* hiddenEntity = static_cast<RenderableEntity*>(entities.Get("hidden"));
    // Clears the one bit and keeps the other flags. The cast is needed because the operators work
    // on int.
    hiddenEntity->SetRenderFlags(static_cast<uint8_t>(hiddenEntity->GetRenderFlags() &
                                                     ~RenderableEntity::RenderFlagRender));
    EXPECT_FALSE(near->GetRender()) << "hidden until the first pip update";
    PipUpdate();
    EXPECT_FALSE(far->GetRender());
    EXPECT_TRUE(near->GetRender());
    EXPECT_FALSE(plain->GetRender());
    EXPECT_FALSE(hidden->GetRender());

    EXPECT_TRUE(radar->IsPipTypeShown(1));
    // Switching a type off records the choice, and the pips follow at their next update.
    radar->ShowPipType(1, false);
    EXPECT_TRUE(near->GetRender()) << "until the next pip update";
    PipUpdate();
    EXPECT_FALSE(near->GetRender());
    // Type 7 has no pips here; it reads as not shown, and asking to show it changes nothing.
    EXPECT_FALSE(radar->IsPipTypeShown(7));
    radar->ShowPipType(7, true);
    EXPECT_FALSE(radar->IsPipTypeShown(7)) << "a type without pips is not recorded";
}

TEST_F(RadarTest, PipsMoveAtTheUpdateFrequency)
{
    SpriteEntity2D* pip = Track("mover", Vector3(0, 0, 100));
    // Ten updates a second make an interval of 0.1 s, which the expected frames 6, 12 and 18 show
    // to be six frames of Dt.
    radar->SetUpdateFrequency(10.0f);
    PipUpdate(); // the timer starts over from here
    ASSERT_TRUE(pip->GetRender());
    Entity* mover = entities.Get("mover");
    std::vector<int> moves;
    for (int frame = 1; frame <= 18; ++frame)
    {
        // The entity moves one unit in each frame, a tenth of a radar unit, so every pip update
        // changes y. In between the pip is not touched, and comparing the floats exactly is
        // enough.
        mover->SetTranslation(Vector3(0, 0, 100.0f + static_cast<float>(frame)));
        const float before = pip->GetTranslation().y;
        radar->Update(Dt);
        if (pip->GetTranslation().y != before)
            moves.push_back(frame);
    }
    EXPECT_EQ(moves, (std::vector<int>{6, 12, 18}));
}

TEST_F(RadarTest, AnEntityThatGoesIsDroppedAndItsPipHidden)
{
    SpriteEntity2D* pip = Track("leaving", Vector3(0, 0, 100));
    PipUpdate();
    ASSERT_TRUE(pip->GetRender());
    Entity* leaving = entities.Get("leaving");
    scene->RemoveChild(leaving);
    // With the scene's reference gone too, the entity is kept alive by the radar alone, as the
    // next check shows.
    entities.Release(leaving); // the creator's reference: only the radar's is left
    ASSERT_TRUE(entities.Exists("leaving"));
    // The update notices that the radar is the last holder, releases the entity and hides its pip.
    PipUpdate();
    EXPECT_FALSE(entities.Exists("leaving")) << "the radar gave back the last reference";
    EXPECT_EQ(radar->GetTrackedEntity(0), nullptr);
    EXPECT_FALSE(pip->GetRender());
    // The slot is now empty, and a further update has to pass over it without bringing the pip
    // back.
    PipUpdate();
    EXPECT_FALSE(pip->GetRender());
}

} // namespace
} // namespace velmar
