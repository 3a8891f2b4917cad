// ZelScriptCompiler: expressions. The preparation of a line's tokens (calls
// and subscripts), the negative-literal step, the postfix conversion with
// its one-operator-at-a-time rule, the evaluation into instructions with
// temporaries, and the resolution of names and literals to operands.
#include "Script/ZelScriptCompiler.h"

#include "Foundation/LocalVariableContainer.h"
#include "Foundation/NumericConversion.h"
#include "Foundation/Variable.h"
#include "Foundation/VariableContainer.h"
#include "Script/ZelScriptFunction.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace velmar
{

namespace
{

using Kind = ZelScriptTokenKind;

// Precedence by operator kind, Equal .. BitXor.
constexpr int Precedence[] = {
    2, 2,          // = !=
    3, 3, 3, 3,    // < > <= >=
    7,             // unary minus
    4, 4,          // + -
    5, 5, 5,       // * / %
    0, 0, 0,       // or and xor
    6,             // not
    1, 1, 1,       // | & ^
};
// The assertion catches a missing entry but not a wrong order: entries are found by the distance
// of the kind from the first operator.
static_assert(std::size(Precedence) == ZelScriptOperatorCount, "one precedence per operator kind");

int PrecedenceOf(const ZelScriptToken& token)
{
    return Precedence[static_cast<int32_t>(token.kind) - ZelScriptFirstOperator];
}

int32_t OperatorIndex(Kind kind)
{
    return static_cast<int32_t>(kind) - ZelScriptFirstOperator;
}

bool IsAnyOpen(const ZelScriptToken& token)
{
    return token.Is(Kind::Open) || token.Is(Kind::CallOpen);
}

bool IsNegativeLiteral(const ZelScriptToken& token)
{
    return (token.Is(Kind::IntegerLiteral) && token.intValue < 0) ||
           (token.Is(Kind::FloatLiteral) && token.floatValue < 0.0f);
}

// Comparing bits tells 0.0 from -0.0, which compare equal as floats.
uint32_t FloatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

} // namespace

// ---- preparation -----------------------------------------------------------------------

bool ZelScriptCompiler::PrepareExpression(std::vector<ZelScriptToken>& list, bool statement)
{
    // Calls: a "(" right after a name makes the name a function and counts
    // the call's arguments.
    struct OpenCall
    {
        size_t nameIndex;
        // Parenthesis depth before the call's own one, so the matching close is the one that
        // brings the depth back to it.
        int depth;
        // Zero until something is seen between the parentheses, which separates f() from f(a);
        // from then on each comma adds one.
        int32_t count;
    };
    // Innermost call last. For f(a, g(b)) the walk opens f at depth 0, counts 1 at a and 2 at the
    // comma, opens g at depth 1 and counts 1 at b; the two closes then store 1 in g and 2 in f.
    std::vector<OpenCall> open;
    int depth = 0;
    for (size_t i = 0; i < list.size(); ++i)
    {
        ZelScriptToken& token = list[i];
        if (token.Is(Kind::Open) || token.Is(Kind::CallOpen))
        {
            // An argument that starts with a parenthesis, as in f((a)), counts for the enclosing
            // call, and this has to come before a new call is pushed.
            if (!open.empty() && open.back().count == 0)
            {
                open.back().count = 1;
            }
            if (i > 0 && list[i - 1].Is(Kind::Name))
            {
                list[i - 1].kind = Kind::FunctionName;
                token.kind = Kind::CallOpen;
                open.push_back({i - 1, depth, 0});
            }
            ++depth;
        }
        else if (token.Is(Kind::Close) || token.Is(Kind::CallClose))
        {
            --depth;
            if (depth < 0)
            {
                SetError("Missing opening parenthesis on line %d\r\n", line);
                return false;
            }
            if (!open.empty() && open.back().depth == depth)
            {
                if (list[i - 1].Is(Kind::Comma))
                {
                    SetError("Missing function parameter on line %d\r\n", line);
                    return false;
                }
                token.kind = Kind::CallClose;
                list[open.back().nameIndex].argumentCount = open.back().count;
                open.pop_back();
            }
            else
            {
                token.kind = Kind::Close;
            }
        }
        else if (token.Is(Kind::Comma))
        {
            if (open.empty())
            {
                SetError("Missing function name on line %d\r\n", line);
                return false;
            }
            if (list[i - 1].Is(Kind::Comma) || list[i - 1].Is(Kind::CallOpen))
            {
                SetError("Missing function parameter on line %d\r\n", line);
                return false;
            }
            ++open.back().count;
        }
        else if (!open.empty() && open.back().count == 0)
        {
            open.back().count = 1;
        }
    }
    if (depth > 0)
    {
        SetError("Missing closing parenthesis on line %d\r\n", line);
        return false;
    }

    // Subscripts: a literal one is folded into the name ("a[2]"), except for
    // the destination of a statement, which gets a constant to index with.
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (!list[i].Is(Kind::SubscriptOpen))
        {
            continue;
        }
        if (i == 0 || i + 2 >= list.size() || !list[i + 2].Is(Kind::SubscriptClose))
        {
            SetError("Illegal array variable expression on line %d\r\n", line);
            return false;
        }
        ZelScriptToken& subscript = list[i + 1];
        if (subscript.Is(Kind::FloatLiteral) || subscript.Is(Kind::StringLiteral))
        {
            SetError("Illegal array subscript type on line %d\r\n", line);
            return false;
        }
        if (!subscript.Is(Kind::IntegerLiteral))
        {
            continue;
        }
        if (statement && i == 1)
        {
            // The constant is named by the literal's text, so once the token is a Name,
            // ResolveOperand finds it among the globals like a variable.
            if (LiteralConstant(subscript) == nullptr)
            {
                return false;
            }
            subscript.kind = Kind::Name;
            continue;
        }
        // In a declaration, where a type word stands before the name, the number in brackets is a
        // size and not an element to fold.
        if (i >= 2 && list[i - 2].IsTypeWord())
        {
            continue;
        }
        char folded[32];
        // Printed from the value, not copied from the text, because AddLocal names its elements in
        // the same form: b, [, 3 and ] become the one name b[3].
        std::snprintf(folded, sizeof(folded), "[%d]", static_cast<int>(subscript.intValue));
        list[i - 1].text.Append(folded);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i), list.begin() + static_cast<std::ptrdiff_t>(i + 3));
        // The token behind the bracket has moved to index i, and stepping back keeps the loop from
        // skipping it.
        --i;
    }
    return true;
}

void ZelScriptCompiler::SplitNegativeLiterals(std::vector<ZelScriptToken>& list)
{
    // The parser reads a-1 as a and -1; after a value that means a + -1.
    for (size_t i = 1; i < list.size(); ++i)
    {
        const ZelScriptToken& before = list[i - 1];
        // Without the added plus, a and -1 would reach EmitPostfix as two values with no operator
        // and end as an illegal expression. Where the token before is an operator, as in a * -1,
        // the sign belongs to the literal and nothing is inserted.
        if (IsNegativeLiteral(list[i]) && (before.IsNumberLiteral() || before.Is(Kind::Close) || before.Is(Kind::Name)))
        {
            ZelScriptToken plus;
            plus.kind = Kind::Plus;
            plus.text = "+";
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(i), plus);
            ++i;
        }
    }
}

// ---- postfix -----------------------------------------------------------------------------

bool ZelScriptCompiler::ToPostfix(const std::vector<ZelScriptToken>& list, std::vector<ZelScriptToken>& output)
{
    output.clear();
    // Holds operators, open parentheses and function names until their operands are out. A
    // function name lies directly below its parenthesis, so the close can move it out behind its
    // arguments: f(a, b) becomes a b f.
    std::vector<ZelScriptToken> stack;
    for (const ZelScriptToken& token : list)
    {
        if (token.IsLiteral() || token.Is(Kind::Name))
        {
            output.push_back(token);
        }
        else if (token.IsOperator())
        {
            // One pending operator of equal or higher precedence moves out,
            // not every one: the order this gives is the language's order.
            if (!stack.empty() && stack.back().IsOperator() && PrecedenceOf(stack.back()) >= PrecedenceOf(token))
            {
                // a - b * c - d gives a b c * d - -: the second minus moves out the *, but not the
                // first minus, so the value is a - (b * c - d). Turning the if into a loop would
                // change the value of such expressions.
                output.push_back(stack.back());
                stack.pop_back();
            }
            stack.push_back(token);
        }
        else if (IsAnyOpen(token) || token.Is(Kind::FunctionName))
        {
            stack.push_back(token);
        }
        else if (token.Is(Kind::Comma) || token.Is(Kind::Close) || token.Is(Kind::CallClose))
        {
            while (!stack.empty() && !IsAnyOpen(stack.back()))
            {
                output.push_back(stack.back());
                stack.pop_back();
            }
            if (stack.empty())
            {
                SetError("Missing opening parenthesis on line %d\r\n", line);
                return false;
            }
            // A comma leaves the parenthesis on the stack, as further arguments follow; a close
            // takes it off.
            if (!token.Is(Kind::Comma))
            {
                stack.pop_back();
                if (!stack.empty() && stack.back().Is(Kind::FunctionName))
                {
                    output.push_back(stack.back());
                    stack.pop_back();
                }
            }
        }
        else
        {
            SetError("Illegal expression on line %d\r\n", line);
            return false;
        }
    }
    while (!stack.empty())
    {
        if (IsAnyOpen(stack.back()))
        {
            SetError("Missing closing parenthesis on line %d\r\n", line);
            return false;
        }
        output.push_back(stack.back());
        stack.pop_back();
    }
    return true;
}

// Runs the postfix list over a stack of operands, not of values: each operator or call emits its
// instructions and pushes the temporary that will hold its outcome. a b c * + emits a
// multiplication into one temporary, then an addition of a and that temporary into a second. With
// valueWanted false no call pushes anything and result is left alone.
bool ZelScriptCompiler::EmitPostfix(Operand& result, const std::vector<ZelScriptToken>& postfix, bool valueWanted)
{
    std::vector<Operand> stack;
    for (const ZelScriptToken& token : postfix)
    {
        if (token.IsLiteral() || token.Is(Kind::Name))
        {
            Operand value;
            if (!ResolveValue(value, token))
            {
                return false;
            }
            stack.push_back(value);
        }
        else if (token.Is(Kind::FunctionName))
        {
            const auto count = static_cast<size_t>(std::max(token.argumentCount, 0));
            if (stack.size() < count)
            {
                SetError("Illegal function call expression on line %d\r\n", line);
                return false;
            }
            // The topmost operands are the arguments, and copying them as a block keeps the source
            // order in which EmitCall pushes them.
            const std::vector<Operand> arguments(stack.end() - static_cast<std::ptrdiff_t>(count), stack.end());
            stack.resize(stack.size() - count);
            Operand value;
            if (!EmitCall(token, arguments, valueWanted, value))
            {
                return false;
            }
            if (valueWanted)
            {
                stack.push_back(value);
            }
        }
        else if (token.IsOperator())
        {
            // A Minus with a single value on the stack has no left operand, so it negates that
            // value and is emitted with the opcode of UnaryMinus.
            const bool unary = token.Is(Kind::UnaryMinus) || token.Is(Kind::Not) ||
                               (token.Is(Kind::Minus) && stack.size() == 1);
            Operand value;
            if (unary)
            {
                if (stack.empty())
                {
                    SetError("Illegal expression on line %d\r\n", line);
                    return false;
                }
                const Operand operand = stack.back();
                stack.pop_back();
                const int32_t index = OperatorIndex(token.Is(Kind::Not) ? Kind::Not : Kind::UnaryMinus);
                if (!EmitUnary(index, operand, value))
                {
                    return false;
                }
            }
            else
            {
                if (stack.size() < 2)
                {
                    SetError("Illegal expression on line %d\r\n", line);
                    return false;
                }
                // The right operand was pushed last, so it comes off first; swapping the two would
                // turn a - b into b - a.
                const Operand right = stack.back();
                stack.pop_back();
                const Operand left = stack.back();
                stack.pop_back();
                if (!EmitBinary(OperatorIndex(token.kind), left, right, value))
                {
                    return false;
                }
            }
            stack.push_back(value);
        }
        else
        {
            SetError("Illegal expression on line %d\r\n", line);
            return false;
        }
    }
    if (valueWanted)
    {
        // More than one value left means an operator is missing between two of them; none means
        // the list held no value.
        if (stack.size() != 1)
        {
            SetError("Illegal expression on line %d\r\n", line);
            return false;
        }
        result = stack[0];
    }
    return true;
}

// Rewrites its own copy of the list. prepare must be true just once for a list: in a second pass
// the callee of f(a, b) is no longer a Name, no call is opened and the comma is reported as an
// error. Splitting follows preparation because only then is a name with a literal subscript a
// single Name token before the negative literal.
bool ZelScriptCompiler::CompileExpression(std::vector<ZelScriptToken> list, bool prepare, bool statement, bool split,
                                          Operand& result)
{
    if (prepare && !PrepareExpression(list, statement))
    {
        return false;
    }
    if (split)
    {
        SplitNegativeLiterals(list);
    }
    std::vector<ZelScriptToken> postfix;
    return ToPostfix(list, postfix) && EmitPostfix(result, postfix, true);
}

// ---- names and literals ---------------------------------------------------------------

int32_t ZelScriptCompiler::FindParameter(const String& name) const
{
    // An array parameter is listed as p[0], so p and p[2] both lead to the entry p[0], while a
    // subscript on a parameter that is no array finds nothing.
    const int open = name.Find("[");
    for (size_t k = 0; k < parameters.size(); ++k)
    {
        const Parameter& parameter = parameters[k];
        if (open >= 0)
        {
            // A literal subscript folded into the name: the array is base[0].
            if (parameter.arraySize > 0 && parameter.name == name.Substring(0, open) + "[0]")
            {
                return static_cast<int32_t>(k);
            }
        }
        else if (parameter.arraySize > 0 ? parameter.name == name + "[0]" : parameter.name == name)
        {
            return static_cast<int32_t>(k);
        }
    }
    return -1;
}

int32_t ZelScriptCompiler::FindLocal(const String& name) const
{
    const LocalVariableContainer* locals = function != nullptr ? function->GetLocals() : nullptr;
    const Variable* local = locals != nullptr ? locals->Get(name) : nullptr;
    return local != nullptr ? local->GetNumber() : -1;
}

ZelScriptCompiler::Operand ZelScriptCompiler::LocalOperand(int32_t slot, VariableType kind, bool kindKnown)
{
    Operand operand;
    operand.mode = ZelScriptOperandMode::Local;
    operand.word = slot;
    operand.kind = kind;
    operand.kindKnown = kindKnown;
    return operand;
}

// Claims one slot, or one per element for an array, and returns the first in slot. With five
// locals present, a[3] becomes a[0], a[1] and a[2] in slots 5, 6 and 7. The names in the container
// and the kinds in the function have to grow together, or a slot would look up the wrong kind.
bool ZelScriptCompiler::AddLocal(const String& name, VariableType kind, int32_t arraySize, int32_t& slot)
{
    LocalVariableContainer* locals = function != nullptr ? function->GetLocals() : nullptr;
    if (locals == nullptr)
    {
        SetError("No function to hold the local %s on line %d\r\n", name.GetText(), line);
        return false;
    }
    slot = function->GetLocalCount();
    const int32_t count = arraySize > 0 ? arraySize : 1;
    for (int32_t i = 0; i < count; ++i)
    {
        String slotName = name;
        if (arraySize > 0)
        {
            char element[32];
            std::snprintf(element, sizeof(element), "[%d]", static_cast<int>(i));
            slotName.Append(element);
        }
        Variable* local = locals->Create(slotName, "Variable");
        if (local == nullptr)
        {
            SetError("A local variable already exists with the name %s, line %d\r\n", slotName.GetText(), line);
            return false;
        }
        // The compile-time local holds its slot number.
        local->Bind(VariableType::Int, nullptr);
        local->SetInt(VariableType::Int, slot + i);
        function->AddLocal(kind, i == 0 ? arraySize : 0);
    }
    return true;
}

bool ZelScriptCompiler::NewTemporary(VariableType kind, Operand& result)
{
    if (kind != VariableType::Int && kind != VariableType::Float && kind != VariableType::String)
    {
        SetError("Temporary variable of unsupported type on line %d\r\n", line);
        return false;
    }
    char name[32];
    // The running number gives each temporary a name of its own, since AddLocal refuses a name
    // that exists.
    std::snprintf(name, sizeof(name), "%dtemp", static_cast<int>(temporaryCount++));
    int32_t slot = 0;
    if (!AddLocal(name, kind, 0, slot))
    {
        return false;
    }
    result = LocalOperand(slot, kind);
    return true;
}

// Turns a literal into a shared constant among the globals, found by its text, so that a number
// used twice takes one variable. The asterisk before a string keeps the text "2" apart from the
// number 2. Null is returned, with the error set, if there are no globals or the constant cannot
// be made.
Variable* ZelScriptCompiler::LiteralConstant(const ZelScriptToken& token)
{
    VariableContainer* globals = VariableContainer::GetInstance();
    if (globals == nullptr)
    {
        SetError("No global variables to hold the constant %s on line %d\r\n", token.text.GetText(), line);
        return nullptr;
    }
    String name = token.Is(Kind::StringLiteral) ? String("*") + token.text : token.text;
    VariableType kind = VariableType::Int;
    if (token.Is(Kind::FloatLiteral))
    {
        kind = VariableType::Float;
        // Values that print alike ("%f") must not share one constant: the
        // plain name goes to the first, the others carry their bits.
        Variable* existing = globals->Get(name);
        // Suppose 0.000000 is taken by another value: the literal for 2^-23, with the bits
        // 34000000, then becomes 0.000000#34000000. The same literal met again makes the same name
        // and is found by the lookup below.
        if (existing != nullptr &&
            (existing->GetKind() != VariableType::Float || FloatBits(existing->GetFloat()) != FloatBits(token.floatValue)))
        {
            char bits[16];
            std::snprintf(bits, sizeof(bits), "#%08X", static_cast<unsigned>(FloatBits(token.floatValue)));
            name.Append(bits);
        }
    }
    else if (token.Is(Kind::StringLiteral))
    {
        kind = VariableType::String;
    }
    if (Variable* existing = globals->Get(name))
    {
        return existing;
    }
    Variable* constant = globals->Create(name, "Variable");
    if (constant == nullptr)
    {
        SetError("A variable already exists with the name %s, line %d\r\n", name.GetText(), line);
        return nullptr;
    }
    constant->Bind(kind, nullptr);
    switch (kind)
    {
    case VariableType::Float:
        constant->SetFloat(kind, token.floatValue);
        break;
    case VariableType::String:
        constant->SetText(kind, token.text.GetText());
        break;
    default:
        constant->SetInt(kind, token.intValue);
        break;
    }
    constant->SetConstant(true);
    return constant;
}

bool ZelScriptCompiler::ResolveValue(Operand& result, const ZelScriptToken& token)
{
    if (token.Is(Kind::Name))
    {
        return ResolveOperand(result, token);
    }
    if (!token.IsLiteral())
    {
        SetError("Illegal expression on line %d\r\n", line);
        return false;
    }
    Variable* constant = LiteralConstant(token);
    if (constant == nullptr)
    {
        return false;
    }
    result = Operand();
    result.mode = ZelScriptOperandMode::Global;
    result.word = constant->GetHandle();
    result.kind = constant->GetKind();
    result.kindKnown = true;
    return true;
}

// Looks for the name among the parameters, then the locals, then the globals, so an inner name
// hides an outer one. It may emit instructions, for an element of an array parameter, so it must
// not be called between an instruction word and its operands. An unknown name succeeds as a
// pending operand, which EmitOperand hands to the linker.
bool ZelScriptCompiler::ResolveOperand(Operand& result, const ZelScriptToken& token)
{
    if (!token.Is(Kind::Name))
    {
        return ResolveValue(result, token);
    }
    const String& name = token.text;
    result = Operand();

    const int32_t parameter = FindParameter(name);
    if (parameter >= 0)
    {
        const Parameter& declared = parameters[static_cast<size_t>(parameter)];
        result.mode = ZelScriptOperandMode::Argument;
        // Counts back from the last parameter, which is 0: of three parameters the first gets 0 -
        // 2 = -2. This fits EmitCall, which pushes the last argument last.
        result.word = parameter - (static_cast<int32_t>(parameters.size()) - 1);
        result.kind = declared.kind;
        result.kindKnown = declared.kind != VariableType::Undefined;
        const int open = name.Find("[");
        if (open < 0)
        {
            return true;
        }
        // p[2] of an array parameter p: the passed array's element 2, read
        // into a temporary (the parameter itself is element 0).
        const String digits = name.Substring(static_cast<uint32_t>(open) + 1);
        // The text still ends in the bracket, as in 2], so the conversion has to stop there.
        const int32_t index = TextToInt(digits.GetText());
        if (index == 0)
        {
            return true;
        }
        // A literal token is made up so that ResolveValue supplies the index as a global constant,
        // just as for a literal written in the script.
        ZelScriptToken literal;
        literal.kind = Kind::IntegerLiteral;
        char text[32];
        std::snprintf(text, sizeof(text), "%d", static_cast<int>(index));
        literal.text = text;
        literal.intValue = index;
        literal.floatValue = static_cast<float>(index);
        Operand subscript;
        Operand element;
        const Operand array = result;
        const VariableType kind = declared.kind != VariableType::Undefined ? declared.kind : VariableType::Float;
        if (!ResolveValue(subscript, literal) || !NewTemporary(kind, element) ||
            !EmitIndexedAssignment(element, nullptr, array, &subscript))
        {
            return false;
        }
        // The caller gets a copy of the element, so storing to this operand would not change the
        // array; PrepareExpression keeps the subscript of a statement's destination separate.
        result = element;
        return true;
    }

    int32_t slot = FindLocal(name);
    if (slot < 0)
    {
        // A bare array name means its first element. Elements with a folded subscript are found by
        // the first lookup, since AddLocal names each one.
        slot = FindLocal(name + "[0]");
    }
    if (slot >= 0)
    {
        // The kind recorded for a call's temporary is provisional until link time, hence kindKnown
        // is false for it.
        const bool callResult =
            static_cast<size_t>(slot) < callTemporaries.size() && callTemporaries[static_cast<size_t>(slot)];
        const auto& kinds = function->GetLocalKinds();
        const VariableType kind =
            static_cast<size_t>(slot) < kinds.size() ? kinds[static_cast<size_t>(slot)] : VariableType::Undefined;
        result = LocalOperand(slot, kind, !callResult);
        return true;
    }

    VariableContainer* globals = VariableContainer::GetInstance();
    Variable* global = globals != nullptr ? globals->Get(name) : nullptr;
    if (global == nullptr && globals != nullptr)
    {
        global = globals->Get(name + "[0]");
    }
    result.mode = ZelScriptOperandMode::Global;
    if (global != nullptr)
    {
        result.word = global->GetHandle();
        result.kind = global->GetKind();
        result.kindKnown = true;
        return true;
    }
    // Declared by a later file, perhaps: the linker settles it.
    result.word = 0;
    result.pending = true;
    result.pendingName = name;
    return true;
}

} // namespace velmar
