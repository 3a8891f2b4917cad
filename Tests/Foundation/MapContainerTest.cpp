// Tests of the named, reference-counted resource containers.
#include "Foundation/MapContainer.h"
#include "Foundation/MapContainer_DefaultCreate.h"
#include "Foundation/Resource.h"
#include "Foundation/ResourceManager.h"
#include "Foundation/Singleton.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

using namespace velmar;

namespace
{

// Holds heap memory of its own, so a container that deleted it through the
// wrong destructor would leak and LeakSanitizer would say so.
class Bell : public Resource
{
public:
    Bell() : Resource(ResourceType::Sound), samples(64, 1.0f) { ++alive; }
    ~Bell() override { --alive; }

    // Counts Bells and objects of derived classes across the whole process. It outlasts a single
    // test, so each test that checks it needs it back at 0 first.
    static inline int alive = 0;

    std::vector<float> samples;
};

class BellContainer : public MapContainer_DefaultCreate<Bell>, public Singleton<BellContainer>
{
public:
    ~BellContainer() override = default;
};

class MapContainerTest : public testing::Test
{
protected:
    void SetUp() override { Bell::alive = 0; }
    // Destroys the container before counting, while the registry still exists, so every test in
    // this fixture also checks for leaks. A test that has already reset the pointer loses nothing:
    // a second reset does nothing.
    void TearDown() override
    {
        bells.reset();
        EXPECT_EQ(Bell::alive, 0);
    }

    Bell* Make(const char* name)
    {
        Bell* bell = bells->Create(name, "");
        // An ASSERT can't be used in a function that returns a value, so after a failure the
        // caller still receives the null.
        EXPECT_NE(bell, nullptr) << name;
        return bell;
    }

    // Members are destroyed in reverse order, so standing before bells keeps the registry alive
    // until the container has deleted its objects.
    ResourceManager registry; // the engine makes it before every container
    std::unique_ptr<BellContainer> bells = std::make_unique<BellContainer>();
};

TEST_F(MapContainerTest, AnEngineContainerIsAlsoTheSingletonOfItsClass)
{
    EXPECT_EQ(BellContainer::GetInstance(), bells.get());
    bells.reset();
    EXPECT_EQ(BellContainer::GetInstance(), nullptr);
}

TEST_F(MapContainerTest, CreateHoldsANamedRegisteredObjectWithOneReference)
{
    Bell* bell = Make("Chime");
    EXPECT_STREQ(bell->GetName().GetText(), "Chime");
    EXPECT_EQ(bell->GetReferenceCount(), 1);
    EXPECT_EQ(bell->GetGroup(), nullptr);
    // Handles start at 1; 0 stands for an object that has none.
    EXPECT_EQ(bell->GetHandle(), 1);
    EXPECT_EQ(registry.Get<Bell>(bell->GetHandle(), ResourceType::Sound), bell);
    EXPECT_TRUE(bells->Exists("Chime"));
    EXPECT_FALSE(bells->Exists("chime")); // names are case-sensitive
    EXPECT_EQ(bells->Get("Chime"), bell);
    EXPECT_EQ(bells->Get("Gong"), nullptr);
    // Acquire only finds: an unknown name gives null and creates nothing.
    EXPECT_EQ(bells->Acquire("Gong"), nullptr);
    EXPECT_EQ(bells->GetCreatedCount(), 1);
}

TEST_F(MapContainerTest, CreateWithATakenNameRefusesAndKeepsTheHeldObject)
{
    Bell* first = Make("Chime");
    // The refusal does not hand out the held object or add a reference, so the caller has nothing
    // to release. The counts below would show a second Bell that was made and then thrown away, at
    // least in the created count.
    EXPECT_EQ(bells->Create("Chime", ""), nullptr);
    EXPECT_EQ(bells->Get("Chime"), first);
    EXPECT_EQ(first->GetReferenceCount(), 1);
    EXPECT_EQ(Bell::alive, 1);
    EXPECT_EQ(registry.GetLiveCount(), 1);
    EXPECT_EQ(bells->GetCreatedCount(), 1);
}

TEST_F(MapContainerTest, ReleasingACountOfTwoLeavesItAliveWithItsHandle)
{
    Bell* bell = Make("Chime");
    // Copied now because bell can't be read once the last release has deleted it, while the old
    // handle must still be tried against the registry.
    const int32_t handle = bell->GetHandle();
    ASSERT_EQ(bells->Acquire("Chime"), bell);
    // Release returns the references that remain: Create gave one and Acquire a second, so the
    // results are 1 and then 0, and only the 0 deletes.
    EXPECT_EQ(bells->Release(bell), 1);
    EXPECT_EQ(bells->Get("Chime"), bell);
    EXPECT_EQ(registry.Get<Bell>(handle, ResourceType::Sound), bell);

    EXPECT_EQ(bells->Release(bell), 0);
    EXPECT_EQ(Bell::alive, 0);
    EXPECT_FALSE(bells->Exists("Chime"));
    EXPECT_EQ(registry.Get<Bell>(handle, ResourceType::Sound), nullptr);
    EXPECT_EQ(registry.GetLiveCount(), 0);
}

TEST_F(MapContainerTest, ReleasingNullOrAnObjectHeldElsewhereChangesNothing)
{
    Bell* mine = Make("Chime");
    // All three objects are named "Chime", so Release must recognise the object itself and not its
    // name. This container and the loose Bell are locals, gone before TearDown counts the living.
    MapContainer_DefaultCreate<Bell> others;
    Bell* theirs = others.Create("Chime", ""); // same name, other owner
    Bell loose;                                // no owner at all
    loose.SetName("Chime");

    EXPECT_EQ(bells->Release(nullptr), -1);
    EXPECT_EQ(bells->Release(theirs), -1);
    EXPECT_EQ(bells->Release(&loose), -1);
    EXPECT_EQ(bells->Get("Chime"), mine);
    EXPECT_EQ(mine->GetReferenceCount(), 1);
    EXPECT_EQ(theirs->GetReferenceCount(), 1);
    EXPECT_EQ(loose.GetReferenceCount(), 1);
    EXPECT_EQ(others.Get("Chime"), theirs);
}

TEST_F(MapContainerTest, ARenamedObjectIsStillReleasedAsItself)
{
    Bell* bell = Make("Chime");
    bell->SetName("Renamed");
    // The container was given the name "Chime" and the object now says "Renamed"; release must
    // work although the two differ.
    EXPECT_EQ(bells->Release(bell), 0);
    EXPECT_EQ(bells->GetCount(), 0u);
}

TEST_F(MapContainerTest, ReleaseGroupGivesBackOneReferenceOfEachMember)
{
    // The group set here applies to the objects created after it, and an empty name returns to no
    // group at all, which GetGroup reports as null.
    bells->SetGroup("Harbour");
    Bell* once = Make("Buoy");
    Bell* twice = Make("Lighthouse");
    bells->SetGroup("Harbourside"); // a longer name with the same start is another group
    Bell* neighbour = Make("Pier");
    bells->SetGroup("");
    Bell* global = Make("Town");
    ASSERT_EQ(bells->Acquire("Lighthouse"), twice);

    EXPECT_STREQ(once->GetGroup()->GetText(), "Harbour");
    // Compares the pointers, not the text.
    EXPECT_EQ(once->GetGroup(), twice->GetGroup()); // one shared copy of the name
    EXPECT_EQ(global->GetGroup(), nullptr);

    // Buoy falls from 1 to 0 and is deleted, Lighthouse falls from 2 to 1 and stays, so three of
    // the four Bells live on. Pier shows that group names are compared whole, not by their start.
    bells->ReleaseGroup("Harbour");
    EXPECT_FALSE(bells->Exists("Buoy"));
    ASSERT_EQ(bells->Get("Lighthouse"), twice);
    EXPECT_EQ(twice->GetReferenceCount(), 1);
    EXPECT_EQ(neighbour->GetReferenceCount(), 1);
    EXPECT_EQ(global->GetReferenceCount(), 1);
    EXPECT_EQ(Bell::alive, 3);

    // Only one reference per call: a second call takes the last one.
    bells->ReleaseGroup("Harbour");
    EXPECT_FALSE(bells->Exists("Lighthouse"));
    EXPECT_EQ(Bell::alive, 2);
}

TEST_F(MapContainerTest, UniqueSuffixCountsCreationsNotLiveObjects)
{
    EXPECT_STREQ(bells->GetUniqueSuffix().GetText(), "_0");
    bells->Release(Make("A"));
    Make("B");
    bells->Release(Make("C"));
    // Three were created and only B is alive. A suffix based on live objects would be "_1" here
    // and could repeat one handed out earlier.
    EXPECT_STREQ(bells->GetUniqueSuffix().GetText(), "_3");
    bells->Release(bells->Get("B"));
    EXPECT_STREQ(bells->GetUniqueSuffix().GetText(), "_3");
}

TEST_F(MapContainerTest, DestroyingTheContainerDeletesEverythingWhateverItsCount)
{
    Make("A");
    Make("B");
    // B now has three references; destroying the container must not wait for them.
    bells->Acquire("B");
    bells->Acquire("B");
    ASSERT_EQ(registry.GetLiveCount(), 2);
    bells.reset();
    EXPECT_EQ(Bell::alive, 0);
    EXPECT_EQ(registry.GetLiveCount(), 0);
}

// Holds a reference on a sibling in its own container, looked up by name when
// it dies, as a resource that holds another of its own kind does.
class HoldingBell : public Bell
{
public:
    // Calls back into the container while that container is deleting this object. Looking the
    // sibling up first means one that is already gone is passed over, and a holder without a
    // sibling or an owner does nothing.
    ~HoldingBell() override
    {
        if (owner == nullptr || sibling.empty())
        {
            return;
        }
        if (Bell* other = owner->Get(sibling.c_str()))
        {
            owner->Release(other);
        }
    }

    // Set by the container's constructor and shared by every HoldingBell, so only one
    // HoldingContainer may live at a time.
    static inline MapContainer<Bell>* owner = nullptr;
    // Kept as a name and not a pointer, because the sibling may be deleted first and may be
    // created later than its holder.
    std::string sibling;
};

class HoldingContainer : public MapContainer<Bell>
{
public:
    HoldingContainer()
    {
        // The cast makes the lambda return the container's element type, Bell*, in place of
        // HoldingBell*.
        RegisterCreator("HoldingBell", [] { return static_cast<Bell*>(new HoldingBell); });
        HoldingBell::owner = this;
    }
    // DeleteAll runs here while the derived container is still whole and owner still points to it,
    // so the dying holders can call back. Clearing owner first would make their destructors return
    // early and skip the releases.
    ~HoldingContainer() override { DeleteAll(); HoldingBell::owner = nullptr; }

    void MakeHolder(const char* name, const char* sibling)
    {
        // The downcast is right only because the type name selects the creator that makes a
        // HoldingBell.
        auto* bell = static_cast<HoldingBell*>(Create(name, "HoldingBell"));
        ASSERT_NE(bell, nullptr);
        bell->sibling = sibling;
    }
};

TEST(MapContainerReentry, ADestructorReleasingASiblingDuringDeleteAllFindsOnlyLiveOnes)
{
    Bell::alive = 0;
    ResourceManager registry;
    {
        // Deleted in descending order: "Z" goes first, then "A" asks for "Z",
        // which must no longer be found.
        HoldingContainer container;
        container.MakeHolder("A", "Z");
        container.MakeHolder("Z", "");
    }
    EXPECT_EQ(Bell::alive, 0);
    EXPECT_EQ(registry.GetLiveCount(), 0);
}

TEST(MapContainerReentry, ReleasingAHolderReleasesWhatItHolds)
{
    Bell::alive = 0;
    ResourceManager registry;
    HoldingContainer container;
    container.MakeHolder("A", "B");
    container.MakeHolder("B", "A"); // holds back: must not be released twice
    // A drops to 0 and its destructor releases B, which drops to 0 as well; B's destructor then
    // asks for A and must find nothing to release. One call therefore empties the container.
    EXPECT_EQ(container.Release(container.Get("A")), 0);
    EXPECT_EQ(container.GetCount(), 0u);
    EXPECT_EQ(Bell::alive, 0);
    EXPECT_EQ(registry.GetLiveCount(), 0);
}

// The kinds a container of an abstract class makes, chosen by type name.
class Shape : public Resource
{
public:
    Shape() : Resource(ResourceType::Model) {}
    // Pure virtual, so no plain Shape can exist and a container of them depends on registered
    // creators.
    virtual const char* Kind() const = 0;
};

class Square : public Shape
{
public:
    const char* Kind() const override { return "Square"; }
};

class Circle : public Shape
{
public:
    const char* Kind() const override { return "Circle"; }
    std::string label = std::string(40, 'o'); // heap memory: leaks if ~Circle is skipped
};

class Star : public Shape
{
public:
    const char* Kind() const override { return "Star"; }
};

class ShapeContainer : public MapContainer<Shape>, public Singleton<ShapeContainer>
{
public:
    ShapeContainer()
    {
        // Registered in the order square, Star, Circle, so a default that took the first
        // registration would give Square where byte order gives Circle.
        RegisterCreator("square", [] { return static_cast<Shape*>(new Square); });
        RegisterCreator("Star", [] { return static_cast<Shape*>(new Star); });
        RegisterCreator("Circle", [] { return static_cast<Shape*>(new Circle); });
    }
};

TEST(MapContainerCreators, TheTypeNamePicksTheCreatorAndAnEmptyOneTakesTheFirstInByteOrder)
{
    ResourceManager registry;
    ShapeContainer shapes;
    struct Case
    {
        const char* typeName;
        const char* made; // nullptr: nothing is made
    };
    const Case cases[] = {
        {"square", "Square"},
        {"Star", "Star"},
        {"", "Circle"},      // "Circle" < "Star" < "square": upper case sorts first
        {"Square", nullptr}, // type names are case-sensitive
        {"Hexagon", nullptr},
    };
    int index = 0;
    for (const Case& test : cases)
    {
        // Gives "shape0", "shape1" and so on: a taken name would be refused whatever the type. One
        // digit is enough for up to ten cases.
        const String name = String("shape") + static_cast<char>('0' + index++);
        Shape* shape = shapes.Create(name, test.typeName);
        if (test.made == nullptr)
        {
            EXPECT_EQ(shape, nullptr) << test.typeName;
            EXPECT_FALSE(shapes.HasType(test.typeName)) << test.typeName;
            EXPECT_FALSE(shapes.Exists(name)) << test.typeName;
            continue;
        }
        ASSERT_NE(shape, nullptr) << test.typeName;
        EXPECT_STREQ(shape->Kind(), test.made) << test.typeName;
        if (test.typeName[0] != 0)
        {
            EXPECT_TRUE(shapes.HasType(test.typeName)) << test.typeName;
        }
    }
    // Two of the five cases made nothing, and failed attempts are not counted.
    EXPECT_EQ(shapes.GetCreatedCount(), 3);
}

TEST(MapContainerCreators, AnAbstractContainerWithoutCreatorsMakesNothing)
{
    ResourceManager registry;
    MapContainer<Shape> shapes;
    EXPECT_EQ(shapes.Create("a", ""), nullptr);
    EXPECT_EQ(shapes.Create("b", "Circle"), nullptr);
    EXPECT_EQ(shapes.GetCount(), 0u);
    EXPECT_EQ(shapes.GetCreatedCount(), 0);
}

// Adds nothing to Bell; its separate type is what lets typeid tell which creator ran.
class Chime : public Bell
{
};

class BellFoundry : public MapContainer_DefaultCreate<Bell>
{
public:
    BellFoundry() { RegisterCreator("Chime", [] { return static_cast<Bell*>(new Chime); }); }
};

TEST(MapContainerCreators, ThePlainFormMakesAPlainObjectOnlyWhenNoCreatorIsRegistered)
{
    Bell::alive = 0;
    ResourceManager registry;
    {
        MapContainer_DefaultCreate<Bell> plain;
        Bell* empty = plain.Create("a", "");
        // With no creators registered the type name is ignored, so even an unknown one gives a
        // plain Bell.
        Bell* named = plain.Create("b", "Anything");
        ASSERT_NE(empty, nullptr);
        ASSERT_NE(named, nullptr);
        EXPECT_EQ(typeid(*empty), typeid(Bell));
        EXPECT_EQ(typeid(*named), typeid(Bell));

        BellFoundry foundry;
        Bell* chime = foundry.Create("c", "");
        ASSERT_NE(chime, nullptr);
        EXPECT_EQ(typeid(*chime), typeid(Chime));
        // A single registered creator switches the plain form off: an unknown type name is now
        // refused.
        EXPECT_EQ(foundry.Create("d", "Anything"), nullptr);

        // Through the base, the plain form still applies.
        MapContainer<Bell>& base = plain;
        EXPECT_NE(base.Create("e", ""), nullptr);
    }
    EXPECT_EQ(Bell::alive, 0);
}

TEST(MapContainerPrecondition, WithoutAResourceManagerObjectsGetNoHandleAndNothingBreaks)
{
    Bell::alive = 0;
    ASSERT_EQ(ResourceManager::GetInstance(), nullptr);
    {
        BellContainer bells;
        Bell* bell = bells.Create("Chime", "");
        ASSERT_NE(bell, nullptr);
        EXPECT_EQ(bell->GetHandle(), 0);
        // Left for the container to delete, so both an explicit release and the container's
        // destructor run without a registry.
        bells.Create("Gong", "");
        EXPECT_EQ(bells.Release(bell), 0);
    }
    EXPECT_EQ(Bell::alive, 0);
}

} // namespace
