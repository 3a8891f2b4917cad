// Tests of the script side of state entities, on the real script processor:
// the update order (children, then the state machine, then the script),
// starting, restarting and stopping a function, and the processor's life
// beside its entity's (group releases, shutdown, shared names).
#include "World/StateEntity.h"

#include "Script/ZelScriptAssembler.h"
#include "Script/ZelScriptProcessorContainer.h"
#include "Script/ZelScriptTestFixture.h"
#include "World/EntityContainer.h"
#include "World/FSM.h"
#include "World/FSMState.h"
#include "World/Interface/Entity2DContainer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

using test::Global;
using test::ZelScriptAssembler;

std::vector<std::string>* events = nullptr;

// The native the test scripts call: records which entity's script ran
// (the processor's "this") and yields until the next update.
void Record(ZelScriptProcessor& processor)
{
    const Variable* self = VariableContainer::GetInstance()->Get("this");
    const ResourceManagerType* object = ResourceManager::GetInstance()->GetObject(self->GetNumber());
    const Node* owner = static_cast<const Node*>(object);
    events->push_back(std::string("script ") + (owner != nullptr ? owner->GetName().GetText() : "?"));
    processor.SetYielded(true);
}

class RecordingState : public FSMState
{
public:
    explicit RecordingState(StateEntity* stateOwner) : FSMState("Idle", stateOwner) {}
    void Exit(FSMState*) override {}
    void Update(float dt) override
    {
        FSMState::Update(dt);
        events->push_back(std::string("state ") + GetOwner()->GetName().GetText());
    }
};

// Logs its own update before the rest of it runs.
class Tracer : public Entity
{
public:
    void Update(float dt) override
    {
        events->push_back(std::string("update ") + GetName().GetText());
        Entity::Update(dt);
    }
};

class StateEntityScriptTest : public test::ZelScriptTestFixture
{
protected:
    std::vector<std::string> log;
    std::unique_ptr<EntityContainer> entities = std::make_unique<EntityContainer>();
    Variable& progress = IntGlobal("progress", 0);
    Variable& one = IntGlobal("one", 1);

    StateEntityScriptTest()
    {
        events = &log;
        ZelScriptFunction& record = MakeNative("Record", &Record);
        // Main: loop { Record(); }  -- one Record per update.
        ZelScriptAssembler main;
        auto top = main.NewLabel();
        main.Mark(top).Call(record).Branch(ZelScriptOpcodeId::Branch, top);
        main.Install(MakeFunction("Main"));
        // Count: progress := 0; loop { progress := progress + 1; Record(); }
        ZelScriptAssembler count;
        auto again = count.NewLabel();
        count.AssignInt(Global(progress), 0);
        count.Mark(again).Emit(ZelScriptOpcodeId::Add, {Global(progress), Global(progress), Global(one)});
        count.Call(record).Branch(ZelScriptOpcodeId::Branch, again);
        count.Install(MakeFunction("Count"));
    }
    ~StateEntityScriptTest() override
    {
        entities.reset();
        events = nullptr;
    }

    Entity* MakeTracer(const char* name)
    {
        // Created through the container as a plain entity, then replaced by
        // a tracer of the same name: only the container's own creators make
        // owned entities, so the tracer stays unowned.
        Tracer* tracer = new Tracer();
        tracer->SetName(name);
        tracer->SetHandle(registry.Register(ResourceType::Entity, tracer));
        return tracer;
    }

    int32_t ProgressValue() const { return progress.GetNumber(); }
};

TEST_F(StateEntityScriptTest, ChildrenUpdateThenTheStateMachineThenTheScript)
{
    Entity* parent = MakeTracer("parent");
    Entity* child = MakeTracer("child");
    parent->AddChild(child);
    child->Release();
    FSM* machine = new FSM();
    machine->AddState(new RecordingState(parent));
    machine->ChangeState(machine->FindState("Idle"));
    parent->SetStateMachine(machine);
    ASSERT_TRUE(parent->SetFunction("Main"));
    ASSERT_TRUE(child->SetFunction("Main"));

    parent->Update(0.1f);
    parent->Update(0.1f);
    const std::vector<std::string> frame = {"update parent", "update child", "script child", "state parent",
                                            "script parent"};
    std::vector<std::string> twice = frame;
    twice.insert(twice.end(), frame.begin(), frame.end());
    EXPECT_EQ(log, twice);
    EXPECT_FALSE(system->GetError());

    const int32_t handle = parent->GetHandle();
    const int32_t childHandle = child->GetHandle();
    parent->Release();
    registry.Unregister(handle);
    registry.Unregister(childHandle);
    EXPECT_EQ(system->GetProcessors().GetCount(), 0u);
}

TEST_F(StateEntityScriptTest, SetFunctionAgainRestartsTheFunctionFromItsStart)
{
    Entity* entity = entities->Create("counter", "Entity");
    ASSERT_TRUE(entity->SetFunction("Count"));
    EXPECT_EQ(ProgressValue(), 0); // compiled code runs from the next update
    for (int i = 0; i < 3; ++i)
        entity->Update(0.1f);
    EXPECT_EQ(ProgressValue(), 3);

    ASSERT_TRUE(entity->SetFunction("Count"));
    entity->Update(0.1f);
    EXPECT_EQ(ProgressValue(), 1);
    EXPECT_EQ(system->GetProcessors().GetCount(), 1u);
}

TEST_F(StateEntityScriptTest, AnEmptyNameLeavesAStoppedProcessor)
{
    Entity* entity = entities->Create("quiet", "Entity");
    EXPECT_EQ(entity->GetScriptProcessor(), nullptr);
    ASSERT_TRUE(entity->SetFunction(""));
    ZelScriptProcessor* processor = entity->GetScriptProcessor();
    ASSERT_NE(processor, nullptr);
    EXPECT_STREQ(processor->GetName().GetText(), "quiet");
    EXPECT_TRUE(processor->IsStopped());
    EXPECT_NE(NewLog().find("**** ZelScriptProcessor quiet stopped ****\r\n"), std::string::npos);

    // A running script is stopped the same way.
    entity->SetFunction("Main");
    entity->Update(0.1f);
    entity->SetFunction("");
    entity->Update(0.1f);
    EXPECT_EQ(log, std::vector<std::string>{"script quiet"});
}

TEST_F(StateEntityScriptTest, ANameThatIsNoFunctionStopsOnlyThatScript)
{
    Entity* entity = entities->Create("lost", "Entity");
    entity->SetFunction("Main");
    EXPECT_FALSE(entity->SetFunction("NoSuchFunction"));
    EXPECT_TRUE(entity->GetScriptProcessor()->IsStopped());
    EXPECT_FALSE(entity->GetScriptProcessor()->IsHalted());
    EXPECT_FALSE(system->GetError());
    entity->Update(0.1f);
    EXPECT_TRUE(log.empty());
    EXPECT_NE(NewLog().find("Error: StateEntity::SetFunction(), lost has no function NoSuchFunction\r\n"),
              std::string::npos);
}

TEST_F(StateEntityScriptTest, AnInactiveEntitysScriptWaitsAndResumes)
{
    Entity* entity = entities->Create("sleeper", "Entity");
    entity->SetFunction("Count");
    entity->Update(0.1f);
    entity->SetActive(false);
    entity->Update(0.1f);
    entity->Update(0.1f);
    EXPECT_EQ(ProgressValue(), 1);
    entity->SetActive(true);
    entity->Update(0.1f);
    EXPECT_EQ(ProgressValue(), 2);
}

TEST_F(StateEntityScriptTest, APlainCamerasScriptNeverRuns)
{
    Entity* camera = entities->Create("camera", "Camera");
    camera->SetFunction("Main");
    camera->Update(0.1f);
    EXPECT_TRUE(log.empty());
}

TEST_F(StateEntityScriptTest, TheProcessorOutlivesNeitherItsEntityNorItsGroup)
{
    // Released with the world's group first, then with the entity, and the
    // other way round; ASan reports any use of a deleted processor.
    Entity* first = entities->Create("first", "Entity");
    Entity* second = entities->Create("second", "Entity");
    system->GetProcessors().SetGroup("World1");
    first->SetFunction("Main");
    system->GetProcessors().SetGroup("World2");
    second->SetFunction("Main");
    system->GetProcessors().SetGroup("");

    system->GetProcessors().ReleaseGroup("World1");
    EXPECT_EQ(system->GetProcessors().GetCount(), 2u);
    first->Update(0.1f); // still runs
    entities->Release(first);
    EXPECT_EQ(system->GetProcessors().GetCount(), 1u);

    entities->Release(second);
    EXPECT_EQ(system->GetProcessors().GetCount(), 1u);
    system->GetProcessors().ReleaseGroup("World2");
    EXPECT_EQ(system->GetProcessors().GetCount(), 0u);

    // Without a group the entity's reference is the only one.
    Entity* third = entities->Create("third", "Entity");
    third->SetFunction("Main");
    entities->Release(third);
    EXPECT_EQ(system->GetProcessors().GetCount(), 0u);
    EXPECT_EQ(log, std::vector<std::string>{"script first"});
}

TEST_F(StateEntityScriptTest, A2DAnd3DEntityOfOneNameEachRunTheirOwnScript)
{
    Entity2DContainer entities2D;
    Entity* solid = entities->Create("door", "Entity");
    Entity2D* flat = entities2D.Create("door", "Entity2D");
    ASSERT_TRUE(solid->SetFunction("Main"));
    ASSERT_TRUE(flat->SetFunction("Main"));
    EXPECT_NE(solid->GetScriptProcessor(), flat->GetScriptProcessor());
    EXPECT_EQ(system->GetProcessors().GetCount(), 2u);
    solid->Update(0.1f);
    flat->Update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"script door", "script door"}));
}

TEST_F(StateEntityScriptTest, ShuttingTheScriptSystemDownFirstLeavesNothingBehind)
{
    // At shutdown the script system may go before the world, deleting the
    // entity's processor with its container. The entity released afterwards
    // must not give the processor back to the container that is gone (ASan
    // reports a use of either), and neither side may leave an object in the
    // registry: only the globals, which outlive both, remain.
    Entity* entity = entities->Create("late", "Entity");
    ASSERT_TRUE(entity->SetFunction("Main"));
    ASSERT_NE(entity->GetScriptProcessor(), nullptr);
    const int32_t handle = entity->GetHandle();

    system.reset();
    EXPECT_EQ(ZelScriptProcessorContainer::GetInstance(), nullptr);
    EXPECT_EQ(registry.GetObject(handle), entity);

    entities.reset();
    EXPECT_EQ(registry.GetObject(handle), nullptr);
    EXPECT_EQ(registry.GetLiveCount(), static_cast<int32_t>(globals.GetCount()));
}

} // namespace
} // namespace velmar
