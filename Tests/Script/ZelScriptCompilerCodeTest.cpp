// Golden byte code: what the compiler emits for each statement and
// declaration form, compared instruction by instruction (operands by mode,
// globals by name, branch distances in bytes), one exact byte comparison
// against hand-assembled code, the placeholders the linker fills in, and
// the globals that declarations create.
#include "ZelScriptCompilerFixture.h"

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

// One row of the golden table. The source may declare helper functions too, so the function whose
// code is compared is named separately.
struct GoldenCase
{
    const char* form;
    const char* source;
    const char* function;
    // Expected text in the format of Disassemble, including the line break after the last
    // instruction.
    const char* code;
};

// GoogleTest finds this overload by the argument's namespace and shows the form's description in
// place of the struct's raw bytes.
void PrintTo(const GoldenCase& c, std::ostream* out)
{
    *out << c.form;
}

class ZelScriptCompilerCodeTest : public test::ZelScriptCompilerFixture,
                                  public ::testing::WithParamInterface<GoldenCase>
{
};

// Sources hold one function F (and what it needs). In the code, L<n> is
// local slot n, A<n> argument offset n, G(name) a global, R the frame's
// result or the returned value; branches show their byte distance.
const GoldenCase GoldenCases[] = {
    {"local declarations with and without a value",
     "function F()\n{\ninteger x\ninteger y := 5\nfloat f := 2.5\nstring s := \"hi\"\n}\n", "F",
     ":= L1 G(5)\n"
     ":= L2 G(2.500000)\n"
     ":= L3 G(*hi)\n"
     "Return\n"},
    {"local arrays take literal values raw and names by :=",
     "integer g := 4\nfunction F()\n{\ninteger y\ninteger a[3] := 1 -2 g\nfloat b[2] := 1.5 y\n"
     "string t[2] := \"ab\" \"c\"\n}\n",
     "F",
     ":=Int L1 1\n"
     ":=Int L2 -2\n"
     ":= L3 G(g)\n"
     ":=Float L4 1.500000\n"
     ":= L5 L0\n"
     ":=String L6 \"ab\"\n"
     ":=String L7 \"c\"\n"
     "Return\n"},
    {"a Vector3 local is a float array of three",
     "function F()\n{\nVector3 v := 1 2 3\nfloat w\nw := v[2]\n}\n", "F",
     ":=Int L0 1\n"
     ":=Int L1 2\n"
     ":=Int L2 3\n"
     ":= L3 L2\n"
     "Return\n"},
    {"an expression goes through float temporaries in postfix order",
     "function F(integer p, integer q)\n{\ninteger x\nx := p + q * 2\n}\n", "F",
     "Mul L1 A0 G(2)\n"
     "Add L2 A-1 L1\n"
     ":= L0 L2\n"
     "Return\n"},
    {"one pending operator moves at a time",
     "function F()\n{\ninteger x := 10 - 2 * 3 + 1\n}\n", "F",
     "Mul L1 G(2) G(3)\n"
     "Add L2 L1 G(1)\n"
     "Sub L3 G(10) L2\n"
     ":= L0 L3\n"
     "Return\n"},
    {"unary minus, not, and a negative literal after a name",
     "function F(integer p)\n{\ninteger x\nx := -p\nx := not p\nx := x -1\n}\n", "F",
     "- L1 A0\n"
     ":= L0 L1\n"
     "Not L2 A0\n"
     ":= L0 L2\n"
     "Add L3 L0 G(-1)\n"
     ":= L0 L3\n"
     "Return\n"},
    {"element reads and writes with variable and literal subscripts",
     "integer garr[3]\nfunction F()\n{\ninteger x\ninteger i\ninteger a[3]\nx := a[i]\na[i] := 5\n"
     "a[i] := garr[i]\na[2] := 7\nx := a[2]\n}\n",
     "F",
     "[]:= L0 L2[L1]\n"
     "[]:= L2[L1] G(5)\n"
     "[]:= L2[L1] G(garr[0])[L1]\n"
     "[]:= L2[G(2)] G(7)\n"
     ":= L0 L4\n"
     "Return\n"},
    {"a literal subscript of an array parameter reads that element",
     "function F(float q[3])\n{\nfloat x := q[1]\nx := q[0]\n}\n", "F",
     "[]:= L1 A0[G(1)]\n"
     ":= L0 L1\n"
     ":= L0 A0\n"
     "Return\n"},
    {"calls: a statement, a value, no arguments",
     "function G(integer a, integer b) integer\n{\nreturn a\n}\nfunction H()\n{\n}\n"
     "function F()\n{\ninteger x\nG(1, x)\nx := G(x, 2)\nH()\n}\n",
     "F",
     "Push G(1)\n"
     "Push L0\n"
     "Call G\n"
     "Pop 2\n"
     "Push L0\n"
     "Push G(2)\n"
     "Call G\n"
     "Pop 2\n"
     ":= L2 R\n"
     ":= L0 L2\n"
     "Call H\n"
     "Return\n"},
    {"return forms: a value, an element, nothing after a return",
     "function F(integer n) integer\n{\ninteger a[2]\nif n > 1\n{\nreturn a[n]\n}\nreturn n\n}\n", "F",
     "> L2 A0 G(1)\n"
     "True L2\n"
     "BranchNotEqual 16\n"
     "[]:= R L0[A0]\n"
     "Return\n"
     ":= R A0\n"
     "Return\n"},
    {"a function ending in an if still ends with a reachable Return",
     "function F(integer n)\n{\nif n\n{\nreturn\n}\n}\n", "F",
     "True A0\n"
     "BranchNotEqual 4\n"
     "Return\n"
     "Return\n"},
    {"if, elseif and else chain their branches to the end",
     "function F(integer n)\n{\nif n = 1\n{\nPrint( 1 )\n}\nelseif n = 2\n{\nPrint( 2 )\n}\nelse\n{\n"
     "Print( 3 )\n}\n}\n",
     "F",
     "= L0 A0 G(1)\n"
     "True L0\n"
     "BranchNotEqual 32\n"
     "Push G(1)\n"
     "Call Print\n"
     "Pop 1\n"
     "Branch 88\n"
     "= L2 A0 G(2)\n"
     "True L2\n"
     "BranchNotEqual 32\n"
     "Push G(2)\n"
     "Call Print\n"
     "Pop 1\n"
     "Branch 24\n"
     "Push G(3)\n"
     "Call Print\n"
     "Pop 1\n"
     "Return\n"},
    {"while tests before its body and branches back",
     "function F()\n{\ninteger i\nwhile i < 3\n{\ni := i + 1\n}\n}\n", "F",
     "< L1 L0 G(3)\n"
     "True L1\n"
     "BranchNotEqual 36\n"
     "Add L2 L0 G(1)\n"
     ":= L0 L2\n"
     "Branch -68\n"
     "Return\n"},
    {"for tests after its body, counting up by the literal 1",
     "function F()\n{\ninteger i\nfor i from 0 to 3\n{\nPrint( i )\n}\n}\n", "F",
     ":=Int L0 0\n"
     "Push L0\n"
     "Call Print\n"
     "Pop 1\n"
     "Cmp L0 G(3)\n"
     "BranchGreaterEqual 24\n"
     "Add L0 L0 G(1)\n"
     "Branch -68\n"
     "Return\n"},
    {"for with a negative literal step counts down",
     "function F()\n{\ninteger i\nfor i from 10 to 0 step -2\n{\n}\n}\n", "F",
     ":=Int L0 10\n"
     "Cmp L0 G(0)\n"
     "BranchLessEqual 24\n"
     "Add L0 L0 G(-2)\n"
     "Branch -44\n"
     "Return\n"},
    {"for with a float start and variable bound and step counts up",
     "integer g := 4\nfunction F()\n{\nfloat f\ninteger s := -2\nfor f from 0.5 to g step s\n{\n}\n}\n", "F",
     ":= L1 G(-2)\n"
     ":=Float L0 0.500000\n"
     "Cmp L0 G(g)\n"
     "BranchGreaterEqual 24\n"
     "Add L0 L0 L1\n"
     "Branch -44\n"
     "Return\n"},
    {"for from a variable start",
     "function F(integer n)\n{\ninteger i\nfor i from n to 2\n{\n}\n}\n", "F",
     ":= L0 A0\n"
     "Cmp L0 G(2)\n"
     "BranchGreaterEqual 24\n"
     "Add L0 L0 G(1)\n"
     "Branch -44\n"
     "Return\n"},
    {"or evaluates both sides before it combines them",
     "function T(integer a) integer\n{\nreturn a\n}\nfunction F()\n{\ninteger x := T(1) or T(2)\n}\n", "F",
     "Push G(1)\n"
     "Call T\n"
     "Pop 1\n"
     ":= L1 R\n"
     "Push G(2)\n"
     "Call T\n"
     "Pop 1\n"
     ":= L2 R\n"
     "Or L3 L1 L2\n"
     ":= L0 L3\n"
     "Return\n"},
};

// Compares a whole function as text, so a failure shows the first instruction that differs.
// Distances in the table follow from instruction sizes: in "if n { return }" the branch skips one
// Return without operands, a single word, which gives 4.
TEST_P(ZelScriptCompilerCodeTest, EmitsTheCodeOfTheForm)
{
    const GoldenCase& c = GetParam();
    ASSERT_TRUE(Compile(c.source)) << CompileError();
    // Linking comes before the comparison because calls and globals may be placeholders until
    // then, and a placeholder prints as a number instead of the name the table expects.
    ASSERT_TRUE(Linker().Link()) << LinkError();
    EXPECT_EQ(Disassemble(CodeOf(c.function)), c.code);
}

// Each row becomes a test of its own with a new fixture, so globals, functions and temporaries of
// one form can't affect another.
INSTANTIATE_TEST_SUITE_P(Forms, ZelScriptCompilerCodeTest, ::testing::ValuesIn(GoldenCases));

class ZelScriptCompilerBytesTest : public test::ZelScriptCompilerFixture
{
};

// Checks the raw encoding, which the text comparison can't fully show: the modes of unused
// operands, the padding after a string and the word that stands for no index. The expected code is
// written in the same order as the source statements.
TEST_F(ZelScriptCompilerBytesTest, EncodingMatchesHandAssembledCodeByteForByte)
{
    // Slots are given in declaration order, one for each element: a takes 0 and 1, s takes 2 and i
    // takes 3. The only parameter, p, is argument offset 0.
    ASSERT_TRUE(Compile("function F(integer p)\n"
                        "{\n"
                        "integer a[2]\n"
                        "string s[1] := \"abcd\"\n"
                        "integer i\n"
                        "a[i] := p\n"
                        "if p\n"
                        "{\n"
                        "Print( s )\n"
                        "}\n"
                        "}\n"))
        << CompileError();
    // The call word holds the callee's handle, so it must be read from the registered function and
    // can't be written as a fixed number.
    ZelScriptFunction& print = FunctionNamed("Print");
    ZelScriptAssembler expected;
    const auto skip = expected.NewLabel();
    // A four-character text takes two words: the characters, then a zero word.
    expected.AssignString(Local(2), "abcd");
    // This is a[i] := p: base slot 0 with the index in slot 3, then the source argument with no
    // index. All four operands write a word, so the instruction takes 20 bytes.
    expected.Emit(ZelScriptOpcodeId::AssignIndexed, {Local(0), Local(3), Argument(0), NoIndex()});
    expected.Emit(ZelScriptOpcodeId::True, {Argument(0)});
    // The branch jumps over Push, Call and Pop, 8 bytes each, so Finish writes a distance of 24.
    expected.Branch(ZelScriptOpcodeId::BranchNotEqual, skip);
    expected.Emit(ZelScriptOpcodeId::Push, {Local(2)});
    expected.Call(print).Pop(1);
    // The label is marked before Return is appended, so a false condition lands on the Return and
    // not past the end of the code.
    expected.Mark(skip).Return();
    EXPECT_EQ(CodeOf("F"), expected.Finish()) << Disassemble(CodeOf("F"));
    // AssignString, AssignIndexed, True, BranchNotEqual, Push, Call, Pop and Return; the string's
    // characters and the other raw words don't count.
    EXPECT_EQ(FunctionNamed("F").GetInstructionCount(), 8);
    // a[0] a[1] s i and the call's result temporary.
    EXPECT_EQ(FunctionNamed("F").GetLocalCount(), 5);
}

// Covers both places where mode 3 can stand, as the source after a call and as the destination of
// a return. The code is compared without linking, so the call still holds its placeholder.
TEST_F(ZelScriptCompilerBytesTest, ResultOperandsAndTheirWordsFollowTheModes)
{
    // F is written before G so that the callee is unknown when the call is compiled. In F, x is
    // slot 0 and the temporary for the returned value is slot 1.
    ASSERT_TRUE(Compile("function F() integer\n{\ninteger x := G()\nreturn x\n}\n"
                        "function G() integer\n{\nreturn 1\n}\n"))
        << CompileError();
    ZelScriptAssembler expected;
    // The handle is given directly because the expected word is the placeholder 0, not the handle
    // of a function.
    expected.CallHandle(0);
    // ":= t, returned value": operand 2 in mode 3 has no word.
    expected.Emit(ZelScriptOpcodeId::Assign, {Local(1), Result()});
    // The returned value reaches x in two steps: from the result to the temporary, then from the
    // temporary to slot 0.
    expected.Emit(ZelScriptOpcodeId::Assign, {Local(0), Local(1)});
    // The mirror case: the destination is the result, so only the source's word follows the
    // instruction word.
    expected.Emit(ZelScriptOpcodeId::Assign, {Result(), Local(0)});
    expected.Return();
    // G did not exist yet: its Call word waits for the linker.
    EXPECT_EQ(CodeOf("F"), expected.Finish()) << Disassemble(CodeOf("F"));
}

// Follows one function through both stages: compiled against names that nothing declares yet, then
// linked once a second file declares them. The variable later and the function Later differ only
// in case and are resolved separately.
TEST_F(ZelScriptCompilerBytesTest, LinkerFillsPlaceholdersOfLaterGlobalsAndFunctions)
{
    ASSERT_TRUE(Compile("function F()\n{\nlater := 3\nLater(later)\n}\n", "ZelScripts/A.zelscript"))
        << CompileError();
    // Unresolved words are 0 and print with "#", because the registry finds no object for them.
    // The literal 3 needs no linking and already prints by name.
    EXPECT_EQ(Disassemble(CodeOf("F")),
              ":= G#0 G(3)\n"
              "Push G#0\n"
              "Call #0\n"
              "Pop 1\n"
              "Return\n");
    // One reference for each use, not for each name: the assignment and the Push both mention
    // later. The size is asserted because the next line indexes the list.
    ASSERT_EQ(Linker().GetVariableReferences().size(), 2u);
    const ZelScriptVariableReference& destination = Linker().GetVariableReferences()[0];
    EXPECT_STREQ(destination.name.GetText(), "later");
    EXPECT_EQ(destination.instructionPosition, 0);
    EXPECT_EQ(destination.operandPosition, 0);
    // The operand's word comes right after the 4-byte instruction word, so operand 0 sits at byte
    // 4.
    EXPECT_EQ(destination.operandOffset, 4);
    // Lines count from zero here: the assignment is on the third line of the source.
    EXPECT_EQ(destination.line, 2);
    EXPECT_FALSE(destination.numeric);
    ASSERT_EQ(Linker().GetFunctionReferences().size(), 1u);
    // The assignment takes 12 bytes and the Push 8, so Call starts at 20 and its word is at 24.
    EXPECT_EQ(Linker().GetFunctionReferences()[0].wordPosition, 24);
    EXPECT_EQ(Linker().GetFunctionReferences()[0].argumentCount, 1);

    // Compiling the declarations doesn't patch F by itself; the Link call below does that.
    ASSERT_TRUE(Compile("integer later\nfunction Later(integer a)\n{\n}\n", "ZelScripts/B.zelscript"))
        << CompileError();
    ASSERT_TRUE(Linker().Link()) << LinkError();
    // Same instructions in the same order as before linking; only the three placeholder words have
    // changed.
    EXPECT_EQ(Disassemble(CodeOf("F")),
              ":= G(later) G(3)\n"
              "Push G(later)\n"
              "Call Later\n"
              "Pop 1\n"
              "Return\n");
    // Resolved references are removed, so a later link has nothing left to patch for them.
    EXPECT_TRUE(Linker().GetVariableReferences().empty());
    EXPECT_TRUE(Linker().GetFunctionReferences().empty());
}

// A temporary for a call gets its final kind only when the callee's result kind is known, which
// for a callee declared later is at link time.
TEST_F(ZelScriptCompilerBytesTest, CallResultTemporaryTakesTheCalleeResultKindAtLink)
{
    // Both callees stand after F, and one returns a string and the other an integer, so neither
    // temporary can pass by keeping its first kind, float.
    ASSERT_TRUE(Compile("function F()\n{\nstring s := Name()\ninteger n := Count()\n}\n"
                        "function Name() string\n{\nreturn \"x\"\n}\n"
                        "function Count() integer\n{\nreturn 2\n}\n"))
        << CompileError();
    // Slots: s, Name's temporary, n, Count's temporary; made as floats.
    EXPECT_EQ(FunctionNamed("F").GetLocalKinds()[1], VariableType::Float);
    ASSERT_TRUE(Linker().Link()) << LinkError();
    EXPECT_EQ(FunctionNamed("F").GetLocalKinds()[1], VariableType::String);
    EXPECT_EQ(FunctionNamed("F").GetLocalKinds()[3], VariableType::Int);
    // The kinds remain readable after the link, as the two checks above show, while the table of
    // locals is gone.
    EXPECT_EQ(FunctionNamed("F").GetLocals(), nullptr) << "a successful link drops the local tables";
}

// The declaration alone must give callers what they need to check and pass arguments, so this test
// compiles without linking.
TEST_F(ZelScriptCompilerBytesTest, FunctionDeclarationRecordsParametersAndResult)
{
    ASSERT_TRUE(Compile("function Add(integer a, float b, string c[4]) integer\n{\nreturn a\n}\n"
                        "function None()\n{\n}\n"))
        << CompileError();
    const ZelScriptFunction& add = FunctionNamed("Add");
    // An array parameter is one entry with its element kind: c[4] adds a single String, not four.
    EXPECT_EQ(add.GetParameterKinds(),
              (std::vector<VariableType>{VariableType::Int, VariableType::Float, VariableType::String}));
    // Runs parallel to the kinds. Size 0 marks a plain value, and 4 is the declared length of c.
    EXPECT_EQ(add.GetParameterSizes(), (std::vector<int32_t>{0, 0, 4}));
    EXPECT_EQ(add.GetResultKind(), VariableType::Int);
    // A function declared without a result kind reports Undefined, which keeps it apart from one
    // returning any real kind.
    EXPECT_EQ(FunctionNamed("None").GetResultKind(), VariableType::Undefined);
    // An empty body still gets a Return, so running it can't go past the end of the code.
    EXPECT_EQ(Disassemble(CodeOf("None")), "Return\n");
}

// Globals exist with their values as soon as the source is compiled; nothing is linked or run
// here. The declared kind decides how a value is stored, whatever the literal looks like.
TEST_F(ZelScriptCompilerBytesTest, GlobalDeclarationsMakeTypedConstantAndArrayGlobals)
{
    // The declarations depend on their order: list takes its size from count, which must already
    // hold 3 when that line is compiled.
    ASSERT_TRUE(Compile("integer count := 3\n"
                        "float rate := 2\n"
                        "string word := hello\n"
                        "string digits := 42\n"
                        "constant_integer LIMIT := 9\n"
                        "integer zero\n"
                        "string empty\n"
                        "integer list[count] := 1 2 -3\n"
                        "Vector3 up := 0 1 0\n"
                        "constant_Vector2 corner\n"))
        << CompileError();
    EXPECT_EQ(GlobalNamed("count").GetKind(), VariableType::Int);
    EXPECT_EQ(GlobalNamed("count").GetNumber(), 3);
    EXPECT_EQ(GlobalNamed("rate").GetKind(), VariableType::Float);
    // The integer literal 2 is converted to the declared kind and stored as 2.0.
    EXPECT_FLOAT_EQ(GlobalNamed("rate").GetFloat(), 2.0f);
    EXPECT_STREQ(GlobalNamed("word").GetText(), "hello");
    // The reverse case: a number given to a string global is kept as its text.
    EXPECT_STREQ(GlobalNamed("digits").GetText(), "42");
    EXPECT_TRUE(GlobalNamed("LIMIT").IsConstant());
    EXPECT_EQ(GlobalNamed("LIMIT").GetNumber(), 9);
    EXPECT_FALSE(GlobalNamed("count").IsConstant());
    EXPECT_EQ(GlobalNamed("zero").GetNumber(), 0);
    EXPECT_EQ(GlobalNamed("empty").GetKind(), VariableType::String);
    EXPECT_STREQ(GlobalNamed("empty").GetText(), "");

    // Elements are separate globals named with their subscript, and element 0 serves as the head
    // that knows the array's size.
    Variable& head = GlobalNamed("list[0]");
    EXPECT_TRUE(head.IsArrayHead());
    EXPECT_EQ(head.GetArraySize(), 3);
    // Compares addresses: going through the head and looking up the name must reach the same
    // object. The next lines check the way back from the element to its head and index.
    EXPECT_EQ(head.GetElement(2), &GlobalNamed("list[2]"));
    EXPECT_EQ(GlobalNamed("list[2]").GetArrayHead(), &head);
    EXPECT_EQ(GlobalNamed("list[2]").GetArrayIndex(), 2);
    EXPECT_EQ(GlobalNamed("list[2]").GetNumber(), -3);
    EXPECT_EQ(globals.Get("list"), nullptr) << "an array is its elements";

    // A Vector3 gives three float elements even though its values are written as integers.
    EXPECT_EQ(GlobalNamed("up[1]").GetKind(), VariableType::Float);
    EXPECT_FLOAT_EQ(GlobalNamed("up[1]").GetFloat(), 1.0f);
    EXPECT_EQ(GlobalNamed("up[0]").GetArraySize(), 3);
    EXPECT_TRUE(GlobalNamed("corner[1]").IsConstant());
    // A Vector2 has elements 0 and 1 only, so the name with subscript 2 must not exist.
    EXPECT_EQ(globals.Get("corner[2]"), nullptr);
}

// Literals in code are operands like other globals, found by a name made from their value.
// GlobalNamed throws when a name is missing, so each lookup also checks that the literal was
// registered.
TEST_F(ZelScriptCompilerBytesTest, LiteralsBecomeConstantGlobalsNamedByTheirText)
{
    ASSERT_TRUE(Compile("function F()\n{\nfloat x := 2.5 + 5\nstring s := \"text\"\nx := -1\n}\n")) << CompileError();
    // The name is the number printed with six decimals, so 2.5 in the source is found as
    // "2.500000".
    EXPECT_TRUE(GlobalNamed("2.500000").IsConstant());
    EXPECT_EQ(GlobalNamed("2.500000").GetKind(), VariableType::Float);
    // The literal stays an integer although it is added to a float and assigned to a float local.
    EXPECT_EQ(GlobalNamed("5").GetKind(), VariableType::Int);
    // A minus directly after := belongs to the literal, so there is one global with the value -1
    // and not a negation of 1.
    EXPECT_EQ(GlobalNamed("-1").GetNumber(), -1);
    // The star is part of the name only, not of the text, and keeps a string literal apart from a
    // global called text.
    EXPECT_STREQ(GlobalNamed("*text").GetText(), "text");
    EXPECT_TRUE(GlobalNamed("*text").IsConstant());
}

} // namespace
} // namespace velmar
