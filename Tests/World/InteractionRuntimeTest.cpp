// Interactions running headless: the start list's commands, navigation
// forward and back with the keys and the buttons, static and popup pages,
// Page... changes undone when their page comes back, Function commands on
// entity 1, stopping, names that content gets wrong, page windows built from
// layouts, and dragging slot and list items with the mouse set at the
// entities' seam. Each test loads a small interaction file beside a layout
// file and runs frames as the world does: the window list, then the
// interaction.
#include "World/Interaction.h"

#include "Foundation/QuitOnEscape.h"
#include "Foundation/StringContainer.h"
#include "Script/ZelScriptTestFixture.h"
#include "World/CharacterTestScene.h"
#include "World/EntityContainer.h"
#include "World/FSM.h"
#include "World/InteractionContainer.h"
#include "World/InteractionEntity.h"
#include "World/Interface/DialogBoxEntity2D.h"
#include "World/Interface/Entity2DContainer.h"
#include "World/Interface/Entity2DMouse.h"
#include "World/Interface/LayoutContainer.h"
#include "World/Interface/ListEntity2D.h"
#include "World/Interface/TextEntity2D.h"
#include "World/Interface/WindowEntity2D.h"
#include "World/Interface/WindowList.h"
#include "World/Player.h"
#include "World/PlayerStates.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace velmar
{
namespace
{

using test::WriteTextFile;

// Settle runs ten of these frames, about 0.167 seconds in total, and relies on that outlasting the
// page fades.
constexpr float Dt = 1.0f / 60.0f;
// The key codes here are used as indices into Keyboard::pressed, where Press sets the entry to 1
// for a single frame.
constexpr int EscapeKey = 0x01;
constexpr int BackspaceKey = 0x0E;
constexpr int SpaceKey = 0x39;

// These live outside the fixture because a native is installed as a plain function pointer and has
// no fixture to write to. They outlive each test, so the fixture constructor sets them back to
// zero.
int counted = 0;
int countedOwner = 0;

// Leaves two traces for the tests: how often the script function ran, and the handle that the
// script variable "this" held on the last call. Comparing that handle with an entity's own shows
// on whose behalf the command ran.
void CountNative(ZelScriptProcessor&)
{
    ++counted;
    countedOwner = VariableContainer::GetInstance()->Get("this")->GetNumber();
}

// Stops the running interaction from inside one of its own Function commands, so the walk through
// the command list has to notice that the interaction ended under it.
void StopNative(ZelScriptProcessor&)
{
    Interaction::GetCurrent()->Stop(false);
}

// One layout element: its class, name, property lines and children.
std::string Element(const char* type, const char* name, const std::string& lines, const std::string& children = "")
{
    // Children are written after the property lines and inside the same braces, so passing one
    // Element result as the children of another nests the two.
    return std::string(type) + " \"" + name + "\"\n{\n" + lines + children + "}\n";
}

// The default size of 40 by 20 matters to the drag tests, which choose their mouse points from it:
// a box with Translation 100 0 is the target when the mouse is put at 125, 10.
std::string Box(const char* name, int x, int y, const std::string& children = "", int w = 40, int h = 20)
{
    return Element("DialogBoxEntity2D", name,
                   "Translation " + std::to_string(x) + " " + std::to_string(y) + "\nSize " + std::to_string(w) + " " +
                       std::to_string(h) + "\n",
                   children);
}

std::string Text(const char* name, int x = 0, int y = 0)
{
    return Element("TextEntity2D", name,
                   "Translation " + std::to_string(x) + " " + std::to_string(y) + "\nSize 40 20\n");
}

// "Talk": a title, an option box with its text, the four buttons, an
// optional element and an element no control names.
const std::string TalkLayout = "Layout \"Talk\"\n{\n" + Text("Title", 0, 0) + Box("AskBox", 0, 40, Text("Ask")) +
                               Box("PopBox", 0, 80, Text("Pop")) + Box("Next", 100, 0) + Box("Back", 100, 40) +
                               Box("Close", 100, 80) + Box("Stop", 100, 120) +
                               Element("TextEntity2D", "Maybe", "Optional\n") + Text("Loose", 200, 200) + "}\n";

// Holds two entities, the containers an interaction looks things up in, and fake mouse and
// keyboard input. A test calls Start with a command block, drives it with Press or Click, and then
// reads pages, windows and entities. The page, window and entity names depend on the interaction
// being called "talk", which Start and Find both hard-code.
class InteractionRuntimeTest : public test::ZelScriptTestFixture
{
protected:
    InteractionRuntimeTest()
    {
        Interaction::RegisterScriptVariables();
        // Entity2D keeps this pointer statically, beyond the life of the fixture that owns the
        // mouse, so the destructor has to set it back to null.
        Entity2D::SetMouse(&mouse);
        // Starts from true so that a test can see the interaction turn the setting off while its
        // pages are open and put it back on stopping. With false as the start value neither change
        // would show.
        SetQuitOnEscape(true);
        // The cast holds because the class name passed to Create is "InteractionEntity"; the two
        // have to be changed together.
        first = static_cast<InteractionEntity*>(entities3D.Create("npc", "InteractionEntity"));
        second = entities3D.Create("visitor", "Entity");
        first->Initialise();
        // Builds a script function whose body calls the native and returns, and installs it under
        // the name that the Function "Count" command uses. StopIt is made the same way below.
        test::ZelScriptAssembler count;
        count.Call(MakeNative("CountNative", &CountNative)).Return();
        count.Install(MakeFunction("Count"));
        test::ZelScriptAssembler stop;
        stop.Call(MakeNative("StopNative", &StopNative)).Return();
        stop.Install(MakeFunction("StopIt"));
        counted = 0;
        countedOwner = 0;
    }

    ~InteractionRuntimeTest() override
    {
        // This has to happen in the destructor body, while the windows, layouts and entities that
        // a running interaction uses are still there. The members are destroyed only after the
        // body ends.
        interactions.StopAll();
        Entity2D::SetMouse(nullptr);
        SetQuitOnEscape(false);
    }

    // Loads "talk" with the given start block beside the layouts and starts
    // it between the two entities.
    Interaction& Start(const std::string& block, const std::string& layoutText = TalkLayout, const char* page = "")
    {
        // The file names are fixed, so a second Start in one test overwrites both files. Such a
        // test first releases the loaded interaction and layout, as their names would otherwise be
        // taken from the earlier load.
        WriteTextFile("Layouts/pages.txt", layoutText);
        EXPECT_TRUE(layouts.Load("pages")) << NewLog();
        WriteTextFile("Interactions/talk.txt", "Interaction \"talk\"\n{\n" + block + "}\n");
        EXPECT_TRUE(interactions.Load("talk")) << NewLog();
        Interaction* interaction = interactions.Get("talk");
        // The result is true even when the commands lead to no page and the interaction has
        // stopped again by the time Start returns or settles. Tests of that outcome must ask
        // IsRunning instead.
        EXPECT_TRUE(interaction->Start(first, second, page));
        Settle();
        return *interaction;
    }

    Keyboard& Keys() { return *input.GetKeyboard(); }

    // Runs one frame in a fixed order: windows first, then the current interaction, then the input
    // reset. leftPressed and the pressed keys therefore last one frame, while leftHeld stays as
    // the test set it, which is what keeps a drag going.
    void Frame()
    {
        windows.Update(Dt);
        // Asked afresh in each frame because a key, a button or a command may have stopped the
        // interaction in the frame before, after which GetCurrent returns null.
        if (Interaction* current = Interaction::GetCurrent())
        {
            EXPECT_TRUE(current->Update(Dt));
        }
        // Cleared after both updates, so each of them saw the press once. Left set, a single press
        // would count again in the next frame and could walk on by another page.
        mouse.leftPressed = false;
        for (uint8_t& key : Keys().pressed)
            key = 0;
    }

    // Long enough for every fade to end.
    void Settle()
    {
        for (int i = 0; i < 10; ++i)
            Frame();
    }

    // The first frame delivers the key and clears it; the ten that follow let the new page fade
    // in, so that the next Press or Click meets a page that takes input.
    void Press(int code)
    {
        Keys().pressed[code] = 1;
        Frame();
        Settle();
    }

    // Entities of a page carry the interaction, page and element in their name: Find("B", "Next")
    // looks up "I:talk,P:B,Next". The result is null when the page isn't open or the element was
    // not built.
    Entity2D* Find(const std::string& page, const std::string& element)
    {
        return entities2D.Get(String(("I:talk,P:" + page + "," + element).c_str()));
    }

    // Aims at the middle of the entity's bounds: a box reaching from 100 to 140 and from 0 to 20
    // puts the mouse at 120, 10. The bounds are read at the time of the call, so an entity that
    // has moved is still hit.
    void MoveTo(Entity2D& entity)
    {
        const AABB2& box = entity.GetBounds();
        mouse.x = (box.minX + box.maxX) * 0.5f;
        mouse.y = (box.minY + box.maxY) * 0.5f;
    }

    void Click(Entity2D* entity)
    {
        // A failed ASSERT returns from Click alone, not from the calling test, which carries on
        // and reports its own expectations as well.
        ASSERT_NE(entity, nullptr);
        MoveTo(*entity);
        // A click takes two steps: one frame with the button newly pressed and held, then the
        // release, which the first frame of Settle sees.
        mouse.leftHeld = true;
        mouse.leftPressed = true;
        Frame();
        mouse.leftHeld = false;
        Settle();
    }

    // Folds "stopped" and "running without a page" into the empty string, so one comparison covers
    // both. IsRunning comes first, and the page's name is read only when there is a page.
    std::string CurrentPage(const Interaction& interaction) const
    {
        InteractionPage* page = interaction.GetCurrentPage();
        return interaction.IsRunning() && page != nullptr ? page->name.GetText() : "";
    }

    static std::string TextOf(Entity2D* entity)
    {
        if (entity == nullptr)
            return "<none>";
        std::string narrow;
        const WideString& text = static_cast<TextEntity2D*>(entity)->GetText();
        // Keeps the low byte of each UTF-16 unit, which is exact for the plain ASCII texts
        // compared here but would garble anything beyond them.
        for (const char16_t* unit = text.Begin(); unit != text.End(); ++unit)
            narrow += static_cast<char>(*unit);
        return narrow;
    }

    // The declaration order counts, as members are destroyed in reverse: layouts and windows go
    // before entities2D, interactions before entities3D, and the mouse last of these.
    Entity2DMouse mouse;
    EntityContainer entities3D;
    InteractionContainer interactions;
    Entity2DContainer entities2D;
    WindowList windows;
    LayoutContainer layouts;
    StringContainer strings;
    test::HeldKeysInput input;
    InteractionEntity* first = nullptr;
    Entity* second = nullptr;
};

// One row is a start block and its expected outcome. An empty page stands for an interaction that
// isn't running, which the test checks separately from the page name.
struct StartCase
{
    const char* name;
    const char* block;
    const char* page;   // the current page afterwards; "" stopped
    const char* logged; // a line the start writes, or null
};

// The fixture isn't built on testing::TestWithParam, so the row type is mixed in through
// WithParamInterface.
class InteractionStart : public InteractionRuntimeTest, public testing::WithParamInterface<StartCase>
{
};

TEST_P(InteractionStart, OpensThePageItsCommandsLeadTo)
{
    // Start has already run ten frames on return, so a page that was going to open has opened and
    // a start that fails has stopped.
    const Interaction& interaction = Start(GetParam().block);
    EXPECT_EQ(CurrentPage(interaction), GetParam().page) << NewLog();
    // The first character decides: for "B" the interaction must be running, for "" it must not.
    EXPECT_EQ(interaction.IsRunning(), GetParam().page[0] != '\0');
    if (GetParam().logged != nullptr)
    {
        EXPECT_NE(NewLog().find(GetParam().logged), std::string::npos) << NewLog();
    }
}

// The rows pair mistakes that end the interaction with mistakes that are passed over: a page whose
// layout is missing stops it, while a missing control or goto target is logged and the walk goes
// on to page A. Several rows also name a page before the line that declares it, so names have to
// be resolved against the whole list and not just the part already walked.
const StartCase StartCases[] = {
    {"DisabledPageIsPassedOver", "DisablePage \"A\"\nPage \"A\" \"Talk\"\nPage \"B\" \"Talk\"\n", "B", nullptr},
    {"EmptyStartList", "", "", "Warning: Interaction::Start(), Interaction talk has no commands\r\n"},
    {"EnablePageBeforeItsPage", "EnablePage \"A\"\nPage \"A\" \"Talk\"\n", "A", nullptr},
    {"ReturnAtTheStartStops", "Return\nPage \"A\" \"Talk\"\n", "", nullptr},
    {"GotoPageAtTheStart", "GotoPage \"go\" \"B\"\nPage \"A\" \"Talk\"\nPage \"B\" \"Talk\"\n", "B", nullptr},
    {"GotoAMissingPageIsSkipped", "GotoPage \"go\" \"Nowhere\"\nPage \"A\" \"Talk\"\n", "A",
     "Warning: Interaction::GotoPage(), the page Nowhere does not exist in Interaction talk\r\n"},
    {"MissingLayoutStops", "Page \"A\" \"Nowhere\"\n", "",
     "Warning: Interaction::CreatePageWindow(), the Layout Nowhere of page A in Interaction talk does not exist\r\n"},
    {"MissingControlIsSkipped", "DisableControl \"A\" \"None\"\nDisableControl \"Nope\" \"Ask\"\nPage \"A\" \"Talk\"\n",
     "A", "Warning: Interaction::SetControl(), the control None does not exist on page A of Interaction talk\r\n"},
};

// The generated name becomes part of the test name, so a row's name has to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Interactions, InteractionStart, testing::ValuesIn(StartCases),
                         [](const testing::TestParamInfo<StartCase>& row) { return std::string(row.param.name); });

// Calls the interaction's Start directly because the fixture's version runs frames afterwards.
// Here the page is read with no frame in between, which shows that a named page opens within the
// call itself. The second Start hits a running interaction, returns true and still leaves it
// stopped.
TEST_F(InteractionRuntimeTest, ANamedStartPageOpensAtOnceAndAMissingOneStops)
{
    WriteTextFile("Layouts/pages.txt", TalkLayout);
    ASSERT_TRUE(layouts.Load("pages"));
    WriteTextFile("Interactions/talk.txt", "Interaction \"talk\"\n{\nPage \"A\" \"Talk\"\nPage \"B\" \"Talk\"\n}\n");
    ASSERT_TRUE(interactions.Load("talk"));
    Interaction& interaction = *interactions.Get("talk");
    EXPECT_TRUE(interaction.Start(first, second, "B"));
    EXPECT_EQ(CurrentPage(interaction), "B");
    EXPECT_TRUE(interaction.Start(first, second, "Nowhere"));
    EXPECT_FALSE(interaction.IsRunning());
    EXPECT_NE(NewLog().find("the page Nowhere does not exist"), std::string::npos);
}

TEST_F(InteractionRuntimeTest, FunctionCommandsRunOnEntityOneUntilOneStopsTheInteraction)
{
    const Interaction& onlyFunctions = Start("Function \"Count\"\nFunction \"Count\"\n");
    EXPECT_EQ(counted, 2);
    EXPECT_EQ(countedOwner, first->GetHandle());
    EXPECT_FALSE(onlyFunctions.IsRunning()) << "a list that opens no page stops";

    counted = 0;
    // Both names are about to be loaded again with new content, so the old interaction and layout
    // go first. The reference onlyFunctions must not be used from here on.
    interactions.Release(interactions.Get("talk"));
    layouts.Release(layouts.Get("Talk"));
    // The first Count brings the counter to 1 and StopIt ends the interaction, so neither the
    // second Count nor page A is reached. Had the walk continued, the counter would be 2 and a
    // window would be open.
    const Interaction& stopped = Start("Function \"Count\"\nFunction \"StopIt\"\nFunction \"Count\"\nPage \"A\" \"Talk\"\n");
    EXPECT_EQ(counted, 1) << "the walk ends with the interaction";
    EXPECT_FALSE(stopped.IsRunning());
    EXPECT_EQ(windows.GetWindowCount(), 0);
}

// Count sits between A and B, which makes the replay visible. Space on A runs it and opens B,
// giving 1; Next on B finds nothing but C. Going back from C walks from the start of the list up
// to B and so runs Count again, giving 2.
TEST_F(InteractionRuntimeTest, NextAndBackWalkThePagesAndBackFromTheFirstStops)
{
    const std::string buttons = "{\nNextButton \"Next\" \"\"\nBackButton \"Back\" \"\"\n}\n";
    Interaction& interaction = Start("Page \"A\" \"Talk\"\n" + buttons + "Function \"Count\"\nPage \"B\" \"Talk\"\n" +
                                     buttons + "Page \"C\" \"Talk\"\n" + buttons);
    ASSERT_EQ(CurrentPage(interaction), "A");
    EXPECT_TRUE(interaction.IsNextEnabled());
    EXPECT_TRUE(interaction.IsBackEnabled());

    Press(SpaceKey);
    EXPECT_EQ(CurrentPage(interaction), "B");
    EXPECT_EQ(counted, 1) << "the commands between the pages run on the way";
    Click(Find("B", "Next"));
    EXPECT_EQ(CurrentPage(interaction), "C");
    EXPECT_EQ(interaction.GetPageDepth(), 1) << "Next replaces the page";

    Keys().shift = true;
    Press(BackspaceKey);
    EXPECT_EQ(CurrentPage(interaction), "C") << "Shift+Backspace does nothing";
    Keys().shift = false;
    Press(BackspaceKey);
    EXPECT_EQ(CurrentPage(interaction), "B");
    EXPECT_EQ(counted, 2) << "going back replays the commands before the previous page";
    Click(Find("B", "Back"));
    EXPECT_EQ(CurrentPage(interaction), "A");
    Press(BackspaceKey);
    EXPECT_FALSE(interaction.IsRunning()) << "nothing before the first page";
    Settle();
    EXPECT_EQ(windows.GetWindowCount(), 0);
}

// Space on A walks past A's own block to GotoPage "again", which leads to A once more. Page B is
// nested in an option that isn't chosen here, so it can be reached only by a goto.
TEST_F(InteractionRuntimeTest, GotoPageKeepsStaticPagesAndBackPastAStaticPageRemovesIt)
{
    Interaction& interaction = Start("StaticPage \"S\" \"Talk\"\nPage \"A\" \"Talk\"\n{\nNextButton \"Next\" \"\"\n"
                                     "BackButton \"Back\" \"\"\nStringOption \"Ask\" \"\"\n{\nPage \"B\" \"Talk\"\n{\nNextButton \"Next\" \"\"\n}\n}"
                                     "\n}\nGotoPage \"again\" \"A\"\n");
    ASSERT_EQ(CurrentPage(interaction), "A");
    EXPECT_TRUE(interaction.IsStaticPageActivated("S"));
    // Kept just for comparing addresses; the window it points to may be gone after the next key,
    // so it must not be dereferenced.
    WindowEntity2D* firstWindow = interaction.GetCurrentWindow();

    Press(SpaceKey);
    EXPECT_EQ(CurrentPage(interaction), "A");
    EXPECT_NE(interaction.GetCurrentWindow(), firstWindow) << "the page is built again";
    EXPECT_EQ(interaction.GetPageDepth(), 1);
    EXPECT_EQ(interaction.GetStaticPageCount(), 1);

    // Redirects the loaded command from A to B, so the same key now leads to the nested page
    // without a second interaction file.
    interaction.FindGotoPage("again")->first = "B";
    Press(SpaceKey);
    EXPECT_EQ(CurrentPage(interaction), "B");
    EXPECT_EQ(interaction.GetStaticPageCount(), 1) << "GotoPage leaves static pages open";

    // Back from A, started afresh, passes the static page before it: that
    // page goes at once, and with no page before A the interaction stops.
    EXPECT_TRUE(interaction.Start(first, second, ""));
    Settle();
    ASSERT_EQ(CurrentPage(interaction), "A");
    EXPECT_EQ(interaction.GetStaticPageCount(), 1);
    Press(BackspaceKey);
    EXPECT_EQ(interaction.GetStaticPageCount(), 0);
    EXPECT_FALSE(interaction.IsRunning());
}

// Both options of A open a page above it after changing A's Ask control: one removes it twice and
// opens the full page Q, the other disables it and opens the popup P. The two routes show what
// differs, whether A stays in view, and what is shared: A takes no input meanwhile and gets its
// old state back.
TEST_F(InteractionRuntimeTest, APageOverTheCurrentOneHidesItAndItsChangesAreUndoneWhenItReturns)
{
    Interaction& interaction = Start(
        "Page \"A\" \"Talk\"\n{\nString \"Title\" \"\"\nStringOption \"Ask\" \"\"\n{\nPageRemoveControl \"A\" \"Ask\"\n"
        "PageRemoveControl \"A\" \"Ask\"\nPage \"Q\" \"Talk\"\n{\nCloseButton \"Close\" \"\"\n}\n}\n"
        "StringOption \"Pop\" \"\"\n{\nPageDisableControl \"A\" \"Ask\"\nPopupPage \"P\" \"Talk\"\n{\n"
        "CloseButton \"Close\" \"\"\n}\n}\n}\n");
    ASSERT_EQ(CurrentPage(interaction), "A");
    WindowEntity2D* below = interaction.GetCurrentWindow();
    EXPECT_FALSE(interaction.IsCloseEnabled()) << "A has no close button";

    // The option names the text "Ask", yet the click goes to the box around it, and it is also the
    // box that stops rendering. An option's text therefore acts through its parent box.
    Click(Find("A", "AskBox"));
    ASSERT_EQ(CurrentPage(interaction), "Q");
    EXPECT_EQ(interaction.GetPageDepth(), 2);
    EXPECT_FALSE(Find("A", "AskBox")->GetRender());
    EXPECT_FALSE(below->IsShown()) << "a page over it hides it";
    EXPECT_FALSE(below->IsInteractive());
    EXPECT_TRUE(interaction.IsCloseEnabled());

    // The fixture set this to true, so false can only come from the interaction having taken
    // Escape over.
    EXPECT_FALSE(GetQuitOnEscape()) << "Escape belongs to the pages";
    Press(EscapeKey);
    EXPECT_EQ(CurrentPage(interaction), "A");
    // The second removal found the control already hidden. Undoing just that one, or undoing the
    // two in the wrong order, would leave the box hidden.
    EXPECT_TRUE(Find("A", "AskBox")->GetRender()) << "removed twice, restored to before both";
    EXPECT_TRUE(below->IsShown());
    EXPECT_TRUE(below->IsInteractive());
    EXPECT_FALSE(interaction.IsCloseEnabled());

    Click(Find("A", "PopBox"));
    ASSERT_EQ(CurrentPage(interaction), "P");
    EXPECT_TRUE(below->IsShown()) << "a popup leaves it in view";
    EXPECT_FALSE(below->IsInteractive());
    EXPECT_FALSE(static_cast<DialogBoxEntity2D*>(Find("A", "AskBox"))->IsEnabled());
    Click(Find("P", "Close"));
    EXPECT_EQ(CurrentPage(interaction), "A");
    EXPECT_TRUE(static_cast<DialogBoxEntity2D*>(Find("A", "AskBox"))->IsEnabled());
    // The undo has to reach the page's control record as well as the box on screen, or the two
    // would disagree about whether the option can be chosen.
    EXPECT_TRUE(interaction.GetPage("A")->GetControl("Ask")->enabled);
}

// A window's name is made from the interaction and page, so choosing an option that opens A again
// from A asks for a name already in use. The attempt is logged, and A must not end up hidden or
// without input as though a page had opened over it.
TEST_F(InteractionRuntimeTest, APageWhoseWindowIsOpenAlreadyLeavesTheCurrentPageInCharge)
{
    Interaction& interaction = Start("Page \"A\" \"Talk\"\n{\nStringOption \"Ask\" \"\"\n{\nPage \"A\" \"Talk\"\n}\n}\n");
    WindowEntity2D* window = interaction.GetCurrentWindow();
    Click(Find("A", "AskBox"));
    EXPECT_EQ(interaction.GetCurrentWindow(), window);
    EXPECT_EQ(interaction.GetPageDepth(), 1);
    EXPECT_TRUE(window->IsShown());
    EXPECT_TRUE(window->IsInteractive());
    EXPECT_NE(NewLog().find("the window I:talk,P:A,_Window is still open\r\n"), std::string::npos) << NewLog();
}

TEST_F(InteractionRuntimeTest, TheWalkGoesOnOnceTheInventoryIsClosed)
{
    Interaction& interaction =
        Start("Page \"A\" \"Talk\"\n{\nStringOption \"Ask\" \"\"\n{\nOpenInventory\n{\nObjects\n}\n}\n}\n"
              "Page \"B\" \"Talk\"\n");
    // The click is written out because Click settles for ten frames, by which time the pending
    // state would be over. One frame reaches OpenInventory and holds the walk there; the next
    // finds no inventory open, leaves the option's block and goes on to page B.
    MoveTo(*Find("A", "AskBox"));
    mouse.leftHeld = true;
    mouse.leftPressed = true;
    Frame();
    EXPECT_TRUE(interaction.IsInventoryPending());
    EXPECT_EQ(CurrentPage(interaction), "A");
    mouse.leftHeld = false;
    Frame();
    EXPECT_FALSE(interaction.IsInventoryPending()) << "no player, so no inventory stays open";
    EXPECT_EQ(CurrentPage(interaction), "B");
}

TEST_F(InteractionRuntimeTest, StopFirstOnEscapeLetsBothEntitiesGoAndReturnsThemToIdle)
{
    // Counted before Start so the checks can show one reference taken by a running interaction and
    // returned on stopping. Starting twice must give +1 and not +2.
    const int32_t firstRefs = first->GetReferenceCount();
    const int32_t secondRefs = second->GetReferenceCount();
    Interaction& interaction = Start("Page \"A\" \"Talk\"\n{\nStopButton \"Stop\" \"\"\nCloseButton \"Close\" \"\"\n}\n");
    // Started again while running: stopped first, so nothing is held twice.
    EXPECT_TRUE(interaction.Start(first, second, ""));
    Settle();
    EXPECT_EQ(interaction.GetPageDepth(), 1);
    EXPECT_EQ(first->GetReferenceCount(), firstRefs + 1);
    EXPECT_EQ(Interaction::GetCurrent(), &interaction);
    EXPECT_EQ(Interaction::CurrentEntity1Handle(), first->GetHandle());
    EXPECT_EQ(Interaction::CurrentEntity2Handle(), second->GetHandle());
    // Puts entity 1 into its interaction state by hand, so that the idle check after the stop has
    // a state to return from.
    first->GetStateMachine()->ChangeState(first->GetInteractionState());

    // Both buttons answer to Escape, so both must be enabled for the key to have a choice to make.
    ASSERT_TRUE(interaction.IsStopEnabled());
    ASSERT_TRUE(interaction.IsCloseEnabled());
    Press(EscapeKey);
    EXPECT_FALSE(interaction.IsRunning()) << "Stop is tested before Close";
    EXPECT_TRUE(interaction.IsUsed());
    EXPECT_EQ(first->GetReferenceCount(), firstRefs);
    EXPECT_EQ(second->GetReferenceCount(), secondRefs);
    EXPECT_EQ(Interaction::GetCurrent(), nullptr);
    EXPECT_EQ(Interaction::CurrentEntity1Handle(), 0);
    EXPECT_EQ(first->GetStateMachine()->GetCurrentState(), first->GetIdleState());
    EXPECT_TRUE(GetQuitOnEscape()) << "back to the remembered setting";
    EXPECT_EQ(windows.GetWindowCount(), 0);
    EXPECT_EQ(entities2D.Get("I:talk,P:A,_Window"), nullptr);
}

// The layout gathers the special cases of building a window: an element without a control, an
// optional one without a control, an optional child that takes its parent along, and a second
// element called "Title" inside "Twice". The strings container is empty, so a key that isn't found
// is shown between exclamation marks, such as "!!absent!!".
TEST_F(InteractionRuntimeTest, PageWindowsShowTheirTextsAndRefuseWhatCannotBeBuilt)
{
    const std::string layout = "Layout \"Talk\"\n{\n" + Text("Title") + Text("Key") + Text("Loose") +
                               Element("TextEntity2D", "Maybe", "Optional\n") +
                               Element("Entity2D", "Parent", "OptionalParent\n",
                                       Element("TextEntity2D", "Inner", "Optional\n")) +
                               Box("Twice", 0, 0, Text("Title")) + "}\n";
    Interaction& interaction = Start("Page \"A\" \"Talk\"\n{\nString \"Title\" \"_DisplayName\"\n"
                                     "String \"Key\" \"absent\"\n}\n",
                                     layout);
    ASSERT_EQ(CurrentPage(interaction), "A") << NewLog();
    EXPECT_EQ(TextOf(Find("A", "Title")), "!!_DisplayName!!");
    EXPECT_EQ(TextOf(Find("A", "Key")), "!!absent!!");
    EXPECT_EQ(TextOf(Find("A", "Loose")), "!!String!!");
    EXPECT_EQ(Find("A", "Maybe"), nullptr);
    EXPECT_EQ(Find("A", "Parent"), nullptr) << "an optional child without a control takes its parent";
    ASSERT_NE(Find("A", "Twice"), nullptr);
    EXPECT_EQ(Find("A", "Title")->GetParent(), interaction.GetCurrentWindow()) << "the first of the name stays";
    // The box itself is built; only the repeated Title inside it is left out, so the box has no
    // children.
    EXPECT_EQ(Find("A", "Twice")->GetChildCount(), 0);
    // The log is taken once and kept, so both searches look at the same text.
    const std::string written = NewLog();
    EXPECT_NE(written.find("duplicate entity TextEntity2D, the element Title of Layout Talk is skipped"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("the String absent does not exist"), std::string::npos);
}

// Two slots with an item each, and a free slot.
const std::string SlotLayout = "Layout \"Slots\"\n{\n" + Box("S1", 0, 0) + Box("S2", 100, 0) + Box("S3", 200, 0) +
                               Box("B1", 0, 100, Text("I1")) + Box("B2", 0, 200, Text("I2")) + "}\n";
// The last argument of a StringSlotItem names the slot it starts in, and S3 begins empty. The
// layout places the item boxes at y 100 and 200, away from the slots, so finding them at the
// slots' positions proves that the page moved them.
const char* const SlotPage = "Page \"A\" \"Slots\"\n{\nStringSlot \"S1\" \"\"\nStringSlot \"S2\" \"\"\n"
                             "StringSlot \"S3\" \"\"\nStringSlotItem \"I1\" \"\" \"S1\"\n"
                             "StringSlotItem \"I2\" \"\" \"S2\"\n}\n";

// Splits a drag into Press, DragTo and Drop, so that a test can look at the state, or change it,
// while the button is still down.
class InteractionDrag : public InteractionRuntimeTest
{
protected:
    // Hides the base fixture's Press for keys in this class and its tests. It runs a single frame
    // and leaves the button held, so the drag has begun but not ended when it returns.
    void Press(Entity2D* entity)
    {
        MoveTo(*entity);
        mouse.leftHeld = true;
        mouse.leftPressed = true;
        Frame();
    }

    void DragTo(float x, float y)
    {
        mouse.x = x;
        mouse.y = y;
        Frame();
    }

    void Drop()
    {
        // The next frame is the one that sees the release and places the item; the settling after
        // it covers whatever follows from the drop.
        mouse.leftHeld = false;
        Frame();
        Settle();
    }

    // Gives both sides of EXPECT_EQ the same pair type, as a bare braced list can't be passed to
    // the macro.
    static std::pair<float, float> Pos(float x, float y) { return {x, y}; }

    // Reads the position from elements 6 and 7 of the world transform, so results can be compared
    // whatever parent the entity has at the time.
    static std::pair<float, float> At(Entity2D* entity)
    {
        const Matrix3& world = entity->GetWorldTransform();
        return {world.m[6], world.m[7]};
    }
};

// Three drags of the same item follow on from each other. The first swaps it with I2 and leaves it
// in S2, so the later two, which must change nothing, are both checked against 100, 0.
TEST_F(InteractionDrag, ASlotItemDroppedOnAnOccupiedSlotSwapsAndOutsideGoesBack)
{
    Interaction& interaction = Start(SlotPage, SlotLayout);
    InteractionPage& page = *interaction.GetPage("A");
    Entity2D* b1 = Find("A", "B1");
    Entity2D* b2 = Find("A", "B2");
    ASSERT_NE(b1, nullptr);
    EXPECT_EQ(At(b1), Pos(0, 0)) << "an item sits in its slot";
    EXPECT_EQ(At(b2), Pos(100, 0));

    Press(b1);
    ASSERT_NE(interaction.GetDragEntity(), nullptr);
    EXPECT_EQ(interaction.GetDragEntity()->GetName(), String("_I:MouseDragEntity"));
    EXPECT_EQ(TextOf(entities2D.Get("_I:MouseDragEntity_1")), "!!!!");
    EXPECT_FALSE(b1->GetRender()) << "the item hides while its copy is dragged";
    // For the length of the drag the control refers to the copy under the mouse. It has to be
    // handed back to the real box on the drop, which is checked below.
    EXPECT_EQ(page.GetControl("I1")->entity, interaction.GetDragEntity());
    DragTo(125, 10);
    EXPECT_TRUE(Find("A", "S2")->IsMouseOver()) << "the slot under the item lights up";
    EXPECT_FALSE(Find("A", "S1")->IsMouseOver());
    Drop();
    EXPECT_EQ(interaction.GetDragEntity(), nullptr);
    EXPECT_EQ(entities2D.Get("_I:MouseDragEntity"), nullptr);
    EXPECT_EQ(At(b1), Pos(100, 0));
    EXPECT_EQ(At(b2), Pos(0, 0)) << "the item that was there takes the old slot";
    // The link between control and slot is kept apart from the position on screen, so a swap has
    // to update both for both items.
    EXPECT_EQ(page.GetControl("I1")->linked, page.GetControl("S2"));
    EXPECT_EQ(page.GetControl("I2")->linked, page.GetControl("S1"));
    EXPECT_EQ(page.GetControl("I1")->entity, b1);
    EXPECT_TRUE(b1->GetRender());
    EXPECT_FALSE(Find("A", "S2")->IsMouseOver());

    Press(b1);
    DragTo(500, 500);
    Drop();
    EXPECT_EQ(At(b1), Pos(100, 0)) << "dropped outside every slot";

    // A slot gone meanwhile takes nothing.
    Press(b1);
    Entity2D* free = Find("A", "S3");
    // Takes the slot away in mid-drag. The drop at 225, 10 would have landed in S3, placed at x
    // 200 and 40 wide, so the item can return to S2 only if the missing slot is passed over.
    free->GetParent()->RemoveChild(free);
    DragTo(225, 10);
    Drop();
    EXPECT_EQ(At(b1), Pos(100, 0));
    EXPECT_EQ(page.GetControl("I1")->linked, page.GetControl("S2"));
}

// The order of the two drags matters. Full holds one item at its capacity of 1, so it must refuse
// BC before BA is taken out of it. Room has two items and a capacity of 3, which leaves exactly
// one place for BA.
TEST_F(InteractionDrag, AListItemGoesIntoAListWithRoomAndStaysWhenTheListIsFull)
{
    const std::string layout = "Layout \"Lists\"\n{\n" +
                               Element("ListEntity2D", "Full", "Size 100 100\nCapacity 1\n",
                                       Box("BA", 0, 0, Text("IA"))) +
                               Element("ListEntity2D", "Room", "Translation 200 0\nSize 100 100\nCapacity 3\n",
                                       Box("BB", 0, 0, Text("IB")) + Box("BC", 0, 0, Text("IC"))) +
                               "}\n";
    Interaction& interaction = Start("Page \"A\" \"Lists\"\n{\nStringList \"Full\" \"\"\nStringList \"Room\" \"\"\n"
                                     "StringListItem \"IA\" \"\" \"Full\"\nStringListItem \"IB\" \"\" \"Room\"\n"
                                     "StringListItem \"IC\" \"\" \"Room\"\n}\n",
                                     layout);
    InteractionPage& page = *interaction.GetPage("A");
    auto* full = static_cast<ListEntity2D*>(Find("A", "Full"));
    auto* room = static_cast<ListEntity2D*>(Find("A", "Room"));
    ASSERT_NE(full, nullptr);
    ASSERT_EQ(room->GetChildCount(), 2);

    // IC dropped into the full list stays where it was.
    Press(Find("A", "BC"));
    DragTo(10, 5);
    Drop();
    EXPECT_EQ(full->GetChildCount(), 1);
    EXPECT_EQ(Find("A", "BC")->GetParent(), room);
    EXPECT_EQ(page.GetControl("IC")->linked, page.GetControl("Room"));

    // IA dropped at the top of the other list goes in first.
    Press(Find("A", "BA"));
    // A height of 2 is at the very top of Room, above the items already there, so the drop
    // position gives index 0 rather than the end of the list.
    DragTo(210, 2);
    Drop();
    ASSERT_EQ(room->GetChildCount(), 3);
    EXPECT_EQ(room->GetChild(0), Find("A", "BA"));
    EXPECT_EQ(page.GetControl("IA")->linked, page.GetControl("Room"));
    EXPECT_EQ(full->GetChildCount(), 0);
}

// The item's box leaves its parent while the copy is still under the mouse. The drop over S2 must
// then skip the swap, leave I1 linked to S1, and still clear away the copy. After RemoveChild the
// test doesn't touch b1 again.
TEST_F(InteractionDrag, AnItemReleasedDuringItsDragIsLeftAlone)
{
    Interaction& interaction = Start(SlotPage, SlotLayout);
    Entity2D* b1 = Find("A", "B1");
    Press(b1);
    ASSERT_NE(interaction.GetDragSource(), nullptr);
    b1->GetParent()->RemoveChild(b1);
    DragTo(125, 10);
    Drop();
    EXPECT_EQ(interaction.GetDragSource(), nullptr);
    EXPECT_EQ(interaction.GetPage("A")->GetControl("I1")->linked, interaction.GetPage("A")->GetControl("S1"));
    EXPECT_EQ(entities2D.Get("_I:MouseDragEntity"), nullptr);
}

// The world's side: the scene graph's Interaction line, the frame that runs
// an interaction without the Player, and the full release that stops it.
class InteractionWorldTest : public InteractionRuntimeTest
{
protected:
    // Puts the given lines inside one InteractionEntity called "box" and returns the loader's own
    // result, so the same helper serves scenes that must load and scenes that must be refused.
    bool LoadScene(const std::string& entityLines)
    {
        WriteTextFile("SceneGraphs/s.txt", "SceneGraph \"s\"\n{\nInteractionEntity \"box\"\n{\n" + entityLines + "}\n}\n");
        return world.LoadSceneGraph(parent, "s", "", true);
    }

    // The initialiser can use entities3D because the base fixture is fully built before the
    // members here. In the same way the world is destroyed before the containers it works with.
    Entity* parent = entities3D.Create("parent", "Entity");
    World world{"w"};
};

// A row holds the lines inside the entity's block and the error they must cause. Every row is
// expected to fail to load.
struct BindingCase
{
    const char* name;
    const char* lines;
    const char* logged;
};

class InteractionBinding : public InteractionWorldTest, public testing::WithParamInterface<BindingCase>
{
};

TEST_P(InteractionBinding, RefusesWhatCannotBeBound)
{
    // Started and stopped at once just to get "talk" loaded: the Twice row needs its first line to
    // bind successfully, so that the second is the one refused.
    Start("Page \"A\" \"Talk\"\n").Stop(true);
    EXPECT_FALSE(LoadScene(GetParam().lines));
    EXPECT_NE(NewLog().find(GetParam().logged), std::string::npos) << NewLog();
    // A refused binding must not leave the half-loaded entity behind in the container.
    EXPECT_EQ(entities3D.Get("box"), nullptr);
}

const BindingCase BindingCases[] = {
    {"Missing", "Interaction \"nope\"\n", "Error: World::LoadSceneGraph(), the interaction nope doesn't exist\r\n"},
    {"Twice", "Interaction \"talk\"\nInteraction \"talk\"\n",
     "Error: World::LoadSceneGraph(), the entity box is already bound to an interaction, talk\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Interactions, InteractionBinding, testing::ValuesIn(BindingCases),
                         [](const testing::TestParamInfo<BindingCase>& row) { return std::string(row.param.name); });

TEST_F(InteractionWorldTest, TheWorldRunsAnInteractionOfItsSceneAndStopsItWhenReleased)
{
    Interaction& interaction = Start("Page \"A\" \"Talk\"\n{\nNextButton \"Next\" \"\"\n}\nPage \"B\" \"Talk\"\n");
    interaction.Stop(true);
    // Read after stopping, so that the one extra reference seen after loading comes from the
    // entity's binding and not from a run in progress.
    const int32_t references = interaction.GetReferenceCount();
    ASSERT_TRUE(LoadScene("Interaction \"talk\"\n")) << NewLog();
    auto* box = static_cast<InteractionEntity*>(entities3D.Get("box"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetInteraction(), &interaction);
    EXPECT_EQ(interaction.GetReferenceCount(), references + 1);

    ASSERT_TRUE(interaction.Start(box, second, ""));
    Settle();
    // Sets the key directly because the fixture's Press would update the interaction itself, and
    // then the move to page B would say nothing about World::Update.
    Keys().pressed[SpaceKey] = 1;
    world.Update();
    EXPECT_EQ(CurrentPage(interaction), "B") << "the world's frame ran it";

    // Asks for the full release; it has to be set before Release, which is the call that stops the
    // interaction.
    world.SetUnload(true);
    world.Release();
    EXPECT_FALSE(interaction.IsRunning());
    EXPECT_EQ(Interaction::GetCurrent(), nullptr);
}

// The Player's side: its Interaction state runs its partner's interaction.
class PlayerInteractionTest : public test::CharacterScene
{
protected:
    // Sets up both files before the scene starts: page A has just a Next button and page B just a
    // Close button, which fixes what Space and Escape can do. The box stands 30 units from the
    // player, and after one frame it is the player's single candidate, as the test asserts first.
    PlayerInteractionTest()
    {
        Interaction::RegisterScriptVariables();
        WriteTextFile("Layouts/pages.txt", TalkLayout);
        EXPECT_TRUE(layouts.Load("pages"));
        WriteTextFile("Interactions/talk.txt", "Interaction \"talk\"\n{\nPage \"A\" \"Talk\"\n{\n"
                                               "NextButton \"Next\" \"\"\n}\nPage \"B\" \"Talk\"\n{\n"
                                               "CloseButton \"Close\" \"\"\n}\n}\n");
        EXPECT_TRUE(interactions.Load("talk"));
        player = AddPlayer(Vector3(0, 0, 0), false);
        box = Add<InteractionEntity>("box", "InteractionEntity", Vector3(30, 0, 0), false);
        box->SetInteraction(interactions.Get("talk"));
        scene->Initialise();
        Frames(1);
    }

    ~PlayerInteractionTest() override { interactions.StopAll(); }

    // Unlike the other fixture's Frame, this one doesn't update the interaction. Progress through
    // the pages therefore has to come from the scene update, by way of the player's state.
    void Frame()
    {
        windows.Update(Dt);
        scene->Update(Dt);
        for (uint8_t& key : input.Keys().pressed)
            key = 0;
    }

    // Once the page has faded in.
    void Press(int code)
    {
        // Waits before the key rather than after it, since the page may have opened in the frame
        // just before. The checks that follow a Press see the state one frame after the key.
        for (int i = 0; i < 10; ++i)
            Frame();
        input.Keys().pressed[code] = 1;
        Frame();
    }

    InteractionContainer interactions;
    Entity2DContainer entities2D;
    WindowList windows;
    LayoutContainer layouts;
    Player* player = nullptr;
    InteractionEntity* box = nullptr;
};

// Follows a whole conversation: Space replaces A with B, so Escape closes the last page and the
// interaction ends, releasing the player, the box and the input. The second run shows that the
// pair can start again after that.
TEST_F(PlayerInteractionTest, ThePlayerTalksThroughBothPagesAndIsBackInIdle)
{
    ASSERT_EQ(player->GetCandidates().size(), 1u);
    player->StartInteractionWithNearest();
    Interaction* interaction = interactions.Get("talk");
    ASSERT_TRUE(interaction->IsRunning()) << LogText();
    EXPECT_EQ(interaction->GetEntity1(), box);
    EXPECT_EQ(interaction->GetEntity2(), player);
    EXPECT_EQ(player->GetInteraction(), interaction);
    Press(SpaceKey);
    ASSERT_NE(interaction->GetCurrentPage(), nullptr);
    EXPECT_EQ(interaction->GetCurrentPage()->name, String("B")) << "the Player's state runs it";
    Press(EscapeKey);
    EXPECT_FALSE(interaction->IsRunning());
    EXPECT_EQ(StateOf(player), "Idle");
    EXPECT_EQ(player->GetInteraction(), nullptr);
    EXPECT_EQ(box->GetInteractionEntity(), nullptr);
    EXPECT_TRUE(player->IsInputEnabled());

    // Stopped from outside (a script), the Player's state ends with it.
    player->StartInteractionWithNearest();
    ASSERT_TRUE(interaction->IsRunning());
    // No frame runs between this call and the check, so the player's state has to end within Stop
    // itself rather than at the next update.
    interaction->Stop(false);
    EXPECT_EQ(StateOf(player), "Idle");
}

} // namespace
} // namespace velmar
