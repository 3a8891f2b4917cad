// RenderQueueEntry: what the render queue holds of an entity it draws.
//
// The renderable entities of the world implement it (the graphics code never
// sees an entity): Render is the entity's draw for the current pass, called
// once in the ambient pass and once more in each lighting pass that lists
// it; RenderDebug is its debug drawing, called by the debug pass in pass mode
// 0. IsMainLit says whether a main light lights the entity. The queue holds
// each entry it lists as a counted reference, taken with AddQueueReference
// and given back with ReleaseQueueReference.
#pragma once

namespace velmar
{

class RenderQueueEntry
{
public:
    virtual ~RenderQueueEntry() = default;

    virtual void AddQueueReference() = 0;
    virtual void ReleaseQueueReference() = 0;
    virtual void Render() = 0;
    virtual void RenderDebug() = 0;
    virtual bool IsMainLit() const = 0;
};

} // namespace velmar
