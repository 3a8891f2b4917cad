// ZelScriptFunction: one script function, compiled or native.
//
// Compiled and native functions live in one registry (ZelScriptFunctionContainer)
// and are called alike. A native has a handler (ZelScriptNative.h) and no
// code; a compiled function has byte code (ZelScriptByteCode.h) and no
// handler. Both list their parameters as (kind, array size) pairs: kind a
// VariableType (Undefined = any), size 0 for a scalar, 2, 3, 9 or 16 for the
// vector and matrix types, another size for an array, -1 for any. Only the
// number of parameters is checked anywhere (by the compiler, the linker and,
// against the argument stack, by the processor); kinds and sizes document
// what a handler reads.
//
// localKinds and localSizes describe the value-stack slots that a call
// creates, one entry per slot: a non-zero size n starts an array run of n
// slots (its following n - 1 entries carry size 0).
//
// The named locals are kept in locals while the function's file is compiled
// and linked; the linker empties and deletes them after a successful link
// (ClearLocals). The code is prepared for running once (Prepare), after the
// link, or at the first call at the latest; SetCode drops what was prepared.
//
// Created through ZelScriptFunctionContainer (a plain construction), with
// result kind 5 (no result) and one reference.
#pragma once

#include "Foundation/LocalVariableContainer.h"
#include "Foundation/Resource.h"
#include "Foundation/String.h"
#include "Foundation/VariableType.h"
#include "Script/ZelScriptNative.h"
#include "Script/ZelScriptPreparedCode.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velmar
{

class ZelScriptFunction : public Resource
{
public:
    ZelScriptFunction();
    ~ZelScriptFunction() override;

    // Makes the function native.
    void SetHandler(ZelScriptNativeHandler handler, VariableType result);
    // Stores a copy of the byte code; drops the prepared code.
    void SetCode(const uint8_t* bytes, int32_t size);
    void SetInstructionCount(int32_t count) { instructionCount = count; }
    void SetResultKind(VariableType result) { resultKind = result; }

    void AddArgument(VariableType kind, int32_t arraySize);
    // count parameters of one kind and size; a count of 0 (or less) adds none.
    void AddArguments(int32_t count, VariableType kind, int32_t arraySize);
    void AddLocal(VariableType kind, int32_t arraySize);
    // The linker gives a call's result temporary the callee's result kind;
    // a slot outside the locals is ignored.
    void SetLocalKind(int32_t slot, VariableType kind);

    // Empties locals (each Variable unregistered, its count set to 0 and
    // deleted) and deletes the container.
    void ClearLocals();

    // Resolves and checks the code once (ZelScriptPreparedCode.h); true at
    // once for a native or for code already prepared. On failure the
    // function cannot run and error says why.
    bool Prepare(String& error);
    bool IsPrepared() const { return !prepared.IsEmpty(); }
    const ZelScriptPreparedCode& GetPreparedCode() const { return prepared; }

    ZelScriptNativeHandler GetNativeHandler() const { return nativeHandler; }
    bool IsNative() const { return nativeHandler != nullptr; }
    const uint8_t* GetCode() const { return code.data(); }
    int32_t GetCodeSize() const { return static_cast<int32_t>(code.size()); }
    int32_t GetInstructionCount() const { return instructionCount; }
    LocalVariableContainer* GetLocals() const { return locals.get(); }

    VariableType GetResultKind() const { return resultKind; }
    bool HasResult() const { return resultKind != VariableType::Undefined; }

    int32_t GetParameterCount() const { return static_cast<int32_t>(parameterKinds.size()); }
    const std::vector<VariableType>& GetParameterKinds() const { return parameterKinds; }
    const std::vector<int32_t>& GetParameterSizes() const { return parameterSizes; }

    int32_t GetLocalCount() const { return static_cast<int32_t>(localKinds.size()); }
    const std::vector<VariableType>& GetLocalKinds() const { return localKinds; }
    const std::vector<int32_t>& GetLocalSizes() const { return localSizes; }

private:
    ZelScriptNativeHandler nativeHandler = nullptr;
    std::vector<uint8_t> code;
    int32_t instructionCount = 0;
    std::unique_ptr<LocalVariableContainer> locals;
    std::vector<VariableType> parameterKinds;
    std::vector<int32_t> parameterSizes;
    VariableType resultKind = VariableType::Undefined;
    std::vector<VariableType> localKinds;
    std::vector<int32_t> localSizes;
    ZelScriptPreparedCode prepared;
};

} // namespace velmar
