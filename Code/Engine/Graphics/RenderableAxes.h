// RenderableAxes: three labelled axes from the origin, each of the axis
// length, with an arrow head and its letter: X red, Y green, Z blue (fixed
// colours; the Renderable colour is not used). Drawn as 17 debug lines.
#pragma once

#include "Graphics/Renderable.h"

namespace velmar
{

class RenderableAxes : public Renderable
{
public:
    RenderableAxes() = default;
    explicit RenderableAxes(float axisLength) : length(axisLength) {}

    void Render() override;

    float length = 1.0f;
};

} // namespace velmar
