// The built-in script variables and constants of a script system built with
// the library's bindings: their order, kinds, values and constant flags, the
// KEY_ constants of the key-name table, the particle arrays' layout, a script
// assigning to a constant, and the catch-all around a native call.
#include "ScriptLibraryFixture.h"

#include "Foundation/KeyNames.h"
#include "Foundation/NamedHeapObjectManagerException.h"
#include "Foundation/ResourceManagerException.h"
#include "Foundation/ZelScriptProcessorException.h"
#include "Script/ZelScriptNativeDeclaration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

using test::ScriptLibraryFixture;
using test::ZelScriptAssembler;

class BuiltInVariables : public ScriptLibraryFixture
{
};

// Builds the full list in creation order: 21 fixed names, one KEY_ name for each row of the key
// table, then 15 more. A built-in added to the library must be added here at the same place.
std::vector<std::string> ExpectedOrder()
{
    std::vector<std::string> names = {
        "X", "Y", "Z", "W", "PI", "TWOPI", "DEGTORAD", "RADTODEG", "MAX_ARRAY_SIZE", "MAIN_THREAD_PRIORITY",
        "this", "frameCount", "time", "timeStep", "threadCount", "debugFontID",
        "ALIGN_LEFT", "ALIGN_CENTRE", "ALIGN_RIGHT", "ALIGN_TOP", "ALIGN_BOTTOM",
    };
    // The key names are taken from the table itself, so this list follows its order and length.
    // The fixed count in the first test is what notices a row added or removed.
    for (const KeyNameEntry& key : GetKeyNameTable())
    {
        names.push_back(std::string("KEY_") + key.name);
    }
    // The particle arrays are created side by side, element by element, so their names alternate
    // instead of forming two runs of three.
    const char* rest[] = {
        "X_MOUSE_AXIS", "Y_MOUSE_AXIS", "Z_MOUSE_AXIS", "LEFT_MOUSE_BUTTON", "MIDDLE_MOUSE_BUTTON",
        "RIGHT_MOUSE_BUTTON", "worldEntityID", "world2DEntityID", "worldData",
        "particleTranslation[0]", "particleVelocity[0]", "particleTranslation[1]", "particleVelocity[1]",
        "particleTranslation[2]", "particleVelocity[2]",
    };
    names.insert(names.end(), std::begin(rest), std::end(rest));
    return names;
}

// Handles come from a fresh registry in creation order.
TEST_F(BuiltInVariables, AreCreatedInTheirOrderAndNoOthers)
{
    std::vector<const Variable*> variables;
    for (const auto& entry : globals.GetResources())
    {
        variables.push_back(entry.second);
    }
    // Sorting by handle puts the variables into creation order, so the result does not depend on
    // the order in which the container lists them.
    std::sort(variables.begin(), variables.end(),
              [](const Variable* a, const Variable* b) { return a->GetHandle() < b->GetHandle(); });
    std::vector<std::string> names;
    for (const Variable* variable : variables)
    {
        names.emplace_back(variable->GetName().GetText());
    }
    EXPECT_EQ(names, ExpectedOrder());
    // The groups are the names before the ALIGN_ constants, those constants, the keys, the mouse
    // names, the world names and the particle elements, 135 in all.
    EXPECT_EQ(names.size(), 16u + 5u + 99u + 6u + 3u + 6u);
}

// One expected built-in. The value is compared as text, which lets one table hold integers, floats
// and strings; floats show six decimals, so their exact values need a test of their own.
struct BuiltInCase
{
    const char* name;
    VariableType kind;
    const char* value; // ToString
    bool constant;
};

// GoogleTest prints a parameter through this operator when it lists or fails a case; without it
// the struct would appear as raw bytes.
std::ostream& operator<<(std::ostream& out, const BuiltInCase& c)
{
    return out << c.name << " = " << c.value << (c.constant ? " constant" : "");
}

class BuiltInValues : public ScriptLibraryFixture, public testing::WithParamInterface<BuiltInCase>
{
};

TEST_P(BuiltInValues, HaveTheirKindValueAndConstantFlag)
{
    const BuiltInCase& c = GetParam();
    const Variable* variable = globals.Get(c.name);
    // A missing name gives null, so the test must stop here before the variable is used.
    ASSERT_NE(variable, nullptr) << c.name;
    EXPECT_EQ(variable->GetKind(), c.kind) << c.name;
    EXPECT_STREQ(variable->ToString().GetText(), c.value) << c.name;
    EXPECT_EQ(variable->IsConstant(), c.constant) << c.name;
    EXPECT_FALSE(variable->IsBound()) << c.name;
}

constexpr VariableType I = VariableType::Int;
constexpr VariableType F = VariableType::Float;

// Rows cover each group but only a sample of the keys, since another test walks the whole key
// table. The mouse buttons are numbered left 0, right 1, middle 2, which is not their creation
// order. The constant flag is false for variables that change while scripts run, such as time, and
// true for fixed values such as PI.
INSTANTIATE_TEST_SUITE_P(
    Table, BuiltInValues,
    testing::Values(BuiltInCase{"X", I, "0", true}, BuiltInCase{"Y", I, "1", true}, BuiltInCase{"Z", I, "2", true},
                    BuiltInCase{"W", I, "3", true}, BuiltInCase{"PI", F, "3.141593", true},
                    BuiltInCase{"TWOPI", F, "6.283185", true}, BuiltInCase{"DEGTORAD", F, "0.017453", true},
                    BuiltInCase{"RADTODEG", F, "57.295780", true}, BuiltInCase{"MAX_ARRAY_SIZE", I, "8192", true},
                    BuiltInCase{"MAIN_THREAD_PRIORITY", I, "0", true}, BuiltInCase{"this", I, "0", false},
                    BuiltInCase{"frameCount", I, "0", false}, BuiltInCase{"time", F, "0.000000", false},
                    BuiltInCase{"timeStep", F, "0.016667", false}, BuiltInCase{"threadCount", I, "0", false},
                    BuiltInCase{"debugFontID", I, "0", true}, BuiltInCase{"ALIGN_LEFT", I, "0", true},
                    BuiltInCase{"ALIGN_CENTRE", I, "1", true}, BuiltInCase{"ALIGN_RIGHT", I, "2", true},
                    BuiltInCase{"ALIGN_TOP", I, "0", true}, BuiltInCase{"ALIGN_BOTTOM", I, "2", true},
                    BuiltInCase{"KEY_ESCAPE", I, "1", true}, BuiltInCase{"KEY_A", I, "30", true},
                    BuiltInCase{"KEY_UP", I, "200", true}, BuiltInCase{"KEY_FOWARDSLASH", I, "53", true},
                    BuiltInCase{"KEY_RALT", I, "184", true}, BuiltInCase{"X_MOUSE_AXIS", I, "0", true},
                    BuiltInCase{"Y_MOUSE_AXIS", I, "1", true}, BuiltInCase{"Z_MOUSE_AXIS", I, "2", true},
                    BuiltInCase{"LEFT_MOUSE_BUTTON", I, "0", true}, BuiltInCase{"RIGHT_MOUSE_BUTTON", I, "1", true},
                    BuiltInCase{"MIDDLE_MOUSE_BUTTON", I, "2", true}, BuiltInCase{"worldEntityID", I, "0", true},
                    BuiltInCase{"world2DEntityID", I, "0", true},
                    BuiltInCase{"worldData", VariableType::String, "", false},
                    BuiltInCase{"particleTranslation[1]", F, "0.000000", false},
                    BuiltInCase{"particleVelocity[2]", F, "0.000000", false}));

// The comparisons are exact. Text with six decimals would not tell 0.017453 from 0.017453292, so a
// constant rounded too early would pass the table but fail here.
TEST_F(BuiltInVariables, FloatConstantsHoldTheirSinglePrecisionValues)
{
    EXPECT_EQ(globals.Get("PI")->GetFloat(), 3.1415927f);
    EXPECT_EQ(globals.Get("TWOPI")->GetFloat(), 6.2831855f);
    EXPECT_EQ(globals.Get("DEGTORAD")->GetFloat(), 0.017453292f);
    EXPECT_EQ(globals.Get("RADTODEG")->GetFloat(), 57.29578f);
    EXPECT_EQ(globals.Get("timeStep")->GetFloat(), 0.016666668f);
}

TEST_F(BuiltInVariables, EveryKeyOfTheTableHasItsConstant)
{
    for (const KeyNameEntry& key : GetKeyNameTable())
    {
        const Variable* constant = globals.Get((std::string("KEY_") + key.name).c_str());
        ASSERT_NE(constant, nullptr) << key.name;
        EXPECT_EQ(constant->GetNumber(), key.code) << key.name;
        EXPECT_TRUE(constant->IsConstant()) << key.name;
    }
    // The key table has no F11, so the constant must be absent, and asking for it gives null
    // instead of an exception.
    EXPECT_EQ(globals.Get("KEY_F11"), nullptr);
}

// Element 0 is also the head of its array. Every element, the head included, must point to that
// head, know its own index and report the size 3, and the head's list must lead back to the same
// variables that the names find.
TEST_F(BuiltInVariables, ParticleArraysAreGlobalArraysOfThreeFloats)
{
    for (const char* base : {"particleTranslation", "particleVelocity"})
    {
        Variable* head = globals.Get((std::string(base) + "[0]").c_str());
        ASSERT_NE(head, nullptr);
        EXPECT_TRUE(head->IsArrayHead());
        EXPECT_EQ(head->GetArraySize(), 3);
        for (uint16_t i = 0; i < 3; ++i)
        {
            Variable* element = globals.Get((std::string(base) + "[" + std::to_string(i) + "]").c_str());
            ASSERT_NE(element, nullptr);
            EXPECT_EQ(head->GetElement(i), element);
            EXPECT_EQ(element->GetArrayHead(), head);
            EXPECT_EQ(element->GetArrayIndex(), i);
            EXPECT_EQ(element->GetArraySize(), 3);
        }
    }
    // The array natives see them as arrays.
    Variable& translation = *globals.Get("particleTranslation[0]");
    // The write goes through the head's element list and the native reads the array from the head.
    // The other two elements are still 0, so the sum is 0 + 0 + 4.5.
    translation.GetElement(2)->SetFloat(VariableType::Float, 4.5f);
    EXPECT_EQ(Result("ArraySum", {&translation}).GetFloat(), 4.5f);
}

// A script's assignment to a constant runs and changes nothing.
TEST_F(BuiltInVariables, AScriptAssigningToAConstantLeavesIt)
{
    Variable& pi = *globals.Get("PI");
    Variable& key = *globals.Get("KEY_A");
    // An Int as the source makes the first assignment one between different kinds; the check that
    // PI is still a Float shows that its kind was not changed either.
    Variable& three = NewGlobal("three", VariableType::Int);
    three.SetInt(VariableType::Int, 3);
    ZelScriptFunction& main = CompiledFunction("AssignConstants");
    ZelScriptAssembler code;
    // Three instructions try to write: a variable assigned to a variable, an integer value and a
    // float value. Each has to respect the constant flag by itself.
    code.Emit(ZelScriptOpcodeId::Assign, {test::Global(pi), test::Global(three)});
    code.AssignInt(test::Global(key), 3);
    code.AssignFloat(test::Global(pi), 3.0f);
    code.Return();
    code.Install(main);
    ZelScriptProcessor& processor = NewProcessor();
    processor.Call(&main);
    processor.Update(nullptr, 0.016666668f);
    // The processor must have stopped without halting. That proves all three assignments were
    // executed and ignored, and not that the first one ended the script.
    EXPECT_FALSE(processor.IsHalted()) << NewLog();
    EXPECT_TRUE(processor.IsStopped());
    EXPECT_EQ(pi.GetFloat(), 3.1415927f);
    EXPECT_EQ(pi.GetKind(), VariableType::Float);
    EXPECT_EQ(key.GetNumber(), 30);
}

TEST_F(BuiltInVariables, TheProcessorWritesTheBuiltInsItUpdates)
{
    ZelScriptFunction& main = CompiledFunction("Waits");
    ZelScriptAssembler code;
    // Two waits keep the function alive through both updates below; with one, the second update
    // would run it to its end.
    code.Call(Function("Wait")).Call(Function("Wait")).Return();
    code.Install(main);
    ZelScriptProcessor& processor = NewProcessor();
    processor.Call(&main);
    processor.Update(nullptr, 0.5f);
    processor.Update(nullptr, 0.25f);
    // The time excludes the step of the current update. The first update of 0.5 counts as frame 0
    // at time 0; the second counts as frame 1 at time 0.5, with its own step of 0.25.
    EXPECT_EQ(globals.Get("frameCount")->GetNumber(), 1);
    EXPECT_EQ(globals.Get("time")->GetFloat(), 0.5f);
    EXPECT_EQ(globals.Get("timeStep")->GetFloat(), 0.25f);
}

// ---- the catch-all around every native ------------------------------------------------

template <typename Thrown, Thrown value>
void ThrowValue(ZelScriptProcessor&)
{
    // The value is a template argument, so each instance is a plain function with the handler's
    // signature, and the table can hold one pointer for each exception value.
    throw value;
}

void ThrowRuntimeError(ZelScriptProcessor&)
{
    // The percent signs would be misread if this text were ever used as a format string. The
    // expected message is the general one, so the text itself must not reach the log.
    throw std::runtime_error("100%s %n");
}

void ThrowInt(ZelScriptProcessor&)
{
    // An int has no common base with the standard exceptions, so only a handler that catches
    // everything can stop it.
    throw 42;
}

// Pairs a native that throws with the text the halt must show for it.
struct GuardCase
{
    ZelScriptNativeHandler handler;
    const char* message;
};

std::ostream& operator<<(std::ostream& out, const GuardCase& c)
{
    return out << c.message;
}

class NativeExceptions : public ScriptLibraryFixture, public testing::WithParamInterface<GuardCase>
{
};

// The halt names the native and lists the trace, innermost first.
TEST_P(NativeExceptions, HaltTheScriptWithTheExceptionsText)
{
    // The throwing native is created by hand in the script system, next to the library's own
    // functions, and takes no arguments.
    ZelScriptFunction* thrower = system->GetFunctions().Create("Thrower", String());
    thrower->SetHandler(GetParam().handler, VariableType::Int);
    Variable& after = NewGlobal("after", VariableType::Int);
    ZelScriptFunction& main = CompiledFunction("Main");
    ZelScriptAssembler code;
    // The assignment after the call is the probe: it must never run, so the variable is still 0
    // once the script has halted.
    code.Call(*thrower).AssignInt(test::Global(after), 1).Return();
    code.Install(main);

    ZelScriptProcessor& processor = NewProcessor();
    processor.Call(&main);
    processor.Update(nullptr, 0.016666668f);
    EXPECT_TRUE(processor.IsHalted());
    // The error is raised on the whole script system too, not just on the processor that halted.
    EXPECT_TRUE(system->GetError());
    EXPECT_EQ(after.GetNumber(), 0);
    const std::string name = processor.GetName().GetText();
    // The entire new log is compared, so there must be exactly one message line and two trace
    // lines. The processor's name is read back because the fixture chooses it.
    EXPECT_EQ(NewLog(), "Error: ZelScriptProcessor " + name + " halted in function Thrower, " + GetParam().message +
                            "\r\nError:      Thrower()\r\nError:      Main()\r\n");
}

// Values of the three exception types have texts of their own, while the standard exception and
// the int share the general message.
INSTANTIATE_TEST_SUITE_P(
    Kinds, NativeExceptions,
    testing::Values(
        GuardCase{&ThrowValue<ResourceManagerException::type, ResourceManagerException::InvalidResourceId>,
                  "Invalid resource ID"},
        GuardCase{&ThrowValue<ResourceManagerException::type, ResourceManagerException::IncorrectType>,
                  "Resource is not of the correct type"},
        GuardCase{&ThrowValue<NamedHeapObjectManagerException::type, NamedHeapObjectManagerException::ObjectNotFound>,
                  "Unable to find object"},
        GuardCase{&ThrowValue<NamedHeapObjectManagerException::type, NamedHeapObjectManagerException::NameAlreadyUsed>,
                  "An object of this name has already been created"},
        GuardCase{&ThrowValue<ZelScriptProcessorException::type, ZelScriptProcessorException::NotNumeric>,
                  "Variable is not a numeric type"},
        GuardCase{&ThrowValue<ZelScriptProcessorException::type, ZelScriptProcessorException::NotString>,
                  "Variable is not a string type"},
        GuardCase{&ThrowRuntimeError, "An unknown error has occurred"},
        GuardCase{&ThrowInt, "An unknown error has occurred"}));

} // namespace
} // namespace velmar
