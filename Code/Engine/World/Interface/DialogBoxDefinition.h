// DialogBoxDefinition: how a framed rectangle is cut from a texture into nine
// pieces, in four looks (resource kind 5).
//
// The pieces form three columns (left, centre and right widths) and three
// rows (top, centre and bottom heights), in texture pixels: the corners keep
// their size, the edges stretch along one axis and the centre along both.
// Each look (normal, visited, highlight, selected) has its texture, its
// material name and the top-left corner of its nine-piece image in its
// texture. The definition holds one counted reference on each texture it is
// given and gives them back when it dies or is given new ones.
//
//     Texture* textures[DialogBoxDefinition::LookCount] = {frame, nullptr, frameLit, nullptr};
//     definition->SetProperties(textures, materialNames, offsets, 8, 16, 8, 8, 16, 8);
#pragma once

#include "Foundation/Resource.h"
#include "Foundation/String.h"

namespace velmar
{

class Texture;

class DialogBoxDefinition : public Resource
{
public:
    enum Look : int
    {
        LookNormal = 0,
        LookVisited = 1,
        LookHighlight = 2,
        LookSelected = 3,
    };
    static constexpr int LookCount = 4;

    DialogBoxDefinition();
    ~DialogBoxDefinition() override;

    DialogBoxDefinition(const DialogBoxDefinition&) = delete;
    DialogBoxDefinition& operator=(const DialogBoxDefinition&) = delete;

    // textures and materialNames in look order (textures may be null);
    // offsets as (u, v) pairs in look order, in texture pixels.
    void SetProperties(Texture* const newTextures[LookCount], const String newMaterialNames[LookCount],
                       const float offsets[2 * LookCount], float left, float centre, float right, float top,
                       float middle, float bottom);

    Texture* GetTexture(int look) const { return textures[look]; }
    const String& GetMaterialName(int look) const { return materialNames[look]; }
    float GetOffsetU(int look) const { return offsetU[look]; }
    float GetOffsetV(int look) const { return offsetV[look]; }
    float GetLeftWidth() const { return leftWidth; }
    float GetCentreWidth() const { return centreWidth; }
    float GetRightWidth() const { return rightWidth; }
    float GetTopHeight() const { return topHeight; }
    float GetCentreHeight() const { return centreHeight; }
    float GetBottomHeight() const { return bottomHeight; }
    float GetTotalWidth() const { return totalWidth; }
    float GetTotalHeight() const { return totalHeight; }

private:
    void ReleaseTextures();

    Texture* textures[LookCount] = {};
    String materialNames[LookCount];
    float leftWidth = 0.0f;
    float centreWidth = 0.0f;
    float rightWidth = 0.0f;
    float topHeight = 0.0f;
    float centreHeight = 0.0f;
    float bottomHeight = 0.0f;
    float totalWidth = 0.0f;
    float totalHeight = 0.0f;
    float offsetU[LookCount] = {};
    float offsetV[LookCount] = {};
};

} // namespace velmar
