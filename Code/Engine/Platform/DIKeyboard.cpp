// DIKeyboard: set-up, acquisition and the per-frame read. See DIKeyboard.h.
#include "Platform/DIKeyboard.h"

#include "Foundation/LogFile.h"

#include <SDL_keyboard.h>

namespace velmar
{

DIKeyboard::DIKeyboard(void* window)
{
    // The device is the pump's record, which always exists; binding it to the
    // window (the cooperative level) is the step that can fail.
    InputDeviceState* candidate = &InputDeviceState::Get();
    if (window == nullptr)
    {
        LogLine("Error: DirectInput8 SetCooperativeLevel() failed (Keyboard) (err = %s)\r\n", "E_HANDLE");
        return;
    }
    device = candidate;
    device->Acquire(acquisition);
    ReadCapsLock();
}

DIKeyboard::~DIKeyboard()
{
    if (device != nullptr)
    {
        device->Unacquire(acquisition);
        device = nullptr;
    }
}

void DIKeyboard::Acquire(bool acquire)
{
    if (device == nullptr)
    {
        return;
    }
    if (!acquire)
    {
        device->Unacquire(acquisition);
        return;
    }
    device->Acquire(acquisition);
    Reset();
    ReadCapsLock();
}

void DIKeyboard::ReadCapsLock()
{
    capsLock = (SDL_GetModState() & KMOD_CAPS) != 0;
}

void DIKeyboard::Update(float dt)
{
    BeginFrame();
    if (device == nullptr)
    {
        return;
    }
    uint8_t state[KeyCount];
    if (!device->ReadKeys(acquisition, state))
    {
        ClearFrame();
        // Caps Lock may have been toggled in another window meanwhile.
        if (device->Acquire(acquisition))
        {
            ReadCapsLock();
        }
        return;
    }
    ApplyState(state, dt);
}

} // namespace velmar
