// The engine in this process: the log switch of the command line, a failed
// start-up that leaves nothing behind, a repeated shutdown, and the engine's
// variables with their order, kinds, bindings, descriptions and ranges.
#include "Foundation/Engine/Engine.h"

#include "Foundation/ConsoleVariable.h"
#include "Foundation/Engine/CodeSection.h"
#include "Foundation/Engine/EngineSettings.h"
#include "Foundation/Engine/WorldManager.h"
#include "Foundation/FileTestFolder.h"
#include "Foundation/LogFile.h"
#include "Foundation/PackFileSystem.h"
#include "Foundation/ResourceManager.h"
#include "Foundation/Variable.h"
#include "Foundation/VariableContainer.h"
#include "Graphics/GraphicsDevice.h"
#include "Graphics/Font.h"
#include "Graphics/TextRenderer.h"
#include "PackTool/PackWriter.h"
#include "Script/ZelScriptSystem.h"
#include "World/EntityContainer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

using test::ReadTextFile;

// One fixed time for every pack entry, so the packs do not depend on the clock.
constexpr uint64_t FileTime = 0x01D9000000000000ull;

struct CommandLineCase
{
    const char* line;
    bool logEnabled;
};

// Needs no folder, pack or display: the tests construct an Engine directly and never call Create,
// so no start-up runs.
class CommandLine : public testing::TestWithParam<CommandLineCase>
{
};

TEST_P(CommandLine, TurnsTheLogOffOnlyForTheExactSwitch)
{
    Engine engine(GetParam().line);
    EXPECT_EQ(engine.IsLogEnabled(), GetParam().logEnabled) << "'" << GetParam().line << "'";
    // The line is kept whole, surrounding spaces included, whether or not it matched the switch.
    EXPECT_EQ(engine.GetCommandLine(), String(GetParam().line));
}

// The whole line is compared, not its words: one space before or after the switch, other letter
// case or a further argument leaves the log on.
INSTANTIATE_TEST_SUITE_P(Engine, CommandLine,
                         testing::Values(CommandLineCase{"--no_log_file", false}, CommandLineCase{"", true},
                                         CommandLineCase{"--no_log_file ", true},
                                         CommandLineCase{" --no_log_file", true},
                                         CommandLineCase{"--NO_LOG_FILE", true},
                                         CommandLineCase{"--no_log_file extra", true},
                                         CommandLineCase{"--no_log", true}));

// Starts the real engine through Engine::Create, which reads its settings from a pack written by
// the test. The engine, the settings and the quit state are process-wide, so the destructor has to
// clear all three between tests.
class EngineInProcess : public testing::Test
{
protected:
    // The variables must be set before Engine::Create opens the sound system. The last argument,
    // 1, overrides values already in the environment.
    EngineInProcess()
    {
        // No sound card is needed: the sound system opens a null device.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
    }
    // Runs even when an ASSERT ends the test early. Its body finishes before the folder member is
    // destroyed, so the engine is gone before the folder. Destroy may be called here with no
    // engine left, as after a test that has already destroyed it. The settings are reset because
    // bound console variables write into them.
    ~EngineInProcess() override
    {
        Engine::Destroy();
        ResetEngineSettings();
        WorldManager::ClearQuit();
    }

    // Packs the text as config.cfg, since start-up does not take a loose settings file. A failed
    // ASSERT leaves only this helper, and the test then goes on to its own check of
    // Engine::Create.
    static void WritePack(const std::string& config)
    {
        PackWriter pack;
        pack.Add("config.cfg", config, FileTime);
        std::string error;
        ASSERT_TRUE(pack.Write("PakFiles/test.pak", error)) << error;
    }

    // True when DISPLAY is unset or empty. Tests whose start-up gets as far as the window ask this
    // first and skip; those that fail earlier in start-up run without a display.
    static bool NeedsDisplay()
    {
        const char* display = std::getenv("DISPLAY");
        return display == nullptr || display[0] == 0;
    }

    test::FileTestFolder folder;
};

TEST_F(EngineInProcess, AFailedStartUpLeavesEveryObjectDestroyed)
{
    // No pack has been written, so start-up stops at the pack system, before any window is opened.
    EXPECT_FALSE(Engine::Create(""));
    // Create returns false but keeps the instance, so a caller must still call Destroy after a
    // failure.
    ASSERT_NE(Engine::GetInstance(), nullptr) << "the engine stays allocated until Destroy";
    EXPECT_EQ(LogFile::GetInstance(), nullptr);
    EXPECT_EQ(ResourceManager::GetInstance(), nullptr);
    EXPECT_EQ(VariableContainer::GetInstance(), nullptr);
    EXPECT_EQ(PackFileSystem::GetInstance(), nullptr);
    EXPECT_EQ(FileManager::GetInstance(), nullptr);
    const std::string log = ReadTextFile("Run.log");
    EXPECT_NE(log.find("Engine::Initialise\r\nInitialising PackFile system\r\n"), std::string::npos) << log;
    // The two lines must be adjacent: the failure leads straight to the shutdown, with nothing
    // logged between them.
    EXPECT_NE(log.find("Failed to initialise the PackFile system\r\nEngine shutdown\r\n"), std::string::npos)
        << log;

    // Shutting down again frees nothing twice.
    Engine::GetInstance()->Shutdown();
    // The fixture's destructor calls Destroy once more, so this also covers a repeated Destroy.
    Engine::Destroy();
    EXPECT_EQ(Engine::GetInstance(), nullptr);
}

TEST_F(EngineInProcess, FailsWhenTheSettingsFileIsInNoPack)
{
    PackWriter pack;
    // A valid pack takes start-up past the point where the test above fails, so what is missing
    // now is only the settings file.
    pack.Add("Worlds/demo.txt", std::string("ZelScript \"demo\"\n"), FileTime);
    std::string error;
    ASSERT_TRUE(pack.Write("PakFiles/test.pak", error)) << error;
    // The loose file is the trap: it lies in the folder under the right name, yet start-up must
    // still report that it found none.
    test::WriteTextFile("config.cfg", "world \"demo\"\n");
    EXPECT_FALSE(Engine::Create(""));
    const std::string log = ReadTextFile("Run.log");
    EXPECT_NE(log.find("Couldn't find Config.cfg\r\nEngine shutdown\r\n"), std::string::npos) << log;
}

// One engine variable as RegisterVariables makes it.
struct VariableRow
{
    const char* name;
    VariableType kind;
    // A bound variable works directly on a field of the engine or a setting; an unbound one holds
    // its own value, so writing it changes nothing else.
    bool bound;
    // Whether the object is a ConsoleVariable, which adds a description and a range. This is
    // separate from being bound: "paused" is bound but is no console variable.
    bool console;
    const char* value; // ToString of the value
};

TEST_F(EngineInProcess, RegistersItsVariablesInOrderWithTheirKindsAndValues)
{
    if (NeedsDisplay())
    {
        GTEST_SKIP() << "start-up opens the window; make test runs the suite under Xvfb";
    }
    // Most values differ from the initial ones, so a variable filled from the wrong place shows.
    // No display size is given: its setting stays at 1024 by 768, yet the rows expect 640 by 480,
    // the size of the window.
    WritePack("world \"demo\"\nfullscreen 0\nwindowWidth 640\nwindowHeight 480\nvsyncLock 1\n"
              "zelscriptDebug 1\nfreeCameraMoveSpeed 0\nkeyFreeCameraUp PAGEUP\nkeyReloadWorld F9\n");
    ASSERT_TRUE(Engine::Create("")) << ReadTextFile("Run.log");
    VariableContainer& globals = *VariableContainer::GetInstance();

    // The order of the rows is part of the test, because the loop demands rising handles. Floats
    // appear with six decimals here, unlike the %g texts of the settings tests.
    const VariableRow rows[] = {
        {"fullscreen", VariableType::Bool, false, false, "0"},
        {"windowWidth", VariableType::Int, false, false, "640"},
        {"windowHeight", VariableType::Int, false, false, "480"},
        {"displayWidth", VariableType::Int, false, false, "640"},
        {"displayHeight", VariableType::Int, false, false, "480"},
        {"vsyncLock", VariableType::Bool, false, false, "1"},
        {"world", VariableType::String, false, false, "demo"},
        {"showEntityNames", VariableType::Bool, true, true, "0"},
        {"showFPS", VariableType::Bool, true, true, "0"},
        {"zelscriptDebug", VariableType::Int, true, true, "1"},
        {"ingameMenu", VariableType::Int, true, true, "1"},
        {"freeCameraMoveSpeed", VariableType::Float, true, true, "0.000000"},
        {"freeCameraTurnSpeed", VariableType::Float, true, true, "0.005000"},
        {"invertMouse", VariableType::Bool, true, true, "0"},
        {"keyFreeCameraForward", VariableType::String, false, false, "W"},
        {"keyFreeCameraBackward", VariableType::String, false, false, "S"},
        {"keyFreeCameraStrafeLeft", VariableType::String, false, false, "A"},
        {"keyFreeCameraStrafeRight", VariableType::String, false, false, "D"},
        {"keyFreeCameraUp", VariableType::String, false, false, "PAGEUP"},
        {"keyFreeCameraDown", VariableType::String, false, false, "F"},
        {"keyPause", VariableType::String, false, false, "F2"},
        {"keyAdvance", VariableType::String, false, false, "F3"},
        {"paused", VariableType::Bool, true, false, "0"},
        {"freeCameraEntityID", VariableType::Int, false, false, "0"},
        {"keyReloadWorld", VariableType::String, false, false, "F9"},
        {"startPosition[0]", VariableType::Float, false, false, "0.000000"},
        {"startPosition[1]", VariableType::Float, false, false, "0.000000"},
        {"startPosition[2]", VariableType::Float, false, false, "0.000000"},
        {"startAngle", VariableType::Float, false, false, "0.000000"},
        {"interaction", VariableType::Int, true, false, "0"},
        {"interactionEntity1", VariableType::Int, true, false, "0"},
        {"interactionEntity2", VariableType::Int, true, false, "0"},
        {"playerTranslation[0]", VariableType::Float, false, false, "0.000000"},
        {"playerTranslation[1]", VariableType::Float, false, false, "0.000000"},
        {"playerTranslation[2]", VariableType::Float, false, false, "0.000000"},
        {"playerRotation", VariableType::Float, false, false, "0.000000"},
        {"playerEntity", VariableType::Int, false, false, "0"},
        {"playerInIdleState", VariableType::Int, false, false, "0"},
        {"playerInInteractionState", VariableType::Int, false, false, "0"},
        {"playerInPlaceState", VariableType::Int, false, false, "0"},
        {"playerFootstep", VariableType::Int, false, false, "0"},
        {"renderWorld", VariableType::Int, true, false, "1"},
    };
    // Starting from 0 makes the first row require a positive handle.
    int32_t previousHandle = 0;
    for (const VariableRow& row : rows)
    {
        Variable* variable = globals.Get(row.name);
        // Must be an ASSERT, because the lines below dereference the variable.
        ASSERT_NE(variable, nullptr) << row.name;
        EXPECT_EQ(variable->GetKind(), row.kind) << row.name;
        EXPECT_EQ(variable->IsBound(), row.bound) << row.name;
        EXPECT_EQ(dynamic_cast<ConsoleVariable*>(variable) != nullptr, row.console) << row.name;
        EXPECT_STREQ(variable->ToString().GetText(), row.value) << row.name;
        // Handles need only rise, not follow each other directly, so variables not listed here may
        // be registered between two rows.
        EXPECT_GT(variable->GetHandle(), previousHandle) << row.name << " is made after the row before it";
        previousHandle = variable->GetHandle();
    }
    EXPECT_TRUE(globals.Get("freeCameraEntityID")->IsConstant());
    // The display size is a copy: a script that writes it leaves the
    // device's size alone.
    globals.Get("displayWidth")->SetInt(VariableType::Int, 100);
    // The variable now holds 100 while the device still reports the 640 it was opened with.
    EXPECT_EQ(GraphicsDevice::GetInstance()->GetWidth(), 640);

    // The arrays are one array of three, element 0 its head.
    Variable* head = globals.Get("startPosition[0]");
    // Each element is registered under its own name and also linked to the others: element 2 is
    // reached from the head by index, and leads back to the head and its index.
    EXPECT_TRUE(head->IsArrayHead());
    EXPECT_EQ(head->GetArraySize(), 3);
    EXPECT_EQ(head->GetElement(2), globals.Get("startPosition[2]"));
    EXPECT_EQ(globals.Get("startPosition[2]")->GetArrayHead(), head);
    EXPECT_EQ(globals.Get("startPosition[2]")->GetArrayIndex(), 2);
}

// Separates two paths into the same variable: the settings file stores a value unclamped, and a
// later set pulls it into the range.
TEST_F(EngineInProcess, ConsoleVariablesClampChangesButKeepTheValuesOfTheSettingsFile)
{
    if (NeedsDisplay())
    {
        GTEST_SKIP() << "start-up opens the window; make test runs the suite under Xvfb";
    }
    WritePack("world \"demo\"\nzelscriptDebug 1\nfreeCameraMoveSpeed 0\n");
    ASSERT_TRUE(Engine::Create(""));
    VariableContainer& globals = *VariableContainer::GetInstance();

    // One write through the console variable: "set" goes in and "clamped" must be read back.
    struct RangeRow
    {
        const char* name;
        const char* description;
        float set;
        float clamped;
    };
    // The first four rows leave their range on purpose: 5 falls to 1, -3 rises to 0, a move speed
    // of 0 rises to 0.1 and a turn speed of 1 falls to 0.1. The last three are switches given
    // values they can hold, which come back unchanged.
    const RangeRow ranges[] = {
        {"zelscriptDebug", "Enable ZelScript debug", 5.0f, 1.0f},
        {"ingameMenu", "Enable ingame menu", -3.0f, 0.0f},
        {"freeCameraMoveSpeed", "FreeCamera movement speed", 0.0f, 0.1f},
        {"freeCameraTurnSpeed", "FreeCamera turning speed", 1.0f, 0.1f},
        {"showEntityNames", "Show the renderable entity names", 0.0f, 0.0f},
        {"showFPS", "Show the frames per second count", 1.0f, 1.0f},
        {"invertMouse", "Invert the mouse controls", 1.0f, 1.0f},
    };
    // The file's value is kept as it was read, outside the range.
    EXPECT_FLOAT_EQ(SettingFreeCameraMoveSpeed, 0.0f);
    // This has to come after the check above, since the loop changes the move speed: writing the
    // same 0 it already holds lifts it to 0.1, which shows that the clamp belongs to the set and
    // not to registration.
    for (const RangeRow& row : ranges)
    {
        auto* variable = dynamic_cast<ConsoleVariable*>(globals.Get(row.name));
        ASSERT_NE(variable, nullptr) << row.name;
        EXPECT_STREQ(variable->GetDescription().GetText(), row.description) << row.name;
        // Passing the variable's own kind lets one float call serve the bool, int and float
        // variables alike.
        variable->SetFloat(variable->GetKind(), row.set);
        EXPECT_FLOAT_EQ(variable->GetFloat(), row.clamped) << row.name;
    }
    // Bound: the engine's fields and the settings see the changes.
    EXPECT_EQ(Engine::GetInstance()->GetZelscriptDebug(), 1);
    // The field started at 1, the initial setting, so 0 proves that the clamped write of -3
    // reached the engine.
    EXPECT_EQ(Engine::GetInstance()->GetIngameMenu(), 0);
    EXPECT_TRUE(Engine::GetInstance()->GetShowFPS());
    EXPECT_FLOAT_EQ(SettingFreeCameraMoveSpeed, 0.1f);
    EXPECT_TRUE(SettingInvertMouse);
    globals.Get("renderWorld")->SetInt(VariableType::Int, 0);
    EXPECT_EQ(CodeSection::RenderWorldFlag(), 0);
    // The flag belongs to CodeSection, is reached without an engine and is not among the things
    // the fixture's destructor resets, so it is put back to the 1 that the registration test
    // expects.
    CodeSection::RenderWorldFlag() = 1;
}

TEST_F(EngineInProcess, ShutsDownInOrderAndLogsTheShutdownLast)
{
    if (NeedsDisplay())
    {
        GTEST_SKIP() << "start-up opens the window; make test runs the suite under Xvfb";
    }
    WritePack("world \"demo\"\n");
    ASSERT_TRUE(Engine::Create(""));
    // These three must exist now, or finding them null after the shutdown would prove nothing.
    EXPECT_NE(EntityContainer::GetInstance(), nullptr);
    EXPECT_NE(ZelScriptSystem::GetInstance(), nullptr);
    EXPECT_NE(WorldManager::GetInstance(), nullptr);
    Engine::GetInstance()->Shutdown();
    // The second call must be harmless and must not log again; the last check on the log relies on
    // it.
    Engine::GetInstance()->Shutdown();
    EXPECT_EQ(EntityContainer::GetInstance(), nullptr);
    EXPECT_EQ(ZelScriptSystem::GetInstance(), nullptr);
    EXPECT_EQ(WorldManager::GetInstance(), nullptr);
    EXPECT_EQ(CodeSection::GetServices(), nullptr);
    const std::string log = ReadTextFile("Run.log");
    const std::string tail = "Engine shutdown\r\n";
    // Without this, a log shorter than the tail would make the unsigned subtraction below wrap
    // round, and substr would throw.
    ASSERT_GE(log.size(), tail.size());
    EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
    // find gives the first match, so it equals the last possible position only if the line occurs
    // once. The tail has 17 characters: in a log of 100 it must first appear at 83, and an earlier
    // copy would give a smaller number.
    EXPECT_EQ(log.find(tail), log.size() - tail.size()) << "logged once";
}

TEST_F(EngineInProcess, AcquiresTheDefaultFontAtStartUpAndPublishesItsHandle)
{
    if (NeedsDisplay())
    {
        GTEST_SKIP() << "start-up opens the window; make test runs the suite under Xvfb";
    }
    // QUILLON_BIN names the folder of the built tools; without it a "bin" folder relative to the
    // current one is used.
    const char* bin = std::getenv("QUILLON_BIN");
    // The single quotes keep a path, face or font name with a space, such as Courier New_8, as one
    // argument of the shell.
    const std::string command = std::string("'") + (bin != nullptr ? bin : "bin") + "/quillon-font' '" +
                                QUILLON_DEFAULT_FONT_FACE + "' 11 'Courier New_8' font-build";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    PackWriter pack;
    pack.Add("config.cfg", std::string("world \"demo\"\n"), FileTime);
    // The tool writes both files into font-build, but the pack must hold them under "Fonts/",
    // where the engine looks for its font.
    for (const char* file : {"Fonts/Courier New_8.font", "Fonts/Courier New_8.dds"})
    {
        // Binary mode, so the bytes go into the pack exactly as the tool wrote them.
        std::ifstream in(std::string("font-build/") + file, std::ios::binary);
        pack.Add(file, std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
                 FileTime);
    }
    std::string error;
    ASSERT_TRUE(pack.Write("PakFiles/test.pak", error)) << error;

    ASSERT_TRUE(Engine::Create("")) << ReadTextFile("Run.log");
    Font* font = Engine::GetInstance()->GetDefaultFont();
    ASSERT_NE(font, nullptr) << ReadTextFile("Run.log");
    EXPECT_EQ(font->GetName(), String("Courier New_8"));
    // The text renderer must share the engine's font object, not load one of its own.
    EXPECT_EQ(TextRenderer::GetInstance()->GetDefaultFont(), font);
    Variable* debugFont = VariableContainer::GetInstance()->Get("debugFontID");
    ASSERT_NE(debugFont, nullptr);
    // The variable carries the font's handle, and the registry must turn that handle back into the
    // same object, which is how a number can stand for the font.
    EXPECT_EQ(debugFont->GetNumber(), font->GetHandle());
    // 0 is what the variable holds when there is no font, so a real font must never have it.
    EXPECT_NE(font->GetHandle(), 0);
    EXPECT_TRUE(debugFont->IsConstant());
    EXPECT_EQ(ResourceManager::GetInstance()->Get<Font>(font->GetHandle(), ResourceType::Font), font);
    const std::string log = ReadTextFile("Run.log");
    EXPECT_NE(log.find("InputManager created\r\n"), std::string::npos);
    // Compares positions in the log, so the input manager must be created before the font is
    // loaded.
    EXPECT_LT(log.find("InputManager created\r\n"), log.find("Created font Courier New_8\r\n")) << log;
    EXPECT_EQ(log.find("Warning: the font"), std::string::npos) << log;
}

TEST_F(EngineInProcess, StartsWithoutTheDefaultFontWhenNoPackHasIt)
{
    if (NeedsDisplay())
    {
        GTEST_SKIP() << "start-up opens the window; make test runs the suite under Xvfb";
    }
    WritePack("world \"demo\"\n");
    // A missing font is not fatal: start-up succeeds, in contrast to a missing settings file.
    ASSERT_TRUE(Engine::Create("")) << ReadTextFile("Run.log");
    EXPECT_EQ(Engine::GetInstance()->GetDefaultFont(), nullptr);
    // The variable is registered even without a font, so looking it up still works and gives 0.
    EXPECT_EQ(VariableContainer::GetInstance()->Get("debugFontID")->GetNumber(), 0);
    EXPECT_NE(ReadTextFile("Run.log").find(
                  "Warning: Engine::Initialise(), the default font Courier New_8 could not be loaded\r\n"),
              std::string::npos);
}

} // namespace
} // namespace velmar
