// RenderableAxes: the 17 lines. See RenderableAxes.h.
#include "Graphics/RenderableAxes.h"

#include "Foundation/Vector3.h"
#include "Graphics/RenderManager.h"

#include <array>
#include <cstdint>

namespace velmar
{

namespace
{

// Draws a fixed table of line segments, stored for an axis of length 1 and multiplied by the real
// length only when drawn. One factor therefore sizes the axes, arrow heads and letters together,
// and the table itself never changes.
struct AxisLine
{
    // Packed ARGB, passed on unchanged to the line drawing.
    uint32_t colour;
    float from[3];
    float to[3];
};

constexpr uint32_t Red = 0xFFFF0000;
constexpr uint32_t Green = 0xFF00FF00;
constexpr uint32_t Blue = 0xFF0000FF;

// In units of the axis length: each axis, its arrow head and its letter.
constexpr std::array<AxisLine, 17> AxisLines = {{
    {Red, {0, 0, 0}, {1, 0, 0}},
    {Red, {0.93f, 0.035f, 0}, {1, 0, 0}},
    {Red, {0.93f, -0.035f, 0}, {1, 0, 0}},
    {Red, {1.015f, 0.02f, 0}, {1.055f, -0.02f, 0}},
    {Red, {1.055f, 0.02f, 0}, {1.015f, -0.02f, 0}},
    {Green, {0, 0, 0}, {0, 1, 0}},
    {Green, {0.035f, 0.93f, 0}, {0, 1, 0}},
    {Green, {-0.035f, 0.93f, 0}, {0, 1, 0}},
    {Green, {-0.02f, 1.055f, 0}, {0, 1.035f, 0}},
    {Green, {0.02f, 1.055f, 0}, {0, 1.035f, 0}},
    {Green, {0, 1.015f, 0}, {0, 1.035f, 0}},
    {Blue, {0, 0, 0}, {0, 0, 1}},
    {Blue, {0.035f, 0, 0.93f}, {0, 0, 1}},
    {Blue, {-0.035f, 0, 0.93f}, {0, 0, 1}},
    {Blue, {-0.02f, 0.02f, 1.015f}, {0.02f, 0.02f, 1.015f}},
    {Blue, {-0.02f, -0.02f, 1.015f}, {0.02f, 0.02f, 1.015f}},
    {Blue, {-0.02f, -0.02f, 1.015f}, {0.02f, -0.02f, 1.015f}},
}};

} // namespace

// With a length of 2 the red axis ends at x = 2 and its upper arrow stroke starts at (1.86, 0.07,
// 0); a length of 0 collapses every line into the origin. Without a render manager nothing is
// drawn.
void RenderableAxes::Render()
{
    RenderManager* renderer = RenderManager::GetInstance();
    if (renderer == nullptr)
    {
        return;
    }
    const float l = length;
    for (const AxisLine& line : AxisLines)
    {
        renderer->DrawLine(Vector3(line.from[0] * l, line.from[1] * l, line.from[2] * l),
                           Vector3(line.to[0] * l, line.to[1] * l, line.to[2] * l), line.colour);
    }
}

} // namespace velmar
