// ProgressBarEntity2D: a texture drawn over the part of the entity's
// rectangle that an integer value fills between a minimum and a maximum.
//
// Horizontal bars (orientation 0) fill from the left, vertical ones (1) from
// the top; the texture is cut with the bar, not squeezed. The bar is worked
// out by SetValue only: a change of size, range or orientation shows at the
// next SetValue. Before the first SetValue, and for a range whose minimum
// equals its maximum, the bar is empty. The entity owns its texture
// reference and its copy of "+2DTextureVertexColourAlpha"; without a
// texture it draws nothing.
//
//     bar->SetTexture("Health");
//     bar->SetMinimum(0);
//     bar->SetMaximum(10);
//     bar->SetValue(3); // the left 30 % of the rectangle and of the texture
#pragma once

#include "Foundation/String.h"
#include "World/Interface/Entity2D.h"

#include <cstdint>

namespace velmar
{

class Material;
class Texture;

class ProgressBarEntity2D : public Entity2D
{
public:
    static constexpr int32_t Horizontal = 0;
    static constexpr int32_t Vertical = 1;

    ProgressBarEntity2D();
    ~ProgressBarEntity2D() override;

    void Render() override;

    void SetTexture(const String& textureName);
    // The value held within the range, then the bar for it.
    void SetValue(int32_t newValue);

    int32_t GetOrientation() const { return orientation; }
    void SetOrientation(int32_t newOrientation) { orientation = newOrientation; }
    int32_t GetMinimum() const { return minimum; }
    void SetMinimum(int32_t newMinimum) { minimum = newMinimum; }
    int32_t GetMaximum() const { return maximum; }
    void SetMaximum(int32_t newMaximum) { maximum = newMaximum; }
    int32_t GetValue() const { return value; }
    float GetBarWidth() const { return barWidth; }
    float GetBarHeight() const { return barHeight; }
    float GetUExtent() const { return uExtent; }
    float GetVExtent() const { return vExtent; }
    Texture* GetTexture() const { return texture; }
    Material* GetMaterial() const { return material; }

private:
    Texture* texture = nullptr;
    Material* material = nullptr;
    int32_t orientation = Horizontal;
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t value = 0;
    float barWidth = 0.0f;
    float barHeight = 0.0f;
    float uExtent = 0.0f;
    float vExtent = 0.0f;
};

} // namespace velmar
