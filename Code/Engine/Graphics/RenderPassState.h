// RenderPassState: the frame's pass state as the render-state manager and
// the render targets read it.
//
// The pass mode belongs to the render-target manager (0 normal, also outside
// the queue; 1 ambient; 2 lighting), the current light and the ambient colour
// to the render queue. Whoever owns them registers an implementation with
// RenderStateManager::SetRenderPassState; while none is registered the pass
// is 0, there is no light and the ambient colour is (0, 0, 0, 0), which is
// what a render queue and a render-target manager hold when they are made.
#pragma once

#include "Foundation/Colour.h"

namespace velmar
{

class SceneLight;

class RenderPassState
{
public:
    virtual ~RenderPassState() = default;

    virtual int GetPassMode() const = 0;
    // Null when no light is current.
    virtual SceneLight* GetCurrentLight() const = 0;
    virtual Colour GetAmbientColour() const = 0;
};

} // namespace velmar
