// Particle files read from "Particles/" of a temporary folder: every
// command in each of its number forms, the typed targets of Billboard,
// Spawn, Function and Unpause, and each error's exact log line.
#include "World/ParticleAnimationContainer.h"

#include "Foundation/FileTestFolder.h"
#include "Script/ZelScriptTestFixture.h"
#include "World/Billboard.h"
#include "World/BillboardContainer.h"
#include "World/ParticleAnimation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmar
{
namespace
{

using test::WriteTextFile;

// It is registered so that a name can be resolved to it. The tests compare the address of the
// script function and do not need a body that does anything.
void Nothing(ZelScriptProcessor&) {}

class ParticleAnimationTest : public test::ZelScriptTestFixture
{
protected:
    BillboardContainer billboards;
    ParticleAnimationContainer animations;
    // Initialised through billboards, so it must stay declared below that member. Commands resolve
    // names while a file loads, hence the billboard and the function exist before any test calls
    // Load.
    Billboard* flare = billboards.Create("Flare", "");
    ZelScriptFunction& spark = MakeNative("OnSpark", &Nothing);

    // Each call overwrites the same file, and Load gets the bare name, to which the container adds
    // the folder and the extension. Loading twice in one test therefore meets the animations of
    // the first load unless they are deleted.
    bool LoadText(const std::string& text)
    {
        WriteTextFile("Particles/test.txt", text);
        return animations.Load("test");
    }

    // "A" with one command line (at line 5) in timeline "T", then a
    // timeline "B" that Unpause can name.
    bool LoadCommand(const std::string& command)
    {
        return LoadText("ParticleAnimation \"A\"\n{\n    Timeline \"T\"\n    {\n        " + command +
                        "\n    }\n    Timeline \"B\"\n    {\n        Pause\n    }\n}\n");
    }

    // Valid after a successful load alone: it takes the first command of the first timeline
    // without checking that either is there, so callers assert the load first.
    const ParticleCommand& FirstCommand() { return animations.Get("A")->GetTimelines()[0][0]; }
};

// The two lists may hold fewer than four numbers; the test expects zero for the values they leave
// out. A form with a single duration has the same number in durationMin and durationMax.
struct FormCase
{
    const char* line;
    ParticleCommandKind kind;
    std::vector<float> minimum;
    std::vector<float> maximum;
    float durationMin;
    float durationMax;
};

// GoogleTest finds this overload through the namespace of FormCase, so it must stay beside the
// type. Without it a failing case would be shown as raw bytes instead of its command line.
void PrintTo(const FormCase& form, std::ostream* out)
{
    *out << form.line;
}

class ParticleCommandForms : public ParticleAnimationTest, public testing::WithParamInterface<FormCase>
{
};

// Radians per degree: the files give angles in degrees and the commands hold radians, so "Rotation
// 90" is expected as 1.5707964.
constexpr float Deg = 0.017453292f;
using K = ParticleCommandKind;

// How many numbers follow a command decides how they are read. For Scale, one is a fixed value,
// two are a range, three add a fixed duration and four a duration range, so "Scale 1 3 0.5 1.5"
// means 1 to 3 over 0.5 to 1.5.
TEST_P(ParticleCommandForms, ReadsTheValuesAndDurationOfTheForm)
{
    const FormCase& form = GetParam();
    // Must stop the test on failure, since FirstCommand would otherwise look into an animation
    // that was not kept.
    ASSERT_TRUE(LoadCommand(form.line)) << NewLog();
    const ParticleCommand& command = FirstCommand();
    EXPECT_EQ(command.kind, form.kind);
    // All four slots are compared, not just those the form fills, so a value written to the wrong
    // slot or left over is noticed.
    for (size_t i = 0; i < 4; ++i)
    {
        const float low = i < form.minimum.size() ? form.minimum[i] : 0.0f;
        const float high = i < form.maximum.size() ? form.maximum[i] : 0.0f;
        EXPECT_FLOAT_EQ(command.minimum[i], low) << "value " << i;
        EXPECT_FLOAT_EQ(command.maximum[i], high) << "value " << i;
    }
    EXPECT_FLOAT_EQ(command.durationMin, form.durationMin);
    EXPECT_FLOAT_EQ(command.durationMax, form.durationMax);
}

// Ranges of several values come as low and high pairs, not as all lows and then all highs:
// "Translation 1 2 3 4 5 6" gives the minimum 1, 3, 5 and the maximum 2, 4, 6. Velocity converts
// its two angles but not its third value, and accepts two further numbers without using them as a
// duration. "Transparency 1 0 4" keeps its ends unsorted, so a minimum may exceed its maximum.
// Text after "//" does not count as a value.
INSTANTIATE_TEST_SUITE_P(
    EveryCommand, ParticleCommandForms,
    testing::Values(
        FormCase{"End", K::End, {}, {}, 0, 0}, FormCase{"Pause", K::Pause, {}, {}, 0, 0},
        FormCase{"ResetTranslation 1 x", K::ResetTranslation, {}, {}, 0, 0},
        FormCase{"Wait 2", K::Wait, {}, {}, 2, 2}, FormCase{"Wait 1 3", K::Wait, {}, {}, 1, 3},
        FormCase{"Scale 2", K::Scale, {2}, {2}, 0, 0}, FormCase{"Scale 1 3", K::Scale, {1}, {3}, 0, 0},
        FormCase{"Scale 1 3 0.5", K::Scale, {1}, {3}, 0.5f, 0.5f},
        FormCase{"Scale 1 3 0.5 1.5", K::Scale, {1}, {3}, 0.5f, 1.5f},
        FormCase{"Scale 1 // grows", K::Scale, {1}, {1}, 0, 0},
        FormCase{"Rotation 90", K::Rotation, {1.5707964f}, {1.5707964f}, 0, 0},
        FormCase{"Rotate -90 90 2", K::Rotate, {-90 * Deg}, {90 * Deg}, 2, 2},
        FormCase{"Alpha 0 1 1 2", K::Alpha, {0}, {1}, 1, 2},
        FormCase{"Luminance 0.5", K::Luminance, {0.5f}, {0.5f}, 0, 0},
        FormCase{"Transparency 1 0 4", K::Transparency, {1}, {0}, 4, 4},
        FormCase{"AngularSpeed 180 360", K::AngularSpeed, {180 * Deg}, {360 * Deg}, 0, 0},
        FormCase{"Speed 10 20 1", K::Speed, {10}, {20}, 1, 1},
        FormCase{"Colour 1 0 0 1", K::Colour, {1, 0, 0, 1}, {1, 0, 0, 1}, 0, 0},
        FormCase{"Colour 1 0 0 1 2", K::Colour, {1, 0, 0, 1}, {1, 0, 0, 1}, 2, 2},
        FormCase{"Colour 0 1 0 1 0 1 0.5 1", K::Colour, {0, 0, 0, 0.5f}, {1, 1, 1, 1}, 0, 0},
        FormCase{"Colour 0 1 0 1 0 1 0.5 1 3", K::Colour, {0, 0, 0, 0.5f}, {1, 1, 1, 1}, 3, 3},
        FormCase{"Colour 0 1 0 1 0 1 0.5 1 3 4", K::Colour, {0, 0, 0, 0.5f}, {1, 1, 1, 1}, 3, 4},
        FormCase{"ColourRGB 1 0.5 0", K::ColourRGB, {1, 0.5f, 0}, {1, 0.5f, 0}, 0, 0},
        FormCase{"ColourRGB 1 0.5 0 2", K::ColourRGB, {1, 0.5f, 0}, {1, 0.5f, 0}, 2, 2},
        FormCase{"ColourRGB 0 1 0 1 0 1", K::ColourRGB, {0, 0, 0}, {1, 1, 1}, 0, 0},
        FormCase{"ColourRGB 0 1 0 1 0 1 2", K::ColourRGB, {0, 0, 0}, {1, 1, 1}, 2, 2},
        FormCase{"ColourRGB 0 1 0 1 0 1 2 3", K::ColourRGB, {0, 0, 0}, {1, 1, 1}, 2, 3},
        FormCase{"Velocity 90 180 5", K::Velocity, {90 * Deg, 180 * Deg, 5}, {90 * Deg, 180 * Deg, 5}, 0, 0},
        FormCase{"Velocity 0 90 0 180 5 6", K::Velocity, {0, 0, 5}, {90 * Deg, 180 * Deg, 6}, 0, 0},
        FormCase{"Velocity 0 90 0 180 5 6 7 8", K::Velocity, {0, 0, 5}, {90 * Deg, 180 * Deg, 6}, 0, 0},
        FormCase{"Damping 0.9", K::Damping, {0.9f}, {0.9f}, 0, 0},
        FormCase{"Gravity 1 2", K::Gravity, {1}, {2}, 0, 0},
        FormCase{"SpeedMultiplier 2", K::SpeedMultiplier, {2}, {2}, 0, 0},
        FormCase{"Translation 1 2 3", K::Translation, {1, 2, 3}, {1, 2, 3}, 0, 0},
        FormCase{"Translation 1 2 3 4 5 6", K::Translation, {1, 3, 5}, {2, 4, 6}, 0, 0},
        FormCase{"VelocityRotate 90 180", K::VelocityRotate, {90 * Deg, 180 * Deg}, {90 * Deg, 180 * Deg}, 0, 0},
        FormCase{"VelocityRotate 90 180 2", K::VelocityRotate, {90 * Deg, 180 * Deg}, {90 * Deg, 180 * Deg}, 2, 2},
        FormCase{"VelocityRotate 0 90 0 180", K::VelocityRotate, {0, 0}, {90 * Deg, 180 * Deg}, 0, 0},
        FormCase{"VelocityRotate 0 90 0 180 2", K::VelocityRotate, {0, 0}, {90 * Deg, 180 * Deg}, 2, 2},
        FormCase{"VelocityRotate 0 90 0 180 2 3", K::VelocityRotate, {0, 0}, {90 * Deg, 180 * Deg}, 2, 3},
        FormCase{"scale 4", K::Scale, {4}, {4}, 0, 0}));

// The names are resolved at load time into pointers, and for Unpause into an index into the
// timelines. "Later" is the second timeline, so its index is 1, although it is not yet defined
// where the Unpause stands.
TEST_F(ParticleAnimationTest, NamedTargetsAreHeldInTypedFields)
{
    ASSERT_TRUE(LoadText("ParticleAnimation \"A\"\n{\n    Timeline \"T\"\n    {\n"
                         "        Unpause \"Later\"\n        Billboard \"Flare\"\n        Spawn \"A\"\n"
                         "        // no command\n        Function \"OnSpark\"\n    }\n"
                         "    timeline \"Later\"\n    {\n        Pause\n    }\n}\n"))
        << NewLog();
    const ParticleAnimation* a = animations.Get("A");
    ASSERT_EQ(a->GetTimelineCount(), 2u);
    const ParticleAnimation::Timeline& commands = a->GetTimelines()[0];
    // Stops the test if the count is wrong, because the lines below index up to 3.
    ASSERT_EQ(commands.size(), 4u) << "the comment line adds no command";
    EXPECT_EQ(commands[0].kind, K::Unpause);
    EXPECT_EQ(commands[0].timeline, 1) << "a timeline defined after the Unpause";
    EXPECT_EQ(commands[1].billboard, flare);
    // The name can be found because the animation is already in the container while its own block
    // is being read.
    EXPECT_EQ(commands[2].animation, a) << "an animation may spawn itself";
    EXPECT_EQ(commands[3].function, &spark);
    EXPECT_EQ(a->GetFilePath(), String("Particles/test.txt"));
    // As the pointers are not counted, they stay valid just as long as the containers keep the
    // objects. Deleting a billboard leaves any command that names it with a dangling pointer.
    EXPECT_EQ(flare->GetReferenceCount(), 1) << "commands hold no references";
    EXPECT_EQ(a->GetReferenceCount(), 1);
}

// "Empty" has no braces at all, so the next keyword must be taken as the start of a new block.
// Keywords match in any case, and Spawn can name an animation finished earlier in the same file.
TEST_F(ParticleAnimationTest, ABlockWithoutTimelinesAndSeveralBlocksLoad)
{
    ASSERT_TRUE(LoadText("// sparks\nParticleAnimation \"Empty\"\nPARTICLEANIMATION \"Next\"\n{\n"
                         "    Timeline \"T\"\n    {\n        Spawn \"Empty\"\n    }\n}\n"))
        << NewLog();
    EXPECT_EQ(animations.Get("Empty")->GetTimelineCount(), 0u);
    EXPECT_EQ(animations.Get("Next")->GetTimelines()[0][0].animation, animations.Get("Empty"));
    EXPECT_NE(NewLog().find("Loading particle animation file Particles/test.txt\r\n"), std::string::npos);
}

struct ErrorCase
{
    const char* command;
    const char* message;
};

// The same arrangement as for FormCase: a failing case is named by its command.
void PrintTo(const ErrorCase& error, std::ostream* out)
{
    *out << error.command;
}

class ParticleCommandErrors : public ParticleAnimationTest, public testing::WithParamInterface<ErrorCase>
{
};

// The message is searched for within the log rather than compared with all of it, as a load also
// writes its own "Loading" line. The message includes the line ending, so nothing may follow the
// expected text on its line.
TEST_P(ParticleCommandErrors, FailTheFileWithTheirMessage)
{
    const ErrorCase& error = GetParam();
    EXPECT_FALSE(LoadCommand(error.command));
    EXPECT_NE(NewLog().find(error.message), std::string::npos) << NewLog();
    EXPECT_FALSE(animations.Exists("A")) << "the animation being read is released";
}

// The bad counts lie in the gaps between accepted forms: Colour takes 4, 5, 8, 9 or 10 numbers, so
// 6 fails, and Velocity takes 3 but not 4. A word in place of a number fails too, as does a number
// in place of a quoted name. The unknown Unpause target has no line number in its message, unlike
// the unknown billboard, animation and function: timelines may be defined later, so that name
// cannot be judged on its own line.
INSTANTIATE_TEST_SUITE_P(
    EveryMessage, ParticleCommandErrors,
    testing::Values(
        ErrorCase{"Scale", "Error: EntityDefinitionContainer::Load(), illegal Scale command at line 5\r\n"},
        ErrorCase{"Scale 1 big", "Error: EntityDefinitionContainer::Load(), illegal Scale command at line 5\r\n"},
        ErrorCase{"Wait", "Error: EntityDefinitionContainer::Load(), illegal Wait command at line 5\r\n"},
        ErrorCase{"Colour 1 0 0 1 0 0", "Error: EntityDefinitionContainer::Load(), illegal Colour command at line 5\r\n"},
        ErrorCase{"ColourRGB 1 0", "Error: EntityDefinitionContainer::Load(), illegal ColourRGB command at line 5\r\n"},
        ErrorCase{"Velocity 1 2 3 4", "Error: EntityDefinitionContainer::Load(), illegal Velocity command at line 5\r\n"},
        ErrorCase{"Damping 1 2 3", "Error: EntityDefinitionContainer::Load(), illegal Damping command at line 5\r\n"},
        ErrorCase{"Translation 1 2",
                  "Error: EntityDefinitionContainer::Load(), illegal Translation command at line 5\r\n"},
        ErrorCase{"VelocityRotate 1",
                  "Error: EntityDefinitionContainer::Load(), illegal VelocityRotate command at line 5\r\n"},
        ErrorCase{"Billboard", "Error: ParticleAnimationContainer::Load(), illegal Billboard event command at line 5\r\n"},
        ErrorCase{"Spawn 3", "Error: ParticleAnimationContainer::Load(), illegal Spawn event command at line 5\r\n"},
        ErrorCase{"Function", "Error: ParticleAnimationContainer::Load(), illegal Function event command at line 5\r\n"},
        ErrorCase{"Billboard \"Nope\"",
                  "Error: ParticleAnimationContainer::Load(), cannot find the Billboard Nope at line 5\r\n"},
        ErrorCase{"Spawn \"Nope\"",
                  "Error: ParticleAnimationContainer::Load(), cannot find the ParticleAnimation Nope at line 5\r\n"},
        ErrorCase{"Function \"Nope\"",
                  "Error: ParticleAnimationContainer::Load(), cannot find the Function Nope at line 5\r\n"},
        ErrorCase{"Unpause \"\"", "Error: ParticleAnimationContainer::Load(), unnamed Unpause Timeline at line 5\r\n"},
        ErrorCase{"Unpause \"Nope\"", "Error: ParticleAnimationContainer::Load(), can't find the timeline reference Nope\r\n"},
        ErrorCase{"Explode", "Error: ParticleAnimationContainer::Load(), illegal Timeline event command at line 5\r\n"}));

TEST_F(ParticleAnimationTest, BlockErrorsStopTheFileAndKeepEarlierAnimations)
{
    const struct
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"Timeline \"T\"\n", "Error: ParticleAnimationContainer::Load(), illegal command in file Particles/test.txt, line 2\r\n"},
        {"ParticleAnimation\n", "Error: ParticleAnimationContainer::Load(), unnamed ParticleAnimation in file Particles/test.txt, line 2\r\n"},
        {"ParticleAnimation \"Kept\"\n",
         "Error: ParticleAnimationContainer::Load(), duplicate ParticleAnimation Kept in file Particles/test.txt, line 2\r\n"},
        {"ParticleAnimation \"A\"\n{\n    Scale 1\n}\n",
         "Error: ParticleAnimationContainer::Load(), illegal ParticleAnimation command at line 4\r\n"},
        {"ParticleAnimation \"A\"\n{\n    Timeline\n}\n", "Error: ParticleAnimationContainer::Load(), unnamed Timeline at line 4\r\n"},
        {"ParticleAnimation \"A\"\n{\n    Timeline \"T\"\n    Timeline \"T\"\n}\n",
         "Error: ParticleAnimationContainer::Load(), duplicate Timeline name T at line 5\r\n"},
    };
    for (const auto& error : cases)
    {
        // Removes "Kept" from the round before. Otherwise the first line of the next file would
        // itself be a duplicate and hide the error being tested.
        animations.DeleteAll();
        // "Never" follows the faulty text, so its absence later shows that reading stopped at the
        // error instead of skipping to the next block.
        EXPECT_FALSE(LoadText(std::string("ParticleAnimation \"Kept\"\n") + error.text + "ParticleAnimation \"Never\"\n"))
            << error.text;
        EXPECT_NE(NewLog().find(error.message), std::string::npos) << error.text << NewLog();
        // An animation whose block was complete stays loaded although Load returns false, so a
        // failed load can still leave new entries in the container.
        EXPECT_TRUE(animations.Exists("Kept")) << error.text;
        EXPECT_FALSE(animations.Exists("A")) << error.text;
        EXPECT_FALSE(animations.Exists("Never")) << "the rest of the file is not read";
    }
}

TEST_F(ParticleAnimationTest, AMissingFileIsReportedWithTheParserText)
{
    EXPECT_FALSE(animations.Load("absent"));
    // The expected text ends with the start of a second error line, which carries the parser's own
    // reason. The wording of that reason is left unchecked.
    EXPECT_NE(NewLog().find("Error: ParticleAnimationContainer::Load(), couldn't load Particles/absent.txt\r\nError: "),
              std::string::npos)
        << NewLog();
}

} // namespace
} // namespace velmar
