// RenderList: one of the render queue's draw lists, the entities of one pass
// in the order they were added, with the light the list belongs to (null for
// the main and the debug list).
//
// The list holds a reference on its light and on every entity it lists and
// gives them all back when it is destroyed. Render calls each entity's draw
// in insertion order, RenderDebug each entity's debug draw.
#pragma once

#include <vector>

namespace velmar
{

class RenderQueueEntry;
class SceneLight;

class RenderList
{
public:
    explicit RenderList(SceneLight* light);
    ~RenderList();

    RenderList(const RenderList&) = delete;
    RenderList& operator=(const RenderList&) = delete;

    // Appends the entity with a reference. Null does nothing.
    void Add(RenderQueueEntry* entity);
    void Render();
    void RenderDebug();

    SceneLight* GetLight() const { return light; }
    const std::vector<RenderQueueEntry*>& GetEntities() const { return entities; }

private:
    SceneLight* light = nullptr;
    std::vector<RenderQueueEntry*> entities;
};

} // namespace velmar
