// ResourceManager: handle allocation and the handle table.
#include "Foundation/ResourceManager.h"

namespace velmar
{

// Hands out integer handles and maps each to an object. A handle moves between two ordered sets,
// used and free, while Register fills its table slot and Unregister clears it.
ResourceManager::ResourceManager() = default;

ResourceManager::~ResourceManager() = default;

int32_t ResourceManager::AllocateHandle()
{
    int32_t handle;
    if (!freeHandles.empty())
    {
        // The set is sorted, so its first element is the smallest: after 3 and then 1 come back, 1
        // goes out next.
        handle = *freeHandles.begin();
        freeHandles.erase(freeHandles.begin());
    }
    else
    {
        handle = nextHandle++;
    }
    usedHandles.insert(handle);
    return handle;
}

int32_t ResourceManager::Register(ResourceType type, ResourceManagerType* object)
{
    const int32_t handle = AllocateHandle();
    const size_t index = static_cast<size_t>(handle) - 1;
    if (index >= handleTable.size())
    {
        // Handles taken without registering leave gaps, which are filled as free slots.
        handleTable.resize(index + 1, Entry{ResourceType::FreeSlot, nullptr});
    }
    handleTable[index] = Entry{type, object};
    ++liveCount;
    return handle;
}

void ResourceManager::Unregister(int32_t handle)
{
    if (usedHandles.erase(handle) == 0)
    {
        return;
    }
    freeHandles.insert(handle);
    // A handle taken with AllocateHandle alone may never have reached the table.
    const size_t index = static_cast<size_t>(handle) - 1;
    if (index < handleTable.size() && handleTable[index].type != ResourceType::FreeSlot)
    {
        handleTable[index] = Entry{ResourceType::FreeSlot, nullptr};
        --liveCount;
    }
}

} // namespace velmar
