// Entity2DContainer: the registry of every 2D entity by unique name.
//
// One instance, created by the engine at start-up right after the 3D
// EntityContainer and destroyed at shutdown. It creates 2D entities by type
// name, so that files, layouts and scripts can name the class to create,
// keeps each under its name (byte order), registers each in the handle
// registry (resource kind 7), records the resource group that was current and
// owns one reference of each; every entity it creates has the container as
// its owner, so Node::Release comes back here.
//
// Creators are registered for the 2D classes that exist; a type name without
// a creator, or a name already in use, creates nothing (callers test HasType
// and Exists first). At destruction every entity still held is deleted, from
// the last name to the first, whatever its count.
#pragma once

#include "Foundation/MapContainer.h"
#include "Foundation/Singleton.h"
#include "Foundation/String.h"
#include "World/INodeOwner.h"
#include "World/Interface/Entity2D.h"

#include <cstdint>

namespace velmar
{

class Entity2DContainer : public MapContainer<Entity2D>, public Singleton<Entity2DContainer>, public INodeOwner
{
public:
    Entity2DContainer();
    ~Entity2DContainer() override;

    // The entity made by the creator of typeName (with an empty type name,
    // the creator first in byte order), named, registered and owned by this
    // container with one reference; null for a taken name or an unknown type.
    Entity2D* Create(const String& name, const String& typeName) override;

    int32_t ReleaseNode(Node* node) override;
};

} // namespace velmar
