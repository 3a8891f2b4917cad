// ZelScriptCompilerFixture: the compiler, the linker and the processor on
// the real parts they run on, as the engine builds them: the file manager,
// the run log ("Run.log", read back), the handle registry, the global
// variables, the script system with the script function library's natives
// and built-ins, and the entity container, all in a temporary folder.
//
// Sources are written as files and compiled through CompileFile (or the
// world's loading pass, Load). Run is the test driver: it starts a function
// on a fresh entity (a StateEntity) and updates the entity frame by frame
// with a fixed time step until its script stops or halts, returning what the
// script logged. Disassemble prints byte code one instruction a line, so a
// golden comparison shows where two codes part.
#pragma once

#include "Foundation/FileTestFolder.h"
#include "Foundation/LogFile.h"
#include "Foundation/PCFileManager.h"
#include "Foundation/QuitOnEscape.h"
#include "Foundation/ResourceManager.h"
#include "Foundation/Variable.h"
#include "Foundation/VariableContainer.h"
#include "Script/ZelScriptAssembler.h"
#include "Script/ZelScriptByteCode.h"
#include "Script/ZelScriptCompiler.h"
#include "Script/ZelScriptFunction.h"
#include "Script/ZelScriptLinker.h"
#include "Script/ZelScriptProcessor.h"
#include "Script/ZelScriptSystem.h"
#include "Script/ZelScriptWorldLoader.h"
#include "ScriptLibrary/ScriptLibraryBindings.h"
#include "World/Entity.h"
#include "World/EntityContainer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmar::test
{

class ZelScriptCompilerFixture : public ::testing::Test
{
protected:
    static constexpr float TimeStep = 1.0f / 60.0f;

    ZelScriptCompilerFixture()
    {
        SetQuitOnEscape(false);
        system = std::make_unique<ZelScriptSystem>(&bindings);
        entities = std::make_unique<EntityContainer>();
        logStart = ReadTextFile("Run.log").size();
    }

    ~ZelScriptCompilerFixture() override
    {
        entities.reset();
        system.reset();
    }

    ZelScriptCompiler& Compiler() { return system->GetCompiler(); }
    ZelScriptLinker& Linker() { return system->GetLinker(); }

    // Writes the source under path and compiles it.
    bool Compile(const std::string& source, const std::string& path = "ZelScripts/Test.zelscript")
    {
        WriteTextFile(path, source);
        return Compiler().CompileFile(path.c_str());
    }

    std::string CompileError() const { return system->GetCompiler().GetErrorText().GetText(); }
    std::string LinkError() const { return system->GetLinker().GetErrorText().GetText(); }

    // Compiles and links one source; the first message on failure.
    std::string Build(const std::string& source)
    {
        if (!Compile(source))
        {
            return CompileError();
        }
        if (!Linker().Link())
        {
            return LinkError();
        }
        return "";
    }

    // The world's pass: writes each (name, source) as "ZelScripts/" + name +
    // ".zelscript", lists the first `listed` of them (all by default; the
    // others come by include) and compiles and links the list, which ends
    // as the pass left it.
    bool Load(std::initializer_list<std::pair<std::string, std::string>> sources, size_t listed = SIZE_MAX)
    {
        scriptFiles.clear();
        for (const auto& [name, source] : sources)
        {
            const std::string path = "ZelScripts/" + name + ".zelscript";
            WriteTextFile(path, source);
            if (scriptFiles.size() < listed)
            {
                scriptFiles.push_back(String(path.c_str()));
            }
        }
        return ZelScriptWorldLoader::Load(scriptFiles);
    }

    ZelScriptFunction& FunctionNamed(const char* name)
    {
        ZelScriptFunction* found = system->GetFunctions().Find(name);
        if (found == nullptr)
        {
            throw std::logic_error(std::string("no function ") + name);
        }
        return *found;
    }

    Variable& GlobalNamed(const char* name)
    {
        Variable* found = globals.Get(name);
        if (found == nullptr)
        {
            throw std::logic_error(std::string("no global ") + name);
        }
        return *found;
    }

    std::vector<uint8_t> CodeOf(const char* name)
    {
        const ZelScriptFunction& compiled = FunctionNamed(name);
        return std::vector<uint8_t>(compiled.GetCode(), compiled.GetCode() + compiled.GetCodeSize());
    }

    // The test driver: runs the function on a new entity, one update a
    // frame, until its script stops or halts or frames have passed. What
    // was logged meanwhile, without the stop line.
    std::string Run(const char* functionName, int frames = 1000, float timeStep = TimeStep)
    {
        const size_t before = ReadTextFile("Run.log").size();
        Entity* entity = entities->Create(String("Driver") + std::to_string(++runs).c_str(), "Entity");
        if (entity == nullptr || !entity->SetFunction(functionName))
        {
            throw std::logic_error(std::string("cannot run ") + functionName);
        }
        lastFrames = 0;
        for (int frame = 0; frame < frames; ++frame)
        {
            const ZelScriptProcessor* processor = entity->GetScriptProcessor();
            if (processor->IsStopped() || processor->IsHalted())
            {
                break;
            }
            entity->Update(timeStep);
            ++lastFrames;
        }
        lastHalted = entity->GetScriptProcessor()->IsHalted();
        entities->Release(entity);
        return ReadTextFile("Run.log").substr(before);
    }

    // Byte code, one instruction a line: name, then each operand as
    // L<slot>, G<global name>, A<offset> or R, then the raw word.
    std::string Disassemble(const std::vector<uint8_t>& bytes) const
    {
        std::string out;
        size_t at = 0;
        const auto word = [&]() -> uint32_t {
            if (at + 4 > bytes.size())
            {
                at = bytes.size() + 4;
                return 0;
            }
            uint32_t value = 0;
            std::memcpy(&value, bytes.data() + at, 4);
            at += 4;
            return value;
        };
        const auto operand = [&](uint32_t instruction, int position) -> std::string {
            switch (GetZelScriptOperandMode(instruction, position))
            {
            case ZelScriptOperandMode::Local:
                return "L" + std::to_string(static_cast<int32_t>(word()));
            case ZelScriptOperandMode::Global:
            {
                const auto handle = static_cast<int32_t>(word());
                const auto* variable = registry.Get<Variable>(handle, ResourceType::Variable);
                return variable != nullptr ? std::string("G(") + variable->GetName().GetText() + ")"
                                           : "G#" + std::to_string(handle);
            }
            case ZelScriptOperandMode::Argument:
                return "A" + std::to_string(static_cast<int32_t>(word()));
            case ZelScriptOperandMode::Result:
                return "R";
            }
            return "?";
        };
        while (at < bytes.size())
        {
            const uint32_t instruction = word();
            const uint32_t number = instruction & 0xFFFFu;
            if (number >= ZelScriptOpcodeCount)
            {
                out += "?" + std::to_string(number) + "\n";
                continue;
            }
            const ZelScriptOpcodeInfo& info = ZelScriptOpcodeInfos[number];
            out += info.name;
            if (info.layout == ZelScriptOperandLayout::Indexed)
            {
                for (int base : {1, 3})
                {
                    out += " " + operand(instruction, base);
                    if (GetZelScriptOperandMode(instruction, base) == ZelScriptOperandMode::Result)
                    {
                        continue;
                    }
                    const bool noIndex = GetZelScriptOperandMode(instruction, base + 1) == ZelScriptOperandMode::Local &&
                                         at + 4 <= bytes.size() &&
                                         static_cast<int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                                              bytes[at + 3] << 24) == ZelScriptNoIndexWord;
                    if (noIndex)
                    {
                        word();
                    }
                    else
                    {
                        out += "[" + operand(instruction, base + 1) + "]";
                    }
                }
            }
            else
            {
                for (int position = 1; position <= info.operandCount; ++position)
                {
                    out += " " + operand(instruction, position);
                }
            }
            switch (info.raw)
            {
            case ZelScriptRawWord::None:
                break;
            case ZelScriptRawWord::Int:
            case ZelScriptRawWord::Count:
            case ZelScriptRawWord::Offset:
                out += " " + std::to_string(static_cast<int32_t>(word()));
                break;
            case ZelScriptRawWord::Float:
            {
                const uint32_t bits = word();
                float value = 0.0f;
                std::memcpy(&value, &bits, sizeof(value));
                out += " " + std::to_string(value);
                break;
            }
            case ZelScriptRawWord::Function:
            {
                const auto handle = static_cast<int32_t>(word());
                const auto* callee = registry.Get<ZelScriptFunction>(handle, ResourceType::ZelScriptFunction);
                out += callee != nullptr ? std::string(" ") + callee->GetName().GetText() : " #" + std::to_string(handle);
                break;
            }
            case ZelScriptRawWord::Text:
            {
                std::string text;
                while (at < bytes.size() && bytes[at] != 0)
                {
                    text.push_back(static_cast<char>(bytes[at++]));
                }
                at = (at + 4) & ~static_cast<size_t>(3);
                out += " \"" + text + "\"";
                break;
            }
            }
            out += "\n";
        }
        return out;
    }

    std::string NewLog() const { return ReadTextFile("Run.log").substr(logStart); }

    FileTestFolder folder;
    PCFileManager files;
    ResourceManager registry;
    LogFile log{"Run.log"};
    VariableContainer globals;
    ScriptLibraryBindings bindings;
    std::unique_ptr<ZelScriptSystem> system;
    std::unique_ptr<EntityContainer> entities;
    size_t logStart = 0;
    int runs = 0;
    int lastFrames = 0;
    bool lastHalted = false;
    std::vector<String> scriptFiles;
};

} // namespace velmar::test
