// ZelScriptCompiler: turns ".zelscript" source files into ZelScriptFunctions
// with byte code (ZelScriptByteCode.h) and global Variables.
//
// A source is a definition file (ScriptParser): one statement a line, a
// statement's block in the "{" ... "}" lines after it. At the top level a
// file holds function definitions, global declarations and include lines;
// inside functions, local declarations, assignments, calls, if / elseif /
// else chains, for and while loops and returns. Line numbers in messages
// count statement lines (the node index plus one), not source lines.
//
// CompileFile compiles one file and stops at the first error, whose message
// GetErrorText() then holds; functions and globals made before the error
// stay. What a file cannot settle (a global or a function that a later file
// defines, and the kinds of call results) is recorded with ZelScriptLinker,
// which completes the code after the world's last file. The include lines
// only collect paths (GetIncludeList); the caller compiles those files.
//
// The language keeps rules that stored scripts depend on, surprising ones
// included; they are built as the language defines them, not "fixed":
//   - the postfix conversion moves at most one pending operator when a new
//     one arrives, so 10 - 2 * 3 + 1 is 10 - ((2 * 3) + 1) = 3;
//   - every operation result inside an expression is a float temporary,
//     converted to the destination's kind by the final assignment;
//   - comparisons allow an epsilon of 1e-6 and "or" / "and" evaluate both
//     sides (they are plain opcodes);
//   - a for loop tests after its body, so the body runs at least once, and
//     only a negative literal step counts down;
//   - a negative literal after a value means an addition (a -1 is a + -1),
//     except in return expressions and call statements.
//
// Literals used as operands become constant globals named by their text
// ("5", "2.500000", "*text"); a float literal whose "%f" text is taken by
// another value gets "#" and its bits appended, so no two values share one.
//
// Owned by ZelScriptSystem (built after the opcode table, whose numbers it
// looks up once) and reached through GetInstance() while it lives.
#pragma once

#include "Foundation/Singleton.h"
#include "Foundation/String.h"
#include "Foundation/VariableType.h"
#include "Script/ZelScriptByteCode.h"
#include "Script/ZelScriptToken.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace velmar
{

class ScriptNode;
class Variable;
class ZelScriptFunction;
class ZelScriptLinker;
class ZelScriptOpcodeTable;

enum class ZelScriptBlockKind : int32_t
{
    None = 0,
    Function = 1,
    If = 2,
    Else = 3,
    ElseIf = 4,
    For = 5,
    While = 6,
};

class ZelScriptCompiler : public Singleton<ZelScriptCompiler>
{
public:
    static constexpr int MessageBufferSize = 4096;
    // The largest array, global or local (also the built-in MAX_ARRAY_SIZE).
    static constexpr int32_t MaxArraySize = 8192;
    // Blocks nested deeper than this are refused, so that a hostile file
    // cannot exhaust the stack of the recursive block compilation.
    static constexpr int32_t MaxBlockDepth = 256;

    explicit ZelScriptCompiler(const ZelScriptOpcodeTable& opcodes);
    ~ZelScriptCompiler();

    ZelScriptCompiler(const ZelScriptCompiler&) = delete;
    ZelScriptCompiler& operator=(const ZelScriptCompiler&) = delete;

    // Reads the file through the file manager and compiles its top-level
    // lines. False at the first error, with the message text set; a failed
    // compile also empties the linker's lists, whose records may name
    // functions that the failed world's release is about to delete.
    bool CompileFile(const char* path);
    // Compiles the statement first and its siblings, in order.
    bool CompileStatements(const ScriptNode* first);
    // Sorts the line's parser tokens into GetTokens(); false with a message
    // for an invalid token (an unterminated string, which is also what a
    // string holding a NUL byte becomes), separator or operator, or a line
    // with no token. A comment at the end of a line is dropped.
    bool Tokenise(const ScriptNode& line);

    // printf-style, into a 4096-byte buffer; kept as the message text.
    void SetError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    const String& GetErrorText() const { return errorText; }
    // "ZelScripts/" + name + ".zelscript" for each include line of the file
    // compiled last, each path once (compared case-insensitively).
    const std::vector<String>& GetIncludeList() const { return includeList; }
    const std::vector<ZelScriptToken>& GetTokens() const { return tokens; }
    int32_t GetLine() const { return line; }

private:
    // How an instruction names one of its operands (see ZelScriptByteCode.h).
    struct Operand
    {
        ZelScriptOperandMode mode = ZelScriptOperandMode::Local;
        int32_t word = 0;
        // A global that does not exist yet: word 0 in mode 1, and a
        // reference for the linker under this name.
        bool pending = false;
        String pendingName;
        // The variable's kind when the compiler knows it.
        bool kindKnown = false;
        VariableType kind = VariableType::Undefined;
    };

    struct Parameter
    {
        // An array parameter is named with "[0]".
        String name;
        VariableType kind = VariableType::Undefined;
        int32_t arraySize = 0;
    };

    // The open if-chain at one block depth.
    struct Chain
    {
        // The BranchNotEqual of the last condition, which an else or elseif
        // re-aims past its own Branch.
        int32_t pendingBranch = -1;
        // The Branch to the end of each body but the last.
        std::vector<int32_t> jumpsToEnd;
    };

    // One operand as an instruction writes it.
    struct OperandUse
    {
        const Operand& operand;
        bool numeric;
    };

    // ---- statements and declarations (ZelScriptCompiler.cpp) ----------------
    bool CompileFunction(const ScriptNode& node);
    bool ReadParameters(const std::vector<ZelScriptToken>& line, size_t& close);
    bool CompileInclude(const ScriptNode& node);
    bool CompileIf(const ScriptNode& node);
    bool CompileElse(const ScriptNode& node);
    bool CompileElseIf(const ScriptNode& node);
    bool CompileFor(const ScriptNode& node);
    bool CompileWhile(const ScriptNode& node);
    bool CompileReturn(const ScriptNode& node);
    bool CompileStatement(const ScriptNode& node);
    bool CompileCallStatement(const std::vector<ZelScriptToken>& line);
    bool CompileAssignment(const std::vector<ZelScriptToken>& line);
    bool CompileElementAssignment(const std::vector<ZelScriptToken>& line);
    bool DeclareGlobal(const std::vector<ZelScriptToken>& line);
    bool DeclareLocal(const std::vector<ZelScriptToken>& line);
    // The block of a statement, one level deeper.
    bool CompileBlock(const ScriptNode& node, ZelScriptBlockKind kind);
    // The condition's code, then True and a BranchNotEqual whose position is
    // returned through branch.
    bool CompileCondition(const std::vector<ZelScriptToken>& condition, int32_t& branch);
    // An array size token: an integer literal, or the name of an int global;
    // true with its value (not yet range-checked), false when it is neither.
    bool ReadArraySize(const ZelScriptToken& token, int32_t& size) const;
    Chain& ChainAt(int32_t depth);
    bool InsideFunction() const { return functionDepth > 0; }

    // ---- expressions (ZelScriptCompilerExpression.cpp) -----------------------
    bool PrepareExpression(std::vector<ZelScriptToken>& list, bool statement);
    void SplitNegativeLiterals(std::vector<ZelScriptToken>& list);
    bool ToPostfix(const std::vector<ZelScriptToken>& list, std::vector<ZelScriptToken>& output);
    bool EmitPostfix(Operand& result, const std::vector<ZelScriptToken>& postfix, bool valueWanted);
    // Preparation (when asked), the negative-literal step (when asked), the
    // postfix conversion and its code.
    bool CompileExpression(std::vector<ZelScriptToken> list, bool prepare, bool statement, bool split,
                           Operand& result);
    bool ResolveOperand(Operand& result, const ZelScriptToken& token);
    bool ResolveValue(Operand& result, const ZelScriptToken& token);
    // The constant global of a literal, made in the current group if missing.
    Variable* LiteralConstant(const ZelScriptToken& token);
    int32_t FindParameter(const String& name) const;
    int32_t FindLocal(const String& name) const;
    // Adds count slots under name (an array's as "name[i]"); the first
    // slot's number is returned through slot.
    bool AddLocal(const String& name, VariableType kind, int32_t arraySize, int32_t& slot);
    bool NewTemporary(VariableType kind, Operand& result);
    static Operand LocalOperand(int32_t slot, VariableType kind, bool kindKnown = true);

    // ---- code emission (ZelScriptCompilerEmission.cpp) -----------------------
    void EmitWord(uint32_t word);
    void EmitFloat(float value);
    void EmitString(const String& text);
    void EmitZeros(size_t count);
    // The instruction word with the operands' modes; counts the instruction.
    void EmitOpcode(ZelScriptOpcodeId id, std::initializer_list<ZelScriptOperandMode> modes = {});
    void EmitOpcodeNumber(int32_t number, std::initializer_list<ZelScriptOperandMode> modes);
    // The operand's word (none in mode 3); for a pending global, 0 and a
    // reference for the linker. position is 0 to 3.
    bool EmitOperand(const Operand& operand, int32_t position, bool numeric);
    bool EmitInstruction(ZelScriptOpcodeId id, std::initializer_list<OperandUse> operands);
    bool EmitInstructionNumber(int32_t number, std::initializer_list<OperandUse> operands);
    // Appends the branch; it lands at its own position plus distance.
    int32_t EmitBranch(ZelScriptOpcodeId id, int32_t distance);
    // Aims the branch at position at the current end of the code.
    void PatchBranch(int32_t position);
    void RecordJumpToEnd(Chain& chain, int32_t position);
    void PatchJumpsToEnd(const Chain& chain);
    // destination := a literal (raw word) or a named variable.
    bool EmitAssignment(const Operand& destination, const ZelScriptToken& value);
    bool EmitMove(const Operand& destination, const Operand& source);
    // "[]:=": destination[destinationIndex] := source[sourceIndex]; a null
    // index is the "no index" word.
    bool EmitIndexedAssignment(const Operand& destination, const Operand* destinationIndex, const Operand& source,
                               const Operand* sourceIndex);
    bool EmitCompare(const Operand& left, const Operand& right);
    bool EmitUnary(int32_t operatorIndex, const Operand& operand, Operand& result);
    bool EmitBinary(int32_t operatorIndex, const Operand& left, const Operand& right, Operand& result);
    bool EmitCall(const ZelScriptToken& callee, const std::vector<Operand>& arguments, bool valueWanted,
                  Operand& result);
    // Ends the function's code with a Return unless it already ends with one
    // that no branch jumps past.
    void EmitFinalReturn();
    bool BranchLandsAtEnd() const;
    ZelScriptLinker* Linker();

    // ---- state ---------------------------------------------------------------
    // Opcode numbers by ZelScriptOpcodeId, and by operator kind, looked up in
    // the opcode table by name when the compiler is built (-1: not there).
    int32_t opcodeNumbers[ZelScriptOpcodeCount] = {};
    int32_t operatorOpcodes[ZelScriptOperatorCount] = {};

    int32_t line = 0;
    String errorText;
    std::vector<String> includeList;
    std::vector<ZelScriptToken> tokens;
    int32_t functionDepth = 0;
    std::vector<ZelScriptBlockKind> blockStack;
    ZelScriptBlockKind lastClosedBlock = ZelScriptBlockKind::None;
    bool callParentheses = false;

    // The function being compiled.
    ZelScriptFunction* function = nullptr;
    VariableType resultKind = VariableType::Undefined;
    std::vector<Parameter> parameters;
    std::vector<uint8_t> code;
    int32_t instructionCount = 0;
    int64_t lastInstruction = -1;
    int32_t instructionStart = 0;
    int32_t temporaryCount = 0;
    std::vector<Chain> chains;
    // Every branch of the function, by position.
    std::vector<int32_t> branches;
    // By slot: a call's result temporary, whose kind is the linker's to give.
    std::vector<bool> callTemporaries;
};

} // namespace velmar
