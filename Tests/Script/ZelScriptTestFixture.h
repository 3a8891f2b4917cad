// ZelScriptTestFixture: the parts of the engine that the script language
// runs on, real and in a temporary folder: the file manager, the run log
// ("Run.log", read back by the tests), the handle registry, the global
// variables with the four built-ins a processor writes, and a script
// system without bindings (no natives but the ones a test declares).
#pragma once

#include "Foundation/FileTestFolder.h"
#include "Foundation/LogFile.h"
#include "Foundation/PCFileManager.h"
#include "Foundation/QuitOnEscape.h"
#include "Foundation/ResourceManager.h"
#include "Foundation/VariableContainer.h"
#include "Script/ZelScriptFunction.h"
#include "Script/ZelScriptProcessor.h"
#include "Script/ZelScriptSystem.h"
#include "ZelScriptAssembler.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace velmar::test
{

class ZelScriptTestFixture : public ::testing::Test
{
protected:
    ZelScriptTestFixture()
    {
        SetQuitOnEscape(false);
        MakeGlobal("this", VariableType::Int);
        MakeGlobal("frameCount", VariableType::Int);
        MakeGlobal("time", VariableType::Float);
        MakeGlobal("timeStep", VariableType::Float).SetFloat(VariableType::Float, 0.016666668f);
        system = std::make_unique<ZelScriptSystem>();
        logStart = ReadTextFile("Run.log").size();
    }

    ~ZelScriptTestFixture() override { system.reset(); }

    Variable& MakeGlobal(const char* name, VariableType kind)
    {
        Variable* variable = globals.Create(name, "Variable");
        if (variable == nullptr)
        {
            throw std::logic_error("global already exists");
        }
        variable->Bind(kind, nullptr);
        return *variable;
    }

    Variable& IntGlobal(const char* name, int32_t value)
    {
        Variable& variable = MakeGlobal(name, VariableType::Int);
        variable.SetInt(VariableType::Int, value);
        return variable;
    }

    Variable& FloatGlobal(const char* name, float value)
    {
        Variable& variable = MakeGlobal(name, VariableType::Float);
        variable.SetFloat(VariableType::Float, value);
        return variable;
    }

    Variable& StringGlobal(const char* name, const char* value)
    {
        Variable& variable = MakeGlobal(name, VariableType::String);
        variable.SetText(VariableType::String, value);
        return variable;
    }

    // A global array of count float elements laid out as the compiler lays
    // them out: element 0 the head holding the element list.
    Variable& FloatArrayGlobal(const char* name, std::initializer_list<float> values)
    {
        std::vector<Variable*> elements;
        int index = 0;
        for (float value : values)
        {
            std::string elementName = std::string(name) + "[" + std::to_string(index++) + "]";
            Variable& element = MakeGlobal(elementName.c_str(), VariableType::Float);
            element.SetFloat(VariableType::Float, value);
            elements.push_back(&element);
        }
        Variable& head = *elements[0];
        const auto size = static_cast<uint16_t>(elements.size());
        head.SetArray(size, &head, 0);
        for (uint16_t i = 1; i < size; ++i)
        {
            elements[i]->SetArray(size, &head, i);
            head.SetElement(i, elements[i]);
        }
        return head;
    }

    Variable& GlobalNamed(const char* name) { return *globals.Get(name); }

    // A compiled function: parameters of any kind, locals as (kind, size).
    ZelScriptFunction& MakeFunction(const char* name, int32_t parameters = 0,
                                    std::initializer_list<std::pair<VariableType, int32_t>> locals = {})
    {
        ZelScriptFunction* function = system->GetFunctions().Create(name, String());
        function->AddArguments(parameters, VariableType::Undefined, 0);
        for (const auto& [kind, size] : locals)
        {
            function->AddLocal(kind, size);
        }
        return *function;
    }

    ZelScriptFunction& MakeNative(const char* name, ZelScriptNativeHandler handler,
                                  VariableType result = VariableType::Undefined, int32_t parameters = 0)
    {
        ZelScriptFunction* function = system->GetFunctions().Create(name, String());
        function->SetHandler(handler, result);
        function->AddArguments(parameters, VariableType::Undefined, 0);
        return *function;
    }

    ZelScriptProcessor& MakeProcessor(const char* name = "TestEntity")
    {
        return *system->GetProcessors().Create(name, String());
    }

    // Calls the function on a fresh processor and gives it one update.
    ZelScriptProcessor& Run(ZelScriptFunction& function, const char* name = "TestEntity")
    {
        ZelScriptProcessor& processor = MakeProcessor(name);
        processor.Call(&function);
        processor.Update(nullptr, 0.016666668f);
        return processor;
    }

    // What the log received since the fixture was built.
    std::string NewLog() const { return ReadTextFile("Run.log").substr(logStart); }

    FileTestFolder folder;
    PCFileManager files;
    ResourceManager registry;
    LogFile log{"Run.log"};
    VariableContainer globals;
    std::unique_ptr<ZelScriptSystem> system;
    size_t logStart = 0;
};

} // namespace velmar::test
