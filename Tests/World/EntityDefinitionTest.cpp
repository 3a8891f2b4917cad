// Tests of entity definitions read from real files in "Definitions/" of a
// temporary folder through the file manager: every keyword, the drawn
// ranges, texts from a string bank, and each error's exact log line.
#include "World/EntityDefinitionContainer.h"

#include "Foundation/FileTestFolder.h"
#include "Foundation/LogFile.h"
#include "Foundation/MathUtil.h"
#include "Foundation/PCFileManager.h"
#include "Foundation/ResourceManager.h"
#include "Foundation/StringContainer.h"
#include "World/EntityDefinition.h"

#include <gtest/gtest.h>

#include <string>

namespace velmar
{
namespace
{

using test::ReadTextFile;
using test::WriteTextFile;

// Copies the text by its stored length into a standard string, which the test macros can compare
// with a u"" literal.
std::u16string Wide(const WideString& text)
{
    return std::u16string(text.GetText(), static_cast<size_t>(text.Length()));
}

// The members are built in the order they are declared and destroyed in reverse. The folder
// therefore exists before the log and the managers that work in it, and outlasts them.
class EntityDefinitionTest : public testing::Test
{
protected:
    test::FileTestFolder folder;
    PCFileManager files;
    LogFile log{"Run.log"};
    ResourceManager registry;
    StringContainer strings;
    EntityDefinitionContainer definitions;
    // Must stay the last member. It measures the log once the others are built, so that NewLog()
    // leaves out what was written up to then.
    size_t logStart = ReadTextFile("Run.log").size();

    // Takes the bare name that is also given to Load(); the folder and the extension are added
    // here.
    void WriteDefinitions(const char* name, const std::string& text)
    {
        WriteTextFile(std::string("Definitions/") + name + ".txt", text);
    }

    // A UTF-16 little-endian string bank.
    void WriteBank(const char* name, const std::u16string& text)
    {
        std::string bytes;
        // The byte order mark goes first and comes out as the bytes FF FE. After that "B", for
        // example, becomes 42 00.
        for (char16_t unit : u"\uFEFF" + text)
        {
            // The low byte goes before the high one, which makes the file little-endian whatever
            // the machine. The zero bytes are kept, because the string carries its own length.
            bytes.push_back(static_cast<char>(unit & 0xFF));
            bytes.push_back(static_cast<char>(unit >> 8));
        }
        WriteTextFile(std::string("Strings/") + name + ".txt", bytes);
    }

    // Reads the whole log and cuts off the first logStart bytes. A test that loads several times
    // moves logStart forward before a load to see the lines of that load alone.
    std::string NewLog() const { return ReadTextFile("Run.log").substr(logStart); }

    // The reference points into the definition and is valid until that is released. For an unknown
    // name the expectation fails and a shared empty record is returned, so the test goes on
    // instead of following a null pointer.
    const EntityDefinitionData& Data(const char* name)
    {
        const EntityDefinition* definition = definitions.Get(name);
        EXPECT_NE(definition, nullptr) << name;
        static const EntityDefinitionData empty;
        return definition != nullptr ? definition->GetData() : empty;
    }
};

TEST_F(EntityDefinitionTest, EveryKeywordSetsItsField)
{
    WriteBank("items", u"\"barrel.name\" \"Barrel\"\n\"barrel.text\" \"A wooden barrel\"\n\"barrel.more\" \"Empty\"\n");
    // The bank has to be loaded before the definitions, because their text keys are looked up
    // while the file is read.
    ASSERT_TRUE(strings.Load("items"));
    // The lower-case "displayname" shows that the case of a keyword does not matter. The tabs, the
    // CR LF line ends and the two comments must not disturb the parser either.
    WriteDefinitions("props", "// props of the harbour\r\n"
                              "EntityDefinition \"Barrel\"\r\n"
                              "{\r\n"
                              "\tdisplayname \"barrel.name\"\r\n"
                              "\tDescription \"barrel.text\"\r\n"
                              "\tDescription2 \"barrel.more\"\r\n"
                              "\tThumbnail \"BarrelIcon\"\r\n"
                              "\tModel \"Props/barrel\"\r\n"
                              "\tGeometry \"Props/barrel\"\r\n"
                              "\tHUDSceneGraph2D \"BarrelHUD\"\r\n"
                              "\tInventorySceneGraph2D \"BarrelInventory\"\r\n"
                              "\tIdleAnimation \"idle\"\r\n"
                              "\tWalkAnimation \"walk\"\r\n"
                              "\tTurnLeftAnimation \"left\"\r\n"
                              "\tTurnRightAnimation \"right\"\r\n"
                              "\tRunAnimation \"run\"\r\n"
                              "\tBackstepAnimation \"back\"\r\n"
                              "\tStepAnimation \"step\"\r\n"
                              "\tPickupAnimation \"pickup\"\r\n"
                              "\tPutdownAnimation \"putdown\"\r\n"
                              "\tCategory information\r\n"
                              "\tAccelerationRate 1\r\n"
                              "\tDecelerationRate 2\r\n"
                              "\tAngularAccelerationRate 180\r\n"
                              "\tAngularDecelerationRate 90\r\n"
                              "\tWalkSpeed 120\r\n"
                              "\tRunSpeed 150 \"fast\"\r\n"
                              "\tSidestepSpeed 30\r\n"
                              "\tBackstepSpeed 40\r\n"
                              "\tTurnSpeed 90\r\n"
                              "\tMovementAnimationSpeed 0.5\r\n"
                              "\tInteractionDistance 75\r\n"
                              "\tGroundSnapValue 12\r\n"
                              "\tModel \"Props/barrel2\" // the last one counts\r\n"
                              "}\r\n");
    ASSERT_TRUE(definitions.Load("props"));
    const EntityDefinition* definition = definitions.Get("Barrel");
    ASSERT_NE(definition, nullptr);
    EXPECT_STREQ(definition->GetFilePath().GetText(), "Definitions/props.txt");
    const EntityDefinitionData& data = definition->GetData();

    EXPECT_EQ(Wide(data.GetText(DefinitionText::DisplayName)), u"Barrel");
    // The key from the file is kept next to the text found for it.
    EXPECT_STREQ(data.GetTextKey(DefinitionText::DisplayName).GetText(), "barrel.name");
    EXPECT_EQ(Wide(data.GetText(DefinitionText::Description)), u"A wooden barrel");
    EXPECT_EQ(Wide(data.GetText(DefinitionText::Description2)), u"Empty");

    const std::pair<DefinitionName, const char*> names[] = {
        {DefinitionName::Thumbnail, "BarrelIcon"},
        {DefinitionName::Model, "Props/barrel2"},
        {DefinitionName::Geometry, "Props/barrel"},
        {DefinitionName::HUDSceneGraph2D, "BarrelHUD"},
        {DefinitionName::InventorySceneGraph2D, "BarrelInventory"},
        {DefinitionName::IdleAnimation, "idle"},
        {DefinitionName::WalkAnimation, "walk"},
        {DefinitionName::TurnLeftAnimation, "left"},
        {DefinitionName::TurnRightAnimation, "right"},
        {DefinitionName::RunAnimation, "run"},
        {DefinitionName::BackstepAnimation, "back"},
        {DefinitionName::StepAnimation, "step"},
        {DefinitionName::PickupAnimation, "pickup"},
        {DefinitionName::PutdownAnimation, "putdown"},
    };
    // Model appears twice in the file, so its expected name is the one from the second line.
    for (const auto& [which, expected] : names)
        EXPECT_STREQ(data.GetName(which).GetText(), expected) << expected;

    // The category is written as a bare word, without quotes and here in lower case.
    EXPECT_EQ(data.GetCategory(), DefinitionCategory::Information);
    struct Rate
    {
        DefinitionRate which;
        float value;
        float min;
        float max;
    };
    // The value is what the game uses, while min and max keep the numbers as written. For the two
    // angular rates and TurnSpeed the value is turned from degrees into radians, so 180 gives
    // 3.1415927 with min and max still 180. The other rates are not converted. A single number
    // serves as both min and max.
    const Rate rates[] = {
        {DefinitionRate::AccelerationRate, 1, 1, 1},
        {DefinitionRate::DecelerationRate, 2, 2, 2},
        {DefinitionRate::AngularAccelerationRate, 3.1415927f, 180, 180},
        {DefinitionRate::AngularDecelerationRate, 1.5707963f, 90, 90},
        {DefinitionRate::WalkSpeed, 120, 120, 120},
        {DefinitionRate::RunSpeed, 150, 150, 150}, // a string after the number is not a maximum
        {DefinitionRate::SidestepSpeed, 30, 30, 30},
        {DefinitionRate::BackstepSpeed, 40, 40, 40},
        {DefinitionRate::TurnSpeed, 1.5707963f, 90, 90},
        {DefinitionRate::MovementAnimationSpeed, 0.5f, 0.5f, 0.5f},
    };
    for (const Rate& rate : rates)
    {
        const EntityDefinitionData::Range& range = data.GetRate(rate.which);
        EXPECT_NEAR(range.value, rate.value, 1e-6f) << static_cast<int>(rate.which);
        EXPECT_FLOAT_EQ(range.min, rate.min) << static_cast<int>(rate.which);
        EXPECT_FLOAT_EQ(range.max, rate.max) << static_cast<int>(rate.which);
    }
    EXPECT_FLOAT_EQ(data.GetInteractionDistance(), 75.0f);
    EXPECT_FLOAT_EQ(data.GetGroundSnapValue(), 12.0f);
    // The whole log is compared, so an extra warning during a good load would fail the test as
    // well.
    EXPECT_EQ(NewLog(), "Loading entity definition file Definitions/props.txt\r\n");
}

TEST_F(EntityDefinitionTest, AnEmptyBlockKeepsTheDefaultsUnconverted)
{
    // The first definition has an empty name and no block at all, and both are allowed.
    WriteDefinitions("plain", "EntityDefinition \"\"\nEntityDefinition \"Bare\"\n{\n}\n");
    ASSERT_TRUE(definitions.Load("plain"));
    ASSERT_NE(definitions.Get(""), nullptr);
    const EntityDefinitionData& data = Data("Bare");
    // Conversion to radians belongs to reading the keyword. A default of 100 is left as 100, where
    // a TurnSpeed of 100 in the file would give about 1.745.
    EXPECT_FLOAT_EQ(data.GetRate(DefinitionRate::TurnSpeed).value, 100.0f);
    EXPECT_FLOAT_EQ(data.GetRate(DefinitionRate::WalkSpeed).max, 100.0f);
    EXPECT_FLOAT_EQ(data.GetRate(DefinitionRate::MovementAnimationSpeed).value, 0.01f);
    EXPECT_FLOAT_EQ(data.GetInteractionDistance(), 50.0f);
    EXPECT_FLOAT_EQ(data.GetGroundSnapValue(), 0.0f);
    EXPECT_EQ(data.GetCategory(), DefinitionCategory::Object);
    EXPECT_TRUE(data.GetName(DefinitionName::Model).IsEmpty());
}

TEST_F(EntityDefinitionTest, ARangeIsDrawnAgainOnEveryLoad)
{
    WriteDefinitions("walkers", "EntityDefinition \"Walker\"\n{\nWalkSpeed 100 200\nTurnSpeed 10 20\n}\n");
    // A fixed seed makes the draws the same on each run, so the comparison with the first draw
    // below cannot fail now and then by chance.
    SeedRandom(7);
    float first = 0.0f;
    for (int load = 0; load < 4; ++load)
    {
        ASSERT_TRUE(definitions.Load("walkers"));
        // Copied rather than referenced; the definition it comes from is released at the end of
        // the pass.
        const EntityDefinitionData::Range walk = Data("Walker").GetRate(DefinitionRate::WalkSpeed);
        EXPECT_GE(walk.value, 100.0f);
        EXPECT_LE(walk.value, 200.0f);
        EXPECT_FLOAT_EQ(walk.min, 100.0f);
        EXPECT_FLOAT_EQ(walk.max, 200.0f);
        const EntityDefinitionData::Range turn = Data("Walker").GetRate(DefinitionRate::TurnSpeed);
        // The limits are given in degrees and the drawn value in radians, so the bounds are
        // converted first: 10 and 20 become about 0.175 and 0.349.
        EXPECT_GE(turn.value, 10.0f * 0.017453292f);
        EXPECT_LE(turn.value, 20.0f * 0.017453292f);
        if (load == 0)
            first = walk.value;
        else
            EXPECT_NE(walk.value, first);
        // Frees the name for the next load, which would otherwise meet a definition that already
        // exists.
        definitions.Release(definitions.Get("Walker"));
    }
}

TEST_F(EntityDefinitionTest, EachBadLineFailsWithItsOwnMessage)
{
    // Holds one key, so that "unknown" and "missing" in the cases below are well-formed keys
    // without a text.
    WriteBank("texts", u"\"known\" \"Known\"\n");
    ASSERT_TRUE(strings.Load("texts"));
    struct Case
    {
        const char* line;
        const char* message;
    };
    // Names and texts must be quoted and not empty, while categories and numbers must not be
    // quoted. A category that is absent or quoted is reported as missing, an unknown bare word as
    // illegal. The messages about a string that does not exist carry no file or line.
    const Case cases[] = {
        {"DisplayName", "illegal DisplayName command in file Definitions/bad.txt, line 4"},
        {"DisplayName \"\"", "illegal DisplayName command in file Definitions/bad.txt, line 4"},
        {"DisplayName \"unknown\"", "illegal DisplayName, the string unknown does not exist"},
        {"Description 5", "illegal Description command in file Definitions/bad.txt, line 4"},
        {"Description \"unknown\"", "illegal Description, the string unknown does not exist"},
        {"Description2 word", "illegal Description2 command in file Definitions/bad.txt, line 4"},
        {"Description2 \"missing\"", "illegal Description2, the string missing does not exist"},
        {"Thumbnail", "illegal Thumbnail command in file Definitions/bad.txt, line 4"},
        {"Model 3", "illegal Model command in file Definitions/bad.txt, line 4"},
        {"InventorySceneGraph2D \"\"", "illegal InventorySceneGraph2D command in file Definitions/bad.txt, line 4"},
        {"PutdownAnimation", "illegal PutdownAnimation command in file Definitions/bad.txt, line 4"},
        {"Category", "missing Category parameter in file Definitions/bad.txt, line 4"},
        {"Category \"Object\"", "missing Category parameter in file Definitions/bad.txt, line 4"},
        {"Category Weapon", "illegal Category command in file Definitions/bad.txt, line 4"},
        {"WalkSpeed fast", "illegal WalkSpeed command in file Definitions/bad.txt, line 4"},
        {"AngularDecelerationRate", "illegal AngularDecelerationRate command in file Definitions/bad.txt, line 4"},
        {"InteractionDistance far", "illegal InteractionDistance command in file Definitions/bad.txt, line 4"},
        {"GroundSnapValue \"1\"", "illegal GroundSnapValue command in file Definitions/bad.txt, line 4"},
        {"Colour 1 2 3", "illegal Definition command in file Definitions/bad.txt, line 4"},
    };
    for (const Case& test : cases)
    {
        WriteDefinitions("bad", std::string("EntityDefinition \"Good\"\n{\n}\nEntityDefinition \"Bad\"\n{\n") +
                                    "Model \"fine\"\n" + test.line + "\n}\n");
        // The failing line is line 7; messages that name a line name it.
        std::string expected = std::string("Error: EntityDefinitionContainer::Load(), ") + test.message + "\r\n";
        const size_t at = expected.find("line 4");
        if (at != std::string::npos)
            expected.replace(at, 6, "line 7");
        // The log keeps growing from case to case, so the start is moved to compare the lines of
        // this load alone.
        logStart = ReadTextFile("Run.log").size();

        EXPECT_FALSE(definitions.Load("bad")) << test.line;
        EXPECT_EQ(NewLog(), "Loading entity definition file Definitions/bad.txt\r\n" + expected) << test.line;
        // An error stops the load but does not undo it: a definition completed before the faulty
        // line stays.
        EXPECT_NE(definitions.Get("Good"), nullptr) << test.line;
        EXPECT_EQ(definitions.Get("Bad"), nullptr) << test.line;
        definitions.Release(definitions.Get("Good"));
    }
    EXPECT_EQ(definitions.GetCount(), 0u);
    // The strings of the bank are registered objects too. If they are all that is left, no failed
    // load has leaked its unfinished definition.
    EXPECT_EQ(registry.GetLiveCount(), static_cast<int32_t>(strings.GetCount()));
}

TEST_F(EntityDefinitionTest, EachBadTopLevelLineFailsWithItsOwnMessage)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"EntityDefinition \"A\"\nEntityDefinition \"A\"\n",
         "duplicate EntityDefinition A in file Definitions/top.txt, line 2"},
        {"EntityDefinition \"A\"\nEntityDefinition Barrel\n",
         "unnamed EntityDefinition in file Definitions/top.txt, line 2"},
        {"EntityDefinition \"A\"\nEntityDefinition\n", "unnamed EntityDefinition in file Definitions/top.txt, line 2"},
        {"EntityDefinition \"A\"\nDefinition \"B\"\n", "illegal command in file Definitions/top.txt, line 2"},
    };
    for (const Case& test : cases)
    {
        WriteDefinitions("top", test.text);
        logStart = ReadTextFile("Run.log").size();
        EXPECT_FALSE(definitions.Load("top")) << test.text;
        EXPECT_EQ(NewLog(), std::string("Loading entity definition file Definitions/top.txt\r\n"
                                        "Error: EntityDefinitionContainer::Load(), ") +
                                test.message + "\r\n");
        ASSERT_NE(definitions.Get("A"), nullptr);
        definitions.Release(definitions.Get("A"));
    }
}

TEST_F(EntityDefinitionTest, AMissingFileReportsTheParsersText)
{
    EXPECT_FALSE(definitions.Load("nowhere"));
    const std::string text = NewLog();
    EXPECT_EQ(text.find("Loading entity definition file Definitions/nowhere.txt\r\n"), 0u);
    // Searched for rather than compared with the whole log, which leaves room for other lines
    // between the two. The file name is the one built from the bare name.
    EXPECT_NE(text.find("Error: EntityDefinitionContainer::Load(), couldn't load Definitions/nowhere.txt\r\n"),
              std::string::npos);
    EXPECT_EQ(definitions.GetCount(), 0u);
}

TEST_F(EntityDefinitionTest, ADisplayNameNeedsItsBankLoadedFirst)
{
    WriteDefinitions("early", "EntityDefinition \"Sign\"\n{\nDisplayName \"sign.name\"\n}\n");
    // The failed load must leave no "Sign" behind, or the second load of the same file would stop
    // at a taken name.
    EXPECT_FALSE(definitions.Load("early"));
    WriteBank("late", u"\"sign.name\" \"Harbour\"\n");
    ASSERT_TRUE(strings.Load("late"));
    ASSERT_TRUE(definitions.Load("early"));
    EXPECT_EQ(Wide(Data("Sign").GetText(DefinitionText::DisplayName)), u"Harbour");
}

TEST_F(EntityDefinitionTest, DefinitionsBelongToTheGroupThatWasCurrent)
{
    WriteDefinitions("world", "EntityDefinition \"Crate\"\n");
    definitions.SetGroup("Harbour");
    ASSERT_TRUE(definitions.Load("world"));
    // Clearing the group after the load shows that the definition keeps the one that was set while
    // it was read. Looking it up by name does not depend on the current group.
    definitions.SetGroup("");
    ASSERT_NE(definitions.Get("Crate"), nullptr);
    definitions.ReleaseGroup("Harbour");
    EXPECT_EQ(definitions.Get("Crate"), nullptr);
}

} // namespace
} // namespace velmar
