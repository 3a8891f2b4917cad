// DeviceRestoreList: every IRestoreDevice in registration order.
//
// The graphics device creates it empty in its constructor and frees it in its
// destructor; IRestoreDevice objects add and remove themselves. The render-
// state manager is always first (the device creates it before anything else),
// then the default texture and the back-buffer render target, then whatever
// was made later.
//
// A notification goes to the objects registered when it starts, first to
// last. An object destroyed during the notification is skipped if its turn
// has not come; one created during it (a render target that makes a new
// texture while it is reset) is not told until the next notification, since
// it was made for the device as it is now.
#pragma once

#include "Foundation/Singleton.h"

#include <cstddef>
#include <vector>

namespace velmar
{

class IRestoreDevice;

class DeviceRestoreList : public Singleton<DeviceRestoreList>
{
public:
    DeviceRestoreList();
    ~DeviceRestoreList();

    void Add(IRestoreDevice* object);
    // Erases the first entry equal to the object; later entries move down.
    void Remove(IRestoreDevice* object);
    void NotifyLost();
    void NotifyReset();

    size_t GetCount() const { return objects.size(); }
    IRestoreDevice* Get(size_t index) const { return index < objects.size() ? objects[index] : nullptr; }

private:
    bool Contains(const IRestoreDevice* object) const;

    std::vector<IRestoreDevice*> objects;
};

} // namespace velmar
