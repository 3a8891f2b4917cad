// FreeCamera: a camera flown by the keyboard and the mouse.
//
// The engine's default camera (one per running world) and the camera shown
// after a script error. Its update is the fly control alone: the keys move
// it along its angles (pitch x, yaw y, radians), up and down, and sideways;
// the mouse turns it; the angles are wrapped into [0, 2 pi). Nothing else of
// the entity updates (no children, no script). While its control lock is set
// it does not move at all.
//
// The input comes from the FreeCameraInput installed with SetInput; with
// none installed the camera stays where it is.
#pragma once

#include "World/Camera.h"

namespace velmar
{

struct FreeCameraInput;

class FreeCamera : public Camera
{
public:
    FreeCamera();
    ~FreeCamera() override;

    // The fly control.
    void Update(float dt) override;
    void UpdateControl(float dt);

    bool IsControlLocked() const { return controlLocked; }
    void SetControlLocked(bool on) { controlLocked = on; }

    static void SetInput(const FreeCameraInput* frameInput) { input = frameInput; }
    static const FreeCameraInput* GetInput() { return input; }

private:
    bool controlLocked = false;

    static inline const FreeCameraInput* input = nullptr;
};

} // namespace velmar
