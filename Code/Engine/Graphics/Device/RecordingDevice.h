// RecordingDevice: a graphics device without a window or pixels, for tests.
//
// It keeps every object and state as DeviceStore does, and adds a log of
// every call made on it (DeviceCall records, in order) and three levers:
//   FailNext     the next call(s) of an operation return a given result and
//                do nothing;
//   LoseDevice   the cooperative level reports DeviceLost, and AllowReset
//                turns it to DeviceNotReset, as when a full-screen program
//                loses and regains the display;
//   SetCaps, SetWindowClientSize, SetDisplayFormat, SetTextureFormatSupported
//                what the adapter, the window and the formats look like.
// The log is shared (GetLog), so a test can read it after the device is gone,
// for example to check the order in which the engine released its objects.
//
// Selected at start-up with QUILLON_DEVICE=recording (DeviceFactory.h).
#pragma once

#include "Graphics/Device/DeviceCall.h"
#include "Graphics/Device/DeviceStore.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace velmar
{

class RecordedCalls
{
public:
    std::vector<DeviceCall> calls;

    // Calls of op whose first arguments equal leading.
    size_t Count(DeviceOp op, std::initializer_list<uint32_t> leading = {}) const;
    // Index of the first such call at or after from, or -1.
    int Find(DeviceOp op, std::initializer_list<uint32_t> leading = {}, size_t from = 0) const;
    // Every call, one per line: for failure messages.
    std::string ToString() const;
};

class RecordingDevice : public DeviceStore
{
public:
    RecordingDevice();
    ~RecordingDevice() override;

    const std::vector<DeviceCall>& GetCalls() const { return log->calls; }
    std::shared_ptr<RecordedCalls> GetLog() const { return log; }
    void ClearCalls() { log->calls.clear(); }
    size_t CountCalls(DeviceOp op, std::initializer_list<uint32_t> leading = {}) const
    {
        return log->Count(op, leading);
    }

    void FailNext(DeviceOp op, DeviceResult result, uint32_t times = 1);
    void LoseDevice() { SetCooperativeLevel(DeviceResult::DeviceLost); }
    void AllowReset() { SetCooperativeLevel(DeviceResult::DeviceNotReset); }

    void SetCaps(const DeviceCaps& deviceCaps) { SetDefaultCaps(deviceCaps); }
    void SetWindowClientSize(uint32_t width, uint32_t height);
    void SetDisplayFormat(DeviceFormat format) { displayFormat = format; }
    void SetTextureFormatSupported(DeviceFormat format, bool supported);

protected:
    DeviceResult Intercept(const DeviceCall& call) override;
    DeviceFormat PlatformDisplayFormat() override { return displayFormat; }
    bool PlatformWindowClientSize(void* window, uint32_t& width, uint32_t& height) override;
    bool PlatformSupportsTexture(DeviceFormat format, uint32_t usage) override;

private:
    struct PendingFailure
    {
        DeviceOp op;
        DeviceResult result;
        uint32_t remaining;
    };

    std::shared_ptr<RecordedCalls> log;
    std::vector<PendingFailure> failures;
    uint32_t clientWidth = 800;
    uint32_t clientHeight = 600;
    DeviceFormat displayFormat = DeviceFormat::X8R8G8B8;
    std::set<DeviceFormat> unsupported;
};

} // namespace velmar
