// DialogBoxEntity2D: a framed rectangle drawn from the nine pieces of a
// DialogBoxDefinition, serving as panel, button, tab, list or slot box and as
// the parts of scroll bars.
//
// Pieces are numbered row by row: 0 top-left, 1 top, 2 top-right, 3 left,
// 4 centre, 5 right, 6 bottom-left, 7 bottom, 8 bottom-right. With L, C, R
// the definition's widths, T, M, B its heights and W x H the entity's size,
// the centre column is W - L - R wide and the centre row H - T - B high; the
// corners keep their texture size. A box smaller than its corners gets no
// centre (its centre extents are held at 0) and its corners overlap rather
// than fold over. Texture coordinates are over the normal look's texture
// (64 x 64 when the definition has none). A definition with only a
// top-left piece (C, R, M and B all 0) makes the box that piece's size and
// draws that piece alone.
//
// Looks: highlighted = (mouse over or dragging) and enabled. The material is
// the selected look's when selected, else the visited look's when visited,
// else the normal one's; highlighted shows the highlight look instead, or
// over it when overlay highlight is on; the texture offsets follow the
// highlighted state, then selected, then visited. The entity owns its copies
// of the four looks' materials, each with its look's texture in stage 0.
//
// Without a definition it draws the plain rectangle of an Entity2D. A box
// that was asked for a definition it could not be given (a null one: a name
// that no definition has) draws nothing of its own, after one warning; its
// children are drawn and it still takes the mouse.
//
// A click sets visited while update visited is on and toggles selected while
// update selected is on.
#pragma once

#include "World/Interface/Entity2D.h"

namespace velmar
{

class DialogBoxDefinition;
class Material;

class DialogBoxEntity2D : public Entity2D
{
public:
    static constexpr int PieceCount = 9;

    struct Piece
    {
        float x = 0.0f;
        float y = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
        float u = 0.0f;
        float v = 0.0f;
        float uWidth = 0.0f;
        float vHeight = 0.0f;
    };

    DialogBoxEntity2D();
    ~DialogBoxEntity2D() override;

    void Update(float dt) override;
    void Render() override;
    void SetSize(float newWidth, float newHeight) override;
    void SetWidth(float newWidth) override;
    void SetHeight(float newHeight) override;

    // Takes a reference on the definition, makes the four looks' materials
    // and lays the pieces out. Null: see the head comment.
    void SetDefinition(DialogBoxDefinition* newDefinition);
    DialogBoxDefinition* GetDefinition() const { return definition; }
    // The pieces' rectangles and texture extents for the current size.
    void Relayout();
    // The piece's u and v for the current look.
    void ComputePieceUV(int index);
    // Every piece (only the first for a single-piece definition) in the
    // current 2D transform, with the packed colour and the material.
    void DrawPieces(Material* material);

    const Piece& GetPiece(int index) const { return pieces[index]; }
    Material* GetMaterial(int look) const { return materials[look]; }
    bool IsHighlighted() const;
    bool IsSinglePiece() const { return singlePiece; }

    bool GetUpdateVisited() const { return updateVisited; }
    void SetUpdateVisited(bool on) { updateVisited = on; }
    bool IsEnabled() const { return enabled; }
    void SetEnabled(bool on) { enabled = on; }
    bool GetUpdateSelected() const { return updateSelected; }
    void SetUpdateSelected(bool on) { updateSelected = on; }
    bool IsVisited() const { return visited; }
    void SetVisited(bool on) { visited = on; }
    bool IsSelected() const { return selected; }
    void SetSelected(bool on) { selected = on; }
    bool GetOverlayHighlight() const { return overlayHighlight; }
    void SetOverlayHighlight(bool on) { overlayHighlight = on; }

private:
    void ReleaseDefinition();
    float TextureWidth() const;
    float TextureHeight() const;

    DialogBoxDefinition* definition = nullptr;
    Material* materials[4] = {};
    Piece pieces[PieceCount];
    bool updateVisited = false;
    bool enabled = true;
    bool updateSelected = false;
    bool visited = false;
    bool selected = false;
    bool overlayHighlight = false;
    bool singlePiece = false;
    bool missingDefinition = false;
};

} // namespace velmar
