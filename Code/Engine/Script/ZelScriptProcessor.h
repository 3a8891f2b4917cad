// ZelScriptProcessor: one script thread, run a slice per frame.
//
// A processor runs byte code (ZelScriptByteCode.h) on a stack machine with
// one comparison register. It holds the call frames, the value stack of
// local Variables (slots named ".", created on demand and reused, never
// cleared), the argument stack (references to the caller's Variables:
// arguments are passed by reference), returnValue (the result of the last
// returning callee with a result), and the wait, yield, stop and halt state.
// Every scripted entity owns one, named after the entity; it is created
// stopped, with no frame, through ZelScriptProcessorContainer.
//
// Update(owner, dt) runs one slice: nothing when halted or stopped; while a
// wait counts down (waitFrames updates, waitSeconds of time steps) only the
// counters advance; otherwise it writes the built-in globals this,
// frameCount, time and timeStep and runs instructions until the script
// stops, halts or yields. Natives run inside the slice (ZelScriptNative.h
// tells how a native reads arguments, writes its result and halts).
//
// Lifecycle: Call clears stopped and pushes a frame; Return from the last
// frame, or Stop, sets stopped; Stop leaves the frames for the next Reset.
// Halt sets halted and stopped; nothing clears halted, so a halted processor
// never runs again. Only its first halt is logged.
//
// Limits that the byte code cannot break: every local, argument and array
// index is checked (a bad one halts with a message), calls nest at most
// MaxCallDepth deep, the value and argument stacks hold at most
// MaxStackSlots entries, an int division or modulo by zero or of INT_MIN by
// -1 halts, and running past the end of a function's code halts.
//
// Main thread only; a native may create, reset, call into or release other
// processors, and (deferred to the end of its call) its own.
//
// Two ways to run the instructions, one result (ZelScriptExecution): the
// fast loop (ZelScriptProcessorFastPath.cpp) runs the prepared code's fast
// copy, with common runs of instructions fused; the reference path runs
// each instruction through its handler in the opcode table, one at a time,
// as the instruction set describes them. A test runs scripts both ways and
// compares everything they leave behind.
#pragma once

#include "Foundation/Resource.h"
#include "Foundation/ResourceManagerType.h"
#include "Foundation/String.h"
#include "Foundation/Variable.h"
#include "Foundation/VariableType.h"
#include "Foundation/Vector3.h"
#include "Script/ZelScriptByteCode.h"
#include "Script/ZelScriptCallFrame.h"
#include "Script/ZelScriptPointerStack.h"
#include "Script/ZelScriptPreparedCode.h"
#include "Script/ZelScriptSlotRegion.h"

#include <cstdarg>
#include <cstdint>

namespace velmar
{

class ZelScriptFunction;
class ZelScriptStackSlot;

enum class ZelScriptExecution
{
    Fast,      // the fast loop (the default)
    Reference, // every instruction through the opcode table's handler
};

class ZelScriptProcessor : public Resource
{
public:
    // Deeper calls halt: a runaway recursion ends the script, not the program.
    static constexpr int32_t MaxCallDepth = 4096;
    // Value-stack slots and argument-stack entries, each.
    static constexpr int32_t MaxStackSlots = 1000000;
    // With more active frames a halt logs no call trace.
    static constexpr int32_t TraceFrameLimit = 15;
    static constexpr int MessageBufferSize = 4096;

    ZelScriptProcessor();
    ~ZelScriptProcessor() override;

    // How every processor's slices run from the next Update on; for tests
    // and tools that check the fast loop against the reference. A process
    // starts with the reference when its environment has
    // QUILLON_ZELSCRIPT_EXECUTION=reference, else with the fast loop.
    static void SetExecution(ZelScriptExecution execution);
    static ZelScriptExecution GetExecution();
    // How often the fast loop of any processor has dispatched each
    // ZelScriptFastOpcode since the process started, indexed by number, in
    // a build that counts them (QUILLON_COUNT_FAST_OPCODES, the sanitized
    // test build); null in others.
    static const uint64_t* GetFastOpcodeCounts();

    // One slice. owner: the entity that owns the processor (its handle goes
    // into "this"), or null.
    void Update(const ResourceManagerType* owner, float timeStep);

    // Enters a function: pushes a frame with the function's locals; a native
    // runs at once and returns (unless it replaced its frame); compiled code
    // runs from its start in the slice that follows. A null function, a
    // function whose code cannot be prepared, one with more parameters than
    // the argument stack holds, or one past the depth or stack limits halts.
    void Call(ZelScriptFunction* function);
    // Call of the function of that name; halts naming it when there is none.
    void CallByName(const String& functionName);
    // Leaves the current function; without a frame it does nothing.
    void Return();
    // For a native: Return, keepFrame, Call (the "CallFunction" protocol).
    void ReplaceFrame(ZelScriptFunction* function);
    // The same for the function of that name; a missing one halts naming
    // it, with the native's frame still in the trace.
    void ReplaceFrame(const String& functionName);
    // Pops every frame, empties the argument stack and gives back the value
    // stack. Called by a native of this processor, it takes effect (with the
    // Call that follows) when that native returns.
    void Reset();
    // Sets stopped and logs "**** ZelScriptProcessor %s stopped ****\r\n".
    void Stop();
    // Run-time error; see the head comment. printf-style; outside text must
    // be an argument, never the format.
    void Halt(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void HaltArgs(const char* format, va_list args) __attribute__((format(printf, 2, 0)));

    // Creates or reuses the next value-stack slot: named ".", own storage of
    // the kind, the given array size; the value is left as it was.
    void PushLocal(VariableType kind, int32_t arraySize);

    // ---- the running native's frame (see ZelScriptNative.h) ----------------
    // The argument at argumentBase + offset of the current frame. Outside the
    // argument stack: halts and returns a scratch Variable.
    Variable& GetArgument(int32_t offset);
    // Parameter k (0 first) of the current function's n parameters:
    // GetArgument(k - (n - 1)).
    Variable& GetParameter(int32_t k);
    // The current frame's result (a scratch Variable without a frame).
    Variable& GetResult();

    float GetFloatArgument(int32_t offset) { return GetFloatValue(GetArgument(offset)); }
    int32_t GetIntArgument(int32_t offset) { return GetIntValue(GetArgument(offset)); }
    // A copy of the argument's text: a string's text, a number's ToString.
    String GetStringArgument(int32_t offset) { return CopyStringArgument(offset); }
    String CopyStringArgument(int32_t offset);
    // Elements 0 and 1 (z = 0) or 0 to 2 as floats; an argument with fewer
    // elements halts (GetArrayArgument) and gives zeros.
    Vector3 GetVector2Argument(int32_t offset);
    Vector3 GetVector3Argument(int32_t offset);
    // int, uint, bool: the value; float: truncated toward zero; otherwise
    // throws ZelScriptProcessorException::NotNumeric.
    int32_t RequireIntArgument(int32_t offset);
    // A string's (or undefined value's) text; a number throws
    // ZelScriptProcessorException::NotString.
    String RequireStringArgument(int32_t offset);
    // The first count elements of the array argument at offset, by the rule
    // of GetArrayElement, into elements[0 .. count - 1]: the one bounds check
    // of every native that reads or writes a fixed-size array. An argument
    // with fewer elements (a plain variable, a shorter array) halts with
    // "<function>: argument <place from 1> is not an array of <count>
    // elements" and returns false; elements is then not to be used.
    bool GetArrayArgument(int32_t offset, int32_t count, Variable** elements);
    // Element index of an array argument: a value-stack array from its
    // element 0 slot on, a global array from its element list; a scalar is
    // its own element 0. Null outside the array.
    Variable* GetArrayElement(Variable& array, int32_t index);

    // Argument stack for engine code that calls a function with arguments.
    void PushArgument(Variable& argument);
    void PopArguments(int32_t count);
    int32_t GetArgumentCount() const { return static_cast<int32_t>(arguments.size()); }

    // ---- value rules shared by the handlers and the readers ----------------
    // F: a float as is; int, uint and bool by their value; others 0.
    static float GetFloatValue(const Variable& value) { return value.GetFloat(); }
    // I: a float truncated toward zero (saturating, NaN 0); int, uint, bool
    // by their value; others 0.
    static int32_t GetIntValue(const Variable& value) { return value.GetNumber(); }
    // T: a non-zero int, uint, bool or float (NaN included); never a string.
    static bool GetTruthValue(const Variable& value);

    // ---- operand decoding for opcode handlers ------------------------------
    // Each reads at codePointer and advances it (and the frame's codeOffset)
    // past the words it consumed. A bad local or argument halts and yields a
    // scratch Variable.
    Variable* GetOperand1() { return DecodeOperand(1); }
    Variable* GetOperand2() { return DecodeOperand(2); }
    Variable* GetOperand3() { return DecodeOperand(3); }
    Variable* GetOperand4() { return DecodeOperand(4); }
    Variable* GetIndexedOperand1() { return DecodeIndexedOperand(1); }
    Variable* GetIndexedOperand3() { return DecodeIndexedOperand(3); }
    // Operand 1, operand 2 read as a float, operand 3.
    void GetBinaryOperands(Variable*& destination, float& first, Variable*& second);
    // -1, 0 or 1 by the sign of difference (0 also for a NaN).
    void SetComparisonResult(float difference);
    // Reads the word at codePointer into `instruction` and steps past it, as
    // the loop does before it dispatches; false without compiled code.
    bool FetchInstruction();
    // Runs the instruction in `instruction` as its handler does: operands at
    // codePointer. The opcode table's handlers call this.
    void ExecuteInstruction();

    // ---- state ---------------------------------------------------------------
    int32_t GetFrameCounter() const { return frameCounter; }
    float GetTotalTime() const { return totalTime; }
    int32_t GetWaitFrames() const { return waitFrames; }
    void SetWaitFrames(int32_t count) { waitFrames = count; }
    float GetWaitSeconds() const { return waitSeconds; }
    void SetWaitSeconds(float seconds) { waitSeconds = seconds; }
    bool IsYielded() const { return yielded; }
    void SetYielded(bool on) { yielded = on; }
    bool IsStopped() const { return stopped; }
    bool IsHalted() const { return halted; }
    bool GetKeepFrame() const { return keepFrame; }
    void SetKeepFrame(bool on) { keepFrame = on; }
    int32_t GetComparison() const { return comparison; }
    // The word that FetchInstruction read, for the table's handlers; the
    // instruction loop keeps its own word in a register and leaves it alone.
    uint32_t GetInstruction() const { return instruction; }
    void SetInstruction(uint32_t word) { instruction = word; }

    int32_t GetFrameIndex() const { return frameIndex; }
    int32_t GetFrameCount() const { return frameIndex + 1; }
    // Frame 0 is the outermost; null outside 0 .. frame index.
    const ZelScriptCallFrame* GetFrame(int32_t index) const;
    ZelScriptFunction* GetCurrentFunction() const { return currentFunction; }
    // Byte offset of codePointer in the current function's code.
    int32_t GetCodeOffset() const;
    int32_t GetStackTop() const { return stackTop; }
    // The slot at a value-stack index, or null past the slots made so far.
    Variable* GetStackSlot(int32_t index) const;
    int32_t GetStackSlotCount() const { return static_cast<int32_t>(valueStack.size()); }
    Variable& GetReturnValue() { return returnValue; }
    const Variable& GetReturnValue() const { return returnValue; }

    // True while a slice or one of this processor's natives runs.
    bool IsBusy() const { return runDepth > 0 || nativeDepth > 0; }
    // ZelScriptProcessorContainer: the last reference was given back while
    // busy; the processor ends its slice and is released when it is idle.
    void DeferRelease();
    bool IsReleasePending() const { return releasePending; }

    int32_t GetInstructionSize() const { return ZelScriptInstructionSize; }
    int32_t GetOperandSize() const { return ZelScriptOperandSize; }

private:
    // One instruction (its word already read, its operands at codePointer)
    // by the literal handler code: the opcode table's handlers and the
    // reference path run this, and so does the fast loop for the
    // instructions it has no code of its own for.
    void InterpretLiteral(uint32_t word);
    // The slice's instructions: the fast loop, or the opcode table's
    // handlers one by one.
    void RunFast();
    void RunFastLoop();
    void RunReference();
    // The fast loop's operand decoding, of tagged cells
    // (ZelScriptTaggedOperand); the same rules as DecodeAt and
    // DecodeIndexedAt.
    // locals and parameters are the frame's (ZelScriptCallFrame), as the
    // loop holds them.
    Variable* DirectOperand(uintptr_t tagged, char* locals, uintptr_t parameters);
    Variable* DirectIndexedOperand(const ZelScriptCell*& pc, char* locals, uintptr_t parameters,
                                   const ZelScriptCallFrame* frame);
    // The element base[index] names, for an operand with an index cell: of
    // a local array base (DirectLocalElement), or of any base.
    Variable* DirectLocalElement(uintptr_t baseCell, uintptr_t indexCell, char* locals, uintptr_t parameters,
                                 const ZelScriptCallFrame* frame);
    Variable* DirectElement(uintptr_t baseCell, uintptr_t indexCell, char* locals, uintptr_t parameters,
                            const ZelScriptCallFrame* frame);
    Variable* ElementOrFault(Variable& base, int32_t index);
    // Parts of the fast loop's instructions, on the loop's own copies of the
    // code position, frame and bases (see the fast path's source): each
    // leaves the dispatch that follows to the loop.
    void WriteBackLoopState(ZelScriptCallFrame* frame, const ZelScriptCell* pc, const ZelScriptCell* fastBase);
    bool EnterCallInLoop(ZelScriptFunction* callee, const ZelScriptCell*& pc, ZelScriptCallFrame*& frame,
                         const ZelScriptCell*& fastBase, char*& locals, uintptr_t& parameters);
    template <bool Divide>
    bool DivideDirect(const ZelScriptCell*& pc, char* locals, uintptr_t parameters, ZelScriptCallFrame* frame,
                      const ZelScriptCell* fastBase);
    template <bool Divide, bool GlobalSecond>
    bool DivideAssignTemporaryFloat(const ZelScriptCell*& pc, char* locals, uintptr_t parameters);
    // How a for loop's test and step ends: leaving the loop, or going round
    // again after an int step or another.
    enum class ForStepEnd
    {
        Left,
        Ints,
        Other
    };
    template <ZelScriptOpcodeId Branch, bool LocalCounter>
    ForStepEnd ForStep(const ZelScriptCell*& pc, char* locals, uintptr_t parameters);

    // The decoding itself, on an explicit code position and frame so that
    // the instruction loop can keep them in locals.
    Variable* DecodeAt(uint32_t word, int operand, const ZelScriptCell*& pc, ZelScriptCallFrame* frame,
                       ZelScriptStackSlot* const* slots);
    Variable* DecodeIndexedAt(uint32_t word, int operand, const ZelScriptCell*& pc, ZelScriptCallFrame* frame,
                              ZelScriptStackSlot* const* slots);
    Variable* DecodeOperand(int operand);
    Variable* DecodeIndexedOperand(int operand);
    Variable* ArgumentFault(int32_t index);
    // Number of elements that GetArrayElement can reach (a scalar has 1).
    int32_t GetArrayLength(Variable& array);
    // True when the argument stack may no longer hold each of the frame's
    // parameters: it holds at most the entries below the frame's first
    // argument (a Pop in the frame took more than the frame pushed). The
    // frames below have their arguments lower down, so while this is false
    // for the innermost frame, it is false for all.
    bool ParametersMayBeGone(const ZelScriptCallFrame* frame) const
    {
        return static_cast<int64_t>(arguments.size()) <= frame->argumentBase;
    }
    ZelScriptStackSlot* const* GetFrameSlots(const ZelScriptCallFrame* frame) const
    {
        return valueStack.data() + (frame->localBase + 1);
    }
    // The place of the frame's first slot itself (see slotRegion); the
    // frame keeps it as its locals.
    char* GetFrameLocals(const ZelScriptCallFrame* frame) const
    {
        return slotRegion.Base() + static_cast<ptrdiff_t>(frame->localBase + 1) *
                                       static_cast<ptrdiff_t>(ZelScriptSlotStride);
    }
    Variable* Fault(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void PushSlot(VariableType kind, uint32_t arraySize, uint32_t arrayBase);
    void SetUpSlot(ZelScriptStackSlot* slot, VariableType kind, uint32_t arraySize, uint32_t arrayBase);
    void SetUpSlotArray(ZelScriptStackSlot* slot, uint32_t arraySize, uint32_t arrayBase);
    void EnterSlotsTrusted(const ZelScriptFunction* function, ZelScriptCallFrame* frame);
    // Binds again the locals from index from on whose kind is neither int
    // nor float.
    void RebindOtherKinds(const ZelScriptPreparedCode& code, int32_t first, size_t from);
    // first is the callee's first slot (the stack top + 1) and epoch the
    // slot epoch, as the caller has them already.
    bool ReenterSlots(const ZelScriptFunction* function, ZelScriptCallFrame* frame, ZelScriptCallFrame* caller,
                      int32_t first, uint64_t epoch);
    void TakeSlotsAsTheyAre(const ZelScriptPreparedCode& code, ZelScriptCallFrame* caller, int32_t first);
    bool ReenterSlotsAlike(const ZelScriptFunction* function, ZelScriptCallFrame* frame, ZelScriptCallFrame* caller,
                           int32_t first, uint64_t epoch);
    void EnterFrame(ZelScriptFunction* function);
    // The frame part of EnterFrame: the next pooled frame, filled in, its
    // result made fresh; the locals are not pushed.
    ZelScriptCallFrame* PushFrame(ZelScriptFunction* function);
    ZelScriptCallFrame* PushFrameAt(ZelScriptFunction* function, ZelScriptCallFrame* below, int32_t depth, int32_t top,
                                    int32_t argumentCount);
    // True when the processor was released and deleted: touch nothing more.
    bool RunNative(ZelScriptFunction* function);
    void ApplyPendingReplacement();
    void ResetNow();
    // True when the processor was released and deleted: touch nothing more.
    bool FinishReleaseIfIdle();
    void ReadVectorArgument(int32_t offset, int32_t count, float* out);

    int32_t frameCounter = 0;
    float totalTime = 0.0f;
    int32_t waitFrames = 0;
    float waitSeconds = 0.0f;

    Variable* thisVariable = nullptr;
    Variable* frameCountVariable = nullptr;
    Variable* timeVariable = nullptr;
    Variable* timeStepVariable = nullptr;

    // Pooled, owned here: entries 0 .. frameIndex are active, the rest wait
    // for reuse.
    ZelScriptPointerStack<ZelScriptCallFrame> frames;
    int32_t frameIndex = -1;
    ZelScriptCallFrame* currentFrame = nullptr;
    ZelScriptFunction* currentFunction = nullptr;
    const ZelScriptCell* codeBase = nullptr;
    const ZelScriptCell* codePointer = nullptr;

    // The slots themselves, side by side (ZelScriptSlotRegion); valueStack
    // holds a pointer to each, in the same order.
    ZelScriptSlotRegion slotRegion{static_cast<size_t>(MaxStackSlots)};
    ZelScriptPointerStack<ZelScriptStackSlot> valueStack;
    int32_t stackTop = -1;
    // Slot trust (EnterSlotsTrusted): true only while the fast loop's own
    // instructions run; the epoch moves on whenever anything else may have
    // touched a slot (the loop starts or ends, a native returns).
    bool trustSlots = false;
    // Set when the fast loop left a slice for the reference path to finish
    // (ParametersMayBeGone): the loop reads parameters without a test.
    bool leftForReference = false;
    uint64_t slotEpoch = 1;
    // The last stamp given to a frame's slot setup (ZelScriptCallFrame).
    uint64_t slotStamp = 0;
    Variable returnValue;
    ZelScriptPointerStack<Variable> arguments;

    uint32_t instruction = 0;
    int32_t comparison = 0;
    bool stopped = true;
    bool yielded = false;
    bool halted = false;
    bool keepFrame = false;

    int32_t runDepth = 0;
    int32_t nativeDepth = 0;
    bool resetPending = false;
    // The fast loop enters a call itself only from a depth below this:
    // MaxCallDepth - 1, or -1 (from none) while a reset waits
    // (resetPending), so that one test of a call covers both.
    int32_t fastCallDepthLimit = MaxCallDepth - 1;
    bool callPending = false;
    ZelScriptFunction* pendingFunction = nullptr;
    bool releasePending = false;

    // What a faulty operand yields after the halt, so the handler can finish.
    Variable scratch;
};

} // namespace velmar
