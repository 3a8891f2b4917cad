// Scripts compiled from source, linked, and run frame by frame on a state
// entity with the real natives, compared by what they print: the language's
// own rules (precedence, float temporaries, epsilon comparisons, operators
// that do not short-circuit, negative literals, the for loop that tests
// after its body), programs that compute (recursion, loops, arrays, strings,
// waits across frames), includes through the world's loading pass, and the
// faults the compiler and the linker must not have.
#include "ZelScriptCompilerFixture.h"

#include <string>

namespace velmar
{
namespace
{

// Builds scripts from source, runs their Main and compares what they print with the expected log.
// Rows of this type feed the suite for the language's own rules, which needs nothing but a source
// and a log. The program tests add checks on frames, globals, disassembled code and halts, and the
// load tests hand several files to the world's loading pass and read its log for the order of
// compiles, includes and errors. A script has to be built or loaded without error before it is
// run.
struct RunCase
{
    // Serves only to name the row when a test is reported; no check depends on it.
    const char* behaviour;
    const char* source;
    // The complete output, with \r\n after each printed value. Integers print bare and floats with
    // six decimals, so 3 against 3.500000 also shows the type of the variable.
    const char* log;
};

// Shows the behaviour text instead of the struct's raw bytes, which here would be little more than
// pointers.
void PrintTo(const RunCase& c, std::ostream* out)
{
    *out << c.behaviour;
}

// The rows after this class rest on rules that differ from common languages. In "10 - 2 * 3 + 1"
// the plus settles only the pending times, giving 6, and leaves the minus waiting; then 6 + 1 is 7
// and 10 - 7 is 3. In the same way "2 * 3 - 4 * 5 + 6" is 6 - (20 + 6), which is -20.
class ZelScriptRunTest : public test::ZelScriptCompilerFixture, public ::testing::WithParamInterface<RunCase>
{
};

// Each source defines Main; the log is what Main prints, line by line.
const RunCase RunCases[] = {
    {"precedence moves one pending operator at a time",
     "function Main()\n{\n"
     "integer x := 2 + 3 * 4\nPrint( x )\n"
     "x := 2 * 3 + 4\nPrint( x )\n"
     "x := 10 - 2 * 3 + 1\nPrint( x )\n"
     "x := 2 * 3 - 4 * 5 + 6\nPrint( x )\n"
     "x := 1 - 2 - 3\nPrint( x )\n"
     "x := 8 / 2 * 2 - 1\nPrint( x )\n"
     "x := (10 - 2) * 3\nPrint( x )\n"
     "}\n",
     "14\r\n10\r\n3\r\n-20\r\n-4\r\n7\r\n24\r\n"},
    {"results inside expressions are floats until the final assignment",
     "function Main()\n{\n"
     "integer x := 7 / 2\nPrint( x )\n"
     "float f := 7 / 2\nPrint( f )\n"
     "integer m := -7 % 2\nPrint( m )\n"
     "integer t := 7.9 + 0.5\nPrint( t )\n"
     "integer n := 2.9\nPrint( n )\n"
     "}\n",
     "3\r\n3.500000\r\n1\r\n8\r\n2\r\n"},
    {"a negative literal after a value is added",
     "function Main()\n{\n"
     "integer a := 5\n"
     "integer x := a -1\nPrint( x )\n"
     "x := a - 1\nPrint( x )\n"
     "x := 3 -1 * 2\nPrint( x )\n"
     "x := -a\nPrint( x )\n"
     "}\n",
     "4\r\n4\r\n1\r\n-5\r\n"},
    {"comparisons allow an epsilon of 1e-6",
     "function Main()\n{\n"
     "integer r := 1.0 = 1.0000005\nPrint( r )\n"
     "r := 1.0 = 1.00001\nPrint( r )\n"
     "r := 1.0 < 1.0000005\nPrint( r )\n"
     "r := 1.0 <= 1.0\nPrint( r )\n"
     "r := 1.0 <= 0.999\nPrint( r )\n"
     "r := 1.0 >= 1.0\nPrint( r )\n"
     "r := 2 != 3\nPrint( r )\n"
     "}\n",
     "1\r\n0\r\n0\r\n1\r\n0\r\n1\r\n1\r\n"},
    {"or and and evaluate both sides",
     "function Check(integer v) integer\n{\nPrint( v )\nreturn v\n}\n"
     "function Main()\n{\n"
     "integer r := Check(1) or Check(2)\nPrint( r )\n"
     "r := Check(0) and Check(3)\nPrint( r )\n"
     "r := 1 xor 1\nPrint( r )\n"
     "r := 6 & 3\nPrint( r )\n"
     "r := 6 | 3\nPrint( r )\n"
     "r := 6 ^ 3\nPrint( r )\n"
     "r := not 0\nPrint( r )\n"
     "}\n",
     "1\r\n2\r\n1\r\n0\r\n3\r\n0\r\n0\r\n2\r\n7\r\n5\r\n1\r\n"},
    {"for tests after its body and keeps the last value the body saw",
     "function Main()\n{\ninteger i\ninteger s := -2\n"
     "for i from 0 to 3\n{\nPrint( i )\n}\nPrint( i )\n"
     "for i from 5 to 3\n{\nPrint( i )\n}\n"
     "for i from 10 to 0 step -2\n{\nPrint( i )\n}\n"
     "for i from 10 to 0 step s\n{\nPrint( i )\n}\n"
     "float f\nfor f from 0 to 1 step 0.5\n{\nPrint( f )\n}\n"
     "}\n",
     "0\r\n1\r\n2\r\n3\r\n3\r\n5\r\n10\r\n8\r\n6\r\n4\r\n2\r\n0\r\n10\r\n0.000000\r\n0.500000\r\n1.000000\r\n"},
    {"if, elseif and else take exactly one branch",
     "function Pick(integer n)\n{\n"
     "if n = 1\n{\nPrint( \"one\" )\n}\nelseif n = 2\n{\nPrint( \"two\" )\n}\nelseif n = 3\n{\nPrint( \"three\" )\n}\n"
     "else\n{\nPrint( \"many\" )\n}\n"
     "if n > 2\n{\nPrint( \"big\" )\n}\n"
     "}\n"
     "function Main()\n{\nPick(1)\nPick(2)\nPick(3)\nPick(4)\n}\n",
     "one\r\ntwo\r\nthree\r\nbig\r\nmany\r\nbig\r\n"},
    {"only the first word of a statement is matched in any case",
     "function Main()\n{\ninteger n := 2\n"
     "IF n = 1\n{\nPrint( 1 )\n}\nElseIf n = 2\n{\nPrint( 2 )\n}\nELSE\n{\nPrint( 3 )\n}\n"
     "integer i\nFOR i from 0 to 1\n{\nPrint( i )\n}\n"
     "While n > 0\n{\nn := n - 1\n}\nPrint( n )\nRETURN\n}\n",
     "2\r\n0\r\n1\r\n0\r\n"},
    {"recursion",
     "function Fact(integer n) integer\n{\nif n <= 1\n{\nreturn 1\n}\ninteger below := Fact(n - 1)\n"
     "return n * below\n}\n"
     "function Fib(integer n) integer\n{\nif n < 2\n{\nreturn n\n}\n"
     "integer a := Fib(n - 1)\ninteger b := Fib(n - 2)\nreturn a + b\n}\n"
     "function Main()\n{\ninteger x := Fact(10)\nPrint( x )\nx := Fib(15)\nPrint( x )\n}\n",
     "3628800\r\n610\r\n"},
    {"a while loop and a bubble sort over a local array",
     "function Main()\n{\n"
     "integer a[5] := 5 3 4 1 2\ninteger i\ninteger j\ninteger k\ninteger x\ninteger y\n"
     "for i from 0 to 3\n{\nfor j from 0 to 3\n{\nk := j + 1\nx := a[j]\ny := a[k]\n"
     "if x > y\n{\na[j] := y\na[k] := x\n}\n}\n}\n"
     "i := 0\nwhile i < 5\n{\nx := a[i]\nPrint( x )\ni := i + 1\n}\n"
     "}\n",
     "1\r\n2\r\n3\r\n4\r\n5\r\n"},
    {"global arrays, literal subscripts and the array name as its first element",
     "integer values[3] := 4 5 6\nstring names[2] := \"ann\" \"bob\"\n"
     "function Main()\n{\ninteger x := values\nPrint( x )\nx := values[2] * 10\nPrint( x )\n"
     "values[1] := 50\nx := values[1]\nPrint( x )\nPrint( names[1] )\n}\n",
     "4\r\n60\r\n50\r\nbob\r\n"},
    {"array parameters: literal and variable subscripts reach the passed element",
     "integer table[4] := 10 20 30 40\n"
     "function Third(integer v[4]) integer\n{\ninteger x := v[2] + 0\nreturn x\n}\n"
     "function Last(integer v[4]) integer\n{\ninteger i := 3\ninteger x := v[i]\nreturn x\n}\n"
     "function First(integer v[4]) integer\n{\nreturn v\n}\n"
     "function Main()\n{\ninteger local[4] := 1 2 3 4\n"
     "integer r := Third(table)\nPrint( r )\nr := Third(local)\nPrint( r )\n"
     "r := Last(table)\nPrint( r )\nr := First(local)\nPrint( r )\n}\n",
     "30\r\n3\r\n40\r\n1\r\n"},
    {"vectors are float arrays",
     "function Main()\n{\nVector3 v := 1 2 3\nfloat s := v[0] + v[1] + v[2]\nPrint( s )\n"
     "integer i := 1\nv[i] := 7.5\nPrint( v[1] )\n}\n",
     "6.000000\r\n7.500000\r\n"},
    {"strings through the natives",
     "function Main()\n{\nstring s := \"Quillon\"\nAppendString(s, \" Zel\")\nPrint( s )\n"
     "integer n := StringLength(s)\nPrint( n )\nstring t := GetSubstring(s, 0, 4)\nPrint( t )\n"
     "string u := NumberToString(42)\nPrint( u )\n}\n",
     "Quillon Zel\r\n11\r\nQuil\r\n42\r\n"},
    {"a call's value can be the argument of a call in an assignment",
     "function Inc(integer v) integer\n{\nreturn v + 1\n}\n"
     "function Main()\n{\ninteger x := Inc(Inc(1))\nPrint( x )\nx := Inc(x) * Inc(2)\nPrint( x )\n}\n",
     "3\r\n12\r\n"},
    {"arguments are passed by reference",
     "function Bump(integer v)\n{\nv := v + 1\n}\n"
     "function Main()\n{\ninteger x := 1\nBump(x)\nBump(x)\nPrint( x )\n}\n",
     "3\r\n"},
    {"an assignment to a constant changes nothing",
     "constant_integer LIMIT := 3\n"
     "function Main()\n{\nLIMIT := 9\nPrint( LIMIT )\nPI := 3\nPrint( PI )\n}\n",
     "3\r\n3.141593\r\n"},
    {"float literals that print alike keep their own values",
     "function Main()\n{\nfloat a := 0.0\nfloat b := 0.0000004 * 1000000\nPrint( b )\nPrint( a )\n}\n",
     "0.400000\r\n0.000000\r\n"},
};

// More values worked through. "7.9 + 0.5" stays a float, 8.4, until the integer takes 8. 1.0 and
// 1.0000005 differ by 5e-7, less than the epsilon, so they are equal and neither is smaller. "for
// i from 5 to 3" prints 5, because the test comes after the body. A literal step of -2 counts from
// 10 down to 0, while the same -2 held in a variable ends the loop after its first pass.
TEST_P(ZelScriptRunTest, ScriptPrintsWhatItComputes)
{
    // Build is expected to return an empty text; any other is shown by the failed comparison and
    // ends the test before a script that was not built is run.
    ASSERT_EQ(Build(GetParam().source), "");
    EXPECT_EQ(Run("Main"), GetParam().log);
    // A script could print the right lines and then halt, so a normal end is checked separately.
    EXPECT_FALSE(lastHalted);
}

// One test per row, numbered by position from 0; the behaviour text does not become part of the
// test's name.
INSTANTIATE_TEST_SUITE_P(Scripts, ZelScriptRunTest, ::testing::ValuesIn(RunCases));

// For scripts whose log alone does not settle the matter.
class ZelScriptProgramTest : public test::ZelScriptCompilerFixture
{
};

// Follows one script through each kind of wait, with frameCount and time printed in between to
// show when it resumed.
TEST_F(ZelScriptProgramTest, WaitsResumeInLaterFrames)
{
    // Frame 0 prints 0, Wait() resumes in frame 1, and WaitFrames(3) in frame 4. With 0.25 s per
    // frame, WaitTime(0.5) takes two more and resumes in frame 6, where time is 6 * 0.25 = 1.5.
    ASSERT_EQ(Build("function Main()\n{\n"
                    "Print( frameCount )\n"
                    "Wait()\n"
                    "Print( frameCount )\n"
                    "WaitFrames(3)\n"
                    "Print( frameCount )\n"
                    "WaitTime(0.5)\n"
                    "Print( frameCount )\n"
                    "Print( time )\n"
                    "}\n"),
              "");
    // Steps of 0.25 s: a wait of 0.5 s has run down after two updates.
    EXPECT_EQ(Run("Main", 100, 0.25f), "0\r\n1\r\n4\r\n6\r\n1.500000\r\n");
    // Frames 0 to 6 make seven, far below the 100 that Run allows, so the script ended by itself.
    EXPECT_EQ(lastFrames, 7);
}

// The Wait() inside the loop is what hands control back; each frame gets through exactly one pass.
TEST_F(ZelScriptProgramTest, ScriptThatLoopsForeverYieldsEveryFrame)
{
    ASSERT_EQ(Build("integer ticks\nfunction Main()\n{\nwhile 1\n{\nticks := ticks + 1\nWait()\n}\n}\n"), "");
    // The loop has no end of its own, so the limit of 5 frames is what ends the run.
    Run("Main", 5);
    EXPECT_EQ(lastFrames, 5);
    // Five frames, five passes. Ticks is a global, so it can still be read after the run.
    EXPECT_EQ(GlobalNamed("ticks").GetNumber(), 5);
}

// Stop ends the script at once: the 2 is not printed, and the processor's own line takes its place
// in the log.
TEST_F(ZelScriptProgramTest, StopEndsTheScriptWithItsLogLine)
{
    ASSERT_EQ(Build("function Main()\n{\nPrint( 1 )\nStop()\nPrint( 2 )\n}\n"), "");
    EXPECT_EQ(Run("Main"), "1\r\n**** ZelScriptProcessor Driver1 stopped ****\r\n");
}

// The subscript is a parameter, so its value is known only when the line runs. A literal a[5] on
// the same array would already fail the link as an unresolved variable.
TEST_F(ZelScriptProgramTest, RuntimeErrorHaltsWithTheFunctionAndCallTrace)
{
    ASSERT_EQ(Build("function Inner(integer i)\n{\ninteger a[2]\ninteger x := a[i]\nPrint( \"never\" )\n}\n"
                    "function Main()\n{\nInner(5)\n}\n"),
              "");
    // The trace starts with the function that failed and goes outwards to Main. The missing
    // "never" shows that nothing after the fault was executed.
    EXPECT_EQ(Run("Main"), "Error: ZelScriptProcessor Driver1 halted in function Inner, "
                           "Index 5 is outside an array of 2 elements\r\n"
                           "Error:      Inner()\r\n"
                           "Error:      Main()\r\n");
    EXPECT_TRUE(lastHalted);
}

// Literals become constant globals named by their printed text. 0.0 and 0.0000004 both print as
// 0.000000, so the name alone would make them one constant.
TEST_F(ZelScriptProgramTest, FloatLiteralsThatPrintAlikeGetConstantsKeyedByTheirBits)
{
    ASSERT_EQ(Build("function Main()\n{\nfloat a := 0.0\nfloat b := 0.0000004\nfloat c := 0.0000004\n}\n"), "");
    // The first literal with a given text gets the plain name; the second value with that text
    // gets its bits added after a #.
    EXPECT_EQ(GlobalNamed("0.000000").GetFloat(), 0.0f);
    EXPECT_EQ(GlobalNamed("0.000000#34D6BF95").GetFloat(), 0.0000004f);
    EXPECT_TRUE(GlobalNamed("0.000000#34D6BF95").IsConstant());
    // The same value twice shares its constant.
    EXPECT_EQ(Disassemble(CodeOf("Main")), ":= L0 G(0.000000)\n"
                                           ":= L1 G(0.000000#34D6BF95)\n"
                                           ":= L2 G(0.000000#34D6BF95)\n"
                                           "Return\n");
}

// Main is compiled before Data, so counter and pair are unknown at that point and stay references
// until the link.
TEST_F(ZelScriptProgramTest, GlobalsDeclaredInALaterFileLink)
{
    // 40 + 2 gives 42, pair alone gives 7, and pair[1] gives 8.
    ASSERT_TRUE(Load({{"Main", "function Main()\n{\ncounter := counter + 2\nPrint( counter )\n"
                               "integer x := pair\nPrint( x )\nx := pair[1]\nPrint( x )\n}\n"},
                      {"Data", "integer counter := 40\ninteger pair[2] := 7 8\n"}}))
        << NewLog();
    // "pair" alone is the array's first element.
    EXPECT_EQ(Run("Main"), "42\r\n7\r\n8\r\n");
}

// The link deletes the records of the functions' locals, so a further link has to cope with
// finding none.
TEST_F(ZelScriptProgramTest, LinkingTwiceDoesNotDeleteLocalsAgain)
{
    ASSERT_EQ(Build("function Main()\n{\ninteger x := 2\nPrint( x )\n}\n"), "");
    // Build has already linked once, and a null here shows that the records are gone before the
    // extra links start.
    EXPECT_EQ(FunctionNamed("Main").GetLocals(), nullptr);
    // Linked twice more, so a pass that starts from an already linked state is itself followed by
    // another.
    ASSERT_TRUE(Linker().Link()) << LinkError();
    ASSERT_TRUE(Linker().Link()) << LinkError();
    // The compiled code does not need the deleted records: x still has its slot and prints 2.
    EXPECT_EQ(Run("Main"), "2\r\n");
}

// These tests go through the world's loading pass and judge it mainly by its log, because the
// order of the files is part of what they check.
class ZelScriptLoadTest : public test::ZelScriptCompilerFixture
{
};

// Compares the complete log, so an extra, missing or reordered line fails the test.
TEST_F(ZelScriptLoadTest, LoadLogsEachFileThenTheLink)
{
    ASSERT_TRUE(Load({{"Main", "function Main()\n{\n}\n"}}));
    // The counts are zero because Main calls nothing and uses no variable.
    EXPECT_EQ(NewLog(), "<--------------------------------------------->\r\n"
                        "Loading zelscript files\r\n"
                        "Loading and compiling: ZelScripts/Main.zelscript\r\n"
                        "Linking the zelscript files\r\n"
                        "ZelScriptLinker references: 0 variable, 0 local variables, 0 functions\r\n"
                        "WasLoaded, compiled and linked zelscript files\r\n"
                        "<--------------------------------------------->\r\n");
}

// The fault is in the first of two files, which shows that the load ends there and does not go on
// to the link.
TEST_F(ZelScriptLoadTest, CompileFailureEndsTheLoadWithTheCompilerMessage)
{
    EXPECT_FALSE(Load({{"Main", "function Main()\n{\nx\n}\n"}, {"Other", "function Other()\n{\n}\n"}}));
    // The doubled \r\n at the end is intended: the compiler's message brings its own line ending
    // and the log line adds another.
    EXPECT_EQ(NewLog(), "<--------------------------------------------->\r\n"
                        "Loading zelscript files\r\n"
                        "Loading and compiling: ZelScripts/Main.zelscript\r\n"
                        "Error: World::LoadZelScripts(), couldn't load and compile the zelscript, "
                        "Incomplete variable assignment or function call on line 2\r\n\r\n");
    EXPECT_EQ(system->GetFunctions().Find("Other"), nullptr) << "later files are not compiled";
}

// A call to an unknown function compiles, since a later file could still define it. Only the link,
// after the last file, can tell that none did.
TEST_F(ZelScriptLoadTest, LinkFailureEndsTheLoadWithTheLinkerMessage)
{
    EXPECT_FALSE(Load({{"Main", "function Main()\n{\nMissing()\n}\n"}}));
    // The count of references is logged before the error, so the log shows what the link had to
    // settle.
    EXPECT_NE(NewLog().find("Linking the zelscript files\r\n"
                            "ZelScriptLinker references: 0 variable, 0 local variables, 1 functions\r\n"
                            "Error: World::LoadZelScripts(), couldn't link the zelscripts, "
                            "Unresolved function Missing in function Main on line 2\r\n\r\n"),
              std::string::npos)
        << NewLog();
}

// The third file is only present, not listed: the 2 passed to Load lists the first two, and Lib is
// reached through the include in Main.
TEST_F(ZelScriptLoadTest, IncludedFileIsCompiledAfterTheListedOnesAndLinked)
{
    // Twice is not compiled yet when Main calls it, so this load also needs the link to join the
    // two files.
    ASSERT_TRUE(Load({{"Main", "include \"Lib\"\nfunction Main()\n{\ninteger x := Twice(4)\nPrint( x )\n}\n"},
                      {"Second", "function Second()\n{\n}\n"},
                      {"Lib", "function Twice(integer v) integer\n{\nreturn v * 2\n}\n"}},
                     2))
        << NewLog();
    // An include adds its file to the list being loaded. An ASSERT, because the next lines index
    // entries 1 and 2.
    ASSERT_EQ(scriptFiles.size(), 3u);
    EXPECT_STREQ(scriptFiles[1].GetText(), "ZelScripts/Second.zelscript");
    // The include comes first in Main, and yet Lib goes to the end, behind Second.
    EXPECT_STREQ(scriptFiles[2].GetText(), "ZelScripts/Lib.zelscript");
    EXPECT_NE(NewLog().find("Loading and compiling: ZelScripts/Second.zelscript\r\n"
                            "Loading and compiling: ZelScripts/Lib.zelscript\r\n"),
              std::string::npos);
    EXPECT_EQ(Run("Main"), "8\r\n");
}

// The files include one another in circles: Util includes Main and Lib, and Lib includes Util.
// Without a check for files already listed the load would not end, and a second compile of a file
// would fail because its functions already exist.
TEST_F(ZelScriptLoadTest, FileIncludedManyTimesInAnyCaseIsCompiledOnce)
{
    ASSERT_TRUE(Load({{"Main", "include \"Lib\"\ninclude \"lib\"\ninclude \"Util\"\nfunction Main()\n{\n}\n"},
                      {"Util", "include \"LIB\"\ninclude \"Main\"\nfunction Helper()\n{\n}\n"},
                      {"Lib", "include \"Util\"\nfunction Twice()\n{\n}\n"}},
                     1))
        << NewLog();
    // "Lib", "lib" and "LIB" make one entry, so names are compared without regard to case.
    EXPECT_EQ(scriptFiles.size(), 3u);
    const std::string loaded = NewLog();
    // The list alone would not show a file compiled twice, so the compile lines in the log are
    // counted as well.
    size_t compiles = 0;
    // The search goes on one character after the last hit; from the hit itself it would find the
    // same line for ever.
    for (size_t at = loaded.find("Loading and compiling:"); at != std::string::npos;
         at = loaded.find("Loading and compiling:", at + 1))
    {
        ++compiles;
    }
    EXPECT_EQ(compiles, 3u) << loaded;
    // Helper is in a file that was not listed, so finding it shows that the include led to a real
    // compile.
    EXPECT_NE(system->GetFunctions().Find("Helper"), nullptr);
}

// Only A is listed. B has nothing but an include, so C is reached only if included files have
// their own includes followed.
TEST_F(ZelScriptLoadTest, IncludeChainsAreFollowed)
{
    ASSERT_TRUE(Load({{"A", "include \"B\"\nfunction Main()\n{\ninteger x := FromC()\nPrint( x )\n}\n"},
                      {"B", "include \"C\"\n"},
                      {"C", "function FromC() integer\n{\nreturn 7\n}\n"}},
                     1))
        << NewLog();
    EXPECT_EQ(scriptFiles.size(), 3u);
    // The 7 travels from C through the link to Main in A, although A does not name C.
    EXPECT_EQ(Run("Main"), "7\r\n");
}

// The include itself is accepted without looking for the file. The log shows the load of Gone
// starting before the error, so the fault belongs to that file's turn and not to Main.
TEST_F(ZelScriptLoadTest, MissingIncludedFileFailsWhenItsTurnComes)
{
    EXPECT_FALSE(Load({{"Main", "include \"Gone\"\nfunction Main()\n{\n}\n"}}));
    EXPECT_NE(NewLog().find("Loading and compiling: ZelScripts/Gone.zelscript\r\n"
                            "Error: World::LoadZelScripts(), couldn't load and compile the zelscript, "
                            "Couldn't load the script file ZelScripts/Gone.zelscript\r\n"),
              std::string::npos)
        << NewLog();
}

// Plants references by hand to stand for leftovers. If they were kept, the link would fail, since
// neither name exists in the loaded file.
TEST_F(ZelScriptLoadTest, LoadStartsWithEmptyLinkerLists)
{
    // What an earlier, failed load might have left, naming a function that
    // no longer exists.
    ZelScriptVariableReference stale;
    // A name is enough: it would count as one variable in the log and could not be resolved.
    stale.name = "ghost";
    Linker().AddVariableReference(stale);
    ZelScriptFunctionReference staleCall;
    staleCall.calledFunction = "Ghost";
    Linker().AddFunctionReference(staleCall);
    // Success alone shows that the leftovers were not linked; the zeros in the log then show that
    // they were dropped before the link counted its lists.
    ASSERT_TRUE(Load({{"Main", "function Main()\n{\n}\n"}})) << NewLog();
    EXPECT_NE(NewLog().find("ZelScriptLinker references: 0 variable, 0 local variables, 0 functions\r\n"),
              std::string::npos);
}

} // namespace
} // namespace velmar
