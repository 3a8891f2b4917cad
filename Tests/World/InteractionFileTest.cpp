// Interaction files read from "Interactions/" of a temporary folder: each
// file-level error with its line, and the page tree a block becomes: pages
// and their kinds, controls and their links, the commands and their
// arguments, GotoPage lookup by label, and the script variables that every
// new interaction resets.
#include "World/InteractionContainer.h"

#include "Foundation/FileTestFolder.h"
#include "Foundation/LogFile.h"
#include "Foundation/PCFileManager.h"
#include "Foundation/ResourceManager.h"
#include "Foundation/Variable.h"
#include "Foundation/VariableContainer.h"
#include "World/Interaction.h"

#include <gtest/gtest.h>

#include <string>

namespace velmar
{
namespace
{

using test::ReadTextFile;
using test::WriteTextFile;

// Text is written to an interaction file, loaded by its bare name, and then checked through the
// log or by walking the objects it became. An interaction holds a list of commands, pages are
// entries in that list, and a page's controls may hold lists of their own, so the same structure
// repeats at each level. Pages at any depth can be looked up from the interaction by name. The
// order of the members matters, since the log file and the position noted in it depend on what was
// built before them.
class InteractionFileTest : public testing::Test
{
protected:
    // The default name is the one that appears in the expected messages, as Interactions/talk.txt.
    bool Load(const std::string& text, const char* name = "talk")
    {
        WriteTextFile(std::string("Interactions/") + name + ".txt", text);
        return interactions.Load(name);
    }

    // Text logged while the fixture was being set up is cut off, so a match can only come from the
    // test itself.
    std::string Log() const { return ReadTextFile("Run.log").substr(logStart); }

    // Built first, so the log opened below is created inside this folder, and destroyed last.
    test::FileTestFolder folder;
    PCFileManager files;
    LogFile log{"Run.log"};
    ResourceManager registry;
    VariableContainer globals;
    InteractionContainer interactions;
    // Members are initialised in the order they are declared. Standing last, this measures the log
    // after the other members have been built.
    size_t logStart = ReadTextFile("Run.log").size();
};

struct FileCase
{
    const char* name;
    const char* text;
    // A part of the log that must be present; it need not be all that was logged.
    const char* logged;
};

class InteractionFileFailure : public InteractionFileTest, public testing::WithParamInterface<FileCase>
{
};

TEST_P(InteractionFileFailure, StopsTheLoadWithItsMessage)
{
    EXPECT_FALSE(Load(GetParam().text));
    EXPECT_NE(Log().find(GetParam().logged), std::string::npos) << Log();
}

const FileCase FileCases[] = {
    {"IllegalCommand", "// greeting\nPage \"Start\" \"L\"\n",
     "Error: InteractionContainer::Load(), illegal command in file Interactions/talk.txt, line 2\r\n"},
    {"NameAsAWord", "Interaction Greeting\n{\n}\n",
     "Error: InteractionContainer::Load(), unnamed Interaction in file Interactions/talk.txt, line 1\r\n"},
    {"NoName", "// none\nInteraction\n{\n}\n",
     "Error: InteractionContainer::Load(), unnamed Interaction in file Interactions/talk.txt, line 2\r\n"},
    {"TwiceInOneFile", "Interaction \"A\"\n{\n}\nInteraction \"A\"\n{\n}\n",
     "Error: InteractionContainer::Load(), duplicate Interaction A in file Interactions/talk.txt, line 4\r\n"},
    {"UnbalancedBlock", "Interaction \"A\"\n{\n",
     "Error: InteractionContainer::Load(), couldn't load Interactions/talk.txt\r\nError: "},
};

// The row name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores, without spaces.
INSTANTIATE_TEST_SUITE_P(Interactions, InteractionFileFailure, testing::ValuesIn(FileCases),
                         [](const testing::TestParamInfo<FileCase>& row) { return std::string(row.param.name); });

TEST_F(InteractionFileTest, OnlyCommentsLoadNothingAndALoadedInteractionStaysWhenItsFileComesAgain)
{
    EXPECT_TRUE(Load("// nothing here\n// nor here\n", "empty"));
    EXPECT_EQ(interactions.GetResources().size(), 0u);

    ASSERT_TRUE(Load("Interaction \"Greeting\"\n{\n    Exit\n}\n")) << Log();
    Interaction* first = interactions.Get("Greeting");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetFilePath(), String("Interactions/talk.txt"));
    // The text is valid, but the name is already loaded. Its block is empty, so the one command
    // still found in the first interaction shows that nothing was replaced.
    EXPECT_FALSE(Load("Interaction \"Greeting\"\n{\n}\n"));
    EXPECT_EQ(interactions.Get("Greeting"), first);
    EXPECT_EQ(first->GetStartCommands().commands.size(), 1u);
}

TEST_F(InteractionFileTest, ABlockBecomesItsPagesControlsAndCommands)
{
    // The text also holds keywords that are not known, one in the page and one at the end. Neither
    // stops the load, and neither is counted among the 6 controls or the 13 commands.
    const char* const text = R"(Interaction "Greeting"
{
    Page "Start" "TwoOptions"
    {
        String "Title" "_DisplayName"
        StringSlotItem "Early" "key" "Slot"
        StringSlot "Slot" ""
        StringSlotItem "Late" "key" "Slot"
        CloseButton "Close" ""
        Rubbish "ignored" "x"
        StringOption "Ask" "AskText"
        {
            GotoPage "back" "Start"
            PopupPage "Sure" "YesNo"
            {
                Button "Yes" ""
            }
            Function "OnAsk"
        }
    }
    StaticPage "Status" "Bar"
    Page "Start" "Another"
    GotoPage "again"
    Exit
    Return
    RemoveStaticPage "Status"
    EnableControl "Start" "Ask"
    PageRemoveControl "Start"
    EnablePage 5
    OpenInventory
    OpenInventory
    {
        Give
        Information
        Other
    }
    CloseInventory
    Unknown "line"
}
)";
    ASSERT_TRUE(Load(text)) << Log();
    const Interaction* greeting = interactions.Get("Greeting");
    ASSERT_NE(greeting, nullptr);
    const std::vector<PageCommand>& start = greeting->GetStartCommands().commands;
    // The size is asserted before any entry is read, because the checks below use fixed positions
    // up to 12.
    ASSERT_EQ(start.size(), 13u);

    // Pages: the first of two of one name keeps the map's entry; each knows
    // its list, its place in it and its kind.
    InteractionPage* page = greeting->GetPage("Start");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page, start[0].page);
    EXPECT_EQ(page->layoutName, String("TwoOptions"));
    EXPECT_EQ(page->index, 0);
    EXPECT_EQ(page->owner, &greeting->GetStartCommands());
    EXPECT_TRUE(page->hasCloseButton);
    EXPECT_TRUE(start[1].page->isStatic);
    EXPECT_EQ(start[2].page->layoutName, String("Another"));
    EXPECT_EQ(start[2].page->index, 2);
    EXPECT_EQ(greeting->GetPage("start"), nullptr) << "page names match exactly";

    // Controls: the keyword's kind, an item linked only to a slot declared
    // before it, a block of its own that may declare pages.
    ASSERT_EQ(page->controls.size(), 6u);
    EXPECT_EQ(page->controls[0]->kind, ControlKind::String);
    EXPECT_EQ(page->controls[0]->resourceName, String("_DisplayName"));
    // The slot comes after this item in the file, and the link is not filled in later, so the
    // order of the lines decides.
    EXPECT_EQ(page->GetControl("Early")->linked, nullptr);
    EXPECT_EQ(page->GetControl("Late")->linked, page->GetControl("Slot"));
    PageControl* ask = page->GetControl("Ask");
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->kind, ControlKind::StringOption);
    // A control without a block has no list at all, not an empty one, so the pointer must be
    // tested before it is followed.
    EXPECT_EQ(page->GetControl("Close")->commands, nullptr);
    ASSERT_NE(ask->commands, nullptr);
    const std::vector<PageCommand>& asked = ask->commands->commands;
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].kind, PageCommandKind::GotoPage);
    // The page is stored first and the label second, the reverse of their order in the file.
    EXPECT_EQ(asked[0].first, String("Start"));
    EXPECT_EQ(asked[0].second, String("back"));
    InteractionPage* sure = greeting->GetPage("Sure");
    ASSERT_NE(sure, nullptr);
    EXPECT_TRUE(sure->popup);
    // A page declared under a control is found by name from the interaction, but belongs to the
    // control's list.
    EXPECT_EQ(sure->owner, ask->commands.get());
    // The index counts all entries of the list and not just pages: the GotoPage before this one
    // takes 0.
    EXPECT_EQ(sure->index, 1);
    EXPECT_EQ(asked[2].kind, PageCommandKind::Function);
    EXPECT_EQ(asked[2].first, String("OnAsk"));

    // Commands: arguments read as string literals or empty.
    EXPECT_EQ(start[3].kind, PageCommandKind::GotoPage);
    // A single argument is taken as the label, which leaves the page name empty.
    EXPECT_EQ(start[3].first, String(""));
    EXPECT_EQ(start[3].second, String("again"));
    EXPECT_EQ(start[4].kind, PageCommandKind::Exit);
    EXPECT_EQ(start[5].kind, PageCommandKind::Return);
    EXPECT_EQ(start[6].kind, PageCommandKind::RemoveStaticPage);
    EXPECT_EQ(start[6].first, String("Status"));
    EXPECT_EQ(start[7].kind, PageCommandKind::EnableControl);
    // Here the arguments keep the order of the file, page before control.
    EXPECT_EQ(start[7].second, String("Ask"));
    EXPECT_EQ(start[8].kind, PageCommandKind::PageRemoveControl);
    EXPECT_EQ(start[8].second, String(""));
    EXPECT_EQ(start[9].kind, PageCommandKind::EnablePage);
    // The 5 is not a string literal, so the argument reads as empty while the command itself is
    // kept.
    EXPECT_EQ(start[9].first, String(""));
    EXPECT_EQ(start[10].kind, PageCommandKind::OpenInventory);
    // Without a block all five options are off. In the next command the block turns on the two it
    // names, and the word Other sets none of them.
    EXPECT_FALSE(start[10].give || start[10].drop || start[10].remove || start[10].objects ||
                 start[10].information);
    EXPECT_TRUE(start[11].give && start[11].information);
    EXPECT_FALSE(start[11].drop || start[11].remove || start[11].objects);
    EXPECT_EQ(start[12].kind, PageCommandKind::CloseInventory);

    // GotoPage by label, in file order across lists.
    EXPECT_EQ(greeting->FindGotoPage("back"), &ask->commands->commands[0]);
    EXPECT_EQ(greeting->FindGotoPage("again"), &greeting->GetStartCommands().commands[3]);
    EXPECT_EQ(greeting->FindGotoPage("Back"), nullptr);
}

TEST_F(InteractionFileTest, TheScriptVariablesAreBoundAndEveryNewInteractionClearsThem)
{
    // Registration has to come first, since the lookups below expect the variables to exist.
    Interaction::RegisterScriptVariables();
    Variable* current = globals.Get("interaction");
    ASSERT_NE(current, nullptr);
    ASSERT_NE(globals.Get("interactionEntity2"), nullptr);
    current->SetInt(VariableType::Int, 7);
    globals.Get("interactionEntity1")->SetInt(VariableType::Int, 8);
    // A value set through the script variable is read back through the static function, so both
    // use the same storage.
    EXPECT_EQ(Interaction::CurrentHandle(), 7);
    EXPECT_EQ(Interaction::GetCurrent(), nullptr) << "no interaction has handle 7";

    // The load creates an interaction, and that sets the 7 and the 8 back to 0.
    ASSERT_TRUE(Load("Interaction \"A\"\n{\n}\n"));
    EXPECT_EQ(current->GetNumber(), 0);
    EXPECT_EQ(Interaction::CurrentEntity1Handle(), 0);
    // The handle is set after the load, because creating the interaction would have cleared it.
    current->SetInt(VariableType::Int, interactions.Get("A")->GetHandle());
    EXPECT_EQ(Interaction::GetCurrent(), interactions.Get("A"));
    // The storage is not part of any one interaction and outlasts this test, so it is cleared by
    // hand for the tests that follow.
    Interaction::CurrentHandle() = 0;
}

} // namespace
} // namespace velmar
