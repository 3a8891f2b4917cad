// RenderableAABB: a bounding box drawn as its twelve edges, in the colour of
// its Renderable part, through the render manager's 3D debug lines.
#pragma once

#include "Foundation/AABB.h"
#include "Graphics/Renderable.h"

namespace velmar
{

class RenderableAABB : public Renderable, public AABB
{
public:
    RenderableAABB() = default;
    explicit RenderableAABB(const AABB& box) : AABB(box) {}

    // The face at min z and the face at max z as closed strips, then the
    // four edges between them.
    void Render() override;
};

} // namespace velmar
