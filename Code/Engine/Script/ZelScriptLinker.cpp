// ZelScriptLinker: resolving the compiler's references. See ZelScriptLinker.h.
#include "Script/ZelScriptLinker.h"

#include "Foundation/LogFile.h"
#include "Foundation/Variable.h"
#include "Foundation/VariableContainer.h"
#include "Script/ZelScriptByteCode.h"
#include "Script/ZelScriptFunction.h"
#include "Script/ZelScriptFunctionContainer.h"

#include <cstdarg>
#include <cstdio>

namespace velmar
{

namespace
{

// Completes byte code from the references that the Add methods collect. Link runs three passes
// over them: the variable and function passes edit per-function copies held in patched, which
// StorePatchedCode hands back through SetCode, while the locals pass changes slot kinds directly
// on the functions. A pass stops at its first failure with the message set through SetError. Link
// then still stores the copies and empties the lists, so another attempt needs its references
// added again.
uint32_t ReadWord(const std::vector<uint8_t>& code, size_t at)
{
    return static_cast<uint32_t>(code[at]) | (static_cast<uint32_t>(code[at + 1]) << 8) |
           (static_cast<uint32_t>(code[at + 2]) << 16) | (static_cast<uint32_t>(code[at + 3]) << 24);
}

// Stores the lowest byte first, mirroring ReadWord: 0x01020304 becomes 04 03 02 01. Neither helper
// checks bounds, so callers test the position with HoldsWord first.
void WriteWord(std::vector<uint8_t>& code, size_t at, uint32_t word)
{
    for (size_t i = 0; i < 4; ++i)
    {
        code[at + i] = static_cast<uint8_t>(word >> (8 * i));
    }
}

// A word position that lies wholly inside the code.
bool HoldsWord(const std::vector<uint8_t>& code, int64_t at)
{
    // The 64-bit arithmetic keeps at + 4 from wrapping. With 8 bytes of code, positions 0 to 4
    // pass and 5 fails; empty code holds no word.
    return at >= 0 && at + 4 <= static_cast<int64_t>(code.size());
}

bool IsNumeric(VariableType kind)
{
    return kind == VariableType::Int || kind == VariableType::Float;
}

} // namespace

ZelScriptLinker::ZelScriptLinker() = default;

ZelScriptLinker::~ZelScriptLinker() = default;

void ZelScriptLinker::AddVariableReference(const ZelScriptVariableReference& reference)
{
    variables.push_back(reference);
}

void ZelScriptLinker::AddLocalReference(const ZelScriptLocalReference& reference)
{
    locals.push_back(reference);
}

void ZelScriptLinker::AddFunctionReference(const ZelScriptFunctionReference& reference)
{
    functions.push_back(reference);
}

void ZelScriptLinker::Clear()
{
    variables.clear();
    locals.clear();
    functions.clear();
    patched.clear();
}

void ZelScriptLinker::SetError(const char* format, ...)
{
    char buffer[MessageBufferSize];
    buffer[0] = 0;
    va_list args;
    va_start(args, format);
    // A longer message is cut to 4095 characters plus the terminator; a formatting failure leaves
    // an empty text.
    if (std::vsnprintf(buffer, sizeof(buffer), format, args) < 0)
    {
        buffer[0] = 0;
    }
    va_end(args);
    errorText = buffer;
}

bool ZelScriptLinker::Link()
{
    LogLine("ZelScriptLinker references: %d variable, %d local variables, %d functions\r\n",
            static_cast<int>(variables.size()), static_cast<int>(locals.size()), static_cast<int>(functions.size()));
    // The && chain skips the later passes after a failure, so errorText keeps the message of the
    // first one.
    const bool linked = ResolveVariables() && ResolveLocals() && ResolveFunctions();
    // Written back on failure too: what was patched stays patched.
    StorePatchedCode();
    if (linked)
    {
        if (ZelScriptFunctionContainer* container = ZelScriptFunctionContainer::GetInstance())
        {
            container->ClearLocals();
        }
    }
    // Clear leaves errorText alone, so the caller can still read the message after a failed link.
    Clear();
    return linked;
}

// Copies a function's code on first use and returns that same copy afterwards, so variable and
// function patches add up in one buffer. The reference stays valid while other functions are
// added, because a std::map does not move its elements.
std::vector<uint8_t>& ZelScriptLinker::PatchedCode(ZelScriptFunction* function)
{
    auto found = patched.find(function);
    if (found == patched.end())
    {
        const uint8_t* bytes = function->GetCode();
        const auto size = static_cast<size_t>(function->GetCodeSize());
        found = patched.emplace(function, std::vector<uint8_t>(bytes, bytes + size)).first;
    }
    return found->second;
}

void ZelScriptLinker::StorePatchedCode()
{
    for (auto& [function, code] : patched)
    {
        // SetCode drops what was prepared from the old words.
        function->SetCode(code.data(), static_cast<int32_t>(code.size()));
    }
    patched.clear();
}

bool ZelScriptLinker::ResolveVariables()
{
    VariableContainer* globals = VariableContainer::GetInstance();
    for (const ZelScriptVariableReference& reference : variables)
    {
        const char* functionName = reference.function != nullptr ? reference.function->GetName().GetText() : "";
        Variable* variable = globals != nullptr ? globals->Get(reference.name) : nullptr;
        // A plain name may stand for an array's first element.
        if (variable == nullptr && globals != nullptr && reference.name.Find("[") < 0)
        {
            variable = globals->Get(reference.name + "[0]");
        }
        if (variable == nullptr)
        {
            SetError("Unresolved variable %s in function %s on line %d\r\n", reference.name.GetText(), functionName,
                     reference.line);
            return false;
        }
        // Tested before the null-function case below, so a reference that has nothing to patch is
        // still checked for existence and kind.
        if (reference.numeric && !IsNumeric(variable->GetKind()))
        {
            SetError("Unexpected non numeric variable %s in function %s on line %d\r\n", reference.name.GetText(),
                     functionName, reference.line);
            return false;
        }
        if (reference.function == nullptr)
        {
            continue;
        }
        std::vector<uint8_t>& code = PatchedCode(reference.function);
        // The operand offset counts in bytes from the instruction word; widening before the
        // addition avoids 32-bit overflow.
        const int64_t wordAt = static_cast<int64_t>(reference.instructionPosition) + reference.operandOffset;
        if (!HoldsWord(code, reference.instructionPosition) || !HoldsWord(code, wordAt) ||
            reference.operandPosition < 0 || reference.operandPosition > 3)
        {
            // Only a reference that does not belong to this code gets here.
            SetError("Unresolved variable %s in function %s on line %d\r\n", reference.name.GetText(), functionName,
                     reference.line);
            return false;
        }
        const auto at = static_cast<size_t>(reference.instructionPosition);
        // Each operand has a two-bit mode field starting at bit 16. Operand position 2 gives shift
        // 20, so bits 20 and 21 are cleared and then set to the global mode; the range check above
        // keeps the shift at 22 or less.
        const uint32_t shift = 16u + 2u * static_cast<uint32_t>(reference.operandPosition);
        uint32_t instruction = ReadWord(code, at);
        // The old mode must be cleared first, since OR alone would mix its bits with the new ones.
        instruction = (instruction & ~(3u << shift)) | (static_cast<uint32_t>(ZelScriptOperandMode::Global) << shift);
        WriteWord(code, at, instruction);
        // Words are overwritten in place and the code never changes length, so the positions held
        // by the remaining references stay correct.
        WriteWord(code, static_cast<size_t>(wordAt), static_cast<uint32_t>(variable->GetHandle()));
    }
    return true;
}

bool ZelScriptLinker::ResolveLocals()
{
    ZelScriptFunctionContainer* container = ZelScriptFunctionContainer::GetInstance();
    for (const ZelScriptLocalReference& reference : locals)
    {
        ZelScriptFunction* calling = container != nullptr ? container->Find(reference.callingFunction) : nullptr;
        // Also catches a missing registry, which is why container can be used without a test
        // below.
        if (calling == nullptr)
        {
            SetError("Unresolved function %s on line %d\r\n", reference.callingFunction.GetText(), reference.line);
            return false;
        }
        ZelScriptFunction* called = container->Find(reference.calledFunction);
        if (called == nullptr)
        {
            SetError("Unresolved function %s on line %d\r\n", reference.calledFunction.GetText(), reference.line);
            return false;
        }
        // SetLocalKind silently ignores a slot outside the locals, so the range is tested here to
        // make it a link error.
        if (reference.slot < 0 || reference.slot >= calling->GetLocalCount())
        {
            SetError("Unresolved local variable index %d in function %s on line %d\r\n", reference.slot,
                     calling->GetName().GetText(), reference.line);
            return false;
        }
        // Takes effect on the function at once, not through a patched copy, and drops its prepared
        // code because the slot layout it was checked against has changed.
        calling->SetLocalKind(reference.slot, called->GetResultKind());
    }
    return true;
}

bool ZelScriptLinker::ResolveFunctions()
{
    ZelScriptFunctionContainer* container = ZelScriptFunctionContainer::GetInstance();
    for (const ZelScriptFunctionReference& reference : functions)
    {
        const char* callingName =
            reference.callingFunction != nullptr ? reference.callingFunction->GetName().GetText() : "";
        ZelScriptFunction* called = container != nullptr ? container->Find(reference.calledFunction) : nullptr;
        if (called == nullptr)
        {
            SetError("Unresolved function %s in function %s on line %d\r\n", reference.calledFunction.GetText(),
                     callingName, reference.line);
            return false;
        }
        // The count must match exactly: a callee with 3 parameters called with 2 arguments ends
        // the link. Kinds and sizes are not compared.
        if (called->GetParameterCount() != reference.argumentCount)
        {
            SetError("Function %s has incorrect number of parameters on line %d\r\n",
                     reference.calledFunction.GetText(), reference.line);
            return false;
        }
        // Without a calling function there is no word to patch; the callee's existence and
        // argument count have been checked by now.
        if (reference.callingFunction == nullptr)
        {
            continue;
        }
        std::vector<uint8_t>& code = PatchedCode(reference.callingFunction);
        // A caller without code gets an empty copy, so its reference fails here instead of writing
        // out of bounds.
        if (!HoldsWord(code, reference.wordPosition))
        {
            SetError("Unresolved function %s in function %s on line %d\r\n", reference.calledFunction.GetText(),
                     callingName, reference.line);
            return false;
        }
        WriteWord(code, static_cast<size_t>(reference.wordPosition), static_cast<uint32_t>(called->GetHandle()));
    }
    return true;
}

} // namespace velmar
