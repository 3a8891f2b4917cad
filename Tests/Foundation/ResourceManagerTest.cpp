// Tests of the handle registry and of the exception message tables.
#include "Foundation/ExceptionMessages.h"
#include "Foundation/NamedHeapObjectManagerException.h"
#include "Foundation/Resource.h"
#include "Foundation/ResourceManager.h"
#include "Foundation/ResourceManagerException.h"
#include "Foundation/ZelScriptProcessorException.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace velmar;

namespace
{

// Checks handle allocation, lookup and release in the registry, and the texts that three exception
// classes and the shared table give for their codes. Each fixture test starts with an empty
// registry and four minimal resources, registers them by pointer, and compares handles, lookups
// and the live count. The registry is also a process-wide singleton whose lifetime bounds what
// GetInstance() returns, so one test builds its own without the fixture. The message test is a
// table of rows that a helper routes to the right message function.
class Thing : public Resource
{
public:
    explicit Thing(ResourceType type = ResourceType::Sound) : Resource(type) {}
};

// The kind loops try codes 0 to 30, so a kind with a higher code is not tried until this count
// grows.
constexpr int KindCount = 31;

ResourceType Kind(int code)
{
    return static_cast<ResourceType>(code);
}

class ResourceManagerTest : public testing::Test
{
protected:
    ResourceManager registry;
    // Building these takes no handle, since the first Register in a test still returns 1. They are
    // destroyed before the registry, in reverse order of declaration.
    Thing a, b, c, d;
};

TEST(ResourceManagerLifetime, IsTheSingletonExactlyWhileItLives)
{
    // Holds because gtest destroys each fixture, and its registry with it, at the end of its test.
    ASSERT_EQ(ResourceManager::GetInstance(), nullptr);
    {
        ResourceManager registry;
        EXPECT_EQ(ResourceManager::GetInstance(), &registry);
    }
    // The registry died at the brace above, so a pointer still held here would dangle.
    EXPECT_EQ(ResourceManager::GetInstance(), nullptr);
}

TEST_F(ResourceManagerTest, HandsOutHandlesInOrderAndReusesTheSmallestFreedFirst)
{
    EXPECT_EQ(registry.Register(ResourceType::Sound, &a), 1);
    EXPECT_EQ(registry.Register(ResourceType::Sound, &b), 2);
    EXPECT_EQ(registry.Register(ResourceType::Sound, &c), 3);
    EXPECT_EQ(registry.GetLiveCount(), 3);

    // Handle 2 is now the only gap, so d gets 2 and not 4.
    registry.Unregister(2);
    EXPECT_EQ(registry.Register(ResourceType::Sound, &d), 2);

    // Freed as 3, 1, 2 so that neither last-freed-first (2, 1, 3) nor first-freed-first (3, 1, 2)
    // gives the expected 1, 2, 3.
    registry.Unregister(3);
    registry.Unregister(1);
    registry.Unregister(2);
    EXPECT_EQ(registry.GetLiveCount(), 0);
    EXPECT_EQ(registry.Register(ResourceType::Sound, &a), 1);
    EXPECT_EQ(registry.Register(ResourceType::Sound, &b), 2);
    EXPECT_EQ(registry.Register(ResourceType::Sound, &c), 3);
    // With the gaps used up, numbering goes on one past the highest handle so far.
    EXPECT_EQ(registry.Register(ResourceType::Sound, &d), 4);
}

TEST_F(ResourceManagerTest, LooksUpOnlyTheLiveObjectOfTheExpectedKind)
{
    const int32_t handle = registry.Register(ResourceType::Texture, &a);
    for (int code = 0; code < KindCount; ++code)
    {
        Thing* found = registry.Get<Thing>(handle, Kind(code));
        EXPECT_EQ(found, code == static_cast<int>(ResourceType::Texture) ? &a : nullptr)
            << "kind " << code;
    }
    EXPECT_EQ(registry.GetObject(handle), &a);
}

TEST_F(ResourceManagerTest, AFreedHandleYieldsNullForEveryKind)
{
    const int32_t handle = registry.Register(ResourceType::Texture, &a);
    // A second object stays live, so the table is not empty when the freed handle is looked up.
    registry.Register(ResourceType::Font, &b);
    registry.Unregister(handle);
    for (int code = 0; code < KindCount; ++code)
    {
        EXPECT_EQ(registry.Get<Thing>(handle, Kind(code)), nullptr) << "kind " << code;
    }
    EXPECT_EQ(registry.GetObject(handle), nullptr);
}

TEST_F(ResourceManagerTest, HandlesOutsideTheTableYieldNull)
{
    registry.Register(ResourceType::Font, &a);
    // Only handle 1 is in use: 2 is the first past the end, 0 and -1 lie just below the range, and
    // INT32_MIN is the extreme where subtracting one would overflow.
    for (int32_t handle : {0, -1, 2, 1000, INT32_MIN})
    {
        EXPECT_EQ(registry.Get<Thing>(handle, ResourceType::Font), nullptr) << handle;
        EXPECT_EQ(registry.GetObject(handle), nullptr) << handle;
    }
}

TEST_F(ResourceManagerTest, TheThrowingLookupNamesABadHandleAndAWrongKindApart)
{
    const int32_t live = registry.Register(ResourceType::Model, &a);
    const int32_t freed = registry.Register(ResourceType::Model, &b);
    registry.Unregister(freed);

    struct Case
    {
        int32_t handle;
        ResourceType expected;
        int thrown; // -1: no throw
    };
    // A freed handle counts as a bad handle, not a wrong kind. Asking for FreeSlot with it must
    // not pass as a match either.
    const Case cases[] = {
        {live, ResourceType::Model, -1},
        {live, ResourceType::Texture, ResourceManagerException::IncorrectType},
        {0, ResourceType::Model, ResourceManagerException::InvalidResourceId},
        {99, ResourceType::Model, ResourceManagerException::InvalidResourceId},
        {freed, ResourceType::Model, ResourceManagerException::InvalidResourceId},
        {freed, ResourceType::FreeSlot, ResourceManagerException::InvalidResourceId},
    };
    for (const Case& test : cases)
    {
        int thrown = -1;
        Thing* found = nullptr;
        try
        {
            found = registry.GetOrThrow<Thing>(test.handle, test.expected);
        }
        catch (ResourceManagerException::type code)
        {
            // GetOrThrow throws the enum value itself, so the handler catches that type and not a
            // class derived from std::exception.
            thrown = code;
        }
        EXPECT_EQ(thrown, test.thrown) << "handle " << test.handle;
        // When the lookup throws, the assignment does not take place and found keeps its null.
        EXPECT_EQ(found, test.thrown == -1 ? &a : nullptr) << "handle " << test.handle;
    }
}

TEST_F(ResourceManagerTest, UnregisteringAHandleNotInUseChangesNothing)
{
    const int32_t first = registry.Register(ResourceType::Sound, &a);
    registry.Register(ResourceType::Sound, &b);
    registry.Unregister(first);
    registry.Unregister(first); // twice: must not count the object out twice
    // Never handed out: freeing these would put 0 or a negative number into
    // circulation as a handle.
    registry.Unregister(0);
    registry.Unregister(-5);
    registry.Unregister(77);
    EXPECT_EQ(registry.GetLiveCount(), 1);

    // Had the second Unregister put handle 1 back twice, d would receive 1 as well instead of 3.
    EXPECT_EQ(registry.Register(ResourceType::Sound, &c), first);
    EXPECT_EQ(registry.Register(ResourceType::Sound, &d), 3);
    EXPECT_EQ(registry.GetLiveCount(), 3);
    EXPECT_EQ(registry.Get<Thing>(2, ResourceType::Sound), &b);
}

TEST_F(ResourceManagerTest, AHandleAllocatedAloneCanBeGivenBack)
{
    // No object is attached yet, but the handle must still return to circulation, with the count
    // ending at 0 and not below.
    const int32_t handle = registry.AllocateHandle();
    EXPECT_EQ(handle, 1);
    registry.Unregister(handle);
    EXPECT_EQ(registry.GetLiveCount(), 0);
    EXPECT_EQ(registry.Register(ResourceType::Sound, &a), 1);
}

struct MessageCase
{
    const char* table;
    int code;
    const char* text;
};

// Matches the table name against three known ones and casts the code to that class's enum. Any
// other name, such as "Shared", falls through to the shared table, so a new table needs a branch
// here.
const char* MessageOf(const MessageCase& test)
{
    if (std::strcmp(test.table, "ResourceManager") == 0)
    {
        return ResourceManagerException::GetMessage(
            static_cast<ResourceManagerException::type>(test.code));
    }
    if (std::strcmp(test.table, "NamedHeap") == 0)
    {
        return NamedHeapObjectManagerException::GetMessage(
            static_cast<NamedHeapObjectManagerException::type>(test.code));
    }
    if (std::strcmp(test.table, "ScriptProcessor") == 0)
    {
        return ZelScriptProcessorException::GetMessage(
            static_cast<ZelScriptProcessorException::type>(test.code));
    }
    return GetSharedExceptionMessage(test.code);
}

TEST(ExceptionMessages, EachCodeReadsItsTextAndUnknownCodesStayInsideTheTables)
{
    // Code 2 lies just past the end of the two-text tables and -1 just before the start, where an
    // unchecked index would read outside them.
    const MessageCase cases[] = {
        {"ResourceManager", 0, "Invalid resource ID"},
        {"ResourceManager", 1, "Resource is not of the correct type"},
        {"ResourceManager", 2, "An unknown error has occurred"},
        {"NamedHeap", 0, "Unable to find object"},
        {"NamedHeap", 1, "An object of this name has already been created"},
        {"NamedHeap", 2, "An unknown error has occurred"},
        {"NamedHeap", -1, "An unknown error has occurred"},
        {"ScriptProcessor", 0, "Variable is not a numeric type"},
        {"ScriptProcessor", 1, "Variable is not a string type"},
        {"ScriptProcessor", 2, "An unknown error has occurred"},
        {"Shared", 0, "Unable to find object"},
        {"Shared", 3, "Variable is not a string type"},
        {"Shared", SharedMessageVertexAnimationBase, "Vertex buffer is incompatible with animation"},
        {"Shared", 5, "An unknown error has occurred"},
    };
    for (const MessageCase& test : cases)
    {
        EXPECT_STREQ(MessageOf(test), test.text) << test.table << " " << test.code;
    }
}

} // namespace
