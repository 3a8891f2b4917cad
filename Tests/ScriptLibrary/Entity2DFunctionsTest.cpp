// The entity-2D family on real parts: a small world packed into "PakFiles"
// (world file, script, a font and a texture) created and run frame by frame
// on the recording device, whose script walks the rows and prints one line
// each; an abuse script whose every function must halt with its message and
// crash nothing; and C++ checks of what scripts cannot see: the texts shown,
// reference counts and groups of released objects, the materials sprites
// share, and the mouse rows against a polled mouse.
#include "ScriptLibraryFixture.h"
#include "ScriptLibraryTestDevices.h"

#include "PackedWorldFixture.h"
#include "Foundation/WideString.h"
#include "Graphics/FontFile.h"
#include "Graphics/ImageFileWriters.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/TestFont.h"
#include "Graphics/TextRenderer.h"
#include "Graphics/TextureContainer.h"
#include "Platform/InputDeviceState.h"
#include "World/Interface/DialogBoxDefinition.h"
#include "World/Interface/DialogBoxDefinitionContainer.h"
#include "World/Interface/DialogBoxEntity2D.h"
#include "World/Interface/Entity2DContainer.h"
#include "World/Interface/Entity2DKinds.h"
#include "World/Interface/Entity2DMouse.h"
#include "World/Interface/NumericEntity2D.h"
#include "World/Interface/Sprite2D.h"
#include "World/Interface/Sprite2DContainer.h"
#include "World/Interface/SpriteEntity2D.h"
#include "World/Interface/TextEntity2D.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

using testing::HasSubstr;

// These functions are compiled in front of the main script, in one file with it. Named is the
// function given to A, B and C; it prints the name of the entity it runs for, so the order of its
// lines shows the order in which the children are updated. ShowMatrix copies each element into a
// float before formatting it with %g, so whole numbers print without decimals.
const char* const Helpers = R"(
function ShowMatrix(string label, float m[9])
{
	string line := "| "
	float element
	integer i := 0
	AppendString(line, label)
	while i < 9
	{
		element := m[i]
		AppendStringFormatted(line, element, " %g")
		i := i + 1
	}
	Print(line)
}

function Named()
{
	string line := "| runs "
	string s
	s := GetEntity2DName(this)
	AppendString(line, s)
	Print(line)
}
)";

// The rows in their order; the globals texture and font hold handles that
// the test made (the resource rows that would load them are not built).
const char* const Entity2DScript = R"(
function Main()
{
	integer p
	integer a
	integer b
	integer c
	integer t
	integer num
	integer fl
	integer spr
	integer sp
	integer box
	integer d
	integer e
	integer n
	integer ia
	float x
	float r
	float g
	float bl
	float al
	string s
	Vector2 v
	Matrix3 m
	p := CreateEntity2D( "panel", "Entity2D")
	a := CreateEntity2D( "A", "Entity2D")
	b := CreateEntity2D( "B", "Entity2D")
	c := CreateEntity2D( "C", "Entity2D")
	s := GetEntity2DName(p)
	Print(s)
	n := GetEntity2D( "B")
	n := n - b
	ShowInt( "GetEntity2D B less b:", n)
	n := GetEntity2D( "nobody")
	ShowInt( "GetEntity2D nobody:", n)

	AddChildEntity2D(world2DEntityID, p)
	AddChildEntity2D(p, a)
	AddChildEntity2D(p, b)
	AddChildEntity2DToFront(p, c)
	AddChildEntity2D(p, a)
	RemoveChildEntity2D(a, p)
	RemoveChildEntity2D(p, 0)
	SetEntity2DFunction(a, "Named")
	SetEntity2DFunction(b, "Named")
	SetEntity2DFunction(c, "Named")
	Wait()
	SetEntity2DActive(b, 0)
	n := GetEntity2DActive(b)
	ShowInt( "SetEntity2DActive 0:", n)
	SetEntity2DActive(b, 7)
	n := GetEntity2DActive(b)
	ShowInt( "SetEntity2DActive 7:", n)

	SetEntity2DSize(a, 40, 30)
	GetEntity2DSize(a, v)
	ShowPair( "SetEntity2DSize 40 30:", v)
	SetEntity2DWidth(a, 44)
	x := GetEntity2DWidth(a)
	ShowNumber( "SetEntity2DWidth 44:", x)
	x := GetEntity2DHeight(a)
	ShowNumber( "GetEntity2DHeight:", x)
	SetEntity2DTranslation(a, 10, 20)
	AddEntity2DTranslation(a, 1, 2)
	GetEntity2DTranslation(a, v)
	ShowPair( "SetEntity2DTranslation 10 20 then add 1 2:", v)
	x := GetEntity2DXTranslation(a)
	ShowNumber( "GetEntity2DXTranslation:", x)
	x := GetEntity2DYTranslation(a)
	ShowNumber( "GetEntity2DYTranslation:", x)
	SetEntity2DRotation(a, 360)
	x := GetEntity2DRotation(a)
	ShowNumber( "SetEntity2DRotation 360:", x)
	SetEntity2DRotation(a, -90)
	x := GetEntity2DRotation(a)
	ShowNumber( "SetEntity2DRotation -90:", x)
	SetEntity2DRotation(a, 0)
	AddEntity2DRotation(a, 300)
	AddEntity2DRotation(a, 300)
	x := GetEntity2DRotation(a)
	ShowNumber( "AddEntity2DRotation 300 twice:", x)
	SetEntity2DRotation(a, 0)
	SetEntity2DScale(a, 2, 3)
	GetEntity2DScale(a, v)
	ShowPair( "SetEntity2DScale 2 3:", v)
	x := GetEntity2DYScale(a)
	ShowNumber( "GetEntity2DYScale:", x)
	SetEntity2DScale(a, 1, 1)
	SetEntity2DTranslation(a, 10, 20)
	x := GetEntity2DLocalTransform(a, m)
	ShowMatrix( "GetEntity2DLocalTransform:", m)
	ShowNumber( "its value:", x)
	SetEntity2DTranslation(p, 100, 50)
	GetEntity2DWorldTransform(a, m)
	ShowMatrix( "GetEntity2DWorldTransform under the panel:", m)

	SetEntity2DVelocity(c, 60, -120)
	GetEntity2DVelocity(c, v)
	ShowPair( "SetEntity2DVelocity 60 -120:", v)
	SetEntity2DAngularSpeed(c, 90)
	x := GetEntity2DAngularSpeed(c)
	ShowNumber( "SetEntity2DAngularSpeed 90:", x)
	Wait()
	GetEntity2DTranslation(c, v)
	ShowPair( "a frame later:", v)
	x := GetEntity2DXVelocity(c)
	ShowNumber( "GetEntity2DXVelocity:", x)
	x := GetEntity2DYVelocity(c)
	ShowNumber( "GetEntity2DYVelocity:", x)

	SetEntity2DColour(a, 0.25, 0.5, 0.75, 0.5)
	GetEntity2DColour(a, r, g, bl, al)
	ShowNumber( "GetEntity2DColour red:", r)
	ShowNumber( "GetEntity2DColour blue:", bl)
	GetEntity2DColour(a, r, g, bl, ia)
	ShowInt( "alpha 0.5 into an integer:", ia)
	SetEntity2DRGB(a, 1, 0, 0)
	x := GetEntity2DAlpha(a)
	ShowNumber( "SetEntity2DRGB keeps alpha:", x)
	SetEntity2DAlpha(a, 0.125)
	GetEntity2DRGB(a, r, g, bl)
	ShowNumber( "SetEntity2DAlpha keeps red:", r)
	SetEntity2DTransparency(a, 1.5)
	x := GetEntity2DTransparency(a)
	ShowNumber( "SetEntity2DTransparency 1.5:", x)
	SetEntity2DTransparency(a, -0.2)
	x := GetEntity2DTransparency(a)
	ShowNumber( "SetEntity2DTransparency -0.2:", x)
	SetEntity2DTransparency(a, 1)
	SetEntity2DAlignment(a, ALIGN_RIGHT, ALIGN_CENTRE)
	n := GetEntity2DXAlignment(a)
	ShowInt( "GetEntity2DXAlignment:", n)
	n := GetEntity2DYAlignment(a)
	ShowInt( "GetEntity2DYAlignment:", n)
	ALIGN_CENTRE := 5
	ShowInt( "ALIGN_CENTRE after an assignment:", ALIGN_CENTRE)
	SetEntity2DRender(a, 0)
	n := GetEntity2DRender(a)
	ShowInt( "SetEntity2DRender 0:", n)
	SetEntity2DRender(a, 3)
	SetEntity2DRenderIndividual(a, 0)
	n := GetEntity2DRenderIndividual(a)
	ShowInt( "SetEntity2DRenderIndividual 0:", n)

	t := CreateEntity2D( "label", "TextEntity2D")
	SetTextEntity2DFont(t, font)
	SetTextEntity2DText(t, "AB")
	x := GetEntity2DWidth(t)
	ShowNumber( "text AB width:", x)
	SetTextEntity2DShadow(t, 1)
	x := GetEntity2DWidth(t)
	ShowNumber( "with its shadow:", x)
	x := GetTextPixelWidth( "AB", font)
	ShowNumber( "GetTextPixelWidth AB:", x)
	num := CreateEntity2D( "count", "IntegerEntity2D")
	SetNumericEntity2DValue(num, 2.7)
	fl := CreateEntity2D( "ratio", "FloatEntity2D")
	SetNumericEntity2DFormat(fl, "%.2f")
	SetNumericEntity2DValue(fl, 2.7)
	n := IsMouseOverEntity2D(a)
	ShowInt( "IsMouseOverEntity2D without a mouse:", n)

	spr := CreateSprite2D( "icon")
	SetSprite2DProperties(spr, texture, 0, 0, 0, 2, 2)
	sp := CreateEntity2D( "pic", "SpriteEntity2D")
	SetSpriteEntity2DSprite(sp, spr)
	n := GetSprite2D( "icon")
	n := n - spr
	ShowInt( "GetSprite2D icon less spr:", n)
	n := GetSprite2D( "nope")
	ShowInt( "GetSprite2D nope:", n)
	SetSprite2DProperties(spr, texture, texture, 0, 0, 0, 0)

	CreateDialogBoxDefinition( "frame", texture, 0, 0, 0, "", "", "", "", 0, 0, 0, 0, 32, 0, 0, 0, 8, 16, 8, 8, 16, 8)
	d := GetDialogBoxDefinition( "frame")
	if d > 0
	{
		ShowInt( "GetDialogBoxDefinition frame exists:", 1)
	}
	n := GetDialogBoxDefinition( "nope")
	ShowInt( "GetDialogBoxDefinition nope:", n)
	box := CreateEntity2D( "box", "DialogBoxEntity2D")
	SetEntity2DSize(box, 100, 50)
	SetDialogBoxEntity2DDefinition(box, d)
	SetDialogBoxEntity2DOverlayHighlight(box, 1)
	SetDialogBoxEntity2DUpdateHighlight(box, 0)
	x := GetEntity2DWidth(box)
	ShowNumber( "the box keeps its width:", x)

	n := DoesEntity2DExist(0)
	ShowInt( "DoesEntity2DExist 0:", n)
	n := DoesEntity2DExist(spr)
	ShowInt( "DoesEntity2DExist of a sprite:", n)
	n := DoesEntity2DExist(a)
	ShowInt( "DoesEntity2DExist A:", n)
	n := DoesEntity2DNameExist( "_World2D_w")
	ShowInt( "DoesEntity2DNameExist _World2D_w:", n)
	n := DoesEntity2DNameExist( "nobody")
	ShowInt( "DoesEntity2DNameExist nobody:", n)

	ReleaseEntity2D(world2DEntityID)
	ReleaseEntity2D(a)
	n := DoesEntity2DExist(a)
	ShowInt( "ReleaseEntity2D A, held by the panel:", n)
	ReleaseEntity2D(a)
	e := CreateEntity2D( "loose", "Entity2D")
	ReleaseEntity2D(e)
	n := DoesEntity2DExist(e)
	ShowInt( "ReleaseEntity2D loose, held by nothing:", n)
	n := GetSprite2D( "_DefaultSprite")
	ReleaseSprite2D(n)
	ReleaseSprite2D(spr)
	n := GetSprite2D( "icon")
	n := n - spr
	ShowInt( "ReleaseSprite2D icon, shown by pic, GetSprite2D less spr:", n)
}
)";

// Declared ahead because SetUp packs the source, while the table it is built from stands with the
// abuse tests further down.
std::string AbuseScript();

// Starts real parts over files packed for each test. SetUp and TearDown mirror each other: the
// fixture takes one reference to the font and one to the texture, gives the script their handles,
// and returns both references only after the objects that may use them are gone.
class Entity2DWorld : public test::PackedWorldFixture
{
protected:
    void SetUp() override
    {
        // Names tie these files together: the world file names the interface script and its Main
        // function, and the lookups below find the Test font and the red texture by their bare
        // file names. Packing has to come first, since the parts read from the pack.
        Pack({{"Worlds/w.txt", Bytes("ZelScript \"interface\"\nMainFunction \"Main\"\n")},
              {"ZelScripts/interface.zelscript", Bytes(std::string(test::ShowFunctions) + Helpers + Entity2DScript)},
              {"ZelScripts/abuse.zelscript", Bytes(AbuseScript())},
              {"Fonts/Test.font", FontFile::Write(test::TestFontData())},
              {"Fonts/Test.dds", test::WriteDDS(test::WhiteImage(8), test::DDSFourCC('D', 'X', 'T', '5'))},
              {"Textures/red.tga", test::WriteTGA(test::WhiteImage(4), true, false, false)}});
        StartParts();
        font = text->GetFont(String("Test"));
        texture = TextureContainer::GetInstance()->GetTexture(String("red"));
        // A fatal failure here skips the test body, but GoogleTest still calls TearDown, which
        // therefore has to cope with either pointer being null.
        ASSERT_NE(font, nullptr) << LogText();
        ASSERT_NE(texture, nullptr) << LogText();
        // Scripts hold resources as int handles. The globals must be set before Main runs, because
        // it passes font and texture on without checking them.
        Global("font").SetInt(VariableType::Int, font->GetHandle());
        Global("texture").SetInt(VariableType::Int, texture->GetHandle());
    }

    void TearDown() override
    {
        // Users go before what they use: the world first, then the entities, then the dialog-box
        // definitions and sprites that entities refer to, and last the font and the texture.
        // Another order could leave an entity giving back a reference to something already
        // destroyed.
        world.reset();
        entities2D.reset();
        dialogBoxes.reset();
        sprites.reset();
        if (font != nullptr)
        {
            text->Release(font);
        }
        if (texture != nullptr)
        {
            TextureContainer::GetInstance()->Release(texture);
        }
        PackedWorldFixture::TearDown();
    }

    // The cast is unchecked, so the caller must name a class that fits the type the entity was
    // created with. A null from Get stays null through the cast.
    template <class T>
    T* Find(const char* name)
    {
        return static_cast<T*>(entities2D->Get(name));
    }

    Font* font = nullptr;
    Texture* texture = nullptr;
};

TEST_F(Entity2DWorld, ThePackedWorldsScriptWalksTheEntity2DRows)
{
    // Taken before the world runs, so that the later count measures only the materials the script
    // causes, whatever the parts made at start-up.
    const size_t materialsBefore = MaterialContainer::GetInstance()->GetCount();
    // Main waits twice, so these lines span three frames. The velocity 60, -120 moves C by 1, -2,
    // which is one frame of 1/60 second. Setting a rotation wraps it into one turn, 360 to 0 and
    // -90 to 270, but adding does not: 300 twice stays 600. A at 10, 20 under a panel at 100, 50
    // has the world position 110, 70. After the script's release A lives on because the panel
    // refers to it, while loose, held by nothing, is gone. The two strings passed match the wanted
    // lines that lack the bar prefix.
    EXPECT_EQ(RunWorld({"Warning: Release", "panel"}), (std::vector<std::string>{
                              "panel",
                              "| GetEntity2D B less b: 0",
                              "| GetEntity2D nobody: 0",
                              // C was put in front of A and B; A added again stays where it is.
                              "| runs C",
                              "| runs A",
                              "| runs B",
                              "| SetEntity2DActive 0: 0",
                              "| SetEntity2DActive 7: 1",
                              "| SetEntity2DSize 40 30: 40.0000 30.0000",
                              "| SetEntity2DWidth 44: 44.0000",
                              "| GetEntity2DHeight: 30.0000",
                              "| SetEntity2DTranslation 10 20 then add 1 2: 11.0000 22.0000",
                              "| GetEntity2DXTranslation: 11.0000",
                              "| GetEntity2DYTranslation: 22.0000",
                              "| SetEntity2DRotation 360: 0.0000",
                              "| SetEntity2DRotation -90: 270.0000",
                              "| AddEntity2DRotation 300 twice: 600.0000",
                              "| SetEntity2DScale 2 3: 2.0000 3.0000",
                              "| GetEntity2DYScale: 3.0000",
                              "| GetEntity2DLocalTransform: 1 0 0 0 1 0 10 20 1",
                              "| its value: 0.0000",
                              "| GetEntity2DWorldTransform under the panel: 1 0 0 0 1 0 110 70 1",
                              "| SetEntity2DVelocity 60 -120: 60.0000 -120.0000",
                              "| SetEntity2DAngularSpeed 90: 90.0000",
                              "| a frame later: 1.0000 -2.0000",
                              "| GetEntity2DXVelocity: 60.0000",
                              "| GetEntity2DYVelocity: -120.0000",
                              "| GetEntity2DColour red: 0.2500",
                              "| GetEntity2DColour blue: 0.7500",
                              "| alpha 0.5 into an integer: 0",
                              "| SetEntity2DRGB keeps alpha: 0.5000",
                              "| SetEntity2DAlpha keeps red: 1.0000",
                              "| SetEntity2DTransparency 1.5: 1.0000",
                              "| SetEntity2DTransparency -0.2: 0.0000",
                              "| GetEntity2DXAlignment: 2",
                              "| GetEntity2DYAlignment: 1",
                              "| ALIGN_CENTRE after an assignment: 1",
                              "| SetEntity2DRender 0: 0",
                              "| SetEntity2DRenderIndividual 0: 0",
                              // 'A' is 1 + 6 wide, 'B' 0 + 8; the shadow adds 2.
                              "| text AB width: 15.0000",
                              "| with its shadow: 17.0000",
                              "| GetTextPixelWidth AB: 15.0000",
                              "| IsMouseOverEntity2D without a mouse: 0",
                              "| GetSprite2D icon less spr: 0",
                              "| GetSprite2D nope: 0",
                              "| GetDialogBoxDefinition frame exists: 1",
                              "| GetDialogBoxDefinition nope: 0",
                              "| the box keeps its width: 100.0000",
                              "| DoesEntity2DExist 0: 0",
                              "| DoesEntity2DExist of a sprite: 0",
                              "| DoesEntity2DExist A: 1",
                              "| DoesEntity2DNameExist _World2D_w: 1",
                              "| DoesEntity2DNameExist nobody: 0",
                              "Warning: ReleaseEntity2D(), _World2D_w belongs to the engine and is not released",
                              "| ReleaseEntity2D A, held by the panel: 1",
                              "Warning: ReleaseEntity2D(), no script holds a reference to A, nothing is released",
                              "| ReleaseEntity2D loose, held by nothing: 0",
                              "Warning: ReleaseSprite2D(), _DefaultSprite belongs to the engine and is not released",
                              "| ReleaseSprite2D icon, shown by pic, GetSprite2D less spr: 0",
                          }));

    // What the script could not read: the shown texts and the settings.
    EXPECT_EQ(Find<IntegerEntity2D>("count")->GetText(), WideString("2"));
    // The float entity shows 2.7 through the format the script gave it, as 2.70, while the integer
    // entity above cuts the same 2.7 to 2.
    EXPECT_EQ(Find<FloatEntity2D>("ratio")->GetText(), WideString("2.70"));
    EXPECT_TRUE(Find<Entity2D>("C")->IsMoving());
    auto* box = Find<DialogBoxEntity2D>("box");
    EXPECT_TRUE(box->GetOverlayHighlight());
    EXPECT_FALSE(box->IsEnabled()) << "no highlight look under the cursor";
    ASSERT_NE(box->GetDefinition(), nullptr);
    // The script passed a texture for the first look only and 0 for the other three, so this
    // checks the fallback to the first one.
    for (int look = 0; look < DialogBoxDefinition::LookCount; ++look)
    {
        EXPECT_EQ(box->GetDefinition()->GetTexture(look), texture) << "every look shows the first texture";
        EXPECT_EQ(box->GetDefinition()->GetMaterialName(look), String("+2DTextureVertexColourAlpha"));
    }
    EXPECT_FLOAT_EQ(box->GetDefinition()->GetOffsetU(DialogBoxDefinition::LookHighlight), 32.0f);
    EXPECT_FLOAT_EQ(box->GetDefinition()->GetTotalWidth(), 32.0f);

    // The sprite's two materials are one shared clamped copy, made once
    // for both calls; the sprite survived its release on pic's reference,
    // outside the world's group.
    Sprite2D* icon = sprites->Get("icon");
    // The script has dropped its own reference, so without the one held by pic this lookup would
    // find nothing.
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetMaterial(), icon->GetHighlightMaterial());
    EXPECT_FLOAT_EQ(icon->GetUWidth(), 1.0f) << "a width of 0 is the whole texture";
    // The copy and the dialog box's four looks.
    EXPECT_EQ(MaterialContainer::GetInstance()->GetCount(), materialsBefore + 5);
    // Creation gave the script one reference and pic added another; ReleaseSprite2D took back the
    // script's, so 2 - 1 leaves pic's.
    EXPECT_EQ(icon->GetReferenceCount(), 1);
    EXPECT_EQ(icon->GetGroup(), nullptr);
    Entity2D* a = Find<Entity2D>("A");
    ASSERT_NE(a, nullptr);
    // Only the panel's reference is left. The second ReleaseEntity2D in the script had nothing to
    // give back and just warned; had it lowered the count, A would be gone while still in the
    // panel.
    EXPECT_EQ(a->GetReferenceCount(), 1);
    EXPECT_EQ(a->GetGroup(), nullptr);

    // This frees the entities and the icon, so a, box and icon must not be used after it; the
    // checks on them have to come before.
    world->Release();
    EXPECT_EQ(entities2D->GetCount(), 0u) << "the world's release leaves no 2D entity behind";
    // The default sprite belongs to the engine, which is also why the script's attempt to release
    // it only brought a warning.
    EXPECT_EQ(sprites->GetCount(), 1u) << "only the default sprite is left";
    EXPECT_EQ(dialogBoxes->GetCount(), 0u);
}

// ---- abuse --------------------------------------------------------------------------------

using test::AbuseCase;

// Each row gives a function name, its body and the halt message. The name serves as both the
// script function and the test's name, so it has to be unique and fit for an identifier. Earlier
// lines of a body set the stage and its last call is the one that halts: in DuplicateName the
// first twin is created normally and the second is refused although its type differs. Entity names
// differ from row to row, so rows run in one world do not collide.
const AbuseCase AbuseCases[] = {
    {"ReleaseHandleZero", "ReleaseEntity2D(0)", "Invalid resource ID"},
    {"ReleasedHandle",
     "e := CreateEntity2D( \"gone\", \"Entity2D\")\n\tReleaseEntity2D(e)\n\tSetEntity2DTranslation(e, 1, 2)",
     "Invalid resource ID"},
    {"SpriteAsAnEntity", "e := CreateSprite2D( \"s1\")\n\tSetEntity2DActive(e, 1)",
     "Resource is not of the correct type"},
    {"EntityAsASprite", "e := CreateEntity2D( \"notsprite\", \"Entity2D\")\n\tReleaseSprite2D(e)",
     "Resource is not of the correct type"},
    {"DuplicateName",
     "e := CreateEntity2D( \"twin\", \"Entity2D\")\n\te := CreateEntity2D( \"twin\", \"TextEntity2D\")",
     "CreateEntity2D: a 2D entity named twin already exists"},
    {"UnknownType", "e := CreateEntity2D( \"beast\", \"Dragon\")", "CreateEntity2D: Unknown type Dragon"},
    {"DuplicateSprite", "e := CreateSprite2D( \"s2\")\n\te := CreateSprite2D( \"s2\")",
     "CreateSprite2D: a sprite named s2 already exists"},
    {"DuplicateDefinition",
     "CreateDialogBoxDefinition( \"f\", 0, 0, 0, 0, \"\", \"\", \"\", \"\", 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1)\n"
     "\tCreateDialogBoxDefinition( \"f\", 0, 0, 0, 0, \"\", \"\", \"\", \"\", 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1)",
     "CreateDialogBoxDefinition: a dialog-box definition named f already exists"},
    {"DefinitionWithABadTexture",
     "CreateDialogBoxDefinition( \"g\", 0, 99999, 0, 0, \"\", \"\", \"\", \"\", 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1)",
     "Invalid resource ID"},
    {"ChildOfItself", "e := CreateEntity2D( \"self\", \"Entity2D\")\n\tAddChildEntity2D(e, e)",
     "AddChildEntity2D: self cannot become a child of self, the tree would have a cycle"},
    {"ParentUnderItsChild",
     "e := CreateEntity2D( \"top\", \"Entity2D\")\n\tn := CreateEntity2D( \"low\", \"Entity2D\")\n"
     "\tAddChildEntity2D(e, n)\n\tAddChildEntity2DToFront(n, e)",
     "AddChildEntity2DToFront: top cannot become a child of low, the tree would have a cycle"},
    {"TextOfASprite", "e := CreateEntity2D( \"sprite\", \"SpriteEntity2D\")\n\tSetTextEntity2DText(e, \"hi\")",
     "Resource is not of the correct type"},
    {"ValueOfAText", "e := CreateEntity2D( \"plain\", \"TextEntity2D\")\n\tSetNumericEntity2DValue(e, 1)",
     "Resource is not of the correct type"},
    {"TwoConversions", "e := CreateEntity2D( \"n1\", \"IntegerEntity2D\")\n\tSetNumericEntity2DFormat(e, \"%d %d\")",
     "SetNumericEntity2DFormat: \"%d %d\" is not a format of one value for n1"},
    {"WritingFormat", "e := CreateEntity2D( \"n2\", \"FloatEntity2D\")\n\tSetNumericEntity2DFormat(e, \"%n\")",
     "SetNumericEntity2DFormat: \"%n\" is not a format of one value for n2"},
    {"HugeWidth", "e := CreateEntity2D( \"n3\", \"FloatEntity2D\")\n\tSetNumericEntity2DFormat(e, \"%99999f\")",
     "SetNumericEntity2DFormat: \"%99999f\" is not a format of one value for n3"},
    {"SpritePropertiesWithoutATexture", "e := CreateSprite2D( \"s3\")\n\tSetSprite2DProperties(e, 0, 0, 0, 0, 0, 0)",
     "Invalid resource ID"},
    {"DefinitionZero", "e := CreateEntity2D( \"db\", \"DialogBoxEntity2D\")\n\tSetDialogBoxEntity2DDefinition(e, 0)",
     "Invalid resource ID"},
    {"DefinitionOfAText", "e := CreateEntity2D( \"dt\", \"TextEntity2D\")\n\tSetDialogBoxEntity2DOverlayHighlight(e, 1)",
     "Resource is not of the correct type"},
    {"WidthWithoutAFont", "x := GetTextPixelWidth( \"x\", 0)", "Invalid resource ID"},
    {"MissingFunction", "e := CreateEntity2D( \"f\", \"Entity2D\")\n\tSetEntity2DFunction(e, \"NoSuchFunction\")",
     "SetEntity2DFunction: there is no function named \"NoSuchFunction\" for f"},
    {"SizeIntoAPlainValue", "e := CreateEntity2D( \"sz\", \"Entity2D\")\n\tGetEntity2DSize(e, x)",
     "GetEntity2DSize: argument 2 is not an array of 2 elements"},
    {"TransformIntoAVector", "e := CreateEntity2D( \"tf\", \"Entity2D\")\n\tGetEntity2DWorldTransform(e, two)",
     "GetEntity2DWorldTransform: argument 2 is not an array of 9 elements"},
};

std::string AbuseScript()
{
    // The declarations are shared by the bodies, which use these variables without declaring them.
    // The plain float x and the two-element vector two also serve as unsuitable targets:
    // GetEntity2DSize wants 2 elements and GetEntity2DWorldTransform wants 9.
    return test::AbuseSource(AbuseCases, "integer e\n\tinteger n\n\tfloat x\n\tVector2 two\n\t");
}

class Entity2DAbuse : public Entity2DWorld, public testing::WithParamInterface<AbuseCase>
{
protected:
    std::string RunHalting(const char* function)
    {
        // The qualified name is needed because this one-argument method hides the base's version
        // of the same name.
        return PackedWorldFixture::RunHalting("ZelScripts/abuse.zelscript", function);
    }
};

TEST_P(Entity2DAbuse, HaltsWithItsMessage)
{
    const std::string written = RunHalting(GetParam().function);
    // The comma in front and the line end behind pin the message as the tail of its log line, so
    // extra text after it fails the row.
    EXPECT_THAT(written, HasSubstr(std::string(", ") + GetParam().message + "\r\n")) << written;
}

// Names each test after its script function, so a failing row can be run alone by that name.
// Without the generator the tests would carry only their index.
INSTANTIATE_TEST_SUITE_P(Entity2D, Entity2DAbuse, testing::ValuesIn(AbuseCases),
                         [](const testing::TestParamInfo<AbuseCase>& row) { return std::string(row.param.function); });

// Halting is not enough: a refused call must also leave no trace. The four functions run one after
// another in the same fixture, and what they made before the halt stays in the containers, where
// it is inspected. GetParam cannot be used here, as a TEST_F has no parameter.
TEST_F(Entity2DAbuse, RefusedCallsChangeNothing)
{
    RunHalting("DuplicateName");
    EXPECT_FALSE(entities2D->Get("twin")->IsKind(Entity2DKind::Text)) << "the first twin keeps its name";
    RunHalting("ParentUnderItsChild");
    // At this point low is already a child of top; had the refused call gone halfway, top would
    // have low as its parent and the tree would be a loop.
    EXPECT_EQ(entities2D->Get("top")->GetParent(), nullptr);
    RunHalting("TwoConversions");
    // The rejected format must leave the entity as if no format had been given.
    EXPECT_FALSE(static_cast<NumericEntity2D*>(entities2D->Get("n1"))->IsFormatGiven());
    RunHalting("DefinitionWithABadTexture");
    // Only the second of the four texture handles is bad, so a definition stored before all of
    // them were checked would be left behind here.
    EXPECT_EQ(dialogBoxes->Get("g"), nullptr);
}

// ---- C++ checks ----------------------------------------------------------------------------

constexpr float Frame = 1.0f / 60.0f;

// Calls natives straight from C++ with no world running, which lets a test set cursor and buttons
// by hand between calls. Button events go through the shared device state and the input object,
// while the cursor position goes through the Entity2DMouse registered for the Entity2D class as a
// whole.
class Entity2DNatives : public test::ScriptLibraryFixture
{
protected:
    Entity2DNatives()
    {
        // The device state is reached through a shared accessor and outlives the fixture, so
        // leftovers of an earlier test are cleared first. Focus is given before the input is
        // initialised.
        state.Clear();
        state.SetFocus(true);
        input.Initialise();
        Entity2D::SetMouse(&mouse);
    }

    ~Entity2DNatives() override
    {
        // The registered pointer leads to the member mouse, so it is taken back before the members
        // are destroyed; a later test could otherwise read freed memory. The entities are
        // destroyed after this body, with no mouse set.
        Entity2D::SetMouse(nullptr);
        state.Clear();
    }

    int Flag(const char* native, Entity2D& entity)
    {
        return Result(native, {&IntValue(entity.GetHandle())}).GetNumber();
    }

    InputDeviceState& state = InputDeviceState::Get();
    test::PumpRecordInput input;
    Entity2DMouse mouse;
    Entity2DContainer entities;
};

// Each frame: the input poll, then the entity's own mouse handling, then
// the script's questions.
TEST_F(Entity2DNatives, MouseRowsAnswerForTheEntityUnderTheCursorInTheFrameOfTheClick)
{
    Entity2D* button = entities.Create("button", "Entity2D");
    // With the entity left at its starting place, x = 10 lies on it and x = 200 is beyond its 50
    // units.
    button->SetSize(50, 50);
    struct FrameCase
    {
        float x;
        bool left;
        bool right;
        std::vector<int> expected; // over, left held, right held, left pressed, right pressed
    };
    // Pressed answers only in the frame the button goes down, held for as long as it stays down,
    // and both only while the cursor is over the entity. The second frame shows them apart: the
    // left button is held but no longer newly pressed (1 and 0), while the right one has just gone
    // down (1 and 1). In the third both are still down, but the cursor at 200 makes every answer
    // 0.
    const std::vector<FrameCase> frames = {
        {10, true, false, {1, 1, 0, 1, 0}},  // the click
        {10, true, true, {1, 1, 1, 0, 1}},   // held; the right button goes down
        {200, true, true, {0, 0, 0, 0, 0}},  // held away from the entity
        {10, false, false, {1, 0, 0, 0, 0}}, // back, buttons up
    };
    bool leftDown = false;
    bool rightDown = false;
    for (size_t i = 0; i < frames.size(); ++i)
    {
        const FrameCase& frame = frames[i];
        // Only a change is sent as an event. The left button goes down once in frame 0 and gets no
        // second event in frames 1 and 2, which is what keeps its pressed flag at 0 there.
        if (frame.left != leftDown)
        {
            state.ButtonEvent(0, frame.left);
            leftDown = frame.left;
        }
        if (frame.right != rightDown)
        {
            state.ButtonEvent(1, frame.right);
            rightDown = frame.right;
        }
        // Must follow the button events and come before UpdateInput, so that the entity and the
        // natives see this frame's button states.
        input.Update(Frame);
        mouse.x = frame.x;
        mouse.y = 10;
        mouse.leftHeld = frame.left;
        button->UpdateInput();
        // A braced list is evaluated from left to right, so the flags come in the order of the
        // expected column. The outer parentheses keep its commas from splitting the macro's
        // arguments.
        EXPECT_EQ((std::vector<int>{Flag("IsMouseOverEntity2D", *button), Flag("IsEntity2DLeftMouseHeld", *button),
                                    Flag("IsEntity2DRightMouseHeld", *button),
                                    Flag("WasEntity2DLeftMousePressed", *button),
                                    Flag("WasEntity2DRightMousePressed", *button)}),
                  frame.expected)
            << "frame " << i;
    }
}

TEST_F(Entity2DNatives, AnEntityMadeByOthersIsNotReleasedByAScript)
{
    Entity2D* made = entities.Create("fromAFile", "Entity2D");
    CallNative("ReleaseEntity2D", {&IntValue(made->GetHandle())});
    // Looked up by name before made is dereferenced, because a wrongly released entity would leave
    // that pointer dangling.
    EXPECT_EQ(entities.Get("fromAFile"), made);
    EXPECT_EQ(made->GetReferenceCount(), 1);
    // The refusal is a warning in the log, not a halt like the errors of the abuse table.
    EXPECT_THAT(NewLog(), HasSubstr("Warning: ReleaseEntity2D(), no script holds a reference to fromAFile, "
                                    "nothing is released\r\n"));
}

} // namespace
} // namespace velmar
