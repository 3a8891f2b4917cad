// Tests of the 3D entity registry: creation by type name with kind bits,
// handles and ownership, renaming, release to zero, and shutdown with
// entities that hold one another.
#include "World/EntityContainer.h"

#include "Foundation/ResourceManager.h"
#include "World/Camera.h"
#include "World/FollowCamera.h"
#include "World/LookAtCameraOverride.h"
#include "World/NodeKinds.h"

#include <gtest/gtest.h>

#include <memory>

namespace velmar
{
namespace
{

// The container is destroyed before the registry, because members go in reverse order of
// declaration. It is held by pointer so that a test can shut it down early and then still ask the
// registry what is left.
class EntityContainerTest : public testing::Test
{
protected:
    ResourceManager registry;
    std::unique_ptr<EntityContainer> entities = std::make_unique<EntityContainer>();
};

TEST_F(EntityContainerTest, EachTypeNameMakesItsClassWithTheKindBitsOfItsBases)
{
    struct Case
    {
        const char* typeName;
        uint32_t kindBits;
    };
    const Case cases[] = {
        {"Entity", 0},
        {"RenderableEntity", EntityKind::Renderable},
        // The scene-graph bit comes with its initialisation.
        {"SceneGraph", EntityKind::Renderable},
        {"Camera", EntityKind::Camera},
        {"FreeCamera", EntityKind::Camera | EntityKind::FreeCamera},
        {"FollowCamera", EntityKind::Camera | EntityKind::FollowCamera},
        {"LookAtCameraOverride", EntityKind::Camera | EntityKind::LookAtCameraOverride},
        {"FirstPersonCamera", EntityKind::Camera | EntityKind::FirstPersonCamera},
    };
    for (const Case& test : cases)
    {
        ASSERT_TRUE(entities->HasType(test.typeName)) << test.typeName;
        // The type name serves as the entity's name too, which keeps the names distinct, as
        // nothing is released between the cases.
        Entity* entity = entities->Create(test.typeName, test.typeName);
        ASSERT_NE(entity, nullptr) << test.typeName;
        EXPECT_EQ(entity->GetKindBits(), test.kindBits) << test.typeName;
        EXPECT_EQ(entity->GetFamilyBits(), NodeFamily::StateEntity | NodeFamily::Entity);
        EXPECT_EQ(entity->GetOwner(), entities.get());
        // A new entity starts with one reference. Its handle is not 0 and leads back to the same
        // object through the registry, just as its name does through the container.
        EXPECT_EQ(entity->GetReferenceCount(), 1);
        EXPECT_NE(entity->GetHandle(), 0);
        EXPECT_EQ(registry.Get<Entity>(entity->GetHandle(), ResourceType::Entity), entity);
        EXPECT_EQ(entities->Get(test.typeName), entity);
    }
}

TEST_F(EntityContainerTest, CamerasAreStaticAndNeverSpatial)
{
    Entity* camera = entities->Create("c", "FollowCamera");
    EXPECT_TRUE(camera->isStatic);
    EXPECT_FALSE(camera->HasFlag(Entity::FlagSpatial));
    Entity* plain = entities->Create("e", "Entity");
    EXPECT_FALSE(plain->isStatic);
    EXPECT_TRUE(plain->HasFlag(Entity::FlagSpatial));
}

TEST_F(EntityContainerTest, AnEmptyTypeNameTakesTheFirstRegisteredTypeInByteOrder)
{
    // Byte order decides the result, so registering a type that sorts before "Actor" would change
    // what an empty type name creates.
    Entity* entity = entities->Create("x", "");
    ASSERT_NE(entity, nullptr);
    // "Actor" comes first of the registered types.
    EXPECT_EQ(entity->GetKindBits(), EntityKind::Renderable | EntityKind::Interaction | EntityKind::Actor);
}

TEST_F(EntityContainerTest, ATakenNameOrAnUnknownTypeCreatesNothing)
{
    Entity* first = entities->Create("a", "Entity");
    // The name alone is enough for a refusal, even though the type asked for is a different one.
    // The first entity stays filed as it was.
    EXPECT_EQ(entities->Create("a", "Camera"), nullptr);
    EXPECT_EQ(entities->Get("a"), first);
    EXPECT_EQ(first->GetKindBits(), 0u);
    EXPECT_FALSE(entities->HasType("Spaceship"));
    EXPECT_EQ(entities->Create("b", "Spaceship"), nullptr);
    EXPECT_EQ(entities->GetCount(), 1u);
    // Refused creations are not counted, so after three calls the total is still 1.
    EXPECT_EQ(entities->GetCreatedCount(), 1);
}

TEST_F(EntityContainerTest, RenameFilesTheEntityUnderItsNewNameOnly)
{
    Entity* entity = entities->Create("a", "Entity");
    EXPECT_TRUE(entities->Rename(entity, "b"));
    EXPECT_EQ(entities->Get("b"), entity);
    EXPECT_EQ(entities->Get("a"), nullptr);
    EXPECT_STREQ(entity->GetName().GetText(), "b");

    // Renamed entities still release through the container.
    EXPECT_EQ(entity->Release(), 0);
    EXPECT_EQ(entities->GetCount(), 0u);
}

TEST_F(EntityContainerTest, RenameToATakenNameIsRefused)
{
    Entity* a = entities->Create("a", "Entity");
    Entity* b = entities->Create("b", "Entity");
    EXPECT_FALSE(entities->Rename(a, "b"));
    EXPECT_EQ(entities->Get("a"), a);
    EXPECT_EQ(entities->Get("b"), b);
    EXPECT_STREQ(a->GetName().GetText(), "a");
    // Renaming an entity to the name it already has succeeds, although that name is taken, because
    // the holder is the entity itself. A null entity is refused.
    EXPECT_TRUE(entities->Rename(a, "a"));
    EXPECT_FALSE(entities->Rename(nullptr, "c"));
    EXPECT_EQ(entities->GetCount(), 2u);
}

TEST_F(EntityContainerTest, AnEntityReleasedToZeroIsGoneByNameAndByHandle)
{
    Entity* entity = entities->Create("gone", "Camera");
    // Kept in a variable because the entity is deleted before the handle is looked up again.
    const int32_t handle = entity->GetHandle();
    entity->AddRef();
    // AddRef() makes the count 2. Releasing through the container and on the entity itself lowers
    // the same count, to 1 and then to 0, and the entity can be found until it reaches 0.
    EXPECT_EQ(entities->Release(entity), 1);
    EXPECT_EQ(entities->Get("gone"), entity);
    EXPECT_EQ(entity->Release(), 0);
    EXPECT_EQ(entities->Get("gone"), nullptr);
    EXPECT_FALSE(entities->Exists("gone"));
    EXPECT_EQ(registry.GetObject(handle), nullptr);

    // The freed handle goes to the next entity.
    Entity* next = entities->Create("next", "Entity");
    // Handles are reused, so one kept after its entity is gone may later lead to a different
    // entity.
    EXPECT_EQ(next->GetHandle(), handle);
}

TEST_F(EntityContainerTest, ReleasingAGroupReleasesOnlyItsEntities)
{
    // The group applies to entities created from here on, until it is set again. An empty name
    // means no group, and GetGroup() then gives null.
    entities->SetGroup("World1");
    Entity* inWorld = entities->Create("inWorld", "Entity");
    Entity* child = entities->Create("child", "Entity");
    inWorld->AddChild(child);
    entities->SetGroup("");
    Entity* outside = entities->Create("outside", "Entity");
    ASSERT_NE(inWorld->GetGroup(), nullptr);
    EXPECT_STREQ(inWorld->GetGroup()->GetText(), "World1");
    EXPECT_EQ(outside->GetGroup(), nullptr);

    // The child is also held by its parent, yet both must be gone afterwards, since both belong to
    // the group.
    entities->ReleaseGroup("World1");
    EXPECT_EQ(entities->Get("inWorld"), nullptr);
    EXPECT_EQ(entities->Get("child"), nullptr);
    EXPECT_EQ(entities->Get("outside"), outside);
}

TEST_F(EntityContainerTest, ShutdownDeletesEntitiesThatHoldOneAnother)
{
    // Whatever the name order, no camera gives back a reference to an entity
    // deleted before it (ASan checks the destructors).
    auto* follow = static_cast<FollowCamera*>(entities->Create("a_follow", "FollowCamera"));
    auto* overrider = static_cast<LookAtCameraOverride*>(entities->Create("b_override", "LookAtCameraOverride"));
    Entity* target = entities->Create("z_target", "Entity");
    Entity* parent = entities->Create("c_parent", "Entity");
    follow->SetEntity(target);
    overrider->SetTarget(follow);
    overrider->SetLookAtEntity(target);
    parent->AddChild(target);
    parent->AddChild(overrider);
    // One reference from creation and one each from SetEntity(), SetLookAtEntity() and AddChild().
    EXPECT_EQ(target->GetReferenceCount(), 4);
    // Destroys the container while the registry lives on, so that the count of live objects can
    // show whether an entity was left behind.
    entities.reset();
    EXPECT_EQ(registry.GetLiveCount(), 0);
}

} // namespace
} // namespace velmar
