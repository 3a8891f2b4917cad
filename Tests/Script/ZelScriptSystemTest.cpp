// Tests of the script system and its registries: the opcode table's
// numbering, the function and processor containers, the world-scope
// resource lists and the script-error flag.
#include "ZelScriptTestFixture.h"

#include "Foundation/QuitOnEscape.h"
#include "Script/ZelScriptBindings.h"
#include "Script/ZelScriptFunctionContainer.h"
#include "Script/ZelScriptOpcodeTable.h"
#include "Script/ZelScriptProcessorContainer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmar
{
namespace
{

using test::ZelScriptAssembler;

// Adds nothing to the shared fixture. It gives these tests their own suite name, while the tests
// that build their own table or system use plain TEST instead.
class SystemTest : public test::ZelScriptTestFixture
{
};

TEST(OpcodeTable, NumbersFollowTheRegistrationOrderAndMatchTheByteCodeEnum)
{
    // A freshly built table already holds all the built-in opcodes, so nothing has to be
    // registered first. The 41 names take the numbers 0 to 40.
    ZelScriptOpcodeTable table;
    ASSERT_EQ(table.GetCount(), static_cast<int32_t>(ZelScriptOpcodeCount));
    EXPECT_EQ(table.GetNumber("Push"), 0);
    EXPECT_EQ(table.GetNumber("BranchGreaterEqual"), 40);
    // The position in this array is the expected number: "Push" at index 0 must be opcode 0 and
    // "BranchGreaterEqual" at index 40 must be opcode 40. Moving or inserting a name shifts the
    // number of every name after it.
    const char* names[] = {"Push", "Pop", ":=", ":=Int", ":=Float", ":=String", ":=CR", "[]:=", "Call", "Return",
                           "-", "Add", "Sub", "Mul", "Div", "Mod", "Cmp", "=Cmp", "True", "=", "!=", "<", ">",
                           "<=", ">=", "Or", "And", "Xor", "Not", "|", "&", "^", "Zero", "One", "Branch",
                           "BranchEqual", "BranchNotEqual", "BranchLess", "BranchGreater", "BranchLessEqual",
                           "BranchGreaterEqual"};
    // The loop below is bounded by the table's count but indexes this array. This assertion and
    // the one on GetCount tie both to ZelScriptOpcodeCount, so the loop cannot read past the last
    // name.
    ASSERT_EQ(sizeof(names) / sizeof(names[0]), ZelScriptOpcodeCount);
    for (int32_t number = 0; number < table.GetCount(); ++number)
    {
        SCOPED_TRACE(names[number]);
        const ZelScriptOpcode* opcode = table.Get(number);
        // ASSERT rather than EXPECT, because the next lines dereference the pointer.
        ASSERT_NE(opcode, nullptr);
        EXPECT_STREQ(opcode->name.GetText(), names[number]);
        EXPECT_EQ(opcode->number, number);
        EXPECT_NE(opcode->handler, nullptr);
        EXPECT_EQ(table.GetNumber(names[number]), number);
    }
    // 41 is one past the last valid number and gives null. An unknown name gives -1, and names are
    // case-sensitive, so "push" does not match "Push".
    EXPECT_EQ(table.Get(41), nullptr);
    EXPECT_EQ(table.GetNumber("push"), -1);
}

TEST(OpcodeTable, ARepeatedNameKeepsItsFirstRecordInTheNameMap)
{
    ZelScriptOpcodeTable table;
    // The duplicate still gets a record of its own: the count goes from 41 to 42 and the new
    // record is number 41. Only the lookup by name is left alone and keeps answering 0.
    table.Add("Push", nullptr);
    EXPECT_EQ(table.GetCount(), 42);
    EXPECT_EQ(table.GetNumber("Push"), 0);
    EXPECT_EQ(table.Get(41)->number, 41);
}

TEST_F(SystemTest, FunctionsAreFoundByExactBytesOnly)
{
    ZelScriptFunction& main = MakeFunction("MainLoop");
    EXPECT_EQ(system->GetFunctions().Find("MainLoop"), &main);
    EXPECT_EQ(system->GetFunctions().Find("mainloop"), nullptr);
    EXPECT_EQ(ZelScriptFunctionContainer::GetInstance(), &system->GetFunctions());
    // The function is also registered as a resource, so its handle and resource type lead to the
    // same object as its name does.
    EXPECT_EQ(registry.Get<ZelScriptFunction>(main.GetHandle(), ResourceType::ZelScriptFunction), &main);
    // A second function of a taken name is not made.
    EXPECT_EQ(system->GetFunctions().Create("MainLoop", String()), nullptr);
}

TEST_F(SystemTest, AFunctionStartsWithoutResultAndCountsItsDeclarations)
{
    ZelScriptFunction& f = MakeFunction("F");
    EXPECT_EQ(f.GetResultKind(), VariableType::Undefined);
    EXPECT_FALSE(f.IsNative());
    // A count of zero adds no parameters, whatever size is passed.
    f.AddArguments(0, VariableType::Float, 3);
    EXPECT_EQ(f.GetParameterCount(), 0);
    // The first argument is a repeat count: this adds two Float parameters of size 3. The String
    // of size 0 then makes three parameters, with the sizes 3, 3 and 0 in order of declaration.
    f.AddArguments(2, VariableType::Float, 3);
    f.AddArgument(VariableType::String, 0);
    EXPECT_EQ(f.GetParameterCount(), 3);
    EXPECT_EQ(f.GetParameterSizes(), (std::vector<int32_t>{3, 3, 0}));
    ASSERT_NE(f.GetLocals(), nullptr);
}

TEST_F(SystemTest, ClearLocalsUnregistersAndDeletesEveryLocal)
{
    ZelScriptFunction& f = MakeFunction("F");
    Variable* local = f.GetLocals()->Create("counter", "Variable");
    ASSERT_NE(local, nullptr);
    // The handle is copied out first because ClearLocals deletes the variable, after which `local`
    // must not be dereferenced.
    const int32_t handle = local->GetHandle();
    EXPECT_NE(registry.GetObject(handle), nullptr);
    system->GetFunctions().ClearLocals();
    // The container of locals goes too, not just its contents. A new function has one, but after
    // ClearLocals GetLocals returns null.
    EXPECT_EQ(f.GetLocals(), nullptr);
    EXPECT_EQ(registry.GetObject(handle), nullptr);
}

TEST_F(SystemTest, ProcessorsAreCreatedStoppedWithoutAFrame)
{
    ZelScriptProcessor& processor = MakeProcessor("Entity_1");
    EXPECT_TRUE(processor.IsStopped());
    EXPECT_FALSE(processor.IsHalted());
    // -1 means no frame, and likewise an empty stack, since 0 would be a valid index.
    EXPECT_EQ(processor.GetFrameIndex(), -1);
    EXPECT_EQ(processor.GetStackTop(), -1);
    // The return value has the kind Int before anything has run, unlike a new function's result
    // kind, which is Undefined.
    EXPECT_EQ(processor.GetReturnValue().GetKind(), VariableType::Int);
    EXPECT_EQ(processor.GetInstructionSize(), 4);
    EXPECT_EQ(processor.GetOperandSize(), 4);
    EXPECT_EQ(registry.Get<ZelScriptProcessor>(processor.GetHandle(), ResourceType::ZelScriptProcessor), &processor);
    // After this release the name is no longer found, so the test does not use `processor` again.
    EXPECT_EQ(system->GetProcessors().Release(&processor), 0);
    EXPECT_EQ(system->GetProcessors().Get("Entity_1"), nullptr);
}

// The releases that ReleaseResources makes, in order.
std::vector<std::string> released;

// Releasers are passed as plain function addresses and carry no state, so the four recorders share
// the vector above. They only note the call and do not free the resource.
void RecordFont(Resource* r)
{
    released.push_back("font " + std::string(r->GetName().GetText()));
}

void RecordModel(Resource* r)
{
    released.push_back("model " + std::string(r->GetName().GetText()));
}

void RecordTexture(Resource* r)
{
    released.push_back("texture " + std::string(r->GetName().GetText()));
}

void RecordSound(Resource* r)
{
    released.push_back("sound " + std::string(r->GetName().GetText()));
}

TEST_F(SystemTest, ReleaseResourcesGivesBackEveryEntryListByListAndEmptiesTheLists)
{
    // The vector has namespace scope and outlives a single test run, so it is emptied first.
    released.clear();
    // Variables stand in for the resource kinds: the lists only hold Resources.
    Variable& a = IntGlobal("a", 0);
    Variable& b = IntGlobal("b", 0);
    Variable& c = IntGlobal("c", 0);
    system->SetResourceReleaser(ZelScriptResourceList::Fonts, &RecordFont);
    system->SetResourceReleaser(ZelScriptResourceList::Models, &RecordModel);
    system->SetResourceReleaser(ZelScriptResourceList::Textures, &RecordTexture);
    system->SetResourceReleaser(ZelScriptResourceList::Sounds, &RecordSound);
    // The entries are added in a different order from the expected release order, to show that the
    // order of the lists decides and not the order of adding.
    system->AddSound(&a);
    system->AddTexture(&b);
    // The same texture is added twice on purpose. Each entry stands for one reference, so "texture
    // b" must be released twice.
    system->AddTexture(&b);
    system->AddModel(&c);
    system->AddFont(&a);
    // A null entry is ignored: only two texture releases are expected and no releaser is called
    // with null.
    system->AddTexture(nullptr);
    system->ReleaseResources();
    EXPECT_EQ(released, (std::vector<std::string>{"font a", "model c", "texture b", "texture b", "sound a"}));
    for (size_t list = 0; list < ZelScriptResourceListCount; ++list)
    {
        EXPECT_TRUE(system->GetResources(static_cast<ZelScriptResourceList>(list)).empty());
    }
    released.clear();
    // The lists are empty by now, so a second call must not give any reference back twice.
    system->ReleaseResources();
    EXPECT_TRUE(released.empty());
}

TEST_F(SystemTest, AListWithoutAReleaserIsReportedNotKept)
{
    Variable& a = IntGlobal("a", 0);
    // The collision geometry is added first but reported second, because the messages also follow
    // the order of the lists.
    system->AddCollisionGeometry(&a);
    system->AddSkinMeshAnimation(&a);
    system->ReleaseResources();
    EXPECT_EQ(NewLog(),
              "Error: ZelScriptSystem::ReleaseResources(), nothing releases the skin-mesh animations, 1 references "
              "not given back\r\n"
              "Error: ZelScriptSystem::ReleaseResources(), nothing releases the collision geometry, 1 references not "
              "given back\r\n");
    // The list is emptied even though no releaser took its entry, so the reference is dropped
    // after being reported.
    EXPECT_TRUE(system->GetResources(ZelScriptResourceList::CollisionGeometry).empty());
}

TEST_F(SystemTest, TheErrorFlagSwitchesQuitOnEscapeOnAndStaysSet)
{
    EXPECT_FALSE(system->GetError());
    // Both flags must start off, or the checks after Halt would prove nothing.
    EXPECT_FALSE(GetQuitOnEscape());
    ZelScriptProcessor& processor = MakeProcessor("Broken");
    // Halting one processor with an error is enough to set the system's flag and switch
    // quit-on-escape on.
    processor.Halt("bad");
    EXPECT_TRUE(system->GetError());
    EXPECT_TRUE(GetQuitOnEscape());
    // A later world's processors are new, the flag is not.
    system->GetProcessors().Release(&processor);
    MakeProcessor("Fresh");
    EXPECT_TRUE(system->GetError());
}

// Records the order in which the system's constructor calls its bindings, and whether the function
// container was reachable at the first call.
class RecordingBindings : public ZelScriptBindings
{
public:
    void CreateBuiltInVariables(ZelScriptSystem& system) override
    {
        calls.push_back("variables");
        // The containers exist by then.
        functionsExisted = &system.GetFunctions() == ZelScriptFunctionContainer::GetInstance();
    }
    void RegisterFunctions(ZelScriptSystem&) override { calls.push_back("functions"); }

    std::vector<std::string> calls;
    // Starts false, so the test also fails if CreateBuiltInVariables is never called.
    bool functionsExisted = false;
};

TEST(ScriptSystem, BindingsCreateTheVariablesThenRegisterTheFunctions)
{
    // The registry and the bindings are declared outside the inner block so that they outlive the
    // system, and can still be inspected after it is destroyed.
    ResourceManager registry;
    RecordingBindings bindings;
    {
        ZelScriptSystem system(&bindings);
        EXPECT_EQ(ZelScriptSystem::GetInstance(), &system);
        EXPECT_EQ(ZelScriptProcessorContainer::GetInstance(), &system.GetProcessors());
    }
    EXPECT_EQ(bindings.calls, (std::vector<std::string>{"variables", "functions"}));
    EXPECT_TRUE(bindings.functionsExisted);
    // Leaving the block destroyed the system, which must clear all three instance pointers and
    // leave no live resource in the registry.
    EXPECT_EQ(ZelScriptSystem::GetInstance(), nullptr);
    EXPECT_EQ(ZelScriptFunctionContainer::GetInstance(), nullptr);
    EXPECT_EQ(ZelScriptProcessorContainer::GetInstance(), nullptr);
    EXPECT_EQ(registry.GetLiveCount(), 0);
}

TEST_F(SystemTest, CodeIsPreparedOnceAndAgainAfterSetCode)
{
    Variable& g = IntGlobal("g", 0);
    ZelScriptFunction& f = MakeFunction("F");
    ZelScriptAssembler code;
    code.AssignInt(test::Global(g), 3).Return();
    code.Install(f);
    // Installing code does not prepare it; that takes an explicit Prepare or a run.
    EXPECT_FALSE(f.IsPrepared());
    String error;
    EXPECT_TRUE(f.Prepare(error));
    EXPECT_TRUE(f.IsPrepared());
    EXPECT_EQ(f.GetPreparedCode().GetCodeCellCount(), 4u);
    ZelScriptAssembler other;
    other.Return();
    // Installing new code discards the prepared form of the old code.
    other.Install(f);
    EXPECT_FALSE(f.IsPrepared());
    // No Prepare call is made here: running the function prepares it on demand.
    Run(f);
    EXPECT_TRUE(f.IsPrepared());
    // The first code would have set g to 3. It is still 0, so the run used the new code, which
    // only returns, and not the stale prepared cells.
    EXPECT_EQ(g.GetNumber(), 0);
}

} // namespace
} // namespace velmar
