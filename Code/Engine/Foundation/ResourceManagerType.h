// ResourceManagerType: the root of every object that can be reached by handle.
//
// It carries the object's kind (fixed at construction by the concrete class)
// and its handle in the ResourceManager (0 = none). The container that creates
// the object registers it and stores the handle; the same container
// unregisters it before deleting it. Resources and scene-graph nodes both
// derive from it, so scripts can name either by one integer.
//
// Not copyable: a handle belongs to exactly one object, and a copy would make
// two objects answer to it. A class that duplicates another's data builds a
// fresh object and copies the fields it means to share.
#pragma once

#include "Foundation/ResourceType.h"

#include <cstdint>

namespace velmar
{

class ResourceManagerType
{
public:
    // Pure so the root alone cannot be made; every concrete kind derives.
    virtual ~ResourceManagerType() = 0;

    ResourceManagerType(const ResourceManagerType&) = delete;
    ResourceManagerType& operator=(const ResourceManagerType&) = delete;

    ResourceType GetResourceType() const { return resourceType; }
    int32_t GetHandle() const { return handle; }
    void SetHandle(int32_t newHandle) { handle = newHandle; }

protected:
    explicit ResourceManagerType(ResourceType type) : resourceType(type) {}

private:
    ResourceType resourceType;
    int32_t handle = 0;
};

} // namespace velmar
