// CodeSection: the frame loop and the default free camera. See CodeSection.h.
#include "Foundation/Engine/CodeSection.h"

#include "Foundation/Engine/CodeSectionServices.h"
#include "Foundation/Engine/EngineSettings.h"
#include "Foundation/KeyNames.h"
#include "Foundation/String.h"
#include "Foundation/Variable.h"
#include "Foundation/VariableContainer.h"
#include "Foundation/VariableType.h"

namespace velmar
{

namespace
{

// Drives one section from Create to Release and manages the free camera it owns. The constructor
// obtains the camera from the installed services and publishes its handle in a script variable,
// which RegisterVariables must have created beforehand. Run then alternates FrameStep and Render
// until the services or the stop flag end the loop.
const char* const FreeCameraVariable = "freeCameraEntityID";

Variable* CreateGlobal(VariableContainer& globals, const char* name)
{
    return globals.Create(name, "Variable");
}

void CreateKeyNameVariable(VariableContainer& globals, const char* name, int32_t code)
{
    if (Variable* variable = CreateGlobal(globals, name))
    {
        const char* keyName = GetKeyName(code);
        variable->SetText(VariableType::String, keyName != nullptr ? keyName : "");
    }
}

} // namespace

CodeSection::CodeSection()
{
    pauseFlag = false;
    if (installedServices == nullptr)
    {
        return;
    }
    installedServices->SetKeyRepeat(true, KeyRepeatDelay, KeyRepeatInterval);

    int32_t handle = 0;
    freeCamera = installedServices->CreateFreeCamera(handle);

    // The variable is constant to scripts; the section lifts the flag for
    // its own write.
    if (VariableContainer* globals = VariableContainer::GetInstance())
    {
        // Without a registered variable the camera still exists, but its handle is not published.
        if (Variable* variable = globals->Get(FreeCameraVariable))
        {
            variable->SetConstant(false);
            variable->SetUint(VariableType::Int, static_cast<uint32_t>(handle));
            variable->SetConstant(true);
        }
    }
}

CodeSection::~CodeSection()
{
    if (installedServices != nullptr)
    {
        // Clears whichever camera is current, before the section's own is released, so that no
        // frame is drawn through a released one.
        installedServices->SetCurrentCamera(nullptr);
    }
    ReleaseFreeCamera();
}

void CodeSection::Update()
{
    if (installedServices != nullptr && freeCamera != nullptr)
    {
        installedServices->UpdateFreeCamera(freeCamera, frameTime);
    }
}

bool CodeSection::Run()
{
    if (!Create())
    {
        // Release also follows a failed Create, so it must cope with a half-made section.
        Release();
        return false;
    }
    while (FrameStep())
    {
        Render();
    }
    Release();
    // Cleared only after Release, which can still see IsStopping; the section can then be run
    // again.
    stop = false;
    return true;
}

bool CodeSection::FrameStep()
{
    if (installedServices == nullptr)
    {
        return false;
    }
    float dt = installedServices->TickFrameTime();
    // A load of 3 seconds counts as 0.25.
    if (dt > MaxFrameTime)
    {
        dt = MaxFrameTime;
    }
    frameTime = dt;
    // The services run before the stop flag is read, so a flag set during them ends this same
    // frame.
    if (installedServices->UpdateServices(dt))
    {
        return false;
    }
    if (stop)
    {
        return false;
    }
    Update();
    return true;
}

void CodeSection::ReleaseFreeCamera()
{
    Entity* camera = freeCamera;
    // Forgotten before the release, so a second call finds null and does nothing.
    freeCamera = nullptr;
    if (camera != nullptr && installedServices != nullptr)
    {
        installedServices->ReleaseFreeCamera(camera);
    }
}

void CodeSection::RegisterVariables(VariableContainer& globals)
{
    CreateKeyNameVariable(globals, "keyPause", SettingKeyPause);
    CreateKeyNameVariable(globals, "keyAdvance", SettingKeyAdvance);
    if (Variable* paused = CreateGlobal(globals, "paused"))
    {
        paused->Bind(&pauseFlag);
    }
    if (Variable* camera = CreateGlobal(globals, FreeCameraVariable))
    {
        // The value is set before the variable becomes constant.
        camera->SetInt(VariableType::Int, 0);
        camera->SetConstant(true);
    }
}

} // namespace velmar
