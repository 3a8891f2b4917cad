// ScriptLibraryFixture: a script system built the way the engine builds it,
// with the script function library's bindings, on the real parts it runs
// on: the file manager, the run log ("Run.log" in a temporary folder, read
// back by the tests), the handle registry and the global variables.
//
// CallNative runs one native on a fresh processor, through the processor's
// own call path: the arguments are pushed by reference, Call enters the
// native's frame, the handler runs, Return copies the result.
//
// The native tables write arguments as NativeArguments: a value of a kind
// (an int, a float, a text) or a global array of a kind, each written as
// texts and given to its variable with the setter of its kind, so a float
// holds exactly what its literal reads as. Build turns one into a Variable.
#pragma once

#include "Foundation/FileTestFolder.h"
#include "Foundation/LogFile.h"
#include "Foundation/PCFileManager.h"
#include "Foundation/QuitOnEscape.h"
#include "Foundation/ResourceManager.h"
#include "Foundation/Variable.h"
#include "Foundation/VariableContainer.h"
#include "Script/ZelScriptAssembler.h"
#include "Script/ZelScriptFunction.h"
#include "Script/ZelScriptProcessor.h"
#include "Script/ZelScriptSystem.h"
#include "ScriptLibrary/ScriptLibraryBindings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmar::test
{

struct NativeArgument
{
    VariableType kind = VariableType::Int;
    std::vector<std::string> texts;
    bool array = false;
};

inline NativeArgument Int(int value)
{
    return {VariableType::Int, {std::to_string(value)}, false};
}

inline NativeArgument Float(const char* literal)
{
    return {VariableType::Float, {literal}, false};
}

inline NativeArgument Text(const char* text)
{
    return {VariableType::String, {text}, false};
}

inline NativeArgument Of(VariableType kind, const char* text)
{
    return {kind, {text}, false};
}

inline NativeArgument IntArray(std::vector<std::string> texts)
{
    return {VariableType::Int, std::move(texts), true};
}

inline NativeArgument FloatArray(std::vector<std::string> texts)
{
    return {VariableType::Float, std::move(texts), true};
}

inline NativeArgument TextArray(std::vector<std::string> texts)
{
    return {VariableType::String, std::move(texts), true};
}

inline std::ostream& operator<<(std::ostream& out, const NativeArgument& argument)
{
    out << GetVariableTypeName(argument.kind) << (argument.array ? "[]{" : "(");
    for (size_t i = 0; i < argument.texts.size(); ++i)
    {
        out << (i > 0 ? ", " : "") << '"' << argument.texts[i] << '"';
    }
    return out << (argument.array ? "}" : ")");
}

class ScriptLibraryFixture : public ::testing::Test
{
protected:
    ScriptLibraryFixture()
    {
        SetQuitOnEscape(false);
        system = std::make_unique<ZelScriptSystem>(&bindings);
        logStart = ReadTextFile("Run.log").size();
    }

    ~ScriptLibraryFixture() override { system.reset(); }

    // ---- argument values (plain variables, alive for the whole test) -------

    Variable& IntValue(int32_t value)
    {
        Variable& v = values.emplace_back();
        v.SetInt(VariableType::Int, value);
        return v;
    }

    Variable& FloatValue(float value)
    {
        Variable& v = values.emplace_back();
        v.SetFloat(VariableType::Float, value);
        return v;
    }

    Variable& TextValue(const std::string& text)
    {
        Variable& v = values.emplace_back();
        v.SetText(VariableType::String, text.c_str());
        return v;
    }

    Variable& Build(const NativeArgument& argument)
    {
        if (argument.array)
        {
            return ArrayGlobal(argument.kind, argument.texts);
        }
        Variable& v = values.emplace_back();
        v.Bind(argument.kind, nullptr);
        v.SetText(argument.kind, argument.texts.at(0).c_str());
        return v;
    }

    // The same as a named global, which compiled code can name (mode 1).
    Variable& BuildGlobal(const NativeArgument& argument)
    {
        if (argument.array)
        {
            return ArrayGlobal(argument.kind, argument.texts);
        }
        const std::string name = "value" + std::to_string(arrayCount++);
        Variable& v = NewGlobal(name.c_str(), argument.kind);
        v.SetText(argument.kind, argument.texts.at(0).c_str());
        return v;
    }

    std::vector<Variable*> Build(const std::vector<NativeArgument>& arguments)
    {
        std::vector<Variable*> built;
        for (const NativeArgument& argument : arguments)
        {
            built.push_back(&Build(argument));
        }
        return built;
    }

    // A global array laid out as the compiler lays one out: elements
    // "name[i]", element 0 the head holding the element list. Each element
    // gets its value with the setter of the kind (text for a string array).
    Variable& ArrayGlobal(VariableType kind, const std::vector<std::string>& texts)
    {
        const std::string name = "array" + std::to_string(arrayCount++);
        std::vector<Variable*> elements;
        for (const std::string& text : texts)
        {
            const std::string elementName = name + "[" + std::to_string(elements.size()) + "]";
            Variable* element = globals.Create(elementName.c_str(), "Variable");
            if (element == nullptr)
            {
                throw std::logic_error("array element already exists");
            }
            element->SetText(kind, text.c_str());
            elements.push_back(element);
        }
        Variable& head = *elements.at(0);
        const auto size = static_cast<uint16_t>(elements.size());
        head.SetArray(size, &head, 0);
        for (uint16_t i = 1; i < size; ++i)
        {
            elements[i]->SetArray(size, &head, i);
            head.SetElement(i, elements[i]);
        }
        return head;
    }

    // The elements of a global array as their texts ("%d", "%f" or the text).
    static std::vector<std::string> Texts(const Variable& head)
    {
        std::vector<std::string> out;
        for (uint16_t i = 0; i < head.GetArraySize(); ++i)
        {
            out.emplace_back(head.GetElement(i)->ToString().GetText());
        }
        return out;
    }

    // ---- running natives ----------------------------------------------------

    ZelScriptFunction& Function(const char* name)
    {
        ZelScriptFunction* function = system->GetFunctions().Find(name);
        if (function == nullptr)
        {
            throw std::logic_error(std::string("no function ") + name);
        }
        return *function;
    }

    ZelScriptProcessor& NewProcessor()
    {
        const std::string name = "Script" + std::to_string(processorCount++);
        return *system->GetProcessors().Create(name.c_str(), String());
    }

    // Runs the native on a fresh processor and returns the processor, whose
    // returnValue holds the result.
    ZelScriptProcessor& CallNative(const char* name, std::initializer_list<Variable*> arguments)
    {
        return CallNative(name, std::vector<Variable*>(arguments));
    }

    ZelScriptProcessor& CallNative(const char* name, const std::vector<Variable*>& arguments)
    {
        ZelScriptProcessor& processor = NewProcessor();
        for (Variable* argument : arguments)
        {
            processor.PushArgument(*argument);
        }
        processor.Call(&Function(name));
        processor.PopArguments(static_cast<int32_t>(arguments.size()));
        return processor;
    }

    // The result of the native, as the caller's code would receive it.
    const Variable& Result(const char* name, std::initializer_list<Variable*> arguments)
    {
        return CallNative(name, arguments).GetReturnValue();
    }

    // A compiled function named name, with locals as (kind, size) runs.
    ZelScriptFunction& CompiledFunction(const char* name,
                                        std::initializer_list<std::pair<VariableType, int32_t>> locals = {})
    {
        ZelScriptFunction* function = system->GetFunctions().Create(name, String());
        for (const auto& [kind, size] : locals)
        {
            function->AddLocal(kind, size);
        }
        return *function;
    }

    Variable& NewGlobal(const char* name, VariableType kind)
    {
        Variable* variable = globals.Create(name, "Variable");
        if (variable == nullptr)
        {
            throw std::logic_error("global already exists");
        }
        variable->Bind(kind, nullptr);
        return *variable;
    }

    // What the log received since the fixture was built.
    std::string NewLog() const { return ReadTextFile("Run.log").substr(logStart); }

    FileTestFolder folder;
    PCFileManager files;
    ResourceManager registry;
    LogFile log{"Run.log"};
    VariableContainer globals;
    ScriptLibraryBindings bindings;
    std::unique_ptr<ZelScriptSystem> system;
    size_t logStart = 0;
    std::deque<Variable> values;
    int arrayCount = 0;
    int processorCount = 0;
};

} // namespace velmar::test
