// CodeSectionServices: what a frame loop needs from the engine that runs it.
//
// CodeSection and the world stack sit below the subsystems they drive (the
// window, input, the entity containers, the render-target manager), so they
// reach them through this interface, which the engine implements and
// installs with CodeSection::SetServices while it lives. Tests install their
// own to drive a frame loop with scripted frame times and no window.
//
// The free camera is handed around as an Entity pointer that this layer only
// stores and passes back; only the implementation knows the class.
#pragma once

#include <cstdint>

namespace velmar
{

class Entity;

class CodeSectionServices
{
public:
    // Ticks the frame timer and returns the seconds it measured, unclamped.
    virtual float TickFrameTime() = 0;
    // The engine's per-frame services (window messages, input, sound,
    // Flash). True means stop: the window was closed, or Escape was pressed
    // while quit-on-Escape is on.
    virtual bool UpdateServices(float dt) = 0;
    // Switches the keyboard's auto-repeat on or off, with these times.
    virtual void SetKeyRepeat(bool on, float delay, float interval) = 0;
    // A new default free camera in the entity container and its handle
    // (null and 0 when none can be made).
    virtual Entity* CreateFreeCamera(int32_t& handle) = 0;
    // Gives the section's reference on its free camera back; null does nothing.
    virtual void ReleaseFreeCamera(Entity* camera) = 0;
    // Makes the camera the one the frame is drawn through (null: none).
    virtual void SetCurrentCamera(Entity* camera) = 0;
    // Flies the free camera by the frame's input when it is the current camera.
    virtual void UpdateFreeCamera(Entity* camera, float dt) = 0;

protected:
    CodeSectionServices() = default;
    ~CodeSectionServices() = default;
};

} // namespace velmar
