// IRestoreDevice: registration in the restore list. See IRestoreDevice.h.
#include "Graphics/IRestoreDevice.h"

#include "Graphics/DeviceRestoreList.h"

namespace velmar
{

IRestoreDevice::IRestoreDevice()
{
    if (DeviceRestoreList* list = DeviceRestoreList::GetInstance())
    {
        list->Add(this);
    }
}

IRestoreDevice::~IRestoreDevice()
{
    if (DeviceRestoreList* list = DeviceRestoreList::GetInstance())
    {
        list->Remove(this);
    }
}

} // namespace velmar
