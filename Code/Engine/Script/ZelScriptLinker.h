// ZelScriptLinker: completes the byte code of a world's script files once
// all of them are compiled.
//
// The compiler records a reference (ZelScriptReferences.h) for every global
// operand and every callee it could not settle, and for every call whose
// value is used. Link resolves the three lists in that order: variables
// (the operand becomes mode 1 and its word the global's handle), then
// locals (a call's result temporary takes the callee's result kind), then
// functions (the Call word becomes the callee's handle, after the argument
// count is checked). The first failure ends the link with one message;
// what was patched before it stays patched.
//
// Every link, successful or not, empties the lists. A successful one also
// drops the compile-time local tables of every function
// (ZelScriptFunctionContainer::ClearLocals): slot numbers are in the code.
//
// Owned by ZelScriptSystem; reached through GetInstance() while it lives.
//
//     if (!ZelScriptLinker::GetInstance()->Link())
//         LogLine("... %s", linker->GetErrorText().GetText());
#pragma once

#include "Foundation/Singleton.h"
#include "Foundation/String.h"
#include "Script/ZelScriptReferences.h"

#include <cstdint>
#include <map>
#include <vector>

namespace velmar
{

class ZelScriptFunction;

class ZelScriptLinker : public Singleton<ZelScriptLinker>
{
public:
    static constexpr int MessageBufferSize = 4096;

    ZelScriptLinker();
    ~ZelScriptLinker();

    ZelScriptLinker(const ZelScriptLinker&) = delete;
    ZelScriptLinker& operator=(const ZelScriptLinker&) = delete;

    void AddVariableReference(const ZelScriptVariableReference& reference);
    void AddLocalReference(const ZelScriptLocalReference& reference);
    void AddFunctionReference(const ZelScriptFunctionReference& reference);

    // Logs the sizes of the three lists, resolves them and, on success,
    // clears every function's locals. False with the message text set.
    bool Link();
    // Empties the three lists.
    void Clear();

    // printf-style, into a 4096-byte buffer; kept as the message text.
    void SetError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    const String& GetErrorText() const { return errorText; }

    const std::vector<ZelScriptVariableReference>& GetVariableReferences() const { return variables; }
    const std::vector<ZelScriptLocalReference>& GetLocalReferences() const { return locals; }
    const std::vector<ZelScriptFunctionReference>& GetFunctionReferences() const { return functions; }

private:
    bool ResolveVariables();
    bool ResolveLocals();
    bool ResolveFunctions();
    // The code of a function being patched: a copy, written back by
    // StorePatchedCode (the function's code can only be replaced whole).
    std::vector<uint8_t>& PatchedCode(ZelScriptFunction* function);
    void StorePatchedCode();

    std::vector<ZelScriptVariableReference> variables;
    std::vector<ZelScriptLocalReference> locals;
    std::vector<ZelScriptFunctionReference> functions;
    std::map<ZelScriptFunction*, std::vector<uint8_t>> patched;
    String errorText;
};

} // namespace velmar
