// RecordingDevice: the call log and the failure levers. See RecordingDevice.h.
#include "Graphics/Device/RecordingDevice.h"

namespace velmar
{

namespace
{

// Calls handed to Intercept are appended to a shared log, then answered with Ok or with the first
// queued failure for their operation. Count and Find search that log through Matches, which
// compares the operation and as many leading arguments as the test gives, so an empty list accepts
// every call of the operation. The remaining methods set the window size and texture formats
// reported to DeviceStore.
bool Matches(const DeviceCall& call, DeviceOp op, std::initializer_list<uint32_t> leading)
{
    if (call.op != op || leading.size() > call.argCount)
    {
        return false;
    }
    size_t i = 0;
    for (uint32_t value : leading)
    {
        if (call.args[i++] != value)
        {
            return false;
        }
    }
    return true;
}

} // namespace

size_t RecordedCalls::Count(DeviceOp op, std::initializer_list<uint32_t> leading) const
{
    size_t count = 0;
    for (const DeviceCall& call : calls)
    {
        count += Matches(call, op, leading) ? 1 : 0;
    }
    return count;
}

int RecordedCalls::Find(DeviceOp op, std::initializer_list<uint32_t> leading, size_t from) const
{
    for (size_t i = from; i < calls.size(); ++i)
    {
        if (Matches(calls[i], op, leading))
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string RecordedCalls::ToString() const
{
    std::string text;
    for (const DeviceCall& call : calls)
    {
        text += call.ToString();
        text += '\n';
    }
    return text;
}

RecordingDevice::RecordingDevice() : log(std::make_shared<RecordedCalls>()) {}

RecordingDevice::~RecordingDevice()
{
    // Released here, not left to the base destructor, because calls to Intercept made from there
    // would no longer reach this override or its log.
    ReleaseDevice();
}

void RecordingDevice::FailNext(DeviceOp op, DeviceResult result, uint32_t times)
{
    // Entries queue up: two for one operation are used up in the order added. times must be at
    // least 1, since Intercept lowers the count before comparing it with zero.
    failures.push_back(PendingFailure{op, result, times});
}

void RecordingDevice::SetWindowClientSize(uint32_t width, uint32_t height)
{
    clientWidth = width;
    clientHeight = height;
}

void RecordingDevice::SetTextureFormatSupported(DeviceFormat format, bool supported)
{
    if (supported)
    {
        unsupported.erase(format);
    }
    else
    {
        unsupported.insert(format);
    }
}

DeviceResult RecordingDevice::Intercept(const DeviceCall& call)
{
    // Logged before the failure lookup, so a call made to fail still appears in the log.
    log->calls.push_back(call);
    for (auto it = failures.begin(); it != failures.end(); ++it)
    {
        if (it->op == call.op)
        {
            // Copied out first, because the erase below destroys the entry.
            const DeviceResult result = it->result;
            if (--it->remaining == 0)
            {
                failures.erase(it);
            }
            return result;
        }
    }
    return DeviceResult::Ok;
}

bool RecordingDevice::PlatformWindowClientSize(void* window, uint32_t& width, uint32_t& height)
{
    (void)window;
    width = clientWidth;
    height = clientHeight;
    return true;
}

bool RecordingDevice::PlatformSupportsTexture(DeviceFormat format, uint32_t usage)
{
    (void)usage;
    return unsupported.count(format) == 0;
}

} // namespace velmar
