// RenderableAABB2: a 2D bounding rectangle that the debug drawing outlines.
//
// The rectangle is in 2D units; Render maps its four corners (and the first
// again) through the 2D batcher's combined transform (its current transform
// with the resolution scale) into back-buffer pixels and draws them as one
// screen-space line strip of four segments in the colour, straight away (not
// through the batch). The 2D entities outline their bounds with it, in red.
#pragma once

#include "Foundation/AABB2.h"
#include "Graphics/Renderable.h"

namespace velmar
{

class RenderableAABB2 : public AABB2, public Renderable
{
public:
    RenderableAABB2() = default;
    RenderableAABB2(const AABB2& box, uint32_t argb) : AABB2(box) { colour = argb; }

    void Render() override;
};

} // namespace velmar
