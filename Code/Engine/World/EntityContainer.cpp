// EntityContainer: creators by type name, ownership and shutdown (see
// EntityContainer.h).
#include "World/EntityContainer.h"

#include "Foundation/LogFile.h"
#include "World/Actor.h"
#include "World/BillboardEntity.h"
#include "World/Camera.h"
#include "World/FirstPersonCamera.h"
#include "World/FollowCamera.h"
#include "World/FreeCamera.h"
#include "World/InteractionEntity.h"
#include "World/Light.h"
#include "World/LookAtCameraOverride.h"
#include "World/NPC.h"
#include "World/NodeKinds.h"
#include "World/Player.h"
#include "World/RenderableEntity.h"
#include "World/SceneGraph.h"
#include "World/SplineEntity.h"

#include <vector>

namespace velmar
{
namespace
{

// Each instantiation has the same plain signature, so the table below can hold one pointer per
// class; the address of a constructor cannot be taken. T must derive from Entity and be
// constructible without arguments.
template <class T>
Entity* CreateEntityOf()
{
    return new T();
}

struct CreatorEntry
{
    const char* typeName;
    Entity* (*creator)();
};

// In registration order.
constexpr CreatorEntry Creators[] = {
    {"Entity", &CreateEntityOf<Entity>},
    {"RenderableEntity", &CreateEntityOf<RenderableEntity>},
    {"InteractionEntity", &CreateEntityOf<InteractionEntity>},
    {"Actor", &CreateEntityOf<Actor>},
    {"NPC", &CreateEntityOf<NPC>},
    {"Player", &CreateEntityOf<Player>},
    {"SceneGraph", &CreateEntityOf<SceneGraph>},
    {"Light", &CreateEntityOf<Light>},
    {"Camera", &CreateEntityOf<Camera>},
    {"FreeCamera", &CreateEntityOf<FreeCamera>},
    {"FollowCamera", &CreateEntityOf<FollowCamera>},
    {"LookAtCameraOverride", &CreateEntityOf<LookAtCameraOverride>},
    {"FirstPersonCamera", &CreateEntityOf<FirstPersonCamera>},
    {"BillboardEntity", &CreateEntityOf<BillboardEntity>},
    {"SplineEntity", &CreateEntityOf<SplineEntity>},
};

} // namespace

// Only type names registered here have a creator from the start, so a new entity class needs a row
// in Creators before it can be created by name.
EntityContainer::EntityContainer()
{
    for (const CreatorEntry& entry : Creators)
    {
        RegisterCreator(entry.typeName, entry.creator);
    }
}

EntityContainer::~EntityContainer()
{
    // Entities hold counted references on one another (camera targets), and
    // DeleteAll deletes in name order whatever the counts. Every entity first
    // lets go of what it holds, each kept alive meanwhile by one reference of
    // ours, so no destructor gives back a reference to an entity already gone.
    std::vector<Entity*> held;
    held.reserve(GetCount());
    // Copying the pointers into a list keeps the next two loops independent of the map, which
    // loses an entry when a count reaches zero.
    for (const auto& entry : GetResources())
    {
        entry.second->AddRef();
        held.push_back(entry.second);
    }
    for (Entity* entity : held)
    {
        entity->ReleaseHeldEntities();
    }
    // This gives back the extra reference. It must wait until every entity has let go, otherwise
    // one could be deleted while a later one still points at it.
    for (Entity* entity : held)
    {
        MapContainer<Entity>::Release(entity);
    }
    DeleteAll();
}

Entity* EntityContainer::Create(const String& name, const String& typeName)
{
    // The qualified call reaches the base version; an unqualified one would call this override
    // again without end.
    Entity* entity = MapContainer<Entity>::Create(name, typeName);
    if (entity != nullptr)
    {
        entity->SetOwner(this);
    }
    return entity;
}

// A null entity is refused without a log line; a refusal by the base class is logged with both
// names.
bool EntityContainer::Rename(Entity* entity, const String& newName)
{
    if (entity == nullptr)
    {
        return false;
    }
    if (!MapContainer<Entity>::Rename(entity, newName))
    {
        LogLine("Error: EntityContainer::Rename(), cannot rename %s to %s, the name is taken\r\n",
                entity->GetName().GetText(), newName.GetText());
        return false;
    }
    return true;
}

void EntityContainer::ReleaseGroupResources(const String& groupName)
{
    for (const auto& entry : GetResources())
    {
        Entity* entity = entry.second;
        if (!entity->IsKind(EntityKind::Interaction))
        {
            continue;
        }
        const String* group = entity->GetGroup();
        // An entity without a group counts as having the empty name: it matches "" but not
        // "Level1", while one in group "Level1" matches only "Level1".
        const bool inGroup = group != nullptr ? *group == groupName : groupName.IsEmpty();
        if (!inGroup)
        {
            continue;
        }
        auto* character = static_cast<InteractionEntity*>(entity);
        // The kind test must come before the cast, because static_cast checks nothing at run time.
        // Only actors have a head-look target to clear; the two references below are cleared for
        // every interaction entity in the group.
        if (entity->IsKind(EntityKind::Actor))
        {
            static_cast<Actor*>(character)->SetHeadLookEntityTarget(nullptr);
        }
        character->SetTarget(nullptr);
        character->SetInteractionEntity(nullptr);
    }
}

// The downcast relies on this container being made owner only of entities, as Create does. The
// base class result is passed back unchanged.
int32_t EntityContainer::ReleaseNode(Node* node)
{
    return MapContainer<Entity>::Release(static_cast<Entity*>(node));
}

} // namespace velmar
