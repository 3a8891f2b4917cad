// Keyboard: the per-frame key state that everything reads.
//
// Indexed by DirectInput key code (see ScanCodeTable.h and Foundation's
// KeyNames.h), each frame holds for every key whether it is down now
// (current), was down in the previous frame (previous) and went down in this
// frame or auto-repeated (pressed), plus the Shift, Control and Alt flags
// (left, right, either) taken from the current state and the Caps Lock toggle.
// The state changes only in Update, once per frame, so a key reads the same
// wherever it is asked during a frame.
//
// Auto-repeat is off at construction (delay 0.4 s, interval 0.05 s). With it
// on, a held key is pressed again when its timer runs out: first after the
// delay, then every interval; Caps Lock never repeats. Every world's frame
// loop sets delay 0.25 s and interval 0.03 s; worlds then switch repeat off.
//
// The fields are public state, as the frame loop, the free camera, the 2D
// interface and the scripts read them directly; IsKeyDown and WasKeyPressed
// are the bounds-checked way to ask. A platform keyboard (DIKeyboard) reads
// its device and hands the 256 bytes to ApplyState.
#pragma once

#include <cstdint>

namespace velmar
{

class Keyboard
{
public:
    static constexpr int KeyCount = 256;
    static constexpr int CapsLockCode = 0x3A;

    Keyboard() = default;
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    virtual void Acquire(bool acquire) = 0;
    // dt: the frame time in seconds.
    virtual void Update(float dt) = 0;
    virtual ~Keyboard();

    // Every key up, every timer 0, every modifier and Caps Lock off; the
    // repeat settings stay. A key held across a reset counts as pressed in
    // the next frame, and with repeat on fires at once (its timer is 0).
    void Reset();

    // False for codes outside 0 to 255.
    bool IsKeyDown(int code) const;
    bool WasKeyPressed(int code) const;

    void SetRepeat(bool on) { repeatEnabled = on; }
    void SetRepeatDelay(float seconds) { repeatDelay = seconds; }
    void SetRepeatInterval(float seconds) { repeatInterval = seconds; }

    uint8_t current[KeyCount] = {};
    uint8_t previous[KeyCount] = {};
    uint8_t pressed[KeyCount] = {};
    float repeatTimers[KeyCount] = {};
    bool shift = false;
    bool leftShift = false;
    bool rightShift = false;
    bool control = false;
    bool leftControl = false;
    bool rightControl = false;
    bool alt = false;
    bool leftAlt = false;
    bool rightAlt = false;
    bool capsLock = false;
    bool repeatEnabled = false;
    float repeatDelay = 0.4f;
    float repeatInterval = 0.05f;

protected:
    // The first step of every frame: previous := current, current := all up.
    void BeginFrame();
    // The frame's reading (a non-zero byte: down) turned into current,
    // pressed, the repeat timers, the modifiers and Caps Lock.
    void ApplyState(const uint8_t state[KeyCount], float dt);
    // A frame whose reading failed: nothing is down and nothing was pressed.
    // Caps Lock keeps its toggle state.
    void ClearFrame();
};

} // namespace velmar
