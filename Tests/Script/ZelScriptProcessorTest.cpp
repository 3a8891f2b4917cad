// Tests of the script processor: calls and returns with arguments by
// reference, results, value-stack slots, waits and yields, stop and halt
// with their log lines, the faults it guards against, deferred replacement
// and release of a running processor, and RunScriptFunction.
#include "ZelScriptTestFixture.h"

#include "Foundation/NamedHeapObjectManagerException.h"
#include "Foundation/QuitOnEscape.h"
#include "Foundation/ResourceManagerException.h"
#include "Foundation/ZelScriptProcessorException.h"
#include "Script/ZelScriptFunctionContainer.h"
#include "Script/ZelScriptProcessorContainer.h"
#include "Script/ZelScriptSlotRegion.h"
#include "Script/ZelScriptStackSlot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

using test::Argument;
using test::Global;
using test::Local;
using test::NoIndex;
using test::Result;
using test::ZelScriptAssembler;
using Op = ZelScriptOpcodeId;

// ---- natives the tests declare ---------------------------------------------

void NativeWait(ZelScriptProcessor& p)
{
    // The yield flag ends the slice once the native returns, and the frame count says how long the
    // script stays asleep. A count of 1 is used up by the next update, so the script goes on in
    // that update.
    p.SetYielded(true);
    p.SetWaitFrames(1);
}

void NativeWaitFrames(ZelScriptProcessor& p)
{
    // The integer reader cuts a float argument towards zero, so 2.9 waits two frames.
    const int32_t frames = p.GetIntArgument(0);
    p.SetYielded(true);
    // Zero and negative counts are raised to 1, because a wait has to last at least until the next
    // update.
    p.SetWaitFrames(frames > 0 ? frames : 1);
}

void NativeWaitTime(ZelScriptProcessor& p)
{
    float seconds = p.GetFloatArgument(0);
    // The time is held between 0 and 1000000 seconds. A wait of -1 becomes 0, and a wait of 0
    // still resumes in the next update because the yield below ends the current slice.
    seconds = seconds < 0.0f ? 0.0f : (seconds > 1000000.0f ? 1000000.0f : seconds);
    p.SetYielded(true);
    p.SetWaitSeconds(seconds);
}

void NativeWaitBoth(ZelScriptProcessor& p)
{
    // Sets two wait conditions of unequal length. In steps of 0.25 the seconds are over after one
    // update while the frames still hold the script for two more.
    p.SetYielded(true);
    p.SetWaitFrames(3);
    p.SetWaitSeconds(0.25f);
}

void NativeYield(ZelScriptProcessor& p)
{
    // Gives up the rest of the slice without setting a wait, so the script resumes in the next
    // update whatever the time step is.
    p.SetYielded(true);
}

void NativeStop(ZelScriptProcessor& p)
{
    p.Stop();
}

void NativeHalt(ZelScriptProcessor& p)
{
    // The script's text goes in as an argument of "%s", never as the format itself, so percent
    // signs in it reach the log unchanged.
    p.Halt("%s", p.GetStringArgument(0).GetText());
}

// Result a x 100 + b x 10 + c of three parameters, read by position.
void NativeDigits(ZelScriptProcessor& p)
{
    // Mixes the two ways of reading. Offsets -2 and -1 count back from the last argument, while
    // GetParameter(2) counts forward from the first. Arguments 1, 2.9 and 3 give 100 + 20 + 3 =
    // 123, so a mix-up of the positions shows in the digits.
    p.GetResult().SetInt(VariableType::Int,
                         p.GetIntArgument(-2) * 100 + p.GetIntArgument(-1) * 10 + p.GetParameter(2).GetNumber());
}

void NativeWriteFirst(ZelScriptProcessor& p)
{
    // The parameter is the caller's own variable and not a copy, so the 42 must show up in
    // whatever global the script pushed.
    p.GetParameter(0).SetInt(VariableType::Int, 42);
}

void NativeNoResult(ZelScriptProcessor& p)
{
    // The tests declare this native without a result kind. The 5.0 written here must therefore not
    // reach the return value the script reads afterwards.
    p.GetResult().SetFloat(VariableType::Float, 5.0f);
}

void NativeVectorDigits(ZelScriptProcessor& p)
{
    const Vector3 v = p.GetVector3Argument(0);
    // Each component has its own decimal weight, so swapped components would change the answer:
    // (1, 2, 3) gives 1 + 20 + 300 = 321.
    p.GetResult().SetFloat(VariableType::Float, v.x + 10.0f * v.y + 100.0f * v.z);
}

void NativeCallFunction(ZelScriptProcessor& p)
{
    // Swaps the frame of this running native for one of the named function. When that function
    // returns, control goes to the script that called the native.
    p.ReplaceFrame(p.GetStringArgument(0));
}

void NativeSetMe(ZelScriptProcessor& p)
{
    // The name has to be fetched before Reset, which empties the argument stack it is read from.
    const String name = p.GetStringArgument(0);
    p.Reset();
    // The new frame is pushed while this native is still running inside the old slice. The
    // processor must notice the change and leave the new function for the next update.
    p.CallByName(name);
}

void NativeReleaseMe(ZelScriptProcessor& p)
{
    // Asks for the release of the very processor that is executing this call. It has to stay alive
    // until its update has unwound, so the release must be put off until then.
    ZelScriptProcessorContainer::GetInstance()->Release(&p);
}

void NativeThrowProcessor(ZelScriptProcessor&)
{
    throw ZelScriptProcessorException::NotString;
}

void NativeThrowNamedHeap(ZelScriptProcessor&)
{
    throw NamedHeapObjectManagerException::ObjectNotFound;
}

void NativeThrowResource(ZelScriptProcessor&)
{
    throw ResourceManagerException::InvalidResourceId;
}

void NativeThrowInt(ZelScriptProcessor&)
{
    // A type no handler can know by name, which leads to the general message of the guard around
    // native calls.
    throw 7;
}

void NativeThrowStd(ZelScriptProcessor&)
{
    throw std::runtime_error("no");
}

void NativeRequireInt(ZelScriptProcessor& p)
{
    // Unlike GetIntArgument, the strict reader throws when the argument is not of a numeric kind.
    // The exception leaves this native before a result is written.
    p.GetResult().SetInt(VariableType::Int, p.RequireIntArgument(0));
}

void NativeProcessorName(ZelScriptProcessor& p)
{
    p.GetResult().SetString(VariableType::String, p.GetName());
}

// A native handler receives nothing but the processor, so the nested function is passed through
// this pointer. The test must set it before the script runs and clears it at its end.
ZelScriptFunction* nestedCallback = nullptr;

void NativeRunNested(ZelScriptProcessor&)
{
    // Starts a second, temporary processor while the calling one is in the middle of its slice.
    // Its time step of 0.5 differs from the outer one's 0.25.
    RunScriptFunction(nullptr, nestedCallback, 0.5f);
}

class ProcessorTest : public test::ZelScriptTestFixture
{
protected:
    // trace := trace x 10 + digit: the order in which code ran.
    void Mark(ZelScriptAssembler& code, int digit)
    {
        // The helper globals are created on first use, so tests that place no marks do not get
        // them. Later marks in the same test share them.
        if (trace == nullptr)
        {
            trace = &IntGlobal("trace", 0);
            ten = &IntGlobal("ten", 10);
        }
        Variable& d = Digit(digit);
        // The digits append in the order of execution, not of assembly. With trace at 12, a mark
        // of 3 gives 12 x 10 + 3 = 123. Code that is skipped leaves its digit out, and code that
        // runs twice repeats it.
        code.Emit(Op::Mul, {Global(*trace), Global(*trace), Global(*ten)})
            .Emit(Op::Add, {Global(*trace), Global(*trace), Global(d)});
    }

    Variable& Digit(int digit)
    {
        // The constant is looked up by name first, so two marks with the same digit share one
        // global instead of declaring it twice.
        const std::string name = "digit" + std::to_string(digit);
        if (Variable* found = globals.Get(name.c_str()))
        {
            return *found;
        }
        return IntGlobal(name.c_str(), digit);
    }

    // Reads 0 when no mark was ever assembled, the same value as when marks exist but none of them
    // ran.
    int Trace() const { return trace != nullptr ? trace->GetNumber() : 0; }

    // Set by the first Mark and not owned here. The test framework builds a new fixture object for
    // each test, so both pointers start out null every time.
    Variable* trace = nullptr;
    Variable* ten = nullptr;
};

// ---- calls, arguments and results ------------------------------------------------

TEST_F(ProcessorTest, ArgumentsArePassedByReferenceToScriptsAndNatives)
{
    Variable& g = IntGlobal("g", 1);
    Variable& h = IntGlobal("h", 0);
    Variable& one = IntGlobal("one", 1);
    ZelScriptFunction& increment = MakeFunction("Increment", 1);
    ZelScriptAssembler inc;
    // Source and destination are both the argument, so the sum is written straight into the
    // variable the caller pushed.
    inc.Emit(Op::Add, {Argument(0), Argument(0), Global(one)}).Return();
    inc.Install(increment);
    ZelScriptFunction& writeFirst = MakeNative("WriteFirst", &NativeWriteFirst, VariableType::Undefined, 1);

    ZelScriptAssembler code;
    // One push serves both calls, because a callee leaves the arguments where they are and the
    // caller removes them. Both increments hit the same g, which goes from 1 to 2 to 3.
    code.Emit(Op::Push, {Global(g)}).Call(increment).Call(increment).Pop(1);
    code.Emit(Op::Push, {Global(h)}).Call(writeFirst).Pop(1).Return();
    ZelScriptFunction& main = MakeFunction("Main");
    code.Install(main);
    ZelScriptProcessor& processor = Run(main);
    EXPECT_FALSE(processor.IsHalted()) << NewLog();
    EXPECT_TRUE(processor.IsStopped());
    EXPECT_EQ(g.GetNumber(), 3);
    EXPECT_EQ(h.GetNumber(), 42);
    // The pops of Main balance its pushes, so nothing may be left on the argument stack at the
    // end.
    EXPECT_EQ(processor.GetArgumentCount(), 0);
}

TEST_F(ProcessorTest, ParameterOffsetsCountBackFromTheLastArgument)
{
    Variable& a = IntGlobal("a", 1);
    // A float in the middle place checks conversion along with position: it must be truncated to
    // 2, where rounding would turn the result into 133.
    Variable& b = FloatGlobal("b", 2.9f);
    Variable& c = IntGlobal("c", 3);
    Variable& out = IntGlobal("out", 0);
    ZelScriptFunction& digits = MakeNative("Digits", &NativeDigits, VariableType::Int, 3);
    ZelScriptAssembler code;
    code.Emit(Op::Push, {Global(a)}).Emit(Op::Push, {Global(b)}).Emit(Op::Push, {Global(c)});
    // The result is read after the arguments have been popped, which works because it lives in the
    // return value and not on the argument stack.
    code.Call(digits).Pop(3).Emit(Op::Assign, {Global(out), Result()}).Return();
    ZelScriptFunction& main = MakeFunction("Main");
    code.Install(main);
    Run(main);
    EXPECT_EQ(out.GetNumber(), 123);
}

TEST_F(ProcessorTest, ResultsReturnThroughReturnValueAndNoResultLeavesItAlone)
{
    Variable& out = MakeGlobal("out", VariableType::Float);
    Variable& again = MakeGlobal("again", VariableType::Float);
    Variable& name = MakeGlobal("name", VariableType::String);
    ZelScriptFunction& half = MakeFunction("Half");
    // MakeFunction is given no result kind, so it is set here before the function writes to
    // Result().
    half.SetResultKind(VariableType::Float);
    ZelScriptAssembler h;
    h.AssignFloat(Result(), 0.5f).Return();
    h.Install(half);
    ZelScriptFunction& noResult = MakeNative("NoResult", &NativeNoResult);
    ZelScriptFunction& processorName = MakeNative("ProcessorName", &NativeProcessorName, VariableType::String);

    ZelScriptAssembler code;
    code.Call(half).Emit(Op::Assign, {Global(out), Result()});
    // No result kind is declared for this native, so the read that follows still finds the 0.5
    // left by Half. A 5.0 in "again" would mean that the native's write got through.
    code.Call(noResult).Emit(Op::Assign, {Global(again), Result()});
    code.Call(processorName).Emit(Op::Assign, {Global(name), Result()}).Return();
    ZelScriptFunction& main = MakeFunction("Main");
    code.Install(main);
    ZelScriptProcessor& processor = Run(main);
    EXPECT_FLOAT_EQ(out.GetFloat(), 0.5f);
    EXPECT_FLOAT_EQ(again.GetFloat(), 0.5f);
    EXPECT_STREQ(name.GetText(), "TestEntity");
    // The return value keeps the kind of the last call that declared a result. Main declares none,
    // so its own return leaves the string of ProcessorName in place.
    EXPECT_EQ(processor.GetReturnValue().GetKind(), VariableType::String);
}

TEST_F(ProcessorTest, AReusedSlotKeepsThePreviousOccupantsValue)
{
    Variable& out = IntGlobal("out", 0);
    ZelScriptFunction& writer = MakeFunction("Writer", 0, {{VariableType::Int, 0}});
    ZelScriptAssembler w;
    // Main has no locals, so the local of Writer takes stack slot 0. Once Writer has returned, the
    // local of Reader takes the same slot.
    w.AssignInt(Local(0), 77).Return();
    w.Install(writer);
    ZelScriptFunction& reader = MakeFunction("Reader", 0, {{VariableType::Int, 0}});
    ZelScriptAssembler r;
    // Reader never assigns its local before reading it. The 77 can come from nowhere but the
    // slot's previous occupant, which shows that entering a function does not clear its slots.
    r.Emit(Op::Assign, {Global(out), Local(0)}).Return();
    r.Install(reader);
    ZelScriptAssembler code;
    code.Call(writer).Call(reader).Return();
    ZelScriptFunction& main = MakeFunction("Main");
    code.Install(main);
    ZelScriptProcessor& processor = Run(main);
    EXPECT_EQ(out.GetNumber(), 77);
    // A top of -1 means an empty stack. The slot object made for the calls still exists and can be
    // inspected, since lowering the top does not destroy it.
    EXPECT_EQ(processor.GetStackTop(), -1);
    ASSERT_NE(processor.GetStackSlot(0), nullptr);
    EXPECT_STREQ(processor.GetStackSlot(0)->GetName().GetText(), ".");
}

TEST(SlotRegionTest, SlotsStayInPlaceAsTheRegionGrowsAndOneTooManyIsRefused)
{
    // Past several steps of backing: every slot keeps its address and value.
    constexpr size_t Count = 5000;
    // The capacity is fixed at construction, and the backing is raised in steps as slots are made.
    ZelScriptSlotRegion region(Count);
    std::vector<ZelScriptStackSlot*> made;
    for (size_t i = 0; i < Count; ++i)
    {
        // The owner is nothing more than an address to compare against, so the region's own
        // address will do in place of a processor.
        ZelScriptStackSlot* slot = region.Make(&region);
        slot->SetInt(VariableType::Int, static_cast<int32_t>(i));
        made.push_back(slot);
    }
    // The checks wait until all slots exist. Had growth moved the backing, the pointers saved
    // earlier would no longer match Base() plus index times stride.
    for (size_t i = 0; i < Count; ++i)
    {
        ASSERT_EQ(reinterpret_cast<char*>(made[i]), region.Base() + i * ZelScriptSlotStride) << i;
        ASSERT_EQ(made[i]->GetNumber(), static_cast<int32_t>(i)) << i;
        ASSERT_EQ(made[i]->GetStackIndex(), i);
        ASSERT_TRUE(made[i]->IsOwnedBy(&region));
    }
    // Slot number 5001 exceeds the capacity. The refusal must leave the count as it was, with no
    // half-made slot behind.
    EXPECT_THROW(region.Make(&region), std::bad_alloc);
    EXPECT_EQ(region.Count(), Count);
}

TEST_F(ProcessorTest, VectorArgumentsReadLocalSlotsAndGlobalElementsAlike)
{
    Variable& list = FloatArrayGlobal("list[0]", {1.0f, 2.0f, 3.0f});
    Variable& fromLocal = MakeGlobal("fromLocal", VariableType::Float);
    Variable& fromGlobal = MakeGlobal("fromGlobal", VariableType::Float);
    ZelScriptFunction& digits = MakeNative("VectorDigits", &NativeVectorDigits, VariableType::Float, 1);
    // Slot 0 is a plain integer, so the array starts at slot 1 and not at the bottom of the frame.
    // Its first slot carries the length 3 and the two that follow carry 0 as further elements.
    ZelScriptFunction& main = MakeFunction("Main", 0,
                                           {{VariableType::Int, 0},
                                            {VariableType::Float, 3},
                                            {VariableType::Float, 0},
                                            {VariableType::Float, 0}});
    ZelScriptAssembler code;
    code.AssignFloat(Local(1), 1.0f).AssignFloat(Local(2), 2.0f).AssignFloat(Local(3), 3.0f);
    // Pushing the first element passes the whole array, as the native reads on through the
    // neighbouring slots. Here these are value-stack slots; in the next line they are separate
    // globals, and both must give 321.
    code.Emit(Op::Push, {Local(1)}).Call(digits).Pop(1).Emit(Op::Assign, {Global(fromLocal), Result()});
    code.Emit(Op::Push, {Global(list)}).Call(digits).Pop(1).Emit(Op::Assign, {Global(fromGlobal), Result()});
    code.Return();
    code.Install(main);
    ZelScriptProcessor& processor = Run(main);
    EXPECT_FALSE(processor.IsHalted()) << NewLog();
    EXPECT_FLOAT_EQ(fromLocal.GetFloat(), 321.0f);
    EXPECT_FLOAT_EQ(fromGlobal.GetFloat(), 321.0f);
}

TEST_F(ProcessorTest, LocalArraysBeyondSlot65535AreStillFoundByTheirOwnSlots)
{
    // Nine calls deep, each with an array of 8192 floats: the deepest array
    // starts at slot 65536, where a 16-bit element index would wrap to the
    // first level's array. Element 0 holds the level, so a wrap shows.
    Variable& depth = IntGlobal("depth", 0);
    Variable& nine = IntGlobal("nine", 9);
    Variable& one = IntGlobal("one", 1);
    Variable& out = MakeGlobal("out", VariableType::Float);
    ZelScriptFunction& digits = MakeNative("VectorDigits", &NativeVectorDigits, VariableType::Float, 1);
    // The first local states the array length of 8192. The loop below adds the other 8191 slots
    // with length 0, so the frame is as large as the array it declares.
    ZelScriptFunction& deep = MakeFunction("Deep", 0, {{VariableType::Float, 8192}});
    for (int i = 1; i < 8192; ++i)
    {
        deep.AddLocal(VariableType::Float, 0);
    }
    ZelScriptAssembler code;
    auto bottom = code.NewLabel();
    // The depth is raised before it is stored, so level 9 has 9 in its element 0. There the result
    // is 9 + 10 x 5 + 100 x 6 = 659. Reading the first level's array by mistake would give 651,
    // because elements 1 and 2 are alike at each level.
    code.Emit(Op::Add, {Global(depth), Global(depth), Global(one)})
        .Emit(Op::Assign, {Local(0), Global(depth)})
        .AssignFloat(Local(1), 5.0f)
        .AssignFloat(Local(2), 6.0f)
        .Emit(Op::Cmp, {Global(depth), Global(nine)})
        .Branch(Op::BranchGreaterEqual, bottom)
        .Call(deep)
        .Return()
        .Mark(bottom)
        .Emit(Op::Push, {Local(0)})
        .Call(digits)
        .Pop(1)
        .Emit(Op::Assign, {Global(out), Result()})
        .Return();
    // The function calls itself, so it has to exist before its code can be assembled and
    // installed.
    code.Install(deep);
    ZelScriptProcessor& processor = Run(deep);
    EXPECT_FALSE(processor.IsHalted()) << NewLog();
    EXPECT_EQ(depth.GetNumber(), 9);
    EXPECT_FLOAT_EQ(out.GetFloat(), 659.0f);
    // Nine frames of 8192 slots make 73728, which confirms that the last frame really began at 8 x
    // 8192 = 65536.
    EXPECT_EQ(processor.GetStackSlotCount(), 9 * 8192);
}

// ---- waits and yields ---------------------------------------------------------------

TEST_F(ProcessorTest, WaitResumesInTheNextUpdateAndBothUpdatesCount)
{
    ZelScriptFunction& wait = MakeNative("Wait", &NativeWait);
    ZelScriptAssembler code;
    Mark(code, 1);
    code.Call(wait);
    Mark(code, 2);
    code.Return();
    ZelScriptFunction& main = MakeFunction("Main");
    code.Install(main);
    ZelScriptProcessor& processor = MakeProcessor();
    // Call only puts the function's frame in place. Its first instruction runs in the Update that
    // follows.
    processor.Call(&main);
    processor.Update(nullptr, 0.1f);
    EXPECT_EQ(Trace(), 1);
    // The counter goes up in the update that starts the wait as well as in the one that ends it,
    // which is why two updates give 2.
    EXPECT_EQ(processor.GetFrameCounter(), 1);
    processor.Update(nullptr, 0.1f);
    EXPECT_EQ(Trace(), 12);
    EXPECT_EQ(processor.GetFrameCounter(), 2);
    EXPECT_TRUE(processor.IsStopped());
}

struct WaitCase
{
    const char* name;
    bool seconds;        // WaitTime, else WaitFrames
    // A float for both natives, so that WaitFrames can be tried with a fraction such as 2.9.
    float argument;
    float timeStep;
    int resumesInUpdate; // counted from the update that started the wait
};

TEST_F(ProcessorTest, WaitsCountDownFramesAndBinaryExactTimeSteps)
{
    // The update that starts the wait counts as the first. Three frames are used up in updates 2,
    // 3 and 4, so the script resumes in 4. For 0.75 seconds in steps of 0.5, update 2 leaves 0.25
    // and update 3 goes below zero and resumes. These steps have exact binary forms, so 0.5 less
    // twice 0.25 is exactly zero.
    const WaitCase cases[] = {
        {"WaitFrames 3", false, 3.0f, 0.1f, 4},
        {"WaitFrames 2.9 truncates", false, 2.9f, 0.1f, 3},
        {"WaitFrames 0 waits one", false, 0.0f, 0.1f, 2},
        {"WaitFrames -5 waits one", false, -5.0f, 0.1f, 2},
        {"WaitTime 0.5 in steps of 0.25", true, 0.5f, 0.25f, 3},
        {"WaitTime 0.75 in steps of 0.5", true, 0.75f, 0.5f, 3},
        {"WaitTime 0.5 in one step of 0.5", true, 0.5f, 0.5f, 2},
        {"WaitTime 0 resumes next", true, 0.0f, 0.25f, 2},
        {"WaitTime -1 clamps to 0", true, -1.0f, 0.25f, 2},
    };
    ZelScriptFunction& waitFrames = MakeNative("WaitFrames", &NativeWaitFrames, VariableType::Undefined, 1);
    ZelScriptFunction& waitTime = MakeNative("WaitTime", &NativeWaitTime, VariableType::Undefined, 1);
    Variable& argument = MakeGlobal("argument", VariableType::Float);
    Variable& done = IntGlobal("done", 0);
    int index = 0;
    for (const WaitCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The globals are shared by all cases, so the flag must be lowered again or the loop below
        // would not run a single update.
        done.SetInt(VariableType::Int, 0);
        argument.SetFloat(VariableType::Float, c.argument);
        ZelScriptAssembler code;
        code.Emit(Op::Push, {Global(argument)}).Call(c.seconds ? waitTime : waitFrames).Pop(1);
        code.AssignInt(Global(done), 1).Return();
        // The running number gives each case a function and a processor with names of their own,
        // since they all live in the same fixture.
        const std::string name = "Main" + std::to_string(index++);
        ZelScriptFunction& main = MakeFunction(name.c_str());
        code.Install(main);
        ZelScriptProcessor& processor = MakeProcessor(name.c_str());
        processor.Call(&main);
        int update = 0;
        // The limit of 20 keeps a script that never wakes from hanging the test. It then fails on
        // the update count, as no case expects more than 4.
        while (done.GetNumber() == 0 && update < 20)
        {
            processor.Update(nullptr, c.timeStep);
            ++update;
        }
        EXPECT_EQ(update, c.resumesInUpdate);
        // Updates spent waiting are counted too, so the frame counter equals the number of updates
        // made.
        EXPECT_EQ(processor.GetFrameCounter(), c.resumesInUpdate);
    }
}

TEST_F(ProcessorTest, WaitFramesAndWaitSecondsSetTogetherAreBothHonoured)
{
    ZelScriptFunction& waitBoth = MakeNative("WaitBoth", &NativeWaitBoth);
    Variable& done = IntGlobal("done", 0);
    ZelScriptAssembler code;
    code.Call(waitBoth).AssignInt(Global(done), 1).Return();
    ZelScriptFunction& main = MakeFunction("Main");
    code.Install(main);
    ZelScriptProcessor& processor = MakeProcessor();
    processor.Call(&main);
    // Update 0 starts the wait. The 0.25 seconds run out in update 1, but the third frame is not
    // used up before update 3, so the longer of the two waits decides.
    const int expected[] = {0, 0, 0, 1};
    for (int update = 0; update < 4; ++update)
    {
        processor.Update(nullptr, 0.25f);
        EXPECT_EQ(done.GetNumber(), expected[update]) << "update " << update;
    }
}

TEST_F(ProcessorTest, UpdateWritesTheBuiltInsAndTotalTime)
{
    ZelScriptFunction& wait = MakeNative("Wait", &NativeWait);
    Variable& sawTime = MakeGlobal("sawTime", VariableType::Float);
    Variable& sawFrame = MakeGlobal("sawFrame", VariableType::Int);
    Variable& sawThis = MakeGlobal("sawThis", VariableType::Int);
    ZelScriptAssembler code;
    // An endless loop with one wait per pass. Each update records the built-ins once, and the
    // globals keep what the latest pass saw.
    auto loop = code.NewLabel();
    code.Mark(loop)
        .Emit(Op::Assign, {Global(sawTime), Global(GlobalNamed("time"))})
        .Emit(Op::Assign, {Global(sawFrame), Global(GlobalNamed("frameCount"))})
        .Emit(Op::Assign, {Global(sawThis), Global(GlobalNamed("this"))})
        .Call(wait)
        .Branch(Op::Branch, loop);
    ZelScriptFunction& main = MakeFunction("Main");
    code.Install(main);
    // Its value does not matter: "this" receives the owner's handle, which is what the check
    // compares.
    Variable& owner = IntGlobal("owner", 0);
    ZelScriptProcessor& processor = MakeProcessor();
    processor.Call(&main);
    processor.Update(&owner, 0.25f);
    processor.Update(&owner, 0.5f);
    processor.Update(nullptr, 0.125f);
    // The script sees the state before its own update is added. In the third pass two updates are
    // complete and the time is 0.25 + 0.5 = 0.75.
    EXPECT_EQ(sawFrame.GetNumber(), 2);
    EXPECT_FLOAT_EQ(sawTime.GetFloat(), 0.75f);
    // Without an owner, "this" keeps what the last owner wrote.
    EXPECT_EQ(sawThis.GetNumber(), owner.GetHandle());
    // The total read from outside includes the third step as well: 0.75 + 0.125 = 0.875.
    EXPECT_FLOAT_EQ(processor.GetTotalTime(), 0.875f);
    EXPECT_FLOAT_EQ(GlobalNamed("timeStep").GetFloat(), 0.125f);
}

TEST_F(ProcessorTest, UpdateOfAStoppedOrHaltedProcessorChangesNothing)
{
    ZelScriptFunction& stop = MakeNative("Stop", &NativeStop);
    ZelScriptAssembler code;
    code.Call(stop).Return();
    ZelScriptFunction& main = MakeFunction("Main");
    code.Install(main);
    ZelScriptProcessor& processor = Run(main);
    ASSERT_TRUE(processor.IsStopped());
    Variable& timeStep = GlobalNamed("timeStep");
    // A marker that no update here would write, as the step passed below is 0.5. If it survives,
    // the update returned before touching the built-ins.
    timeStep.SetFloat(VariableType::Float, 9.0f);
    const int32_t frames = processor.GetFrameCounter();
    processor.Update(nullptr, 0.5f);
    EXPECT_FLOAT_EQ(timeStep.GetFloat(), 9.0f);
    EXPECT_EQ(processor.GetFrameCounter(), frames);

    ZelScriptProcessor& halted = MakeProcessor("Halted");
    // The halt comes before the function is called, so this processor has a function to run but
    // must never start it.
    halted.Halt("stop here");
    halted.Call(&main);
    // The processor does not count as stopped at this point, so it is the halt alone that has to
    // keep the next update from running.
    EXPECT_FALSE(halted.IsStopped());
    halted.Update(nullptr, 0.5f);
    EXPECT_FLOAT_EQ(timeStep.GetFloat(), 9.0f);
    EXPECT_EQ(halted.GetFrameCounter(), 0);
}

TEST_F(ProcessorTest, AYieldInsideNestedCallsResumesWhereItLeft)
{
    ZelScriptFunction& yield = MakeNative("Yield", &NativeYield);
    ZelScriptFunction& inner = MakeFunction("Inner");
    // The functions are assembled from the innermost outwards, because a call needs its callee to
    // exist. The digits follow the order of execution instead.
    ZelScriptAssembler i;
    Mark(i, 3);
    i.Call(yield);
    Mark(i, 4);
    i.Return();
    i.Install(inner);
    ZelScriptFunction& middle = MakeFunction("Middle");
    ZelScriptAssembler m;
    Mark(m, 2);
    // The second yield comes directly after the return from Inner, so the same slice that finishes
    // Inner must be able to suspend again one level higher.
    m.Call(inner).Call(yield);
    Mark(m, 5);
    m.Return();
    m.Install(middle);
    ZelScriptAssembler code;
    Mark(code, 1);
    code.Call(middle);
    Mark(code, 6);
    code.Return();
    ZelScriptFunction& main = MakeFunction("Main");
    code.Install(main);

    ZelScriptProcessor& processor = MakeProcessor();
    processor.Call(&main);
    processor.Update(nullptr, 0.1f);
    EXPECT_EQ(Trace(), 123);
    // Main, Middle and Inner are suspended. The frame of the yield native is already gone, as it
    // is removed when the native returns.
    EXPECT_EQ(processor.GetFrameCount(), 3);
    processor.Update(nullptr, 0.1f);
    EXPECT_EQ(Trace(), 1234);
    // Inner has finished in this slice and given up its frame, which leaves Main and Middle.
    EXPECT_EQ(processor.GetFrameCount(), 2);
    processor.Update(nullptr, 0.1f);
    EXPECT_EQ(Trace(), 123456);
    EXPECT_TRUE(processor.IsStopped());
    EXPECT_EQ(processor.GetFrameCount(), 0);
}

TEST_F(ProcessorTest, ResetEmptiesFramesArgumentsAndTheValueStack)
{
    ZelScriptFunction& yield = MakeNative("Yield", &NativeYield);
    Variable& g = IntGlobal("g", 0);
    ZelScriptFunction& main = MakeFunction("Main", 0, {{VariableType::Int, 0}, {VariableType::Int, 0}});
    ZelScriptAssembler code;
    // Nothing pops the two arguments, and the yield keeps Main from returning. This leaves frames,
    // arguments and local slots in use at once for Reset to clear. One of the arguments even
    // refers to a local slot.
    code.Emit(Op::Push, {Global(g)}).Emit(Op::Push, {Local(1)}).Call(yield).Return();
    code.Install(main);
    ZelScriptProcessor& processor = Run(main);
    // The top is the index of the highest slot in use, so two locals give 1.
    EXPECT_EQ(processor.GetStackTop(), 1);
    EXPECT_EQ(processor.GetArgumentCount(), 2);
    processor.Reset();
    EXPECT_EQ(processor.GetFrameCount(), 0);
    EXPECT_EQ(processor.GetStackTop(), -1);
    EXPECT_EQ(processor.GetArgumentCount(), 0);
    EXPECT_EQ(processor.GetCurrentFunction(), nullptr);
    // Calling again reuses the same two slots instead of raising the stack.
    processor.Call(&main);
    processor.Update(nullptr, 0.1f);
    EXPECT_EQ(processor.GetStackTop(), 1);
    // The slot count is the number of slots ever made and does not shrink with the top. It would
    // be 4 if the second call had built new ones.
    EXPECT_EQ(processor.GetStackSlotCount(), 2);
}

// ---- stop and halt -------------------------------------------------------------------

TEST_F(ProcessorTest, StopLogsItsLineAndEndsTheScript)
{
    ZelScriptFunction& stop = MakeNative("Stop", &NativeStop);
    ZelScriptAssembler code;
    Mark(code, 1);
    code.Call(stop);
    Mark(code, 2);
    code.Return();
    ZelScriptFunction& main = MakeFunction("Main");
    code.Install(main);
    ZelScriptProcessor& processor = Run(main);
    // The script ends inside the call to Stop, so the second mark is never reached.
    EXPECT_EQ(Trace(), 1);
    EXPECT_TRUE(processor.IsStopped());
    EXPECT_FALSE(processor.IsHalted());
    EXPECT_EQ(NewLog(), "**** ZelScriptProcessor TestEntity stopped ****\r\n");
    // A stop is a normal end. Unlike a halt, it must leave the system's error flag alone.
    EXPECT_FALSE(system->GetError());
    // Stop leaves the frames for the next Reset.
    EXPECT_EQ(processor.GetFrameCount(), 1);
}

class HaltTraceTest : public ProcessorTest
{
protected:
    // Level1 calls Level2 ... calls the native Fail: frames = levels + 1.
    ZelScriptProcessor& HaltAtDepth(int levels)
    {
        // The percent signs look like format specifiers, so the log comparison would notice if the
        // text were expanded on its way.
        Variable& message = StringGlobal("message", "went wrong 100%d %s");
        ZelScriptFunction& fail = MakeNative("Fail", &NativeHalt, VariableType::Undefined, 1);
        ZelScriptFunction* callee = &fail;
        // Built from the bottom of the chain up, because each level's code needs the function it
        // calls. For two levels, Level2 calls Fail, then Level1 calls Level2, and callee ends up
        // as Level1, the one to run.
        for (int level = levels; level >= 1; --level)
        {
            const std::string name = "Level" + std::to_string(level);
            ZelScriptFunction& function = MakeFunction(name.c_str());
            ZelScriptAssembler code;
            // Just the innermost level pushes the message. The levels above pass no arguments on.
            if (callee == &fail)
            {
                code.Emit(Op::Push, {Global(message)});
            }
            code.Call(*callee).Return();
            code.Install(function);
            callee = &function;
        }
        return Run(*callee);
    }
};

TEST_F(HaltTraceTest, HaltFifteenFramesDeepLogsTheLineAndTheTraceInnermostFirst)
{
    // Fourteen script levels and the native make 15 frames, the deepest chain for which the trace
    // is still written.
    ZelScriptProcessor& processor = HaltAtDepth(14);
    EXPECT_TRUE(processor.IsHalted());
    EXPECT_TRUE(processor.IsStopped());
    std::string expected = "Error: ZelScriptProcessor TestEntity halted in function Fail, went wrong 100%d %s\r\n"
                           "Error:      Fail()\r\n";
    for (int level = 14; level >= 1; --level)
    {
        expected += "Error:      Level" + std::to_string(level) + "()\r\n";
    }
    EXPECT_EQ(NewLog(), expected);
    EXPECT_TRUE(system->GetError());
    // Besides logging, a halt changes global state outside the processor: the quit-on-escape
    // setting is on afterwards.
    EXPECT_TRUE(GetQuitOnEscape());
}

TEST_F(HaltTraceTest, HaltSixteenFramesDeepLogsOnlyTheFirstLine)
{
    // With the native this makes 16 frames. The trace is then left out as a whole and not
    // shortened to its innermost 15 lines.
    HaltAtDepth(15);
    EXPECT_EQ(NewLog(), "Error: ZelScriptProcessor TestEntity halted in function Fail, went wrong 100%d %s\r\n");
}

TEST_F(ProcessorTest, OnlyTheFirstHaltIsLoggedAndAHaltWithoutAFrameSaysSo)
{
    ZelScriptProcessor& processor = MakeProcessor("Idle");
    processor.Halt("first %d", 1);
    // The processor is already halted, so this second message must leave no line in the log.
    processor.Halt("second");
    // Without a frame there is no function to name, so the line has no "in function" part and no
    // trace follows. Here the %d is expanded, because the text was passed as the format.
    EXPECT_EQ(NewLog(), "Error: ZelScriptProcessor Idle halted, first 1\r\n");
    EXPECT_TRUE(system->GetError());
}

TEST_F(ProcessorTest, ExceptionsFromNativesHaltWithTheirText)
{
    struct Case
    {
        const char* name;
        ZelScriptNativeHandler handler;
        const char* message;
    };
    // The engine's own exception values have a text each. An int and a standard exception share
    // the general one, so the "no" carried by the runtime_error never appears in the log.
    const Case cases[] = {
        {"ThrowsProcessor", &NativeThrowProcessor, "Variable is not a string type"},
        {"ThrowsNamedHeap", &NativeThrowNamedHeap, "Unable to find object"},
        {"ThrowsResource", &NativeThrowResource, "Invalid resource ID"},
        {"ThrowsInt", &NativeThrowInt, "An unknown error has occurred"},
        {"ThrowsStd", &NativeThrowStd, "An unknown error has occurred"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Reading the log does not clear it. Its length before the case is noted so that the
        // comparison below sees this case's lines alone.
        const size_t before = NewLog().size();
        ZelScriptFunction& native = MakeNative(c.name, c.handler);
        // The caller gets its own name because the trace lists it below the native, and both names
        // are part of the expected text.
        const std::string caller = std::string("Call") + c.name;
        ZelScriptFunction& main = MakeFunction(caller.c_str());
        ZelScriptAssembler code;
        code.Call(native).Return();
        code.Install(main);
        ZelScriptProcessor& processor = Run(main, c.name);
        EXPECT_TRUE(processor.IsHalted());
        EXPECT_EQ(NewLog().substr(before), std::string("Error: ZelScriptProcessor ") + c.name +
                                               " halted in function " + c.name + ", " + c.message +
                                               "\r\nError:      " + c.name + "()\r\nError:      " + caller +
                                               "()\r\n");
    }
}

TEST_F(ProcessorTest, StrictReadersThrowOnTheWrongKindAndTheGuardHalts)
{
    // The text looks like a number, yet the strict reader goes by the kind and not the content, so
    // it must refuse it.
    Variable& text = StringGlobal("text", "12");
    Variable& number = FloatGlobal("number", -2.9f);
    Variable& out = IntGlobal("out", 0);
    ZelScriptFunction& require = MakeNative("RequireInt", &NativeRequireInt, VariableType::Int, 1);
    ZelScriptAssembler good;
    good.Emit(Op::Push, {Global(number)}).Call(require).Pop(1).Emit(Op::Assign, {Global(out), Result()}).Return();
    ZelScriptFunction& first = MakeFunction("First");
    good.Install(first);
    EXPECT_FALSE(Run(first, "Good").IsHalted());
    // Truncation goes towards zero: -2.9 becomes -2, where rounding down would give -3.
    EXPECT_EQ(out.GetNumber(), -2);

    ZelScriptAssembler bad;
    bad.Emit(Op::Push, {Global(text)}).Call(require).Return();
    ZelScriptFunction& second = MakeFunction("Second");
    bad.Install(second);
    EXPECT_TRUE(Run(second, "Bad").IsHalted());
    EXPECT_NE(NewLog().find("halted in function RequireInt, Variable is not a numeric type\r\n"), std::string::npos);
}

// ---- faults ------------------------------------------------------------------------------

struct FaultCase
{
    // Used as the name of the test function. The division test also derives the opcode and the
    // divisor from it, so its wording matters.
    const char* name;
    const char* message; // after "halted in function Main, "
};

class FaultTest : public ProcessorTest
{
protected:
    void ExpectHalt(ZelScriptFunction& main, const char* message)
    {
        // The processor takes the function's name. Each case then produces a line of its own that
        // cannot be confused with an earlier one in the same log.
        ZelScriptProcessor& processor = Run(main, main.GetName().GetText());
        EXPECT_TRUE(processor.IsHalted());
        const std::string line = std::string("Error: ZelScriptProcessor ") + main.GetName().GetText() +
                                 " halted in function " + main.GetName().GetText() + ", " + message + "\r\n";
        // Searches instead of comparing, because the log also holds the trace lines and the output
        // of earlier cases.
        EXPECT_NE(NewLog().find(line), std::string::npos) << NewLog();
    }
};

TEST_F(FaultTest, IndexesOutsideTheirArrayHalt)
{
    Variable& list = FloatArrayGlobal("list[0]", {1.0f, 2.0f});
    Variable& scalar = IntGlobal("scalar", 5);
    Variable& out = IntGlobal("out", 0);
    struct Case
    {
        const char* name;
        test::ZelScriptOperand base;
        float index;
        // Null marks a case that has to run through without a halt.
        const char* message;
    };
    // The locals form an array of three in slots 0 to 2 with a separate integer in slot 3. Index 3
    // from slot 0 would land on that integer, so the check has to use the array's length and not
    // the size of the frame. Fractions are cut first: 3.9 becomes 3 and fails, 2.5 becomes 2 and
    // is the last element. A scalar counts as an array of one.
    const Case cases[] = {
        {"LocalPastTheEnd", Local(0), 3.0f, "Index 3 is outside an array of 3 elements"},
        {"LocalFloatIndexTruncated", Local(0), 3.9f, "Index 3 is outside an array of 3 elements"},
        {"LocalNegative", Local(0), -1.0f, "Index -1 is outside an array of 3 elements"},
        {"LocalScalar", Local(3), 1.0f, "Index 1 is outside an array of 1 elements"},
        {"GlobalPastTheEnd", Global(list), 2.0f, "Index 2 is outside an array of 2 elements"},
        {"GlobalScalar", Global(scalar), 1.0f, "Index 1 is outside an array of 1 elements"},
        {"GlobalNaNIndexIsZero", Global(scalar), std::numeric_limits<float>::quiet_NaN(), nullptr},
        {"LocalLastElement", Local(0), 2.5f, nullptr},
    };
    Variable& index = MakeGlobal("index", VariableType::Float);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The index is a global read at run time, so its value cannot be checked when the code is
        // prepared.
        index.SetFloat(VariableType::Float, c.index);
        ZelScriptFunction& main = MakeFunction(c.name, 0,
                                               {{VariableType::Float, 3},
                                                {VariableType::Float, 0},
                                                {VariableType::Float, 0},
                                                {VariableType::Int, 0}});
        ZelScriptAssembler code;
        // The destination is not indexed, so a halt can come only from the source operand with its
        // base and index.
        code.Emit(Op::AssignIndexed, {Global(out), NoIndex(), c.base, Global(index)}).Return();
        code.Install(main);
        if (c.message != nullptr)
        {
            ExpectHalt(main, c.message);
        }
        else
        {
            EXPECT_FALSE(Run(main, c.name).IsHalted()) << NewLog();
        }
    }
}

TEST_F(FaultTest, ParametersBeyondTheArgumentStackHalt)
{
    ZelScriptFunction& main = MakeFunction("Main", 1);
    ZelScriptAssembler code;
    Variable& out = IntGlobal("out", 0);
    Variable& g = IntGlobal("g", 4);
    // The function removes its own argument before reading it. Offset 0 is valid for a function
    // with one parameter, so the fault can be found only at run time, against the actual height of
    // the stack.
    code.Pop(1).Emit(Op::Assign, {Global(out), Argument(0)}).Return();
    code.Install(main);
    ZelScriptProcessor& processor = MakeProcessor("Main");
    // Needed to get past the check made by Call, which would otherwise halt before the code under
    // test is reached.
    processor.PushArgument(g);
    processor.Call(&main);
    processor.Update(nullptr, 0.1f);
    EXPECT_TRUE(processor.IsHalted());
    EXPECT_NE(NewLog().find("halted in function Main, Argument 0 is outside the argument stack of 0 entries\r\n"),
              std::string::npos)
        << NewLog();
}

TEST_F(FaultTest, CallingAFunctionWithMoreParametersThanArgumentsHalts)
{
    ZelScriptFunction& two = MakeFunction("Two", 2);
    ZelScriptAssembler code;
    code.Return();
    code.Install(two);
    ZelScriptProcessor& processor = MakeProcessor("Entity");
    // The argument count is checked in the call itself, before a frame is pushed. That is why no
    // update is needed and the expected text names no current function and has no trace.
    processor.Call(&two);
    EXPECT_TRUE(processor.IsHalted());
    EXPECT_EQ(NewLog(), "Error: ZelScriptProcessor Entity halted, Function Two takes 2 arguments but the argument "
                        "stack holds 0\r\n");
}

TEST_F(FaultTest, MissingFunctionsHaltNamingThem)
{
    ZelScriptProcessor& byName = MakeProcessor("ByName");
    // The name is looked up at once, so the halt is in place before any update.
    byName.CallByName("Nowhere");
    EXPECT_TRUE(byName.IsHalted());
    ZelScriptProcessor& byPointer = MakeProcessor("ByPointer");
    byPointer.Call(nullptr);
    EXPECT_TRUE(byPointer.IsHalted());

    Variable& name = StringGlobal("name", "Missing");
    ZelScriptFunction& callFunction = MakeNative("CallFunction", &NativeCallFunction, VariableType::Undefined, 1);
    ZelScriptFunction& main = MakeFunction("Main");
    ZelScriptAssembler code;
    code.Emit(Op::Push, {Global(name)}).Call(callFunction).Pop(1).Return();
    code.Install(main);
    // Here the bad name arrives from a running native. Its frame is still there when the lookup
    // fails, so this halt names CallFunction and has a trace, unlike the two before it.
    Run(main, "Native");
    EXPECT_EQ(NewLog(), "Error: ZelScriptProcessor ByName halted, Function Nowhere does not exist\r\n"
                        "Error: ZelScriptProcessor ByPointer halted, Call of a function that does not exist\r\n"
                        "Error: ZelScriptProcessor Native halted in function CallFunction, Function Missing does not "
                        "exist\r\n"
                        "Error:      CallFunction()\r\n"
                        "Error:      Main()\r\n");
}

TEST_F(FaultTest, UnboundedRecursionHaltsAtTheDepthLimit)
{
    // The local makes each level take a stack slot as well, so the value stack grows together with
    // the frames.
    ZelScriptFunction& main = MakeFunction("Main", 0, {{VariableType::Int, 0}});
    ZelScriptAssembler code;
    code.Call(main).Return();
    code.Install(main);
    ZelScriptProcessor& processor = Run(main);
    EXPECT_TRUE(processor.IsHalted());
    // The call that goes too deep is refused before its frame is added, so the count stays exactly
    // at the limit.
    EXPECT_EQ(processor.GetFrameCount(), ZelScriptProcessor::MaxCallDepth);
    // The line ends the log: with 4096 frames the stack is far too deep for a trace.
    EXPECT_EQ(NewLog(), "Error: ZelScriptProcessor TestEntity halted in function Main, Call of Main is deeper than "
                        "4096 calls\r\n");
}

TEST_F(FaultTest, IntegerDivisionFaultsHaltAndFloatDivisionDoesNot)
{
    const FaultCase cases[] = {
        {"DivByZero", "Integer division by zero"},
        {"ModByZero", "Integer modulo by zero"},
        {"DivOverflow", "Integer division of -2147483648 by -1 overflows"},
        {"ModOverflow", "Integer modulo of -2147483648 by -1 overflows"},
    };
    Variable& out = IntGlobal("out", 0);
    Variable& zero = IntGlobal("zero", 0);
    Variable& minimum = IntGlobal("minimum", std::numeric_limits<int32_t>::min());
    Variable& minusOne = IntGlobal("minusOne", -1);
    Variable& floatOut = MakeGlobal("floatOut", VariableType::Float);
    for (const FaultCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        // Finding "Div" at position 0 means that the name starts with it; the other names select
        // the modulo.
        const Op op = name.rfind("Div", 0) == 0 ? Op::Div : Op::Mod;
        const bool overflow = name.find("Overflow") != std::string::npos;
        ZelScriptFunction& main = MakeFunction(c.name);
        ZelScriptAssembler code;
        // The dividend is the smallest 32-bit integer in all four cases. Divided by -1 it would be
        // 2147483648, one more than the largest value, and C++ leaves both the quotient and the
        // remainder undefined. It therefore has to be caught just like a zero divisor.
        code.Emit(op, {Global(out), Global(minimum), overflow ? Global(minusOne) : Global(zero)}).Return();
        code.Install(main);
        ExpectHalt(main, c.message);
    }
    ZelScriptFunction& floats = MakeFunction("Floats");
    ZelScriptAssembler code;
    // The operands are the same integers as in DivByZero; only the destination is a float. That is
    // enough to make it a float division, which gives an infinity and goes on.
    code.Emit(Op::Div, {Global(floatOut), Global(minimum), Global(zero)}).Return();
    code.Install(floats);
    EXPECT_FALSE(Run(floats, "Floats").IsHalted());
    EXPECT_TRUE(std::isinf(floatOut.GetFloat()));
}

TEST_F(FaultTest, CodeThatCannotBePreparedOrRunsOffItsEndHalts)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> words;
        // A std::string and not a plain pointer, because one message is put together at run time
        // with the variable's handle.
        std::string message;
    };
    Variable& g = IntGlobal("g", 0);
    const uint32_t assignInt = MakeZelScriptInstruction(Op::AssignInt, ZelScriptOperandMode::Global);
    const uint32_t branch = MakeZelScriptInstruction(Op::Branch);
    const uint32_t call = MakeZelScriptInstruction(Op::Call);
    const uint32_t local = MakeZelScriptInstruction(Op::Zero, ZelScriptOperandMode::Local);
    const uint32_t argument = MakeZelScriptInstruction(Op::Zero, ZelScriptOperandMode::Argument);
    // A real variable's handle, used both as a valid operand and, in NoSuchFunction, as a handle
    // that exists but does not name a function.
    const auto handle = static_cast<uint32_t>(g.GetHandle());
    // Branch distances count bytes from the end of the branch instruction. In BranchIntoAnOperand
    // the branch fills bytes 0 to 7, so a distance of 4 leads to byte 12, the operand of the
    // instruction that starts at byte 8. A distance of 2 would end inside a word. The last two
    // cases pass preparation and fail while running.
    const Case cases[] = {
        {"UnknownOpcode", {77}, "Function UnknownOpcode cannot run, unknown opcode 77 at byte 0"},
        {"TruncatedRawWord", {assignInt, handle},
         "Function TruncatedRawWord cannot run, the raw word of the instruction at byte 0 lies past the end of the "
         "code"},
        {"NoSuchVariable", {assignInt, 9999, 1},
         "Function NoSuchVariable cannot run, the operand at byte 4 names no variable (handle 9999)"},
        {"NoSuchFunction", {call, handle},
         "Function NoSuchFunction cannot run, the Call at byte 0 names no function (handle " +
             std::to_string(handle) + ")"},
        {"BranchIntoAnOperand", {branch, 4, assignInt, handle, 1},
         "Function BranchIntoAnOperand cannot run, the branch at byte 0 lands at byte 12, not on an instruction"},
        {"BranchOddDistance", {branch, 2},
         "Function BranchOddDistance cannot run, the branch at byte 0 jumps 2 bytes, not a whole number of words"},
        {"LocalOutsideTheLocals", {local, 0},
         "Function LocalOutsideTheLocals cannot run, local slot 0 at byte 4 is not one of the function's 0 locals"},
        {"ArgumentOutsideTheParameters", {argument, 0},
         "Function ArgumentOutsideTheParameters cannot run, argument offset 0 at byte 4 is not one of the "
         "function's 0 parameters"},
        {"RunsOffItsEnd", {assignInt, handle, 5}, "Function RunsOffItsEnd ran past the end of its code"},
        {"Empty", {}, "Function Empty ran past the end of its code"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZelScriptFunction& main = MakeFunction(c.name);
        ZelScriptAssembler code;
        // The words are placed one by one, so the code can be cut short or malformed in ways that
        // the instruction helpers would not produce.
        for (uint32_t word : c.words)
        {
            code.Word(word);
        }
        code.Install(main);
        ZelScriptProcessor& processor = Run(main, c.name);
        EXPECT_TRUE(processor.IsHalted());
        EXPECT_NE(NewLog().find(c.message + "\r\n"), std::string::npos) << NewLog();
    }
    // RunsOffItsEnd assigns 5 before it halts, so a function that merely lacks its return runs up
    // to its last instruction.
    EXPECT_EQ(g.GetNumber(), 5);
}

// ---- replacing and releasing a running processor -------------------------------------------

TEST_F(ProcessorTest, CallFunctionReplacesTheNativesFrameInTheSameSlice)
{
    Variable& target = StringGlobal("target", "Target");
    Variable& seen = MakeGlobal("seen", VariableType::String);
    ZelScriptFunction& callFunction = MakeNative("CallFunction", &NativeCallFunction, VariableType::Undefined, 1);
    // One parameter: it reads what lies at the argument base, the name.
    ZelScriptFunction& targetFunction = MakeFunction("Target", 1);
    ZelScriptAssembler t;
    Mark(t, 2);
    t.Emit(Op::Assign, {Global(seen), Argument(0)}).Return();
    t.Install(targetFunction);
    ZelScriptAssembler code;
    Mark(code, 1);
    // Target leaves the argument on the stack when it returns, so this Pop still removes exactly
    // the one Main pushed.
    code.Emit(Op::Push, {Global(target)}).Call(callFunction).Pop(1);
    Mark(code, 3);
    code.Return();
    ZelScriptFunction& main = MakeFunction("Main");
    code.Install(main);
    ZelScriptProcessor& processor = Run(main);
    EXPECT_FALSE(processor.IsHalted()) << NewLog();
    // All three digits in a single update: Target ran at once in the place of the native, and its
    // return led back to Main after the call.
    EXPECT_EQ(Trace(), 123);
    EXPECT_STREQ(seen.GetText(), "Target");
    EXPECT_TRUE(processor.IsStopped());
}

TEST_F(ProcessorTest, ANativeThatResetsItsOwnProcessorStartsTheNewFunctionNextUpdate)
{
    Variable& other = StringGlobal("other", "Other");
    ZelScriptFunction& setMe = MakeNative("SetEntityFunction", &NativeSetMe, VariableType::Undefined, 1);
    ZelScriptFunction& otherFunction = MakeFunction("Other");
    ZelScriptAssembler o;
    Mark(o, 2);
    o.Return();
    o.Install(otherFunction);
    ZelScriptAssembler code;
    Mark(code, 1);
    // Neither the Pop nor the mark after this call may run, because Reset removes Main's frame
    // while the native is still executing.
    code.Emit(Op::Push, {Global(other)}).Call(setMe).Pop(1);
    Mark(code, 9);
    code.Return();
    // The local gives Main a slot on the value stack, so the reset happens while the stack is in
    // use.
    ZelScriptFunction& main = MakeFunction("Main", 0, {{VariableType::Int, 0}});
    code.Install(main);
    ZelScriptProcessor& processor = Run(main);
    EXPECT_FALSE(processor.IsHalted()) << NewLog();
    // Other is in place but has not run yet. A trace of 12 here would mean that it started in the
    // slice that was being abandoned, and a 9 that Main went on.
    EXPECT_EQ(Trace(), 1);
    EXPECT_EQ(processor.GetCurrentFunction(), &otherFunction);
    EXPECT_EQ(processor.GetFrameCount(), 1);
    // Main never reached its Pop, so the argument can have been removed only by Reset.
    EXPECT_EQ(processor.GetArgumentCount(), 0);
    processor.Update(nullptr, 0.1f);
    EXPECT_EQ(Trace(), 12);
    EXPECT_TRUE(processor.IsStopped());
}

TEST_F(ProcessorTest, ANativeThatReleasesItsOwnProcessorEndsTheSliceSafely)
{
    ZelScriptFunction& releaseMe = MakeNative("ReleaseEntity", &NativeReleaseMe);
    ZelScriptAssembler code;
    Mark(code, 1);
    code.Call(releaseMe);
    Mark(code, 2);
    code.Return();
    ZelScriptFunction& main = MakeFunction("Main");
    code.Install(main);
    // The reference is valid up to the end of the Update below. The checks after that go through
    // the name and through globals.
    ZelScriptProcessor& processor = MakeProcessor("Doomed");
    processor.Call(&main);
    processor.Update(nullptr, 0.1f);
    // The processor is gone now; only the container may be asked.
    EXPECT_EQ(system->GetProcessors().Get("Doomed"), nullptr);
    // The trace is a global and outlives the processor. It shows that no code ran after the native
    // asked for the release.
    EXPECT_EQ(Trace(), 1);
}

TEST_F(ProcessorTest, RunScriptFunctionRunsToTheFirstYieldOnATemporaryProcessor)
{
    ZelScriptFunction& yield = MakeNative("Yield", &NativeYield);
    ZelScriptFunction& processorName = MakeNative("ProcessorName", &NativeProcessorName, VariableType::String);
    ZelScriptFunction& runNested = MakeNative("RunNested", &NativeRunNested);
    Variable& outer = MakeGlobal("outer", VariableType::String);
    Variable& inner = MakeGlobal("inner", VariableType::String);
    Variable& sawThis = IntGlobal("sawThis", 0);

    ZelScriptFunction& nested = MakeFunction("Nested");
    ZelScriptAssembler n;
    n.Call(processorName).Emit(Op::Assign, {Global(inner), Result()}).Return();
    n.Install(nested);
    // Has to be set before the callback runs, as the RunNested native reads it in the middle of
    // that run.
    nestedCallback = &nested;

    ZelScriptFunction& callback = MakeFunction("Callback");
    ZelScriptAssembler code;
    Mark(code, 1);
    code.Call(processorName).Emit(Op::Assign, {Global(outer), Result()});
    code.Emit(Op::Assign, {Global(sawThis), Global(GlobalNamed("this"))});
    // The nested run finishes completely before this call returns. The yield then ends the outer
    // run for good, since a temporary processor gets no second update.
    code.Call(runNested).Call(yield);
    Mark(code, 2);
    code.Return();
    code.Install(callback);

    Variable& owner = IntGlobal("owner", 0);
    RunScriptFunction(&owner, &callback, 0.25f);
    // The mark after the yield is missing: what follows the first yield is dropped and not
    // postponed.
    EXPECT_EQ(Trace(), 1);
    // The outer temporary is still alive while the nested one runs, so the nested one has to take
    // the next number. Equal names would make the two clash in the container.
    EXPECT_STREQ(outer.GetText(), "_runFunction0");
    EXPECT_STREQ(inner.GetText(), "_runFunction1");
    EXPECT_EQ(sawThis.GetNumber(), owner.GetHandle());
    // Both temporaries are released by the time the outer call returns, even though the outer
    // script had not reached its end.
    EXPECT_EQ(system->GetProcessors().GetCount(), 0u);

    // The counter is back at 0: the next temporary takes the first name again.
    RunScriptFunction(nullptr, &nested, 0.25f);
    EXPECT_STREQ(inner.GetText(), "_runFunction0");
    // The built-in holds the step of the latest run. The nested run within the callback had used
    // 0.5, and the last one wrote 0.25.
    EXPECT_FLOAT_EQ(GlobalNamed("timeStep").GetFloat(), 0.25f);

    // A null function is not ignored: a temporary processor is still made, and it halts with a
    // logged error.
    RunScriptFunction(nullptr, nullptr, 0.25f);
    EXPECT_NE(NewLog().find("Error: ZelScriptProcessor _runFunction0 halted, Call of a function that does not "
                            "exist\r\n"),
              std::string::npos);
    // The pointer is a global, whereas the function it names belongs to this test, so it must not
    // be carried over to the next one.
    nestedCallback = nullptr;
}

TEST_F(ProcessorTest, ScriptTextInAHaltMessageIsNeverAFormat)
{
    Variable& message = StringGlobal("message", "%s%s%n%d");
    ZelScriptFunction& fail = MakeNative("Fail", &NativeHalt, VariableType::Undefined, 1);
    // Format characters are put into all three texts that reach the log: the function's name, the
    // processor's name and the message. A %n among them would make a printf-style call write to
    // memory if the text were taken as a format.
    ZelScriptFunction& main = MakeFunction("Main%s");
    ZelScriptAssembler code;
    code.Emit(Op::Push, {Global(message)}).Call(fail).Return();
    code.Install(main);
    Run(main, "Entity%n");
    EXPECT_EQ(NewLog(), "Error: ZelScriptProcessor Entity%n halted in function Fail, %s%s%n%d\r\n"
                        "Error:      Fail()\r\n"
                        "Error:      Main%s()\r\n");
}

TEST_F(ProcessorTest, AShortVectorArgumentHaltsInsteadOfReadingPastIt)
{
    // A plain variable counts as an array of one element, two short of what a vector needs.
    // Reading on would run into whatever lies behind it.
    Variable& scalar = FloatGlobal("scalar", 1.0f);
    ZelScriptFunction& digits = MakeNative("VectorDigits", &NativeVectorDigits, VariableType::Float, 1);
    ZelScriptFunction& main = MakeFunction("Main", 0, {{VariableType::Float, 2}, {VariableType::Float, 0}});
    ZelScriptAssembler code;
    code.Emit(Op::Push, {Global(scalar)}).Call(digits).Pop(1).Return();
    code.Install(main);
    Run(main, "Global");
    // The second case has two elements, one short of a vector, and lies on the value stack, so the
    // length check is tried for both kinds of storage.
    ZelScriptFunction& local = MakeFunction("Local", 0, {{VariableType::Float, 2}, {VariableType::Float, 0}});
    ZelScriptAssembler l;
    l.Emit(Op::Push, {Local(0)}).Call(digits).Pop(1).Return();
    l.Install(local);
    Run(local, "LocalArray");
    // Taken once after both runs. The processor names Global and LocalArray tell the two lines
    // apart. The message numbers arguments from 1, although the native asked for offset 0.
    const std::string text = NewLog();
    EXPECT_NE(text.find("Error: ZelScriptProcessor Global halted in function VectorDigits, VectorDigits: argument 1 "
                       "is not an array of 3 elements\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Error: ZelScriptProcessor LocalArray halted in function VectorDigits, VectorDigits: argument 1 "
                       "is not an array of 3 elements\r\n"),
              std::string::npos)
        << text;
}

} // namespace
} // namespace velmar
