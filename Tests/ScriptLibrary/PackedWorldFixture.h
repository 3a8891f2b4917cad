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
#pragma once

#include "Engine/TestWorlds.h"
#include "Foundation/FileTestFolder.h"
#include "Foundation/PackFileSystem.h"
#include "Foundation/SaveGameContainer.h"
#include "Foundation/StringContainer.h"
#include "Foundation/VariableContainer.h"
#include "Graphics/GraphicsTestFixture.h"
#include "Graphics/ImageFileWriters.h"
#include "Graphics/TextRenderer.h"
#include "PackTool/PackWriter.h"
#include "Script/ZelScriptProcessor.h"
#include "Script/ZelScriptSystem.h"
#include "Script/ZelScriptWorldLoader.h"
#include "ScriptLibrary/ScriptLibraryBindings.h"
#include "World/EntityContainer.h"
#include "World/Interface/DialogBoxDefinitionContainer.h"
#include "World/Interface/Entity2DContainer.h"
#include "World/Interface/Sprite2DContainer.h"
#include "World/ScriptResourceReleasers.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace velmar::test
{

// ZelScript functions that print "| " + a label and a value: ShowInt,
// ShowNumber (four decimals) and ShowText.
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

    // The files, by path within the pack, in "PakFiles/world.pak".
    void Pack(const std::map<std::string, std::vector<uint8_t>>& content)
    {
        namespace fs = std::filesystem;
        const std::string folderName = "content/";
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

    // An int global the scripts can read (a handle the test made).
    Variable& Global(const char* name)
    {
        Variable* variable = globals->Create(name, "Variable");
        variable->Bind(VariableType::Int, nullptr);
        return *variable;
    }

    // Creates the world "w" and runs frames until its root's script stops.
    std::vector<std::string> RunWorld(std::initializer_list<const char*> prefixes = {}, int frames = 20)
    {
        const size_t before = LogText().size();
        world = std::make_unique<World>("w");
        EXPECT_TRUE(world->Create());
        const ZelScriptProcessor* main =
            world->GetRoot() != nullptr ? world->GetRoot()->GetScriptProcessor() : nullptr;
        for (int frame = 0; frame < frames && main != nullptr && !main->IsStopped(); ++frame)
        {
            world->FrameStep();
        }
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
        if (scripts->GetFunctions().Find(function) == nullptr)
        {
            std::vector<String> scriptFiles = {String(scriptFile)};
            EXPECT_TRUE(ZelScriptWorldLoader::Load(scriptFiles)) << LogText();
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
};

} // namespace velmar::test
