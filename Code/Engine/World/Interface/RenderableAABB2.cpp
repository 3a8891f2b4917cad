// RenderableAABB2: the outline of a 2D rectangle. See RenderableAABB2.h.
#include "World/Interface/RenderableAABB2.h"

#include "Foundation/Matrix3.h"
#include "Foundation/Vector2.h"
#include "Graphics/Render2DManager.h"
#include "Graphics/RenderManager.h"

namespace velmar
{

// Draws a rectangle's outline by mapping its corners on the CPU with the batcher's transform and
// handing them straight to the renderer; with either manager missing it draws nothing.
void RenderableAABB2::Render()
{
    Render2DManager* batcher = Render2DManager::GetInstance();
    RenderManager* renderer = RenderManager::GetInstance();
    if (batcher == nullptr || renderer == nullptr)
    {
        return;
    }
    const Matrix3& transform = batcher->GetTransform();
    const Vector2 points[5] = {
        transform.TransformPoint2(Vector2(minX, minY)), transform.TransformPoint2(Vector2(maxX, minY)),
        transform.TransformPoint2(Vector2(maxX, maxY)), transform.TransformPoint2(Vector2(minX, maxY)),
        transform.TransformPoint2(Vector2(minX, minY)),
    };
    // The 4 counts segments, not points: five points, the last equal to the first, close the
    // outline.
    renderer->Draw2DLineStrip(points, 4, colour);
}

} // namespace velmar
