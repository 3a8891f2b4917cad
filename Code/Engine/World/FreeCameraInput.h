// FreeCameraInput: what the free camera's fly control reads each frame.
//
// The input code fills one of these once per frame from the keyboard (the
// held state of the six free-camera keys of the settings, and of either
// Control and either Shift key), the mouse's smoothed movement and the
// engine's free-camera settings, and installs it with FreeCamera::SetInput;
// tests fill their own. A free camera with no input installed stays where it
// is.
#pragma once

namespace velmar
{

struct FreeCameraInput
{
    // Held this frame.
    bool forward = false;
    bool backward = false;
    bool strafeLeft = false;
    bool strafeRight = false;
    bool up = false;
    bool down = false;
    bool control = false; // either Control key: ten times the speed
    bool shift = false;   // either Shift key: twice the speed
    // The mouse's smoothed movement this frame, in mouse units.
    float mouseX = 0.0f;
    float mouseY = 0.0f;
    // The settings freeCameraMoveSpeed, freeCameraTurnSpeed and invertMouse.
    float moveSpeed = 100.0f;
    float turnSpeed = 0.005f;
    bool invertMouse = false;
};

} // namespace velmar
