// Layout files read into element trees: every failure message of the
// loader from a small text, the defaults and each property line, scroll bar
// blocks, duplicates across files, a layout built into 2D entities, and a
// world file's Layout lines loading into the world's group.
#include "World/Interface/Layout.h"
#include "World/Interface/LayoutContainer.h"
#include "World/Interface/LayoutElement.h"

#include "Foundation/VariableContainer.h"
#include "Graphics/Font.h"
#include "Graphics/TestFont.h"
#include "Graphics/TextRenderer.h"
#include "Script/ZelScriptSystem.h"
#include "World/EntityContainer.h"
#include "World/Interface/Entity2DContainer.h"
#include "World/Interface/TextEntity2D.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace velmar
{
namespace
{

// The text fixture's device, renderer and test font, with the containers.
class LayoutTest : public test::TextTest
{
protected:
    // The base fixture comes up first and the two containers are made on top of it. TearDown
    // undoes this in reverse: the layouts go first because their elements hold fonts, which must
    // be given back while the text fixture still stands.
    void SetUp() override
    {
        TextTest::SetUp();
        entities = std::make_unique<Entity2DContainer>();
        layouts = std::make_unique<LayoutContainer>();
    }

    void TearDown() override
    {
        layouts.reset();
        entities.reset();
        TextTest::TearDown();
    }

    // Writes the text to Layouts/<name>.txt and loads it by its bare name, since the container
    // adds the folder and the extension itself. A second call with the same name overwrites the
    // file. The loader's result is returned unchecked so that a test can expect success or
    // failure.
    bool Load(const std::string& fileText, const char* name = "pages")
    {
        test::WriteTextFile(std::string("Layouts/") + name + ".txt", fileText);
        return layouts->Load(name);
    }

    std::unique_ptr<Entity2DContainer> entities;
    std::unique_ptr<LayoutContainer> layouts;
};

// A layout "L" holding one element of a class with the given lines; the
// element's lines start at line 5.
std::string Element(const char* cls, const std::string& lines)
{
    return "Layout \"L\"\n{\n    " + std::string(cls) + " \"e\"\n    {\n" + lines + "    }\n}\n";
}

std::string One(const std::string& line)
{
    return Element("Entity2D", "        " + line + "\n");
}

struct FailureCase
{
    const char* name;
    std::string text;
    const char* message;
};

// GoogleTest finds this overload through the namespace of FailureCase, so it has to stay beside
// the struct. It makes a failing row show its name instead of a dump of the struct's bytes.
void PrintTo(const FailureCase& row, std::ostream* out)
{
    *out << row.name;
}

// Joins the fixture with the parameter interface, so each row gets fresh containers and nothing
// read by one row can reach the next.
class LayoutFailure : public LayoutTest, public testing::WithParamInterface<FailureCase>
{
};

// The last check looks up "L", the name that the rows share, so a new row must use that name too
// or the check proves nothing about it.
TEST_P(LayoutFailure, FailsWithItsMessageAndKeepsNoHalfReadLayout)
{
    EXPECT_FALSE(Load(GetParam().text));
    EXPECT_TRUE(LogHas("Loading layout file Layouts/pages.txt\r\n"));
    EXPECT_TRUE(LogHas(GetParam().message)) << "log:\n" << LogText();
    EXPECT_EQ(layouts->Get("L"), nullptr);
}

// A macro and not a constant, because the compiler joins only neighbouring string literals into
// one message. The path in it must match the default name of Load().
#define IN_FILE " in file Layouts/pages.txt, line "

// Many rows give a value of the wrong kind instead of none: in Size 1 "2" the quoted 2 is a
// string, so the line counts as one number short. The expected number is the line of the offending
// command, not of the element that holds it.
const FailureCase FailureCases[] = {
    {"IllegalTopLevelCommand", "// pages\nPage \"L\"\n", "Error: LayoutContainer::Load(), illegal command" IN_FILE "2\r\n"},
    {"UnnamedLayout", "Layout L\n{\n}\n", "Error: LayoutContainer::Load(), unnamed Layout" IN_FILE "1\r\n"},
    {"APropertyDirectlyInTheLayout", "Layout \"L\"\n{\n    Size 10 10\n}\n",
     "Error: LayoutContainer::Load(), illegal Layout command" IN_FILE "3\r\n"},
    {"UnnamedElement", "Layout \"L\"\n{\n    Entity2D \"\"\n}\n",
     "Error: LayoutContainer::Load(), unnamed Element" IN_FILE "3\r\n"},
    {"ANumberStartingAnElementLine", One("5 5"), "Error: LayoutContainer::Load(), illegal Layout command" IN_FILE "5\r\n"},
    {"UnknownProperty", One("Glow 1"), "Error: LayoutContainer::Load(), illegal Layout command" IN_FILE "5\r\n"},
    {"ShortTranslation", One("Translation 1"), "Error: LayoutContainer::Load(), illegal Translation command" IN_FILE "5\r\n"},
    {"ShortSize", One("Size 1 \"2\""), "Error: LayoutContainer::Load(), illegal Size command" IN_FILE "5\r\n"},
    {"ShortScrollSize", One("ScrollSize"), "Error: LayoutContainer::Load(), illegal ScrollSize command" IN_FILE "5\r\n"},
    {"ShortOffset", One("Offset 3"), "Error: LayoutContainer::Load(), illegal OffsetSize command" IN_FILE "5\r\n"},
    {"ShortColour", One("Colour 1 1 1"), "Error: LayoutContainer::Load(), illegal Colour command" IN_FILE "5\r\n"},
    {"BareTransparency", One("Transparency"),
     "Error: LayoutContainer::Load(), illegal Transparency command" IN_FILE "5\r\n"},
    {"BareGap", One("Gap \"4\""), "Error: LayoutContainer::Load(), illegal Gap command" IN_FILE "5\r\n"},
    {"BareCapacity", One("Capacity"), "Error: LayoutContainer::Load(), illegal Capacity command" IN_FILE "5\r\n"},
    {"UnnamedFont", One("Font \"\""), "Error: LayoutContainer::Load(), illegal Font command" IN_FILE "5\r\n"},
    {"MissingFont", One("Font \"Nope\""),
     "Error: LayoutContainer::Load(), the Font Nope doesn't exist, referenced" IN_FILE "5\r\n"},
    {"UnnamedDefinition", One("Definition frame"),
     "Error: LayoutContainer::Load(), illegal Definition command" IN_FILE "5\r\n"},
    {"XAlignmentAsAString", One("XAlignment \"left\""),
     "Error: LayoutContainer::Load(), illegal XAlignment command" IN_FILE "5\r\n"},
    {"UnknownXAlignment", One("XAlignment top"), "Error: LayoutContainer::Load(), unrecognised XAlignment" IN_FILE "5\r\n"},
    {"BareYAlignment", One("YAlignment"), "Error: LayoutContainer::Load(), illegal YAlignment command" IN_FILE "5\r\n"},
    {"UnknownYAlignment", One("YAlignment right"),
     "Error: LayoutContainer::Load(), unrecognised YAlignment" IN_FILE "5\r\n"},
    {"UnnamedTexture", One("Texture"), "Error: LayoutContainer::Load(), illegal Texture command" IN_FILE "5\r\n"},
    {"UnnamedHighlightTexture", One("HighlightTexture \"\""),
     "Error: LayoutContainer::Load(), illegal HighlightTexture command" IN_FILE "5\r\n"},
    {"BareOrientation", One("Orientation 1"), "Error: LayoutContainer::Load(), illegal Orientation command" IN_FILE "5\r\n"},
    {"UnknownOrientation", One("Orientation diagonal"),
     "Error: LayoutContainer::Load(), unrecognised Orientation" IN_FILE "5\r\n"},
    {"BareMinimumValue", One("MinimumValue"),
     "Error: LayoutContainer::Load(), illegal MinimumValue command" IN_FILE "5\r\n"},
    {"BareMaximumValue", One("MaximumValue \"9\""),
     "Error: LayoutContainer::Load(), illegal MaximumValue command" IN_FILE "5\r\n"},
    {"BareScrollbarHeight", One("Scrollbars\n        {\n            Height\n        }"),
     "Error: LayoutContainer::Load(), illegal Height command" IN_FILE "7\r\n"},
    {"ThreeScrollbarDefinitions", One("VerticalScrollbar\n        {\n            Definitions \"a\" \"b\" \"c\"\n        }"),
     "Error: LayoutContainer::Load(), illegal Definitions command" IN_FILE "7\r\n"},
    {"UnknownScrollbarLine", One("HorizontalScrollbar\n        {\n            Width 3\n        }"),
     "Error: LayoutContainer::Load(), illegal command" IN_FILE "7\r\n"},
    // A nested element's failure ends the whole layout.
    {"AFailingChild", Element("WindowEntity2D", "        TextEntity2D \"t\"\n        {\n            Gap\n        }\n"),
     "Error: LayoutContainer::Load(), illegal Gap command" IN_FILE "7\r\n"},
};

// The row's name becomes the end of the test's name, so it must be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, LayoutFailure, testing::ValuesIn(FailureCases),
                         [](const testing::TestParamInfo<FailureCase>& row) { return std::string(row.param.name); });

// No file is written here. The expected text stops after the second "Error: ", which shows that
// the parser's own message follows without fixing its wording.
TEST_F(LayoutTest, AMissingFileFailsWithTheParsersText)
{
    EXPECT_FALSE(layouts->Load("absent"));
    EXPECT_TRUE(LogHas("Error: LayoutContainer::Load(), couldn't load Layouts/absent.txt\r\nError: ")) << LogText();
}

// The element has no braces at all, so its block is optional. The text also puts one comment ahead
// of the layout and one inside it, neither of which may disturb the reading.
TEST_F(LayoutTest, AnElementWithoutPropertiesHasTheDefaults)
{
    ASSERT_TRUE(Load("// one page\nLayout \"L\"\n{\n    // its box\n    DialogBoxEntity2D \"box\"\n}\n")) << LogText();
    const Layout* layout = layouts->Get("L");
    ASSERT_NE(layout, nullptr);
    EXPECT_STREQ(layout->GetFilePath().GetText(), "Layouts/pages.txt");
    // The root is not in the file: it is a nameless element that holds the layout's outermost
    // elements as its children.
    EXPECT_TRUE(layout->GetRoot().name.IsEmpty());
    ASSERT_EQ(layout->GetRoot().GetChildren().size(), 1u);
    const LayoutElement& box = *layout->GetRoot().GetChildren()[0];
    EXPECT_STREQ(box.name.GetText(), "box");
    EXPECT_STREQ(box.type.GetText(), "DialogBoxEntity2D");
    EXPECT_FLOAT_EQ(box.size.x, 100.0f);
    EXPECT_FLOAT_EQ(box.size.y, 100.0f);
    EXPECT_FLOAT_EQ(box.scrollSize.x, 100.0f);
    EXPECT_FLOAT_EQ(box.colour.r, 1.0f);
    EXPECT_FLOAT_EQ(box.colour.a, 1.0f);
    EXPECT_FLOAT_EQ(box.transparency, 1.0f);
    EXPECT_FLOAT_EQ(box.scrollbarHeight, 16.0f);
    EXPECT_EQ(box.xAlignment, Entity2D::AlignLeft);
    EXPECT_EQ(box.yAlignment, Entity2D::AlignTop);
    EXPECT_EQ(box.capacity, 0);
    EXPECT_FALSE(box.shadow);
    EXPECT_FALSE(box.horizontalScrollbar);
    EXPECT_EQ(box.GetFont(), nullptr);
}

// Most values differ from the defaults, so a line that was skipped would show. A flag without a
// number reads as true, and with one it is true unless the number is 0, as OverlayHighlight 2 and
// UpdateSelected 0 show. The alignment and orientation words come in capitalised, lower and upper
// case, and all are accepted.
TEST_F(LayoutTest, EachPropertyLineFillsItsField)
{
    const std::string lines = "        OptionalParent\n        Optional\n        Translation 1 2\n        Size 30 40\n"
                              "        ScrollSize 50 60\n        Offset 3 4\n        Colour 0.1 0.2 0.3 0.4\n"
                              "        Transparency 0.5\n        Gap 6\n        Capacity 3.9\n        Shadow 0\n"
                              "        Font \"Test\"\n        Definition \"frame\"\n        XAlignment Right\n"
                              "        YAlignment centre\n        UpdateVisited\n        UpdateSelected 0\n"
                              "        OverlayHighlight 2\n        Texture \"up\"\n        HighlightTexture \"lit\"\n"
                              "        Orientation VERTICAL\n        MinimumValue -2.5\n        MaximumValue 10\n"
                              "        VerticalScrollbar\n        {\n            Height 8\n"
                              "            Definitions \"a\" \"b\" \"c\" \"d\"\n            // the grip last\n"
                              "        }\n"
                              "        TextEntity2D \"label\"\n        {\n            Shadow\n        }\n";
    ASSERT_TRUE(Load(Element("ListEntity2D", lines))) << LogText();
    // The reference points into the layout, so it must not be used once the layout is released
    // near the end of this test.
    const LayoutElement& e = *layouts->Get("L")->GetRoot().GetChildren()[0];
    EXPECT_TRUE(e.optionalParent);
    EXPECT_TRUE(e.optional);
    EXPECT_FLOAT_EQ(e.translation.y, 2.0f);
    EXPECT_FLOAT_EQ(e.size.x, 30.0f);
    EXPECT_FLOAT_EQ(e.scrollSize.y, 60.0f);
    EXPECT_FLOAT_EQ(e.offset.x, 3.0f);
    EXPECT_FLOAT_EQ(e.colour.b, 0.3f);
    EXPECT_FLOAT_EQ(e.transparency, 0.5f);
    EXPECT_FLOAT_EQ(e.gap, 6.0f);
    EXPECT_EQ(e.capacity, 3) << "truncated";
    EXPECT_FALSE(e.shadow);
    ASSERT_NE(e.GetFont(), nullptr);
    EXPECT_STREQ(e.definition.GetText(), "frame");
    EXPECT_EQ(e.xAlignment, Entity2D::AlignRight);
    EXPECT_EQ(e.yAlignment, Entity2D::AlignCentre);
    EXPECT_TRUE(e.updateVisited);
    EXPECT_FALSE(e.updateSelected);
    EXPECT_TRUE(e.overlayHighlight);
    EXPECT_STREQ(e.texture.GetText(), "up");
    EXPECT_STREQ(e.highlightTexture.GetText(), "lit");
    EXPECT_EQ(e.orientation, LayoutElement::Vertical);
    // -2.5 becomes -2: the fraction is cut off toward zero, where rounding down would give -3.
    EXPECT_EQ(e.minimumValue, -2);
    EXPECT_EQ(e.maximumValue, 10);
    // The block's keyword decides which bar is switched on, while the height and the four
    // definitions inside it are stored once for the element.
    EXPECT_TRUE(e.verticalScrollbar);
    EXPECT_FALSE(e.horizontalScrollbar);
    EXPECT_FLOAT_EQ(e.scrollbarHeight, 8.0f);
    EXPECT_STREQ(e.scrollbarDefinitions[0].GetText(), "a");
    EXPECT_STREQ(e.scrollbarDefinitions[3].GetText(), "d");
    ASSERT_EQ(e.GetChildren().size(), 1u);
    EXPECT_TRUE(e.GetChildren()[0]->shadow);

    // The element holds its font; the font goes back with the layout.
    Font* font = text->GetFont(String("Test"));
    // Asking for the font by name gives the same object and adds a reference, so the element's and
    // this test's make 2. Releasing the layout leaves 1, which the test has to hand back itself.
    ASSERT_EQ(font, e.GetFont());
    EXPECT_EQ(font->GetReferenceCount(), 2);
    layouts->Release(layouts->Get("L"));
    EXPECT_EQ(font->GetReferenceCount(), 1);
    text->Release(font);
}

// The plural keyword switches on both bars with one block. An empty block is legal, whereas a
// Definitions line with too few names is an error.
TEST_F(LayoutTest, AScrollbarsBlockWithoutDefinitionsKeepsEmptyNames)
{
    ASSERT_TRUE(Load(One("Scrollbars\n        {\n        }"))) << LogText();
    const LayoutElement& e = *layouts->Get("L")->GetRoot().GetChildren()[0];
    EXPECT_TRUE(e.horizontalScrollbar);
    EXPECT_TRUE(e.verticalScrollbar);
    for (const String& definition : e.scrollbarDefinitions)
    {
        EXPECT_TRUE(definition.IsEmpty());
    }
}

TEST_F(LayoutTest, ALayoutNamedAgainInAnotherFileFailsThatFileAndKeepsTheFirst)
{
    ASSERT_TRUE(Load("Layout \"Shop\"\n{\n    Entity2D \"first\"\n}\n", "one")) << LogText();
    EXPECT_FALSE(Load("Layout \"Other\"\n{\n}\nLayout \"Shop\"\n{\n    Entity2D \"second\"\n}\n", "two"));
    EXPECT_TRUE(LogHas("Error: LayoutContainer::Load(), duplicate Layout Shop in file Layouts/two.txt, line 4\r\n"))
        << LogText();
    EXPECT_STREQ(layouts->Get("Shop")->GetRoot().GetChildren()[0]->name.GetText(), "first");
    EXPECT_NE(layouts->Get("Other"), nullptr) << "what the file read before the error stays";
}

// The page runtime builds windows from element trees; this builds one the
// plain way to show that the tree names creatable classes in file order and
// carries what the entities are made with.
TEST_F(LayoutTest, ALayoutBuildsIntoATreeOfTwoDimensionalEntities)
{
    ASSERT_TRUE(Load("Layout \"Shop\"\n{\n    WindowEntity2D \"window\"\n    {\n        Size 300 200\n"
                     "        DialogBoxEntity2D \"panel\"\n        {\n            Translation 10 20\n"
                     "            TextEntity2D \"caption\"\n            {\n                Font \"Test\"\n"
                     "                Colour 1 0 0 1\n            }\n        }\n"
                     "        ButtonEntity2D \"buy\"\n    }\n}\n"))
        << LogText();
    // A std::function, because the lambda has to call itself by name. It returns nothing, as
    // ASSERT_NE requires, and a failed assertion leaves only the current call and not the whole
    // test.
    std::function<void(const LayoutElement&, Entity2D*)> build = [&](const LayoutElement& element, Entity2D* parent) {
        // Only the children of the given element are created, never the element itself, so the
        // nameless root can be passed in without making an entity for it.
        for (const auto& child : element.GetChildren())
        {
            Entity2D* entity = entities->Create(child->name, child->type);
            ASSERT_NE(entity, nullptr) << child->type.GetText();
            entity->SetTranslation(child->translation);
            entity->SetSize(child->size.x, child->size.y);
            entity->SetColour(child->colour);
            if (child->GetFont() != nullptr)
            {
                // The cast is not checked, so only a text element may carry a Font line in this
                // layout. Here that is the caption alone.
                static_cast<TextEntity2D*>(entity)->SetFont(child->GetFont());
            }
            // The outermost elements come with a null parent and stay without one.
            if (parent != nullptr)
            {
                parent->AddChild(entity);
            }
            // The entity joins its parent before its own children are built, and siblings follow
            // the file's order: window, panel, caption, then buy.
            build(*child, entity);
        }
    };
    build(layouts->Get("Shop")->GetRoot(), nullptr);

    Entity2D* window = entities->Get("window");
    ASSERT_NE(window, nullptr);
    EXPECT_FLOAT_EQ(window->GetWidth(), 300.0f);
    // The caption is not counted, since it belongs to the panel. The container still finds it by
    // name, whatever its depth.
    ASSERT_EQ(window->GetChildCount(), 2);
    EXPECT_EQ(window->GetChild(0), entities->Get("panel"));
    EXPECT_EQ(window->GetChild(1), entities->Get("buy"));
    EXPECT_FLOAT_EQ(entities->Get("panel")->GetTranslation().y, 20.0f);
    auto* caption = static_cast<TextEntity2D*>(entities->Get("caption"));
    EXPECT_EQ(caption->GetParent(), entities->Get("panel"));
    EXPECT_NE(caption->GetFont(), nullptr);
    // Green is the telling part of Colour 1 0 0 1, because red and alpha are 1 by default as well.
    EXPECT_FLOAT_EQ(caption->GetColour().g, 0.0f);
}

// World is given only a name. The variable, entity and script containers are declared ahead of
// both worlds and so are destroyed after them.
TEST_F(LayoutTest, AWorldFilesLayoutLinesLoadIntoTheWorldsGroup)
{
    VariableContainer globals;
    EntityContainer entities3D;
    ZelScriptSystem scripts;
    test::WriteTextFile("ZelScripts/main.zelscript", "function Start()\n{\n}\n");
    // The world's name selects this file, and its Layout line names a layout file, not a layout:
    // "pages" leads to Layouts/pages.txt, which defines "Shop".
    test::WriteTextFile("Worlds/shop.txt", "Layout \"pages\"\nZelScript \"main\"\nMainFunction \"Start\"\n");
    test::WriteTextFile("Layouts/pages.txt", "Layout \"Shop\"\n{\n    Entity2D \"e\"\n}\n");
    World shop("shop");
    EXPECT_TRUE(shop.Create());
    EXPECT_FALSE(scripts.GetError()) << LogText();
    ASSERT_NE(layouts->Get("Shop"), nullptr);
    // The layout's group carries the world's name, and releasing the world takes the layouts of
    // that group with it.
    EXPECT_STREQ(layouts->Get("Shop")->GetGroup()->GetText(), "shop");
    shop.Release();
    EXPECT_EQ(layouts->Get("Shop"), nullptr);

    // The same file now has a property directly in the layout, which the loader refuses. "Shop" is
    // already gone by then, so the failure can't come from a duplicate name.
    test::WriteTextFile("Layouts/pages.txt", "Layout \"Shop\"\n{\n    Size 1 1\n}\n");
    World broken("shop");
    // Create() still returns true after the bad layout file. The failure shows only in the script
    // system's error flag, which was checked to be clear after the first world.
    EXPECT_TRUE(broken.Create());
    EXPECT_TRUE(scripts.GetError()) << "a failed layout file fails the world file";
    broken.Release();
}

} // namespace
} // namespace velmar
