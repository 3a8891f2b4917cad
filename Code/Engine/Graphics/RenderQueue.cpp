// RenderQueue: the frame's lists and passes (see RenderQueue.h).
#include "Graphics/RenderQueue.h"

#include "Graphics/RenderList.h"
#include "Graphics/RenderQueueEntry.h"
#include "Graphics/RenderTargetManager.h"
#include "Graphics/SceneLight.h"

namespace velmar
{

// Gathers a frame's entities into a main list, a debug list and one list per light, then draws
// them pass by pass, announcing each pass to the render-target manager. Render leaves the lists
// filled, so Clear has to run before the next frame is queued or the old entities are drawn again.
RenderQueue::RenderQueue() = default;

RenderQueue::~RenderQueue()
{
    Clear();
    // Clear does not touch the current light, so its reference is given back here.
    SetLight(nullptr);
}

void RenderQueue::SetLight(SceneLight* light)
{
    // Taking the new reference first matters when the same light is set again: its count goes from
    // 1 to 2 and back to 1, never through 0.
    if (light != nullptr)
    {
        light->AddLightReference();
    }
    SceneLight* old = currentLight;
    currentLight = light;
    if (old != nullptr)
    {
        old->ReleaseLightReference();
    }
}

void RenderQueue::Add(RenderQueueEntry* entity)
{
    if (!mainList)
    {
        mainList = std::make_unique<RenderList>(nullptr);
    }
    mainList->Add(entity);
}

void RenderQueue::AddDebug(RenderQueueEntry* entity)
{
    if (!debugList)
    {
        debugList = std::make_unique<RenderList>(nullptr);
    }
    debugList->Add(entity);
}

void RenderQueue::AddToLight(SceneLight* light, RenderQueueEntry* entity)
{
    if (light == nullptr || entity == nullptr)
    {
        return;
    }
    // Tested before the search, so a refused entity never creates an empty list and with it a
    // lighting pass that draws nothing.
    if (light->IsMainLight() && !entity->IsMainLit())
    {
        return;
    }
    for (const std::unique_ptr<RenderList>& list : lightLists)
    {
        if (list->GetLight() == light)
        {
            list->Add(entity);
            return;
        }
    }
    lightLists.push_back(std::make_unique<RenderList>(light));
    lightLists.back()->Add(entity);
}

void RenderQueue::Clear()
{
    // The lists leave the queue before they give their references back.
    std::unique_ptr<RenderList> main = std::move(mainList);
    std::vector<std::unique_ptr<RenderList>> lights;
    lights.swap(lightLists);
    std::unique_ptr<RenderList> debug = std::move(debugList);
    main.reset();
    lights.clear();
    debug.reset();
}

void RenderQueue::Render()
{
    RenderTargetManager* targets = RenderTargetManager::GetInstance();
    SetLight(nullptr);

    // Without a render-target manager the lists are still drawn; only the pass mode goes
    // unreported.
    if (targets != nullptr)
    {
        targets->SetPassMode(1);
    }
    if (mainList)
    {
        mainList->Render();
    }

    if (targets != nullptr)
    {
        targets->SetPassMode(2);
    }
    for (const std::unique_ptr<RenderList>& list : lightLists)
    {
        SetLight(list->GetLight());
        list->Render();
    }

    if (targets != nullptr)
    {
        // Set even when there is no debug list, so the mode is back to 0 after every Render.
        targets->SetPassMode(0);
    }
    if (debugList)
    {
        debugList->RenderDebug();
    }
}

} // namespace velmar
