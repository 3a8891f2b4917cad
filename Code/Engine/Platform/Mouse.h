// Mouse: the per-frame mouse state that everything reads.
//
// Three buttons in DirectInput order (0 left, 1 right, 2 middle; the scripts'
// button constants use these numbers), each down now, down in the previous
// frame and went down in this frame; the cursor position in back-buffer
// pixels (z is always 0) with last frame's beside it; and the movement of this
// frame in mouse units (x, y and the wheel as z, 120 per notch), smoothed over
// time: SmoothDeltas averages the raw movement of the newest frames until
// their frame times add up to the smoothing time (at least one frame, at most
// the 128 kept). The axis numbers 0, 1, 2 of the scripts index position and
// movement.
//
// The smoothing time is one process-wide float, 0.01 s at start; the settings
// file writes it and the console variable mouseSmoothTime is bound to it
// (InputManager::RegisterVariables). With 0.01 s and 60 frames per second only
// the newest frame counts.
//
// A platform mouse (DIMouse) reads its device in Update; the state changes
// only there, once per frame.
#pragma once

#include <cstdint>

namespace velmar
{

class Mouse
{
public:
    static constexpr int ButtonCount = 3;
    static constexpr int HistorySize = 128;

    Mouse();
    Mouse(const Mouse&) = delete;
    Mouse& operator=(const Mouse&) = delete;

    // dt: the frame time in seconds.
    virtual void Update(float dt) = 0;
    virtual void Acquire(bool acquire) = 0;
    virtual ~Mouse();

    // Buttons up; positions, movement and the history index 0; every stored
    // movement 0 and every stored frame time 1/60 s.
    void Reset();

    // Stores the raw movement (in movement) and dt at the history index,
    // replaces movement by the mean of the newest samples (see the head
    // comment) and advances the index.
    void SmoothDeltas(float dt);

    // False for buttons outside 0 to 2.
    bool IsButtonDown(int button) const;
    bool WasButtonPressed(int button) const;

    static float GetSmoothTime() { return smoothTime; }
    static void SetSmoothTime(float seconds) { smoothTime = seconds; }
    // The process-wide smoothing time itself, for binding a variable to it.
    static float* GetSmoothTimeLocation() { return &smoothTime; }

    bool buttons[ButtonCount] = {};
    bool previousButtons[ButtonCount] = {};
    bool buttonsPressed[ButtonCount] = {};
    int32_t position[3] = {};
    int32_t previousPosition[3] = {};
    float movement[3] = {};
    int32_t historyIndex = 0;
    float movementHistory[HistorySize][3] = {};
    float frameTimeHistory[HistorySize] = {};

private:
    static inline float smoothTime = 0.01f;
};

} // namespace velmar
