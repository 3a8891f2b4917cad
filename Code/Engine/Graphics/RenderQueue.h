// RenderQueue: the frame's draw lists and the three passes that draw them.
//
// Each frame the scene graph clears the queue, its visibility walk lists the
// visible entities (Add), those with debug display (AddDebug) and, per
// light, the entities that light reaches (AddToLight), the scene graph sets
// the ambient colour, and Render draws:
//   1. the ambient pass (pass mode 1) over the main list, with no light;
//   2. one lighting pass (pass mode 2) per light, in the order the lights
//      first received an entity, with that light current;
//   3. the debug pass (pass mode 0) over the debug list.
// The render-state manager reads the current light and the ambient colour
// (through the render-target manager's RenderPassState) when it applies
// lights and materials. The last light stays current until the end of the
// frame (RenderTargetManager::EndRender sets it back to null).
//
// A main light lists only entities that are MainLit; any other light lists
// every entity it is given. The lists, created on first use, and the current
// light hold counted references; Clear gives back the lists' references and
// leaves the current light and the ambient colour alone.
//
// One instance, made and destroyed by the graphics device (Singleton).
#pragma once

#include "Foundation/Colour.h"
#include "Foundation/Singleton.h"

#include <memory>
#include <vector>

namespace velmar
{

class RenderList;
class RenderQueueEntry;
class SceneLight;

class RenderQueue : public Singleton<RenderQueue>
{
public:
    RenderQueue();
    ~RenderQueue();

    RenderQueue(const RenderQueue&) = delete;
    RenderQueue& operator=(const RenderQueue&) = delete;

    // A reference on the new light (null allowed), the old one given back.
    void SetLight(SceneLight* light);
    SceneLight* GetCurrentLight() const { return currentLight; }

    void Add(RenderQueueEntry* entity);
    void AddDebug(RenderQueueEntry* entity);
    void AddToLight(SceneLight* light, RenderQueueEntry* entity);
    void Clear();
    void Render();

    // Null until the first Add / AddDebug after a Clear.
    RenderList* GetMainList() const { return mainList.get(); }
    RenderList* GetDebugList() const { return debugList.get(); }
    const std::vector<std::unique_ptr<RenderList>>& GetLightLists() const { return lightLists; }

    // Written by the scene graph before Render; alpha 0.
    Colour ambientColour;

private:
    SceneLight* currentLight = nullptr;
    std::unique_ptr<RenderList> mainList;
    std::vector<std::unique_ptr<RenderList>> lightLists;
    std::unique_ptr<RenderList> debugList;
};

} // namespace velmar
