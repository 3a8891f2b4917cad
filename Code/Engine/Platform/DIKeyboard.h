// DIKeyboard: the keyboard read from the main window's input events.
//
// Keeps the DirectInput name and behaviour: set up on the main window in
// non-exclusive foreground mode and acquired at once; polled once per frame
// (Update) from the state the message pump collected (InputDeviceState), so
// without keyboard focus every key reads up. A set-up failure (no window to
// bind to) is logged with the step's message and leaves the keyboard without
// a device: it then reads all up for the rest of the run.
//
// When a frame's reading fails (focus lost since the last acquisition), that
// frame reads nothing down and nothing pressed, and the device is acquired
// again: one try per frame, never a loop, so a window without focus costs
// nothing and the frame goes on.
#pragma once

#include "Platform/InputDeviceState.h"
#include "Platform/Keyboard.h"

namespace velmar
{

class DIKeyboard : public Keyboard
{
public:
    // window: the main window's native handle (PCWindowManager::GetNativeWindow).
    explicit DIKeyboard(void* window);
    ~DIKeyboard() override;

    // true: acquire, Reset, and take Caps Lock from the system. false: let go.
    void Acquire(bool acquire) override;
    void Update(float dt) override;

    bool HasDevice() const { return device != nullptr; }

private:
    InputDeviceState* device = nullptr;
    DeviceAcquisition acquisition;

    void ReadCapsLock();
};

} // namespace velmar
