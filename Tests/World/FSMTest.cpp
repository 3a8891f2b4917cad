// Tests of the state machine: the calls each change makes on the states on
// both sides of it, the stack, and misuse that is refused.
#include "World/FSM.h"

#include "World/FSMState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmar
{
namespace
{

// States that write their Enter, Exit, Suspend and Resume calls into a shared log are driven
// through a machine, and the log is compared with the expected order. This function turns a
// missing neighbour into the word null, so an empty stack shows up in the log and in the checks of
// the current state. The machine owns a state once AddState has accepted it, until RemoveState
// hands it back; a refused state stays with the caller. Updates are not logged and are checked
// through the time each state has counted.
std::string NameOf(const FSMState* state)
{
    return state != nullptr ? state->GetName().GetText() : "null";
}

// Logs every call as "Name.Call(other)".
class LoggingState : public FSMState
{
public:
    LoggingState(const char* stateName, std::vector<std::string>* stateLog, bool* deleted = nullptr)
        : FSMState(stateName, nullptr), log(stateLog), deletedFlag(deleted)
    {
    }
    ~LoggingState() override
    {
        // The flag belongs to the test and must outlive the state. It is null for states whose
        // deletion no test watches.
        if (deletedFlag != nullptr)
            *deletedFlag = true;
    }

    void Enter(FSMState* previous) override
    {
        // The base call counts the entry and restarts the time, which the test of counts and times
        // depends on.
        FSMState::Enter(previous);
        Record("Enter", previous);
    }
    void Exit(FSMState* next) override { Record("Exit", next); }
    void Suspend(FSMState* next) override { Record("Suspend", next); }
    void Resume(FSMState* previous) override { Record("Resume", previous); }

private:
    void Record(const char* call, const FSMState* other)
    {
        // Entering B from A is written as B.Enter(A).
        log->push_back(std::string(GetName().GetText()) + "." + call + "(" + NameOf(other) + ")");
    }

    // Borrowed from the test. The destructor must not write to it, because in the table test the
    // log is destroyed before the machine that owns the states.
    std::vector<std::string>* log;
    bool* deletedFlag;
};

class FSMTest : public testing::Test
{
protected:
    std::vector<std::string> log;
    FSM machine;
    // Both pointers are borrowed: the machine owns the states, so the fixture never deletes them.
    FSMState* a = nullptr;
    FSMState* b = nullptr;

    void SetUp() override
    {
        a = new LoggingState("A", &log);
        b = new LoggingState("B", &log);
        machine.AddState(a);
        machine.AddState(b);
    }
};

TEST_F(FSMTest, EachChangeCallsTheStatesOnBothSidesInOrder)
{
    enum class Op
    {
        Change,
        Push,
        Pop,
        Reset,
        Clear
    };
    struct Step
    {
        Op op;
        // Names the target of a Change or a Push, and is null for the other operations, which do
        // not read it.
        const char* state;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> expected;
        const char* current;
    };
    // In the last row the stack goes from A to A, B, then to A, A when the change replaces B, and
    // back to A after the pop. One state can thus be on the stack twice, which is why A gets both
    // the Exit and the Resume of that pop, each naming A as the other side.
    const Case cases[] = {
        {"change on an empty stack enters only", {{Op::Change, "A"}}, {"A.Enter(null)"}, "A"},
        {"change exits the old state first",
         {{Op::Change, "A"}, {Op::Change, "B"}},
         {"A.Enter(null)", "A.Exit(B)", "B.Enter(A)"},
         "B"},
        {"change to the current state exits and enters it",
         {{Op::Change, "A"}, {Op::Change, "A"}},
         {"A.Enter(null)", "A.Exit(A)", "A.Enter(A)"},
         "A"},
        {"push suspends, pop exits and resumes",
         {{Op::Push, "A"}, {Op::Push, "B"}, {Op::Pop, nullptr}},
         {"A.Enter(null)", "A.Suspend(B)", "B.Enter(A)", "B.Exit(A)", "A.Resume(B)"},
         "A"},
        {"popping the last state exits it with null",
         {{Op::Push, "A"}, {Op::Pop, nullptr}},
         {"A.Enter(null)", "A.Exit(null)"},
         "null"},
        {"reset exits and enters the current state",
         {{Op::Change, "B"}, {Op::Reset, nullptr}},
         {"B.Enter(null)", "B.Exit(B)", "B.Enter(B)"},
         "B"},
        {"clear calls no state",
         {{Op::Change, "A"}, {Op::Clear, nullptr}, {Op::Change, "B"}},
         {"A.Enter(null)", "B.Enter(null)"},
         "B"},
        {"change replaces only the top of the stack",
         {{Op::Push, "A"}, {Op::Push, "B"}, {Op::Change, "A"}, {Op::Pop, nullptr}},
         {"A.Enter(null)", "A.Suspend(B)", "B.Enter(A)", "B.Exit(A)", "A.Enter(B)", "A.Exit(A)", "A.Resume(A)"},
         "A"},
    };
    for (const Case& test : cases)
    {
        // A new machine and log for each row keep the stack and calls of one row out of the next.
        FSM fsm;
        std::vector<std::string> calls;
        fsm.AddState(new LoggingState("A", &calls));
        fsm.AddState(new LoggingState("B", &calls));
        for (const Step& step : test.steps)
        {
            switch (step.op)
            {
            case Op::Change:
                // A change takes a state pointer while a push takes a name, so only the change
                // needs the lookup.
                fsm.ChangeState(fsm.FindState(step.state));
                break;
            case Op::Push:
                fsm.PushState(step.state);
                break;
            case Op::Pop:
                fsm.PopState();
                break;
            case Op::Reset:
                fsm.Reset();
                break;
            case Op::Clear:
                fsm.Clear();
                break;
            }
        }
        EXPECT_EQ(calls, test.expected) << test.name;
        EXPECT_EQ(NameOf(fsm.GetCurrentState()), test.current) << test.name;
    }
}

TEST_F(FSMTest, EnterCountsAndRestartsTheTimeButResumeKeepsIt)
{
    machine.ChangeState(a);
    machine.Update(0.5f);
    EXPECT_FLOAT_EQ(a->GetTimeInState(), 0.5f);
    machine.PushState("B");
    machine.Update(0.25f);
    EXPECT_FLOAT_EQ(b->GetTimeInState(), 0.25f);
    // Only the state on top is given time, so A stands still at 0.5 while B runs.
    EXPECT_FLOAT_EQ(a->GetTimeInState(), 0.5f);
    machine.PopState();
    EXPECT_FLOAT_EQ(a->GetTimeInState(), 0.5f);
    EXPECT_EQ(a->GetEnterCount(), 1);

    machine.Reset();
    // A reset goes through Enter, unlike the resume above, so the count rises to 2 and the time
    // starts again from zero.
    EXPECT_EQ(a->GetEnterCount(), 2);
    EXPECT_FLOAT_EQ(a->GetTimeInState(), 0.0f);
}

TEST_F(FSMTest, UpdateWithAnEmptyStackDoesNothing)
{
    machine.Update(1.0f);
    EXPECT_EQ(machine.GetCurrentState(), nullptr);
    // A is registered but not on the stack, and that alone gives it no time.
    EXPECT_FLOAT_EQ(a->GetTimeInState(), 0.0f);
    EXPECT_TRUE(log.empty());
}

TEST_F(FSMTest, MisuseIsRefusedAndChangesNothing)
{
    EXPECT_EQ(machine.FindState("Missing"), nullptr);
    EXPECT_FALSE(machine.PushState("Missing"));
    EXPECT_FALSE(machine.PopState());
    EXPECT_FALSE(machine.ChangeState(nullptr));
    // Reset has no result to test here, so the stack depth below shows that it did nothing on an
    // empty stack.
    machine.Reset();
    EXPECT_EQ(machine.GetStackDepth(), 0u);

    machine.ChangeState(a);
    // The second half repeats the misuse with a state active. If a refused change left A before
    // noticing the null, the log below would hold an Exit.
    EXPECT_FALSE(machine.ChangeState(nullptr));
    EXPECT_FALSE(machine.PushState("Missing"));
    EXPECT_EQ(machine.GetCurrentState(), a);
    EXPECT_EQ(log, std::vector<std::string>{"A.Enter(null)"});
}

TEST_F(FSMTest, ADuplicateNameStaysTheCallersAndTheMachineDeletesOnlyItsOwn)
{
    bool duplicateDeleted = false;
    bool removedDeleted = false;
    LoggingState* duplicate = new LoggingState("A", &log, &duplicateDeleted);
    EXPECT_FALSE(machine.AddState(duplicate));
    EXPECT_EQ(machine.FindState("A"), a);

    LoggingState* extra = new LoggingState("C", &log, &removedDeleted);
    EXPECT_TRUE(machine.AddState(extra));
    // The result is the number of states removed, so the same name gives 1 and then 0.
    EXPECT_EQ(machine.RemoveState("C"), 1);
    EXPECT_EQ(machine.RemoveState("C"), 0);
    EXPECT_EQ(machine.FindState("C"), nullptr);

    {
        // A second, empty machine is built and destroyed here; neither of the states the test
        // holds may go with it.
        FSM other;
    }
    EXPECT_FALSE(duplicateDeleted);
    EXPECT_FALSE(removedDeleted);
    // The refused state and the removed one both belong to the test now, so it has to delete them
    // itself.
    delete duplicate;
    delete extra;
}

TEST_F(FSMTest, AStateMayChangeTheMachineFromItsOwnUpdate)
{
    class Hopper : public FSMState
    {
    public:
        Hopper(FSM* stateMachine, std::vector<std::string>* stateLog)
            : FSMState("Hop", nullptr), fsm(stateMachine), log(stateLog)
        {
        }
        void Exit(FSMState*) override { log->push_back("Hop.Exit"); }
        void Update(float dt) override
        {
            FSMState::Update(dt);
            // The change happens at once, inside the machine's own Update call. Exit and Enter
            // have both run when it returns, and this method then goes on in a state that is no
            // longer current, so the object must still exist.
            fsm->ChangeState(fsm->FindState("A"));
            log->push_back("Hop.Update goes on");
        }

    private:
        FSM* fsm;
        std::vector<std::string>* log;
    };
    machine.AddState(new Hopper(&machine, &log));
    machine.ChangeState(machine.FindState("Hop"));
    machine.Update(0.1f);
    // The last entry comes after A.Enter, which proves that the change is not put off until the
    // update has ended.
    EXPECT_EQ(log, (std::vector<std::string>{"Hop.Exit", "A.Enter(Hop)", "Hop.Update goes on"}));
    EXPECT_EQ(machine.GetCurrentState(), a);
}

} // namespace
} // namespace velmar
