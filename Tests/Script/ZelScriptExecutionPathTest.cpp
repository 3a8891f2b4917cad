// The fast loop against the reference path. Every script here runs twice,
// each time in an engine of its own: once on the fast loop (fused runs,
// direct operands, slots re-entered without being set up again) and once
// with every instruction through its handler in the opcode table. What each
// run leaves observable is written down frame by frame (the log, the
// processor's flags, counters, comparison register and frames) and at the
// end (every value-stack slot, stale ones included, the returned value and
// every global, floats by their exact bits); the two records must be equal.
//
// The scripts are the benchmark programs of Bench/ at their small sizes,
// language scripts that reach each instruction's rules, the kinds a store
// converts to, calls in every shape, waits across frames, natives that call
// back into scripts, and halts; and byte code written by hand for what the
// compiler never emits: a parameter popped from under its frame inside each
// kind of fused run, a branch into the middle of a run, destinations that
// cannot take a value in place.
#include "Foundation/FileTestFolder.h"
#include "Foundation/LogFile.h"
#include "Foundation/PCFileManager.h"
#include "Foundation/QuitOnEscape.h"
#include "Foundation/ResourceManager.h"
#include "Foundation/Variable.h"
#include "Foundation/VariableContainer.h"
#include "Script/ZelScriptCallFrame.h"
#include "Script/ZelScriptFunction.h"
#include "Script/ZelScriptFunctionContainer.h"
#include "Script/ZelScriptProcessor.h"
#include "Script/ZelScriptStackSlot.h"
#include "Script/ZelScriptSystem.h"
#include "Script/ZelScriptWorldLoader.h"
#include "ScriptLibrary/ScriptLibraryBindings.h"
#include "Script/ZelScriptAssembler.h"
#include "World/Entity.h"
#include "World/EntityContainer.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

// Both runs advance by this same step, so a wait given in seconds, such as the WaitTime( 0.05 ) of
// the language table, is counted down by the same amounts in the fast and in the reference record.
constexpr float TimeStep = 1.0f / 60.0f;

// The attribute makes the compiler check the arguments against the format, the first parameter,
// starting with the second one. It is on a declaration of its own because GCC does not take an
// attribute in this place on a definition. The check is also why callers cast sized integers to
// int or unsigned before they pass them.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char* format, ...)
{
    // The buffer holds 511 characters and the terminator. vsnprintf cuts longer text there instead
    // of writing past the end, so text of open length is better joined to the result than passed
    // through here, as Dump does with string values.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}

// A variable as exactly as it can be observed: name, kind, flags, array
// place and value (a float by its bits).
std::string Dump(const Variable& value)
{
    // This first part has one shape for every kind, so two variables that hold equal values still
    // differ in the record when their kind, their constant or bound flag or their place in an
    // array differs.
    std::string out = Format("%s %s%s%s [%u %u] ", value.GetName().GetText(), GetVariableTypeName(value.GetKind()),
                             value.IsConstant() ? " constant" : "", value.IsBound() ? " bound" : "",
                             static_cast<unsigned>(value.GetArraySize()), static_cast<unsigned>(value.GetArrayIndex()));
    switch (value.GetKind())
    {
    case VariableType::Float:
        // Hexadecimal floating point loses no digits: widening a float to double is exact, and two
        // neighbouring finite floats print differently, where %f could show both as 2.500000. Zero
        // and minus zero come out apart too, since the sign is printed.
        out += Format("%a", static_cast<double>(value.GetFloat()));
        break;
    case VariableType::String:
        // The quotes keep an empty string and trailing blanks visible. The text is joined outside
        // Format, so a long string enters the record whole and a difference near its end still
        // counts.
        out += std::string("\"") + value.GetText() + "\"";
        break;
    // No value is read for this kind; the line ends after the array numbers.
    case VariableType::Undefined:
        break;
    default:
        // Kinds without a case of their own are written as a whole number.
        out += Format("%d", static_cast<int>(value.GetNumber()));
        break;
    }
    return out;
}

std::string DumpProcessor(const ZelScriptProcessor& processor)
{
    // The flags are bools, which are promoted to int when passed through the ellipsis, so %d fits
    // them. Comparison register, stack top and argument count are in the line because a fused run
    // could give the right values and still leave one of these behind differently.
    std::string out = Format("stopped %d halted %d yielded %d frames %d waits %d %a comparison %d top %d arguments %d\n",
                             processor.IsStopped(), processor.IsHalted(), processor.IsYielded(),
                             static_cast<int>(processor.GetFrameCounter()), static_cast<int>(processor.GetWaitFrames()),
                             static_cast<double>(processor.GetWaitSeconds()), static_cast<int>(processor.GetComparison()),
                             static_cast<int>(processor.GetStackTop()), static_cast<int>(processor.GetArgumentCount()));
    // Frames are listed by index from 0, so their number and their order are part of the record. A
    // run that makes a call the other one does not make shows up as an extra line.
    for (int32_t i = 0; i < processor.GetFrameCount(); ++i)
    {
        // The code offset is the strictest entry here. A fused run that halts at its second
        // instruction has to leave the offset that single handlers would leave, not the start or
        // the end of the run.
        const ZelScriptCallFrame* frame = processor.GetFrame(i);
        out += Format("  frame %d %s at %d arguments %d locals %d result ", static_cast<int>(i),
                      frame->function->GetName().GetText(), static_cast<int>(frame->codeOffset),
                      static_cast<int>(frame->argumentBase), static_cast<int>(frame->localBase));
        // The result is appended outside Format because it may hold a string longer than the
        // buffer there.
        out += Dump(frame->result) + "\n";
    }
    return out;
}

// One engine, as the runner builds it, in the test's folder.
class Engine
{
public:
    // The mode is a static setting of the processor class, not a property of this engine, so two
    // engines of different modes cannot be used at the same time. The body runs after the members
    // below are built and before Run loads any script.
    explicit Engine(ZelScriptExecution execution) { ZelScriptProcessor::SetExecution(execution); }
    // Puts the mode back to Fast, so that a reference run does not change how later tests in the
    // process execute. A test that left early would still restore it, since this is a destructor.
    ~Engine() { ZelScriptProcessor::SetExecution(ZelScriptExecution::Fast); }

    // Loads the files (world order), runs function on a new entity until
    // its script stops or halts or frames pass, and returns the record.
    std::string Run(std::vector<String> scriptFiles, const char* function, int frames)
    {
        // The length at entry marks where this run's text begins. Should the load fail, the
        // message is cut from there and holds nothing written earlier.
        const size_t logStart = ReadLog().size();
        if (!ZelScriptWorldLoader::Load(scriptFiles))
        {
            // This text has no "-- frame" line. If both paths fail to load they return equal
            // records, and it is the second expectation of the test, which looks for "-- frame 0",
            // that then fails. The same holds for the return below when the function cannot be
            // started.
            return "cannot load: " + ReadLog().substr(logStart);
        }
        std::string record;
        // Taken after the load, so what loading wrote to the log is left out and the text of frame
        // 0 starts with what the first update writes.
        size_t logSeen = ReadLog().size();
        // The entity is created after the load, since the function named for it comes from the
        // scripts just loaded.
        Entity* entity = entities.Create("Driver", "Entity");
        if (entity == nullptr || !entity->SetFunction(function))
        {
            return "cannot start " + std::string(function);
        }
        // The processor is reached through the entity, so this reference is good only until the
        // entity is released at the end. All reading of slots and of the returned value has to
        // stay before that.
        const ZelScriptProcessor& processor = *entity->GetScriptProcessor();
        // The frame number is a limit, not a target: a script that returns in its first update
        // gives one frame record. The conditions are tested before an update, so the update that
        // stops or halts the script is still recorded.
        for (int frame = 0; frame < frames && !processor.IsStopped() && !processor.IsHalted(); ++frame)
        {
            entity->Update(TimeStep);
            // The whole file is read again after each update and the part already seen is cut off.
            // Text is counted for the frame after which it is first found in the file, so a
            // message that comes one frame late makes the records differ. substr needs a file that
            // does not shrink: a start past the end would throw.
            const std::string text = ReadLog();
            record += Format("-- frame %d\n", frame) + text.substr(logSeen) + DumpProcessor(processor);
            logSeen = text.size();
        }
        record += "-- slots\n";
        // The loop goes over every slot the processor has, not just those below the stack top.
        // Slots left by calls that have returned matter, because a later call that does not write
        // its locals can read them.
        for (int32_t i = 0; i < processor.GetStackSlotCount(); ++i)
        {
            // The accessor hands out the slot by its base type, and the cast gets at the array
            // size and base kept by the slot itself. static_cast checks nothing, so this relies on
            // the stack being made of ZelScriptStackSlot objects.
            const auto* slot = static_cast<const ZelScriptStackSlot*>(processor.GetStackSlot(i));
            record += Format("%d (%u %u) ", static_cast<int>(i), static_cast<unsigned>(slot->GetSlotArraySize()),
                             static_cast<unsigned>(slot->GetSlotArrayBase())) +
                      Dump(*slot) + "\n";
        }
        record += "returned " + Dump(processor.GetReturnValue()) + "\n-- globals\n";
        // Globals are written in the order in which the container gives them, with no sorting
        // here. The comparison therefore needs a container that yields one order when both engines
        // create the same names in the same sequence.
        for (const auto& [name, global] : globals.GetResources())
        {
            record += Dump(*global) + "\n";
        }
        record += Format("-- script error %d\n", static_cast<int>(scripts.GetError()));
        // Comes last because the processor read above belongs to the entity; by now everything
        // needed has been copied into the record as text.
        entities.Release(entity);
        return record;
    }

private:
    // The name must be that of the log member below. It is relative, so both refer to the test's
    // folder, which has to be the current one while an engine exists.
    static std::string ReadLog() { return test::ReadTextFile("Run.log"); }

    // C++ builds members in the order they are declared and destroys them in reverse. The file
    // manager and the log therefore exist before anything that may use them, and the entities go
    // away before the script system. Keep the order when adding a member.
    PCFileManager files;
    LogFile log{"Run.log"};
    ResourceManager registry;
    VariableContainer globals;
    ScriptLibraryBindings bindings;
    // Takes the address of bindings, which must be declared above it so that it is already built
    // at this point and outlives the script system.
    ZelScriptSystem scripts{&bindings};
    EntityContainer entities;
};

// One row of the benchmark or language table. Rows are filled by position, so a new field belongs
// at the end or every row has to change. No expected output is stored: the reference run supplies
// it.
struct PathCase
{
    // Printed by PrintTo as the name of the case, so it should say what the script checks.
    const char* behaviour;
    // A benchmark program's name in Bench/, or empty for source.
    const char* program;
    // Complete script text, written to the file unchanged. Rows that name a benchmark program
    // leave it empty, and it is then not read.
    const char* source;
    const char* function;
    // Upper limit of updates. Most rows finish well inside 10; the row with waits gets 40 because
    // its script sleeps between its prints.
    int frames;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PathCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const PathCase& c, std::ostream* out)
{
    *out << c.behaviour;
}

// The record of one case run one way, in the current (test) folder.
std::string RecordPathCase(const PathCase& c, ZelScriptExecution execution)
{
    // Both runs use the same relative path, so a message that mentions the script's file reads the
    // same in both logs.
    const std::string path = "ZelScripts/Test.zelscript";
    // Tests for an empty C string by its first character. A row must therefore give "" and not a
    // null pointer for a program it does not use.
    if (c.program[0] != 0)
    {
        // The program is copied into the test folder instead of being loaded from where it is, so
        // it runs under the same path as the written scripts. Binary mode keeps its line ends as
        // they are.
        std::ifstream in(std::string(QUILLON_BENCH_DIR) + "/" + c.program + ".zelscript", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        test::WriteTextFile(path, text.str());
    }
    else
    {
        test::WriteTextFile(path, c.source);
    }
    // Built after the script has been written and destroyed on return. A second call thus starts
    // with new globals, new value slots and a new processor, and nothing the first path left can
    // influence the other.
    Engine engine(execution);
    return engine.Run({String(path.c_str())}, c.function, c.frames);
}

// Shared by the benchmark and the language rows. A test object is made per row, so a row has its
// own folder, in which its two runs follow one another.
class ZelScriptExecutionPathTest : public ::testing::TestWithParam<PathCase>
{
protected:
    // Runs before either engine exists, so both paths see the same setting.
    ZelScriptExecutionPathTest() { SetQuitOnEscape(false); }

    std::string Record(ZelScriptExecution execution) { return RecordPathCase(GetParam(), execution); }

    // Declared in the fixture, not in the record function, so one folder spans both runs. The
    // engines are local to RecordPathCase and are gone, with their log, before this is destroyed.
    test::FileTestFolder folder;
};

TEST_P(ZelScriptExecutionPathTest, LeavesWhatTheReferencePathLeaves)
{
    // The two runs must follow one another, as here, because the execution mode is shared by the
    // whole process. The engine of the first is already destroyed when the second begins.
    const std::string fast = Record(ZelScriptExecution::Fast);
    const std::string reference = Record(ZelScriptExecution::Reference);
    // Any single difference fails the case: a stale slot, a code offset, a flag or the last bit of
    // a float. Being an EXPECT, it lets the check below run as well.
    EXPECT_EQ(fast, reference);
    // The run must have done something worth comparing.
    EXPECT_NE(fast.find("-- frame 0"), std::string::npos) << fast;
}

// ---- the benchmark programs, at their small sizes ---------------------------------
const PathCase BenchCases[] = {
    {"the Fibonacci benchmark", "Fibonacci", "", "Small", 10},
    {"the sieve benchmark", "Sieve", "", "Small", 10},
    {"the float loop benchmark", "FloatLoop", "", "Small", 10},
    {"the string benchmark", "Strings", "", "Small", 10},
    {"the array call benchmark", "ArrayCalls", "", "Small", 10},
};

// Makes one test per row. The fixture is instantiated twice, here and for the language rows, and
// the prefix keeps the two sets of names apart.
INSTANTIATE_TEST_SUITE_P(Bench, ZelScriptExecutionPathTest, ::testing::ValuesIn(BenchCases));

// ---- the language -------------------------------------------------------------------
const PathCase LanguageCases[] = {
    {"arithmetic in the int and the float form, wrapping and converting", "",
     "function Main()\n{\n"
     "integer i := 7\nfloat f := 0.5\nstring s := \"12\"\n"
     "integer big := 2147483647\n"
     "integer r := i + f\nPrint( r )\n"
     "float g := i + f\nPrint( g )\n"
     "r := big + 1\nPrint( r )\n"
     "r := big * 3\nPrint( r )\n"
     "g := 7 / 2\nPrint( g )\n"
     "r := 7 / 2\nPrint( r )\n"
     "r := -7 % 3\nPrint( r )\n"
     "g := -7 % 3\nPrint( g )\n"
     "g := 2.5 % -1.5\nPrint( g )\n"
     "s := s + 1\nPrint( s )\n"
     "r := s\nPrint( r )\n"
     "g := -g\nPrint( g )\n"
     "g := 1.0 / 0.0\nPrint( g )\n"
     "r := g\nPrint( r )\n"
     "}\n",
     "Main", 10},
    {"float division and remainder, by powers of two and by anything else, to the bit", "",
     "function Main()\n{\nfloat q := 3.0 / 0.25\nPrint( q )\nq := -7.5 % 2.0\nPrint( q )\n"
     "q := 1.0 / -0.5\nPrint( q )\nq := 7.0 % -4.0\nPrint( q )\nq := 1.0 / 3.0\nfloat keep := q\n"
     "q := 10.0 % 3.0\nfloat zero := 0.0\nfloat inf := 1.0 / zero\nfloat nan := zero / zero\n"
     "float big := 1.0\nfloat tiny := 1.0\ninteger i\n"
     "for i from 1 to 140\n{\ntiny := tiny / 2.0\nbig := big * 2.0\n}\n"
     "float huge := 3.0 / big\nfloat m := inf % 2.0\nfloat n := 5.0 % inf\nfloat p := -0.0 / 4.0\n"
     "float r := tiny % 0.5\nfloat s := keep / tiny\nfloat e := 1.0\n"
     "for i from 1 to 127\n{\ne := e * 2.0\n}\nfloat f := 3.0 / e\nfloat g := keep % e\nfloat h := e / 0.5\n}\n",
     "Main", 10},
    {"comparisons with their epsilon, logic and bits, into every kind", "",
     "function Main()\n{\n"
     "integer r := 1.0 = 1.0000005\nPrint( r )\n"
     "float f := 1.0 != 1.00001\nPrint( f )\n"
     "string s := 3 < 3.0000001\nPrint( s )\n"
     "r := 2 > 1\nPrint( r )\nr := 1.0 <= 1.0\nPrint( r )\nr := 1.0 >= 1.000001\nPrint( r )\n"
     "r := 0 or 2\nPrint( r )\nr := 1 and 0.5\nPrint( r )\nr := 1 xor 1\nPrint( r )\n"
     "r := not 0\nPrint( r )\nr := not \"x\"\nPrint( r )\n"
     "r := 12 | 3\nPrint( r )\nr := 12 & 6\nPrint( r )\nr := 12 ^ 6\nPrint( r )\n"
     "r := 7.9 | 0\nPrint( r )\n"
     "}\n",
     "Main", 10},
    {"if, elseif and else, while, and for loops up, down and by a variable step", "",
     "function Classify(integer n) integer\n{\n"
     "if n < 0\n{\nreturn -1\n}\nelseif n = 0\n{\nreturn 0\n}\nelse\n{\nreturn 1\n}\n}\n"
     "function Main()\n{\n"
     "integer i\ninteger total := 0\n"
     "for i from 0 to 10\n{\ntotal := total + i\n}\nPrint( total )\nPrint( i )\n"
     "for i from 10 to 0 step -3\n{\nPrint( i )\n}\n"
     "integer s := -2\nfor i from 10 to 0 step s\n{\nPrint( i )\n}\n"
     "float x\nfor x from 0.5 to 2.0 step 0.25\n{\ntotal := total + x\n}\nPrint( total )\n"
     "integer k := 0\nwhile k < 5\n{\nk := k + 2\n}\nPrint( k )\n"
     "integer c := Classify( -4 )\nPrint( c )\nc := Classify( 0 )\nPrint( c )\nc := Classify( 9 )\nPrint( c )\n"
     "integer j := 3\nwhile j\n{\nj := j - 1\nif j = 1\n{\nPrint( j )\n}\n}\n"
     "}\n",
     "Main", 10},
    {"a string loop variable turns float, and its slot is set up again", "",
     "function Loop() integer\n{\nstring s\ninteger n := 0\n"
     "for s from 1 to 3\n{\nn := n + 1\n}\nPrint( s )\nreturn n\n}\n"
     "function Main()\n{\ninteger a := Loop()\ninteger b := Loop()\nPrint( a + b )\n}\n",
     "Main", 10},
    {"stale slot values are seen by the next call that does not write them", "",
     "function Writer(integer v)\n{\ninteger a := v\nfloat b := v * 0.5\nstring c := \"left\"\n}\n"
     "function Peeker()\n{\ninteger a\nfloat b\nstring c\nPrint( a )\nPrint( b )\nPrint( c )\n}\n"
     "function Other()\n{\nstring x := \"other\"\ninteger y[3]\n}\n"
     "function Main()\n{\nWriter( 7 )\nPeeker()\nOther()\nPeeker()\nWriter( 9 )\nWriter( 3 )\nPeeker()\n}\n",
     "Main", 10},
    {"arrays local, global and passed as parameters, with variable subscripts", "",
     "integer table[4] := 1 2 3 4\n"
     "function Sum(float v[3]) float\n{\nfloat t := 0.0\ninteger i\n"
     "for i from 0 to 2\n{\nfloat e\ne := v[i]\nt := t + e\n}\nreturn t\n}\n"
     "function Scale(float v[3], float by)\n{\ninteger i\nfor i from 0 to 2\n{\nfloat e\ne := v[i]\n"
     "v[i] := e * by\n}\n}\n"
     "function Main()\n{\nfloat v[3] := 1.5 2.5 3.5\nfloat s := Sum( v )\nPrint( s )\nScale( v, 2.0 )\ns := Sum( v )\nPrint( s )\n"
     "integer i\ninteger t := 0\nfor i from 0 to 3\n{\ninteger e\ne := table[i]\nt := t + e\ntable[i] := e * 10\n}\n"
     "Print( t )\ninteger w\nw := table[2]\nPrint( w )\nfloat z\nz := v[2]\nPrint( z )\n"
     "integer n := ArraySize( v )\nPrint( n )\n}\n",
     "Main", 10},
    {"recursion through two functions with different locals at alternating depths", "",
     "function Even(integer n) integer\n{\nif n = 0\n{\nreturn 1\n}\nreturn Odd( n - 1 )\n}\n"
     "function Odd(integer n) integer\n{\nfloat pad[5]\nstring s := \"odd\"\nif n = 0\n{\nreturn 0\n}\n"
     "return Even( n - 1 )\n}\n"
     "function Tri(integer n) integer\n{\nif n < 1\n{\nreturn 0\n}\nreturn n + Tri( n - 1 )\n}\n"
     "function Main()\n{\ninteger r := Even( 9 )\nPrint( r )\nr := Odd( 9 )\nPrint( r )\nr := Tri( 30 )\nPrint( r )\n"
     "integer k\nfor k from 1 to 4\n{\nr := Even( k ) + Tri( k )\nPrint( r )\n}\n}\n",
     "Main", 10},
    {"calls that take turns at one depth read what the other left in their slots", "",
     "function A(integer k) float\n{\nfloat v[3]\nstring s\nfloat first\nfirst := v[0]\nv[0] := k\n"
     "s := \"a\"\nAppendString( s, k )\nreturn first\n}\n"
     "function C(integer k) float\n{\nfloat v[3]\nstring s\nfloat first\nfirst := v[1]\nv[1] := k * 2\n"
     "return first\n}\n"
     "function B(integer k)\n{\ninteger x := k * 10\nfloat y := k\nstring t := \"b\"\n}\n"
     "function Main()\n{\ninteger i\nfloat r\nfor i from 1 to 6\n{\nr := A( i )\nPrint( r )\nB( i )\n"
     "r := C( i )\nPrint( r )\nB( i + 1 )\nr := C( i )\nPrint( r )\n}\n}\n",
     "Main", 10},
    // No native in the loop, so the calls keep the slots the other left.
    {"calls that take turns with locals alike up to a point, a string among them turned float", "",
     "function P(integer k) float\n{\nfloat a\nstring s\ninteger b\na := a + k\nb := b + 1\n"
     "for s from 1 to 2\n{\n}\nreturn a\n}\n"
     "function Q(integer k) float\n{\nfloat a\nstring s\nfloat c[2]\ns := \"q\"\n"
     "c[1] := c[0] + k\nc[0] := k\na := a * 2.0\nreturn c[1]\n}\n"
     "function Main()\n{\ninteger i\nfloat r\nfloat total := 0.0\nfor i from 1 to 5\n{\nr := P( i )\n"
     "total := total + r\nr := Q( i )\ntotal := total + r\n}\nPrint( total )\n}\n",
     "Main", 10},
    // Other, one depth below A and B, sets up the slots they had for locals
    // of its own; Loop then comes back to its slots between them.
    {"calls that take turns above a frame whose slots a longer call took in between", "",
     "function A(integer k) float\n{\nfloat x\nfloat y\nx := x + k\ny := x * 2.0\nreturn y\n}\n"
     "function B(integer k) float\n{\nfloat x\nfloat y\ny := y + k\nreturn x\n}\n"
     "function Loop(integer n) float\n{\nfloat t := 0.0\ninteger i\nfor i from 1 to n\n{\n"
     "t := t + A( i )\nt := t + B( i )\n}\nreturn t\n}\n"
     "function Other()\n{\nstring s := \"o\"\ninteger w[12]\nw[11] := 5\nw[6] := 7\ns := \"p\"\n}\n"
     "function Main()\n{\nfloat r := Loop( 3 )\nOther()\nr := r + Loop( 3 )\nOther()\nr := r + Loop( 2 )\n"
     "Print( r )\n}\n",
     "Main", 10},
    // Short calls nothing and its locals are Long's first ones, its string
    // turned float among them; each comes first in turn.
    {"helpers that take turns, the one that calls nothing with locals laid out as the other's first ones", "",
     "function Long(integer k) float\n{\nfloat a\nstring s\nfloat v[3]\nfloat c\nfloat d\nfloat e\n"
     "a := a + k\nv[2] := v[2] + a\nc := v[2] - v[0]\nd := c * 2.0\ne := d + a\ns := \"l\"\nreturn e\n}\n"
     "function Short(integer k) float\n{\nfloat a\nstring s\nfloat v[3]\nfloat c\n"
     "a := a + 0.5\nv[0] := v[0] + k\nfor s from 1 to 2\n{\n}\nc := v[0]\nreturn c + a\n}\n"
     "function Turns(integer n) float\n{\nfloat total := 0.0\ninteger i\nfor i from 1 to n\n{\n"
     "total := total + Long( i )\ntotal := total + Short( i )\ntotal := total + Short( i + 1 )\n}\n"
     "for i from 1 to n\n{\ntotal := total + Short( i )\ntotal := total + Long( i )\n}\nreturn total\n}\n"
     "function Main()\n{\nfloat r := Turns( 4 )\nPrint( r )\n}\n",
     "Main", 10},
    // Kind and Runs call nothing and come right after Base, whose first
    // locals differ from theirs only in a kind, only in an array's size.
    {"helpers that call nothing and differ from the other's first locals in a kind or an array set theirs up", "",
     "function Base(integer k) float\n{\nfloat a\nfloat b\nfloat c\nfloat d\na := a + k\nb := a * 2.0\n"
     "c := b - 1.0\nd := c + b\nreturn d\n}\n"
     "function Kind(integer k) float\n{\nfloat a\ninteger n\nn := k / 2\nn := n + a\na := a + 0.5\nreturn n\n}\n"
     "function Runs(integer k) float\n{\nfloat a\nfloat v[2]\nv[1] := v[0] + k\nv[0] := k\nreturn v[1]\n}\n"
     "function Turns(integer n) float\n{\nfloat total := 0.0\ninteger i\nfor i from 1 to n\n{\n"
     "total := total + Base( i )\ntotal := total + Runs( i )\ntotal := total + Base( i )\n"
     "total := total + Kind( i )\n}\nreturn total\n}\n"
     "function Main()\n{\nfloat r := Turns( 5 )\nPrint( r )\n}\n",
     "Main", 10},
    // Deep, called from Short, takes the slots past Short's own: Long's.
    {"a helper with locals laid out as another's first ones that calls out leaves that one to set up again", "",
     "function Long(integer k) float\n{\nfloat a\nfloat v[4]\nfloat c\nfloat d\nfloat e\nfloat f\n"
     "v[3] := v[3] + k\nc := v[3] + a\nd := c * 2.0\ne := d - c\nf := e + d\nreturn f\n}\n"
     "function Deep(integer k)\n{\nstring s := \"deep\"\nstring t := \"er\"\ninteger w[3]\nw[2] := k\ns := t\n}\n"
     "function Short(integer k) float\n{\nfloat a\nfloat v[4]\na := a + k\nv[1] := a\nDeep( k )\nreturn a\n}\n"
     "function Turns(integer n) float\n{\nfloat total := 0.0\ninteger i\nfor i from 1 to n\n{\n"
     "total := total + Long( i )\ntotal := total + Short( i )\n}\nreturn total\n}\n"
     "function Main()\n{\nfloat r := Turns( 4 )\nPrint( r )\n}\n",
     "Main", 10},
    {"parameters are passed by reference and results take the callee's kind", "",
     "function Bump(integer x)\n{\nx := x + 1\n}\n"
     "function Name(integer n) string\n{\nstring s := \"n\"\nAppendString( s, n )\nreturn s\n}\n"
     "function Half(integer n) float\n{\nreturn n / 2\n}\n"
     "function Main()\n{\ninteger a := 1\nBump( a )\nBump( a )\nPrint( a )\n"
     "string s\ns := Name( a )\nPrint( s )\nfloat h := Half( 7 )\nPrint( h )\ninteger t := Half( 7 )\nPrint( t )\n"
     "integer n := StringLength( Name( 123 ) )\nPrint( n )\nn := CompareString( \"a\", Name( 1 ) )\nPrint( n )\n}\n",
     "Main", 10},
    {"calls with a computed last argument or two arguments, returns of a computed value", "",
     "function Sum(integer a, integer b) integer\n{\nreturn a + b\n}\n"
     "function Less(integer n) integer\n{\nreturn n - 1\n}\n"
     "function Times(float a, float b) float\n{\nreturn a * b\n}\n"
     "function Main()\n{\ninteger r := Sum( 1, 2 + 3 )\nPrint( r )\nr := Less( r - 2 )\nPrint( r )\n"
     "float f := Times( 1.5, 2.5 )\nPrint( f )\nf := Times( f, f - 0.25 )\nPrint( f )\n"
     "r := Sum( Less( 10 ), Sum( r, 7 ) )\nPrint( r )\n}\n",
     "Main", 10},
    {"int comparisons and for loop tests past 2^24, where distinct ints become one float, and mixed with floats",
     "",
     "function Main()\n{\ninteger big := 16777217\ninteger near := 16777216\ninteger low := -3\n"
     "float half := 0.5\ninteger e\n"
     "if big = near\n{\nPrint( \"equal\" )\n}\nif big < near\n{\nPrint( \"less\" )\n}\n"
     "if low < near\n{\nPrint( \"low less\" )\n}\nif low >= big\n{\nPrint( \"low not less\" )\n}\n"
     "e := big != near\nPrint( e )\ne := low <= low\nPrint( e )\ne := low > half\nPrint( e )\n"
     "e := near >= half\nPrint( e )\ne := 0 = half\nPrint( e )\n"
     "integer top := 2147483647\ninteger under := 2147483520\ninteger bottom := -2147483647\n"
     "e := top > under\nPrint( e )\ne := top = under\nPrint( e )\ne := bottom < low\nPrint( e )\n"
     "e := bottom >= top\nPrint( e )\n"
     "integer i\nfor i from 16777213 to 16777217\n{\nPrint( i )\n}\n"
     "for i from -16777213 to -16777219 step -1\n{\nPrint( i )\n}\n"
     "for i from 1 to 2.5\n{\nPrint( i )\n}\n}\n",
     "Main", 10},
    {"waits and yields across frames, inside nested calls", "",
     "function Inner(integer n)\n{\nPrint( n )\nWait()\nPrint( n + 100 )\n}\n"
     "function Main()\n{\ninteger i\nfor i from 1 to 3\n{\nInner( i )\nWaitFrames( 2 )\n}\n"
     "Print( frameCount )\nWaitTime( 0.05 )\nPrint( frameCount )\n}\n",
     "Main", 40},
    {"a native that calls back into a script keeps the frames right", "",
     "function Callee()\n{\nfloat local := 2.5\nPrint( local )\nWait()\nPrint( local + 1 )\n}\n"
     "function Main()\n{\ninteger x := 5\nPrint( x )\nCallFunction( \"Callee\" )\nPrint( x )\n}\n",
     "Main", 10},
    {"ints divided, by zero too, give what the reference gives: the quotient is a float", "",
     "function Divide(integer a, integer b) integer\n{\ninteger q\nq := a / b\nreturn q\n}\n"
     "function Main()\n{\ninteger q := Divide( 7, 2 )\nPrint( q )\ninteger z := 0\ninteger r := 1\nr := r / z\nPrint( r )\n}\n",
     "Main", 10},
    {"an index outside an array right after calls have returned halts naming the caller", "",
     "function Next(integer n) integer\n{\nreturn n + 1\n}\n"
     "function Main()\n{\ninteger a[2]\ninteger k := Next( 0 )\nk := Next( k )\nk := Next( k )\na[k] := 1\n}\n",
     "Main", 10},
    {"an index outside an array halts where the reference halts", "",
     "function Main()\n{\nfloat v[3] := 1.0 2.0 3.0\ninteger i\nfloat e\n"
     "for i from 0 to 5\n{\ne := v[i]\nPrint( e )\n}\n}\n",
     "Main", 10},
    {"an index outside a local array halts a store into it", "",
     "function Main()\n{\nfloat v[3]\ninteger i\nfor i from 0 to 5\n{\nv[i] := i * 1.5\nPrint( i )\n}\n}\n",
     "Main", 10},
    {"an index just past an array passed as a parameter halts a read through it", "",
     "function Get(float v[3], integer i) float\n{\nfloat e\ne := v[i]\nreturn e\n}\n"
     "function Main()\n{\nfloat v[3] := 1.0 2.0 3.0\nfloat w := 7.0\nfloat r := Get( v, 2 )\nPrint( r )\n"
     "r := Get( v, 3 )\nPrint( r )\n}\n",
     "Main", 10},
    {"an index just past an array passed as a parameter halts a store through it", "",
     "function Set(float v[3], integer i)\n{\nv[i] := 9.0\n}\n"
     "function Main()\n{\nfloat v[3] := 1.0 2.0 3.0\nfloat w := 7.0\nSet( v, 0 )\nPrint( v[0] )\nSet( v, 3 )\n"
     "Print( w )\n}\n",
     "Main", 10},
    {"a global array read by float subscripts halts past its end", "",
     "float table[3] := 1.5 2.5 3.5\n"
     "function Main()\n{\nfloat f := 0.25\nfloat e\nwhile f < 5.0\n{\ne := table[f]\nPrint( e )\nf := f + 1.25\n}\n}\n",
     "Main", 10},
    {"runaway recursion halts at the depth limit", "",
     "function Down(integer n) integer\n{\nreturn Down( n + 1 ) + 1\n}\n"
     "function Main()\n{\ninteger r := Down( 0 )\nPrint( r )\n}\n",
     "Main", 10},
};

// A new language rule needs just a row in the table above, with no expected values: the script
// should print what it computes or leave it in locals and globals, all of which are recorded. Rows
// meant to catch slot reuse must leave some locals unwritten before reading them, since a local
// that is always assigned first hides what was in its slot.
INSTANTIATE_TEST_SUITE_P(Language, ZelScriptExecutionPathTest, ::testing::ValuesIn(LanguageCases));

// ---- byte code written by hand -----------------------------------------------------

using test::Argument;
using test::Global;
using test::Local;
using test::ZelScriptAssembler;

// Writes the code of Main, which takes one parameter, has the locals given
// and returns the result kind given (none unless said); the globals g (int
// 3), h (float 2.5), k (constant int 4) and s (string "7") exist.
struct HandCase
{
    // Used by PrintTo as the printed name of the case.
    const char* behaviour;
    // Kind and array size per local, handed to AddLocal in this order; 0 is given for a plain
    // variable. The code of a row refers to them by position, so Local(0) is the first entry, and
    // inserting one shifts the numbers after it.
    std::vector<std::pair<VariableType, int32_t>> locals;
    // Called once per run with the globals of that run's engine. The operands refer to those very
    // variables, so code cannot be assembled once and shared by both paths, and a row must not
    // keep anything between calls. Globals a row does not need are left as unnamed parameters.
    std::function<void(ZelScriptAssembler&, const Variable& g, const Variable& h, const Variable& k,
                       const Variable& s)>
        write;
    // Last and with a default, so rows that do not care about a returned value can leave it out.
    // The two rows that pass results back through calls give Float.
    VariableType result = VariableType::Undefined;
};

// The counterpart of the overload for PathCase; without it the struct, with its function object,
// would be printed as bytes.
void PrintTo(const HandCase& c, std::ostream* out)
{
    *out << c.behaviour;
}

// The record of one case run one way, in the current (test) folder.
std::string RecordHandCase(const HandCase& c, ZelScriptExecution execution)
{
    // The mode is set before the engine is built and put back after the block below has ended, so
    // the engine lives wholly under one mode, its teardown included.
    ZelScriptProcessor::SetExecution(execution);
    std::string record;
    {
        PCFileManager files;
        LogFile log{"Run.log"};
        ResourceManager registry;
        VariableContainer globals;
        // No library bindings are passed: the hand-written rows use opcodes and calls of Main, not
        // natives.
        ZelScriptSystem scripts;
        // Creates a global in this run's container, gives it its kind and then its value from
        // text. The caller gets a reference to the variable itself, because the byte code has to
        // address it and the dump at the end has to see what the code stored in it.
        const auto make = [&](const char* name, VariableType kind, const char* value) -> Variable& {
            Variable* v = globals.Create(name, "Variable");
            v->Bind(kind, nullptr);
            v->SetText(kind, value);
            return *v;
        };
        Variable& g = make("g", VariableType::Int, "3");
        Variable& h = make("h", VariableType::Float, "2.5");
        Variable& k = make("k", VariableType::Int, "4");
        // Set after the value, so that the 4 is in place before the variable becomes constant.
        k.SetConstant(true);
        Variable& s = make("s", VariableType::String, "7");
        // The argument is a global as well, so it appears in the dump of globals, and a store that
        // reaches it through Argument(0) shows there. Its value 1.5 is not a whole number, which
        // lets a conversion to int be noticed.
        Variable& parameter = make("parameter", VariableType::Float, "1.5");
        // Has to exist before the row's code is written: rows that call themselves look Main up by
        // name in the function container while they are being assembled.
        ZelScriptFunction* main = scripts.GetFunctions().Create("Main", String());
        main->AddArguments(1, VariableType::Undefined, 0);
        main->SetResultKind(c.result);
        for (const auto& [kind, size] : c.locals)
        {
            main->AddLocal(kind, size);
        }
        ZelScriptAssembler code;
        // Code is first gathered in the assembler and then installed in the function. Labels may
        // be used before they are marked, as most rows do with their end label, so installing
        // comes after the whole row has been written.
        c.write(code, g, h, k, s);
        code.Install(*main);
        ZelScriptProcessor* processor = scripts.GetProcessors().Create("Hand", String());
        // The argument goes on the stack before the call, as in the byte code itself, where a Push
        // precedes the Call and the caller pops the entry afterwards.
        processor->PushArgument(parameter);
        processor->Call(main);
        // Unlike Engine::Run this tests for stopped alone. A halted processor that does not count
        // as stopped is updated again, up to four times in all, and its state after each update is
        // compared, so both paths must also agree on what an update after a halt does.
        for (int frame = 0; frame < 4 && !processor->IsStopped(); ++frame)
        {
            processor->Update(nullptr, TimeStep);
            record += DumpProcessor(*processor);
        }
        // As in Engine::Run, all slots are written, not just those in use. Several rows put a
        // telling number into a local first, and it is here that its survival or loss is seen.
        for (int32_t i = 0; i < processor->GetStackSlotCount(); ++i)
        {
            record += Dump(*processor->GetStackSlot(i)) + "\n";
        }
        for (const auto& [name, global] : globals.GetResources())
        {
            record += Dump(*global) + "\n";
        }
        // The log is taken whole, from its first character. The comparison therefore needs a log
        // that starts anew with each engine, since both runs use the same file name in one folder.
        record += test::ReadTextFile("Run.log");
        // Released while the script system that owns the container is still alive; the end of the
        // block then destroys the engine.
        scripts.GetProcessors().Release(processor);
    }
    ZelScriptProcessor::SetExecution(ZelScriptExecution::Fast);
    return record;
}

// The same arrangement as the fixture for scripts, for rows of byte code: one folder per row and
// two runs inside it, one after the other.
class ZelScriptHandCodePathTest : public ::testing::TestWithParam<HandCase>
{
protected:
    // Runs before either engine exists, so the setting is the same for both paths.
    ZelScriptHandCodePathTest() { SetQuitOnEscape(false); }

    std::string Record(ZelScriptExecution execution) { return RecordHandCase(GetParam(), execution); }

    test::FileTestFolder folder;
};

TEST_P(ZelScriptHandCodePathTest, LeavesWhatTheReferencePathLeaves)
{
    // There is no check for a frame record here, because nothing is loaded or looked up that could
    // fail before the first update: the processor has been given its call by then.
    const std::string fast = Record(ZelScriptExecution::Fast);
    const std::string reference = Record(ZelScriptExecution::Reference);
    EXPECT_EQ(fast, reference);
}

const VariableType F = VariableType::Float;
const VariableType I = VariableType::Int;
const VariableType S = VariableType::String;

const HandCase HandCases[] = {
    {"a popped parameter halts a compare and branch before the branch",
     {{F, 0}},
     [](ZelScriptAssembler& c, const Variable& g, const Variable&, const Variable&, const Variable&) {
         auto end = c.NewLabel();
         // Takes away the frame's one argument while the frame still runs, so Argument(0) no
         // longer has an entry behind it. The Cmp that follows is what has to notice this.
         c.Pop(1);
         c.Emit(ZelScriptOpcodeId::Cmp, {Argument(0), Global(g)});
         c.Branch(ZelScriptOpcodeId::BranchGreaterEqual, end);
         // A 9 in the slot dump would show that control got past the branch. Had 1.5 been compared
         // with g, which is 3, the branch would fall through to this line.
         c.AssignInt(Local(0), 9);
         c.Mark(end);
         c.Return();
     }},
    {"a popped parameter halts an operation and assignment before the assignment",
     {{F, 0}, {I, 0}},
     [](ZelScriptAssembler& c, const Variable& g, const Variable&, const Variable&, const Variable&) {
         // Gives the destination a known value before the run. If the Add halts, the 5 must still
         // be in the slot; 1.5 + 3 = 4.5 handed on by the Assign would replace it.
         c.AssignInt(Local(1), 5);
         c.Pop(1);
         c.Emit(ZelScriptOpcodeId::Add, {Local(0), Argument(0), Global(g)});
         c.Emit(ZelScriptOpcodeId::Assign, {Local(1), Local(0)});
         c.Return();
     }},
    {"a popped parameter halts a comparison's test before True",
     {{F, 0}},
     [](ZelScriptAssembler& c, const Variable& g, const Variable&, const Variable&, const Variable&) {
         auto end = c.NewLabel();
         // Leaves a known outcome, equal, in the comparison register. When the Less then halts,
         // neither its own result nor that of True may have changed the register.
         c.Emit(ZelScriptOpcodeId::Cmp, {Global(g), Global(g)});
         c.Pop(1);
         c.Emit(ZelScriptOpcodeId::Less, {Local(0), Argument(0), Global(g)});
         c.Emit(ZelScriptOpcodeId::True, {Local(0)});
         c.Branch(ZelScriptOpcodeId::BranchNotEqual, end);
         c.Mark(end);
         c.Return();
     }},
    {"a popped parameter as a for loop's bound halts its step",
     {{I, 0}},
     [](ZelScriptAssembler& c, const Variable& g, const Variable&, const Variable&, const Variable&) {
         auto top = c.NewLabel();
         auto end = c.NewLabel();
         c.AssignInt(Local(0), 0);
         c.Mark(top);
         // The Pop stands inside the loop but ahead of the Cmp, so the bound is already gone at
         // the first test. Local(0) must keep its 0, because the Add that would make it 3 comes
         // after the halt.
         c.Pop(1);
         c.Emit(ZelScriptOpcodeId::Cmp, {Local(0), Argument(0)});
         c.Branch(ZelScriptOpcodeId::BranchGreaterEqual, end);
         c.Emit(ZelScriptOpcodeId::Add, {Local(0), Local(0), Global(g)});
         c.Branch(ZelScriptOpcodeId::Branch, top);
         c.Mark(end);
         c.Return();
     }},
    {"for loop runs stepping by a global the loop changes, by a float, down, with an Add apart from the counter, of a global",
     {{I, 0}, {F, 0}, {I, 0}},
     [](ZelScriptAssembler& c, const Variable& g, const Variable& h, const Variable& k, const Variable&) {
         auto up = c.NewLabel();
         auto upEnd = c.NewLabel();
         auto byFloat = c.NewLabel();
         auto byFloatEnd = c.NewLabel();
         auto down = c.NewLabel();
         auto downEnd = c.NewLabel();
         c.AssignInt(Local(0), 0);
         c.AssignInt(Local(2), 20);
         c.Mark(up);
         // The step is changed in every pass, so a step read once at the start would be wrong. g
         // goes 7, 11, 15, 19 while the counter goes 7, 18, 33; the fourth test finds 33 past 20
         // and leaves with g at 19.
         c.Emit(ZelScriptOpcodeId::Add, {Global(g), Global(g), Global(k)});
         c.Emit(ZelScriptOpcodeId::Cmp, {Local(0), Local(2)});
         c.Branch(ZelScriptOpcodeId::BranchGreaterEqual, upEnd);
         c.Emit(ZelScriptOpcodeId::Add, {Local(0), Local(0), Global(g)});
         c.Branch(ZelScriptOpcodeId::Branch, up);
         c.Mark(upEnd);
         c.AssignFloat(Local(1), 0.0f);
         c.Mark(byFloat);
         // A float counter against an int bound. It goes 0, 2.5, 5, and 5 is not below 4, so the
         // Add runs twice.
         c.Emit(ZelScriptOpcodeId::Cmp, {Local(1), Global(k)});
         c.Branch(ZelScriptOpcodeId::BranchGreaterEqual, byFloatEnd);
         c.Emit(ZelScriptOpcodeId::Add, {Local(1), Local(1), Global(h)});
         c.Branch(ZelScriptOpcodeId::Branch, byFloat);
         c.Mark(byFloatEnd);
         c.AssignInt(Local(0), 9);
         c.AssignInt(Local(2), 0);
         // A negative step with the opposite branch: the counter goes 9, 7, 5, 3, 1, -1 and stops
         // at the first value not above 0. The end value -1 shows that the test comes before the
         // step.
         c.AssignInt(Global(g), -2);
         c.Mark(down);
         c.Emit(ZelScriptOpcodeId::Cmp, {Local(0), Local(2)});
         c.Branch(ZelScriptOpcodeId::BranchLessEqual, downEnd);
         c.Emit(ZelScriptOpcodeId::Add, {Local(0), Local(0), Global(g)});
         c.Branch(ZelScriptOpcodeId::Branch, down);
         c.Mark(downEnd);
         // Runs whose Add writes another local than the counter, or reads one.
         auto apart = c.NewLabel();
         auto apartEnd = c.NewLabel();
         auto reads = c.NewLabel();
         auto readsEnd = c.NewLabel();
         c.AssignInt(Local(0), 0);
         c.AssignFloat(Local(1), 0.0f);
         c.AssignInt(Local(2), 20);
         c.Mark(apart);
         // The counter is advanced at the head, and the Add at the foot writes Local(1), so that
         // Add must not be taken for the loop's step. The counter goes 4, 8, 12, 16, 20, and
         // Local(1) ends at 20, four more than the counter of the last full pass.
         c.Emit(ZelScriptOpcodeId::Add, {Local(0), Local(0), Global(k)});
         c.Emit(ZelScriptOpcodeId::Cmp, {Local(0), Local(2)});
         c.Branch(ZelScriptOpcodeId::BranchGreaterEqual, apartEnd);
         c.Emit(ZelScriptOpcodeId::Add, {Local(1), Local(0), Global(k)});
         c.Branch(ZelScriptOpcodeId::Branch, apart);
         c.Mark(apartEnd);
         c.AssignInt(Local(0), 0);
         c.Mark(reads);
         // Here the foot writes the counter but reads Local(1). That local starts at the 20 left
         // by the loop before, becomes 24, and the counter is set to 28; the next test ends the
         // loop with both at 28. Stepping the counter from its own value would give 4.
         c.Emit(ZelScriptOpcodeId::Add, {Local(1), Local(1), Global(k)});
         c.Emit(ZelScriptOpcodeId::Cmp, {Local(0), Local(2)});
         c.Branch(ZelScriptOpcodeId::BranchGreaterEqual, readsEnd);
         c.Emit(ZelScriptOpcodeId::Add, {Local(0), Local(1), Global(k)});
         c.Branch(ZelScriptOpcodeId::Branch, reads);
         c.Mark(readsEnd);
         // A global counter.
         auto global = c.NewLabel();
         auto globalEnd = c.NewLabel();
         c.AssignInt(Global(g), 0);
         c.Mark(global);
         // The counter lies outside the frame, so it is reached by its address and not as a slot.
         // It goes 0, 4, 8, 12, 16, 20 and the equality at 20 ends the loop.
         c.Emit(ZelScriptOpcodeId::Cmp, {Global(g), Local(2)});
         c.Branch(ZelScriptOpcodeId::BranchGreaterEqual, globalEnd);
         c.Emit(ZelScriptOpcodeId::Add, {Global(g), Global(g), Global(k)});
         c.Branch(ZelScriptOpcodeId::Branch, global);
         c.Mark(globalEnd);
         c.Return();
     }},
    {"a popped parameter halts an operation before the push of its call",
     {{F, 0}},
     [](ZelScriptAssembler& c, const Variable& g, const Variable&, const Variable&, const Variable&) {
         c.Pop(1);
         // When this halts, nothing may be pushed and no call made. The argument count and the
         // number of frames in the processor's dump tell whether the push or the call still
         // happened.
         c.Emit(ZelScriptOpcodeId::Sub, {Local(0), Argument(0), Global(g)});
         c.Emit(ZelScriptOpcodeId::Push, {Local(0)});
         c.Call(*ZelScriptFunctionContainer::GetInstance()->Find("Main"));
         c.Return();
     }},
    {"a popped parameter halts a computed return before the return",
     {{F, 0}},
     [](ZelScriptAssembler& c, const Variable& g, const Variable&, const Variable&, const Variable&) {
         c.Pop(1);
         c.Emit(ZelScriptOpcodeId::Mul, {Local(0), Argument(0), Global(g)});
         // Writing the result and returning would take the frame away. After the halt the frame
         // must still be listed, with its result as it was.
         c.Emit(ZelScriptOpcodeId::Assign, {test::Result(), Local(0)});
         c.Return();
     }},
    {"a branch into the middle of a run runs the rest alone",
     {{F, 0}, {F, 0}, {I, 0}},
     [](ZelScriptAssembler& c, const Variable& g, const Variable& h, const Variable&, const Variable&) {
         auto middle = c.NewLabel();
         auto top = c.NewLabel();
         auto end = c.NewLabel();
         c.AssignInt(Local(2), 0);
         c.AssignFloat(Local(0), 0.25f);
         // Enters at the Assign, past the Mul that it could be fused with. Local(1) has to get the
         // 0.25 already in Local(0), not a product computed on the way in.
         c.Branch(ZelScriptOpcodeId::Branch, middle);
         c.Mark(top);
         // Reached once, by the branch at the foot. It gives 0.25 * 2.5 = 0.625, which the Assign
         // copies; the counter is 3 by then, so the next test against g leaves. The same Assign
         // thus runs once alone and once after its operation.
         c.Emit(ZelScriptOpcodeId::Mul, {Local(0), Local(1), Global(h)});
         c.Mark(middle);
         c.Emit(ZelScriptOpcodeId::Assign, {Local(1), Local(0)});
         c.Emit(ZelScriptOpcodeId::Cmp, {Local(2), Global(g)});
         c.Branch(ZelScriptOpcodeId::BranchGreaterEqual, end);
         // Three steps whose sum is one step of g: 0, 3, 0, 3. They put several operations in a
         // row with no Assign between them, and the last one stands right before the branch.
         c.Emit(ZelScriptOpcodeId::Add, {Local(2), Local(2), test::Global(g)});
         c.Emit(ZelScriptOpcodeId::Sub, {Local(2), Local(2), Global(g)});
         c.Emit(ZelScriptOpcodeId::Add, {Local(2), Local(2), Global(g)});
         c.Branch(ZelScriptOpcodeId::Branch, top);
         c.Mark(end);
         c.Return();
     }},
    {"destinations that cannot take a value in place: a constant, a global, a string",
     {{S, 0}, {F, 0}},
     [](ZelScriptAssembler& c, const Variable& g, const Variable& h, const Variable& k, const Variable& s) {
         auto next = c.NewLabel();
         c.AssignString(Local(0), "x");
         // The sum is the float 5.5, but k is a constant int. The Assign that follows reads k
         // again, so what Local(1) gets must be what k holds after the attempt, not the sum
         // itself.
         c.Emit(ZelScriptOpcodeId::Add, {Global(k), Global(g), Global(h)});
         c.Emit(ZelScriptOpcodeId::Assign, {Local(1), Global(k)});
         // The same with a string: s may only pass on what it holds after the number has been
         // turned into its own kind.
         c.Emit(ZelScriptOpcodeId::Add, {Global(s), Global(g), Global(h)});
         c.Emit(ZelScriptOpcodeId::Assign, {Local(1), Global(s)});
         // The destination is a local this time, but one of string kind that holds "x", so being a
         // slot is not enough for a value to be written straight into it. The remainder of 2.5 by
         // 3 is 2.5.
         c.Emit(ZelScriptOpcodeId::Mod, {Local(0), Global(h), Global(g)});
         c.Emit(ZelScriptOpcodeId::Assign, {Local(1), Local(0)});
         // With g 3 and h 2.5 the relation is false, and its outcome goes through the string local
         // before True tests it. The branch then skips the store of 11, which would show in the
         // dump of g.
         c.Emit(ZelScriptOpcodeId::Less, {Local(0), Global(g), Global(h)});
         c.Emit(ZelScriptOpcodeId::True, {Local(0)});
         c.Branch(ZelScriptOpcodeId::BranchNotEqual, next);
         c.AssignInt(Global(g), 11);
         c.Mark(next);
         c.Emit(ZelScriptOpcodeId::Less, {Global(k), Global(g), Global(h)});
         c.Emit(ZelScriptOpcodeId::True, {Global(k)});
         c.Branch(ZelScriptOpcodeId::BranchNotEqual, next);
         c.Return();
     }},
    {"an int division by zero inside a run halts before the assignment",
     {{I, 0}, {F, 0}},
     [](ZelScriptAssembler& c, const Variable& g, const Variable&, const Variable&, const Variable&) {
         c.AssignInt(Local(0), 0);
         c.AssignFloat(Local(1), 8.0f);
         // The destination is also the divisor, so the zero has to be read before a quotient may
         // be written over it. The 8 put into Local(1) shows whether the Assign after this still
         // ran.
         c.Emit(ZelScriptOpcodeId::Div, {Local(0), Global(g), Local(0)});
         c.Emit(ZelScriptOpcodeId::Assign, {Local(1), Local(0)});
         c.Return();
     }},
    {"a temporary handed over to globals, a constant, a string and a loop counter",
     {{F, 0}, {I, 0}},
     [](ZelScriptAssembler& c, const Variable& g, const Variable& h, const Variable& k, const Variable& s) {
         auto top = c.NewLabel();
         auto end = c.NewLabel();
         auto done = c.NewLabel();
         // h is an operand here and the destination of the next Assign, so the sum 3 + 2.5 = 5.5
         // must be complete before h changes. The Mul after it reads h twice and has to see the
         // new value: 5.5 * 5.5 = 30.25.
         c.Emit(ZelScriptOpcodeId::Add, {Local(0), Global(g), Global(h)});
         c.Emit(ZelScriptOpcodeId::Assign, {Global(h), Local(0)});
         c.Emit(ZelScriptOpcodeId::Mul, {Local(0), Global(h), Global(h)});
         // The temporary goes to the constant k. The Sub below reads k again, so it shows whether
         // both paths agree on what such a store leaves there.
         c.Emit(ZelScriptOpcodeId::Assign, {Global(k), Local(0)});
         c.Emit(ZelScriptOpcodeId::Sub, {Local(1), Global(g), Global(k)});
         c.Emit(ZelScriptOpcodeId::Assign, {Global(g), Local(1)});
         c.Emit(ZelScriptOpcodeId::Mod, {Local(0), Global(h), Global(k)});
         c.Emit(ZelScriptOpcodeId::Assign, {Global(s), Local(0)});
         c.Emit(ZelScriptOpcodeId::Div, {Local(0), Global(k), Global(h)});
         c.Emit(ZelScriptOpcodeId::Assign, {Global(g), Local(0)});
         c.AssignInt(Local(1), 0);
         c.Mark(top);
         c.Emit(ZelScriptOpcodeId::Cmp, {Local(1), Global(k)});
         c.Branch(ZelScriptOpcodeId::BranchGreaterEqual, end);
         // The new counter value is computed in a float temporary and then assigned to the int
         // counter, so each pass converts it. Adding in place, as loops with a direct step do, is
         // not the same thing here.
         c.Emit(ZelScriptOpcodeId::Add, {Local(0), Local(1), Global(h)});
         c.Emit(ZelScriptOpcodeId::Assign, {Local(1), Local(0)});
         c.Branch(ZelScriptOpcodeId::Branch, top);
         c.Mark(end);
         c.Emit(ZelScriptOpcodeId::Sub, {Local(1), Local(1), Global(g)});
         // Source and destination are one slot, the one just computed. The value must come through
         // this unchanged.
         c.Emit(ZelScriptOpcodeId::Assign, {Local(1), Local(1)});
         c.Branch(ZelScriptOpcodeId::Branch, done);
         // The branch before it jumps over this store; a 99 in the slot dump would mean that the
         // jump was lost.
         c.AssignInt(Local(1), 99);
         c.Mark(done);
         c.Return();
     }},
    {"a pop of fewer than no entries pops none; True of another operand than the comparison's",
     {{F, 0}, {F, 0}},
     [](ZelScriptAssembler& c, const Variable& g, const Variable&, const Variable&, const Variable&) {
         auto end = c.NewLabel();
         // A count below zero must leave the stack as it is. Plainly taking -3 off the top would
         // raise it by three and make entries appear that were not pushed.
         c.Pop(-3);
         c.Emit(ZelScriptOpcodeId::Less, {Local(0), Argument(0), Global(g)});
         // True reads Local(1), while the Less wrote Local(0). The branch has to follow what is in
         // Local(1), not the outcome of 1.5 < 3, which a fused form would have at hand.
         c.Emit(ZelScriptOpcodeId::True, {Local(1)});
         c.Branch(ZelScriptOpcodeId::BranchNotEqual, end);
         c.AssignInt(Local(1), 5);
         c.Emit(ZelScriptOpcodeId::Less, {Local(1), Global(g), Argument(0)});
         c.Emit(ZelScriptOpcodeId::True, {Local(0)});
         c.Branch(ZelScriptOpcodeId::BranchNotEqual, end);
         c.AssignInt(Local(0), 7);
         c.Mark(end);
         c.Pop(-1);
         // This one does remove the parameter. The Less after it reads Argument(0) with no entry
         // left, so the code halts there and does not reach the Return.
         c.Pop(1);
         c.Emit(ZelScriptOpcodeId::Less, {Local(0), Argument(0), Global(g)});
         c.Return();
     }},
    {"after a pop past the parameter a push takes its place, and the parameter reads the new entry",
     {{F, 0}},
     [](ZelScriptAssembler& c, const Variable& g, const Variable& h, const Variable&, const Variable&) {
         c.Pop(1);
         // g now lies where the parameter was, and Argument(0) means the place, not the variable
         // passed at the start. The Add therefore gives 3 + 2.5 = 5.5; an address kept from the
         // frame's beginning would give 1.5 + 2.5 = 4.
         c.Emit(ZelScriptOpcodeId::Push, {Global(g)});
         c.Emit(ZelScriptOpcodeId::Add, {Local(0), Argument(0), Global(h)});
         c.Emit(ZelScriptOpcodeId::Assign, {Global(h), Local(0)});
         c.Emit(ZelScriptOpcodeId::Sub, {Local(0), Argument(0), Global(h)});
         // Stores 3 - 5.5 = -2.5 through the replaced entry. The dumps of g and of the first
         // parameter tell which variable the store reached.
         c.Emit(ZelScriptOpcodeId::Assign, {Argument(0), Local(0)});
         c.Return();
     }},
    {"an operation before a push or a return of another operand runs apart from them",
     {{F, 0}, {I, 0}, {I, 0}},
     [](ZelScriptAssembler& c, const Variable& g, const Variable& h, const Variable&, const Variable&) {
         auto end = c.NewLabel();
         c.AssignInt(Local(1), 0);
         c.AssignInt(Local(2), 1);
         c.Emit(ZelScriptOpcodeId::Cmp, {Global(g), Local(1)});
         c.Branch(ZelScriptOpcodeId::BranchLessEqual, end);
         // g is what ends the recursion, so it is reduced before either call. From 3, three calls
         // come through here and reach 0; the other four, one at the bottom of the first chain and
         // the second call of each of the three, take the branch to end.
         c.Emit(ZelScriptOpcodeId::Sub, {Global(g), Global(g), Local(2)});
         // The pushed argument is not the difference.
         c.Emit(ZelScriptOpcodeId::Sub, {Local(0), Argument(0), Global(h)});
         c.Emit(ZelScriptOpcodeId::Push, {Global(g)});
         c.Call(*ZelScriptFunctionContainer::GetInstance()->Find("Main"));
         // The caller removes the argument it pushed. The result is not kept on the argument
         // stack, so it can still be read afterwards.
         c.Pop(1);
         c.Emit(ZelScriptOpcodeId::Assign, {Global(h), test::Result()});
         c.Emit(ZelScriptOpcodeId::Sub, {Local(0), Argument(0), Global(h)});
         c.Emit(ZelScriptOpcodeId::Push, {Local(0)});
         c.Call(*ZelScriptFunctionContainer::GetInstance()->Find("Main"));
         c.Pop(1);
         c.Emit(ZelScriptOpcodeId::Assign, {Global(h), test::Result()});
         // The result is not the product.
         c.Emit(ZelScriptOpcodeId::Mul, {Local(0), Argument(0), Global(h)});
         c.Emit(ZelScriptOpcodeId::Assign, {test::Result(), Global(h)});
         c.Return();
         c.Mark(end);
         // The result is the sum, but in a global.
         c.Emit(ZelScriptOpcodeId::Add, {Global(h), Argument(0), Global(h)});
         c.Emit(ZelScriptOpcodeId::Assign, {test::Result(), Global(h)});
         c.Return();
     },
     F},
    {"a global, a constant and a string as the second operand, read by its address",
     {{F, 0}, {F, 0}, {I, 0}},
     [](ZelScriptAssembler& c, const Variable& g, const Variable& h, const Variable& k, const Variable& s) {
         auto end = c.NewLabel();
         c.AssignInt(Local(2), 0);
         // True for g 3 in the first call. The Sub below makes g -1, so the call made from here
         // finds 0 < -1 false and goes to end: the recursion is one deep.
         c.Emit(ZelScriptOpcodeId::Less, {Local(1), Local(2), Global(g)});
         c.Emit(ZelScriptOpcodeId::True, {Local(1)});
         c.Branch(ZelScriptOpcodeId::BranchNotEqual, end);
         c.Emit(ZelScriptOpcodeId::Sub, {Global(g), Global(g), Global(k)});
         c.Emit(ZelScriptOpcodeId::Mul, {Local(0), Argument(0), Global(h)});
         c.Emit(ZelScriptOpcodeId::Assign, {Local(1), Local(0)});
         // The divisor is a string read as a number: 1.5 * 2.5 = 3.75, and 3.75 % 7 leaves 3.75.
         // With h added, 6.25 is pushed.
         c.Emit(ZelScriptOpcodeId::Mod, {Local(0), Local(1), Global(s)});
         c.Emit(ZelScriptOpcodeId::Assign, {Local(1), Local(0)});
         c.Emit(ZelScriptOpcodeId::Add, {Local(0), Local(1), Global(h)});
         c.Emit(ZelScriptOpcodeId::Push, {Local(0)});
         c.Call(*ZelScriptFunctionContainer::GetInstance()->Find("Main"));
         c.Pop(1);
         c.Emit(ZelScriptOpcodeId::Assign, {Global(h), test::Result()});
         c.Mark(end);
         // Both calls finish here. The inner one returns 6.25 + 4 = 10.25, which its caller stores
         // in h; the outer one returns 1.5 + 4 = 5.5.
         c.Emit(ZelScriptOpcodeId::Add, {Local(0), Argument(0), Global(k)});
         c.Emit(ZelScriptOpcodeId::Assign, {test::Result(), Local(0)});
         c.Return();
     },
     F},
    // The cases from here to the pushes reach the forms the ones above
    // leave unrun (the coverage test at the end).
    {"each branch alone, after a comparison of the frame's result, and a True tested by another branch",
     {{I, 0}},
     [](ZelScriptAssembler& c, const Variable& g, const Variable&, const Variable& k, const Variable&) {
         c.AssignInt(Local(0), 0);
         for (const ZelScriptOpcodeId branch :
              {ZelScriptOpcodeId::BranchEqual, ZelScriptOpcodeId::BranchNotEqual, ZelScriptOpcodeId::BranchLess,
               ZelScriptOpcodeId::BranchGreater, ZelScriptOpcodeId::BranchLessEqual,
               ZelScriptOpcodeId::BranchGreaterEqual})
         {
             auto skip = c.NewLabel();
             c.Emit(ZelScriptOpcodeId::Cmp, {test::Result(), Global(g)});
             c.Branch(branch, skip);
             // Runs when the branch is not taken. Of the six conditions three hold whichever way
             // the comparison with g comes out, so three passes add 4 and Local(0) is 12 after the
             // loop.
             c.Emit(ZelScriptOpcodeId::Add, {Local(0), Local(0), Global(k)});
             c.Mark(skip);
         }
         auto skip = c.NewLabel();
         c.Emit(ZelScriptOpcodeId::True, {Local(0)});
         // An if in the other rows uses BranchNotEqual after True. This one jumps when the value
         // is true, so with 12 in Local(0) the store of -1 is skipped.
         c.Branch(ZelScriptOpcodeId::BranchEqual, skip);
         c.AssignInt(Local(0), -1);
         c.Mark(skip);
         c.Return();
     }},
    {"code that runs off its end halts at the cell after it",
     {{I, 0}},
     [](ZelScriptAssembler& c, const Variable& g, const Variable&, const Variable&, const Variable&) {
         c.AssignInt(Local(0), 5);
         // The last instruction, with no Return behind it. Its 5 + 3 = 8 must be in the slot when
         // the halt comes, and the frame's offset must be that of the next cell.
         c.Emit(ZelScriptOpcodeId::Add, {Local(0), Local(0), Global(g)});
     }},
    {"operations whose assignment reads another operand than their temporary, indexes on both sides, loops "
     "stepping through such runs",
     {{F, 0}, {F, 0}, {I, 0}, {F, 3}, {F, 0}, {F, 0}, {I, 0}},
     [](ZelScriptAssembler& c, const Variable& g, const Variable& h, const Variable& k, const Variable&) {
         c.AssignFloat(Local(1), 1.25f);
         c.AssignInt(Local(2), 3);
         // Local(0) gets 2.5 - 1.25 = 1.25, but the Assign takes the 3 in Local(2). The pair looks
         // like an operation and its hand-over, yet both values have to be stored separately. The
         // three pairs after it do the same with other operations and operand kinds.
         c.Emit(ZelScriptOpcodeId::Sub, {Local(0), Global(h), Local(1)});
         c.Emit(ZelScriptOpcodeId::Assign, {Local(1), Local(2)});
         c.Emit(ZelScriptOpcodeId::Mul, {Local(0), Local(1), Local(2)});
         c.Emit(ZelScriptOpcodeId::Assign, {Global(h), Local(1)});
         c.Emit(ZelScriptOpcodeId::Div, {Local(0), Global(h), Local(1)});
         c.Emit(ZelScriptOpcodeId::Assign, {Local(1), Global(g)});
         // Writes the int local, 3 % 3 = 0, and this 0 is both the source index below and the
         // start of the loop after it.
         c.Emit(ZelScriptOpcodeId::Mod, {Local(2), Global(g), Local(1)});
         c.Emit(ZelScriptOpcodeId::Assign, {Local(0), Local(1)});
         // A temporary product by a local, handed over.
         c.Emit(ZelScriptOpcodeId::Mul, {Local(0), Local(1), Local(2)});
         c.Emit(ZelScriptOpcodeId::Assign, {Global(h), Local(0)});
         // A remainder alone, and the result assigned without a return.
         c.Emit(ZelScriptOpcodeId::Mod, {Local(0), Global(h), Global(g)});
         c.Emit(ZelScriptOpcodeId::Assign, {test::Result(), Local(0)});
         c.AssignInt(Local(6), 2);
         c.AssignFloat(Local(3), 0.75f);
         // Destination and source are the same array, with an index on either side: element 2 gets
         // the 0.75 of element 0. Both indexes are ints in locals and lie inside the three
         // elements.
         c.Emit(ZelScriptOpcodeId::AssignIndexed, {Local(3), Local(6), Local(3), Local(2)});
         auto up = c.NewLabel();
         auto upEnd = c.NewLabel();
         auto down = c.NewLabel();
         auto downEnd = c.NewLabel();
         c.Mark(up);
         c.Emit(ZelScriptOpcodeId::Cmp, {Local(2), Global(k)});
         c.Branch(ZelScriptOpcodeId::BranchGreaterEqual, upEnd);
         // The step comes from a local, and an Assign stands between it and the branch back, so
         // the foot of the loop is longer than a plain step. The counter goes 0, 2, 4 and stops at
         // k.
         c.Emit(ZelScriptOpcodeId::Add, {Local(2), Local(2), Local(6)});
         c.Emit(ZelScriptOpcodeId::Assign, {Local(1), Local(0)});
         c.Branch(ZelScriptOpcodeId::Branch, up);
         c.Mark(upEnd);
         c.Mark(down);
         c.Emit(ZelScriptOpcodeId::Cmp, {Local(2), Global(g)});
         c.Branch(ZelScriptOpcodeId::BranchLessEqual, downEnd);
         // A loop stepping down with Sub instead of a negative Add. It starts with the 4 left
         // above, goes to 2, and ends there because 2 is not above 3.
         c.Emit(ZelScriptOpcodeId::Sub, {Local(2), Local(2), Local(6)});
         c.Emit(ZelScriptOpcodeId::Assign, {Local(0), Local(1)});
         c.Branch(ZelScriptOpcodeId::Branch, down);
         c.Mark(downEnd);
         c.Return();
     }},
    {"every relation tested by True against a local and a global, compare and branch in each sense, a for loop "
     "down a global counter",
     {{F, 0}, {I, 0}, {F, 0}, {I, 0}},
     [](ZelScriptAssembler& c, const Variable& g, const Variable& h, const Variable& k, const Variable&) {
         c.AssignInt(Local(1), 2);
         c.AssignFloat(Local(2), 0.0f);
         for (const ZelScriptOpcodeId relation :
              {ZelScriptOpcodeId::Equal, ZelScriptOpcodeId::NotEqual, ZelScriptOpcodeId::Less,
               ZelScriptOpcodeId::Greater, ZelScriptOpcodeId::LessEqual, ZelScriptOpcodeId::GreaterEqual})
         {
             // The second operand is taken once from a slot and once from a global, because the
             // two are fetched in different ways.
             for (const test::ZelScriptOperand second : {Local(1), Global(g)})
             {
                 auto skip = c.NewLabel();
                 c.Emit(relation, {Local(0), Argument(0), second});
                 c.Emit(ZelScriptOpcodeId::True, {Local(0)});
                 c.Branch(ZelScriptOpcodeId::BranchNotEqual, skip);
                 // Adds 2.5 for each relation that holds. 1.5 is unequal to, less than and at most
                 // both 2 and 3, so six of the twelve add and Local(2) is 15.
                 c.Emit(ZelScriptOpcodeId::Add, {Local(2), Local(2), Global(h)});
                 c.Mark(skip);
             }
         }
         for (const ZelScriptOpcodeId branch : {ZelScriptOpcodeId::BranchEqual, ZelScriptOpcodeId::BranchNotEqual,
                                                ZelScriptOpcodeId::BranchLess, ZelScriptOpcodeId::BranchGreater})
         {
             auto skip = c.NewLabel();
             c.Emit(ZelScriptOpcodeId::Cmp, {Local(1), Global(g)});
             c.Branch(branch, skip);
             // With 2 compared with 3 the branches for unequal and less are taken, and the other
             // two fall through to add 4 each, which brings Local(2) to 23. A branch that goes the
             // wrong way changes this number.
             c.Emit(ZelScriptOpcodeId::Add, {Local(2), Local(2), Global(k)});
             c.Mark(skip);
         }
         auto down = c.NewLabel();
         auto downEnd = c.NewLabel();
         c.AssignInt(Global(g), 9);
         c.AssignInt(Local(1), -2);
         c.AssignInt(Local(3), 0);
         c.Mark(down);
         c.Emit(ZelScriptOpcodeId::Cmp, {Global(g), Local(3)});
         c.Branch(ZelScriptOpcodeId::BranchLessEqual, downEnd);
         // Counter in a global, step in a local: 9, 7, 5, 3, 1, -1.
         c.Emit(ZelScriptOpcodeId::Add, {Global(g), Global(g), Local(1)});
         c.Branch(ZelScriptOpcodeId::Branch, down);
         c.Mark(downEnd);
         c.Return();
     }},
    {"a difference by a local pushed as the argument of a call",
     {{F, 0}, {I, 0}},
     [](ZelScriptAssembler& c, const Variable& g, const Variable&, const Variable&, const Variable&) {
         auto end = c.NewLabel();
         c.AssignInt(Local(1), 1);
         c.Emit(ZelScriptOpcodeId::Cmp, {Global(g), Local(1)});
         c.Branch(ZelScriptOpcodeId::BranchLessEqual, end);
         // Lowers g towards 1 before the call, 3 to 2 to 1, so the third activation of Main leaves
         // at the test and the recursion ends.
         c.Emit(ZelScriptOpcodeId::Sub, {Global(g), Global(g), Local(1)});
         // The difference is pushed and becomes the argument of the next call: 1.5, then 0.5, then
         // -0.5. The callee reads it as its Argument(0) while this frame's slots stay in use.
         c.Emit(ZelScriptOpcodeId::Sub, {Local(0), Argument(0), Local(1)});
         c.Emit(ZelScriptOpcodeId::Push, {Local(0)});
         c.Call(*ZelScriptFunctionContainer::GetInstance()->Find("Main"));
         c.Pop(1);
         c.Mark(end);
         c.Return();
     }},
    {"pushes halt when the argument stack holds its most entries",
     {{F, 0}},
     [](ZelScriptAssembler& c, const Variable&, const Variable&, const Variable&, const Variable&) {
         auto top = c.NewLabel();
         c.Mark(top);
         // The loop has no way out and no Return, so an update ends here only because the stack's
         // limit halts the push. Both paths must stop with the same argument count and the same
         // code offset.
         c.Emit(ZelScriptOpcodeId::Push, {Local(0)});
         c.Branch(ZelScriptOpcodeId::Branch, top);
     }},
};

// One test per row of byte code. A row added to the table is also run by the coverage test below.
INSTANTIATE_TEST_SUITE_P(HandCode, ZelScriptHandCodePathTest, ::testing::ValuesIn(HandCases));

// ---- every fast opcode reached ------------------------------------------------------

// The comparison holds for what its scripts run, so they must run every
// number the fast loop has code of its own for. Every case of the tables
// above runs here on the fast loop, in this one process (the counts are
// the process's), and each of those numbers must have been dispatched.
TEST(ZelScriptFastOpcodeCoverageTest, TheComparedScriptsRunEveryFastOpcode)
{
    SetQuitOnEscape(false);
    // The counters belong to the process and are not reset here. The pointer stays the same while
    // the numbers behind it grow, so it can be read again after the runs.
    const uint64_t* counts = ZelScriptProcessor::GetFastOpcodeCounts();
    // Without counters there is nothing to judge, and the test reports itself as skipped instead
    // of passed.
    if (counts == nullptr)
    {
        GTEST_SKIP() << "this build does not count the fast loop's opcodes (QUILLON_COUNT_FAST_OPCODES)";
    }
    // A copy of the counts at the start. Tests that ran earlier in the same process have already
    // raised them, and only what the tables themselves add may count as covered.
    const std::vector<uint64_t> before(counts, counts + ZelScriptFastOpcodeCount);
    // Takes the record function as an argument, so one loop serves both kinds of row. The record
    // it returns is dropped: here the running matters, and the comparison is left to the tests
    // above.
    const auto runAll = [](const auto& table, auto record) {
        for (const auto& c : table)
        {
            // A new folder for each row, as in the fixtures, so that no row finds the script or
            // the log of the one before.
            test::FileTestFolder folder;
            record(c, ZelScriptExecution::Fast);
        }
    };
    runAll(BenchCases, RecordPathCase);
    runAll(LanguageCases, RecordPathCase);
    runAll(HandCases, RecordHandCase);
    // The index is the opcode's number and addresses the counters, their copy and the table of
    // descriptions alike, so these must have the same order and length.
    for (size_t i = 0; i < ZelScriptFastOpcodeCount; ++i)
    {
        const ZelScriptFastOpcodeInfo& info = ZelScriptFastOpcodeInfos[i];
        // Entries of the Literal kind are passed over and may stay at their old count. Any other
        // number that did not grow fails, which means that a new fast form needs a row in one of
        // the tables that reaches it.
        if (info.kind != ZelScriptFastFormKind::Literal)
        {
            // An EXPECT, so one run names all the forms that are missing and not just the first.
            EXPECT_GT(counts[i], before[i]) << info.name << " is never run";
        }
    }
}

} // namespace
} // namespace velmar
