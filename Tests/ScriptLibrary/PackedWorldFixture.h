// PackedWorldFixture: a world whose files sit in one pack in "PakFiles",
// created and run frame by frame on the recording device with the
// containers the engine would have made around it (the 2D interface's, the
// text renderer with its fonts, the save games), for the script families
// whose tests compile ZelScript from source and read what it printed.
//
// A test writes its content (Pack), starts the pack system and the parts
// (StartParts), then runs the world named "w" (RunWorld): the lines its
// scripts printed that begin with "| ", and those that begin with one of the
// extra prefixes the test names (warnings, errors).
//
//     Pack({{"Worlds/w.txt", "ZelScript \"s\"\nMainFunction \"Main\"\n"}, ...});
//     StartParts();
//     EXPECT_EQ(RunWorld({"Warning: "}), expected);
//
// PackedSceneFixture adds what scenes of characters need (collisions,
// definitions, collision geometry); StackedSceneFixture runs "w" on the
// world stack with a window list and polled input (RunOnStack).
#pragma once

#include "AbuseCases.h"
#include "ScriptLibraryTestDevices.h"

#include "Engine/TestWorlds.h"
#include "Foundation/Engine/WorldManager.h"
#include "Foundation/FileTestFolder.h"
#include "Foundation/PackFileSystem.h"
#include "Foundation/QuitOnEscape.h"
#include "Foundation/SaveGameContainer.h"
#include "Foundation/StringContainer.h"
#include "Foundation/VariableContainer.h"
#include "Graphics/GraphicsTestFixture.h"
#include "Graphics/ImageFileWriters.h"
#include "Graphics/TextRenderer.h"
#include "PackTool/PackWriter.h"
#include "Platform/InputDeviceState.h"
#include "Script/ZelScriptProcessor.h"
#include "Script/ZelScriptSystem.h"
#include "Script/ZelScriptWorldLoader.h"
#include "ScriptLibrary/ScriptLibraryBindings.h"
#include "World/CollisionGeometryContainer.h"
#include "World/CollisionManager.h"
#include "World/CollisionRegistrationManager.h"
#include "World/CollisionTestScene.h"
#include "World/Cylinder.h"
#include "World/EntityContainer.h"
#include "World/EntityDefinitionContainer.h"
#include "World/GeomFile.h"
#include "World/Interface/DialogBoxDefinitionContainer.h"
#include "World/Interface/Entity2DContainer.h"
#include "World/Interface/Sprite2DContainer.h"
#include "World/Interface/WindowList.h"
#include "World/ScriptResourceReleasers.h"
#include "World/World.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace velmar::test
{

// ZelScript functions that print "| " + a label and a value: ShowInt,
// ShowNumber (four decimals), ShowText, and ShowPair and ShowFloats (the
// elements of a 2- and a 3-element array, four decimals each).
inline constexpr const char* ShowFunctions = R"(
function ShowInt(string label, integer x)
{
	string line := "| "
	AppendString(line, label)
	AppendString(line, " ")
	AppendString(line, x)
	Print(line)
}

function ShowNumber(string label, float x)
{
	string line := "| "
	AppendString(line, label)
	AppendStringFormatted(line, x, " %.4f")
	Print(line)
}

function ShowText(string label, string t)
{
	string line := "| "
	AppendString(line, label)
	AppendString(line, " ")
	AppendString(line, t)
	Print(line)
}

function ShowPair(string label, float v[2])
{
	string line := "| "
	float element
	integer i := 0
	AppendString(line, label)
	while i < 2
	{
		element := v[i]
		AppendStringFormatted(line, element, " %.4f")
		i := i + 1
	}
	Print(line)
}

function ShowFloats(string label, float v[3])
{
	string line := "| "
	float element
	integer i := 0
	AppendString(line, label)
	while i < 3
	{
		element := v[i]
		AppendStringFormatted(line, element, " %.4f")
		i := i + 1
	}
	Print(line)
}

)";

class PackedWorldFixture : public GraphicsTest
{
protected:
    void TearDown() override
    {
        world.reset();
        entities2D.reset();
        entities.reset();
        dialogBoxes.reset();
        sprites.reset();
        text.reset();
        scripts.reset();
        strings.reset();
        saveGames.reset();
        globals.reset();
        packs.reset();
    }

    // The folder Pack fills and packs: files a test writes there before
    // Pack (binary models, geometries) go into the pack as well.
    static constexpr const char* ContentFolder = "content/";

    // The files, by path within the pack, in "PakFiles/world.pak".
    void Pack(const std::map<std::string, std::vector<uint8_t>>& content)
    {
        namespace fs = std::filesystem;
        const std::string folderName = ContentFolder;
        for (const auto& [path, bytes] : content)
        {
            WriteBytes(folderName + path, bytes);
        }
        PackWriter writer;
        std::string error;
        ASSERT_TRUE(writer.AddFolder(folderName, error)) << error;
        ASSERT_TRUE(writer.Write("PakFiles/world.pak", error)) << error;
        fs::remove_all(folderName);
    }

    static std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

    void StartParts()
    {
        ASSERT_TRUE(StartDevice());
        ASSERT_TRUE(packs->Initialise());
        globals = std::make_unique<VariableContainer>();
        saveGames = std::make_unique<SaveGameContainer>();
        entities = std::make_unique<EntityContainer>();
        entities2D = std::make_unique<Entity2DContainer>();
        sprites = std::make_unique<Sprite2DContainer>();
        dialogBoxes = std::make_unique<DialogBoxDefinitionContainer>();
        text = std::make_unique<TextRenderer>();
        strings = std::make_unique<StringContainer>();
        scripts = std::make_unique<ZelScriptSystem>(&bindings);
        RegisterScriptResourceReleasers(*scripts);
    }

    // The entity of the name, as the kind the test knows it is.
    template <class T>
    T* Find(const char* name)
    {
        return static_cast<T*>(entities->Get(name));
    }

    // An int global the scripts can read (a handle the test made).
    Variable& Global(const char* name)
    {
        Variable* variable = globals->Create(name, "Variable");
        variable->Bind(VariableType::Int, nullptr);
        return *variable;
    }

    // Entities of the names and types, each in an int global of its name
    // where the scripts find it (abuse rows' targets).
    void GlobalEntities(std::initializer_list<std::pair<const char*, const char*>> named)
    {
        for (const auto& [name, type] : named)
        {
            Entity* entity = entities->Create(name, type);
            ASSERT_NE(entity, nullptr) << name;
            Global(name).SetInt(VariableType::Int, entity->GetHandle());
        }
    }

    // Creates the world (by default "w") and runs frames until its root's
    // script stops.
    std::vector<std::string> RunWorld(std::initializer_list<const char*> prefixes = {}, int frames = 20,
                                      const char* name = "w")
    {
        const size_t before = LogText().size();
        world = std::make_unique<World>(name);
        EXPECT_TRUE(world->Create());
        EXPECT_FALSE(scripts->GetError()) << LogText().substr(before);
        const ZelScriptProcessor* main =
            world->GetRoot() != nullptr ? world->GetRoot()->GetScriptProcessor() : nullptr;
        for (int frame = 0; frame < frames && main != nullptr && !main->IsStopped(); ++frame)
        {
            world->FrameStep();
        }
        EXPECT_NE(main, nullptr);
        EXPECT_TRUE(main != nullptr && main->IsStopped());
        EXPECT_FALSE(scripts->GetError()) << LogText().substr(before);
        return PrintedLines(before, prefixes);
    }

    // The log's lines from the offset before on that begin with "| " or
    // one of the prefixes, without their line ends.
    std::vector<std::string> PrintedLines(size_t before, std::initializer_list<const char*> prefixes) const
    {
        std::vector<std::string> lines;
        std::istringstream printed(LogText().substr(before));
        for (std::string line; std::getline(printed, line);)
        {
            if (!line.empty() && line.back() == '\r')
            {
                line.pop_back();
            }
            bool wanted = line.rfind("| ", 0) == 0;
            for (const char* prefix : prefixes)
            {
                wanted = wanted || line.rfind(prefix, 0) == 0;
            }
            if (wanted)
            {
                lines.push_back(line);
            }
        }
        return lines;
    }

    // Loads the script file of the pack and runs its function on a fresh
    // processor for a few frames; the log it wrote.
    std::string RunHalting(const char* scriptFile, const char* function)
    {
        if (!LoadFor(scriptFile, function))
        {
            return "";
        }
        const size_t before = LogText().size();
        ZelScriptProcessor* processor = scripts->GetProcessors().Create(function, String());
        processor->Call(scripts->GetFunctions().Find(function));
        for (int frame = 0; frame < 3 && !processor->IsStopped(); ++frame)
        {
            processor->Update(nullptr, 1.0f / 60.0f);
        }
        EXPECT_TRUE(processor->IsHalted()) << function;
        return LogText().substr(before);
    }

    // RunHalting for a row of an abuse table: the halt's line must carry the
    // row's message. The log it wrote.
    std::string RunAbuseRow(const char* scriptFile, const AbuseCase& row)
    {
        const std::string logged = RunHalting(scriptFile, row.function);
        EXPECT_THAT(logged, testing::HasSubstr("halted in function "));
        EXPECT_THAT(logged, testing::HasSubstr(std::string(", ") + row.message + "\r\n")) << logged;
        return logged;
    }

    // Loads the script file of the pack and runs its function for one frame
    // on a fresh processor, which must not halt; the log it wrote.
    std::string RunOneFrame(const char* scriptFile, const char* function)
    {
        if (!LoadFor(scriptFile, function))
        {
            return "";
        }
        const size_t before = LogText().size();
        ZelScriptProcessor* processor = scripts->GetProcessors().Create("queries", String());
        processor->Call(scripts->GetFunctions().Find(function));
        processor->Update(nullptr, 1.0f / 60.0f);
        EXPECT_FALSE(processor->IsHalted()) << LogText().substr(before);
        return LogText().substr(before);
    }

    // Writes the flat floor ("Models/floor.geom", 3000 units each way) and
    // the upright body cylinder ("Models/body.geom": 180 high, radius 20)
    // into the content folder, for worlds whose characters stand and walk.
    static void WriteFloorAndBody()
    {
        const std::string content = ContentFolder;
        WriteBytes(content + "Models/floor.geom", MeshBuilder().Floor(0.0f, 3000.0f).Encode());
        Cylinder body;
        body.Set(Vector3(0, 0, 0), Vector3(0, 180, 0), 20.0f);
        ASSERT_TRUE(WriteCollisionCylinder((content + "Models/body.geom").c_str(), body));
    }

    ScriptedServices services;
    std::unique_ptr<PackFileSystem> packs = std::make_unique<PackFileSystem>();
    ScriptLibraryBindings bindings;
    std::unique_ptr<VariableContainer> globals;
    std::unique_ptr<SaveGameContainer> saveGames;
    std::unique_ptr<EntityContainer> entities;
    std::unique_ptr<Entity2DContainer> entities2D;
    std::unique_ptr<Sprite2DContainer> sprites;
    std::unique_ptr<DialogBoxDefinitionContainer> dialogBoxes;
    std::unique_ptr<TextRenderer> text;
    std::unique_ptr<StringContainer> strings;
    std::unique_ptr<ZelScriptSystem> scripts;
    std::unique_ptr<World> world;

private:
    // Loads the script file unless its function is known already; false
    // (and a failure) when it does not load.
    bool LoadFor(const char* scriptFile, const char* function)
    {
        if (scripts->GetFunctions().Find(function) != nullptr)
        {
            return true;
        }
        std::vector<String> scriptFiles = {String(scriptFile)};
        const bool loaded = ZelScriptWorldLoader::Load(scriptFiles);
        EXPECT_TRUE(loaded) << LogText();
        return loaded;
    }
};

// A packed world whose entities stand in scenes: the collision managers,
// the definitions and the collision geometry come with the other parts.
class PackedSceneFixture : public PackedWorldFixture
{
protected:
    void StartParts()
    {
        PackedWorldFixture::StartParts();
        definitions = std::make_unique<EntityDefinitionContainer>();
        geometries = std::make_unique<CollisionGeometryContainer>();
    }

    CollisionManager collisions;
    CollisionRegistrationManager registrations;
    std::unique_ptr<EntityDefinitionContainer> definitions;
    std::unique_ptr<CollisionGeometryContainer> geometries;
};

// A packed scene whose world "w" runs on the world stack, so the player's
// interface finds the running world to load its scenes from, with a window
// list and the input polled from the record the message pump fills. A
// test's SetUp clears that record and initialises input as it needs.
class StackedSceneFixture : public PackedSceneFixture
{
protected:
    void TearDown() override
    {
        stack.reset();
        windows.reset();
        SetQuitOnEscape(false);
        InputDeviceState::Get().Clear();
        PackedSceneFixture::TearDown();
    }

    // Pushes "w" on a new world stack as the running world and creates it;
    // whether it was created.
    bool PushWorld()
    {
        stack = std::make_unique<WorldManager>(nullptr);
        running = new World("w");
        stack->Push(running);
        return running->Create();
    }

    // Creates "w" on the stack and runs frames until its main script stops;
    // beforeFrame (frame from 0) runs before each frame's poll.
    std::vector<std::string> RunOnStack(std::initializer_list<const char*> prefixes, int frames,
                                        const std::function<void(int)>& beforeFrame = nullptr)
    {
        const size_t before = LogText().size();
        EXPECT_TRUE(PushWorld()) << LogText().substr(before);
        const ZelScriptProcessor* main =
            running->GetRoot() != nullptr ? running->GetRoot()->GetScriptProcessor() : nullptr;
        for (int frame = 0; frame < frames && main != nullptr && !main->IsStopped(); ++frame)
        {
            if (beforeFrame)
            {
                beforeFrame(frame);
            }
            input.Update(1.0f / 60.0f);
            running->FrameStep();
        }
        EXPECT_TRUE(main != nullptr && main->IsStopped());
        EXPECT_FALSE(scripts->GetError()) << LogText().substr(before);
        return PrintedLines(before, prefixes);
    }

    std::unique_ptr<WindowList> windows = std::make_unique<WindowList>();
    std::unique_ptr<WorldManager> stack;
    World* running = nullptr;
    PumpRecordInput input;
};

} // namespace velmar::test
