// Renderable: a shape that the debug drawing can draw, in one packed ARGB
// colour (opaque white unless set).
//
// RenderableAABB (a box's twelve edges) and RenderableAxes (three labelled
// axes) implement it; the entities make them as temporaries in their debug
// pass after setting the world matrix they are drawn in.
#pragma once

#include <cstdint>

namespace velmar
{

class Renderable
{
public:
    virtual ~Renderable() = default;

    virtual void Render() = 0;

    uint32_t colour = 0xFFFFFFFF;
};

} // namespace velmar
