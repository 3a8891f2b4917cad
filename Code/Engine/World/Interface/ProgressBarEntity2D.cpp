// ProgressBarEntity2D: the filled part of a bar (see ProgressBarEntity2D.h).
#include "World/Interface/ProgressBarEntity2D.h"

#include "Graphics/Render2DManager.h"
#include "World/Interface/Entity2DKinds.h"
#include "World/Interface/TexturedLook.h"

#include <algorithm>

namespace velmar
{

ProgressBarEntity2D::ProgressBarEntity2D()
{
    AddKindBits(Entity2DKind::ProgressBar);
}

ProgressBarEntity2D::~ProgressBarEntity2D()
{
    ReleaseTexturedLook(texture, material);
}

void ProgressBarEntity2D::SetTexture(const String& textureName)
{
    SetTexturedLook(textureName, texture, material);
}

void ProgressBarEntity2D::SetValue(int32_t newValue)
{
    // Raised to the minimum first, so a range whose minimum lies above its
    // maximum ends at the maximum.
    value = std::min(std::max(newValue, minimum), maximum);
    // An empty range has nothing to fill: the bar is drawn empty rather
    // than dividing by zero.
    const int64_t span = static_cast<int64_t>(maximum) - minimum;
    const float fraction =
        span != 0 ? static_cast<float>(static_cast<double>(static_cast<int64_t>(value) - minimum) / span) : 0.0f;
    if (orientation == Horizontal)
    {
        barWidth = GetWidth() * fraction;
        barHeight = GetHeight();
        uExtent = fraction;
        vExtent = 1.0f;
    }
    else if (orientation == Vertical)
    {
        barWidth = GetWidth();
        barHeight = GetHeight() * fraction;
        uExtent = 1.0f;
        vExtent = fraction;
    }
}

void ProgressBarEntity2D::Render()
{
    RenderFrame([this] {
        Render2DManager* batcher = Render2DManager::GetInstance();
        if (batcher != nullptr && material != nullptr)
        {
            batcher->SetTransform(GetWorldTransform());
            batcher->AddQuad(0.0f, 0.0f, barWidth, barHeight, 0.0f, 0.0f, uExtent, vExtent, GetPackedColour(),
                             material);
        }
    });
}

} // namespace velmar
