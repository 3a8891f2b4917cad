// Tests of the entity tree: reference counts and release (through the
// container and without one), refused cycles and re-parenting, reordering,
// and the update order of state entities (children, then the state machine;
// the script's place is tested in StateEntityScriptTest.cpp).
#include "World/Node.h"

#include "Foundation/ResourceManager.h"
#include "World/EntityContainer.h"
#include "World/FSM.h"
#include "World/FSMState.h"
#include "World/StateEntity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmar
{
namespace
{

// A state entity that records its updates and its deletion in shared lists.
class Probe : public StateEntity
{
public:
    // The probe borrows the list and its destructor still writes to it, so the list must outlive
    // the probe. The fixture's log does, provided that a test gives back its nodes before its body
    // ends.
    Probe(const char* probeName, std::vector<std::string>* probeLog)
        : StateEntity(ResourceType::Entity), log(probeLog)
    {
        SetName(probeName);
    }
    // The name is still readable here because the base class parts are destroyed after this body
    // has run.
    ~Probe() override { log->push_back(std::string("delete ") + GetName().GetText()); }

    // The line is logged before the base update runs, so a parent's entry stands ahead of those
    // its children write, and a call is recorded even when the base update does nothing for an
    // inactive entity.
    void Update(float dt) override
    {
        log->push_back(std::string("update ") + GetName().GetText());
        StateEntity::Update(dt);
    }

private:
    std::vector<std::string>* log;
};

class RecordingState : public FSMState
{
public:
    RecordingState(const char* stateName, StateEntity* stateOwner, std::vector<std::string>* stateLog)
        : FSMState(stateName, stateOwner), log(stateLog)
    {
    }
    void Exit(FSMState*) override {}
    // The reverse order of Probe: the base update comes first, then the log line. Tests also read
    // GetTimeInState afterwards, so the call to the base must stay.
    void Update(float dt) override
    {
        FSMState::Update(dt);
        log->push_back(std::string("state ") + GetName().GetText());
    }

private:
    std::vector<std::string>* log;
};

// Joins the child names in list order with no separator, so the order reads as one string such as
// "bca" and a childless node gives "". This is unambiguous while the tests use one-letter names.
std::string Names(const Node& parent)
{
    std::string names;
    for (const Node* child : parent.GetChildren())
        names += child->GetName().GetText();
    return names;
}

class NodeTest : public testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so the list starts empty and a test can
    // compare the whole of it.
    std::vector<std::string> log;

    // The caller owns the one reference a new node starts with and must Release it, either at once
    // after AddChild, leaving the parent as sole holder, or at the end of the test.
    Probe* Make(const char* name) { return new Probe(name, &log); }
};

TEST_F(NodeTest, AChildHeldOnlyByItsParentIsDeletedByRemoveChild)
{
    Probe* parent = Make("p");
    Probe* child = Make("c");
    parent->AddChild(child);
    EXPECT_EQ(child->GetReferenceCount(), 2);
    child->Release(); // the creator's reference
    EXPECT_EQ(child->GetParent(), parent);

    // The parent's reference is the last one by now, so the count falls from 1 to 0 and the
    // deletion happens inside this call. The child pointer must not be used after it.
    parent->RemoveChild(child);
    EXPECT_EQ(log, std::vector<std::string>{"delete c"});
    EXPECT_EQ(parent->GetChildCount(), 0);
    parent->Release();
}

TEST_F(NodeTest, AChildHeldElsewhereSurvivesRemovalWithItsParentCleared)
{
    Probe* parent = Make("p");
    Probe* child = Make("c");
    parent->AddChild(child);
    parent->RemoveChild(child);
    EXPECT_EQ(child->GetReferenceCount(), 1);
    EXPECT_EQ(child->GetParent(), nullptr);

    parent->AddChild(child);
    parent->Release(); // the parent dies, the child lives on
    // Comparing the whole list also shows that c was not deleted: its count went from 2 to 1 when
    // the parent's list let go of it.
    EXPECT_EQ(log, std::vector<std::string>{"delete p"});
    // A parent pointer left in place would dangle from here on, as the parent is already freed.
    EXPECT_EQ(child->GetParent(), nullptr);
    child->Release();
}

TEST_F(NodeTest, RemovingANodeThatIsNoDirectChildChangesNothing)
{
    Probe* root = Make("r");
    Probe* child = Make("c");
    Probe* grandchild = Make("g");
    root->AddChild(child);
    child->AddChild(grandchild);
    // The grandchild is below root but not in root's own list. Dropping a reference here would
    // leave the list of its real parent holding a node with too low a count.
    root->RemoveChild(grandchild);
    root->RemoveChild(nullptr);
    EXPECT_EQ(grandchild->GetParent(), child);
    EXPECT_EQ(grandchild->GetReferenceCount(), 2);
    EXPECT_TRUE(root->HasChild(child));
    EXPECT_FALSE(root->HasChild(grandchild));
    grandchild->Release();
    child->Release();
    root->Release();
    // The creators' references went from the bottom up, so g and c were down to their parents'
    // references when root died. Three entries mean that each node was deleted exactly once.
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(NodeTest, GetChildOutsideTheListGivesNull)
{
    Probe* parent = Make("p");
    Probe* child = Make("c");
    parent->AddChild(child);
    child->Release();
    EXPECT_EQ(parent->GetChild(-1), nullptr);
    EXPECT_EQ(parent->GetChild(1), nullptr);
    EXPECT_EQ(parent->GetChild(0), child);
    parent->Release();
}

TEST_F(NodeTest, AddingANodeUnderItselfOrItsDescendantIsRefused)
{
    Probe* a = Make("a");
    Probe* b = Make("b");
    Probe* c = Make("c");
    a->AddChild(b);
    b->AddChild(c);

    struct Case
    {
        Node* parent;
        Node* child;
    };
    // With the chain a, b, c the pairs cover a node under itself, under its child and under its
    // grandchild. The pair {c, a} needs a walk up through all ancestors, since c's direct parent
    // is b.
    const Case cases[] = {{a, a}, {b, a}, {c, a}, {c, b}, {a, nullptr}};
    for (const Case& test : cases)
    {
        EXPECT_FALSE(test.parent->AddChild(test.child));
        EXPECT_FALSE(test.parent->AddChildFront(test.child));
        EXPECT_FALSE(test.parent->InsertChild(0, test.child));
    }
    // A refusal must come before anything is changed. Had a call detached the child or taken a
    // reference first, the lists or the counts of 1 for a and 2 for b would differ here.
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(Names(*a), "b");
    EXPECT_EQ(Names(*b), "c");
    EXPECT_EQ(Names(*c), "");
    EXPECT_EQ(a->GetReferenceCount(), 1);
    EXPECT_EQ(b->GetReferenceCount(), 2);

    c->Release();
    b->Release();
    a->Release(); // b and c go with a
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(NodeTest, AddingAChildOfAnotherParentMovesItThere)
{
    Probe* first = Make("1");
    Probe* second = Make("2");
    Probe* child = Make("c");
    first->AddChild(child);
    // The move has to drop the old parent's reference as well as take a new one: the count goes
    // from 2 through the change of parent and ends at 2 again.
    second->AddChild(child);

    EXPECT_FALSE(first->HasChild(child));
    EXPECT_TRUE(second->HasChild(child));
    EXPECT_EQ(child->GetParent(), second);
    EXPECT_EQ(child->GetReferenceCount(), 2); // the creator's and the new parent's

    first->Release();
    EXPECT_EQ(log, std::vector<std::string>{"delete 1"});
    child->Release();
    second->Release();
    EXPECT_EQ(log.size(), 3u);
}

// The children are held by the parent alone, with a count of 1. Moving one within the list must
// not let the count touch 0 on the way, or the node would be deleted in the middle of the move.
TEST_F(NodeTest, AddingAChildAgainMovesItWithinItsParent)
{
    Probe* parent = Make("p");
    for (const char* name : {"a", "b", "c"})
    {
        Probe* child = Make(name);
        parent->AddChild(child);
        child->Release();
    }
    Node* a = parent->GetChild(0);
    parent->AddChild(a);
    EXPECT_EQ(Names(*parent), "bca");
    parent->AddChildFront(a);
    EXPECT_EQ(Names(*parent), "abc");
    // The index counts in the list as it stands before the move: in "abc" position 2 is c, so a
    // lands in front of c and gives "bac". Counting after a was taken out would give "bca".
    parent->InsertChild(2, a);
    EXPECT_EQ(Names(*parent), "bac");
    // An index below zero means the front and, in the next call, one past the end means the back:
    // c goes from "bac" to "cba", then from the front to the end again.
    parent->InsertChild(-5, parent->GetChild(2));
    EXPECT_EQ(Names(*parent), "cba");
    parent->InsertChild(99, parent->GetChild(0));
    EXPECT_EQ(Names(*parent), "bac");
    EXPECT_EQ(a->GetReferenceCount(), 1);
    parent->Release();
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(NodeTest, ReorderingWrapsThroughTheEndsOfTheList)
{
    enum class Move
    {
        Up,
        Down,
        Back
    };
    struct Case
    {
        Move move;
        int index;
        const char* expected;
    };
    // Each case starts from "abcd". Moving the first child up carries it to the end and moving the
    // last one down carries it to the front, with the others keeping their order. The indices 4
    // and -1 lie outside the list and change nothing.
    const Case cases[] = {
        {Move::Up, 0, "bcda"},   {Move::Up, 1, "bacd"},   {Move::Up, 3, "abdc"},
        {Move::Down, 0, "bacd"}, {Move::Down, 2, "abdc"}, {Move::Down, 3, "dabc"},
        {Move::Back, 0, "bcda"}, {Move::Back, 3, "abcd"}, {Move::Up, 4, "abcd"},
        {Move::Down, -1, "abcd"},
    };
    for (const Case& test : cases)
    {
        Probe* parent = Make("p");
        for (const char* name : {"a", "b", "c", "d"})
        {
            Probe* child = Make(name);
            parent->AddChild(child);
            child->Release();
        }
        if (test.move == Move::Up)
            parent->MoveChildUp(test.index);
        else if (test.move == Move::Down)
            parent->MoveChildDown(test.index);
        else
            parent->MoveChildToBack(test.index);
        EXPECT_EQ(Names(*parent), test.expected) << static_cast<int>(test.move) << " " << test.index;
        for (const Node* child : parent->GetChildren())
            EXPECT_EQ(child->GetParent(), parent);
        parent->Release();
    }
}

TEST_F(NodeTest, ChildrenUpdateInListOrderBeforeTheStateMachine)
{
    Probe* parent = Make("p");
    for (const char* name : {"a", "b"})
    {
        Probe* child = Make(name);
        parent->AddChild(child);
        child->Release();
    }
    Probe* first = Make("f");
    parent->AddChildFront(first);
    first->Release();
    FSM* machine = new FSM();
    machine->AddState(new RecordingState("Idle", parent, &log));
    // The machine needs a current state before the first update, and GetCurrentState is
    // dereferenced below.
    machine->ChangeState(machine->FindState("Idle"));
    parent->SetStateMachine(machine);

    parent->Update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"update p", "update f", "update a", "update b", "state Idle"}));
    EXPECT_FLOAT_EQ(machine->GetCurrentState()->GetTimeInState(), 0.1f);
    parent->Release();
}

TEST_F(NodeTest, AnInactiveEntityStandsStillAndResumesWhereItWas)
{
    Probe* parent = Make("p");
    Probe* child = Make("c");
    parent->AddChild(child);
    child->Release();
    FSM* machine = new FSM();
    machine->AddState(new RecordingState("Idle", parent, &log));
    machine->ChangeState(machine->FindState("Idle"));
    parent->SetStateMachine(machine);

    parent->Update(0.5f);
    parent->SetActive(false);
    // Clearing the log here leaves just the entries of the update made while inactive.
    log.clear();
    parent->Update(0.5f);
    // The one entry is Probe's own, written before the base update. Neither the child nor the
    // state was reached, and the time in the state stays at 0.5 until the 0.25 after reactivation
    // brings it to 0.75.
    EXPECT_EQ(log, std::vector<std::string>{"update p"});
    EXPECT_FLOAT_EQ(machine->GetCurrentState()->GetTimeInState(), 0.5f);

    parent->SetActive(true);
    parent->Update(0.25f);
    EXPECT_FLOAT_EQ(machine->GetCurrentState()->GetTimeInState(), 0.75f);
    parent->Release();
}

TEST_F(NodeTest, AChildThatDropsItsLastReferenceInItsUpdateFinishesItFirst)
{
    // The child takes itself out of the tree and gives back its creator's
    // reference from inside its own update, as a script may.
    class SelfRemover : public Probe
    {
    public:
        using Probe::Probe;
        void Update(float dt) override
        {
            Probe::Update(dt);
            GetParent()->RemoveChild(this);
            // The count has gone from 2 to 1 with the removal and reaches 0 here unless the
            // updating parent holds a reference of its own during its pass over the children.
            Release();
            // Still a live object here: ASan would report a write to a freed one.
            touchedAfterRelease = true;
        }
        bool touchedAfterRelease = false;
    };
    Probe* parent = Make("p");
    SelfRemover* child = new SelfRemover("c", &log);
    parent->AddChild(child);
    Probe* next = Make("n");
    parent->AddChild(next);
    next->Release();

    parent->Update(0.1f);
    // The deletion has to be the last entry. If c were freed as soon as its own update returned
    // and n updated next, n's line would stand last instead.
    EXPECT_EQ(log.back(), "delete c");
    EXPECT_EQ(parent->GetChildCount(), 1);
    parent->Release();
}

class OwnedNodeTest : public testing::Test
{
protected:
    // Declared before the container so that it is destroyed after it: the entities are registered
    // here by handle while the container deletes them.
    ResourceManager registry;
    EntityContainer entities;
};

TEST_F(OwnedNodeTest, ReleaseOfAnOwnedEntityGoesThroughItsContainer)
{
    Entity* parent = entities.Create("parent", "Entity");
    Entity* child = entities.Create("child", "Entity");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetOwner(), &entities);
    // Read while the child is alive, because the pointer is dead once RemoveChild has dropped the
    // last reference.
    const int32_t handle = child->GetHandle();
    parent->AddChild(child);

    // Release returns the count that is left. Creation gave 1 and AddChild another, so 1 remains,
    // which shows that the container's entry is not itself a counted reference.
    EXPECT_EQ(child->Release(), 1);
    EXPECT_EQ(entities.Get("child"), child);
    parent->RemoveChild(child);
    EXPECT_EQ(entities.Get("child"), nullptr);
    EXPECT_EQ(registry.GetObject(handle), nullptr);
    EXPECT_EQ(entities.GetCount(), 1u);
}

TEST_F(OwnedNodeTest, TheContainerDeletesATreeWhateverTheOrderOfNames)
{
    // "a" is deleted after "z" at shutdown: the child goes first and must
    // leave its parent's list, which the parent then finds empty.
    Entity* parent = entities.Create("a", "Entity");
    Entity* child = entities.Create("z", "Entity");
    Entity* middle = entities.Create("m", "Entity");
    parent->AddChild(middle);
    middle->AddChild(child);
    // The test releases nothing: the tree a, m, z is still linked when the fixture is destroyed,
    // and the container's destructor then does the work being tested.
    EXPECT_EQ(entities.GetCount(), 3u);
}

} // namespace
} // namespace velmar
