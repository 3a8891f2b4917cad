// RenderTargetManager: the frame's target, the camera and the pass mode. See
// RenderTargetManager.h.
#include "Graphics/RenderTargetManager.h"

#include "Foundation/String.h"
#include "Foundation/Variable.h"
#include "Foundation/VariableContainer.h"
#include "Foundation/VariableType.h"
#include "Graphics/GraphicsDevice.h"
#include "Graphics/Render2DManager.h"
#include "Graphics/Render3DManager.h"
#include "Graphics/RenderCamera.h"
#include "Graphics/RenderQueue.h"
#include "Graphics/RenderStateManager.h"
#include "Graphics/RenderTarget.h"
#include "Graphics/RenderTargetContainer.h"
#include "Platform/PCWindowManager.h"

namespace velmar
{

// Registers itself as the source of pass, light and ambient colour. The state manager must exist
// by now, or it goes on using its defaults.
RenderTargetManager::RenderTargetManager()
{
    if (RenderStateManager* states = RenderStateManager::GetInstance())
    {
        states->SetRenderPassState(this);
    }
}

RenderTargetManager::~RenderTargetManager()
{
    // Gives back the camera reference through the same path as a camera change.
    SetCamera(nullptr);
    if (RenderStateManager* states = RenderStateManager::GetInstance())
    {
        // Another pass state may have been registered since; only its own registration is
        // withdrawn.
        if (states->GetRenderPassState() == this)
        {
            states->SetRenderPassState(nullptr);
        }
    }
}

void RenderTargetManager::SetCamera(RenderCamera* newCamera)
{
    if (newCamera != nullptr)
    {
        // The new reference is taken before the old one is released, so setting the same camera
        // again can't drop its last reference.
        newCamera->AddCameraReference();
    }
    RenderCamera* old = camera;
    camera = newCamera;
    cameraID = newCamera != nullptr ? newCamera->GetCameraID() : 0;
    if (old != nullptr)
    {
        old->ReleaseCameraReference();
    }
}

bool RenderTargetManager::BeginRender(RenderTarget* target)
{
    // Null means the back buffer. It stays null when there is no container, and the frame then
    // fails below.
    if (target == nullptr)
    {
        RenderTargetContainer* targets = RenderTargetContainer::GetInstance();
        target = targets != nullptr ? targets->GetBackBuffer() : nullptr;
    }
    // Set before the target begins, so it is already current during that call, and cleared again
    // on failure.
    currentTarget = target;
    if (target == nullptr || !target->BeginRender())
    {
        currentTarget = nullptr;
        return false;
    }
    RenderStateManager* states = RenderStateManager::GetInstance();
    // The camera is read once per frame, here; moving it later shows in the next frame. Without a
    // camera the matrices already set stay in use.
    if (camera != nullptr && states != nullptr)
    {
        states->SetViewMatrix(camera->GetCameraViewMatrix());
        states->SetProjectionMatrix(camera->GetCameraProjectionMatrix());
        states->eyePosition = camera->GetCameraEyePosition();
    }
    return true;
}

void RenderTargetManager::EndRender()
{
    if (currentTarget == nullptr)
    {
        return;
    }
    // Returns to pass 0 while the target is still current, so the quads flushed below are not
    // drawn with the settings of the last pass.
    if (passMode != 0)
    {
        passMode = 0;
        currentTarget->ApplyPassMode();
    }
    // The queue's last lighting pass left its light current.
    if (RenderQueue* queue = RenderQueue::GetInstance())
    {
        queue->SetLight(nullptr);
    }
    // The frame's quads go last, billboards and particles under the 2D
    // interface.
    if (Render3DManager* quads3D = Render3DManager::GetInstance())
    {
        quads3D->Flush();
    }
    if (Render2DManager* quads2D = Render2DManager::GetInstance())
    {
        quads2D->Flush();
    }
    RenderTarget* target = currentTarget;
    // Cleared before the target ends, so a pass change made during that call is stored but not
    // applied to a finished frame.
    currentTarget = nullptr;
    target->EndRender();
}

void RenderTargetManager::SetPassMode(int mode)
{
    if (mode == passMode)
    {
        return;
    }
    // ApplyPassMode takes no argument, so the new mode has to be stored before the call. Outside a
    // frame it is only stored.
    passMode = mode;
    if (currentTarget != nullptr)
    {
        currentTarget->ApplyPassMode();
    }
}

SceneLight* RenderTargetManager::GetCurrentLight() const
{
    const RenderQueue* queue = RenderQueue::GetInstance();
    return queue != nullptr ? queue->GetCurrentLight() : nullptr;
}

Colour RenderTargetManager::GetAmbientColour() const
{
    const RenderQueue* queue = RenderQueue::GetInstance();
    return queue != nullptr ? queue->ambientColour : Colour();
}

float RenderTargetManager::GetAspectRatio() const
{
    int width = 0;
    int height = 0;
    const GraphicsDevice* device = GraphicsDevice::GetInstance();
    const PCWindowManager* windows = PCWindowManager::GetPCInstance();
    // The window's client size is used when the device draws into that window or there is no
    // device; otherwise the device's own size is.
    if (windows != nullptr && windows->IsWindowCreated() &&
        (device == nullptr || device->GetWindow() == windows->GetNativeWindow()))
    {
        windows->GetClientSize(width, height);
    }
    else if (device != nullptr)
    {
        width = device->GetWidth();
        height = device->GetHeight();
    }
    // A zero size would divide by zero, so 0 is returned and callers must expect it. 1280x720
    // gives about 1.78.
    if (width <= 0 || height <= 0)
    {
        return 0.0f;
    }
    return static_cast<float>(width) / static_cast<float>(height);
}

void RenderTargetManager::RegisterVariables()
{
    VariableContainer* globals = VariableContainer::GetInstance();
    if (globals == nullptr)
    {
        return;
    }
    if (Variable* variable = globals->Create(String("cameraEntity"), String("Variable")))
    {
        // Binds the member that SetCamera updates, so the variable is tied to the current camera's
        // id, with 0 for none.
        variable->Bind(&cameraID);
        variable->SetInt(VariableType::Int, 0);
    }
}

} // namespace velmar
