// Tests of the stack of named heaps that holds load-scoped objects.
#include "Foundation/NamedHeapObjectManager.h"
#include "Foundation/NamedHeapObjectManagerException.h"
#include "Foundation/Singleton.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace velmar;

namespace
{

// The stored object. It counts its living instances, so the tests can see exactly when the manager
// deletes something.
class Clip
{
public:
    explicit Clip(int clipId) : id(clipId) { ++alive; }
    virtual ~Clip() { --alive; }

    // Shared by all tests in the process, which is why the fixture resets it before each one.
    static inline int alive = 0;
    int id;
    // Gives each clip an allocation of its own, so a skipped destructor would leak memory as well
    // as leave the count too high.
    std::vector<int> frames = std::vector<int>(32, 0);
};

// A concrete manager that records what each pop notification saw, combined with the singleton base
// the way a class in the program would use it.
class ClipManager : public NamedHeapObjectManager<Clip>, public Singleton<ClipManager>
{
public:
    std::vector<std::vector<int>> popped; // ids seen by each pop notification

protected:
    // Called before the heap's objects are deleted, so the entries may still be read. The ids
    // follow the heap's iteration order, which is by name and not by insertion.
    void OnPopHeap(const Heap& heap) override
    {
        std::vector<int> ids;
        for (const auto& entry : heap)
        {
            ids.push_back(entry.second->id); // still alive here
        }
        popped.push_back(ids);
    }
};

// The code a call throws, or -1.
template <class Call>
int ThrownCode(Call call)
{
    // Only the manager's own code type is caught; another exception passes through and fails the
    // calling test. The -1 works as "nothing thrown" as long as no code has that value.
    try
    {
        call();
    }
    catch (NamedHeapObjectManagerException::type code)
    {
        return code;
    }
    return -1;
}

class NamedHeapObjectManagerTest : public testing::Test
{
protected:
    void SetUp() override { Clip::alive = 0; }
    // The manager has to go first, since its destructor deletes the remaining clips. Resetting
    // again after a test has already done so is harmless.
    void TearDown() override
    {
        clips.reset();
        EXPECT_EQ(Clip::alive, 0);
    }

    // Ownership moves to the manager. The returned pointer is only for comparing and reading, and
    // it dangles once its heap is popped.
    Clip* Add(const char* name, int id) { return clips->Add(name, std::make_unique<Clip>(id)); }

    std::unique_ptr<ClipManager> clips = std::make_unique<ClipManager>();
};

TEST_F(NamedHeapObjectManagerTest, IsTheSingletonOfItsClass)
{
    EXPECT_EQ(ClipManager::GetInstance(), clips.get());
    clips.reset();
    EXPECT_EQ(ClipManager::GetInstance(), nullptr);
}

TEST_F(NamedHeapObjectManagerTest, GetSearchesFromTheBottomHeapUp)
{
    clips->PushHeap();
    Clip* older = Add("Wave", 1);
    clips->PushHeap();
    Clip* newer = Add("Wave", 2); // the same name is free in a new heap
    Clip* only = Add("Nod", 3);

    // The older heap wins, so a newer object with the same name stays hidden from lookups by name.
    EXPECT_EQ(clips->Get("Wave"), older);
    EXPECT_EQ(clips->Get("Nod"), only);
    // Lookups by pointer look for the object itself, so they find the clip that its name does not
    // reach.
    EXPECT_TRUE(clips->Contains(newer));
    EXPECT_TRUE(clips->Validate(newer));

    clips->PopHeap();
    EXPECT_EQ(clips->Get("Wave"), older);
    EXPECT_EQ(ThrownCode([&] { clips->Get("Nod"); }), NamedHeapObjectManagerException::ObjectNotFound);
}

TEST_F(NamedHeapObjectManagerTest, MissesAndDuplicatesThrowTheirCodes)
{
    // Never added to the manager, so it has to be reported as unknown. It is a local and is gone
    // before TearDown counts.
    Clip outsider(9);
    clips->PushHeap();
    Add("Wave", 1);
    clips->PushHeap();
    Add("Nod", 2);

    struct Case
    {
        const char* what;
        std::function<void()> call;
        int code;
    };
    // "Wave" sits in the lower heap and "Nod" in the top one. Get searches both, while
    // CheckNameFree looks at the top heap alone, so "Wave" still counts as free.
    const Case cases[] = {
        {"get of an unknown name", [&] { clips->Get("Bow"); }, NamedHeapObjectManagerException::ObjectNotFound},
        {"get is case-sensitive", [&] { clips->Get("wave"); }, NamedHeapObjectManagerException::ObjectNotFound},
        {"validate of an outsider", [&] { clips->Validate(&outsider); }, NamedHeapObjectManagerException::ObjectNotFound},
        {"validate of null", [&] { clips->Validate(nullptr); }, NamedHeapObjectManagerException::ObjectNotFound},
        {"name taken in the top heap", [&] { clips->CheckNameFree("Nod"); }, NamedHeapObjectManagerException::NameAlreadyUsed},
        {"name taken only below", [&] { clips->CheckNameFree("Wave"); }, -1},
        {"free name", [&] { clips->CheckNameFree("Bow"); }, -1},
    };
    for (const Case& test : cases)
    {
        EXPECT_EQ(ThrownCode(test.call), test.code) << test.what;
    }
    EXPECT_FALSE(clips->Contains(&outsider));
}

TEST_F(NamedHeapObjectManagerTest, AddingATakenNameThrowsAndDeletesTheNewObject)
{
    clips->PushHeap();
    Clip* first = Add("Wave", 1);
    EXPECT_EQ(ThrownCode([&] { Add("Wave", 2); }), NamedHeapObjectManagerException::NameAlreadyUsed);
    // Two clips were created, so a count of 1 shows that the refused one was deleted and not
    // leaked.
    EXPECT_EQ(Clip::alive, 1);
    EXPECT_EQ(clips->Get("Wave"), first);
}

TEST_F(NamedHeapObjectManagerTest, PopHeapTellsTheManagerThenDeletesTheTopHeapsObjects)
{
    clips->PushHeap();
    Add("Wave", 1);
    clips->PushHeap();
    Add("Nod", 2);
    Add("Bow", 3);
    ASSERT_EQ(Clip::alive, 3);

    clips->PopHeap();
    ASSERT_EQ(clips->popped.size(), 1u);
    // The clips were added with ids 2 and 3.
    EXPECT_EQ(clips->popped[0], (std::vector<int>{3, 2})); // name order: Bow, Nod
    EXPECT_EQ(Clip::alive, 1);
    EXPECT_EQ(clips->GetHeapCount(), 1u);

    clips->PopHeap();
    clips->PopHeap(); // nothing left: no effect
    EXPECT_EQ(clips->GetHeapCount(), 0u);
    // The third pop found no heap, so it sent no notification either.
    EXPECT_EQ(clips->popped.size(), 2u);
    EXPECT_EQ(Clip::alive, 0);
}

TEST_F(NamedHeapObjectManagerTest, AddingWithNoHeapOpensOneAndEmptyLookupsThrow)
{
    EXPECT_EQ(ThrownCode([&] { clips->Get("Wave"); }), NamedHeapObjectManagerException::ObjectNotFound);
    // Without a heap there is nothing to collide with, so the check passes, while a lookup in the
    // same state throws.
    EXPECT_EQ(ThrownCode([&] { clips->CheckNameFree("Wave"); }), -1);
    Clip* clip = Add("Wave", 1);
    EXPECT_EQ(clips->GetHeapCount(), 1u);
    EXPECT_EQ(clips->Get("Wave"), clip);
}

TEST_F(NamedHeapObjectManagerTest, DestroyingTheManagerDeletesEveryHeap)
{
    clips->PushHeap();
    Add("Wave", 1);
    clips->PushHeap();
    Add("Nod", 2);
    // No heap is popped beforehand: destruction alone has to release both levels.
    clips.reset();
    EXPECT_EQ(Clip::alive, 0);
}

} // namespace
