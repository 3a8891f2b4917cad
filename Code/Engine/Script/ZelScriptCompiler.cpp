// ZelScriptCompiler: the file, its tokens, the statements and the
// declarations. Expressions are in ZelScriptCompilerExpression.cpp, the
// instruction encoding in ZelScriptCompilerEmission.cpp.
#include "Script/ZelScriptCompiler.h"

#include "Foundation/LocalVariableContainer.h"
#include "Foundation/NumericConversion.h"
#include "Foundation/ScriptNode.h"
#include "Foundation/ScriptParser.h"
#include "Foundation/Variable.h"
#include "Foundation/VariableContainer.h"
#include "Script/ZelScriptFunction.h"
#include "Script/ZelScriptFunctionContainer.h"
#include "Script/ZelScriptLinker.h"
#include "Script/ZelScriptOpcodeTable.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

namespace velmar
{

namespace
{

using Kind = ZelScriptTokenKind;

// Links a reserved word to its token kind. constant lets a pair such as integer and
// constant_integer share one kind, so code that asks for the kind need not tell them apart;
// Tokenise copies the flag into the token.
struct WordEntry
{
    const char* text;
    Kind kind;
    bool constant;
};

// Keywords and type words, matched case-sensitively.
constexpr WordEntry Keywords[] = {
    {"integer", Kind::TypeInteger, false},
    {"float", Kind::TypeFloat, false},
    {"string", Kind::TypeString, false},
    {"constant_integer", Kind::TypeInteger, true},
    {"constant_float", Kind::TypeFloat, true},
    {"constant_string", Kind::TypeString, true},
    {"function", Kind::Function, false},
    {"return", Kind::Return, false},
    {"if", Kind::If, false},
    {"else", Kind::Else, false},
    {"elseif", Kind::ElseIf, false},
    {"for", Kind::For, false},
    {"from", Kind::From, false},
    {"to", Kind::To, false},
    {"step", Kind::Step, false},
    {"while", Kind::While, false},
    {"or", Kind::Or, false},
    {"and", Kind::And, false},
    {"xor", Kind::Xor, false},
    {"not", Kind::Not, false},
};

// The vector and matrix type words at the start of a declaration line:
// "Vector3 v" is compiled as "float v[3]".
struct VectorWord
{
    const char* text;
    // Number of float elements the word stands for. Tokenise turns it into an array suffix, so a
    // Matrix3 is declared exactly as an array of nine floats.
    int32_t size;
    bool constant;
};

constexpr VectorWord VectorWords[] = {
    {"Vector2", 2, false},          {"Vector3", 3, false},          {"Matrix3", 9, false},
    {"Matrix4", 16, false},         {"constant_Vector2", 2, true},  {"constant_Vector3", 3, true},
    {"constant_Matrix3", 9, true},  {"constant_Matrix4", 16, true},
};

// Links an operator's spelling to its token kind. The whole text is compared, so "<" cannot take
// the place of "<=" and the order of the table below does not matter.
struct SymbolEntry
{
    const char* text;
    Kind kind;
};

constexpr SymbolEntry Operators[] = {
    {"=", Kind::Equal},     {"!=", Kind::NotEqual},  {"<", Kind::Less},     {">", Kind::Greater},
    {"<=", Kind::LessEqual}, {">=", Kind::GreaterEqual}, {"+", Kind::Plus},  {"-", Kind::Minus},
    {"*", Kind::Multiply},  {"/", Kind::Divide},     {"%", Kind::Modulo},   {"|", Kind::BitOr},
    {"&", Kind::BitAnd},    {"^", Kind::BitXor},     {":=", Kind::Assign},
};

// The opcodes of the operator kinds Equal .. BitXor, in kind order.
constexpr const char* OperatorOpcodeNames[] = {
    "=", "!=", "<", ">", "<=", ">=", "-", "Add", "Sub", "Mul", "Div", "Mod", "Or", "And", "Xor", "Not", "|", "&", "^",
};
// This checks the length of the table, not its order. The constructor stores the number for name i
// at operatorOpcodes[i], so a kind inserted among the operators needs its opcode name at the same
// place here, or the kinds after it pick up the wrong opcodes.
static_assert(std::size(OperatorOpcodeNames) == ZelScriptOperatorCount, "one opcode per operator kind");

// The integer literal that stands for the largest array size.
constexpr const char* MaxArraySizeWord = "MAX_ARRAY_SIZE";

using StatementCompiler = bool (ZelScriptCompiler::*)(const ScriptNode&);

// The constant flag is not part of the answer; it stays on the token. The callers test IsTypeWord
// first, so Undefined is a fallback here, while in resultKind the same value means that a function
// returns nothing.
VariableType KindOfTypeWord(const ZelScriptToken& token)
{
    switch (token.kind)
    {
    case Kind::TypeInteger:
        return VariableType::Int;
    case Kind::TypeFloat:
        return VariableType::Float;
    case Kind::TypeString:
        return VariableType::String;
    default:
        return VariableType::Undefined;
    }
}

// Copies the tokens from the given index to the end. An index at or past the end gives an empty
// list instead of an iterator out of range: for a line that is just "if", Tail(list, 1) is empty.
std::vector<ZelScriptToken> Tail(const std::vector<ZelScriptToken>& list, size_t from)
{
    if (from >= list.size())
    {
        return {};
    }
    return std::vector<ZelScriptToken>(list.begin() + static_cast<std::ptrdiff_t>(from), list.end());
}

// name "[" variable-name "]", exactly: an element read through `[]:=`.
bool IsSubscriptedName(const std::vector<ZelScriptToken>& list)
{
    // The exact size matters: "b[i]" passes, while "b[i] + 1" has six tokens and "b[2]" has a
    // literal inside the brackets, so both go the way of ordinary expressions.
    return list.size() == 4 && list[0].Is(Kind::Name) && list[1].Is(Kind::SubscriptOpen) &&
           list[2].Is(Kind::Name) && list[3].Is(Kind::SubscriptClose);
}

// An include name must stay inside the scripts folder.
bool IsSafeIncludeName(const String& name)
{
    const char* text = name.GetText();
    // A leading slash or backslash would make the path absolute, and a colon can name a drive, so
    // the colon is refused wherever it stands.
    if (text[0] == '/' || text[0] == '\\' || std::strchr(text, ':') != nullptr)
    {
        return false;
    }
    std::string part;
    for (const char* c = text;; ++c)
    {
        // The terminating zero counts as a separator too, so the last part of the name gets the
        // same test as the ones before it. The parts are compared whole: "a/../b" is refused for
        // its middle part, while "a..b" is one part and passes.
        if (*c == '/' || *c == '\\' || *c == 0)
        {
            if (part == "..")
            {
                return false;
            }
            part.clear();
            if (*c == 0)
            {
                return true;
            }
            continue;
        }
        part.push_back(*c);
    }
}

ZelScriptToken MakeSymbol(Kind kind, const char* text)
{
    ZelScriptToken token;
    token.kind = kind;
    token.text = text;
    return token;
}

// Builds a literal that the source line does not contain, such as the size of a vector type or the
// default step of a for loop. Text, integer and float are all filled in, as Tokenise does for a
// written number, so later code may read whichever it needs.
ZelScriptToken MakeIntegerLiteral(int32_t value)
{
    ZelScriptToken token;
    token.kind = Kind::IntegerLiteral;
    token.text = std::to_string(value).c_str();
    token.intValue = value;
    token.floatValue = static_cast<float>(value);
    return token;
}

} // namespace

// Looks the opcodes up by name once and keeps their numbers, so that emitting an instruction needs
// an array index and no search. Both arrays are indexed by position: opcodeNumbers follows
// ZelScriptOpcodeInfos and operatorOpcodes follows OperatorOpcodeNames.
ZelScriptCompiler::ZelScriptCompiler(const ZelScriptOpcodeTable& opcodes)
{
    for (size_t i = 0; i < ZelScriptOpcodeCount; ++i)
    {
        opcodeNumbers[i] = opcodes.GetNumber(ZelScriptOpcodeInfos[i].name);
    }
    for (size_t i = 0; i < std::size(OperatorOpcodeNames); ++i)
    {
        operatorOpcodes[i] = opcodes.GetNumber(OperatorOpcodeNames[i]);
    }
}

ZelScriptCompiler::~ZelScriptCompiler() = default;

// Replaces the error text with the formatted message, so the last call wins. A message longer than
// the buffer is cut off by vsnprintf, and a formatting failure leaves an empty text. It does not
// stop the compilation: callers return false right after it, and that false travels up to
// CompileFile.
void ZelScriptCompiler::SetError(const char* format, ...)
{
    char buffer[MessageBufferSize];
    buffer[0] = 0;
    va_list args;
    va_start(args, format);
    if (std::vsnprintf(buffer, sizeof(buffer), format, args) < 0)
    {
        buffer[0] = 0;
    }
    va_end(args);
    errorText = buffer;
}

// Returns the linker, or null with the error already set, so a caller only has to test the pointer
// and give up.
ZelScriptLinker* ZelScriptCompiler::Linker()
{
    ZelScriptLinker* linker = ZelScriptLinker::GetInstance();
    if (linker == nullptr)
    {
        SetError("No linker to settle a reference on line %d\r\n", line);
    }
    return linker;
}

// ---- the file ----------------------------------------------------------------------

bool ZelScriptCompiler::CompileFile(const char* path)
{
    // State left by an earlier file is dropped first, since one compiler can be used for several
    // files. The include list is among it: a caller that wants the paths of the previous file has
    // to take them before this call. The state of a single function is reset in CompileFunction
    // instead.
    includeList.clear();
    functionDepth = 0;
    callParentheses = false;
    blockStack.clear();
    lastClosedBlock = ZelScriptBlockKind::None;
    function = nullptr;
    line = 0;
    errorText = "";

    ScriptParser parser;
    bool compiled = parser.Load(path);
    if (!compiled)
    {
        errorText = parser.GetErrorText();
    }
    else
    {
        compiled = CompileStatements(parser.GetRoot());
    }
    if (!compiled)
    {
        // The records may name functions of this world, which its release
        // deletes; a later link must not follow them.
        if (ZelScriptLinker* linker = ZelScriptLinker::GetInstance())
        {
            linker->Clear();
        }
        // A failure can leave the statement methods at any depth, so the pointer, the depth and
        // the block stack are put back to their state outside a function. The error text is kept
        // for the caller.
        function = nullptr;
        functionDepth = 0;
        blockStack.clear();
    }
    return compiled;
}

// Compiles a node and its following siblings in order and stops at the first failure. It is
// entered for the top level by CompileFile and for nested bodies by CompileBlock, so blocks are
// compiled by recursion. A null first node, an empty body, succeeds and emits nothing.
bool ZelScriptCompiler::CompileStatements(const ScriptNode* first)
{
    struct Dispatch
    {
        const char* word;
        StatementCompiler compile;
    };
    static constexpr Dispatch Statements[] = {
        {"function", &ZelScriptCompiler::CompileFunction}, {"include", &ZelScriptCompiler::CompileInclude},
        {"if", &ZelScriptCompiler::CompileIf},             {"else", &ZelScriptCompiler::CompileElse},
        {"elseif", &ZelScriptCompiler::CompileElseIf},     {"for", &ZelScriptCompiler::CompileFor},
        {"while", &ZelScriptCompiler::CompileWhile},       {"return", &ZelScriptCompiler::CompileReturn},
    };

    for (const ScriptNode* node = first; node != nullptr; node = node->GetNextSibling())
    {
        // The index counts from zero and messages count from one. The member is overwritten for
        // nested lines, which is why CompileBlock saves and restores it.
        line = node->GetIndex() + 1;
        // A line whose first word is not in the table is a declaration, an assignment or a call,
        // and so is a line that does not start with a word.
        StatementCompiler compile = &ZelScriptCompiler::CompileStatement;
        // Only the first word chooses the statement case-insensitively; the
        // keywords inside the line are matched exactly.
        if (node->IsWord(0))
        {
            const String& word = node->GetToken(0)->text;
            for (const Dispatch& entry : Statements)
            {
                // The looser match here does not change the token kinds. "IF a" still compiles,
                // because CompileIf skips its first token, but "Function f()" is refused later:
                // Tokenise leaves that word a Name, so f does not become a FunctionName.
                if (word.CompareNoCase(entry.word) == 0)
                {
                    compile = entry.compile;
                    break;
                }
            }
        }
        if (!(this->*compile)(*node))
        {
            return false;
        }
    }
    return true;
}

// Turns the pieces of one line into typed tokens in the member list, which the next call
// overwrites. Statement methods that compile a body therefore work on a copy, as the nested lines
// pass through here before the outer statement is finished. After a failure the list may hold the
// first part of the line.
bool ZelScriptCompiler::Tokenise(const ScriptNode& node)
{
    tokens.clear();
    // Nonzero from a vector word until its brackets have been added. "Vector3 v := 1 2 3" leaves
    // the loop as float v [ 3 ] := 1 2 3, nine tokens, which is the form the declaration methods
    // already read for arrays.
    int32_t vectorSize = 0;
    const std::vector<ScriptToken>& source = node.GetTokens();
    for (size_t i = 0; i < source.size(); ++i)
    {
        const ScriptToken& piece = source[i];
        ZelScriptToken token;
        token.text = piece.text;
        switch (piece.kind)
        {
        case ScriptTokenType::Word:
        {
            bool matched = false;
            if (i == 0)
            {
                // Tried for the first word of the line alone. Elsewhere, as in a parameter list,
                // Vector3 stays a plain Name and is not accepted as a type.
                for (const VectorWord& entry : VectorWords)
                {
                    if (piece.text == entry.text)
                    {
                        token.kind = Kind::TypeFloat;
                        token.text = entry.constant ? "constant_float" : "float";
                        token.constant = entry.constant;
                        vectorSize = entry.size;
                        matched = true;
                        break;
                    }
                }
            }
            for (size_t k = 0; !matched && k < std::size(Keywords); ++k)
            {
                if (piece.text == Keywords[k].text)
                {
                    token.kind = Keywords[k].kind;
                    token.constant = Keywords[k].constant;
                    matched = true;
                }
            }
            if (!matched && piece.text == MaxArraySizeWord)
            {
                // From here on the word cannot be told from a written number, so it works wherever
                // an integer literal does, in array sizes as well as in expressions.
                token.kind = Kind::IntegerLiteral;
                token.intValue = MaxArraySize;
                token.floatValue = static_cast<float>(MaxArraySize);
                matched = true;
            }
            if (!matched)
            {
                // A name counts as a function's name here only directly after the keyword
                // "function". In a call it starts out as a Name, and CompileStatement looks for
                // FunctionName after PrepareExpression has run.
                token.kind = !tokens.empty() && tokens.back().Is(Kind::Function) ? Kind::FunctionName : Kind::Name;
            }
            break;
        }
        case ScriptTokenType::String:
            // A NUL cannot hide in a string: the parser ends the line at
            // it, which leaves the string unterminated (an invalid token).
            token.kind = Kind::StringLiteral;
            break;
        case ScriptTokenType::Number:
            // The dot decides the type, not the value: "2.0" is a float literal and "2" an integer
            // literal. Both number fields are filled in either way, so "2.7" carries 2.7 and the
            // truncated 2.
            if (piece.text.Find(".") >= 0)
            {
                token.kind = Kind::FloatLiteral;
                token.floatValue = static_cast<float>(piece.value);
                token.intValue = FloatToIntTruncate(piece.value);
            }
            else
            {
                token.kind = Kind::IntegerLiteral;
                token.intValue = FloatToIntTruncate(piece.value);
                // Taken from the truncated integer and not from the piece's own value, so that the
                // two fields of an integer literal agree.
                token.floatValue = static_cast<float>(token.intValue);
            }
            break;
        case ScriptTokenType::Comment:
            // A comment after the last token of a line says nothing.
            continue;
        case ScriptTokenType::Separator:
        {
            const String& text = piece.text;
            if (text == ",")
            {
                token.kind = Kind::Comma;
            }
            else if (text == "(")
            {
                // The same character has two kinds: CompileFunction sets callParentheses while it
                // reads its own line, so that the declaration's brackets count as those of a
                // parameter list. On other lines they are grouping brackets at this stage.
                token.kind = callParentheses ? Kind::CallOpen : Kind::Open;
            }
            else if (text == ")")
            {
                token.kind = callParentheses ? Kind::CallClose : Kind::Close;
            }
            else if (text == "[")
            {
                token.kind = Kind::SubscriptOpen;
            }
            else if (text == "]")
            {
                token.kind = Kind::SubscriptClose;
            }
            else
            {
                SetError("Invalid separator found on line %d\r\n", line);
                return false;
            }
            break;
        }
        case ScriptTokenType::Operator:
        {
            bool matched = false;
            for (const SymbolEntry& entry : Operators)
            {
                if (piece.text == entry.text)
                {
                    token.kind = entry.kind;
                    matched = true;
                    break;
                }
            }
            if (!matched)
            {
                SetError("Unrecognised operator %s on line %d\r\n", piece.text.GetText(), line);
                return false;
            }
            break;
        }
        case ScriptTokenType::Invalid:
        default:
            SetError("Invalid token found on line %d\r\n", line);
            return false;
        }
        tokens.push_back(token);
        // "Vector3 v" reads as "float v [ 3 ]".
        if (vectorSize > 0 && tokens.size() == 2)
        {
            tokens.push_back(MakeSymbol(Kind::SubscriptOpen, "["));
            tokens.push_back(MakeIntegerLiteral(vectorSize));
            tokens.push_back(MakeSymbol(Kind::SubscriptClose, "]"));
            vectorSize = 0;
        }
    }
    // A line whose pieces are all comments ends here. Since an empty list is a failure, callers
    // may read the first token without a test of their own.
    if (tokens.empty())
    {
        SetError("No valid tokens found on line %d\r\n", line);
        return false;
    }
    return true;
}

// ---- blocks ----------------------------------------------------------------------

bool ZelScriptCompiler::CompileBlock(const ScriptNode& node, ZelScriptBlockKind kind)
{
    // Statement methods and this one call each other for nested bodies, so the limit also bounds
    // the depth of the native stack. The function's own body takes the first level.
    if (functionDepth >= MaxBlockDepth)
    {
        SetError("Blocks nested too deeply on line %d\r\n", line);
        return false;
    }
    const int32_t statementLine = line;
    ++functionDepth;
    blockStack.push_back(kind);
    const bool compiled = CompileStatements(node.GetFirstChild());
    // Undone before the result is looked at, so that depth and stack stay in step on the failing
    // path as well.
    blockStack.pop_back();
    --functionDepth;
    if (!compiled)
    {
        return false;
    }
    // What follows the block reports the statement's own line.
    line = statementLine;
    // Set after the body, whose own blocks and lines have changed it meanwhile. CompileElse and
    // CompileElseIf read it to see whether an if or elseif body ended just before them.
    lastClosedBlock = kind;
    return true;
}

// Returns the if-chain record for a nesting depth and adds records when the depth is new. Adding
// may move the vector's storage, so a reference must not be kept across CompileBlock, where a
// deeper if can call this again; fetch it anew afterwards.
ZelScriptCompiler::Chain& ZelScriptCompiler::ChainAt(int32_t depth)
{
    if (static_cast<size_t>(depth) >= chains.size())
    {
        chains.resize(static_cast<size_t>(depth) + 1);
    }
    return chains[static_cast<size_t>(depth)];
}

// Emits the condition, a test of its value and a branch that is taken when the condition is false.
// The position of that branch goes back through the parameter, because its target is unknown until
// the body has been compiled; the distance given here is a placeholder for PatchBranch to replace.
bool ZelScriptCompiler::CompileCondition(const std::vector<ZelScriptToken>& condition, int32_t& branch)
{
    Operand value;
    if (!CompileExpression(condition, true, false, true, value))
    {
        return false;
    }
    if (!EmitInstruction(ZelScriptOpcodeId::True, {{value, true}}))
    {
        return false;
    }
    branch = EmitBranch(ZelScriptOpcodeId::BranchNotEqual, 8);
    return true;
}

// ---- function ----------------------------------------------------------------------

bool ZelScriptCompiler::CompileFunction(const ScriptNode& node)
{
    callParentheses = true;
    const bool tokenised = Tokenise(node);
    // Cleared before the result is tested, so that a line that fails to tokenise does not leave
    // the flag set for the lines after it.
    callParentheses = false;
    if (!tokenised)
    {
        return false;
    }
    // A copy, because compiling the body below refills the member list.
    const std::vector<ZelScriptToken> list = tokens;
    if (InsideFunction())
    {
        SetError("Cannot define a function inside function scope, line %d\r\n", line);
        return false;
    }
    if (!node.IsOpened())
    {
        SetError("Missing function code body, line %d\r\n", line);
        return false;
    }
    // The shortest declaration, "function f ( )", has four tokens. ReadParameters depends on this
    // test, as it reads the fourth token without one.
    if (list.size() <= 3)
    {
        SetError("Incomplete function declaration, line %d\r\n", line);
        return false;
    }
    const String name = list[1].text;
    int opens = 0;
    int closes = 0;
    int names = 0;
    for (const ZelScriptToken& token : list)
    {
        opens += token.Is(Kind::CallOpen) ? 1 : 0;
        closes += token.Is(Kind::CallClose) ? 1 : 0;
        names += (token.Is(Kind::Name) || token.Is(Kind::FunctionName)) && token.text == name ? 1 : 0;
    }
    // One bracket pair and one use of the name are required, so "function f(integer f)" is
    // refused: the parameter repeats the function's name and brings the count to two.
    if (!list[1].Is(Kind::FunctionName) || !list[2].Is(Kind::CallOpen) || opens != 1 || closes != 1 || names != 1)
    {
        SetError("Illegal function declaration, line %d\r\n", line);
        return false;
    }

    // Per-function state, before the parameters are read.
    parameters.clear();
    code.clear();
    instructionCount = 0;
    lastInstruction = -1;
    instructionStart = 0;
    temporaryCount = 0;
    // The chains belong to one function: their recorded branches are positions in code, which has
    // just been emptied.
    chains.clear();
    branches.clear();
    callTemporaries.clear();
    resultKind = VariableType::Undefined;

    size_t close = 0;
    if (!ReadParameters(list, close))
    {
        return false;
    }
    // A declaration that ends at the closing bracket has no result; one further type word gives
    // the result kind. In "function f(integer a, float v[3]) float" the bracket is token 11 of 13,
    // so close + 2 equals the size and token 12 is the result type. Anything longer is refused.
    if (close + 1 == list.size())
    {
        resultKind = VariableType::Undefined;
    }
    else if (close + 2 == list.size() && list[close + 1].IsTypeWord())
    {
        resultKind = KindOfTypeWord(list[close + 1]);
    }
    else
    {
        SetError("Illegal function return type declaration, line %d\r\n", line);
        return false;
    }

    ZelScriptFunctionContainer* container = ZelScriptFunctionContainer::GetInstance();
    ZelScriptFunction* created = nullptr;
    // The check comes before Create, so an existing function with that name is left as it is and
    // the new declaration fails.
    if (container != nullptr && container->Find(name) == nullptr)
    {
        created = container->Create(name, String());
    }
    if (created == nullptr)
    {
        SetError("A function already exists with the name %s, line %d\r\n", name.GetText(), line);
        return false;
    }
    // The arguments and the result kind are set before the body is compiled, so a call to itself
    // inside the body meets the complete signature.
    for (const Parameter& parameter : parameters)
    {
        created->AddArgument(parameter.kind, parameter.arraySize);
    }
    created->SetResultKind(resultKind);

    // Registered before its body, so that it can call itself.
    function = created;
    if (!CompileBlock(node, ZelScriptBlockKind::Function))
    {
        // A half-compiled body must not run, nor may the function be left
        // without code: it does nothing and returns.
        code.clear();
        instructionCount = 0;
        EmitOpcode(ZelScriptOpcodeId::Return);
        created->SetCode(code.data(), static_cast<int32_t>(code.size()));
        created->SetInstructionCount(instructionCount);
        function = nullptr;
        return false;
    }
    // Runs before SetCode so that the size handed over covers what it adds, and before the
    // function pointer is cleared.
    EmitFinalReturn();
    created->SetCode(code.data(), static_cast<int32_t>(code.size()));
    created->SetInstructionCount(instructionCount);
    function = nullptr;
    return true;
}

// Reads the parameters and reports the index of the closing bracket through close, from which
// CompileFunction goes on to the result type. A failure can leave some parameters in the member
// list; the next function clears it before reading its own.
bool ZelScriptCompiler::ReadParameters(const std::vector<ZelScriptToken>& list, size_t& close)
{
    // Tokens 0 to 2 are the keyword, the name and the opening bracket, as checked by the caller.
    size_t i = 3;
    if (list[i].Is(Kind::CallClose))
    {
        close = i;
        return true;
    }
    for (;;)
    {
        if (i + 1 >= list.size() || !list[i].IsTypeWord() || !list[i + 1].Is(Kind::Name))
        {
            SetError("Illegal function declaration, line %d\r\n", line);
            return false;
        }
        Parameter parameter;
        parameter.name = list[i + 1].text;
        parameter.kind = KindOfTypeWord(list[i]);
        i += 2;
        if (i < list.size() && list[i].Is(Kind::SubscriptOpen))
        {
            // The size has to be an integer literal, and MAX_ARRAY_SIZE counts as one by now.
            // Unlike a local or global array, a parameter cannot take its size from a global
            // variable. The bounds test comes first, so that a line that breaks off after the
            // bracket is not read past its end.
            if (i + 2 >= list.size() || !list[i + 1].Is(Kind::IntegerLiteral) ||
                !list[i + 2].Is(Kind::SubscriptClose) || list[i + 1].intValue < 1 ||
                list[i + 1].intValue > MaxArraySize)
            {
                SetError("Illegal array variable in function declaration, line %d\r\n", line);
                return false;
            }
            parameter.arraySize = list[i + 1].intValue;
            // Arrays are listed under the name of their first element, so "float v[3]" is stored
            // as v[0]. DeclareLocal compares with both forms when it looks for a clash.
            parameter.name.Append("[0]");
            i += 3;
        }
        parameters.push_back(parameter);
        if (i < list.size() && list[i].Is(Kind::CallClose))
        {
            close = i;
            return true;
        }
        if (i + 1 >= list.size() || !list[i].Is(Kind::Comma) || !list[i + 1].IsTypeWord())
        {
            SetError("Illegal function declaration, line %d\r\n", line);
            return false;
        }
        // Steps over the comma. The test above has made sure that a type word follows, so a
        // trailing comma as in "(integer a, )" is an error.
        ++i;
    }
}

// ---- include -----------------------------------------------------------------------

bool ZelScriptCompiler::CompileInclude(const ScriptNode& node)
{
    if (!Tokenise(node))
    {
        return false;
    }
    const std::vector<ZelScriptToken> list = tokens;
    if (InsideFunction())
    {
        SetError("Cannot include a zelscript inside function scope, line %d\r\n", line);
        return false;
    }
    if (list.size() != 2 || !list[1].Is(Kind::StringLiteral) || list[1].text.IsEmpty() || node.IsOpened() ||
        !IsSafeIncludeName(list[1].text))
    {
        SetError("Illegal include statement, line %d\r\n", line);
        return false;
    }
    const String path = String("ZelScripts/") + list[1].text + ".zelscript";
    for (const String& listed : includeList)
    {
        // Compared without regard to case, so "Util" and "util" count as one file and the first
        // spelling is kept.
        if (listed.CompareNoCase(path.GetText()) == 0)
        {
            return true;
        }
    }
    // The folder and the extension are added here, so a script writes just the name: "util"
    // becomes ZelScripts/util.zelscript.
    includeList.push_back(path);
    return true;
}

// ---- if, elseif, else ----------------------------------------------------------------

bool ZelScriptCompiler::CompileIf(const ScriptNode& node)
{
    if (!Tokenise(node))
    {
        return false;
    }
    const std::vector<ZelScriptToken> list = tokens;
    if (!node.IsOpened())
    {
        SetError("Missing if statement code body, line %d\r\n", line);
        return false;
    }
    if (!InsideFunction())
    {
        SetError("An if statement outside of function on line %d\r\n", line);
        return false;
    }
    const int32_t depth = functionDepth;
    {
        // The inner scope ends the reference before the body is compiled, since a nested if may
        // make the chains vector grow and move. The record is emptied because an earlier if at the
        // same depth may have left its branches in it.
        Chain& chain = ChainAt(depth);
        chain.jumpsToEnd.clear();
        chain.pendingBranch = -1;
    }
    int32_t branch = -1;
    if (!CompileCondition(Tail(list, 1), branch) || !CompileBlock(node, ZelScriptBlockKind::If))
    {
        return false;
    }
    // A false condition lands just behind the body, which is right if nothing follows. The branch
    // is remembered as pending, so that an elseif or else can aim it again, past the jump it adds
    // at the end of this body.
    PatchBranch(branch);
    ChainAt(depth).pendingBranch = branch;
    return true;
}

bool ZelScriptCompiler::CompileElse(const ScriptNode& node)
{
    if (!Tokenise(node))
    {
        return false;
    }
    const size_t count = tokens.size();
    if (!node.IsOpened())
    {
        SetError("Missing else code body, line %d\r\n", line);
        return false;
    }
    if (!InsideFunction())
    {
        SetError("An else statement outside of function on line %d\r\n", line);
        return false;
    }
    const int32_t depth = functionDepth;
    // Two things must hold: the block closed last was an if or elseif, and a chain at this depth
    // still has a condition waiting. An ordinary line in between resets lastClosedBlock, and an
    // else uses up the pending branch, so a second else finds nothing to attach to.
    if ((lastClosedBlock != ZelScriptBlockKind::If && lastClosedBlock != ZelScriptBlockKind::ElseIf) ||
        ChainAt(depth).pendingBranch < 0)
    {
        SetError("An else statement without a preceding if or elseif statement on line %d\r\n", line);
        return false;
    }
    if (count != 1)
    {
        SetError("Illegal else statement, line %d\r\n", line);
        return false;
    }
    // This jump belongs to the body before the else: when that body has run, it skips the else
    // body. It has to be emitted before the pending branch is patched, or a false condition would
    // land on the jump and skip the else body too.
    const int32_t jump = EmitBranch(ZelScriptOpcodeId::Branch, 8);
    {
        Chain& chain = ChainAt(depth);
        RecordJumpToEnd(chain, jump);
        // The last condition, when false, now lands on the else body.
        PatchBranch(chain.pendingBranch);
        chain.pendingBranch = -1;
    }
    if (!CompileBlock(node, ZelScriptBlockKind::Else))
    {
        return false;
    }
    // The end of the chain is known only now. The record is fetched again because the body may
    // have moved it.
    PatchJumpsToEnd(ChainAt(depth));
    return true;
}

bool ZelScriptCompiler::CompileElseIf(const ScriptNode& node)
{
    if (!Tokenise(node))
    {
        return false;
    }
    const std::vector<ZelScriptToken> list = tokens;
    if (!node.IsOpened())
    {
        SetError("Missing elseif statement code body, line %d\r\n", line);
        return false;
    }
    if (!InsideFunction())
    {
        SetError("An elseif statement outside of function on line %d\r\n", line);
        return false;
    }
    const int32_t depth = functionDepth;
    if ((lastClosedBlock != ZelScriptBlockKind::If && lastClosedBlock != ZelScriptBlockKind::ElseIf) ||
        ChainAt(depth).pendingBranch < 0)
    {
        SetError("An elseif statement without a preceding if or elseif statement on line %d\r\n", line);
        return false;
    }
    // Closes the preceding body with a jump over this elseif. The pending branch is then patched
    // to the place behind that jump, where the code of the new condition starts, so the conditions
    // are tried in order until one holds.
    const int32_t jump = EmitBranch(ZelScriptOpcodeId::Branch, 8);
    {
        Chain& chain = ChainAt(depth);
        RecordJumpToEnd(chain, jump);
        PatchBranch(chain.pendingBranch);
        chain.pendingBranch = -1;
    }
    int32_t branch = -1;
    if (!CompileCondition(Tail(list, 1), branch) || !CompileBlock(node, ZelScriptBlockKind::ElseIf))
    {
        return false;
    }
    PatchBranch(branch);
    Chain& chain = ChainAt(depth);
    // The new condition becomes the pending one for a following elseif or else. The jumps of the
    // earlier bodies are aimed at this point as well, because the chain may end here.
    chain.pendingBranch = branch;
    PatchJumpsToEnd(chain);
    return true;
}

// ---- loops ---------------------------------------------------------------------------

bool ZelScriptCompiler::CompileFor(const ScriptNode& node)
{
    if (!Tokenise(node))
    {
        return false;
    }
    const std::vector<ZelScriptToken> list = tokens;
    if (!node.IsOpened())
    {
        SetError("Missing for loop code body, line %d\r\n", line);
        return false;
    }
    if (!InsideFunction())
    {
        SetError("A for loop statement outside of function on line %d\r\n", line);
        return false;
    }
    // "for i from 1 to 3" has six tokens, and a step adds two, so six and eight are the only
    // lengths accepted below. The bounds and the step are single literals or names, not
    // expressions.
    if (list.size() <= 5)
    {
        SetError("Incomplete for loop statement, line %d\r\n", line);
        return false;
    }
    if (!list[1].Is(Kind::Name))
    {
        SetError("For loop variable not specified, line %d\r\n", line);
        return false;
    }
    const auto isValue = [](const ZelScriptToken& token) {
        return token.IsNumberLiteral() || token.Is(Kind::Name);
    };
    const bool withStep = list.size() == 8;
    if ((list.size() != 6 && !withStep) || !list[2].Is(Kind::From) || !isValue(list[3]) || !list[4].Is(Kind::To) ||
        !isValue(list[5]) || (withStep && (!list[6].Is(Kind::Step) || !isValue(list[7]))))
    {
        SetError("Illegal for loop statement, line %d\r\n", line);
        return false;
    }
    const ZelScriptToken step = withStep ? list[7] : MakeIntegerLiteral(1);
    // Only a negative literal counts down; a variable step always counts up.
    const bool countDown = (step.Is(Kind::IntegerLiteral) && step.intValue < 0) ||
                           (step.Is(Kind::FloatLiteral) && step.floatValue < 0.0f);

    // The bound and the step are named before the body, whose locals must
    // not take their names over; they are read on every pass.
    Operand variable;
    Operand bound;
    Operand stepValue;
    // The start value is assigned last, after the bound and the step have been resolved, and
    // before the loop's top is taken, so it is written once and not on each pass.
    if (!ResolveOperand(variable, list[1]) || !ResolveValue(bound, list[5]) || !ResolveValue(stepValue, step) ||
        !EmitAssignment(variable, list[3]))
    {
        return false;
    }
    // The backward branch returns here, to the start of the body.
    const auto top = static_cast<int32_t>(code.size());
    if (!CompileBlock(node, ZelScriptBlockKind::For) || !EmitCompare(variable, bound))
    {
        return false;
    }
    // The comparison stands behind the body, and equality leaves the loop. For "for i from 1 to 3"
    // the body runs with 1, 2 and 3, and i is still 3 afterwards because the step is skipped on
    // the way out. Counting down from 3 to 1 with step -1 uses the other branch and runs with 3, 2
    // and 1.
    const int32_t exit =
        EmitBranch(countDown ? ZelScriptOpcodeId::BranchLessEqual : ZelScriptOpcodeId::BranchGreaterEqual, 8);
    if (!EmitInstruction(ZelScriptOpcodeId::Add, {{variable, true}, {variable, true}, {stepValue, true}}))
    {
        return false;
    }
    // The distance is counted from the start of the branch itself, because the size is read before
    // the branch is emitted. With the top at 40 and the code now at 100 it is -60. The exit is
    // patched afterwards, so it lands behind this branch.
    EmitBranch(ZelScriptOpcodeId::Branch, top - static_cast<int32_t>(code.size()));
    PatchBranch(exit);
    return true;
}

bool ZelScriptCompiler::CompileWhile(const ScriptNode& node)
{
    if (!Tokenise(node))
    {
        return false;
    }
    const std::vector<ZelScriptToken> list = tokens;
    if (!node.IsOpened())
    {
        SetError("Missing while loop code body, line %d\r\n", line);
        return false;
    }
    if (!InsideFunction())
    {
        SetError("A while loop statement outside of function on line %d\r\n", line);
        return false;
    }
    // Taken before the condition is emitted, so the branch at the end goes back to the test and
    // the condition is worked out anew on each pass. If it is false at first, the body does not
    // run.
    const auto top = static_cast<int32_t>(code.size());
    int32_t exit = -1;
    if (!CompileCondition(Tail(list, 1), exit) || !CompileBlock(node, ZelScriptBlockKind::While))
    {
        return false;
    }
    EmitBranch(ZelScriptOpcodeId::Branch, top - static_cast<int32_t>(code.size()));
    PatchBranch(exit);
    return true;
}

// ---- return --------------------------------------------------------------------------

bool ZelScriptCompiler::CompileReturn(const ScriptNode& node)
{
    if (!Tokenise(node))
    {
        return false;
    }
    const std::vector<ZelScriptToken> list = tokens;
    if (node.IsOpened())
    {
        SetError("Return statement with code body, line %d\r\n", line);
        return false;
    }
    if (!InsideFunction())
    {
        // There is no function to return from, nor any code to put it in.
        SetError("Compile error outside of function scope on line %d\r\n", line);
        return false;
    }
    // A bare return must match a function without a result, and a return with a value one that
    // declares a result kind; the two tests from here on refuse the mixed cases.
    if (list.size() == 1)
    {
        if (resultKind != VariableType::Undefined)
        {
            SetError("Incomplete return statement on line %d\r\n", line);
            return false;
        }
        EmitOpcode(ZelScriptOpcodeId::Return);
        return true;
    }
    if (resultKind == VariableType::Undefined)
    {
        SetError("Returning a value from a function with no return variable on line %d\r\n", line);
        return false;
    }
    const bool numericResult = resultKind == VariableType::Int || resultKind == VariableType::Float;
    // Compares the value's kind with the declared result as far as it is known while compiling.
    // Integer and float are accepted for each other; a string function takes a string only. A kind
    // not yet known passes without a check.
    const auto checkKind = [&](const Operand& value) {
        if (!value.kindKnown)
        {
            return true;
        }
        const bool numeric = value.kind == VariableType::Int || value.kind == VariableType::Float;
        if (numericResult && !numeric)
        {
            SetError("Returning non numeric type on line %d\r\n", line);
            return false;
        }
        if (resultKind == VariableType::String && value.kind != VariableType::String)
        {
            SetError("Returning non string type on line %d\r\n", line);
            return false;
        }
        return true;
    };

    std::vector<ZelScriptToken> expression = Tail(list, 1);
    if (!PrepareExpression(expression, true))
    {
        return false;
    }
    // Stands for the result of the running call instead of a variable, so the value is written
    // straight there and the Return that follows needs no operand.
    Operand frameResult;
    frameResult.mode = ZelScriptOperandMode::Result;
    // Asked after PrepareExpression, which may change the tokens. A plain element read is done by
    // one indexed assignment into the result, without a temporary for the element.
    if (IsSubscriptedName(expression))
    {
        Operand array;
        Operand index;
        if (!ResolveOperand(array, expression[0]) || !ResolveOperand(index, expression[2]) || !checkKind(array) ||
            !EmitIndexedAssignment(frameResult, nullptr, array, &index))
        {
            return false;
        }
    }
    else
    {
        // No negative-literal step here: "return a -1" is two values.
        Operand value;
        if (!CompileExpression(expression, false, true, false, value) || !checkKind(value) ||
            !EmitInstruction(ZelScriptOpcodeId::Assign, {{frameResult, false}, {value, numericResult}}))
        {
            return false;
        }
    }
    EmitOpcode(ZelScriptOpcodeId::Return);
    return true;
}

// ---- declaration, assignment and call lines --------------------------------------------

bool ZelScriptCompiler::CompileStatement(const ScriptNode& node)
{
    if (!Tokenise(node))
    {
        return false;
    }
    std::vector<ZelScriptToken> list = tokens;
    if (node.IsOpened())
    {
        SetError("Code line with opening and closing braces on line %d\r\n", line);
        return false;
    }
    // An ordinary line ends a chain of if and elseif: an else that comes after it has no condition
    // to belong to.
    lastClosedBlock = ZelScriptBlockKind::None;
    if (list[0].IsTypeWord())
    {
        // A declaration prepares only its initial expression: its value
        // list is blank-separated and is not an expression.
        return InsideFunction() ? DeclareLocal(list) : DeclareGlobal(list);
    }
    if (!InsideFunction())
    {
        SetError("Compile error outside of function scope on line %d\r\n", line);
        return false;
    }
    // From here on the first token tells a call from an assignment, so the whole line, destination
    // included, has to be prepared before the kinds are tested.
    if (!PrepareExpression(list, true))
    {
        return false;
    }
    if (list[0].Is(Kind::FunctionName))
    {
        return CompileCallStatement(list);
    }
    if (list[0].Is(Kind::Name))
    {
        if (list.size() == 1)
        {
            SetError("Incomplete variable assignment or function call on line %d\r\n", line);
            return false;
        }
        if (list[1].Is(Kind::Assign))
        {
            return CompileAssignment(list);
        }
        if (list[1].Is(Kind::SubscriptOpen))
        {
            return CompileElementAssignment(list);
        }
    }
    SetError("Compile error on line %d\r\n", line);
    return false;
}

// A call used as a statement takes the same postfix route as one inside an expression; the operand
// it yields is dropped. Three tokens are the least a call can have: the name and its two brackets.
bool ZelScriptCompiler::CompileCallStatement(const std::vector<ZelScriptToken>& list)
{
    if (list.size() < 3)
    {
        SetError("Incomplete function call on line %d\r\n", line);
        return false;
    }
    std::vector<ZelScriptToken> postfix;
    Operand unused;
    return ToPostfix(list, postfix) && EmitPostfix(unused, postfix, false);
}

bool ZelScriptCompiler::CompileAssignment(const std::vector<ZelScriptToken>& list)
{
    if (list.size() < 3)
    {
        SetError("Incomplete variable assignment on line %d\r\n", line);
        return false;
    }
    // The destination is resolved before the right side is compiled, so an unusable name on the
    // left fails before code for the value is emitted.
    Operand destination;
    if (!ResolveOperand(destination, list[0]))
    {
        return false;
    }
    const std::vector<ZelScriptToken> expression = Tail(list, 2);
    if (IsSubscriptedName(expression))
    {
        Operand array;
        Operand index;
        return ResolveOperand(array, expression[0]) && ResolveOperand(index, expression[2]) &&
               EmitIndexedAssignment(destination, nullptr, array, &index);
    }
    Operand value;
    return CompileExpression(expression, false, true, true, value) && EmitMove(destination, value);
}

// Handles "a[i] := value". The shortest form has six tokens, and the subscript must be a name.
// With "b[j]" on the right, source and destination both carry an index and one indexed assignment
// does the copy; otherwise the value is worked out first and stored with a null source index.
bool ZelScriptCompiler::CompileElementAssignment(const std::vector<ZelScriptToken>& list)
{
    if (list.size() <= 5)
    {
        SetError("Incomplete array variable assignment on line %d\r\n", line);
        return false;
    }
    if (!list[2].Is(Kind::Name))
    {
        SetError("Illegal array subscript on line %d\r\n", line);
        return false;
    }
    if (!list[3].Is(Kind::SubscriptClose))
    {
        SetError("Illegal array variable assignment on line %d\r\n", line);
        return false;
    }
    if (!list[4].Is(Kind::Assign))
    {
        SetError("Illegal variable assignment on line %d\r\n", line);
        return false;
    }
    Operand array;
    Operand index;
    if (!ResolveOperand(array, list[0]) || !ResolveOperand(index, list[2]))
    {
        return false;
    }
    const std::vector<ZelScriptToken> expression = Tail(list, 5);
    if (IsSubscriptedName(expression))
    {
        Operand source;
        Operand sourceIndex;
        return ResolveOperand(source, expression[0]) && ResolveOperand(sourceIndex, expression[2]) &&
               EmitIndexedAssignment(array, &index, source, &sourceIndex);
    }
    Operand value;
    return CompileExpression(expression, false, true, true, value) &&
           EmitIndexedAssignment(array, &index, value, nullptr);
}

// Gets an array size while compiling, from an integer literal or from the present value of a
// global integer. With "integer N := 4" declared before it, "float a[N]" has four elements, and a
// later change of N does not resize it. On false, size is untouched. The range is left to the
// callers to check.
bool ZelScriptCompiler::ReadArraySize(const ZelScriptToken& token, int32_t& size) const
{
    if (token.Is(Kind::IntegerLiteral))
    {
        size = token.intValue;
        return true;
    }
    if (token.Is(Kind::Name))
    {
        const VariableContainer* globals = VariableContainer::GetInstance();
        const Variable* global = globals != nullptr ? globals->Get(token.text) : nullptr;
        if (global != nullptr && global->GetKind() == VariableType::Int)
        {
            size = global->GetNumber();
            return true;
        }
    }
    return false;
}

// Creates the variables right away while compiling and emits no code, which is why a later line
// can use a global integer as an array size. The tokens, the names and the literal values are
// checked before the first variable is created, so those errors leave no half-declared array
// behind.
bool ZelScriptCompiler::DeclareGlobal(const std::vector<ZelScriptToken>& list)
{
    const size_t count = list.size();
    if (count == 1 || !list[1].Is(Kind::Name))
    {
        SetError("Incomplete variable declaration on line %d\r\n", line);
        return false;
    }
    const VariableType kind = KindOfTypeWord(list[0]);
    const String& name = list[1].text;
    // Zero stands for a single variable, as a declared array has at least one element.
    int32_t size = 0;
    std::vector<const ZelScriptToken*> values;
    if (count == 2)
    {
    }
    else if (list[2].Is(Kind::Assign))
    {
        // A global's initial value is one token, since there is no function whose code could work
        // out an expression.
        if (count != 4)
        {
            SetError("Illegal variable assignment on line %d\r\n", line);
            return false;
        }
        values.push_back(&list[3]);
    }
    else if (list[2].Is(Kind::SubscriptOpen))
    {
        if (count < 5 || !list[4].Is(Kind::SubscriptClose))
        {
            SetError("Incomplete array declaration on line %d\r\n", line);
            return false;
        }
        if (!ReadArraySize(list[3], size) || size < 1 || size > MaxArraySize)
        {
            SetError("Illegal array size on line %d\r\n", line);
            return false;
        }
        if (count > 5)
        {
            if (!list[5].Is(Kind::Assign))
            {
                SetError("Incorrect variable declaration on line %d\r\n", line);
                return false;
            }
            for (size_t i = 6; i < count; ++i)
            {
                values.push_back(&list[i]);
            }
            // All elements get a value or none does. In "integer a[3] := 1 2 3" the values start
            // at token 6 and there are three of them; two would be refused.
            if (values.size() != static_cast<size_t>(size))
            {
                SetError("Illegal array size on line %d\r\n", line);
                return false;
            }
        }
    }
    else
    {
        SetError("Incorrect variable declaration on line %d\r\n", line);
        return false;
    }

    VariableContainer* globals = VariableContainer::GetInstance();
    if (globals == nullptr)
    {
        SetError("No global variables to declare %s in, line %d\r\n", name.GetText(), line);
        return false;
    }
    std::vector<String> names;
    if (size == 0)
    {
        names.push_back(name);
    }
    // An array becomes one variable per element, named a[0], a[1] and so on; no variable is
    // created under the bare name. For a single variable the loop does not run.
    for (int32_t i = 0; i < size; ++i)
    {
        char element[32];
        std::snprintf(element, sizeof(element), "[%d]", static_cast<int>(i));
        names.push_back(name + element);
    }
    for (const String& taken : names)
    {
        if (globals->Exists(taken))
        {
            SetError("A variable already exists with the name %s, line %d\r\n", taken.GetText(), line);
            return false;
        }
    }
    if (kind != VariableType::String)
    {
        for (const ZelScriptToken* value : values)
        {
            if (!value->IsNumberLiteral())
            {
                SetError("Illegal variable declaration assignment type on line %d\r\n", line);
                return false;
            }
        }
    }

    std::vector<Variable*> created;
    for (const String& each : names)
    {
        Variable* variable = globals->Create(each, "Variable");
        if (variable == nullptr)
        {
            SetError("A variable already exists with the name %s, line %d\r\n", each.GetText(), line);
            return false;
        }
        variable->Bind(kind, nullptr);
        created.push_back(variable);
    }
    if (size > 0)
    {
        Variable* head = created[0];
        // The size was checked against MaxArraySize above, so that constant has to stay within 16
        // bits for this conversion to keep the value.
        const auto elements = static_cast<uint16_t>(size);
        head->SetArray(elements, head, 0);
        // Starts at 1 because the head is element 0 and was set up by the line before. The links
        // go both ways: an element knows its head and its own index, and the head can find its
        // elements.
        for (uint16_t i = 1; i < elements; ++i)
        {
            created[i]->SetArray(elements, head, i);
            head->SetElement(i, created[i]);
        }
    }
    for (size_t i = 0; i < created.size(); ++i)
    {
        Variable* variable = created[i];
        // Reached for all the variables of a declaration without values, or for none, as the
        // counts were matched before. Such variables start as 0 or as an empty text.
        if (i >= values.size())
        {
            if (kind == VariableType::String)
            {
                variable->SetText(kind, "");
            }
            else
            {
                variable->SetInt(kind, 0);
            }
        }
        else if (kind == VariableType::String)
        {
            // A string takes the token's text, whatever its kind.
            variable->SetText(kind, values[i]->text.GetText());
        }
        else if (values[i]->Is(Kind::IntegerLiteral))
        {
            variable->SetInt(kind, values[i]->intValue);
        }
        else
        {
            variable->SetFloat(kind, values[i]->floatValue);
        }
        // The flag is set after the initial value has been stored, and for an array it is set on
        // each element.
        variable->SetConstant(list[0].constant);
    }
    return true;
}

// Reserves the slots of a local in the current function and emits the code for its initial value,
// so the value is assigned whenever execution passes the line. Without an initial value this
// method emits no assignment.
bool ZelScriptCompiler::DeclareLocal(const std::vector<ZelScriptToken>& list)
{
    const size_t count = list.size();
    if (count == 1)
    {
        SetError("Incomplete local variable declaration on line %d\r\n", line);
        return false;
    }
    if (!list[1].Is(Kind::Name))
    {
        SetError("Illegal local variable declaration on line %d\r\n", line);
        return false;
    }
    const VariableType kind = KindOfTypeWord(list[0]);
    const String& name = list[1].text;
    int32_t size = 0;
    std::vector<const ZelScriptToken*> values;
    std::vector<ZelScriptToken> expression;
    if (count >= 3 && list[2].Is(Kind::SubscriptOpen))
    {
        if (count < 5)
        {
            SetError("Incomplete array variable declaration on line %d\r\n", line);
            return false;
        }
        if (!list[4].Is(Kind::SubscriptClose))
        {
            SetError("Illegal array variable declaration on line %d\r\n", line);
            return false;
        }
        if (!ReadArraySize(list[3], size) || size < 1 || size > MaxArraySize)
        {
            SetError("Illegal array size on line %d\r\n", line);
            return false;
        }
        if (count > 5)
        {
            // The values begin behind the assign sign at token 5. That sign is tested after they
            // are collected, together with the count, so a missing sign and a wrong number of
            // values give the same message.
            for (size_t i = 6; i < count; ++i)
            {
                values.push_back(&list[i]);
            }
            if (!list[5].Is(Kind::Assign) || values.size() != static_cast<size_t>(size))
            {
                SetError("Illegal array variable assignment on line %d\r\n", line);
                return false;
            }
        }
    }
    else if (count > 2)
    {
        // One token after the name is an incomplete assignment, whatever it is. The initial value
        // of a single local may be a whole expression, unlike that of a global.
        if (list[2].Is(Kind::Assign) && count >= 4)
        {
            expression = Tail(list, 3);
        }
        else if (count == 3)
        {
            SetError("Incomplete variable assignment on line %d\r\n", line);
            return false;
        }
        else
        {
            SetError("Illegal variable assignment on line %d\r\n", line);
            return false;
        }
    }

    // Locals are looked up by the name of their first slot, which for an array is its element 0.
    const String key = size > 0 ? name + "[0]" : name;
    if (FindLocal(key) >= 0)
    {
        SetError("A local variable already exists with the name %s, line %d\r\n", name.GetText(), line);
        return false;
    }
    for (const Parameter& parameter : parameters)
    {
        if (parameter.name == name || parameter.name == name + "[0]")
        {
            SetError("A function parameter already has the name %s, line %d\r\n", name.GetText(), line);
            return false;
        }
    }
    int32_t slot = 0;
    // Comes after the checks for a taken name, so a refused declaration does not use up slots. It
    // reports the first slot through slot; the elements of an array follow in order.
    if (!AddLocal(name, kind, size, slot))
    {
        return false;
    }
    if (!expression.empty())
    {
        const Operand destination = LocalOperand(slot, kind);
        if (!PrepareExpression(expression, false))
        {
            return false;
        }
        if (IsSubscriptedName(expression))
        {
            Operand array;
            Operand index;
            return ResolveOperand(array, expression[0]) && ResolveOperand(index, expression[2]) &&
                   EmitIndexedAssignment(destination, nullptr, array, &index);
        }
        Operand value;
        return CompileExpression(expression, false, false, true, value) && EmitMove(destination, value);
    }
    // Stores the listed values one by one in consecutive slots: with the first slot at 5, three
    // values go to 5, 6 and 7. For a single variable the list is empty and the loop does nothing.
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (!EmitAssignment(LocalOperand(slot + static_cast<int32_t>(i), kind), *values[i]))
        {
            return false;
        }
    }
    return true;
}

} // namespace velmar
