// DeviceRestoreList: registration and notification. See DeviceRestoreList.h.
#include "Graphics/DeviceRestoreList.h"

#include "Graphics/IRestoreDevice.h"

#include <algorithm>

namespace velmar
{

// Keeps plain pointers to objects it does not own, so each object must be removed before it dies.
// Both notifications walk a copy of the list, as a callback may add or remove entries and so
// invalidate iterators into the live one.
DeviceRestoreList::DeviceRestoreList() = default;

DeviceRestoreList::~DeviceRestoreList() = default;

void DeviceRestoreList::Add(IRestoreDevice* object)
{
    // Duplicates are not filtered: an object added twice is notified twice and needs two removals.
    objects.push_back(object);
}

void DeviceRestoreList::Remove(IRestoreDevice* object)
{
    auto found = std::find(objects.begin(), objects.end(), object);
    if (found != objects.end())
    {
        objects.erase(found);
    }
}

bool DeviceRestoreList::Contains(const IRestoreDevice* object) const
{
    return std::find(objects.begin(), objects.end(), object) != objects.end();
}

void DeviceRestoreList::NotifyLost()
{
    const std::vector<IRestoreDevice*> snapshot = objects;
    for (IRestoreDevice* object : snapshot)
    {
        // The copy may still hold a pointer removed by an earlier callback; it is looked up by
        // address, never dereferenced.
        if (Contains(object))
        {
            object->OnDeviceLost();
        }
    }
}

void DeviceRestoreList::NotifyReset()
{
    const std::vector<IRestoreDevice*> snapshot = objects;
    for (IRestoreDevice* object : snapshot)
    {
        if (Contains(object))
        {
            object->OnDeviceReset();
        }
    }
}

} // namespace velmar
