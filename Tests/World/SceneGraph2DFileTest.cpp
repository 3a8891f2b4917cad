// 2D scene-graph files read into a 2D tree on the recording device: every
// failure message of the loader from a small text, the lines each class
// reads, what a failure leaves in the tree, sprites and dialog-box
// definitions with their defaults, scroll bars, block selection, and a world
// that reads its 2D scene graphs into its 2D root when it is created.
#include "World/World.h"

#include "Foundation/StringContainer.h"
#include "Foundation/VariableContainer.h"
#include "Foundation/WideString.h"
#include "Graphics/GraphicsTestFixture.h"
#include "Graphics/ImageFileWriters.h"
#include "Graphics/Material.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/TestFont.h"
#include "Graphics/TextRenderer.h"
#include "Graphics/Texture.h"
#include "Graphics/TextureContainer.h"
#include "Script/ZelScriptSystem.h"
#include "World/EntityContainer.h"
#include "World/Interface/DialogBoxDefinition.h"
#include "World/Interface/DialogBoxDefinitionContainer.h"
#include "World/Interface/DialogBoxEntity2D.h"
#include "World/Interface/Entity2DContainer.h"
#include "World/Interface/NumericEntity2D.h"
#include "World/Interface/RectEntity2D.h"
#include "World/Interface/Sprite2D.h"
#include "World/Interface/Sprite2DContainer.h"
#include "World/Interface/SpriteEntity2D.h"
#include "World/Interface/TextEntity2D.h"
#include "World/Interface/TextRectEntity2D.h"
#include "World/ScriptResourceReleasers.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

// The text pointer can be null, and a std::u16string must not be made from null, so that case
// becomes an empty string.
std::u16string Wide(const WideString& text)
{
    return text.GetText() != nullptr ? std::u16string(text.GetText()) : std::u16string();
}

// A string bank file: UTF-16 little-endian with its byte-order mark.
std::vector<uint8_t> Bank(const std::string& lines)
{
    std::vector<uint8_t> bytes = {0xFF, 0xFE};
    // Widens ASCII with a zero high byte: 'H', 0x48, becomes 48 00. This holds for characters
    // below 0x80, which is what the bank here uses.
    for (char c : lines)
    {
        bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(0);
    }
    return bytes;
}

// The text fixture's device, renderer and test font, with the containers a
// world's 2D scene graph loads into.
class SceneGraph2DFileTest : public test::TextTest
{
protected:
    // The base fixture comes first, because the textures and the font need its device. The
    // containers come before any load, since the loader puts what it reads into them. The
    // releasers are registered on the script system before a load can list a resource, so that
    // TearDown can give the resources back.
    void SetUp() override
    {
        TextTest::SetUp();
        globals = std::make_unique<VariableContainer>();
        entities = std::make_unique<Entity2DContainer>();
        sprites = std::make_unique<Sprite2DContainer>();
        definitions = std::make_unique<DialogBoxDefinitionContainer>();
        strings = std::make_unique<StringContainer>();
        scripts = std::make_unique<ZelScriptSystem>();
        RegisterScriptResourceReleasers(*scripts);
        world = std::make_unique<World>("w");

        // The two textures differ in width, 64 against 16, so a check on the width tells which one
        // a material or a look took. The 64 x 32 size of quad is also the base of the texel
        // arithmetic in the sprite test.
        test::WriteBytes("Textures/quad.tga", test::WriteTGA(test::QuadrantImage(64, 32), false, false, false));
        test::WriteBytes("Textures/lit.tga", test::WriteTGA(test::QuadrantImage(16, 16), false, false, false));
        test::WriteBytes("Strings/bank.txt", Bank("\"Greeting\" \"Hello\"\n"));
        ASSERT_TRUE(strings->Load("bank")) << LogText();

        parent = entities->Create("parent", "Entity2D");
        ASSERT_NE(parent, nullptr);
    }

    void TearDown() override
    {
        // The entities first: they hold sprites, definitions and fonts.
        world.reset();
        entities.reset();
        definitions.reset();
        sprites.reset();
        // Gives back the references that loads left on the world-scope list before the base
        // fixture is torn down.
        scripts->ReleaseResources();
        scripts.reset();
        strings.reset();
        TextTest::TearDown();
        globals.reset();
    }

    // Runs the loader on a text by way of SceneGraphs/s.txt. A second call in one test overwrites
    // the file but not the tree or the containers, so what the first call made is still in them.
    bool Load(const std::string& fileText, const char* block = "", bool loadResources = true)
    {
        test::WriteTextFile("SceneGraphs/s.txt", fileText);
        return world->LoadSceneGraph2D(parent, "s", block, loadResources);
    }

    template <class T>
    T* Find(const char* name)
    {
        // The cast is unchecked, so T has to be the class the scene text gave the entity, or a
        // base of it. An unknown name gives null, which the tests use to show that an entity is
        // gone.
        return static_cast<T*>(entities->Get(name));
    }

    // TearDown resets these by hand. Left to the destructors they would go in reverse order of
    // declaration, with definitions and sprites before the entities that still hold them.
    std::unique_ptr<VariableContainer> globals;
    std::unique_ptr<Entity2DContainer> entities;
    std::unique_ptr<Sprite2DContainer> sprites;
    std::unique_ptr<DialogBoxDefinitionContainer> definitions;
    std::unique_ptr<StringContainer> strings;
    std::unique_ptr<ZelScriptSystem> scripts;
    std::unique_ptr<World> world;
    Entity2D* parent = nullptr;
};

// Makes one entity with its braces. The lines must bring their own line ends and may contain
// further Blocks, which become children; a nested block is not indented further, since the braces
// give the nesting.
std::string Block(const char* cls, const char* name, const std::string& lines)
{
    return std::string("    ") + cls + " \"" + name + "\"\n    {\n" + lines + "    }\n";
}

std::string InScene(const std::string& blocks)
{
    return "SceneGraph2D \"s\"\n{\n" + blocks + "}\n";
}

// One line in one entity of a class; the line is line 5 of the file.
std::string Line(const char* cls, const std::string& line)
{
    return InScene(Block(cls, "e", "        " + line + "\n"));
}

// A frame style and a sprite that the entity lines can name.
const std::string Resources = "DialogBoxDefinition \"frame\"\n{\n    Texture \"quad\"\n}\n"
                              "Sprite2D \"icon\"\n{\n    Texture \"quad\"\n}\n";

// One broken text and the log line it must produce. The name becomes part of the test's name, so
// it has to be unique in the table and made of letters, digits or underscores.
struct FailureCase
{
    const char* name;
    std::string text;
    const char* message;
};

// GoogleTest finds this function through the namespace of the row type and uses it to show a
// parameter. Without it a row would be shown as the raw bytes of the struct.
void PrintTo(const FailureCase& row, std::ostream* out)
{
    *out << row.name;
}

// The parameter comes in through WithParamInterface and not TestWithParam, because the fixture
// already derives from testing::Test and a second copy of that base would be ambiguous.
class SceneGraph2DFailure : public SceneGraph2DFileTest, public testing::WithParamInterface<FailureCase>
{
};

TEST_P(SceneGraph2DFailure, FailsWithItsMessage)
{
    // Three things are needed: the load returns false, the line that announces the file is in the
    // log even for a text that fails at its start, and the row's message is there. The message is
    // matched as text, so the line number inside it is checked too.
    EXPECT_FALSE(Load(GetParam().text));
    EXPECT_TRUE(LogHas("Loading 2D SceneGraph file s\r\n"));
    EXPECT_TRUE(LogHas(GetParam().message)) << "log:\n" << LogText();
}

std::string Sprite(const std::string& lines)
{
    return "Sprite2D \"sp\"\n{\n" + lines + "}\n";
}

std::string Frame(const std::string& lines)
{
    return "DialogBoxDefinition \"db\"\n{\n" + lines + "}\n";
}

std::string Bars(const char* cls, const char* keyword, const std::string& lines)
{
    return Resources + InScene(Block(cls, "e", std::string("        ") + keyword + "\n        {\n" + lines +
                                                 "        }\n"));
}

const FailureCase FailureCases[] = {
    // The file's own lines.
    {"IllegalTopLevelCommand", "// first\nSky \"blue\"\n", "Error: World::LoadSceneGraph2D(), illegal command on line 2\r\n"},
    {"AWordThatIsNoClass", InScene("    Panel \"p\"\n"),
     "Error: World::LoadSceneGraph2D(), illegal Entity type Panel on line 3\r\n"},
    {"AClassNameInTheWrongCase", InScene("    entity2d \"p\"\n"),
     "Error: World::LoadSceneGraph2D(), illegal Entity type entity2d on line 3\r\n"},
    {"UnnamedEntity", InScene("    Entity2D\n"), "Error: World::LoadSceneGraph2D(), unnamed entity\r\n"},
    {"EntityNamedTwice", InScene(Block("Entity2D", "a", "") + Block("Entity2D", "a", "")),
     "Error: World::LoadSceneGraph2D(), a 2D entity already exists with the name a\r\n"},
    // The entity's own checks.
    {"XAlignmentAsAString", Line("Entity2D", "XAlignment \"left\""),
     "Error: World::LoadSceneGraph(), missing XAlignment\r\n"},
    {"UnknownXAlignment", Line("Entity2D", "XAlignment middle"),
     "Error: World::LoadSceneGraph2D(), unrecognised XAlignment\r\n"},
    {"MissingYAlignment", Line("Entity2D", "YAlignment"), "Error: World::LoadSceneGraph2D(), missing YAlignment\r\n"},
    {"UnknownYAlignment", Line("Entity2D", "YAlignment left"),
     "Error: World::LoadSceneGraph2D(), unrecognised YAlignment\r\n"},
    {"UnnamedFont", Line("TextEntity2D", "Font \"\""), "Error: World::LoadSceneGraph2D(), unnamed Font\r\n"},
    {"MissingFont", Line("TextEntity2D", "Font \"Nope\""), "Error: World::LoadSceneGraph2D(), couldn't load Font Nope\r\n"},
    {"StringWithoutKey", Line("TextEntity2D", "String 4"),
     "Error: World::LoadSceneGraph2D(), missing String parameter\r\n"},
    {"UnknownString", Line("TextEntity2D", "String \"Farewell\""),
     "Error: World::LoadSceneGraph2D(), String Farewell does not exist\r\n"},
    {"ValueAsAString", Line("IntegerEntity2D", "Value \"3\""), "Error: World::LoadSceneGraph2D(), missing Value\r\n"},
    {"FormatAsAWord", Line("FloatEntity2D", "Format f"), "Error: World::LoadSceneGraph2D(), missing Format\r\n"},
    {"SpriteAsAWord", Line("SpriteEntity2D", "Sprite2D icon"), "Error: World::LoadSceneGraph2D(), missing Sprite2D\r\n"},
    {"UnknownSprite", Line("SpriteEntity2D", "Sprite2D \"nope\""),
     "Error: World::LoadSceneGraph2D(), the Sprite2D nope does not exist\r\n"},
    {"DefinitionAsAWord", Line("DialogBoxEntity2D", "Definition frame"),
     "Error: World::LoadSceneGraph2D(), missing Definition\r\n"},
    {"UnknownDefinition", Line("DialogBoxEntity2D", "Definition \"nope\""),
     "Error: World::LoadSceneGraph2D(), the DialogBoxDefinition nope does not exist\r\n"},
    {"ShortScrollSize", Line("RectEntity2D", "ScrollSize 100"),
     "Error: World::LoadSceneGraph2D(), incomplete ScrollSize command on line 5\r\n"},
    // Lines that are not properties of the class, or whose arguments do
    // not fit.
    {"FontOnASprite", Line("SpriteEntity2D", "Font \"Test\""),
     "Error: World::LoadSceneGraph2D(), illegal command on line 5\r\n"},
    {"ValueOnAPlainText", Line("TextEntity2D", "Value 3"), "Error: World::LoadSceneGraph2D(), illegal command on line 5\r\n"},
    {"SpriteOnADialogBox", Line("DialogBoxEntity2D", "Sprite2D \"icon\""),
     "Error: World::LoadSceneGraph2D(), illegal command on line 5\r\n"},
    {"DefinitionOnAButton", Line("ButtonEntity2D", "Definition \"frame\""),
     "Error: World::LoadSceneGraph2D(), illegal command on line 5\r\n"},
    {"ScrollbarsOnAList", Line("Entity2D", "Scrollbars"), "Error: World::LoadSceneGraph2D(), illegal command on line 5\r\n"},
    {"ShortSize", Line("Entity2D", "Size 10"), "Error: World::LoadSceneGraph2D(), illegal command on line 5\r\n"},
    {"ShortColour", Line("Entity2D", "Colour 1 1 1"), "Error: World::LoadSceneGraph2D(), illegal command on line 5\r\n"},
    {"TransparencyAsAString", Line("Entity2D", "Transparency \"1\""),
     "Error: World::LoadSceneGraph2D(), illegal command on line 5\r\n"},
    {"ShortTranslation", Line("Entity2D", "Translation 1"), "Error: World::LoadSceneGraph2D(), illegal command on line 5\r\n"},
    {"BareRotation", Line("Entity2D", "Rotation"), "Error: World::LoadSceneGraph2D(), illegal command on line 5\r\n"},
    {"ShortScale", Line("Entity2D", "Scale 2"), "Error: World::LoadSceneGraph2D(), illegal command on line 5\r\n"},
    {"BareSlant", Line("Entity2D", "Slant"), "Error: World::LoadSceneGraph2D(), illegal command on line 5\r\n"},
    {"UnknownKeyword", Line("Entity2D", "Glow 1"), "Error: World::LoadSceneGraph2D(), illegal command on line 5\r\n"},
    // Scroll bar blocks; the block's lines start at line 7.
    {"HeightAsAString", Bars("RectEntity2D", "Scrollbars", "            Height \"8\"\n"),
     "Error: World::LoadSceneGraph2D(), illegal Height command on line 15\r\n"},
    {"ThreeDefinitions", Bars("RectEntity2D", "Scrollbars", "            Definitions \"frame\" \"frame\" \"frame\"\n"),
     "Error: World::LoadSceneGraph2D(), illegals Definitions on line 15\r\n"},
    {"AnUnknownBarDefinition",
     Bars("ListEntity2D", "VerticalScrollbar", "            Definitions \"frame\" \"nope\" \"frame\" \"gone\"\n"),
     "Error: World::LoadSceneGraph2D(), the DialogBoxDefinition nope does not exist, on line 15\r\n"},
    {"UnknownBarLine", Bars("TextRectEntity2D", "HorizontalScrollbar", "            Width 3\n"),
     "Error: World::LoadSceneGraph2D(), illegal command on line 15\r\n"},
    {"BarsWithoutDefinitions", Bars("RectEntity2D", "Scrollbars", "            Height 8\n"),
     "Error: World::LoadSceneGraph2D(), missing Scrollbar Definition for RectEntity2 e\r\n"},
    // Sprites.
    {"UnnamedSprite", "Sprite2D\n{\n    Texture \"quad\"\n}\n", "Error: World::LoadSceneGraph2D(), unnamed Sprite2D\r\n"},
    {"SpriteNamedTwice", Sprite("    Texture \"quad\"\n") + Sprite("    Texture \"quad\"\n"),
     "Error: World::LoadSceneGraph2D(), a Sprite2D already exists with the name sp\r\n"},
    {"SpriteWithoutLines", "Sprite2D \"sp\"\n",
     "Error: World::LoadSceneGraph(), No texture specified for the Billboard sp\r\n"},
    {"SpriteWithoutTexture", Sprite("    HighlightTexture \"lit\"\n"),
     "Error: World::LoadSceneGraph(), No texture specified for the Billboard sp\r\n"},
    {"UnnamedSpriteTexture", Sprite("    Texture\n"), "Error: World::LoadSceneGraph2D(), unnamed Sprite2D sp Texture\r\n"},
    {"UnnamedSpriteHighlightTexture", Sprite("    HighlightTexture \"\"\n"),
     "Error: World::LoadSceneGraph2D(), unnamed Sprite2D sp HighlightTexture\r\n"},
    {"UnnamedSpriteMaterial", Sprite("    Material 2\n"),
     "Error: World::LoadSceneGraph(), unnamed Sprite2D sp Material\r\n"},
    {"UnnamedSpriteHighlightMaterial", Sprite("    HighlightMaterial\n"),
     "Error: World::LoadSceneGraph(), unnamed Sprite2D sp HighlightMaterial\r\n"},
    {"MissingSpriteMaterial", Sprite("    HighlightMaterial \"nope\"\n"),
     "Error: World::LoadSceneGraph(), Sprite2D sp, material nope does not exist\r\n"},
    {"ShortTexelCoords", Sprite("    Texture \"quad\"\n    TexelCoords 0 0 8\n"),
     "Error: World::LoadSceneGraph2D(), illegal command on line 4\r\n"},
    // Dialog-box definitions.
    {"UnnamedDefinition", "DialogBoxDefinition \"\"\n{\n    Texture \"quad\"\n}\n",
     "Error: World::LoadSceneGraph2D(), unnamed DialogBoxDefinition\r\n"},
    {"DefinitionNamedTwice", Frame("    Texture \"quad\"\n") + Frame("    Texture \"quad\"\n"),
     "Error: World::LoadSceneGraph2D(), a DialogBox definition already exists with the name db\r\n"},
    {"DefinitionWithoutTexture", Frame("    Texture2 \"quad\"\n"),
     "Error: World::LoadSceneGraph2D(), DialogBox definition db had no texture\r\n"},
    {"UnnamedDefinitionTexture", Frame("    Texture\n"),
     "Error: World::LoadSceneGraph2D(), unnamed DialogBoxDefinition db Texture\r\n"},
    {"UnnamedDefinitionTexture2", Frame("    Texture2 1\n"),
     "Error: World::LoadSceneGraph2D(), unnamed DialogBoxDefinition db Texture2\r\n"},
    {"UnnamedDefinitionHighlightTexture", Frame("    HighlightTexture\n"),
     "Error: World::LoadSceneGraph2D(), unnamed DialogBoxDefinition db HighlightTexture\r\n"},
    {"UnnamedDefinitionSelectedTexture", Frame("    SelectedTexture\n"),
     "Error: World::LoadSceneGraph2D(), unnamed DialogBoxDefinition db SelectedTexture\r\n"},
    {"UnnamedDefinitionMaterial", Frame("    Material\n"),
     "Error: World::LoadSceneGraph(), unnamed DialogBoxDefinition db Material\r\n"},
    {"UnnamedDefinitionSelectedMaterial", Frame("    SelectedMaterial \"\"\n"),
     "Error: World::LoadSceneGraph(), unnamed DialogBoxDefinition db SelectedMaterial\r\n"},
    {"MissingDefinitionMaterial", Frame("    Material2 \"nope\"\n"),
     "Error: World::LoadSceneGraph(), DialogBoxDefinition db, material nope does not exist\r\n"},
    {"ShortTextureCoords", Frame("    TextureCoords 1\n"),
     "Error: World::LoadSceneGraph2D(), DialogBox definition db, incorrect TextureCoords\r\n"},
    {"ShortTexture2Coords", Frame("    Texture2Coords\n"),
     "Error: World::LoadSceneGraph2D(), DialogBox definition db, incorrect Texture2Coords\r\n"},
    {"ShortHighlightTextureCoords", Frame("    HighlightTextureCoords 1 \"2\"\n"),
     "Error: World::LoadSceneGraph2D(), DialogBox definition db, incorrect HilightTextureCoords\r\n"},
    {"ShortSelectedTextureCoords", Frame("    SelectedTextureCoords 1\n"),
     "Error: World::LoadSceneGraph2D(), DialogBox definition db, incorrect SelectedTextureCoords\r\n"},
    {"ShortWidths", Frame("    Widths 1 2\n"), "Error: World::LoadSceneGraph2D(), DialogBox definition db, incorrect widths\r\n"},
    {"ShortHeights", Frame("    Heights 1\n"),
     "Error: World::LoadSceneGraph2D(), DialogBox definition db, incorrect heights\r\n"},
    {"UnknownDefinitionLine", Frame("    Texture \"quad\"\n    Depth 2\n"),
     "Error: World::LoadSceneGraph2D(), illegal command on line 4\r\n"},
};

// Each row becomes a test of its own, and SetUp gives it new containers, so a name used in one row
// is free in the next. The lambda names the test after its row, such as UnknownSprite, in place of
// an index.
INSTANTIATE_TEST_SUITE_P(SceneGraph2DFile, SceneGraph2DFailure, testing::ValuesIn(FailureCases),
                         [](const testing::TestParamInfo<FailureCase>& row) { return std::string(row.param.name); });

TEST_F(SceneGraph2DFileTest, AMissingFileFailsWithTheParsersText)
{
    EXPECT_FALSE(world->LoadSceneGraph2D(parent, "absent", "", true));
    // The second "Error: " is the start of the parser's own text, which follows the loader's line;
    // its wording is left open here. The world is called directly above because Load would write a
    // file first.
    EXPECT_TRUE(LogHas("Error: World::LoadSceneGraph2D(), couldn't load absent\r\nError: ")) << LogText();
}

TEST_F(SceneGraph2DFileTest, BuildsTheTreeWithEachClassReadingItsOwnLines)
{
    // The title and greeting blocks are passed inside panel's lines, so they become its children;
    // the four entities after it are its siblings. Size 0 and Transparency 2 show how values
    // outside the usual range are handled, RenderIndividual gets a quoted word instead of a
    // number, and the comment line has to be passed over.
    const std::string scene = InScene(
        Block("Entity2D", "panel",
              "        Size 0 0\n        Colour 1 0.5 0.25 0.75\n        Transparency 2\n"
              "        Translation 10 20\n        Rotation 90\n        Scale 2 3\n        Slant 0.5\n"
              "        Reflect\n        XAlignment Centre\n        YAlignment bottom\n        Active 0\n"
              "        Render 0\n        RenderIndividual \"no\"\n        // a comment\n" +
                  Block("TextEntity2D", "title",
                        "        Font \"Test\"\n        Shadow 0\n        Text\n        {\n"
                        "            \"AB\"\n            7\n            \"W\"\n            \"\"\n            \" A\"\n"
                        "        }\n") +
                  Block("TextEntity2D", "greeting", "        String \"Greeting\"\n        Shadow\n")) +
        Block("IntegerEntity2D", "count", "        Value 2.7\n") +
        Block("FloatEntity2D", "ratio", "        Format \"%.1f\"\n        Value 2.7\n") +
        Block("SpriteEntity2D", "picture", "        Sprite2D \"icon\"\n") +
        Block("DialogBoxEntity2D", "box", "        Definition \"frame\"\n        OverlayHighlight\n"));
    // Resources goes first, because picture and box name icon and frame, and a name that does not
    // exist yet is an error.
    ASSERT_TRUE(Load(Resources + scene)) << LogText();

    auto* panel = Find<Entity2D>("panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetParent(), parent);
    EXPECT_FLOAT_EQ(panel->GetWidth(), 640.0f) << "a size of 0 is the back buffer's";
    EXPECT_FLOAT_EQ(panel->GetHeight(), 480.0f);
    EXPECT_FLOAT_EQ(panel->GetColour().g, 0.5f);
    EXPECT_FLOAT_EQ(panel->GetColour().a, 0.75f);
    EXPECT_FLOAT_EQ(panel->GetTransparency(), 1.0f) << "clamped";
    EXPECT_FLOAT_EQ(panel->GetTranslation().y, 20.0f);
    // The file gives degrees and the entity keeps radians: 90 becomes Pi / 2.
    EXPECT_NEAR(panel->GetRotation(), 1.5707963f, 1e-6f);
    EXPECT_FLOAT_EQ(panel->GetScale().y, 3.0f);
    EXPECT_FLOAT_EQ(panel->GetSlant(), 0.5f);
    EXPECT_TRUE(panel->GetReflect());
    EXPECT_EQ(panel->GetXAlignment(), Entity2D::AlignCentre);
    EXPECT_EQ(panel->GetYAlignment(), Entity2D::AlignBottom);
    EXPECT_FALSE(panel->IsActive());
    EXPECT_FALSE(panel->GetRender());
    EXPECT_TRUE(panel->GetRenderIndividual()) << "a flag with a non-number is on";

    auto* title = Find<TextEntity2D>("title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetParent(), panel);
    ASSERT_NE(title->GetFont(), nullptr);
    // The unquoted 7 in the block is passed over and the empty text adds nothing, while the space
    // in front of the last A is kept.
    EXPECT_EQ(Wide(title->GetText()), u"ABW A") << "the block's quoted texts, run together";
    EXPECT_FALSE(title->GetShadow());
    EXPECT_EQ(Wide(Find<TextEntity2D>("greeting")->GetText()), u"Hello");
    // A bare Shadow turns the flag on; the title's Shadow 0 turned it off.
    EXPECT_TRUE(Find<TextEntity2D>("greeting")->GetShadow());

    // An integer entity cuts the fraction off, so 2.7 gives 2 and not 3. The float entity keeps it
    // and shows it by its Format, which stands before the Value line here.
    EXPECT_EQ(Find<IntegerEntity2D>("count")->GetValue(), 2);
    EXPECT_EQ(Wide(Find<FloatEntity2D>("ratio")->GetText()), u"2.7");
    EXPECT_EQ(Find<SpriteEntity2D>("picture")->GetSprite(), sprites->Get("icon"));
    auto* box = Find<DialogBoxEntity2D>("box");
    EXPECT_EQ(box->GetDefinition(), definitions->Get("frame"));
    EXPECT_TRUE(box->GetOverlayHighlight());

    // The font went on the world-scope list with its loading reference.
    EXPECT_EQ(title->GetFont()->GetReferenceCount(), 2);
}

TEST_F(SceneGraph2DFileTest, AKeywordsFailureTakesTheEntityOutAndAnIllegalCommandLeavesIt)
{
    // A Font with an unknown name fails in the keyword itself: inner is taken out of the container
    // and out of its parent, while kept, closed before the failure, and outer, still open, stay
    // where they are. A failed load therefore leaves part of a tree behind, and a caller that
    // wants none of it has to remove it.
    EXPECT_FALSE(Load(InScene(Block("Entity2D", "kept", "") +
                              Block("Entity2D", "outer", Block("TextEntity2D", "inner", "        Font \"Nope\"\n")))));
    EXPECT_NE(Find<Entity2D>("kept"), nullptr);
    auto* outer = Find<Entity2D>("outer");
    ASSERT_NE(outer, nullptr) << "a failed child leaves its parent in the tree";
    EXPECT_EQ(outer->GetParent(), parent);
    EXPECT_EQ(Find<Entity2D>("inner"), nullptr);
    EXPECT_EQ(outer->GetChildCount(), 0);

    // This line is not one the class reads, so the failure is the general illegal command, and the
    // half-read entity stays in the tree under its parent. The first load made no entity named e,
    // so the name is free.
    EXPECT_FALSE(Load(Line("SpriteEntity2D", "Font \"Test\"")));
    auto* sprite = Find<SpriteEntity2D>("e");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetParent(), parent);
}

TEST_F(SceneGraph2DFileTest, ASpriteIsAClampedCopyOfItsBaseWithItsOwnHighlight)
{
    ASSERT_TRUE(Load(Sprite("    HighlightTexture \"lit\"\n    HighlightMaterial \"+2DTextureVertexColourOneOne\"\n"
                            "    Texture \"quad\"\n    TexelCoords 16 8 32 0\n    // the rest\n")))
        << LogText();
    Sprite2D* sprite = sprites->Get("sp");
    ASSERT_NE(sprite, nullptr);
    ASSERT_TRUE(sprite->IsDrawable());
    // The texel numbers are divided by the 64 x 32 size of quad: 16 / 64 = 0.25, 8 / 32 = 0.25 and
    // 32 / 64 = 0.5.
    EXPECT_FLOAT_EQ(sprite->GetU(), 0.25f);
    EXPECT_FLOAT_EQ(sprite->GetV(), 0.25f);
    EXPECT_FLOAT_EQ(sprite->GetUWidth(), 0.5f);
    EXPECT_FLOAT_EQ(sprite->GetVHeight(), 1.0f) << "a height of 0 is the whole texture";

    Material* material = sprite->GetMaterial();
    ASSERT_EQ(material->GetTextureCount(), 1);
    EXPECT_EQ(material->GetTexture(0)->GetWidth(), 64);
    // These start at 0, so a 1 in each of them must have come from the material.
    int u = 0;
    int v = 0;
    int w = 0;
    material->GetAddressModes(0, u, v, w);
    EXPECT_EQ(u, 1);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(w, 1);
    MaterialResource* copy = MaterialContainer::GetInstance()->FindHeldMaterial(material);
    ASSERT_NE(copy, nullptr);
    // A result of 0 means that the copy's name begins with the base material's. With a copy of its
    // own, the sprite's texture and address modes do not show up on other users of the base.
    EXPECT_EQ(copy->GetName().Find("+2DTextureVertexColourAlpha"), 0) << copy->GetName().GetText();
    EXPECT_EQ(copy->GetReferenceCount(), 1) << "the sprite's reference only";

    Material* highlight = sprite->GetHighlightMaterial();
    ASSERT_NE(highlight, nullptr);
    EXPECT_EQ(highlight->GetTexture(0)->GetWidth(), 16);
    EXPECT_EQ(highlight->GetDestBlend(), 1) << "the highlight's own base blends ONE, ONE";
    EXPECT_NE(material->GetDestBlend(), 1);
}

TEST_F(SceneGraph2DFileTest, ADialogBoxDefinitionFillsItsLooksFromItsTexture)
{
    // The definition db gives a texture and nothing else, so its checks are on the defaults. The
    // one named full sets some looks and leaves others, so its checks show what fills the gaps.
    // Its Texture2Coords and Material2 lines set the visited look.
    ASSERT_TRUE(Load(Frame("    Texture \"quad\"\n") +
                     "DialogBoxDefinition \"full\"\n{\n    Texture \"quad\"\n    SelectedTexture \"lit\"\n"
                     "    TextureCoords 4 8\n    Texture2Coords 123.45 2\n    Material2 \"+2DVertexColourAlpha\"\n"
                     "    Widths 2 3 4\n    Heights 5 6 7\n}\n"))
        << LogText();
    DialogBoxDefinition* plain = definitions->Get("db");
    ASSERT_NE(plain, nullptr);
    Texture* quad = plain->GetTexture(DialogBoxDefinition::LookNormal);
    ASSERT_NE(quad, nullptr);
    for (int look = 0; look < DialogBoxDefinition::LookCount; ++look)
    {
        EXPECT_EQ(plain->GetTexture(look), quad) << look;
        EXPECT_STREQ(plain->GetMaterialName(look).GetText(), "+2DTextureVertexColourAlpha") << look;
        EXPECT_FLOAT_EQ(plain->GetOffsetU(look), 0.0f) << look;
        EXPECT_FLOAT_EQ(plain->GetOffsetV(look), 0.0f) << look;
    }
    // Without Widths and Heights the totals still come to 3 in both directions.
    EXPECT_FLOAT_EQ(plain->GetTotalWidth(), 3.0f);
    EXPECT_FLOAT_EQ(plain->GetTotalHeight(), 3.0f);

    DialogBoxDefinition* full = definitions->Get("full");
    ASSERT_NE(full, nullptr);
    // SelectedTexture gives this look the 16 wide lit, while the highlight look, given no texture,
    // falls back to quad.
    EXPECT_EQ(full->GetTexture(DialogBoxDefinition::LookSelected)->GetWidth(), 16);
    EXPECT_EQ(full->GetTexture(DialogBoxDefinition::LookHighlight), quad);
    EXPECT_STREQ(full->GetMaterialName(DialogBoxDefinition::LookVisited).GetText(), "+2DVertexColourAlpha");
    // Given pairs are kept, even one that starts with 123.45; the others
    // take the TextureCoords pair.
    EXPECT_FLOAT_EQ(full->GetOffsetU(DialogBoxDefinition::LookVisited), 123.45f);
    EXPECT_FLOAT_EQ(full->GetOffsetV(DialogBoxDefinition::LookVisited), 2.0f);
    EXPECT_FLOAT_EQ(full->GetOffsetU(DialogBoxDefinition::LookHighlight), 4.0f);
    EXPECT_FLOAT_EQ(full->GetOffsetV(DialogBoxDefinition::LookSelected), 8.0f);
    // The Widths 2 3 4 stand for left, centre and right, so 4 is the right one; the second of the
    // Heights, 6, is the centre one.
    EXPECT_FLOAT_EQ(full->GetLeftWidth(), 2.0f);
    EXPECT_FLOAT_EQ(full->GetRightWidth(), 4.0f);
    EXPECT_FLOAT_EQ(full->GetCentreHeight(), 6.0f);
    // The world-scope list's reference for each line that names it, and
    // one for each look of each definition that shows it.
    EXPECT_EQ(quad->GetReferenceCount(), 2 + 4 + 3);
}

TEST_F(SceneGraph2DFileTest, ScrollBarBlocksGiveTheirBarsAndAScrollSize)
{
    // This starts at the brace, so it has to follow the keyword line directly. Four Definitions
    // are given; the row ThreeDefinitions shows that three are refused.
    const std::string bars = "        {\n            Height 8\n"
                             "            Definitions \"frame\" \"frame\" \"frame\" \"frame\"\n        }\n";
    ASSERT_TRUE(Load(Resources + InScene(Block("RectEntity2D", "view",
                                               "        Size 100 50\n        ScrollSize 300 400\n"
                                               "        VerticalScrollbar\n" + bars) +
                                         Block("TextRectEntity2D", "notes",
                                               "        Size 100 50\n        Scrollbars\n" + bars +
                                                   "        ScrollSize 300 200\n"))))
        << LogText();
    const ScrollbarController& view = Find<RectEntity2D>("view")->GetScrollController();
    EXPECT_NE(view.GetVerticalBar(), nullptr);
    EXPECT_EQ(view.GetHorizontalBar(), nullptr);
    EXPECT_FLOAT_EQ(view.scrollHeight, 400.0f);
    // The view is 100 wide and its vertical bar takes 8: 100 - 8 = 92. The 300 asked for is cut
    // down to that, while the height of 400 stays, because the vertical bar can scroll it.
    EXPECT_FLOAT_EQ(view.scrollWidth, 92.0f) << "without a horizontal bar it scrolls no wider than it shows";
    EXPECT_FLOAT_EQ(Find<TextRectEntity2D>("notes")->GetScrollController().scrollWidth, 300.0f)
        << "given after the bars, it is kept";
    const ScrollbarController& notes = Find<TextRectEntity2D>("notes")->GetScrollController();
    EXPECT_NE(notes.GetVerticalBar(), nullptr);
    EXPECT_NE(notes.GetHorizontalBar(), nullptr);
}

TEST_F(SceneGraph2DFileTest, ABlockNameReadsOnlyThatBlockAndResourcesCanBeLeftOut)
{
    // The names b and B differ in case alone, so the block name has to be compared with case. The
    // sprite at the end holds a line that would fail the load if it were read; with loadResources
    // false the load still succeeds and no sprite is made.
    const std::string file = "SceneGraph2D \"A\"\n{\n    Entity2D \"a\"\n}\n"
                             "SceneGraph2D \"b\"\n{\n    Entity2D \"lower\"\n}\n"
                             "SceneGraph2D \"B\"\n{\n    Entity2D \"upper\"\n}\n" +
                             Sprite("    Nonsense\n");
    ASSERT_TRUE(Load(file, "B", false)) << LogText();
    EXPECT_EQ(Find<Entity2D>("a"), nullptr);
    EXPECT_EQ(Find<Entity2D>("lower"), nullptr);
    EXPECT_NE(Find<Entity2D>("upper"), nullptr);
    EXPECT_FALSE(sprites->Exists("sp"));
}

TEST_F(SceneGraph2DFileTest, BytesThatLatin1LeavesUndefinedShowAsQuestionMarks)
{
    // The space after \x85 also ends the escape, which would otherwise take in any hex digits that
    // follow. The byte 0xE9 becomes the character of the same number, U+00E9, while 0x85 becomes a
    // question mark.
    ASSERT_TRUE(Load(Line("TextEntity2D", "Text \"caf\x85 \xE9\"")));
    EXPECT_EQ(Wide(Find<TextEntity2D>("e")->GetText()), u"caf? \u00E9");
}

// The world's own use: Create reads every 2D scene graph of the world file
// into its 2D root, before the 3D ones, and the full release frees what
// they made.
TEST_F(SceneGraph2DFileTest, AWorldReadsItsSceneGraphsIntoTheRootAndReleasesThemWithIt)
{
    // Declared before the world, so it is destroyed after it.
    EntityContainer entities3D;
    test::WriteTextFile("ZelScripts/main.zelscript", "function Start()\n{\n}\n");
    // The 3D level is named first here and still has to be read after the 2D files, as the log
    // check shows. The file hud comes before more because the panel in more uses the definition
    // frame, which hud loads: the files share their resources.
    test::WriteTextFile("Worlds/hud.txt", "ZelScript \"main\"\nMainFunction \"Start\"\nSceneGraph \"level\"\n"
                                          "SceneGraph2D \"hud\"\nSceneGraph2D \"more\"\n");
    test::WriteTextFile("SceneGraphs/level.txt", "SceneGraph \"level\"\n{\n}\n");
    test::WriteTextFile("SceneGraphs/hud.txt", Resources + InScene(Block("SpriteEntity2D", "badge",
                                                                         "        Sprite2D \"icon\"\n")));
    test::WriteTextFile("SceneGraphs/more.txt",
                        InScene(Block("DialogBoxEntity2D", "panel", "        Definition \"frame\"\n")));
    {
        World hud("hud");
        EXPECT_TRUE(hud.Create());
        // Create also returns true when a scene graph fails, so it is the script error flag that
        // tells whether the load went well.
        ASSERT_FALSE(scripts->GetError()) << LogText();
        auto* badge = Find<SpriteEntity2D>("badge");
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->GetParent(), hud.GetRoot2D());
        EXPECT_EQ(Find<Entity2D>("panel")->GetParent(), hud.GetRoot2D());
        const std::string run = LogText();
        EXPECT_LT(run.find("Loading 2D SceneGraph file more"), run.find("Loading SceneGraph file level"));

        // The fixture's containers stay alive, so the checks below show that Release took out what
        // the load had put in, and the log shows that no reference was left over.
        hud.Release();
        EXPECT_EQ(Find<Entity2D>("badge"), nullptr);
        EXPECT_FALSE(sprites->Exists("icon"));
        EXPECT_FALSE(definitions->Exists("frame"));
        EXPECT_FALSE(LogHas("references not given back")) << LogText();
    }
}

TEST_F(SceneGraph2DFileTest, ABrokenTwoDimensionalLineLeavesTheWorldInItsErrorState)
{
    EntityContainer entities3D;
    test::WriteTextFile("ZelScripts/main.zelscript", "function Start()\n{\n}\n");
    test::WriteTextFile("Worlds/hud.txt", "ZelScript \"main\"\nMainFunction \"Start\"\nSceneGraph2D \"hud\"\n");
    test::WriteTextFile("SceneGraphs/hud.txt", Line("Entity2D", "Size 1"));
    World hud("hud");
    // The failure does not come back as the return value: Create still gives true, the script
    // system's error flag is set, and the line World created is missing from the log. A caller has
    // to ask the flag.
    EXPECT_TRUE(hud.Create());
    EXPECT_TRUE(scripts->GetError());
    EXPECT_FALSE(LogHas("World created\r\n"));
    hud.Release();
}

} // namespace
} // namespace velmar
