// RenderList: one draw list of the render queue (see RenderList.h).
#include "Graphics/RenderList.h"

#include "Graphics/RenderQueueEntry.h"
#include "Graphics/SceneLight.h"

namespace velmar
{

RenderList::RenderList(SceneLight* listLight) : light(listLight)
{
    if (light != nullptr)
    {
        light->AddLightReference();
    }
}

RenderList::~RenderList()
{
    // Taken out first, so that nothing a release sets off can find a
    // half-emptied list.
    std::vector<RenderQueueEntry*> listed;
    listed.swap(entities);
    for (RenderQueueEntry* entity : listed)
    {
        entity->ReleaseQueueReference();
    }
    SceneLight* listLight = light;
    light = nullptr;
    if (listLight != nullptr)
    {
        listLight->ReleaseLightReference();
    }
}

void RenderList::Add(RenderQueueEntry* entity)
{
    if (entity == nullptr)
    {
        return;
    }
    entity->AddQueueReference();
    entities.push_back(entity);
}

void RenderList::Render()
{
    // By index: an entity's draw never adds to the list it is drawn from, but
    // an index stays sound even if one did.
    for (size_t i = 0; i < entities.size(); ++i)
    {
        entities[i]->Render();
    }
}

void RenderList::RenderDebug()
{
    for (size_t i = 0; i < entities.size(); ++i)
    {
        entities[i]->RenderDebug();
    }
}

} // namespace velmar
