// ZelScriptProcessor: the slice, calls and returns, halting, and the
// literal handlers of the instructions. See ZelScriptProcessor.h; the fast
// loop is ZelScriptProcessorFastPath.cpp.
//
// Value rules of the instructions (d operand 1, a operand 2, b operand 3):
//   F(x)  float value: a float as is; int, uint and bool by their value
//   I(x)  int value: a float truncated toward zero (NaN 0, saturating);
//         int, uint, bool by their value
//   T(x)  truth: a non-zero int, uint, bool or float (NaN is true); a string
//         or undefined value is false
//   store int v / store float v: SetInt / SetFloat with d's own kind, so the
//         value is converted to d's kind; a constant d keeps its value
// The arithmetic opcodes take the int form when d is of the int kind and the
// float form (which gives d the float kind) otherwise. Int arithmetic wraps
// in 32 bits; an int division or modulo by zero, or of INT_MIN by -1, halts.
// Comparisons widen both floats to double and add or subtract 1e-6 there.
//
// InterpretLiteral is each instruction as those rules read, one at a time,
// on the stored code: the opcode table's handlers and the reference path
// run it, and the fast loop for the instructions it has no code of its own
// for. It keeps the code position in a local and writes it back into the
// frame before anything else can look at it (a call, a return) and when
// the instruction is done, so the frame's codeOffset is always exact.
#include "Script/ZelScriptProcessor.h"

#include "Foundation/LogFile.h"
#include "Foundation/VariableContainer.h"
#include "Foundation/ZelScriptProcessorException.h"
#include "Script/ZelScriptArithmetic.h"
#include "Script/ZelScriptFunction.h"
#include "Script/ZelScriptFunctionContainer.h"
#include "Script/ZelScriptNative.h"
#include "Script/ZelScriptProcessorContainer.h"
#include "Script/ZelScriptStackSlot.h"
#include "Script/ZelScriptSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace velmar
{

namespace
{

using ZelScriptArithmetic::Epsilon;
using ZelScriptArithmetic::WrapAdd;
using ZelScriptArithmetic::WrapMul;
using ZelScriptArithmetic::WrapSub;

constexpr uint32_t MaxVariableArraySize = 0xFFFFu;

bool IsNumericKind(VariableType kind)
{
    return kind == VariableType::Int || kind == VariableType::Uint || kind == VariableType::Bool ||
           kind == VariableType::Float;
}

bool LogIsOn()
{
    const LogFile* log = LogFile::GetInstance();
    return log != nullptr && log->IsEnabled();
}

// The reference path can be chosen for a whole process from outside, so that
// the test suites and the headless runner can be run through it unchanged:
// QUILLON_ZELSCRIPT_EXECUTION=reference.
ZelScriptExecution InitialExecution()
{
    const char* chosen = std::getenv("QUILLON_ZELSCRIPT_EXECUTION");
    return chosen != nullptr && std::strcmp(chosen, "reference") == 0 ? ZelScriptExecution::Reference
                                                                        : ZelScriptExecution::Fast;
}

ZelScriptExecution execution = InitialExecution();

} // namespace

void ZelScriptProcessor::SetExecution(ZelScriptExecution path)
{
    execution = path;
}

ZelScriptExecution ZelScriptProcessor::GetExecution()
{
    return execution;
}

ZelScriptProcessor::ZelScriptProcessor() : Resource(ResourceType::ZelScriptProcessor)
{
    if (VariableContainer* globals = VariableContainer::GetInstance())
    {
        thisVariable = globals->Get("this");
        frameCountVariable = globals->Get("frameCount");
        timeVariable = globals->Get("time");
        timeStepVariable = globals->Get("timeStep");
    }
    // Plain Variables of our own: their stores need no change hook.
    returnValue.SetQuiet();
    scratch.SetQuiet();
    returnValue.SetInt(VariableType::Int, 0);
    // All the room the argument stack may ever have, at once: its entries
    // then never move, which the frames' parameters rely on. Memory is
    // taken only as far as entries are written.
    arguments.reserve(MaxStackSlots);
}

ZelScriptProcessor::~ZelScriptProcessor()
{
    // The slots go with slotRegion.
    valueStack.clear();
    for (ZelScriptCallFrame* frame : frames)
    {
        delete frame;
    }
    frames.clear();
    arguments.clear();
}

// ---- values -------------------------------------------------------------------

bool ZelScriptProcessor::GetTruthValue(const Variable& value)
{
    return IsNumericKind(value.GetKind()) && value.GetBool();
}

void ZelScriptProcessor::SetComparisonResult(float difference)
{
    // Nothing is traced here: the trace sink of the original design threw
    // the line away, and formatting it would cost every comparison.
    comparison = difference < 0.0f ? -1 : (difference > 0.0f ? 1 : 0);
}

// ---- the slice ------------------------------------------------------------------

void ZelScriptProcessor::Update(const ResourceManagerType* owner, float timeStep)
{
    if (halted || stopped || currentFunction == nullptr)
    {
        return;
    }
    // A native of this processor that updates it again is ignored: the
    // slice it would start is the one already running.
    if (IsBusy() || currentFunction->IsNative())
    {
        return;
    }
    if (timeStepVariable != nullptr)
    {
        timeStepVariable->SetFloat(VariableType::Float, timeStep);
    }
    if (waitFrames > 0)
    {
        --waitFrames;
    }
    if (waitSeconds > 0.0f)
    {
        waitSeconds -= timeStep;
    }
    if (waitFrames > 0 || waitSeconds > 0.0f)
    {
        ++frameCounter;
        totalTime += timeStep;
        return;
    }
    if (owner != nullptr && thisVariable != nullptr)
    {
        thisVariable->SetInt(VariableType::Int, owner->GetHandle());
    }
    if (frameCountVariable != nullptr)
    {
        frameCountVariable->SetInt(VariableType::Int, frameCounter);
    }
    if (timeVariable != nullptr)
    {
        timeVariable->SetFloat(VariableType::Float, totalTime);
    }
    yielded = false;

    ++runDepth;
    if (execution == ZelScriptExecution::Reference)
    {
        RunReference();
    }
    else
    {
        RunFast();
    }
    --runDepth;

    ++frameCounter;
    totalTime += timeStep;
    FinishReleaseIfIdle();
}

// ---- calls ----------------------------------------------------------------------

void ZelScriptProcessor::Call(ZelScriptFunction* function)
{
    if (function == nullptr)
    {
        Halt("Call of a function that does not exist");
        return;
    }
    if (resetPending)
    {
        // A native of this processor reset it: the call waits for the native
        // to return, so the native's own frame is not popped on top of it.
        callPending = true;
        pendingFunction = function;
        return;
    }
    if (!function->IsNative() && !function->IsPrepared())
    {
        String error;
        if (!function->Prepare(error))
        {
            Halt("Function %s cannot run, %s", function->GetName().GetText(), error.GetText());
            return;
        }
    }
    const int32_t parameters = function->GetParameterCount();
    if (parameters > GetArgumentCount())
    {
        Halt("Function %s takes %d arguments but the argument stack holds %d", function->GetName().GetText(),
             static_cast<int>(parameters), static_cast<int>(GetArgumentCount()));
        return;
    }
    if (frameIndex + 1 >= MaxCallDepth)
    {
        Halt("Call of %s is deeper than %d calls", function->GetName().GetText(), static_cast<int>(MaxCallDepth));
        return;
    }
    if (static_cast<int64_t>(stackTop) + 1 + function->GetLocalCount() > MaxStackSlots)
    {
        Halt("Call of %s needs more than %d value-stack slots", function->GetName().GetText(),
             static_cast<int>(MaxStackSlots));
        return;
    }

    stopped = false;
    if (function->IsNative() && function->GetLocalCount() == 0)
    {
        // No slots to set up (the value stack already holds stackTop + 1
        // slots, so there is nothing to reserve either): the frame is all
        // that EnterFrame would do.
        currentFrame = PushFrame(function);
        currentFunction = function;
    }
    else
    {
        EnterFrame(function);
    }
    if (frameIndex == 0)
    {
        comparison = 0;
    }
    if (function->IsNative())
    {
        RunNative(function);
        return;
    }
    codeBase = function->GetPreparedCode().GetCells();
    codePointer = codeBase;
}

void ZelScriptProcessor::CallByName(const String& functionName)
{
    ZelScriptFunctionContainer* functions = ZelScriptFunctionContainer::GetInstance();
    ZelScriptFunction* function = functions != nullptr ? functions->Find(functionName) : nullptr;
    if (function == nullptr)
    {
        Halt("Function %s does not exist", functionName.GetText());
        return;
    }
    Call(function);
}

void ZelScriptProcessor::EnterFrame(ZelScriptFunction* function)
{
    ZelScriptCallFrame* frame = PushFrame(function);
    const std::vector<VariableType>& kinds = function->GetLocalKinds();
    const std::vector<int32_t>& sizes = function->GetLocalSizes();
    const size_t count = kinds.size();
    if (valueStack.capacity() < static_cast<size_t>(stackTop + 1) + count)
    {
        valueStack.reserve(static_cast<size_t>(stackTop + 1) + count);
    }
    if (trustSlots && !function->IsNative())
    {
        EnterSlotsTrusted(function, frame);
        currentFrame = frame;
        currentFunction = function;
        return;
    }
    size_t i = 0;
    while (i < count)
    {
        const int32_t size = sizes[i];
        if (size <= 0)
        {
            PushSlot(kinds[i], 0, 0);
            ++i;
            continue;
        }
        // An array run: this slot and the next size - 1 share its size and
        // the stack index of its first slot.
        const uint32_t base = static_cast<uint32_t>(stackTop + 1);
        for (int32_t j = 0; j < size && i < count; ++j, ++i)
        {
            PushSlot(kinds[i], static_cast<uint32_t>(size), base);
        }
    }

    currentFrame = frame;
    currentFunction = function;
}


void ZelScriptProcessor::PushLocal(VariableType kind, int32_t arraySize)
{
    if (static_cast<int64_t>(stackTop) + 1 >= MaxStackSlots)
    {
        Halt("The value stack is full (%d slots)", static_cast<int>(MaxStackSlots));
        return;
    }
    PushSlot(kind, arraySize > 0 ? static_cast<uint32_t>(arraySize) : 0, static_cast<uint32_t>(stackTop + 1));
}

// The slots of a compiled function's call while only the fast loop's own
// instructions have run since the slot epoch began (trustSlots). Those
// instructions change a slot's kind and value and nothing else, and no
// kind but the int and float kinds' own: an int destination of arithmetic
// stays int, any other becomes float, every other store keeps the
// destination's kind. So a slot already set up in this epoch for a local
// of the same kind and array run (of this function or another) is as
// PushLocal would leave it once its kind is bound again, and an int or
// float one already has its kind.
//
// The frame at each depth records the set-ups done there (its latest and
// the one before). When the same function's call comes to the same first
// slot, in the same epoch, on top of a frame below with the same stamp, no
// other call can have set up any of its slots since the record was made,
// but the one call recorded after it at this depth, and only that call's
// share of the slots: any other call would have been at this depth too (and
// recorded), or below it (the frame below would have a new stamp: every
// set-up there gives one, a record brought back included), or
// above it (and entering a call above a frame forgets that frame's
// previous record). A record's slots are then as they were left, but for
// the kinds of other locals, which are bound again. Every other slot is
// looked at one by one: one set up in this epoch needs its kind and array
// run, any other the whole set-up.
void ZelScriptProcessor::EnterSlotsTrusted(const ZelScriptFunction* function, ZelScriptCallFrame* frame)
{
    const ZelScriptPreparedCode& code = function->GetPreparedCode();
    const std::vector<ZelScriptSlotLayout>& layout = code.GetSlotLayout();
    const size_t count = layout.size();
    const int32_t first = stackTop + 1;
    const uint64_t epoch = slotEpoch;
    ZelScriptCallFrame* below = frame->below;
    const uint64_t parentStamp = below != nullptr ? below->LatestSlots().stamp : 0;
    if (below != nullptr)
    {
        below->PreviousSlots().function = nullptr;
    }
    if (frame->LatestSlots().Matches(function, first, epoch, parentStamp))
    {
        RebindOtherKinds(code, first, 0);
        stackTop += static_cast<int32_t>(count);
        return;
    }

    while (valueStack.size() < static_cast<size_t>(first) + count)
    {
        valueStack.push_back(slotRegion.Make(this));
    }
    const bool revived = frame->PreviousSlots().Matches(function, first, epoch, parentStamp);
    const size_t lookAt =
        revived ? std::min(count, static_cast<size_t>(std::max(frame->previousSlotsTaken, 0))) : count;
    ZelScriptStackSlot* const* stack = valueStack.data() + first;
    const ZelScriptSlotLayout* entries = layout.data();
    for (size_t i = 0; i < lookAt; ++i)
    {
        ZelScriptStackSlot* slot = stack[i];
        const ZelScriptSlotLayout* entry = entries + i;
        const uint32_t runBase = entry->arraySize != 0 ? static_cast<uint32_t>(first) + entry->runStart : 0;
        if (slot->IsSetUpIn(epoch))
        {
            if (slot->IsSetUpFor(entry->kind, entry->arraySize, runBase, epoch))
            {
                if (entry->kind != VariableType::Int && entry->kind != VariableType::Float)
                {
                    slot->BindOwn(entry->kind);
                }
                continue;
            }
            // Set up for another local in this epoch: name, constant flag
            // and own storage are as a set-up leaves them; kind and array
            // run are this local's to give.
            slot->BindOwn(entry->kind);
            if (!slot->HasSlotArray(entry->arraySize, runBase))
            {
                SetUpSlotArray(slot, entry->arraySize, runBase);
            }
            slot->SetSetUpFor(entry->kind, entry->arraySize, runBase, epoch);
            continue;
        }
        SetUpSlot(slot, entry->kind, entry->arraySize, runBase);
        slot->SetSetUpFor(entry->kind, entry->arraySize, runBase, epoch);
    }
    stackTop += static_cast<int32_t>(count);
    if (revived)
    {
        // The recorded call's slots past the ones looked at are its own still.
        RebindOtherKinds(code, first, lookAt);
        frame->SwapSlotRecords();
        // The call in between may have set up slots past this call's own,
        // which calls above this one had: a new stamp makes their records
        // fail.
        frame->LatestSlots().stamp = ++slotStamp;
        frame->previousSlotsTaken = static_cast<int32_t>(lookAt);
        return;
    }
    frame->PreviousSlots() = frame->LatestSlots();
    frame->previousSlotsTaken = static_cast<int32_t>(count);
    frame->LatestSlots() = ZelScriptSlotRecord{function, first, epoch, parentStamp, ++slotStamp};
}

void ZelScriptProcessor::RebindOtherKinds(const ZelScriptPreparedCode& code, int32_t first, size_t from)
{
    ZelScriptStackSlot* const* stack = valueStack.data() + first;
    const ZelScriptSlotLayout* layout = code.GetSlotLayout().data();
    for (const uint32_t local : code.GetOtherKindLocals())
    {
        if (local >= from)
        {
            stack[local]->BindOwn(layout[local].kind);
        }
    }
}

inline void ZelScriptProcessor::PushSlot(VariableType kind, uint32_t arraySize, uint32_t arrayBase)
{
    ++stackTop;
    const size_t index = static_cast<size_t>(stackTop);
    if (index == valueStack.size())
    {
        valueStack.push_back(slotRegion.Make(this));
    }
    SetUpSlot(valueStack[index], kind, arraySize, arrayBase);
}

inline void ZelScriptProcessor::SetUpSlot(ZelScriptStackSlot* slot, VariableType kind, uint32_t arraySize,
                                          uint32_t arrayBase)
{
    const String& slotName = slot->GetName();
    if (slotName.Length() != 1 || slotName[0] != '.')
    {
        slot->SetName(".");
    }
    if (slot->IsConstant())
    {
        slot->SetConstant(false);
    }
    // Own storage of the kind; the value the previous occupant left stays.
    slot->Bind(kind, nullptr);
    SetUpSlotArray(slot, arraySize, arrayBase);
}

void ZelScriptProcessor::SetUpSlotArray(ZelScriptStackSlot* slot, uint32_t arraySize, uint32_t arrayBase)
{
    if (slot->GetSlotArraySize() != arraySize || slot->GetSlotArrayBase() != arrayBase)
    {
        slot->SetSlotArray(arraySize, arrayBase);
    }
    const uint16_t shownSize = static_cast<uint16_t>(arraySize < MaxVariableArraySize ? arraySize : MaxVariableArraySize);
    if (slot->GetArraySize() != shownSize || slot->IsArrayHead())
    {
        slot->SetArray(shownSize, nullptr, 0);
    }
}

bool ZelScriptProcessor::RunNative(ZelScriptFunction* function)
{
    // A native may do anything to any slot it can reach: the slots set up
    // so far are not to be trusted after it (see EnterSlotsTrusted).
    const bool trusted = trustSlots;
    trustSlots = false;
    ++nativeDepth;
    // Whatever a native throws ends the script, never the program.
    CallNativeGuarded(*this, function->GetNativeHandler());
    --nativeDepth;
    ++slotEpoch;
    if (resetPending && nativeDepth == 0)
    {
        keepFrame = false;
        ApplyPendingReplacement();
    }
    else
    {
        if (!keepFrame)
        {
            Return();
        }
        keepFrame = false;
    }
    trustSlots = trusted;
    return FinishReleaseIfIdle();
}

void ZelScriptProcessor::Return()
{
    if (frameIndex < 0)
    {
        return;
    }
    ZelScriptCallFrame* frame = currentFrame;
    ZelScriptFunction* function = frame->function;
    // The locals this frame pushed are given back (the slots stay for reuse).
    stackTop = frame->localBase;
    if (function->HasResult())
    {
        returnValue.CopyFrom(frame->result);
    }
    --frameIndex;
    if (frameIndex >= 0)
    {
        currentFrame = frames[static_cast<size_t>(frameIndex)];
        currentFunction = currentFrame->function;
        codeBase = currentFunction->IsNative() ? nullptr : currentFunction->GetPreparedCode().GetCells();
        codePointer = codeBase != nullptr ? codeBase + currentFrame->codeOffset / ZelScriptOperandSize : nullptr;
    }
    else
    {
        currentFrame = nullptr;
        currentFunction = nullptr;
        codeBase = nullptr;
        codePointer = nullptr;
        stopped = true;
    }
}

void ZelScriptProcessor::ReplaceFrame(ZelScriptFunction* function)
{
    Return();
    keepFrame = true;
    Call(function);
}

void ZelScriptProcessor::ReplaceFrame(const String& functionName)
{
    ZelScriptFunctionContainer* functions = ZelScriptFunctionContainer::GetInstance();
    ZelScriptFunction* function = functions != nullptr ? functions->Find(functionName) : nullptr;
    if (function == nullptr)
    {
        Halt("Function %s does not exist", functionName.GetText());
        return;
    }
    ReplaceFrame(function);
}

void ZelScriptProcessor::Reset()
{
    if (nativeDepth > 0)
    {
        resetPending = true;
        fastCallDepthLimit = -1;
        callPending = false;
        pendingFunction = nullptr;
        return;
    }
    ResetNow();
}

void ZelScriptProcessor::ResetNow()
{
    frameIndex = -1;
    currentFrame = nullptr;
    currentFunction = nullptr;
    codeBase = nullptr;
    codePointer = nullptr;
    // The slots of the dropped frames are given back, and the argument stack
    // no longer refers to Variables that may not outlive it.
    stackTop = -1;
    arguments.clear();
}

void ZelScriptProcessor::ApplyPendingReplacement()
{
    resetPending = false;
    fastCallDepthLimit = MaxCallDepth - 1;
    ResetNow();
    if (callPending)
    {
        callPending = false;
        ZelScriptFunction* function = pendingFunction;
        pendingFunction = nullptr;
        Call(function);
    }
    // The new function starts with the next update, as it does for any
    // other processor that a native resets; two scripts that switch each
    // other back and forth cannot then lock up a frame.
    yielded = true;
}

void ZelScriptProcessor::DeferRelease()
{
    releasePending = true;
    // The owner is gone: nothing more of the script runs.
    stopped = true;
}

bool ZelScriptProcessor::FinishReleaseIfIdle()
{
    if (!releasePending || IsBusy())
    {
        return false;
    }
    ZelScriptProcessorContainer* container = ZelScriptProcessorContainer::GetInstance();
    if (container == nullptr)
    {
        return false;
    }
    container->CompleteRelease(this);
    return true;
}

// ---- stop and halt ---------------------------------------------------------------

void ZelScriptProcessor::Stop()
{
    stopped = true;
    LogLine("**** ZelScriptProcessor %s stopped ****\r\n", GetName().GetText());
}

void ZelScriptProcessor::Halt(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    HaltArgs(format, args);
    va_end(args);
}

void ZelScriptProcessor::HaltArgs(const char* format, va_list args)
{
    if (halted)
    {
        return;
    }
    halted = true;
    stopped = true;
    if (ZelScriptSystem* system = ZelScriptSystem::GetInstance())
    {
        system->SetError(true);
    }
    if (!LogIsOn())
    {
        return;
    }
    char message[MessageBufferSize];
    std::vsnprintf(message, sizeof(message), format, args);
    if (frameIndex < 0 || currentFunction == nullptr)
    {
        LogLine("Error: ZelScriptProcessor %s halted, %s\r\n", GetName().GetText(), message);
        return;
    }
    LogLine("Error: ZelScriptProcessor %s halted in function %s, %s\r\n", GetName().GetText(),
            currentFunction->GetName().GetText(), message);
    if (frameIndex + 1 <= TraceFrameLimit)
    {
        for (int32_t i = frameIndex; i >= 0; --i)
        {
            LogLine("Error:      %s()\r\n", frames[static_cast<size_t>(i)]->function->GetName().GetText());
        }
    }
}

Variable* ZelScriptProcessor::Fault(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    HaltArgs(format, args);
    va_end(args);
    return &scratch;
}

Variable* ZelScriptProcessor::ArgumentFault(int32_t index)
{
    return Fault("Argument %d is outside the argument stack of %d entries", static_cast<int>(index),
                 static_cast<int>(GetArgumentCount()));
}

// ---- operands -----------------------------------------------------------------------

inline Variable* ZelScriptProcessor::DecodeAt(uint32_t word, int operand, const ZelScriptCell*& pc,
                                              ZelScriptCallFrame* frame, ZelScriptStackSlot* const* slots)
{
    switch (GetZelScriptOperandMode(word, operand))
    {
    case ZelScriptOperandMode::Local:
    {
        // Checked against the function's locals when the code was prepared.
        Variable* value = slots[pc->value];
        ++pc;
        return value;
    }
    case ZelScriptOperandMode::Global:
    {
        Variable* value = pc->variable;
        ++pc;
        return value;
    }
    case ZelScriptOperandMode::Argument:
    {
        // The argument stack can shrink under a frame (Pop), so this one is
        // checked each time.
        const int32_t index = frame->argumentBase + pc->value;
        ++pc;
        if (static_cast<uint32_t>(index) >= arguments.size())
        {
            return ArgumentFault(index);
        }
        return arguments[static_cast<size_t>(index)];
    }
    case ZelScriptOperandMode::Result:
        break;
    }
    return operand == 1 ? &frame->result : &returnValue;
}

Variable* ZelScriptProcessor::DecodeIndexedAt(uint32_t word, int operand, const ZelScriptCell*& pc,
                                              ZelScriptCallFrame* frame, ZelScriptStackSlot* const* slots)
{
    const ZelScriptOperandMode baseMode = GetZelScriptOperandMode(word, operand);
    if (baseMode == ZelScriptOperandMode::Result)
    {
        return operand == 1 ? &frame->result : &returnValue;
    }
    int32_t baseSlot = -1;
    if (baseMode == ZelScriptOperandMode::Local)
    {
        baseSlot = frame->localBase + 1 + pc->value;
    }
    // Decoding goes on after a fault, so that the words that follow are
    // still read as what they are.
    Variable* base = DecodeAt(word, operand, pc, frame, slots);
    if (GetZelScriptOperandMode(word, operand + 1) == ZelScriptOperandMode::Local &&
        pc->value == ZelScriptNoIndexWord)
    {
        ++pc;
        return base;
    }
    // A float subscript counts by its value truncated, not by its bits.
    const int32_t index = GetIntValue(*DecodeAt(word, operand + 1, pc, frame, slots));

    if (baseSlot >= 0)
    {
        // A local array: consecutive slots from the base on, inside its run.
        const ZelScriptStackSlot* slot = valueStack[static_cast<size_t>(baseSlot)];
        const uint32_t size = slot->GetSlotArraySize();
        const int64_t reach = size == 0 ? 1
                                        : static_cast<int64_t>(slot->GetSlotArrayBase()) + size -
                                              static_cast<int64_t>(baseSlot);
        if (index < 0 || index >= reach)
        {
            return Fault("Index %d is outside an array of %d elements", static_cast<int>(index),
                         static_cast<int>(size == 0 ? 1 : size));
        }
        return valueStack[static_cast<size_t>(baseSlot + index)];
    }
    Variable* element = GetArrayElement(*base, index);
    if (element == nullptr)
    {
        return Fault("Index %d is outside an array of %d elements", static_cast<int>(index),
                     static_cast<int>(GetArrayLength(*base)));
    }
    return element;
}

Variable* ZelScriptProcessor::DecodeOperand(int operand)
{
    if (currentFrame == nullptr || codePointer == nullptr)
    {
        return Fault("No compiled function is running");
    }
    const ZelScriptCell* pc = codePointer;
    Variable* value = DecodeAt(instruction, operand, pc, currentFrame, GetFrameSlots(currentFrame));
    codePointer = pc;
    currentFrame->codeOffset = static_cast<int32_t>(pc - codeBase) * ZelScriptOperandSize;
    return value;
}

Variable* ZelScriptProcessor::DecodeIndexedOperand(int operand)
{
    if (currentFrame == nullptr || codePointer == nullptr)
    {
        return Fault("No compiled function is running");
    }
    const ZelScriptCell* pc = codePointer;
    Variable* value = DecodeIndexedAt(instruction, operand, pc, currentFrame, GetFrameSlots(currentFrame));
    codePointer = pc;
    currentFrame->codeOffset = static_cast<int32_t>(pc - codeBase) * ZelScriptOperandSize;
    return value;
}

void ZelScriptProcessor::GetBinaryOperands(Variable*& destination, float& first, Variable*& second)
{
    destination = GetOperand1();
    first = GetFloatValue(*GetOperand2());
    second = GetOperand3();
}

// ---- the instruction loop ------------------------------------------------------------

bool ZelScriptProcessor::FetchInstruction()
{
    if (currentFrame == nullptr || codeBase == nullptr || codePointer == nullptr)
    {
        return false;
    }
    instruction = codePointer->word;
    ++codePointer;
    currentFrame->codeOffset = static_cast<int32_t>(codePointer - codeBase) * ZelScriptOperandSize;
    return true;
}

void ZelScriptProcessor::ExecuteInstruction()
{
    if (currentFrame == nullptr || codeBase == nullptr)
    {
        Halt("No compiled function is running");
        return;
    }
    ++runDepth;
    InterpretLiteral(instruction);
    --runDepth;
    FinishReleaseIfIdle();
}

void ZelScriptProcessor::RunReference()
{
    // The instruction set's own loop: read the word, step past it, call the
    // table's handler for its opcode, until the script stops or yields.
    ZelScriptSystem* system = ZelScriptSystem::GetInstance();
    ZelScriptOpcodeTable* table = system != nullptr ? &system->GetOpcodeTable() : nullptr;
    while (!stopped && !yielded)
    {
        if (!FetchInstruction())
        {
            Halt("No compiled function is running");
            return;
        }
        const ZelScriptOpcode* opcode = table != nullptr ? table->Get(static_cast<int32_t>(instruction & 0xFFFFu)) : nullptr;
        if (opcode != nullptr && opcode->handler != nullptr)
        {
            opcode->handler(*this);
        }
        else
        {
            // The word after the end of a function (or no table at all).
            InterpretLiteral(instruction);
        }
    }
}

// One instruction by the literal handler code: the instruction word is
// given, its operands are at codePointer. This is the reference that the
// fast loop is tested against, so it stays the plain reading of each
// instruction's rules.
void ZelScriptProcessor::InterpretLiteral(uint32_t word)
{
    const ZelScriptCell* pc = codePointer;
    ZelScriptCallFrame* frame = currentFrame;
    ZelScriptStackSlot* const* slots = GetFrameSlots(frame);

#define ZS_OPERAND(n) DecodeAt(word, n, pc, frame, slots)

    switch (static_cast<ZelScriptOpcodeId>(word & 0xFFFFu))
    {
    case ZelScriptOpcodeId::Push:
    {
        Variable* a = ZS_OPERAND(1);
        if (!arguments.PushCapped(a, MaxStackSlots))
        {
            Halt("The argument stack is full (%d entries)", static_cast<int>(MaxStackSlots));
        }
        break;
    }
    case ZelScriptOpcodeId::Pop:
    {
        const int32_t count = pc->value;
        ++pc;
        const size_t removed = count > 0 ? static_cast<size_t>(count) : 0;
        arguments.resize(removed < arguments.size() ? arguments.size() - removed : 0);
        break;
    }
    case ZelScriptOpcodeId::Assign:
    {
        Variable* d = ZS_OPERAND(1);
        Variable* a = ZS_OPERAND(2);
        d->Assign(d->GetKind(), *a);
        break;
    }
    case ZelScriptOpcodeId::AssignInt:
    {
        Variable* d = ZS_OPERAND(1);
        const int32_t value = pc->value;
        ++pc;
        d->SetInt(d->GetKind(), value);
        break;
    }
    case ZelScriptOpcodeId::AssignFloat:
    {
        Variable* d = ZS_OPERAND(1);
        const float value = pc->number;
        ++pc;
        d->SetFloat(d->GetKind(), value);
        break;
    }
    case ZelScriptOpcodeId::AssignString:
    {
        Variable* d = ZS_OPERAND(1);
        const String* text = pc->text;
        pc += static_cast<size_t>(ZelScriptInlineTextSize(static_cast<int32_t>(text->Length()))) /
              static_cast<size_t>(ZelScriptOperandSize);
        d->SetText(d->GetKind(), text->GetText());
        break;
    }
    case ZelScriptOpcodeId::AssignComparison:
    {
        Variable* d = ZS_OPERAND(1);
        d->SetInt(d->GetKind(), comparison);
        break;
    }
    case ZelScriptOpcodeId::AssignIndexed:
    {
        Variable* d = DecodeIndexedAt(word, 1, pc, frame, slots);
        Variable* a = DecodeIndexedAt(word, 3, pc, frame, slots);
        d->Assign(d->GetKind(), *a);
        break;
    }
    case ZelScriptOpcodeId::Call:
    {
        ZelScriptFunction* callee = pc->function;
        ++pc;
        // Behind the Call word before entering: the callee returns here.
        codePointer = pc;
        frame->codeOffset = static_cast<int32_t>(pc - codeBase) * ZelScriptOperandSize;
        Call(callee);
        return;
    }
    case ZelScriptOpcodeId::Return:
    {
        codePointer = pc;
        frame->codeOffset = static_cast<int32_t>(pc - codeBase) * ZelScriptOperandSize;
        Return();
        return;
    }
    case ZelScriptOpcodeId::Negate:
    {
        Variable* d = ZS_OPERAND(1);
        Variable* a = ZS_OPERAND(2);
        d->SetFloat(d->GetKind(), -GetFloatValue(*a));
        break;
    }
    case ZelScriptOpcodeId::Add:
    {
        Variable* d = ZS_OPERAND(1);
        Variable* a = ZS_OPERAND(2);
        Variable* b = ZS_OPERAND(3);
        if (d->GetKind() == VariableType::Int)
            d->SetInt(VariableType::Int, WrapAdd(GetIntValue(*a), GetIntValue(*b)));
        else
            d->SetFloat(VariableType::Float, GetFloatValue(*a) + GetFloatValue(*b));
        break;
    }
    case ZelScriptOpcodeId::Sub:
    {
        Variable* d = ZS_OPERAND(1);
        Variable* a = ZS_OPERAND(2);
        Variable* b = ZS_OPERAND(3);
        if (d->GetKind() == VariableType::Int)
            d->SetInt(VariableType::Int, WrapSub(GetIntValue(*a), GetIntValue(*b)));
        else
            d->SetFloat(VariableType::Float, GetFloatValue(*a) - GetFloatValue(*b));
        break;
    }
    case ZelScriptOpcodeId::Mul:
    {
        Variable* d = ZS_OPERAND(1);
        Variable* a = ZS_OPERAND(2);
        Variable* b = ZS_OPERAND(3);
        if (d->GetKind() == VariableType::Int)
            d->SetInt(VariableType::Int, WrapMul(GetIntValue(*a), GetIntValue(*b)));
        else
            d->SetFloat(VariableType::Float, GetFloatValue(*a) * GetFloatValue(*b));
        break;
    }
    case ZelScriptOpcodeId::Div:
    case ZelScriptOpcodeId::Mod:
    {
        const bool divide = static_cast<ZelScriptOpcodeId>(word & 0xFFFFu) == ZelScriptOpcodeId::Div;
        Variable* d = ZS_OPERAND(1);
        Variable* a = ZS_OPERAND(2);
        Variable* b = ZS_OPERAND(3);
        if (d->GetKind() == VariableType::Int)
        {
            const int32_t x = GetIntValue(*a);
            const int32_t y = GetIntValue(*b);
            if (y == 0)
            {
                Halt(divide ? "Integer division by zero" : "Integer modulo by zero");
                break;
            }
            if (x == std::numeric_limits<int32_t>::min() && y == -1)
            {
                Halt(divide ? "Integer division of %d by -1 overflows" : "Integer modulo of %d by -1 overflows",
                     static_cast<int>(x));
                break;
            }
            d->SetInt(VariableType::Int, divide ? x / y : x % y);
        }
        else
        {
            const float x = GetFloatValue(*a);
            const float y = GetFloatValue(*b);
            d->SetFloat(VariableType::Float, divide ? x / y : x - y * std::floor(x / y));
        }
        break;
    }
    case ZelScriptOpcodeId::Cmp:
    {
        Variable* a = ZS_OPERAND(1);
        Variable* b = ZS_OPERAND(2);
        SetComparisonResult(GetFloatValue(*a) - GetFloatValue(*b));
        break;
    }
    case ZelScriptOpcodeId::AssignCmp:
    {
        Variable* d = ZS_OPERAND(1);
        Variable* a = ZS_OPERAND(2);
        Variable* b = ZS_OPERAND(3);
        d->SetFloat(d->GetKind(), GetFloatValue(*a) - GetFloatValue(*b));
        break;
    }
    case ZelScriptOpcodeId::True:
    {
        Variable* a = ZS_OPERAND(1);
        comparison = GetTruthValue(*a) ? 0 : 1;
        break;
    }
    case ZelScriptOpcodeId::Equal:
    case ZelScriptOpcodeId::NotEqual:
    case ZelScriptOpcodeId::Less:
    case ZelScriptOpcodeId::Greater:
    case ZelScriptOpcodeId::LessEqual:
    case ZelScriptOpcodeId::GreaterEqual:
    {
        Variable* d = ZS_OPERAND(1);
        Variable* a = ZS_OPERAND(2);
        Variable* b = ZS_OPERAND(3);
        const double x = static_cast<double>(GetFloatValue(*a));
        const double y = static_cast<double>(GetFloatValue(*b));
        bool holds = false;
        switch (static_cast<ZelScriptOpcodeId>(word & 0xFFFFu))
        {
        case ZelScriptOpcodeId::Equal:
            holds = y - Epsilon <= x && x <= y + Epsilon;
            break;
        case ZelScriptOpcodeId::NotEqual:
            holds = !(y - Epsilon <= x && x <= y + Epsilon);
            break;
        case ZelScriptOpcodeId::Less:
            holds = x < y - Epsilon;
            break;
        case ZelScriptOpcodeId::Greater:
            holds = x > y + Epsilon;
            break;
        case ZelScriptOpcodeId::LessEqual:
            holds = x < y + Epsilon;
            break;
        default:
            holds = x > y - Epsilon;
            break;
        }
        d->SetInt(d->GetKind(), holds ? 1 : 0);
        break;
    }
    case ZelScriptOpcodeId::Or:
    {
        Variable* d = ZS_OPERAND(1);
        Variable* a = ZS_OPERAND(2);
        Variable* b = ZS_OPERAND(3);
        d->SetInt(d->GetKind(), (GetTruthValue(*a) || GetTruthValue(*b)) ? 1 : 0);
        break;
    }
    case ZelScriptOpcodeId::And:
    {
        Variable* d = ZS_OPERAND(1);
        Variable* a = ZS_OPERAND(2);
        Variable* b = ZS_OPERAND(3);
        d->SetInt(d->GetKind(), (GetTruthValue(*a) && GetTruthValue(*b)) ? 1 : 0);
        break;
    }
    case ZelScriptOpcodeId::Xor:
    {
        Variable* d = ZS_OPERAND(1);
        Variable* a = ZS_OPERAND(2);
        Variable* b = ZS_OPERAND(3);
        d->SetInt(d->GetKind(), (GetTruthValue(*a) != GetTruthValue(*b)) ? 1 : 0);
        break;
    }
    case ZelScriptOpcodeId::Not:
    {
        Variable* d = ZS_OPERAND(1);
        Variable* a = ZS_OPERAND(2);
        d->SetInt(d->GetKind(), GetTruthValue(*a) ? 0 : 1);
        break;
    }
    case ZelScriptOpcodeId::BitOr:
    {
        Variable* d = ZS_OPERAND(1);
        Variable* a = ZS_OPERAND(2);
        Variable* b = ZS_OPERAND(3);
        d->SetInt(d->GetKind(), GetIntValue(*a) | GetIntValue(*b));
        break;
    }
    case ZelScriptOpcodeId::BitAnd:
    {
        Variable* d = ZS_OPERAND(1);
        Variable* a = ZS_OPERAND(2);
        Variable* b = ZS_OPERAND(3);
        d->SetInt(d->GetKind(), GetIntValue(*a) & GetIntValue(*b));
        break;
    }
    case ZelScriptOpcodeId::BitXor:
    {
        Variable* d = ZS_OPERAND(1);
        Variable* a = ZS_OPERAND(2);
        Variable* b = ZS_OPERAND(3);
        d->SetInt(d->GetKind(), GetIntValue(*a) ^ GetIntValue(*b));
        break;
    }
    case ZelScriptOpcodeId::Zero:
    {
        Variable* d = ZS_OPERAND(1);
        d->SetInt(d->GetKind(), 0);
        break;
    }
    case ZelScriptOpcodeId::One:
    {
        Variable* d = ZS_OPERAND(1);
        d->SetInt(d->GetKind(), 1);
        break;
    }
    case ZelScriptOpcodeId::Branch:
    case ZelScriptOpcodeId::BranchEqual:
    case ZelScriptOpcodeId::BranchNotEqual:
    case ZelScriptOpcodeId::BranchLess:
    case ZelScriptOpcodeId::BranchGreater:
    case ZelScriptOpcodeId::BranchLessEqual:
    case ZelScriptOpcodeId::BranchGreaterEqual:
    {
        // The prepared distance is in cells, from the end of the word.
        const int32_t distance = pc->value;
        ++pc;
        bool jump = false;
        switch (static_cast<ZelScriptOpcodeId>(word & 0xFFFFu))
        {
        case ZelScriptOpcodeId::Branch:
            jump = true;
            break;
        case ZelScriptOpcodeId::BranchEqual:
            jump = comparison == 0;
            break;
        case ZelScriptOpcodeId::BranchNotEqual:
            jump = comparison != 0;
            break;
        case ZelScriptOpcodeId::BranchLess:
            jump = comparison < 0;
            break;
        case ZelScriptOpcodeId::BranchGreater:
            jump = comparison > 0;
            break;
        case ZelScriptOpcodeId::BranchLessEqual:
            jump = comparison <= 0;
            break;
        default:
            jump = comparison >= 0;
            break;
        }
        if (jump)
        {
            pc += distance;
        }
        break;
    }
    default:
        // Only the word after the end of a function gets here: preparing
        // the code refused every other unknown opcode.
        --pc;
        Halt("Function %s ran past the end of its code", currentFunction->GetName().GetText());
        break;
    }
#undef ZS_OPERAND

    codePointer = pc;
    frame->codeOffset = static_cast<int32_t>(pc - codeBase) * ZelScriptOperandSize;
}

// ---- the native's frame -----------------------------------------------------------------

Variable& ZelScriptProcessor::GetArgument(int32_t offset)
{
    if (currentFrame == nullptr)
    {
        return *Fault("Argument %d read outside a call", static_cast<int>(offset));
    }
    const int64_t index = static_cast<int64_t>(currentFrame->argumentBase) + offset;
    if (index < 0 || index >= GetArgumentCount())
    {
        return *ArgumentFault(static_cast<int32_t>(index));
    }
    return *arguments[static_cast<size_t>(index)];
}

Variable& ZelScriptProcessor::GetParameter(int32_t k)
{
    const int32_t count = currentFunction != nullptr ? currentFunction->GetParameterCount() : 0;
    return GetArgument(k - (count - 1));
}

Variable& ZelScriptProcessor::GetResult()
{
    return currentFrame != nullptr ? currentFrame->result : scratch;
}

String ZelScriptProcessor::CopyStringArgument(int32_t offset)
{
    return GetArgument(offset).ToString();
}

int32_t ZelScriptProcessor::RequireIntArgument(int32_t offset)
{
    const Variable& value = GetArgument(offset);
    if (!IsNumericKind(value.GetKind()))
    {
        throw ZelScriptProcessorException::NotNumeric;
    }
    return value.GetNumber();
}

String ZelScriptProcessor::RequireStringArgument(int32_t offset)
{
    const Variable& value = GetArgument(offset);
    if (IsNumericKind(value.GetKind()))
    {
        throw ZelScriptProcessorException::NotString;
    }
    return String(value.GetText());
}

bool ZelScriptProcessor::GetArrayArgument(int32_t offset, int32_t count, Variable** elements)
{
    Variable& array = GetArgument(offset);
    for (int32_t i = 0; i < count; ++i)
    {
        elements[i] = GetArrayElement(array, i);
        if (elements[i] == nullptr)
        {
            // Named by the running function and the argument's place from 1,
            // as the script wrote the call.
            const char* function = currentFunction != nullptr ? currentFunction->GetName().GetText() : "";
            const int32_t parameters = currentFunction != nullptr ? currentFunction->GetParameterCount() : 0;
            Halt("%s: argument %d is not an array of %d elements", function, static_cast<int>(offset + parameters),
                 static_cast<int>(count));
            return false;
        }
    }
    return true;
}

void ZelScriptProcessor::ReadVectorArgument(int32_t offset, int32_t count, float* out)
{
    Variable* elements[3] = {};
    if (!GetArrayArgument(offset, count, elements))
    {
        for (int32_t i = 0; i < count; ++i)
        {
            out[i] = 0.0f;
        }
        return;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        out[i] = GetFloatValue(*elements[i]);
    }
}

Vector3 ZelScriptProcessor::GetVector2Argument(int32_t offset)
{
    float values[2] = {};
    ReadVectorArgument(offset, 2, values);
    return Vector3(values[0], values[1], 0.0f);
}

Vector3 ZelScriptProcessor::GetVector3Argument(int32_t offset)
{
    float values[3] = {};
    ReadVectorArgument(offset, 3, values);
    return Vector3(values[0], values[1], values[2]);
}

Variable* ZelScriptProcessor::GetArrayElement(Variable& array, int32_t index)
{
    if (index < 0)
    {
        return nullptr;
    }
    if (auto* slot = ZelScriptStackSlot::From(&array))
    {
        const uint32_t position = slot->GetStackIndex();
        const bool ours = position < valueStack.size() && valueStack[position] == slot;
        const uint32_t size = slot->GetSlotArraySize();
        if (!ours || size == 0)
        {
            return index == 0 ? slot : nullptr;
        }
        if (static_cast<uint32_t>(index) >= size)
        {
            return nullptr;
        }
        const uint64_t target = static_cast<uint64_t>(slot->GetSlotArrayBase()) + static_cast<uint32_t>(index);
        if (target >= valueStack.size() || static_cast<int64_t>(target) > stackTop)
        {
            return nullptr;
        }
        return valueStack[static_cast<size_t>(target)];
    }
    if (array.IsArrayHead())
    {
        if (index >= array.GetArraySize())
        {
            return nullptr;
        }
        return array.GetElement(static_cast<uint16_t>(index));
    }
    return index == 0 ? &array : nullptr;
}

int32_t ZelScriptProcessor::GetArrayLength(Variable& array)
{
    if (auto* slot = ZelScriptStackSlot::From(&array))
    {
        return slot->GetSlotArraySize() == 0 ? 1 : static_cast<int32_t>(slot->GetSlotArraySize());
    }
    return array.IsArrayHead() ? static_cast<int32_t>(array.GetArraySize()) : 1;
}

void ZelScriptProcessor::PushArgument(Variable& argument)
{
    if (!arguments.PushCapped(&argument, MaxStackSlots))
    {
        Halt("The argument stack is full (%d entries)", static_cast<int>(MaxStackSlots));
    }
}

void ZelScriptProcessor::PopArguments(int32_t count)
{
    const size_t removed = count > 0 ? static_cast<size_t>(count) : 0;
    arguments.resize(removed < arguments.size() ? arguments.size() - removed : 0);
}

// ---- inspection ------------------------------------------------------------------------

const ZelScriptCallFrame* ZelScriptProcessor::GetFrame(int32_t index) const
{
    if (index < 0 || index > frameIndex)
    {
        return nullptr;
    }
    return frames[static_cast<size_t>(index)];
}

int32_t ZelScriptProcessor::GetCodeOffset() const
{
    if (codeBase == nullptr || codePointer == nullptr)
    {
        return 0;
    }
    return static_cast<int32_t>(codePointer - codeBase) * ZelScriptOperandSize;
}

Variable* ZelScriptProcessor::GetStackSlot(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= valueStack.size())
    {
        return nullptr;
    }
    return valueStack[static_cast<size_t>(index)];
}

} // namespace velmar
