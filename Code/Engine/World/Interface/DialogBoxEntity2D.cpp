// DialogBoxEntity2D: layout and drawing of the nine pieces (see
// DialogBoxEntity2D.h).
#include "World/Interface/DialogBoxEntity2D.h"

#include "Foundation/LogFile.h"
#include "Foundation/ResourceType.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/Render2DManager.h"
#include "Graphics/StaticMaterial.h"
#include "Graphics/Texture.h"
#include "World/Interaction.h"
#include "World/Interface/DialogBoxDefinition.h"
#include "World/Interface/DialogBoxDefinitionContainer.h"
#include "World/Interface/Entity2DKinds.h"

#include <algorithm>

namespace velmar
{
namespace
{

// The texture size the pieces are laid out for when the normal look has no
// texture.
constexpr float FallbackTextureSize = 64.0f;

} // namespace

DialogBoxEntity2D::DialogBoxEntity2D()
{
    AddKindBits(Entity2DKind::DialogBox);
}

DialogBoxEntity2D::~DialogBoxEntity2D()
{
    ReleaseDefinition();
}

// Returns the four material copies and the reference on the definition. It also runs before each
// new definition is taken, so it has to leave the entity as if none had been set.
void DialogBoxEntity2D::ReleaseDefinition()
{
    // Without their containers (engine shutdown) the objects are gone already.
    if (MaterialContainer* container = MaterialContainer::GetInstance())
    {
        for (Material* material : materials)
        {
            if (material != nullptr)
            {
                container->Release(material);
            }
        }
    }
    // Cleared even when the container is gone, so that a second call finds nothing left to
    // release.
    std::fill(std::begin(materials), std::end(materials), nullptr);
    if (definition != nullptr)
    {
        if (DialogBoxDefinitionContainer* definitions = DialogBoxDefinitionContainer::GetInstance())
        {
            definitions->Release(definition);
        }
        definition = nullptr;
    }
}

void DialogBoxEntity2D::SetDefinition(DialogBoxDefinition* newDefinition)
{
    if (newDefinition == nullptr)
    {
        LogLine("Warning: DialogBoxEntity2D::SetDefinition(), no definition for the dialog box %s; it is not "
                "drawn\r\n",
                GetName().GetText());
        ReleaseDefinition();
        // Tells Render that a definition was asked for and not found, which is different from
        // never having asked: the first draws nothing of its own, the second a plain rectangle.
        missingDefinition = true;
        return;
    }
    // The new reference is taken before the old one is released. Setting the same definition again
    // would otherwise give up the box's reference while it is still about to be used.
    newDefinition->SetReferenceCount(newDefinition->GetReferenceCount() + 1);
    ReleaseDefinition();
    definition = newDefinition;
    missingDefinition = false;

    if (MaterialContainer* container = MaterialContainer::GetInstance())
    {
        for (int look = 0; look < DialogBoxDefinition::LookCount; ++look)
        {
            // Each box gets its own copy because the next step puts the look's texture into it,
            // which must not change the material for other users of the same name.
            MaterialResource* copy = container->CreateCopy(definition->GetMaterialName(look), nullptr);
            // An animated material's copy has its own frames and no stage to
            // set; it is drawn as it is.
            if (copy != nullptr && copy->GetResourceType() == ResourceType::StaticMaterial)
            {
                static_cast<StaticMaterial*>(copy)->SetTexture(0, definition->GetTexture(look), 0);
            }
            materials[look] = copy;
        }
    }

    // Such a definition has only its left width and top height. With 32 and 16 there, the box is
    // resized to 32 x 16 whatever its size was before.
    singlePiece = definition->GetCentreWidth() == 0.0f && definition->GetRightWidth() == 0.0f &&
                  definition->GetCentreHeight() == 0.0f && definition->GetBottomHeight() == 0.0f;
    float newWidth = GetWidth();
    float newHeight = GetHeight();
    if (singlePiece)
    {
        newWidth = definition->GetLeftWidth();
        newHeight = definition->GetTopHeight();
    }
    // Called even when the size is unchanged, since it ends in Relayout, which computes the pieces
    // for the new definition. The definition must already be stored, because Relayout does nothing
    // without one.
    SetSize(newWidth, newHeight);
}

// The base call comes first: Relayout reads the size back through GetWidth and GetHeight. SetWidth
// and SetHeight keep the same order.
void DialogBoxEntity2D::SetSize(float newWidth, float newHeight)
{
    Entity2D::SetSize(newWidth, newHeight);
    Relayout();
}

void DialogBoxEntity2D::SetWidth(float newWidth)
{
    Entity2D::SetWidth(newWidth);
    Relayout();
}

void DialogBoxEntity2D::SetHeight(float newHeight)
{
    Entity2D::SetHeight(newHeight);
    Relayout();
}

// The normal look's texture gives the divisor for all four looks. The test for a positive width
// also keeps a texture without a size from causing a division by zero.
float DialogBoxEntity2D::TextureWidth() const
{
    const Texture* texture = definition != nullptr ? definition->GetTexture(DialogBoxDefinition::LookNormal) : nullptr;
    return texture != nullptr && texture->GetWidth() > 0 ? static_cast<float>(texture->GetWidth())
                                                          : FallbackTextureSize;
}

float DialogBoxEntity2D::TextureHeight() const
{
    const Texture* texture = definition != nullptr ? definition->GetTexture(DialogBoxDefinition::LookNormal) : nullptr;
    return texture != nullptr && texture->GetHeight() > 0 ? static_cast<float>(texture->GetHeight())
                                                           : FallbackTextureSize;
}

// Fills in everything of a piece except u and v, which depend on the look and are set at drawing
// time. It has to run again after each change of size or definition.
void DialogBoxEntity2D::Relayout()
{
    if (definition == nullptr)
    {
        return;
    }
    const float columnWidths[3] = {definition->GetLeftWidth(), definition->GetCentreWidth(),
                                   definition->GetRightWidth()};
    const float rowHeights[3] = {definition->GetTopHeight(), definition->GetCentreHeight(),
                                 definition->GetBottomHeight()};
    const float tw = TextureWidth();
    const float th = TextureHeight();
    const float w = GetWidth();
    const float h = GetHeight();
    // A box smaller than its corners has no centre; the far corners keep to
    // the box's far edges, overlapping the near ones.
    const float columnX[3] = {0.0f, columnWidths[0], w - columnWidths[2]};
    const float rowY[3] = {0.0f, rowHeights[0], h - rowHeights[2]};
    // With side columns of 8 and a width of 100, the columns start at 0, 8 and 92 and are 8, 84
    // and 8 wide. At a width of 10 they start at 0, 8 and 2, and the centre is 0 wide.
    const float extentX[3] = {columnWidths[0], std::max(0.0f, w - columnWidths[0] - columnWidths[2]),
                              columnWidths[2]};
    const float extentY[3] = {rowHeights[0], std::max(0.0f, h - rowHeights[0] - rowHeights[2]), rowHeights[2]};
    for (int i = 0; i < PieceCount; ++i)
    {
        // Piece 5, for example, is column 2 of row 1.
        const int column = i % 3;
        const int row = i / 3;
        Piece& piece = pieces[i];
        piece.x = columnX[column];
        piece.y = rowY[row];
        piece.width = extentX[column];
        piece.height = extentY[row];
        // Texture extents come from the definition's widths, not from the stretched ones: a centre
        // column 16 wide in a texture of 64 covers 0.25 of it however wide the box is.
        piece.uWidth = columnWidths[column] / tw;
        piece.vHeight = rowHeights[row] / th;
    }
}

bool DialogBoxEntity2D::IsHighlighted() const
{
    return (IsMouseOver() || IsDragging()) && enabled;
}

// Runs for each piece on each draw, since mouse, selected and visited can change without a new
// layout. An index out of range, or a box without a definition, leaves the pieces as they are.
void DialogBoxEntity2D::ComputePieceUV(int index)
{
    if (definition == nullptr || index < 0 || index >= PieceCount)
    {
        return;
    }
    int look = DialogBoxDefinition::LookNormal;
    if (IsHighlighted())
    {
        look = DialogBoxDefinition::LookHighlight;
    }
    else if (selected)
    {
        look = DialogBoxDefinition::LookSelected;
    }
    else if (visited)
    {
        look = DialogBoxDefinition::LookVisited;
    }
    const float su = definition->GetOffsetU(look);
    const float sv = definition->GetOffsetV(look);
    const float left = definition->GetLeftWidth();
    const float top = definition->GetTopHeight();
    // With an offset of 32, a left width of 8 and a centre width of 16, the columns start at 32,
    // 40 and 56, which in a texture 64 wide is 0.5, 0.625 and 0.875.
    const float columnU[3] = {su, su + left, su + left + definition->GetCentreWidth()};
    const float rowV[3] = {sv, sv + top, sv + top + definition->GetCentreHeight()};
    pieces[index].u = columnU[index % 3] / TextureWidth();
    pieces[index].v = rowV[index / 3] / TextureHeight();
}

void DialogBoxEntity2D::DrawPieces(Material* material)
{
    Render2DManager* batcher = Render2DManager::GetInstance();
    if (batcher == nullptr)
    {
        return;
    }
    // The other eight pieces of a single-piece definition have no width or no height, so they are
    // left out.
    const int count = singlePiece ? 1 : PieceCount;
    for (int i = 0; i < count; ++i)
    {
        ComputePieceUV(i);
        const Piece& piece = pieces[i];
        batcher->AddQuad(piece.x, piece.y, piece.width, piece.height, piece.u, piece.v, piece.uWidth,
                         piece.vHeight, GetPackedColour(), material);
    }
}

// A box that was never given a definition is drawn by the base class. One whose definition was
// missing still goes through RenderFrame, where the body finds no definition and adds no quads.
void DialogBoxEntity2D::Render()
{
    if (definition == nullptr && !missingDefinition)
    {
        Entity2D::Render();
        return;
    }
    RenderFrame([this] {
        Render2DManager* batcher = Render2DManager::GetInstance();
        if (batcher != nullptr && definition != nullptr)
        {
            batcher->SetTransform(GetWorldTransform());
            Material* current = materials[DialogBoxDefinition::LookNormal];
            // Selected is tested before visited, in the same order as in ComputePieceUV, so that
            // material and texture offsets belong to the same look.
            if (selected)
            {
                current = materials[DialogBoxDefinition::LookSelected];
            }
            else if (visited)
            {
                current = materials[DialogBoxDefinition::LookVisited];
            }
            if (!IsHighlighted())
            {
                DrawPieces(current);
            }
            else if (overlayHighlight)
            {
                // The highlight goes second so that it lies on top. Both passes use the highlight
                // look's offsets, because ComputePieceUV goes by the box's state and not by the
                // material passed in.
                DrawPieces(current);
                DrawPieces(materials[DialogBoxDefinition::LookHighlight]);
            }
            else
            {
                DrawPieces(materials[DialogBoxDefinition::LookHighlight]);
            }
        }
    });
}

void DialogBoxEntity2D::Update(float dt)
{
    // The base class makes this test too, but its return would not stop the code below: the
    // clicked flag keeps its last value while the entity is inactive, and would toggle selected on
    // every call.
    if (!IsActive())
    {
        return;
    }
    // Must run before the clicked test, because the base update is what reads the mouse and sets
    // the flag for this call.
    Entity2D::Update(dt);
    if (!IsClicked())
    {
        return;
    }
    // The bound control keeps the flags for the next time its page opens.
    Control* bound = GetControl();
    if (updateVisited)
    {
        visited = true;
        if (bound != nullptr)
        {
            bound->visited = true;
        }
    }
    if (updateSelected)
    {
        selected = !selected;
        if (bound != nullptr)
        {
            // Copied from the box rather than toggled on its own, so the two cannot end up
            // opposite.
            bound->selected = selected;
        }
    }
}

} // namespace velmar
