// RenderTargetManager: begins and ends each frame's render target, holds the
// current camera and the pass mode.
//
// A frame is BeginRender (null: the render-target container's "BackBuffer"),
// the drawing, then EndRender. BeginRender runs the target's own begin
// (device-loss test, surfaces, clear, scene) and, when that fails, returns
// false with no current target: the caller draws nothing and does not call
// EndRender. Otherwise the current camera's view, projection and eye (its
// world position) go to the render-state manager; with no camera the
// matrices stay as they were. EndRender returns the pass mode to 0, lets the
// render queue's light go, draws the frame's batched quads (the 3D batch,
// then the 2D batch), ends the target (which presents the back buffer) and
// forgets it.
//
// The pass mode (0 normal, also everything drawn outside the queue; 1
// ambient; 2 lighting) is read by everything that draws per pass through the
// render-state manager, for which this manager is the registered
// RenderPassState while it lives. Changing it lets the current target apply
// it (depth compare LESSEQUAL in 0 and 1, EQUAL in 2). The scene's current
// light and ambient colour belong to the render queue and are read from it
// (no light and an ambient colour of 0 while there is no queue).
//
// The camera is a counted reference; its ID (0 without one) is kept in one
// process-wide integer to which RegisterVariables binds the global variable
// "cameraEntity". The aspect ratio is the main window's client width over
// its height (the device's back buffer when there is no window; 0 while the
// window has no client area).
//
// One instance, made and destroyed by the graphics device (Singleton).
#pragma once

#include "Foundation/Colour.h"
#include "Foundation/Singleton.h"
#include "Graphics/RenderPassState.h"

#include <cstdint>

namespace velmar
{

class RenderCamera;
class RenderTarget;
class SceneLight;

class RenderTargetManager : public Singleton<RenderTargetManager>, public RenderPassState
{
public:
    RenderTargetManager();
    ~RenderTargetManager() override;

    RenderTargetManager(const RenderTargetManager&) = delete;
    RenderTargetManager& operator=(const RenderTargetManager&) = delete;

    // A reference on the new camera (null allowed), the old one given back.
    void SetCamera(RenderCamera* camera);
    RenderCamera* GetCamera() const { return camera; }

    bool BeginRender(RenderTarget* target);
    void EndRender();
    // Between BeginRender and EndRender; a change is applied by the target.
    void SetPassMode(int mode);
    RenderTarget* GetCurrentTarget() const { return currentTarget; }

    float GetAspectRatio() const;

    // RenderPassState.
    int GetPassMode() const override { return passMode; }
    SceneLight* GetCurrentLight() const override;
    Colour GetAmbientColour() const override;

    // Creates "cameraEntity", a writable int bound to the camera ID, set to 0.
    static void RegisterVariables();
    static int32_t GetCameraID() { return cameraID; }

private:
    RenderTarget* currentTarget = nullptr;
    RenderCamera* camera = nullptr;
    int32_t passMode = 0;

    static inline int32_t cameraID = 0;
};

} // namespace velmar
