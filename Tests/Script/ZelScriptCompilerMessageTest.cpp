// Every message of the compiler and the linker, by a table of broken
// sources with the exact text and statement line each must give; and what a
// failed compile leaves behind.
#include "ZelScriptCompilerFixture.h"

#include "Foundation/ScriptNode.h"

#include <string>
#include <utility>
#include <vector>

namespace velmar
{
namespace
{

// Hands broken scripts to the compiler and the linker and compares the error text they leave with
// the exact expected one. A row of this type pairs a script with that text: one table feeds a
// suite in which the compile must fail, the other a suite in which the compile must succeed and
// the link then fail. The tests after them take no rows, because they need references or tokens
// built by hand, log text, or a look at the functions, globals and linker lists that remain after
// a failure.
struct MessageCase
{
    // A std::string and not a plain pointer, because one row has a NUL inside its literal. That
    // row is built with a length of sizeof minus 1, which keeps the bytes after the NUL and leaves
    // out the terminator; built from a pointer, the script would end at "ab".
    std::string source;
    // The whole text, compared for equality, so the closing \r\n belongs to it. The last compile
    // row expects a message with no line ending.
    const char* message;
};

// A NUL byte inside a string literal; the parser ends the line there.
const char NulInString[] = "function F()\n{\nPrint( \"ab\0cd\" )\n}\n";

// googletest finds this overload through the namespace of MessageCase and uses it to show a test's
// parameter. Without it the struct would be shown as raw bytes, and a failed row could not be
// recognised by its script. Newlines are written as they are, so the text spans several lines.
void PrintTo(const MessageCase& c, std::ostream* out)
{
    *out << '"' << c.source << '"';
}

// Line numbers count statement lines: brace, blank and comment lines do not
// count, so "function F()" is line 1 and the first line of its body line 2.
const MessageCase CompileCases[] = {
    // tokens
    {"function F()\n{\nx := \"abc\n}\n", "Invalid token found on line 2\r\n"},
    {"function F()\n{\nx := 1.2.3\n}\n", "Invalid token found on line 2\r\n"},
    {std::string(NulInString, sizeof(NulInString) - 1), "Invalid token found on line 2\r\n"},
    {"function F()\n{\nx += 1\n}\n", "Unrecognised operator += on line 2\r\n"},
    // function
    {"function F()\n{\nfunction G()\n{\n}\n}\n", "Cannot define a function inside function scope, line 2\r\n"},
    {"function F()\n", "Missing function code body, line 1\r\n"},
    {"function F(\n{\n}\n", "Incomplete function declaration, line 1\r\n"},
    {"function integer Add(integer a)\n{\n}\n", "Illegal function declaration, line 1\r\n"},
    {"Function F()\n{\n}\n", "Illegal function declaration, line 1\r\n"},
    {"function F(integer)\n{\n}\n", "Illegal function declaration, line 1\r\n"},
    {"function F(integer a integer b)\n{\n}\n", "Illegal function declaration, line 1\r\n"},
    {"function F(integer a,)\n{\n}\n", "Illegal function declaration, line 1\r\n"},
    {"function F(integer F)\n{\n}\n", "Illegal function declaration, line 1\r\n"},
    {"function F(integer a[])\n{\n}\n", "Illegal array variable in function declaration, line 1\r\n"},
    {"function F(integer a[n])\n{\n}\n", "Illegal array variable in function declaration, line 1\r\n"},
    {"function F() integer float\n{\n}\n", "Illegal function return type declaration, line 1\r\n"},
    {"function F() x\n{\n}\n", "Illegal function return type declaration, line 1\r\n"},
    {"function F()\n{\n}\nfunction F()\n{\n}\n", "A function already exists with the name F, line 2\r\n"},
    {"function Print(integer a)\n{\n}\n", "A function already exists with the name Print, line 1\r\n"},
    // include
    {"function F()\n{\ninclude \"Other\"\n}\n", "Cannot include a zelscript inside function scope, line 2\r\n"},
    {"include Other\n", "Illegal include statement, line 1\r\n"},
    {"include \"\"\n", "Illegal include statement, line 1\r\n"},
    {"include \"A\" \"B\"\n", "Illegal include statement, line 1\r\n"},
    {"include \"../Secret\"\n", "Illegal include statement, line 1\r\n"},
    {"include \"/etc/Secret\"\n", "Illegal include statement, line 1\r\n"},
    // if, else, elseif
    {"function F()\n{\nif 1\n}\n", "Missing if statement code body, line 2\r\n"},
    {"if 1\n{\n}\n", "An if statement outside of function on line 1\r\n"},
    {"function F()\n{\nif 1\n{\n}\nelse\n}\n", "Missing else code body, line 3\r\n"},
    {"else\n{\n}\n", "An else statement outside of function on line 1\r\n"},
    {"function F()\n{\nwhile 0\n{\n}\nelse\n{\n}\n}\n",
     "An else statement without a preceding if or elseif statement on line 3\r\n"},
    {"function F()\n{\nif 1\n{\n}\ninteger x\nelse\n{\n}\n}\n",
     "An else statement without a preceding if or elseif statement on line 4\r\n"},
    {"function F()\n{\nif 1\n{\n}\nelse\n{\n}\nelse\n{\n}\n}\n",
     "An else statement without a preceding if or elseif statement on line 4\r\n"},
    {"function F()\n{\nif 1\n{\n}\nelse 2\n{\n}\n}\n", "Illegal else statement, line 3\r\n"},
    {"function F()\n{\nif 1\n{\n}\nelseif 2\n}\n", "Missing elseif statement code body, line 3\r\n"},
    {"elseif 1\n{\n}\n", "An elseif statement outside of function on line 1\r\n"},
    {"function F()\n{\ninteger x\nelseif 1\n{\n}\n}\n",
     "An elseif statement without a preceding if or elseif statement on line 3\r\n"},
    // loops
    {"function F()\n{\ninteger i\nfor i from 0 to 3\n}\n", "Missing for loop code body, line 3\r\n"},
    {"for i from 0 to 3\n{\n}\n", "A for loop statement outside of function on line 1\r\n"},
    {"function F()\n{\nfor i from 0\n{\n}\n}\n", "Incomplete for loop statement, line 2\r\n"},
    {"function F()\n{\nfor 5 from 0 to 3\n{\n}\n}\n", "For loop variable not specified, line 2\r\n"},
    {"function F()\n{\nfor i from 0 to 3 step\n{\n}\n}\n", "Illegal for loop statement, line 2\r\n"},
    {"function F()\n{\nfor i in 0 to 3\n{\n}\n}\n", "Illegal for loop statement, line 2\r\n"},
    {"function F()\n{\nfor i from \"a\" to 3\n{\n}\n}\n", "Illegal for loop statement, line 2\r\n"},
    {"function F()\n{\nfor i from 0 to 3 by 1\n{\n}\n}\n", "Illegal for loop statement, line 2\r\n"},
    {"function F()\n{\nwhile 1\n}\n", "Missing while loop code body, line 2\r\n"},
    {"while 1\n{\n}\n", "A while loop statement outside of function on line 1\r\n"},
    // return
    {"function F()\n{\nreturn\n{\n}\n}\n", "Return statement with code body, line 2\r\n"},
    {"function F() integer\n{\nreturn\n}\n", "Incomplete return statement on line 2\r\n"},
    {"function F()\n{\nreturn 1\n}\n", "Returning a value from a function with no return variable on line 2\r\n"},
    {"function F() integer\n{\nstring s\nreturn s\n}\n", "Returning non numeric type on line 3\r\n"},
    {"function F() float\n{\nreturn \"text\"\n}\n", "Returning non numeric type on line 2\r\n"},
    {"function F() string\n{\nreturn 1\n}\n", "Returning non string type on line 2\r\n"},
    {"function F() string\n{\nreturn 1 + 2\n}\n", "Returning non string type on line 2\r\n"},
    {"function F(integer a) integer\n{\nreturn a -1\n}\n", "Illegal expression on line 2\r\n"},
    {"return\n", "Compile error outside of function scope on line 1\r\n"},
    // other lines
    {"function F()\n{\ninteger x := 1\n{\n}\n}\n", "Code line with opening and closing braces on line 2\r\n"},
    {"x := 1\n", "Compile error outside of function scope on line 1\r\n"},
    {"Print( 1 )\n", "Compile error outside of function scope on line 1\r\n"},
    {"function F()\n{\nx\n}\n", "Incomplete variable assignment or function call on line 2\r\n"},
    {"function F()\n{\nx :=\n}\n", "Incomplete variable assignment on line 2\r\n"},
    {"function F()\n{\ninteger a[2]\na[i] :=\n}\n", "Incomplete array variable assignment on line 3\r\n"},
    {"function F()\n{\ninteger a[2]\na[+] := 1\n}\n", "Illegal array subscript on line 3\r\n"},
    {"function F()\n{\ninteger a[2]\ninteger i\na[i] 5 6\n}\n", "Illegal variable assignment on line 4\r\n"},
    {"function F()\n{\n5 := 1\n}\n", "Compile error on line 2\r\n"},
    {"function F()\n{\nx + 1\n}\n", "Compile error on line 2\r\n"},
    // global declarations
    {"integer\n", "Incomplete variable declaration on line 1\r\n"},
    {"integer 5\n", "Incomplete variable declaration on line 1\r\n"},
    {"integer g := 1 2\n", "Illegal variable assignment on line 1\r\n"},
    {"integer g :=\n", "Illegal variable assignment on line 1\r\n"},
    {"integer a[3\n", "Incomplete array declaration on line 1\r\n"},
    {"integer a[3 4]\n", "Incomplete array declaration on line 1\r\n"},
    {"integer a[0]\n", "Illegal array size on line 1\r\n"},
    {"integer a[8193]\n", "Illegal array size on line 1\r\n"},
    {"integer a[1.5]\n", "Illegal array size on line 1\r\n"},
    {"integer a[3] := 1 2\n", "Illegal array size on line 1\r\n"},
    {"integer a[3] := 1 2 3 4\n", "Illegal array size on line 1\r\n"},
    {"float n := 2\ninteger a[n]\n", "Illegal array size on line 2\r\n"},
    {"integer a[nothing]\n", "Illegal array size on line 1\r\n"},
    {"integer a b\n", "Incorrect variable declaration on line 1\r\n"},
    {"integer a[2] 1 2\n", "Incorrect variable declaration on line 1\r\n"},
    {"integer g\nfloat g\n", "A variable already exists with the name g, line 2\r\n"},
    {"integer a[1]\ninteger a[2]\n", "A variable already exists with the name a[0], line 2\r\n"},
    {"float PI\n", "A variable already exists with the name PI, line 1\r\n"},
    {"integer g := x\n", "Illegal variable declaration assignment type on line 1\r\n"},
    {"float f := \"s\"\n", "Illegal variable declaration assignment type on line 1\r\n"},
    {"integer a[2] := 1 x\n", "Illegal variable declaration assignment type on line 1\r\n"},
    // local declarations
    {"function F()\n{\ninteger\n}\n", "Incomplete local variable declaration on line 2\r\n"},
    {"function F()\n{\ninteger 5\n}\n", "Illegal local variable declaration on line 2\r\n"},
    {"function F()\n{\ninteger a[3\n}\n", "Incomplete array variable declaration on line 2\r\n"},
    {"function F()\n{\ninteger a[3 4]\n}\n", "Illegal array variable declaration on line 2\r\n"},
    {"function F()\n{\ninteger a[0]\n}\n", "Illegal array size on line 2\r\n"},
    {"function F()\n{\ninteger n := 2\ninteger a[n]\n}\n", "Illegal array size on line 3\r\n"},
    {"function F()\n{\nVector3 v := 1, 2, 3\n}\n", "Illegal array variable assignment on line 2\r\n"},
    {"function F()\n{\ninteger a[2] := 1\n}\n", "Illegal array variable assignment on line 2\r\n"},
    {"function F()\n{\ninteger a[2] 1 2\n}\n", "Illegal array variable assignment on line 2\r\n"},
    {"function F()\n{\ninteger x :=\n}\n", "Incomplete variable assignment on line 2\r\n"},
    {"function F()\n{\ninteger x 5\n}\n", "Incomplete variable assignment on line 2\r\n"},
    {"function F()\n{\ninteger x 5 6\n}\n", "Illegal variable assignment on line 2\r\n"},
    {"function F(integer n)\n{\nif n\n{\ninteger x\n}\nelse\n{\ninteger x\n}\n}\n",
     "A local variable already exists with the name x, line 5\r\n"},
    {"function F()\n{\ninteger a[2]\nfloat a\ninteger a[3]\n}\n",
     "A local variable already exists with the name a, line 4\r\n"},
    {"function F(integer n)\n{\ninteger n\n}\n", "A function parameter already has the name n, line 2\r\n"},
    {"function F(integer n[2])\n{\nfloat n\n}\n", "A function parameter already has the name n, line 2\r\n"},
    {"function F()\n{\ninteger a[2] := 1 +\n}\n", "Variable assignment from an unrecognised type on line 2\r\n"},
    // expressions
    {"function F()\n{\nPrint(1,)\n}\n", "Missing function parameter on line 2\r\n"},
    {"function F()\n{\nPrint(,1)\n}\n", "Missing function parameter on line 2\r\n"},
    {"function F()\n{\nx := a)\n}\n", "Missing opening parenthesis on line 2\r\n"},
    {"function F()\n{\ninteger x := 1)\n}\n", "Missing opening parenthesis on line 2\r\n"},
    {"function F()\n{\nx := a, b\n}\n", "Missing function name on line 2\r\n"},
    {"function F()\n{\nx := (a\n}\n", "Missing closing parenthesis on line 2\r\n"},
    {"function F()\n{\nif (1\n{\n}\n}\n", "Missing closing parenthesis on line 2\r\n"},
    {"function F()\n{\ninteger a[3]\ninteger i\nx := a[i + 1]\n}\n", "Illegal array variable expression on line 4\r\n"},
    {"function F()\n{\n[1] := 2\n}\n", "Illegal array variable expression on line 2\r\n"},
    {"function F()\n{\nx := a[\n}\n", "Illegal array variable expression on line 2\r\n"},
    {"function F()\n{\ninteger a[3]\nx := a[1.5]\n}\n", "Illegal array subscript type on line 3\r\n"},
    {"function F()\n{\ninteger a[3]\nx := a[ \"one\" ]\n}\n", "Illegal array subscript type on line 3\r\n"},
    {"function F()\n{\ninteger a[3]\ninteger i\nx := a[i] + 1\n}\n", "Illegal expression on line 4\r\n"},
    {"function F()\n{\ninteger x := 1 2\n}\n", "Illegal expression on line 2\r\n"},
    {"function F()\n{\ninteger x := *\n}\n", "Illegal expression on line 2\r\n"},
    {"function F()\n{\ninteger x := 1 :=\n}\n", "Illegal expression on line 2\r\n"},
    {"function F()\n{\nif\n{\n}\n}\n", "Illegal expression on line 2\r\n"},
    {"function F()\n{\ninteger x := b * -a\n}\n", "Illegal expression on line 2\r\n"},
    {"function G(integer a) integer\n{\nreturn a\n}\nfunction F()\n{\nPrint(G(1))\n}\n",
     "Illegal function call expression on line 4\r\n"},
    {"function F()\n{\nPrint(1, 2)\n}\n", "Incorrect number of function parameters on line 2\r\n"},
    {"function F()\n{\ninteger x := StringLength()\n}\n", "Incorrect number of function parameters on line 2\r\n"},
    // the parser's own messages
    {"function F()\n{\n", "Script file ZelScripts/Test.zelscript, missing closing brace, line 1\r\n"},
    {"{\n", "Script file ZelScripts/Test.zelscript has an opening brace with no parent node, line 0"},
};

// WithParamInterface adds the row to a fixture that other suites use without any parameter.
// googletest builds a new fixture object for each row.
class ZelScriptCompileMessageTest : public test::ZelScriptCompilerFixture,
                                    public ::testing::WithParamInterface<MessageCase>
{
};

TEST_P(ZelScriptCompileMessageTest, BrokenSourceFailsWithItsMessageAndLine)
{
    // Checked apart from the text, because callers go by the result and the message only explains
    // it.
    EXPECT_FALSE(Compile(GetParam().source));
    // Equality also fixes which message wins where several could fit. One value for a two-element
    // array is an "Illegal array variable assignment" inside a function, while too few values for
    // a global array are an "Illegal array size".
    EXPECT_EQ(CompileError(), GetParam().message);
}

// Makes one test per row, named by the row's index from 0. A row inserted in the middle of the
// table therefore renumbers the tests after it.
INSTANTIATE_TEST_SUITE_P(Messages, ZelScriptCompileMessageTest, ::testing::ValuesIn(CompileCases));

// The sources compile; the link fails.
const MessageCase LinkCases[] = {
    {"function F()\n{\nx := 1\n}\n", "Unresolved variable x in function F on line 2\r\n"},
    {"function F()\n{\ninteger a[2]\ninteger y := a[5]\n}\n", "Unresolved variable a[5] in function F on line 3\r\n"},
    {"function F()\n{\ninteger y := word + 1\n}\nstring word\n",
     "Unexpected non numeric variable word in function F on line 2\r\n"},
    {"function F()\n{\nif flag\n{\n}\n}\nstring flag\n", "Unexpected non numeric variable flag in function F on line 2\r\n"},
    {"function F()\n{\ninteger x := Missing()\n}\n", "Unresolved function Missing on line 2\r\n"},
    {"function F()\n{\nMissing()\n}\n", "Unresolved function Missing in function F on line 2\r\n"},
    {"function F()\n{\nLater(1, 2)\n}\nfunction Later(integer a)\n{\n}\n",
     "Function Later has incorrect number of parameters on line 2\r\n"},
};

// A suite of its own, although the row type is the same, because here the compile has to succeed
// before anything is tested.
class ZelScriptLinkMessageTest : public test::ZelScriptCompilerFixture,
                                 public ::testing::WithParamInterface<MessageCase>
{
};

// These faults surface at the link because the compiler meets the use before it knows the name. In
// "Later(1, 2)" the function with its one parameter follows the call, so two arguments against one
// parameter can be compared only once both are known. In "word + 1" the string global is declared
// after F in the same way.
TEST_P(ZelScriptLinkMessageTest, UnsettledReferenceFailsTheLinkWithItsMessage)
{
    // An ASSERT, because after a failed compile the link would have nothing of this row to settle
    // and the checks below would mislead. The compiler's text is added to show what went wrong.
    ASSERT_TRUE(Compile(GetParam().source)) << CompileError();
    EXPECT_FALSE(Linker().Link());
    EXPECT_EQ(LinkError(), GetParam().message);
    // A failed link empties its lists too, the unsettled reference included. If it stayed, the
    // next link would meet it again and fail for a script that is no longer of interest.
    EXPECT_TRUE(Linker().GetVariableReferences().empty());
    EXPECT_TRUE(Linker().GetLocalReferences().empty());
    EXPECT_TRUE(Linker().GetFunctionReferences().empty());
}

// The prefix may repeat the one used above, because googletest joins it with the suite's name.
INSTANTIATE_TEST_SUITE_P(Messages, ZelScriptLinkMessageTest, ::testing::ValuesIn(LinkCases));

// For tests that need more than a source and a message, so each one writes out its own steps.
class ZelScriptMessageTest : public test::ZelScriptCompilerFixture
{
};

// Puts a reference into the linker by hand instead of getting it from a script. F has no
// parameters and no locals, so slot 99 lies beyond whatever slots it has.
TEST_F(ZelScriptMessageTest, LocalReferenceBeyondTheCallerSlotsFailsTheLink)
{
    // Gives the reference a real calling function, so that the slot is what the link objects to.
    ASSERT_TRUE(Compile("function F()\n{\n}\n")) << CompileError();
    ZelScriptLocalReference reference;
    reference.slot = 99;
    reference.callingFunction = "F";
    reference.calledFunction = "Print";
    // F has a single statement line, so the 7 in the message can come only from this field.
    reference.line = 7;
    Linker().AddLocalReference(reference);
    EXPECT_FALSE(Linker().Link());
    EXPECT_EQ(LinkError(), "Unresolved local variable index 99 in function F on line 7\r\n");
}

// The log counts the references the link was given, not those it failed to settle: this link
// succeeds and still reports them.
TEST_F(ZelScriptMessageTest, LinkLogsTheSizesOfItsLists)
{
    // The counts come from order. The global later is used before its declaration, which makes 1
    // variable; G and H are called before they are defined, which makes 2 functions. The 1 local
    // belongs to the assigned call to G, since a bare call such as H() records none.
    ASSERT_TRUE(Compile("function F()\n{\nlater := G()\nH()\n}\ninteger later\n"
                        "function G() integer\n{\nreturn 1\n}\nfunction H()\n{\n}\n"))
        << CompileError();
    ASSERT_TRUE(Linker().Link()) << LinkError();
    // Looks for the line inside the log, so other text logged around it does not matter.
    EXPECT_NE(NewLog().find("ZelScriptLinker references: 1 variable, 1 local variables, 2 functions\r\n"),
              std::string::npos)
        << NewLog();
}

// The counterpart of the link row with the same body. There word is declared after F and the link
// refuses it; here it is declared first, and the same line passes both steps.
TEST_F(ZelScriptMessageTest, StringGlobalDeclaredBeforeItsArithmeticUseCompilesAndLinks)
{
    // The compiler does not check the kinds of globals it already knows.
    EXPECT_EQ(Build("string word\nfunction F()\n{\ninteger y := word + 1\n}\n"), "");
}

// A limit on depth turns extreme nesting into an ordinary error message, where unlimited recursion
// could exhaust the stack.
TEST_F(ZelScriptMessageTest, BlocksNestedTooDeeplyAreRefusedNotRecursedInto)
{
    // This opening brace is matched by the single one added after the loops.
    std::string source = "function F()\n{\n";
    for (int i = 0; i < 300; ++i)
    {
        source += "while 1\n{\n";
    }
    // Closes each block again, so the parser's missing brace message cannot take the place of the
    // one under test.
    for (int i = 0; i < 300; ++i)
    {
        source += "}\n";
    }
    source += "}\n";
    EXPECT_FALSE(Compile(source));
    EXPECT_EQ(CompileError(), "Blocks nested too deeply on line 257\r\n");
}

// Calls Tokenise directly on nodes built by hand, because a source text cannot bring it into these
// states.
TEST_F(ZelScriptMessageTest, TokeniserRefusesWhatTheParserCannotProduceFromAFile)
{
    // A brace left among a statement's tokens, no tokens at all, and a lone comment. The last two
    // share a message because a comment does not count as a token.
    const std::pair<std::vector<ScriptToken>, const char*> cases[] = {
        {{ScriptToken("x", ScriptTokenType::Word), ScriptToken("{", ScriptTokenType::Separator)},
         "Invalid separator found on line 0\r\n"},
        {{}, "No valid tokens found on line 0\r\n"},
        {{ScriptToken("// only a comment", ScriptTokenType::Comment)}, "No valid tokens found on line 0\r\n"},
    };
    for (const auto& [pieces, message] : cases)
    {
        // The table is const and the node takes its tokens by move, so each pass needs a copy that
        // it can give away.
        std::vector<ScriptToken> copy = pieces;
        const ScriptNode node(0, std::move(copy), 0);
        // The cases share one test, so the expected message is added to show which of them failed.
        EXPECT_FALSE(Compiler().Tokenise(node)) << message;
        EXPECT_EQ(CompileError(), message);
    }
}

// Covers both places a trailing comment can stand, after a global declaration and after a
// statement in a body. Kept as a token, it would count as one value too many.
TEST_F(ZelScriptMessageTest, CommentAfterTheLastTokenIsDropped)
{
    EXPECT_EQ(Build("integer g := 5 // five\nfunction F()\n{\ng := 6 // six\n}\n"), "");
    // Building does not run F, so g still has its declared 5 and not the 6 that F would assign.
    EXPECT_EQ(GlobalNamed("g").GetNumber(), 5);
}

// A failed compile is not rolled back as a whole: what came before the fault stays, and the
// function in which it happened is cut down to something that can still be called.
TEST_F(ZelScriptMessageTest, FailedCompileKeepsEarlierFunctionsAndGivesTheFailedOneAReturn)
{
    EXPECT_FALSE(Compile("integer before := 1\nfunction Good()\n{\n}\nfunction Bad()\n{\nPrint( 1 )\nx +\n}\n"
                         "function After()\n{\n}\n"));
    EXPECT_EQ(CompileError(), "Compile error on line 5\r\n");
    EXPECT_EQ(GlobalNamed("before").GetNumber(), 1);
    EXPECT_NE(system->GetFunctions().Find("Good"), nullptr);
    // The compile stops at the first fault, so a function further down is not even declared.
    EXPECT_EQ(system->GetFunctions().Find("After"), nullptr);
    // The half-compiled body is gone: Bad does nothing and returns.
    EXPECT_EQ(Disassemble(CodeOf("Bad")), "Return\n");
    // The one instruction is the Return. With none, running Bad would go past the end of its code.
    EXPECT_EQ(FunctionNamed("Bad").GetInstructionCount(), 1);
    // The empty log shows that the Print ahead of the fault is gone as well.
    EXPECT_EQ(Run("Bad"), "");
    // Tells a normal return from a halt on an error.
    EXPECT_FALSE(lastHalted);
}

// Compiles two files in turn, because a failure in the second has to drop the references of the
// first as well as its own.
TEST_F(ZelScriptMessageTest, FailedCompileEmptiesTheLinkerLists)
{
    // One assignment fills all three lists: later is an undeclared variable, Later an unknown
    // function, and the assigned call adds a local.
    ASSERT_TRUE(Compile("function F()\n{\nlater := Later()\n}\n", "ZelScripts/A.zelscript")) << CompileError();
    // These three checks give the later ones their meaning, since lists that were empty from the
    // start would pass them too.
    EXPECT_EQ(Linker().GetVariableReferences().size(), 1u);
    EXPECT_EQ(Linker().GetLocalReferences().size(), 1u);
    EXPECT_EQ(Linker().GetFunctionReferences().size(), 1u);
    // This file's own records name functions that a world's release would
    // delete along with F.
    EXPECT_FALSE(Compile("function G()\n{\nother := 1\nx\n}\n", "ZelScripts/B.zelscript"));
    // "other := 1" comes before the faulty x, so B has made a reference of its own by the time it
    // fails. Neither that one nor those of A may remain.
    EXPECT_TRUE(Linker().GetVariableReferences().empty());
    EXPECT_TRUE(Linker().GetLocalReferences().empty());
    EXPECT_TRUE(Linker().GetFunctionReferences().empty());
}

// Calls CompileFile itself, because no source text is involved. The message has no line number, as
// not a single line was read.
TEST_F(ZelScriptMessageTest, MissingFileFailsWithTheParserMessage)
{
    EXPECT_FALSE(Compiler().CompileFile("ZelScripts/Nothing.zelscript"));
    EXPECT_EQ(CompileError(), "Couldn't load the script file ZelScripts/Nothing.zelscript\r\n");
}

} // namespace
} // namespace velmar
