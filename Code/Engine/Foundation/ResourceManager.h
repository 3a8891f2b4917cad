// ResourceManager: the handle registry, one integer space for every named
// engine object.
//
// A handle is an index into one table (entry = handle - 1) holding the
// object's kind and pointer, so a script's lookup is a vector index and one
// compare. Handles are handed out smallest free first; a fresh registry gives
// 1, 2, 3 ... in creation order, and 0 is never a handle. A given-back slot is
// marked FreeSlot with no object until it is reused.
//
// The registry does not own the objects: their containers register them when
// they create them and unregister them before deleting them. It must exist
// before the first container is created and outlive the last one (the engine
// creates it first and destroys it last, before the log).
//
//     int h = ResourceManager::GetInstance()->Register(ResourceType::Texture, t);
//     Texture* t = ResourceManager::GetInstance()->Get<Texture>(h, ResourceType::Texture);
#pragma once

#include "Foundation/ResourceManagerException.h"
#include "Foundation/ResourceManagerType.h"
#include "Foundation/ResourceType.h"
#include "Foundation/Singleton.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

namespace velmar
{

class ResourceManager : public Singleton<ResourceManager>
{
public:
    ResourceManager();
    ~ResourceManager();

    // Stores the pair under a new handle and returns it.
    int32_t Register(ResourceType type, ResourceManagerType* object);
    // Gives the handle back for reuse. A handle that is not in use (0, never
    // handed out, or already given back) is ignored: freeing it again could
    // hand one handle to two objects.
    void Unregister(int32_t handle);
    // The smallest given-back handle, else the next new one; marks it used.
    int32_t AllocateHandle();

    // The object under the handle when it is live and of the expected kind;
    // null for handle 0, a handle past the table, a given-back handle or
    // another kind. The caller names the class that the kind code stands for.
    template <class T>
    T* Get(int32_t handle, ResourceType expected) const;

    // As Get, for callers that must have an object: throws
    // ResourceManagerException::InvalidResourceId for a handle with no live
    // object, IncorrectType for a live object of another kind.
    template <class T>
    T* GetOrThrow(int32_t handle, ResourceType expected) const;

    // The live object under the handle whatever its kind, or null; for callers
    // that accept several kinds and dispatch on GetResourceType().
    ResourceManagerType* GetObject(int32_t handle) const;

    int32_t GetLiveCount() const { return liveCount; }

private:
    struct Entry
    {
        ResourceType type;
        ResourceManagerType* object;
    };

    const Entry* FindEntry(int32_t handle) const;

    std::set<int32_t> freeHandles;
    std::set<int32_t> usedHandles;
    std::vector<Entry> handleTable;
    int32_t liveCount = 0;
    int32_t nextHandle = 1;
};

inline const ResourceManager::Entry* ResourceManager::FindEntry(int32_t handle) const
{
    if (handle <= 0 || static_cast<size_t>(handle) > handleTable.size())
    {
        return nullptr;
    }
    return &handleTable[static_cast<size_t>(handle) - 1];
}

template <class T>
T* ResourceManager::Get(int32_t handle, ResourceType expected) const
{
    const Entry* entry = FindEntry(handle);
    if (entry == nullptr || entry->object == nullptr || entry->type != expected)
    {
        return nullptr;
    }
    return static_cast<T*>(entry->object);
}

template <class T>
T* ResourceManager::GetOrThrow(int32_t handle, ResourceType expected) const
{
    const Entry* entry = FindEntry(handle);
    if (entry == nullptr || entry->object == nullptr)
    {
        throw ResourceManagerException::InvalidResourceId;
    }
    if (entry->type != expected)
    {
        throw ResourceManagerException::IncorrectType;
    }
    return static_cast<T*>(entry->object);
}

inline ResourceManagerType* ResourceManager::GetObject(int32_t handle) const
{
    const Entry* entry = FindEntry(handle);
    return entry != nullptr ? entry->object : nullptr;
}

} // namespace velmar
