// EntityContainer: the registry of every 3D entity by unique name.
//
// One instance, created by the engine at start-up and destroyed at shutdown.
// It creates entities by type name (the class names that scene-graph files
// and scripts use), keeps each under its name (byte order), registers each in
// the handle registry (resource kind 6), records the resource group that was
// current and owns one reference of each. Every entity it creates has the
// container as its owner, so Node::Release comes back here.
//
// Creators are registered for the classes that exist; a type name without a
// creator creates nothing, and callers test HasType first. A name already in
// use creates nothing either (callers test Exists first), since a name must
// stand for one entity.
//
//     Entity* camera = EntityContainer::GetInstance()->Create("_DefaultFreeCamera_0", "FreeCamera");
//     ...
//     camera->Release();   // through the container: at zero it leaves the registry
#pragma once

#include "Foundation/MapContainer.h"
#include "Foundation/Singleton.h"
#include "Foundation/String.h"
#include "World/Entity.h"
#include "World/INodeOwner.h"

#include <cstdint>

namespace velmar
{

class EntityContainer : public MapContainer<Entity>, public Singleton<EntityContainer>, public INodeOwner
{
public:
    EntityContainer();
    ~EntityContainer() override;

    // The entity made by the creator of typeName (with an empty type name,
    // the creator first in byte order), named, registered and owned by this
    // container with one reference; null for a taken name or an unknown type.
    Entity* Create(const String& name, const String& typeName) override;

    // Files the entity under the new name. Refused (false, with a logged
    // error) when another entity holds that name or the entity is not held
    // here: the other entity would lose its entry.
    bool Rename(Entity* entity, const String& newName);

    // Before a world's entities are released: the interaction entities of
    // that group (an entity without a group matches only the empty name) let
    // go of the counted references they hold on one another, so that
    // releasing the world's tree brings every count to zero.
    void ReleaseGroupResources(const String& groupName);

    int32_t ReleaseNode(Node* node) override;
};

} // namespace velmar
