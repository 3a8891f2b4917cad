// The core natives that stop or steer the script: the halts of arguments
// outside their limits, Print and Output, and the processor-control rows
// (stop, waits, CallFunction) in compiled code updated frame by frame.
// Results and in-place writes are in CoreFunctionsTest.cpp.
#include "ScriptLibraryFixture.h"

#include "Foundation/MathUtil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

using test::FloatArray;
using test::IntArray;
using test::NativeArgument;
using test::Of;
using test::ScriptLibraryFixture;
using test::TextArray;
using test::ZelScriptAssembler;
using testing::HasSubstr;
namespace arg = test;

// The usual update step, about one sixtieth of a second. Tests that depend on elapsed time pass a
// larger step of their own, so the time left comes out in numbers easy to trace.
constexpr float Frame = 0.016666668f;

// ---- arguments outside their limits halt, naming the native ----------------------

struct HaltCase
{
    const char* native;
    std::vector<NativeArgument> arguments;
    // Only the reason the native gives. The test adds the processor name, the function name and
    // the call line around it, so a row must not repeat those.
    const char* message;
};

// GoogleTest prints a failing parameter through this operator. It has to stay in the same
// namespace as HaltCase to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const HaltCase& c)
{
    return out << c.native << ": " << c.message;
}

class CoreHalts : public ScriptLibraryFixture, public testing::WithParamInterface<HaltCase>
{
};

// A halt must do three things together: stop the processor and set the system error, log the exact
// text, and leave each argument as it was. The last matters because some of these natives write in
// place, so checks have to come before the first write.
TEST_P(CoreHalts, StopTheScriptWithTheMessage)
{
    const HaltCase& c = GetParam();
    std::vector<Variable*> arguments = Build(c.arguments);
    // The values are taken as text before the call, since afterwards the same variables would show
    // only what the native left in them.
    std::vector<std::string> before;
    for (Variable* argument : arguments)
    {
        // An array head is printed with the texts of its elements, so a change to a later element
        // is caught as well as one to the head.
        before.push_back(argument->IsArrayHead() ? testing::PrintToString(Texts(*argument)) : argument->ToString().GetText());
    }
    ZelScriptProcessor& processor = CallNative(c.native, arguments);
    EXPECT_TRUE(processor.IsHalted());
    EXPECT_TRUE(system->GetError());
    // The whole log is compared, so an extra line fails the test too. The native appears in the
    // halt line, again in its own message, and then in the indented call line.
    EXPECT_EQ(NewLog(), "Error: ZelScriptProcessor " + std::string(processor.GetName().GetText()) +
                            " halted in function " + c.native + ", " + c.message + "\r\nError:      " + c.native +
                            "()\r\n");
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string now = arguments[i]->IsArrayHead() ? testing::PrintToString(Texts(*arguments[i]))
                                                            : arguments[i]->ToString().GetText();
        EXPECT_EQ(now, before[i]) << "argument " << i << " changed";
    }
}

// Each row sits just past a limit or breaks one rule. Index 3 of 3 elements is one past the last,
// and a plain Int counts as 0 elements. RandomArray counts max - min + 1 values: 1 to 2 gives 2,
// too few for 3 elements, and 5 to 1 is reported as 0. The full int range holds 4294967296, more
// than an int can count, so that count needs a wider type. Its minimum is written as -2147483647 -
// 1 because 2147483648 does not fit an int literal.
INSTANTIATE_TEST_SUITE_P(
    Limits, CoreHalts,
    testing::Values(
        HaltCase{"RemoveArrayElement", {IntArray({"1", "2", "3"}), arg::Int(3)},
                 "RemoveArrayElement: index 3 is outside the array of 3 elements"},
        HaltCase{"RemoveArrayElement", {IntArray({"1", "2", "3"}), arg::Int(-1)},
                 "RemoveArrayElement: index -1 is outside the array of 3 elements"},
        HaltCase{"RemoveArrayElement", {arg::Int(4), arg::Int(0)},
                 "RemoveArrayElement: index 0 is outside the array of 0 elements"},
        HaltCase{"GetStringCharacter", {arg::Text("hello"), arg::Int(6)},
                 "GetStringCharacter: index 6 is outside the text of length 5"},
        HaltCase{"GetStringCharacter", {arg::Text("hello"), arg::Int(-1)},
                 "GetStringCharacter: index -1 is outside the text of length 5"},
        HaltCase{"GetSubstring", {arg::Text("hello"), arg::Int(6), arg::Int(1)},
                 "GetSubstring: start 6 is outside the text of length 5"},
        HaltCase{"GetSubstring", {arg::Text("hello"), arg::Int(-2), arg::Int(1)},
                 "GetSubstring: start -2 is outside the text of length 5"},
        HaltCase{"RandomArray", {IntArray({"0", "0", "0"}), arg::Int(1), arg::Int(2)},
                 "RandomArray: the 2 values from 1 to 2 cannot fill an array of 3 elements"},
        HaltCase{"RandomArray", {IntArray({"0"}), arg::Int(5), arg::Int(1)},
                 "RandomArray: the 0 values from 5 to 1 cannot fill an array of 1 elements"},
        HaltCase{"RandomArray", {IntArray({"0"}), arg::Int(-2147483647 - 1), arg::Int(2147483647)},
                 "RandomArray: the range from -2147483648 to 2147483647 holds more than 1048576 values"},
        HaltCase{"AppendStringFormatted", {arg::Text("a"), arg::Int(1), arg::Text("%d %d")},
                 "AppendStringFormatted: the format \"%d %d\" does not take one value"},
        HaltCase{"AppendStringFormatted", {arg::Text("a"), arg::Int(1), arg::Text("%n")},
                 "AppendStringFormatted: the format \"%n\" does not take one value"},
        HaltCase{"AppendStringFormatted", {arg::Text("a"), arg::Int(1), arg::Text("%*d")},
                 "AppendStringFormatted: the format \"%*d\" does not take one value"},
        HaltCase{"AppendStringFormatted", {arg::Text("a"), arg::Int(1), arg::Text("%ld")},
                 "AppendStringFormatted: the format \"%ld\" does not take one value"},
        HaltCase{"AppendStringFormatted", {arg::Text("a"), arg::Int(1), arg::Text("%p")},
                 "AppendStringFormatted: the format \"%p\" does not take one value"},
        HaltCase{"AppendStringFormatted", {arg::Text("a"), arg::Int(1), arg::Text("%10000d")},
                 "AppendStringFormatted: the format \"%10000d\" does not take one value"},
        HaltCase{"AppendStringFormatted", {arg::Text("a"), arg::Int(1), arg::Text("50%")},
                 "AppendStringFormatted: the format \"50%\" does not take one value"},
        HaltCase{"CallFunction", {arg::Text("NoSuchFunction")},
                 "CallFunction: there is no function named \"NoSuchFunction\""}));

// ---- logging --------------------------------------------------------------------------

struct PrintCase
{
    NativeArgument value;
    // The whole expected log, line ending included. An empty string means that Print accepts the
    // value but logs nothing.
    const char* logged;
};

std::ostream& operator<<(std::ostream& out, const PrintCase& c)
{
    return out << "Print(" << c.value << ")";
}

class CorePrint : public ScriptLibraryFixture, public testing::WithParamInterface<PrintCase>
{
};

// The log must hold the value with no variable name or type around it, unlike Output, which logs
// the description.
TEST_P(CorePrint, LogsTheValueAloneAsPlainText)
{
    CallNative("Print", {&Build(GetParam().value)});
    EXPECT_EQ(NewLog(), GetParam().logged);
}

// The text row holds %s, %d and %n, which would read or write missing arguments if the value were
// used as a format string. A Float gets six decimals, so 0.25 becomes 0.250000. Uint and Bool
// values are passed over without a halt.
INSTANTIATE_TEST_SUITE_P(Kinds, CorePrint,
                         testing::Values(PrintCase{arg::Int(-4), "-4\r\n"}, PrintCase{arg::Float("0.25"), "0.250000\r\n"},
                                         PrintCase{arg::Text("100%s %d%n"), "100%s %d%n\r\n"},
                                         PrintCase{Of(VariableType::Uint, "3"), ""},
                                         PrintCase{Of(VariableType::Bool, "1"), ""}));

TEST_F(ScriptLibraryFixture, OutputLogsTheDescriptionLineWithPercentSignsUnchanged)
{
    Variable& value = NewGlobal("greeting", VariableType::String);
    value.SetText(VariableType::String, "100%s %d");
    CallNative("Output", {&value});
    // The expected line comes from Describe itself, so this check follows changes to the
    // description. The two below pin down that it holds the name and the quoted text. NewLog is
    // read three times and has to give the same text each time.
    EXPECT_EQ(NewLog(), std::string(value.Describe().GetText()) + "\r\n");
    EXPECT_THAT(NewLog(), HasSubstr("greeting"));
    EXPECT_THAT(NewLog(), HasSubstr("\"100%s %d\""));
}

TEST_F(ScriptLibraryFixture, DebugBreakDoesNothing)
{
    ZelScriptProcessor& processor = CallNative("DebugBreak", {});
    EXPECT_FALSE(processor.IsHalted());
    EXPECT_EQ(NewLog(), "");
}

// ---- processor control, in compiled code --------------------------------------------

class CoreControl : public ScriptLibraryFixture
{
protected:
    // Main: [Push argument; Call native; Pop] ; done := 1 ; Return.
    ZelScriptFunction& CallThenMark(const char* native, Variable* argument)
    {
        // The counter gives each function its own name, Main0, Main1 and so on, so a test may
        // build several without a clash.
        ZelScriptFunction& main = CompiledFunction(("Main" + std::to_string(mainCount++)).c_str());
        ZelScriptAssembler code;
        if (argument != nullptr)
        {
            code.Emit(ZelScriptOpcodeId::Push, {test::Global(*argument)});
        }
        code.Call(Function(native));
        if (argument != nullptr)
        {
            // The caller removes what it pushed. Without this the argument would stay on the stack
            // after the native returns.
            code.Pop(1);
        }
        // The mark is reached only once the native has handed control back and any wait has ended,
        // which makes it the sign that UpdatesUntilDone looks for.
        code.AssignInt(test::Global(done), 1).Return();
        code.Install(main);
        return main;
    }

    // Updates until done is set; the number of updates that took.
    int UpdatesUntilDone(ZelScriptProcessor& processor, float step = Frame, int limit = 100)
    {
        // Counting starts at 1, so 1 means the code ran through within the first update. -1 means
        // the limit was reached, which tests of stopped or halted scripts expect. Nothing here
        // resets done, so a test can run some updates itself and then count the rest.
        for (int update = 1; update <= limit; ++update)
        {
            processor.Update(nullptr, step);
            if (done.GetNumber() != 0)
            {
                return update;
            }
        }
        return -1;
    }

    // The initializer may call NewGlobal because the base fixture is already constructed.
    // GoogleTest builds a new fixture for each test, so the mark does not carry over.
    Variable& done = NewGlobal("done", VariableType::Int);
    int mainCount = 0;
};

struct WaitCase
{
    const char* native;
    // Empty texts mean that the native is called without an argument.
    NativeArgument argument;
    // Seconds passed to each update.
    float step;
    int updates; // until the code after the wait has run
};

std::ostream& operator<<(std::ostream& out, const WaitCase& c)
{
    out << c.native << "(";
    if (!c.argument.texts.empty())
    {
        out << c.argument;
    }
    return out << ") step " << c.step << " -> " << c.updates << " updates";
}

class CoreWaits : public CoreControl, public testing::WithParamInterface<WaitCase>
{
};

TEST_P(CoreWaits, ResumeAfterTheRowsFramesOrTime)
{
    const WaitCase& c = GetParam();
    // The argument has to be a global, since the compiled Push addresses it through test::Global.
    Variable* argument = c.argument.texts.empty() ? nullptr : &BuildGlobal(c.argument);
    ZelScriptProcessor& processor = NewProcessor();
    processor.Call(&CallThenMark(c.native, argument));
    EXPECT_EQ(UpdatesUntilDone(processor, c.step), c.updates);
    // The frame counter goes up on updates spent waiting too, so it matches the number of updates
    // made.
    EXPECT_EQ(processor.GetFrameCounter(), c.updates);
    EXPECT_FALSE(processor.IsHalted()) << NewLog();
}

// The update that starts the wait is counted, so WaitFrames 3 resumes in update 4. A count of 0 or
// -5 acts like 1, and 2.9 is cut to 2. WaitTime is reduced by later updates, not by the one that
// sets it: 0.6 at steps of 0.25 leaves 0.35, then 0.1, and runs on in update 4 when it drops below
// zero. Negative, zero and NaN times still give up one update, so NaN must not lead to an endless
// wait.
INSTANTIATE_TEST_SUITE_P(
    Waits, CoreWaits,
    testing::Values(WaitCase{"Wait", {VariableType::Int, {}, false}, Frame, 2},
                    WaitCase{"WaitFrames", arg::Int(3), Frame, 4}, WaitCase{"WaitFrames", arg::Int(1), Frame, 2},
                    WaitCase{"WaitFrames", arg::Int(0), Frame, 2}, WaitCase{"WaitFrames", arg::Int(-5), Frame, 2},
                    WaitCase{"WaitFrames", arg::Float("2.9"), Frame, 3},
                    // 0.25 is left after the first update, 0 after the second.
                    WaitCase{"WaitTime", arg::Float("0.5"), 0.25f, 3}, WaitCase{"WaitTime", arg::Float("0.6"), 0.25f, 4},
                    WaitCase{"WaitTime", arg::Float("-1"), 0.25f, 2}, WaitCase{"WaitTime", arg::Float("0"), 0.25f, 2},
                    WaitCase{"WaitTime", arg::Float("nan"), 0.25f, 2}, WaitCase{"WaitTime", arg::Int(1), 0.5f, 3}));

TEST_F(CoreControl, WaitTimeWaitsAtMostAMillionSeconds)
{
    ZelScriptProcessor& processor = NewProcessor();
    processor.Call(&CallThenMark("WaitTime", &BuildGlobal(arg::Float("5e6"))));
    processor.Update(nullptr, Frame);
    // The 5e6 seconds asked for are cut to a million when the wait is set.
    EXPECT_EQ(processor.GetWaitSeconds(), 1000000.0f);
    EXPECT_TRUE(processor.IsYielded());
    // Four steps of 250000 use up the million exactly, and the script goes on in the update that
    // reaches zero. Without the cap it would take 20.
    EXPECT_EQ(UpdatesUntilDone(processor, 250000.0f), 4);
}

TEST_F(CoreControl, StopEndsTheScriptForGoodAndLogsIt)
{
    ZelScriptProcessor& processor = NewProcessor();
    processor.Call(&CallThenMark("Stop", nullptr));
    // Three updates are enough to show that later ones do not revive the script.
    EXPECT_EQ(UpdatesUntilDone(processor, Frame, 3), -1);
    EXPECT_TRUE(processor.IsStopped());
    EXPECT_FALSE(processor.IsHalted());
    // The exact match also shows that the line is logged once, although the processor was updated
    // three times.
    EXPECT_EQ(NewLog(), "**** ZelScriptProcessor " + std::string(processor.GetName().GetText()) + " stopped ****\r\n");
}

TEST_F(CoreControl, CallFunctionRunsTheNamedFunctionInTheSameSliceThenGoesOn)
{
    Variable& entered = NewGlobal("entered", VariableType::Int);
    ZelScriptFunction& target = CompiledFunction("Target");
    ZelScriptAssembler targetCode;
    // Target takes no parameters and leaves the pushed name alone. Main pops it after the return.
    targetCode.AssignInt(test::Global(entered), 1).Return();
    targetCode.Install(target);

    ZelScriptProcessor& processor = NewProcessor();
    processor.Call(&CallThenMark("CallFunction", &BuildGlobal(arg::Text("Target"))));
    // One update covers entering Target, returning from it and setting the mark, so CallFunction
    // itself does not yield.
    EXPECT_EQ(UpdatesUntilDone(processor), 1);
    EXPECT_EQ(entered.GetNumber(), 1);
    // Zero shows that the name argument was popped and the stack is balanced again.
    EXPECT_EQ(processor.GetArgumentCount(), 0);
    EXPECT_FALSE(processor.IsHalted()) << NewLog();
}

// The entered function's argument base is the name argument itself.
TEST_F(CoreControl, CallFunctionOfANativeWithOneParameterHandsItTheName)
{
    ZelScriptProcessor& processor = NewProcessor();
    processor.Call(&CallThenMark("CallFunction", &BuildGlobal(arg::Text("Print"))));
    EXPECT_EQ(UpdatesUntilDone(processor), 1);
    // Print receives the slot that holds the function name, so it logs its own name.
    EXPECT_EQ(NewLog(), "Print\r\n");
}

TEST_F(CoreControl, CallFunctionOfAWaitYieldsTheCaller)
{
    ZelScriptProcessor& processor = NewProcessor();
    processor.Call(&CallThenMark("CallFunction", &BuildGlobal(arg::Text("Wait"))));
    // Two updates, the same as calling Wait directly: the yield of the entered native suspends
    // Main as well.
    EXPECT_EQ(UpdatesUntilDone(processor), 2);
}

// CallFunction leaves just the name on the stack as an argument, which is fewer than Clamp takes.
// It must halt instead of reading slots below it.
TEST_F(CoreControl, CallFunctionOfAFunctionWithMoreParametersThanArgumentsHalts)
{
    ZelScriptProcessor& processor = NewProcessor();
    processor.Call(&CallThenMark("CallFunction", &BuildGlobal(arg::Text("Clamp"))));
    EXPECT_EQ(UpdatesUntilDone(processor, Frame, 2), -1);
    EXPECT_TRUE(processor.IsHalted());
    EXPECT_THAT(NewLog(), HasSubstr("Error: ZelScriptProcessor " + std::string(processor.GetName().GetText()) + " halted"));
}

// ---- local arrays: consecutive value-stack slots -----------------------------------

TEST_F(CoreControl, ArrayNativesReadAndWriteALocalArrayInItsSlots)
{
    Variable& sum = NewGlobal("sum", VariableType::Float);
    Variable& size = NewGlobal("size", VariableType::Int);
    // The first local is an array head of 3 elements, so the array covers locals 0 to 2. The
    // fourth has a count of 0 and is a plain Float that happens to lie next to it.
    ZelScriptFunction& main = CompiledFunction(
        "LocalArrays", {{VariableType::Float, 3}, {VariableType::Float, 0}, {VariableType::Float, 0}, {VariableType::Float, 0}});
    ZelScriptAssembler code;
    code.AssignFloat(test::Local(0), 1.5f).AssignFloat(test::Local(1), 2.0f).AssignFloat(test::Local(2), 4.0f);
    code.AssignFloat(test::Local(3), 99.0f); // the slot after the array is not part of it
    code.Emit(ZelScriptOpcodeId::Push, {test::Local(0)}).Call(Function("ArraySum")).Pop(1);
    // The result is copied before the next call, which would replace it.
    code.Emit(ZelScriptOpcodeId::Assign, {test::Global(sum), test::Result()});
    code.Emit(ZelScriptOpcodeId::Push, {test::Local(0)}).Call(Function("ArraySize")).Pop(1);
    code.Emit(ZelScriptOpcodeId::Assign, {test::Global(size), test::Result()});
    code.Emit(ZelScriptOpcodeId::Push, {test::Local(0)}).Call(Function("ZeroArray")).Pop(1);
    code.Emit(ZelScriptOpcodeId::Push, {test::Local(0)}).Call(Function("ArraySum")).Pop(1);
    // The array has just been zeroed, so this adds 0 and the sum stays 7.5. An element that was
    // missed would raise it.
    code.Emit(ZelScriptOpcodeId::Add, {test::Global(sum), test::Global(sum), test::Result()});
    code.Emit(ZelScriptOpcodeId::Push, {test::Local(3)}).Call(Function("ArraySize")).Pop(1);
    // A plain local has array size 0, so size stays 3.
    code.Emit(ZelScriptOpcodeId::Add, {test::Global(size), test::Global(size), test::Result()});
    code.Emit(ZelScriptOpcodeId::Return);
    code.Install(main);

    ZelScriptProcessor& processor = NewProcessor();
    processor.Call(&main);
    processor.Update(nullptr, Frame);
    EXPECT_FALSE(processor.IsHalted()) << NewLog();
    // 1.5 + 2 + 4. Reading one slot too far would have added 99.
    EXPECT_EQ(sum.GetFloat(), 7.5f);
    EXPECT_EQ(size.GetNumber(), 3);
    // Main was entered on an empty stack, so its local 3 is stack slot 3, and the value can still
    // be read after the return. 99 shows that ZeroArray stopped at the end of the array.
    EXPECT_EQ(processor.GetStackSlot(3)->GetFloat(), 99.0f);
}

} // namespace
} // namespace velmar
