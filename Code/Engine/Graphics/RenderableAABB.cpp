// RenderableAABB: the twelve edges. See RenderableAABB.h.
#include "Graphics/RenderableAABB.h"

#include "Graphics/RenderManager.h"

#include <initializer_list>

namespace velmar
{

// Eight of the twelve edges come from two closed face outlines and four from lines along z.
// Nothing is drawn when there is no render manager.
void RenderableAABB::Render()
{
    RenderManager* renderer = RenderManager::GetInstance();
    if (renderer == nullptr)
    {
        return;
    }
    const Vector3& a = min;
    const Vector3& b = max;
    for (float z : {a.z, b.z})
    {
        const Vector3 face[5] = {Vector3(a.x, a.y, z), Vector3(b.x, a.y, z), Vector3(b.x, b.y, z),
                                 Vector3(a.x, b.y, z), Vector3(a.x, a.y, z)};
        // The count is in segments: five points, the first repeated last, make four edges.
        renderer->DrawLineStrip(face, 4, colour);
    }
    const float corners[4][2] = {{a.x, a.y}, {a.x, b.y}, {b.x, a.y}, {b.x, b.y}};
    for (const auto& corner : corners)
    {
        renderer->DrawLine(Vector3(corner[0], corner[1], a.z), Vector3(corner[0], corner[1], b.z), colour);
    }
}

} // namespace velmar
