// Tests of dialog boxes on the recording device: the nine pieces' rectangles
// and texture extents for boxes larger and smaller than their corners, the
// four looks and the highlight overlay, single-piece definitions, clicks
// that set visited or toggle selected, and a missing definition.
#include "World/Interface/DialogBoxEntity2D.h"

#include "World/Interface/TexturedEntityFixture.h"

#include <gtest/gtest.h>

namespace velmar
{
namespace
{

class DialogBoxEntity2DTest : public test::TexturedEntityTest
{
protected:
    // Widths L, C, R and heights T, M, B over the texture (none: no normal
    // texture); the looks' offsets as given, the other looks' textures the
    // same as the normal one.
    DialogBoxDefinition* Define(const char* name, Texture* texture, float l, float c, float r, float t, float m,
                                float b, const float offsets[8] = nullptr)
    {
        DialogBoxDefinition* definition = definitions->Create(String(name), String());
        EXPECT_NE(definition, nullptr);
        Texture* looks[DialogBoxDefinition::LookCount] = {texture, texture, texture, texture};
        const String names[DialogBoxDefinition::LookCount] = {
            String("+2DTextureVertexColourAlpha"), String("+2DTextureVertexColourAlpha"),
            String("+2DTextureVertexColourAlpha"), String("+2DTextureVertexColourAlpha")};
        const float none[8] = {};
        definition->SetProperties(looks, names, offsets != nullptr ? offsets : none, l, c, r, t, m, b);
        return definition;
    }

    void ExpectPiece(const DialogBoxEntity2D* box, int i, float x, float y, float w, float h, float uw, float vh,
                     const char* what)
    {
        const DialogBoxEntity2D::Piece& piece = box->GetPiece(i);
        EXPECT_FLOAT_EQ(piece.x, x) << what << " piece " << i;
        EXPECT_FLOAT_EQ(piece.y, y) << what << " piece " << i;
        EXPECT_FLOAT_EQ(piece.width, w) << what << " piece " << i;
        EXPECT_FLOAT_EQ(piece.height, h) << what << " piece " << i;
        EXPECT_FLOAT_EQ(piece.uWidth, uw) << what << " piece " << i;
        EXPECT_FLOAT_EQ(piece.vHeight, vh) << what << " piece " << i;
    }
};

TEST_F(DialogBoxEntity2DTest, TheNinePiecesStretchTheEdgesAndCentreAndKeepTheCorners)
{
    Texture* frame = MakeTexture("Frame", 64, 64);
    DialogBoxDefinition* definition = Define("Frame", frame, 8, 16, 8, 8, 16, 8);
    EXPECT_FLOAT_EQ(definition->GetTotalWidth(), 32.0f);
    EXPECT_FLOAT_EQ(definition->GetTotalHeight(), 32.0f);
    auto* box = Make<DialogBoxEntity2D>("box", "DialogBoxEntity2D");
    box->SetSize(100, 50);
    box->SetDefinition(definition);
    EXPECT_EQ(definition->GetReferenceCount(), 2);

    // x, y, width, height, u width, v height of pieces 0 to 8.
    const float large[9][6] = {
        {0, 0, 8, 8, 0.125f, 0.125f},   {8, 0, 84, 8, 0.25f, 0.125f},   {92, 0, 8, 8, 0.125f, 0.125f},
        {0, 8, 8, 34, 0.125f, 0.25f},   {8, 8, 84, 34, 0.25f, 0.25f},   {92, 8, 8, 34, 0.125f, 0.25f},
        {0, 42, 8, 8, 0.125f, 0.125f},  {8, 42, 84, 8, 0.25f, 0.125f},  {92, 42, 8, 8, 0.125f, 0.125f},
    };
    for (int i = 0; i < 9; ++i)
    {
        ExpectPiece(box, i, large[i][0], large[i][1], large[i][2], large[i][3], large[i][4], large[i][5], "large");
    }

    // Smaller than its corners: no centre, the far corners keep to the far
    // edges and overlap the near ones instead of folding over.
    box->SetSize(10, 12);
    const float small[9][4] = {
        {0, 0, 8, 8}, {8, 0, 0, 8}, {2, 0, 8, 8}, {0, 8, 8, 0}, {8, 8, 0, 0},
        {2, 8, 8, 0}, {0, 4, 8, 8}, {8, 4, 0, 8}, {2, 4, 8, 8},
    };
    for (int i = 0; i < 9; ++i)
    {
        ExpectPiece(box, i, small[i][0], small[i][1], small[i][2], small[i][3], box->GetPiece(i).uWidth,
                    box->GetPiece(i).vHeight, "small");
    }

    // The drawn quads follow the pieces, each width from its own setter too.
    box->SetWidth(100);
    box->SetHeight(50);
    box->SetTranslationXY(20, 30);
    box->Render();
    ASSERT_EQ(QuadCount(), 9);
    EXPECT_FLOAT_EQ(Corner(4, 0).x, 28.0f);
    EXPECT_FLOAT_EQ(Corner(4, 0).y, 38.0f);
    EXPECT_FLOAT_EQ(Corner(4, 2).x, 112.0f);
    EXPECT_FLOAT_EQ(Corner(8, 2).y, 80.0f);
    EXPECT_FLOAT_EQ(Vertex(4, 0).u, 0.125f);
    EXPECT_FLOAT_EQ(Vertex(4, 2).u, 0.375f);
    EXPECT_FLOAT_EQ(Vertex(8, 0).v, 0.375f);
}

TEST_F(DialogBoxEntity2DTest, TheFourLooksChooseMaterialAndTextureOffset)
{
    Texture* frame = MakeTexture("Frame", 64, 64);
    // normal (0, 0), visited (0, 32), highlight (32, 0), selected (32, 32)
    const float offsets[8] = {0, 0, 0, 32, 32, 0, 32, 32};
    auto* box = Make<DialogBoxEntity2D>("box", "DialogBoxEntity2D");
    box->SetDefinition(Define("Frame", frame, 8, 16, 8, 8, 16, 8, offsets));
    box->SetSize(100, 50);
    Material* normal = box->GetMaterial(DialogBoxDefinition::LookNormal);
    Material* visitedLook = box->GetMaterial(DialogBoxDefinition::LookVisited);
    Material* highlight = box->GetMaterial(DialogBoxDefinition::LookHighlight);
    Material* selectedLook = box->GetMaterial(DialogBoxDefinition::LookSelected);
    // Copies of their own, each with its look's texture.
    for (Material* material : {normal, visitedLook, highlight, selectedLook})
    {
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->GetTexture(0), frame);
    }
    EXPECT_NE(normal, highlight);

    const struct
    {
        const char* name;
        bool over, dragging, enabled, visited, selected, overlay;
        std::vector<Material*> passes;
        float u, v; // of piece 0
    } cases[] = {
        {"normal", false, false, true, false, false, false, {normal}, 0.0f, 0.0f},
        {"visited", false, false, true, true, false, false, {visitedLook}, 0.0f, 0.5f},
        {"selected over visited", false, false, true, true, true, false, {selectedLook}, 0.5f, 0.5f},
        {"hovered", true, false, true, false, false, false, {highlight}, 0.5f, 0.0f},
        {"dragged", false, true, true, false, false, false, {highlight}, 0.5f, 0.0f},
        {"hovered but disabled", true, false, false, true, false, false, {visitedLook}, 0.0f, 0.5f},
        {"hovered with overlay", true, false, true, false, true, true, {selectedLook, highlight}, 0.5f, 0.0f},
    };
    for (const auto& c : cases)
    {
        batcher->Reset();
        box->SetMouseOver(c.over);
        box->SetDragging(c.dragging);
        box->SetEnabled(c.enabled);
        box->SetVisited(c.visited);
        box->SetSelected(c.selected);
        box->SetOverlayHighlight(c.overlay);
        box->Render();
        std::vector<Material*> expected;
        for (Material* pass : c.passes)
        {
            expected.insert(expected.end(), 9, pass);
        }
        EXPECT_EQ(QuadMaterials(), expected) << c.name;
        EXPECT_FLOAT_EQ(Vertex(0, 0).u, c.u) << c.name;
        EXPECT_FLOAT_EQ(Vertex(0, 0).v, c.v) << c.name;
        // Every piece shifts with the look: piece 4 starts L texels in.
        EXPECT_FLOAT_EQ(Vertex(4, 0).u, c.u + 0.125f) << c.name;
    }
    batcher->Reset();

    // The entity's copies go with it.
    const size_t before = materials->GetCount();
    EXPECT_EQ(box->Release(), 0);
    EXPECT_EQ(materials->GetCount(), before - 4);
}

TEST_F(DialogBoxEntity2DTest, SinglePiecesAndMissingTexturesAndDefinitions)
{
    // Only a top-left piece: the box takes its size and draws it alone.
    auto* icon = Make<DialogBoxEntity2D>("icon", "DialogBoxEntity2D");
    icon->SetDefinition(Define("Icon", MakeTexture("Icon", 32, 32), 24, 0, 0, 16, 0, 0));
    EXPECT_TRUE(icon->IsSinglePiece());
    EXPECT_FLOAT_EQ(icon->GetWidth(), 24.0f);
    EXPECT_FLOAT_EQ(icon->GetHeight(), 16.0f);
    icon->Render();
    EXPECT_EQ(QuadCount(), 1);
    EXPECT_FLOAT_EQ(Vertex(0, 2).u, 0.75f);
    batcher->Reset();

    // Without a normal texture the pieces are laid out for 64 x 64.
    auto* plain = Make<DialogBoxEntity2D>("plain", "DialogBoxEntity2D");
    plain->SetDefinition(Define("Plain", nullptr, 8, 16, 8, 8, 16, 8));
    EXPECT_FLOAT_EQ(plain->GetPiece(4).uWidth, 0.25f);
    EXPECT_FLOAT_EQ(plain->GetPiece(0).vHeight, 0.125f);

    // Without a definition: the plain rectangle of an Entity2D.
    auto* bare = Make<DialogBoxEntity2D>("bare", "DialogBoxEntity2D");
    bare->Render();
    EXPECT_EQ(QuadMaterials(), std::vector<Material*>{Entity2D::GetSharedMaterial()});
    batcher->Reset();

    // Asked for a definition that does not exist: a warning, nothing of its
    // own drawn, its children still are.
    auto* missing = Make<DialogBoxEntity2D>("missing", "DialogBoxEntity2D");
    missing->AddChild(Make<Entity2D>("inside", "Entity2D"));
    missing->SetDefinition(definitions->Get(String("NoSuchFrame")));
    EXPECT_TRUE(LogHas("Warning: DialogBoxEntity2D::SetDefinition(), no definition for the dialog box missing"));
    missing->Render();
    EXPECT_EQ(QuadCount(), 1);
}

TEST_F(DialogBoxEntity2DTest, ClicksSetVisitedOrToggleSelected)
{
    auto* box = Make<DialogBoxEntity2D>("tab", "DialogBoxEntity2D");
    box->SetDefinition(Define("Tab", MakeTexture("Tab", 64, 64), 8, 16, 8, 8, 16, 8));
    box->SetSize(100, 50);
    const auto click = [&]() {
        mouse.x = 50;
        mouse.y = 25;
        mouse.leftHeld = true;
        mouse.leftPressed = true;
        box->Update(0.0f);
        mouse.leftHeld = false;
        mouse.leftPressed = false;
        box->Update(0.0f);
    };

    box->SetUpdateVisited(true);
    click();
    EXPECT_TRUE(box->IsVisited());
    EXPECT_FALSE(box->IsSelected());
    click();
    EXPECT_TRUE(box->IsVisited()); // stays

    box->SetUpdateVisited(false);
    box->SetUpdateSelected(true);
    const bool expected[] = {true, false, true};
    for (bool selected : expected)
    {
        click();
        EXPECT_EQ(box->IsSelected(), selected);
    }

    // An inactive box takes no clicks.
    box->SetActive(false);
    click();
    EXPECT_TRUE(box->IsSelected());
}

} // namespace
} // namespace velmar
