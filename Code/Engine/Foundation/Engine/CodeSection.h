// CodeSection: one world's frame loop, the base of World.
//
// The world stack (WorldManager) runs the section on top of its stack with
// Run: Create, then frame after frame FrameStep and Render, then Release.
// FrameStep ticks the engine's frame timer, clamps the time to at most
// MaxFrameTime (a long load must not make everything jump), runs the
// engine's services and then the section's Update; the frame in which the
// services report a stop (window closed, Escape) or the stop flag is set is
// neither updated nor rendered. The section's own operations are virtual:
// slot order destructor, Create, Release, Update, Render.
//
// Each section owns a default free camera, created by its constructor
// through the engine's services, its handle published in the constant
// script variable "freeCameraEntityID", and given back by the destructor
// (or earlier by ReleaseFreeCamera, the world's full release).
//
// The world stack also writes two flags here: unload (true at construction:
// the next Release is a full release and the stack deletes the section
// after its frame loop; false while it is suspended under another) and
// resumed (the next Create continues a suspended section instead of
// loading it).
//
// Process-wide flags that the sections share: the pause flag (the script
// variable "paused"; scripts alone read and write it; every new section
// clears it) and the render flag ("renderWorld", 1 at start; while it is 0
// a world draws nothing).
//
// Nothing happens without services (CodeSection::SetServices): no camera is
// made, and FrameStep ends the loop at once, since there is no clock.
#pragma once

#include <cstdint>

namespace velmar
{

class CodeSectionServices;
class Entity;
class VariableContainer;

class CodeSection
{
public:
    static constexpr float MaxFrameTime = 0.25f;
    static constexpr float InitialFrameTime = 1.0f / 90.0f;
    static constexpr float KeyRepeatDelay = 0.25f;
    static constexpr float KeyRepeatInterval = 0.03f;

    CodeSection();
    virtual ~CodeSection();

    CodeSection(const CodeSection&) = delete;
    CodeSection& operator=(const CodeSection&) = delete;

    virtual bool Create() = 0;
    virtual void Release() = 0;
    // Flies the default free camera when it is the current camera.
    virtual void Update();
    virtual void Render() = 0;

    // Create, the frames, Release; false (after Release) when Create fails.
    bool Run();
    // One frame up to the update; false ends the loop.
    bool FrameStep();

    bool IsStopping() const { return stop; }
    void SetStop(bool on) { stop = on; }
    // The clamped time of the current frame, in seconds.
    float GetFrameTime() const { return frameTime; }

    bool GetUnload() const { return unload; }
    void SetUnload(bool on) { unload = on; }
    bool GetResumed() const { return resumed; }
    void SetResumed(bool on) { resumed = on; }

    Entity* GetFreeCamera() const { return freeCamera; }
    // Gives the free camera back now and forgets it; nothing when already gone.
    void ReleaseFreeCamera();

    static void SetServices(CodeSectionServices* services) { installedServices = services; }
    static CodeSectionServices* GetServices() { return installedServices; }

    static bool& PauseFlag() { return pauseFlag; }
    static int32_t& RenderWorldFlag() { return renderWorldFlag; }

    // The section's rows of the engine's variables, in order: "keyPause" and
    // "keyAdvance" (strings: the key names of the settings), "paused" (bool,
    // bound to the pause flag) and "freeCameraEntityID" (int constant 0,
    // written by each new section).
    static void RegisterVariables(VariableContainer& globals);

private:
    bool stop = false;
    float frameTime = InitialFrameTime;
    Entity* freeCamera = nullptr;
    bool unload = true;
    bool resumed = false;

    static inline CodeSectionServices* installedServices = nullptr;
    static inline bool pauseFlag = false;
    static inline int32_t renderWorldFlag = 1;
};

} // namespace velmar
