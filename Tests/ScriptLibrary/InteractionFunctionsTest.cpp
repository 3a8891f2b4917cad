// The interaction rows on real parts: a small world packed into "PakFiles"
// (a player, an NPC and a sign that carries the interaction "talk", with
// its layouts) run on the world stack frame by frame. Its script starts the
// interaction with the NPC and then with the player, reads and changes the
// pages and controls while the page windows are open, and prints one line
// each; C++ checks what scripts cannot see (the GotoPage targets, resource
// names, page flags). An abuse table holds the calls with bad handles and
// with names that name nothing, each of which must halt with its message.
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
#include "World/Interaction.h"
#include "World/InteractionContainer.h"
#include "World/Interface/LayoutContainer.h"
#include "World/Interface/WindowList.h"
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

// The definitions share one geometry and differ in the distance: the sign's 50 is far less than
// the 600 units at which the scene places it.
const char* const Definitions = R"(EntityDefinition "walker"
{
    Geometry "body"
}
EntityDefinition "statue"
{
    Geometry "body"
}
EntityDefinition "board"
{
    Geometry "body"
    InteractionDistance 50
}
)";

// Far apart, so nothing offers itself to the player on its own.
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
    NPC "Guard"
    {
        Definition "statue"
        Translation 0 0 -600
    }
    InteractionEntity "Sign"
    {
        Definition "board"
        Translation 600 0 0
        Interaction "talk"
    }
}
)";

// Builds one block of a layout file: type, quoted name, then the lines and the child blocks
// between braces. Both parts are pasted in as they are, so each must end with a newline or the
// closing brace would join its last line. Text("Ask") gives TextEntity2D "Ask", an opening brace,
// Size 40 20 and a closing brace, each on its own line.
std::string Element(const char* type, const char* name, const std::string& lines, const std::string& children = "")
{
    return std::string(type) + " \"" + name + "\"\n{\n" + lines + children + "}\n";
}

// A dialog box of fixed size 40 by 20 at the given place; the children are complete blocks, such
// as the result of Text.
std::string Box(const char* name, int x, int y, const std::string& children = "")
{
    return Element("DialogBoxEntity2D", name,
                   "Translation " + std::to_string(x) + " " + std::to_string(y) + "\nSize 40 20\n", children);
}

// A text the same size as a Box and without a translation, so inside a box it covers the whole of
// it.
std::string Text(const char* name)
{
    return Element("TextEntity2D", name, "Size 40 20\n");
}

// "Talk": an option, two slots (one holding an item), and a list of two
// items; "Side": one text.
const std::string Layouts =
    "Layout \"Talk\"\n{\n" + Box("AskBox", 0, 0, Text("Ask")) + Box("S1", 0, 40) + Box("S3", 100, 40) +
    Box("B1", 0, 100, Text("I1")) +
    Element("ListEntity2D", "Room", "Translation 200 0\nSize 100 100\nCapacity 3\n",
            Box("BB", 0, 0, Text("IB")) + Box("BC", 0, 0, Text("IC"))) +
    "}\nLayout \"Side\"\n{\n" + Text("Note") + "}\n";

// Two GotoPage commands carry the label "dup".
const char* const Talk = R"(Interaction "talk"
{
    StaticPage "Side" "Side"
    Page "Start" "Talk"
    {
        StringOption "Ask" "AskText"
        {
            GotoPage "dup" "Start"
        }
        StringSlot "S1" ""
        StringSlot "S3" ""
        StringSlotItem "I1" "" "S1"
        StringList "Room" ""
        StringListItem "IB" "" "Room"
        StringListItem "IC" "" "Room"
    }
    Page "Second" "Side"
    {
        StringOption "Note" ""
        {
            GotoPage "dup" "Start"
        }
    }
}
)";

// Each Show call prints one line, and the test expects these lines in this order, so a call added
// here needs its line there. Handles are shown as differences, where 0 means the same handle
// whatever its number. The waits let frames pass: two before the page contents are read, and one
// for the player's Interaction state to start the interaction. The texts set to "kept" show that
// the two setters give back an empty text. The second StopInteraction in a row has nothing to stop
// and must not halt the script.
const char* const TalkScript = R"(
function Main()
{
	integer talk
	integer sign
	integer guard
	integer player
	integer n
	string t
	sign := GetEntity( "Sign")
	guard := GetEntity( "Guard")
	player := GetEntity( "player")
	talk := GetEntityInteraction(sign)

	n := HasInteractionBeenUsed(talk)
	ShowInt( "HasInteractionBeenUsed before a start:", n)
	n := IsCurrentInteractionPage(talk, "Start")
	ShowInt( "IsCurrentInteractionPage of a stopped one:", n)
	SetEntityInteraction(guard, talk)
	n := GetEntityInteraction(guard) - talk
	ShowInt( "SetEntityInteraction, GetEntityInteraction less talk:", n)
	SetEntityInteraction(guard, 0)
	n := GetEntityInteraction(guard)
	ShowInt( "SetEntityInteraction of nothing:", n)

	StartInteraction(talk, sign, guard)
	n := GetPlayerControl()
	ShowInt( "with the NPC, GetPlayerControl:", n)
	n := IsInteractionActive(talk)
	ShowInt( "IsInteractionActive:", n)
	n := HasInteractionBeenUsed(talk)
	ShowInt( "HasInteractionBeenUsed:", n)
	n := IsCurrentInteractionPage(talk, "Start")
	ShowInt( "IsCurrentInteractionPage Start:", n)
	n := IsCurrentInteractionPage(talk, "start")
	ShowInt( "IsCurrentInteractionPage start:", n)
	n := GetEntityInteraction(guard) - talk
	ShowInt( "the NPC's interaction less talk:", n)
	Wait()
	Wait()
	n := IsStaticInteractionPageAcivated(talk, "Side")
	ShowInt( "IsStaticInteractionPageAcivated Side:", n)
	t := GetInteractionPageSlotItem(talk, "Start", "S1")
	ShowText( "GetInteractionPageSlotItem S1:", t)
	t := GetInteractionPageSlotItem(talk, "Start", "S3")
	ShowText( "GetInteractionPageSlotItem S3 (empty):", t)
	n := GetInteractionPageListItemCount(talk, "Start", "Room")
	ShowInt( "GetInteractionPageListItemCount Room:", n)
	t := GetInteractionPageListItem(talk, "Start", "Room", 1)
	ShowText( "GetInteractionPageListItem Room 1:", t)
	t := GetInteractionPageListItem(talk, "Start", "Room", 2)
	ShowText( "GetInteractionPageListItem Room 2:", t)
	n := IsInteractionControlSelected(talk, "Start", "Ask")
	ShowInt( "IsInteractionControlSelected Ask:", n)
	SetInteractionControlVisible(talk, "Start", "I1", 0)
	t := GetInteractionPageSlotItem(talk, "Start", "S1")
	ShowText( "S1 with its item hidden:", t)
	t := "kept"
	t := SetInteractionGotoPage(talk, "dup", "Second")
	ShowText( "SetInteractionGotoPage gives:", t)
	t := "kept"
	t := SetInteractionControlResourceName(talk, "Start", "Ask", "OtherText")
	ShowText( "SetInteractionControlResourceName gives:", t)
	SetInteractionPageEnable(talk, "Second", 0)
	RemoveStaticInteractionPage(talk, "Nope")
	n := IsStaticInteractionPageAcivated(talk, "Side")
	ShowInt( "RemoveStaticInteractionPage Nope, Side:", n)
	RemoveStaticInteractionPage(talk, "Side")
	n := IsStaticInteractionPageAcivated(talk, "Side")
	ShowInt( "RemoveStaticInteractionPage Side:", n)
	UpdateInteraction(talk)
	StopInteraction()
	n := IsInteractionActive(talk)
	ShowInt( "StopInteraction, IsInteractionActive:", n)
	n := GetPlayerControl()
	ShowInt( "GetPlayerControl after the stop:", n)
	StopInteraction()
	SetInteractionUsed(talk, 0)
	n := HasInteractionBeenUsed(talk)
	ShowInt( "SetInteractionUsed 0:", n)

	StartInteraction(talk, sign, player)
	t := GetEntityFSMState(player)
	ShowText( "with the player, the player is in:", t)
	n := GetPlayerControl()
	ShowInt( "with the player, GetPlayerControl:", n)
	n := GetInteractionEntity(player) - sign
	ShowInt( "the player's partner less Sign:", n)
	Wait()
	n := IsInteractionActive(talk)
	ShowInt( "the Interaction state started it:", n)
	StopInteraction()
	t := GetEntityFSMState(player)
	ShowText( "StopInteraction, the player is in:", t)
}
)";

// Queries of names that name nothing on the interaction.
const char* const QueriesSource = R"(function Queries()
{
	integer n
	string t
	string line := ""
	n := IsInteractionControlSelected(talk, "Nope", "Ask")
	AppendString(line, n)
	n := IsInteractionControlSelected(talk, "Start", "Nope")
	AppendString(line, n)
	n := GetInteractionPageListItemCount(talk, "Start", "Room")
	AppendString(line, n)
	n := GetInteractionPageListItemCount(talk, "Start", "Nope")
	AppendString(line, n)
	t := GetInteractionPageListItem(talk, "Start", "Room", -1)
	AppendString(line, t)
	t := GetInteractionPageSlotItem(talk, "Nope", "S1")
	AppendString(line, t)
	n := IsStaticInteractionPageAcivated(talk, "Side")
	AppendString(line, n)
	RemoveStaticInteractionPage(talk, "Side")
	StopInteraction()
	AppendString(line, "|")
	Print(line)
}
)";

// Abuse cases run on the world's entities, so their handles are globals.
const test::AbuseCase AbuseCases[] = {
    {"ActiveOfHandleZero", "n := IsInteractionActive(0)", "Invalid resource ID"},
    {"ActiveOfAnEntity", "n := IsInteractionActive(sign)", "Resource is not of the correct type"},
    {"StartWithARenderable", "StartInteraction(talk, sign, floor)", "Resource is not of the correct type"},
    {"StartOfNothing", "StartInteraction(0, sign, guard)", "Invalid resource ID"},
    {"EnableAMissingPage", "SetInteractionPageEnable(talk, \"Nope\", 1)",
     "SetInteractionPageEnable: interaction talk has no page Nope"},
    {"ShowAMissingControl", "SetInteractionControlVisible(talk, \"Start\", \"Nope\", 1)",
     "SetInteractionControlVisible: page Start of interaction talk has no control Nope"},
    {"ShowOnAMissingPage", "SetInteractionControlVisible(talk, \"start\", \"Ask\", 1)",
     "SetInteractionControlVisible: interaction talk has no page start"},
    {"RenameAMissingControl", "t := SetInteractionControlResourceName(talk, \"Start\", \"ask\", \"x\")",
     "SetInteractionControlResourceName: page Start of interaction talk has no control ask"},
    {"RetargetAMissingLabel", "t := SetInteractionGotoPage(talk, \"none\", \"Start\")",
     "SetInteractionGotoPage: interaction talk has no GotoPage labelled none"},
    {"BindAnInteractionToARenderable", "SetEntityInteraction(floor, talk)", "Resource is not of the correct type"},
};

// Runs the packed world with real layout and interaction containers. The test of the whole script
// uses it directly; the abuse tests derive from it and add the handles their scripts name.
class InteractionWorld : public test::StackedSceneFixture
{
protected:
    void SetUp() override
    {
        // The pack is written before the parts start, so its files are there as soon as a part
        // looks for one.
        WritePack();
        StartParts();
        Interaction::RegisterScriptVariables();
        Global("playerInIdleState").SetInt(VariableType::Int, 1);
        services.frameLimit = 1000;
        // The device state is shared by the whole process; emptying it keeps a key or button left
        // down by an earlier test away from the player and the page windows.
        InputDeviceState::Get().Clear();
        input.Initialise();
    }

    // A test that fails halfway can leave an interaction running with its page windows open. It is
    // stopped first, while the entities it was started with still exist, and the base class takes
    // the world down afterwards.
    void TearDown() override
    {
        if (interactions != nullptr)
        {
            interactions->StopAll();
        }
        test::StackedSceneFixture::TearDown();
    }

    // The world file names its parts without folder or extension, so "talk" stands for both
    // ZelScripts/talk.zelscript and Interactions/talk.txt. Definitions and layouts are listed
    // before the interaction and the scene that refer to them. The abuse script is packed but not
    // listed in the world, because its functions use globals that exist only once the abuse
    // fixture has made them. ShowFunctions is put in front of the main script, which calls ShowInt
    // and ShowText without defining them.
    void WritePack()
    {
        WriteFloorAndBody();
        Pack({
            {"Worlds/w.txt", Bytes("ZelScript \"talk\"\nMainFunction \"Main\"\nDefinition \"defs\"\n"
                                   "Layout \"pages\"\nInteraction \"talk\"\nSceneGraph \"scene\"\n")},
            {"ZelScripts/talk.zelscript", Bytes(std::string(test::ShowFunctions) + TalkScript)},
            {"ZelScripts/abuse.zelscript",
             Bytes(test::AbuseSource(AbuseCases, "integer n\n\tstring t\n\t") + QueriesSource)},
            {"Definitions/defs.txt", Bytes(Definitions)},
            {"SceneGraphs/scene.txt", Bytes(Scene)},
            {"Layouts/pages.txt", Bytes(Layouts)},
            {"Interactions/talk.txt", Bytes(Talk)},
        });
    }

    std::unique_ptr<LayoutContainer> layouts = std::make_unique<LayoutContainer>();
    // Declared after the layouts and therefore destroyed before them, so the interactions, whose
    // pages name layouts, do not outlive them.
    std::unique_ptr<InteractionContainer> interactions = std::make_unique<InteractionContainer>();
};

TEST_F(InteractionWorld, ThePackedWorldsScriptRunsTheInteractionWithTheNPCAndThePlayer)
{
    // List items count from 0: Room holds IB and IC, so item 1 is IC and item 2 is past the end
    // and gives an empty text. Page names are compared with case, so "start" is not the current
    // page. Hiding I1 makes its slot S1 read as empty. Started with the NPC, the interaction is
    // active at once and takes control from the player; started with the player, control stays at
    // 1 and the player goes through its Interaction state and back to Idle.
    EXPECT_EQ(RunOnStack({"Error: "}, 100), (std::vector<std::string>{
                  "| HasInteractionBeenUsed before a start: 0",
                  "| IsCurrentInteractionPage of a stopped one: 0",
                  "| SetEntityInteraction, GetEntityInteraction less talk: 0",
                  "| SetEntityInteraction of nothing: 0",
                  "| with the NPC, GetPlayerControl: 0",
                  "| IsInteractionActive: 1",
                  "| HasInteractionBeenUsed: 1",
                  "| IsCurrentInteractionPage Start: 1",
                  "| IsCurrentInteractionPage start: 0",
                  "| the NPC's interaction less talk: 0",
                  "| IsStaticInteractionPageAcivated Side: 1",
                  "| GetInteractionPageSlotItem S1: I1",
                  "| GetInteractionPageSlotItem S3 (empty): ",
                  "| GetInteractionPageListItemCount Room: 2",
                  "| GetInteractionPageListItem Room 1: IC",
                  "| GetInteractionPageListItem Room 2: ",
                  "| IsInteractionControlSelected Ask: 0",
                  "| S1 with its item hidden: ",
                  "| SetInteractionGotoPage gives: ",
                  "| SetInteractionControlResourceName gives: ",
                  "| RemoveStaticInteractionPage Nope, Side: 1",
                  "| RemoveStaticInteractionPage Side: 0",
                  "| StopInteraction, IsInteractionActive: 0",
                  "| GetPlayerControl after the stop: 1",
                  "| SetInteractionUsed 0: 0",
                  "| with the player, the player is in: Interaction",
                  "| with the player, GetPlayerControl: 1",
                  "| the player's partner less Sign: 0",
                  "| the Interaction state started it: 1",
                  "| StopInteraction, the player is in: Idle",
              }));

    // Stopping an interaction neither removes it from its container nor restores its pages, so the
    // script's changes can still be examined after the run.
    Interaction* talk = interactions->Get("talk");
    ASSERT_NE(talk, nullptr);
    // Only the first GotoPage labelled "dup" was retargeted.
    const PageControl* ask = talk->GetPage("Start")->GetControl("Ask");
    // The control is still found as "Ask": renaming the resource replaces "AskText" and leaves the
    // control's own name alone.
    EXPECT_EQ(ask->resourceName, String("OtherText"));
    // The commands are held by pointer, so it is checked before the next line reads through it.
    ASSERT_NE(ask->commands, nullptr);
    // The field first holds the target page and not the label: it was "Start" in the file and is
    // "Second" after the call.
    EXPECT_EQ(ask->commands->commands[0].first, String("Second"));
    EXPECT_EQ(talk->GetPage("Second")->GetControl("Note")->commands->commands[0].first, String("Start"));
    // SetInteractionPageEnable was called for "Second" alone, so "Start" must still be enabled.
    EXPECT_FALSE(talk->GetPage("Second")->enabled);
    EXPECT_TRUE(talk->GetPage("Start")->enabled);
    EXPECT_FALSE(talk->IsRunning());
}

// Queries with names that name nothing give 0 or the empty text, and no
// halt; the other rows halt with their messages.
class InteractionAbuse : public InteractionWorld
{
protected:
    // Makes the world's handles known to the abuse script as globals. This has to happen before a
    // test body loads that script, since its functions use sign, guard, floor and talk without
    // declaring them.
    void SetUp() override
    {
        InteractionWorld::SetUp();
        // The log's length before loading, so that a failure message shows only what the loading
        // itself wrote.
        const size_t before = LogText().size();
        ASSERT_TRUE(PushWorld()) << LogText().substr(before);
        for (const char* name : {"Sign", "Guard", "floor"})
        {
            Entity* entity = entities->Get(name);
            // A fatal failure in SetUp also keeps the test body from running, so no row is tried
            // with a missing handle.
            ASSERT_NE(entity, nullptr) << name;
            // Entity names and global names differ in case, so the first letter picks the global:
            // f gives floor, S gives sign and anything else guard. A further entity needs a branch
            // of its own, or it would overwrite guard.
            Global(name[0] == 'f' ? "floor" : (name[0] == 'S' ? "sign" : "guard"))
                .SetInt(VariableType::Int, entity->GetHandle());
        }
        Global("talk").SetInt(VariableType::Int, interactions->Get("talk")->GetHandle());
    }
};

// Each row becomes a test of its own with a freshly loaded world, so a halt or a changed page in
// one row cannot influence the next.
class InteractionAbuseRows : public InteractionAbuse, public testing::WithParamInterface<test::AbuseCase>
{
};

TEST_P(InteractionAbuseRows, HaltWithTheirMessage)
{
    // The row supplies both the function to call and the message that its halt must log.
    RunAbuseRow("ZelScripts/abuse.zelscript", GetParam());
}

// The row's function name also becomes the test's name, so it must be unique in the table and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Interaction, InteractionAbuseRows, testing::ValuesIn(AbuseCases),
                         [](const testing::TestParamInfo<test::AbuseCase>& param) { return param.param.function; });

TEST_F(InteractionAbuse, QueriesOfMissingNamesGiveZeroOrEmptyAndStopWithoutOneDoesNothing)
{
    // The function joins all its answers into one line, so a halt at any query would leave that
    // line unprinted.
    const std::string logged = RunOneFrame("ZelScripts/abuse.zelscript", "Queries");
    // Before any start no page window exists: the list is bound to nothing.
    EXPECT_THAT(logged, testing::StartsWith("00000|\r\n"));
}

} // namespace
} // namespace velmar
