// Scene-graph files read into a tree on the recording device: every failure
// message of the loader from a small text, the property lines that apply to
// one class and are skipped on others, bounds and translations, block
// selection, billboards and their materials, and a world that reads its
// scene graph into its root when it is created.
#include "World/World.h"

#include "Foundation/Variable.h"
#include "Foundation/VariableContainer.h"
#include "Graphics/GraphicsTestFixture.h"
#include "Graphics/ImageFileWriters.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/Model.h"
#include "Graphics/RenderList.h"
#include "Graphics/RenderQueue.h"
#include "Graphics/StaticMaterial.h"
#include "Graphics/TestModelFile.h"
#include "Graphics/Texture.h"
#include "Graphics/TextureStage.h"
#include "Script/ZelScriptFunction.h"
#include "Script/ZelScriptFunctionContainer.h"
#include "Script/ZelScriptSystem.h"
#include "World/Billboard.h"
#include "World/BillboardContainer.h"
#include "World/BillboardEntity.h"
#include "World/CollisionGeometryContainer.h"
#include "World/Cylinder.h"
#include "World/EntityContainer.h"
#include "World/EntityDefinitionContainer.h"
#include "World/GeomFile.h"
#include "World/Light.h"
#include "World/RenderableEntity.h"
#include "World/SceneGraph.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace velmar
{
namespace
{

// Gives the function Main a body, so that a Function line can find it and the entity gets a script
// processor; the tests check that the processor exists, not what it runs.
void DoNothing(ZelScriptProcessor& /*processor*/) {}

// Checks each component with EXPECT rather than ASSERT, so one wrong axis does not hide the
// others. The comparison allows a few units in the last place, which suits values that went
// through text.
void ExpectVector(const Vector3& actual, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(actual.x, x);
    EXPECT_FLOAT_EQ(actual.y, y);
    EXPECT_FLOAT_EQ(actual.z, z);
}

// Supplies what a load draws on: containers for entities, definitions, geometries and billboards,
// the script system, and small asset files on disk. A test writes scene text with Load, which
// reads it below parent, then looks at the containers, the tree and the log. The world here is
// constructed but not created, so LoadSceneGraph is tested on its own.
class SceneGraphFileTest : public test::GraphicsTest
{
protected:
    void SetUp() override
    {
        // A failed ASSERT ends SetUp and the test body is then skipped, but TearDown still runs.
        // It copes with a half-built fixture, because resetting an empty unique_ptr does nothing.
        ASSERT_TRUE(StartDevice());
        globals = std::make_unique<VariableContainer>();
        entities = std::make_unique<EntityContainer>();
        definitions = std::make_unique<EntityDefinitionContainer>();
        geometries = std::make_unique<CollisionGeometryContainer>();
        scripts = std::make_unique<ZelScriptSystem>();
        billboards = std::make_unique<BillboardContainer>();
        world = std::make_unique<World>("w");

        // Function lines are resolved by name during the load, so Main has to be registered
        // beforehand. The failure table relies on Nope being absent from the same container.
        ZelScriptFunction* main = ZelScriptFunctionContainer::GetInstance()->Create("Main", "");
        ASSERT_NE(main, nullptr);
        main->SetHandler(&DoNothing, VariableType::Undefined);

        // Scene text names assets without folder or extension: Model "box" is Models/box.model and
        // Geometry "rock" is Models/rock.geom. The name nope is left without a file for the
        // failure cases.
        test::WriteBinary("Models/box.model", test::WriteModelImage(test::QuadModel()));
        Cylinder cylinder;
        cylinder.Set(Vector3(0, 0, 0), Vector3(0, 10, 0), 2.0f);
        ASSERT_TRUE(WriteCollisionCylinder("Models/rock.geom", cylinder));
        // Width and height differ on purpose for the texel tests: 64 texels are 0.25 of the width
        // 256 but 0.5 of the height 128, so swapping the two sizes would show.
        test::WriteBytes("Textures/flare.tga", test::WriteTGA(test::QuadrantImage(256, 128), false, false, false));
        // The two definitions that name nope still load here, as the assertion below demands.
        // Their missing files are found out later, when an entity takes the definition, and that
        // is what the DefinitionModelMissing and DefinitionGeometryMissing rows check.
        test::WriteTextFile("Definitions/defs.txt", "EntityDefinition \"Plain\"\n{\n}\n"
                                                    "EntityDefinition \"WithBox\"\n{\n    Model \"box\"\n}\n"
                                                    "EntityDefinition \"WithRock\"\n{\n    Geometry \"rock\"\n}\n"
                                                    "EntityDefinition \"WithMissingModel\"\n{\n    Model \"nope\"\n}\n"
                                                    "EntityDefinition \"WithMissingGeometry\"\n{\n"
                                                    "    Geometry \"nope\"\n}\n");
        ASSERT_TRUE(definitions->Load("defs")) << LogText();

        // Stands in for a world's root: loaded entities become its children. The container owns
        // it, so the raw pointer dangles once TearDown has reset entities.
        parent = entities->Create("parent", "Entity");
        ASSERT_NE(parent, nullptr);
    }

    void TearDown() override
    {
        // The entities first: they hold billboards, script processors,
        // models and geometries.
        world.reset();
        entities.reset();
        billboards.reset();
        scripts.reset();
        geometries.reset();
        definitions.reset();
        globals.reset();
    }

    // Writes the text to SceneGraphs/s.txt, replacing what an earlier call left there, and loads
    // it below parent. The result is false when the loader gives up; the reason is then found in
    // the log.
    bool Load(const std::string& text, const char* block = "", bool loadBillboards = true)
    {
        test::WriteTextFile("SceneGraphs/s.txt", text);
        return world->LoadSceneGraph(parent, "s", block, loadBillboards);
    }

    // A scene block holding the given lines.
    static std::string Scene(const std::string& lines) { return "SceneGraph \"s\"\n{\n" + lines + "}\n"; }

    // Looks an entity up by name and yields null when there is none. The cast is unchecked, so T
    // must be the class the scene text gave the entity, or a base of it; asking for a Light under
    // the name of a RenderableEntity would be undefined behaviour.
    template <class T>
    T* Find(const char* name)
    {
        return static_cast<T*>(entities->Get(name));
    }

    // Left to the destructor, these members would go in reverse order of declaration, with the
    // billboards, scripts, geometries and definitions before the entities. TearDown resets them by
    // hand because that order is the wrong one; a new container needs a line there as well.
    std::unique_ptr<VariableContainer> globals;
    std::unique_ptr<EntityContainer> entities;
    std::unique_ptr<EntityDefinitionContainer> definitions;
    std::unique_ptr<CollisionGeometryContainer> geometries;
    std::unique_ptr<ZelScriptSystem> scripts;
    std::unique_ptr<BillboardContainer> billboards;
    std::unique_ptr<World> world;
    Entity* parent = nullptr;
};

// One row of the failure table. The text is a std::string because most rows join it from helper
// calls, while the message is a literal that lives as long as the program.
struct FailureCase
{
    const char* name;
    std::string text;
    const char* message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FailureCase. Without it a failing row would be printed as the raw bytes of the struct.
void PrintTo(const FailureCase& row, std::ostream* out)
{
    *out << row.name;
}

// Takes the parameter through WithParamInterface, since the fixture already derives from
// testing::Test; TestWithParam would bring in a second copy of that base.
class SceneGraphFailure : public SceneGraphFileTest, public testing::WithParamInterface<FailureCase>
{
};

// Runs once for each row of FailureCases. The line that announces the file must be in the log even
// when the load fails, and the expected message is matched together with its line ending, which is
// \r\n for some messages and a plain \n for others.
TEST_P(SceneGraphFailure, FailsWithItsMessage)
{
    EXPECT_FALSE(Load(GetParam().text));
    EXPECT_TRUE(LogHas(std::string("Loading SceneGraph file s\r\n")));
    EXPECT_TRUE(LogHas(GetParam().message)) << "log:\n" << LogText();
}

// Builds one entity block. The lines must bring their own line breaks, and they may themselves be
// the result of another Block, which is how child entities are written. Block("Entity", "a", "")
// gives the header Entity "a" followed by an empty pair of braces.
std::string Block(const char* cls, const char* name, const std::string& lines)
{
    return std::string("    ") + cls + " \"" + name + "\"\n    {\n" + lines + "    }\n";
}

// Yields the same text as the fixture's Scene, but as a free function: the failure table is built
// at namespace scope, where a protected member of the fixture cannot be called.
std::string InScene(const std::string& entities)
{
    return "SceneGraph \"s\"\n{\n" + entities + "}\n";
}

// One line in one entity of a class.
std::string Line(const char* cls, const std::string& line)
{
    // The entity is named e, which is why the messages in the table end in e. A line may hold a
    // line break of its own, followed by eight spaces, to put a second property after the first.
    return InScene(Block(cls, "e", "        " + line + "\n"));
}

const FailureCase FailureCases[] = {
    {"IllegalTopLevelCommand", "// first\nSky \"blue\"\n", "Error: World::LoadSceneGraph(), illegal command on line 2\r\n"},
    {"BadBillboardMaterials", "BillboardMaterials\n{\n    Material 5\n}\n",
     "Error: World::LoadSceneGraph(), error during billboard material definition parsing\n"},
    {"UnnamedEntity", InScene("    Entity\n"), "Error: World::LoadSceneGraph(), unnamed entity\r\n"},
    {"EntityNamedTwice", InScene(Block("Entity", "a", "") + Block("Entity", "a", "")),
     "Error: World::LoadSceneGraph(), an entity already exists with the name a\r\n"},
    {"UnnamedFunction", Line("Entity", "Function Main"), "Error: World::LoadSceneGraph(), unnamed Function\r\n"},
    {"MissingFunction", Line("Entity", "Function \"Nope\""),
     "Error: World::LoadSceneGraph(), the function Nope does not exist\r\n"},
    {"EmptyDefinition", Line("Entity", "Definition \"\""),
     "Error: World::LoadSceneGraph(), illegal Entity Definition\r\n"},
    {"SecondDefinition", InScene(Block("Entity", "e", "        Definition \"Plain\"\n        Definition \"Plain\"\n")),
     "Error: World::LoadSceneGraph(), the entity e already has a definition\r\n"},
    {"MissingDefinition", Line("Entity", "Definition \"Nope\""),
     "Error: World::LoadSceneGraph(), illegal Entity Definition, the definition Nope does not exist\r\n"},
    {"DefinitionModelOnAPlainEntity", Line("Entity", "Definition \"WithBox\""),
     "Error: World::LoadSceneGraph(), the entity e is not a RenderableEntity\r\n"},
    {"DefinitionModelOverAModel",
     InScene(Block("RenderableEntity", "e", "        Model \"box\"\n        Definition \"WithBox\"\n")),
     "Error: World::LoadSceneGraph(), the entity e already has a model\r\n"},
    {"DefinitionGeometryOverAGeometry",
     InScene(Block("RenderableEntity", "e", "        Geometry \"rock\"\n        Definition \"WithRock\"\n")),
     "Error: World::LoadSceneGraph(), the entity e already has a Geometry\r\n"},
    {"DefinitionModelMissing", Line("RenderableEntity", "Definition \"WithMissingModel\""),
     "Error: World::LoadSceneGraph(), couldn't load Model nope\r\n"},
    {"DefinitionGeometryMissing", Line("RenderableEntity", "Definition \"WithMissingGeometry\""),
     "Error: World::LoadSceneGraph(), couldn't load Geometry nope\r\n"},
    {"UnnamedModel", Line("RenderableEntity", "Model 3"), "Error: World::LoadSceneGraph(), unnamed Model\r\n"},
    {"SecondModel", InScene(Block("RenderableEntity", "e", "        Model \"box\"\n        Model \"box\"\n")),
     "Error: World::LoadSceneGraph(), the entity e already has a model\r\n"},
    {"MissingModel", Line("RenderableEntity", "Model \"nope\""),
     "Error: World::LoadSceneGraph(), couldn't load Model nope\r\n"},
    {"UnnamedGeometry", Line("RenderableEntity", "Geometry"), "Error: World::LoadSceneGraph(), unnamed Geometry\r\n"},
    {"SecondGeometry",
     InScene(Block("RenderableEntity", "e", "        Geometry \"rock\"\n        Geometry \"rock\"\n")),
     "Error: World::LoadSceneGraph(), the entity e already has a Geometry\r\n"},
    {"MissingGeometry", Line("RenderableEntity", "Geometry \"nope\""),
     "Error: World::LoadSceneGraph(), couldn't load Geometry nope\r\n"},
    {"UnknownLightType", Line("Light", "Type sideways"),
     "Error: World::LoadSceneGraph(), unknown light type sideways\r\n"},
    {"LightTypeAsAString", Line("Light", "Type \"point\""), "Error: World::LoadSceneGraph(), unknown light type \r\n"},
    {"ShortDirection", Line("Light", "Direction 1 2"),
     "Error: World::LoadSceneGraph(), invalid Direction for entity e\r\n"},
    {"ShortDiffuseColour", Line("Light", "DiffuseColour 1 1"),
     "Error: World::LoadSceneGraph(), invalid DiffuseColour for entity e\r\n"},
    {"ShortSpecularColour", Line("Light", "SpecularColour 1 \"1\" 1"),
     "Error: World::LoadSceneGraph(), invalid SpecularColour for entity e\r\n"},
    {"ShortTranslation", Line("Entity", "Translation 1 2"),
     "Error: World::LoadSceneGraph(), incomplete Translation for entity e\r\n"},
    {"TranslationOutsideTheBounds",
     InScene(Block("Entity", "e", "        Bounds 0 10 0 10\n        Translation 20 0 0\n")),
     "Error: World::LoadSceneGraph(), the translation is outside of the entity e bounds\r\n"},
    {"ShortEulerRotation", Line("Entity", "EulerRotation 0 90"),
     "Error: World::LoadSceneGraph(), invalid EulerRotation for entity e\r\n"},
    {"ShortScale", Line("Entity", "Scale 2"), "Error: World::LoadSceneGraph(), invalid Scale for entity e\r\n"},
    {"BoundsAroundAnotherTranslation",
     InScene(Block("Entity", "e", "        Translation 20 0 0\n        Bounds 0 10 0 10\n")),
     "Error: World::LoadSceneGraph(), illegal entity bounds for e\r\n"},
    {"BoundsTheWrongWayRound", Line("Entity", "Bounds 10 0 0 10"),
     "Error: World::LoadSceneGraph(), illegal entity bounds for e\r\n"},
    {"FlatBounds", Line("Entity", "Bounds 0 10 5 5"), "Error: World::LoadSceneGraph(), illegal entity bounds for e\r\n"},
    {"ShortBounds", Line("Entity", "Bounds -10 10 -10"),
     "Error: World::LoadSceneGraph(), illegal entity bounds for e\r\n"},
    {"UnnamedInteraction", Line("RenderableEntity", "Interaction 3"),
     "Error: World::LoadSceneGraph(), unnamed Interaction\r\n"},
    {"InteractionOnARenderableEntity", Line("RenderableEntity", "Interaction \"talk\""),
     "Error: World::LoadSceneGraph(), the entity e is not an InteractionEntity\r\n"},
    {"BillboardDefinitionAsAWord", Line("BillboardEntity", "BillboardDefinition flare"),
     "Error: World::LoadSceneGraph(), missing Definition\r\n"},
    {"MissingBillboardDefinition", Line("BillboardEntity", "BillboardDefinition \"nope\""),
     "Error: World::LoadSceneGraph(), the BillboardDefinition nope does not exist\r\n"},
    {"ShortColour", Line("BillboardEntity", "Colour 1 1 1"),
     "Error: World::LoadSceneGraph(), illegal entity Colour for e\r\n"},
    // Lines counted from 1: "SceneGraph", "{", the entity, its "{", then this.
    {"UnknownEntityLine", Line("Entity", "Sky 1"), "Error: World::LoadSceneGraph(), illegal command on line 5\r\n"},
    {"BillboardDefinitionOnARenderableEntity", Line("RenderableEntity", "BillboardDefinition \"f\""),
     "Error: World::LoadSceneGraph(), illegal command on line 5\r\n"},
    {"UnnamedBillboard", "Billboard\n{\n    Texture \"flare\"\n}\n",
     "Error: World::LoadSceneGraph(), unnamed Billboard\r\n"},
    {"BillboardNamedTwice", "Billboard \"f\"\n{\n    Texture \"flare\"\n}\nBillboard \"f\"\n{\n    Texture \"flare\"\n}\n",
     "Error: World::LoadSceneGraph(), a Billboard already exists with the name f\r\n"},
    {"BillboardWithoutLines", "Billboard \"f\"\n",
     "Error: World::LoadSceneGraph(), No texture specified for the Billboard f\r\n"},
    {"BillboardWithoutTexture", "Billboard \"f\"\n{\n    TexelCoords 0 0 8 8\n}\n",
     "Error: World::LoadSceneGraph(), No texture specified for the Billboard f\r\n"},
    {"UnnamedBillboardTexture", "Billboard \"f\"\n{\n    Texture \"\"\n}\n",
     "Error: World::LoadSceneGraph(), unnamed Billboard f Texture\r\n"},
    {"UnnamedBillboardMaterial", "Billboard \"f\"\n{\n    Material 1\n}\n",
     "Error: World::LoadSceneGraph(), unnamed Billboard f Material\r\n"},
    {"MissingBillboardMaterial", "Billboard \"f\"\n{\n    Material \"nope\"\n}\n",
     "Error: World::LoadSceneGraph(), Billboard f, material nope does not exist\r\n"},
    {"UnnamedRawMaterial", "Billboard \"f\"\n{\n    RawMaterial\n}\n",
     "Error: World::LoadSceneGraph(), unnamed Billboard f RawMaterial\r\n"},
    {"SecondRawMaterial", "Billboard \"f\"\n{\n    RawMaterial \"+Billboard\"\n    RawMaterial \"+Billboard\"\n}\n",
     "Error: World::LoadSceneGraph(), Billboard f already defines a RawMaterial\r\n"},
    {"RawMaterialThatNothingContains", "Billboard \"f\"\n{\n    RawMaterial \"zzz\"\n}\n",
     "Error: World::LoadSceneGraph(), Billboard f, material zzz does not exist\r\n"},
    {"ShortTexelCoords", "Billboard \"f\"\n{\n    Texture \"flare\"\n    TexelCoords 0 0 8\n}\n",
     "Error: World::LoadSceneGraph(), illegal Billboard definition command on line 4\r\n"},
    {"RawMaterialWithATexture", "Billboard \"f\"\n{\n    RawMaterial \"+Billboard\"\n    Texture \"flare\"\n}\n",
     "Error: World::LoadSceneGraph(), billboard f defines both a raw material and a texture and/or material\n"},
    {"RawMaterialWithAnotherBase",
     "Billboard \"f\"\n{\n    Material \"+BillboardAlpha\"\n    RawMaterial \"+Billboard\"\n}\n",
     "Error: World::LoadSceneGraph(), billboard f defines both a raw material and a texture and/or material\n"},
};

// The row name becomes the last part of the test name, so it must be unique in the table and
// consist of letters, digits and underscores; GoogleTest refuses other names.
INSTANTIATE_TEST_SUITE_P(SceneGraphFile, SceneGraphFailure, testing::ValuesIn(FailureCases),
                         [](const testing::TestParamInfo<FailureCase>& row) { return std::string(row.param.name); });

TEST_F(SceneGraphFileTest, AMissingFileFailsWithTheParsersText)
{
    // Calls the world directly, because Load would first write the file whose absence is being
    // tested.
    EXPECT_FALSE(world->LoadSceneGraph(parent, "absent", "", true));
    // The text after the second "Error: " belongs to the parser, so the expectation stops there
    // and does not depend on its wording.
    EXPECT_TRUE(LogHas("Error: World::LoadSceneGraph(), couldn't load absent\r\nError: ")) << LogText();
}

// Mixes lines a class reads with lines meant for another class. Colour 1 2 3 is skipped on crate,
// although a BillboardEntity would fail on it for lack of a fourth number, and Model "box" is
// skipped on the light. A word that belongs to no class, such as Sky, would fail instead.
TEST_F(SceneGraphFileTest, BuildsTheTreeWithEachClassReadingItsOwnLines)
{
    const std::string text = InScene(
        Block("RenderableEntity", "crate",
               "        Model \"box\"\n        Geometry \"rock\"\n        Translation 1 2 3\n"
               "        EulerRotation 0 90 0\n        Scale 2 2 2\n        MainLit 0\n        Frozen 7\n"
               "        Colour 1 2 3\n        Static\n        Function \"Main\"\n"
               "        // a comment\n" +
                   Block("Light", "lamp",
                          "        Type Point\n        Main 0\n        Direction 0 -2 0\n"
                          "        DiffuseColour 1 0.5 0\n        Model \"box\"\n        Render 0\n")) +
        Block("Entity", "off", "        Active 0\n") + Block("Entity", "on5", "        Active 5\n") +
        Block("Entity", "onWord", "        Active \"no\"\n") + Block("Entity", "onBare", "        Active\n"));
    ASSERT_TRUE(Load(text)) << LogText();

    auto* crate = Find<RenderableEntity>("crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->GetParent(), parent);
    ASSERT_NE(crate->GetModel(), nullptr);
    EXPECT_NE(crate->GetCollisionGeometry(), nullptr);
    ExpectVector(crate->GetTranslation(), 1, 2, 3);
    // Rotations are written in degrees and kept in radians: 90 becomes pi / 2, about 1.5707963.
    EXPECT_NEAR(crate->GetEulerRotation().y, 1.5707963f, 1e-5f);
    ExpectVector(crate->GetScale(), 2, 2, 2);
    EXPECT_FALSE(crate->HasRenderFlag(RenderableEntity::RenderFlagMainLit));
    // The Render 0 line stands inside lamp, which is nested in crate. The flag must still be set
    // here, so a child's lines do not leak into its parent.
    EXPECT_TRUE(crate->HasRenderFlag(RenderableEntity::RenderFlagRender));
    // Frozen 7 counts as true like any value other than 0, and the bare word Static in the next
    // check is enough without a value.
    EXPECT_TRUE(crate->frozen);
    EXPECT_TRUE(crate->isStatic);
    EXPECT_NE(crate->GetScriptProcessor(), nullptr);

    // A light takes no model; its own lines are read.
    auto* lamp = Find<Light>("lamp");
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->GetParent(), crate);
    EXPECT_EQ(lamp->lightType, Light::Point);
    EXPECT_FALSE(lamp->main);
    // The direction is normalised on reading: 0 -2 0 has length 2 and becomes 0 -1 0.
    EXPECT_NEAR(lamp->GetDirection().y, -1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(lamp->GetDiffuseColour().g, 0.5f);

    // Of the four spellings, just the number 0 switches an entity off. A 5, the string "no" and a
    // missing value leave it active.
    EXPECT_FALSE(Find<Entity>("off")->IsActive());
    EXPECT_TRUE(Find<Entity>("on5")->IsActive());
    EXPECT_TRUE(Find<Entity>("onWord")->IsActive());
    EXPECT_TRUE(Find<Entity>("onBare")->IsActive());
    // The model went on the world-scope list with its loading reference,
    // and the entity holds one of its own.
    EXPECT_EQ(crate->GetModel()->GetReferenceCount(), 2);
}

// Bounds takes two pairs, the range in x and then the range in z. Here 0 10 0 10 holds the
// translation 5 0 5. Height is not given in the file, so y is filled with a range of a million
// units either way.
TEST_F(SceneGraphFileTest, BoundsThatHoldTheTranslationGivenFirstAreKept)
{
    ASSERT_TRUE(Load(Line("Entity", "Translation 5 0 5\n        Bounds 0 10 0 10"))) << LogText();
    const AABB& bounds = Find<Entity>("e")->boundsBox;
    ExpectVector(bounds.min, 0, -1000000, 0);
    ExpectVector(bounds.max, 10, 1000000, 10);
}

// With the parent at 100 0 100 the entity stands at 105 0 105 in the world, outside the range 0 to
// 10, yet its own translation of 5 0 5 lies inside. The load must succeed, so a check on the world
// position would fail here.
TEST_F(SceneGraphFileTest, TheBoundsTestTheEntitysOwnTranslationNotItsWorldPosition)
{
    parent->SetTranslation(100, 0, 100);
    ASSERT_TRUE(Load(Line("Entity", "Translation 5 0 5\n        Bounds 0 10 0 10"))) << LogText();
}

// Scale 1 lacks two numbers, so inner fails and takes outer with it. Loading stops there: later is
// not created, while first is not rolled back and remains the one child of parent. A caller that
// gets false may therefore have part of a tree below its entity.
TEST_F(SceneGraphFileTest, AFailedEntityIsReleasedAndWhatCameBeforeItStays)
{
    EXPECT_FALSE(Load(InScene(Block("Entity", "first", "") +
                              Block("Entity", "outer", Block("Entity", "inner", "        Scale 1\n")) +
                              Block("Entity", "later", ""))));
    ASSERT_NE(Find<Entity>("first"), nullptr);
    EXPECT_EQ(Find<Entity>("first")->GetParent(), parent);
    EXPECT_EQ(Find<Entity>("outer"), nullptr) << "the failure of a child releases its parent";
    EXPECT_EQ(Find<Entity>("inner"), nullptr);
    EXPECT_EQ(Find<Entity>("later"), nullptr);
    EXPECT_EQ(parent->GetChildCount(), 1);
}

// The scene block itself is more lenient than an entity block, where an unknown line is an error.
// Class names are case-sensitive, so entity in lower case is just another unknown word and creates
// nothing.
TEST_F(SceneGraphFileTest, UnknownLinesOfASceneBlockAndBadSettingsAreIgnoredQuietly)
{
    ASSERT_TRUE(Load(Scene("    Weather \"rain\"\n    StartAngle \"x\"\n    entity \"lower-case class\"\n")))
        << LogText();
    EXPECT_FALSE(LogHas("Error"));
    EXPECT_EQ(parent->GetChildCount(), 0);
}

// The blocks b and B differ in case alone, and b comes first, so a comparison that ignored case
// would load the wrong one. Billboard blocks stand outside the scene blocks and are read whichever
// block is chosen.
TEST_F(SceneGraphFileTest, ABlockNameReadsOnlyThatBlockButEveryBillboard)
{
    const std::string text = "SceneGraph \"A\"\n{\n    Entity \"a\"\n}\n"
                             "SceneGraph \"b\"\n{\n    Entity \"lower\"\n}\n"
                             "SceneGraph \"B\"\n{\n    Entity \"upper\"\n}\n"
                             "Billboard \"f\"\n{\n    Texture \"flare\"\n}\n";
    ASSERT_TRUE(Load(text, "B")) << LogText();
    EXPECT_EQ(Find<Entity>("a"), nullptr);
    EXPECT_EQ(Find<Entity>("lower"), nullptr);
    EXPECT_NE(Find<Entity>("upper"), nullptr);
    EXPECT_TRUE(billboards->Exists("f"));
}

// The Nonsense line shows that the block is passed over rather than parsed and thrown away.
TEST_F(SceneGraphFileTest, BillboardBlocksAreSkippedWhenNotAskedFor)
{
    ASSERT_TRUE(Load("Billboard \"f\"\n{\n    Nonsense\n}\n", "", false)) << LogText();
    EXPECT_FALSE(billboards->Exists("f"));
}

// The script array is wired by hand: each variable learns the length 3, the head and its own
// index, and the head is then given elements 1 and 2. The loader has to follow these links to
// store y and z.
TEST_F(SceneGraphFileTest, StartPositionAndAngleGoToTheScriptVariables)
{
    Variable* head = globals->Create("startPosition[0]", "Variable");
    Variable* y = globals->Create("startPosition[1]", "Variable");
    Variable* z = globals->Create("startPosition[2]", "Variable");
    Variable* angle = globals->Create("startAngle", "Variable");
    head->SetArray(3, head, 0);
    y->SetArray(3, head, 1);
    head->SetElement(1, y);
    z->SetArray(3, head, 2);
    head->SetElement(2, z);
    ASSERT_TRUE(Load(Scene("    StartPosition 1 2 3\n    StartAngle 90\n"))) << LogText();
    EXPECT_FLOAT_EQ(head->GetFloat(), 1.0f);
    EXPECT_FLOAT_EQ(y->GetFloat(), 2.0f);
    EXPECT_FLOAT_EQ(z->GetFloat(), 3.0f);
    // Unlike EulerRotation, StartAngle is not turned into radians.
    EXPECT_FLOAT_EQ(angle->GetFloat(), 90.0f) << "the angle is taken as written";
}

// TexelCoords gives left, top, width and height in texels, which are divided by the texture size
// of 256 by 128: 64 / 256 = 0.25 for u and for the width, 0 for v, and 64 / 128 = 0.5 for the
// height. The fixture writes no file for other, so the load also shows that a replaced Texture
// line needs no existing texture.
TEST_F(SceneGraphFileTest, ABillboardShowsItsTexelRectangleOfAClampedTextureCopy)
{
    // The billboard comes before the scene block because BillboardDefinition is looked up while
    // the entity is read; a name that does not exist yet is an error.
    const std::string text = "Billboard \"f\"\n{\n    Texture \"other\"\n    Texture \"flare\"\n"
                             "    TexelCoords 64 0 64 64\n}\n" +
                             Line("BillboardEntity", "BillboardDefinition \"f\"\n        Colour 1 0.5 0.25 0.5");
    ASSERT_TRUE(Load(text)) << LogText();
    Billboard* flare = billboards->Get("f");
    EXPECT_FLOAT_EQ(flare->GetU(), 0.25f);
    EXPECT_FLOAT_EQ(flare->GetV(), 0.0f);
    EXPECT_FLOAT_EQ(flare->GetWidth(), 0.25f);
    EXPECT_FLOAT_EQ(flare->GetHeight(), 0.5f);
    EXPECT_FALSE(flare->IsBlended()) << "the default base blends ONE, ONE";
    ASSERT_NE(flare->GetMaterial(), nullptr);
    ASSERT_EQ(flare->GetMaterial()->GetTextureCount(), 1) << "the later Texture line replaced the earlier one";
    EXPECT_EQ(flare->GetMaterial()->GetTexture(0)->GetWidth(), 256);
    // Starting from 0 makes the checks fail if GetAddressModes leaves the values untouched.
    int u = 0;
    int v = 0;
    int w = 0;
    flare->GetMaterial()->GetAddressModes(0, u, v, w);
    EXPECT_EQ(u, 1);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(w, 1);

    auto* shown = Find<BillboardEntity>("e");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetBillboard(), flare);
    EXPECT_EQ(flare->GetReferenceCount(), 2);
    EXPECT_FLOAT_EQ(shown->GetColour().g, 0.5f);
    EXPECT_FLOAT_EQ(shown->GetColour().a, 0.5f);
}

// The materials block has to come first, since the billboard looks its raw material up by name
// while it is read. The explicit SRCALPHA INVSRCALPHA makes this billboard count as blended, in
// contrast to the default base of the test above.
TEST_F(SceneGraphFileTest, ABillboardMaterialsBlockFeedsARawMaterialOfALaterBillboard)
{
    const std::string text = "BillboardMaterials\n{\n    Material \"Spark\"\n    {\n"
                             "        AlphaBlend SRCALPHA INVSRCALPHA\n    }\n}\n"
                             "Billboard \"spark\"\n{\n    RawMaterial \"Spark\"\n    TexelCoords 2 4 8 16\n}\n";
    ASSERT_TRUE(Load(text)) << LogText();
    Billboard* spark = billboards->Get("spark");
    ASSERT_NE(spark->GetMaterial(), nullptr);
    // A billboard hands out the material itself, not the resource that carries the name, so the
    // container is asked which resource holds it. The name is then searched for Spark rather than
    // compared whole.
    MaterialResource* material = MaterialContainer::GetInstance()->FindHeldMaterial(spark->GetMaterial());
    ASSERT_NE(material, nullptr);
    EXPECT_NE(std::string(material->GetName().GetText()).find("Spark"), std::string::npos);
    EXPECT_TRUE(spark->IsBlended());
    // A material without a texture counts as one texel square: the
    // rectangle is kept as given, never divided by a size of 0.
    EXPECT_FLOAT_EQ(spark->GetU(), 2.0f);
    EXPECT_FLOAT_EQ(spark->GetV(), 4.0f);
    EXPECT_FLOAT_EQ(spark->GetWidth(), 8.0f);
    EXPECT_FLOAT_EQ(spark->GetHeight(), 16.0f);
}

// The world's own use: Create reads every scene graph of the world file into
// its root, the scene settings land on the root, and a broken line leaves the
// world in its error state.
class SceneGraphWorldTest : public SceneGraphFileTest
{
protected:
    // Writes a chain of files for a world called lit: the world file names the script main, its
    // function Start and the scene graph level. It must run before Create, which reads them. Start
    // is empty, so what a test observes comes from the scene text.
    void WriteWorld(const std::string& scene)
    {
        test::WriteTextFile("ZelScripts/main.zelscript", "function Start()\n{\n}\n");
        test::WriteTextFile("Worlds/lit.txt", "ZelScript \"main\"\nMainFunction \"Start\"\nSceneGraph \"level\"\n");
        test::WriteTextFile("SceneGraphs/level.txt", scene);
    }
};

TEST_F(SceneGraphWorldTest, CreateReadsTheSceneGraphIntoTheRootBeforeItsInitialisation)
{
    WriteWorld(InScene("    AmbientColour 0.1 0.2 0.3\n" + Block("RenderableEntity", "crate", "        Model \"box\"\n")));
    // A second world beside the fixture's own. Both work on the same containers, which is why Find
    // and scripts see what lit loads.
    World lit("lit");
    EXPECT_TRUE(lit.Create());
    EXPECT_FALSE(scripts->GetError()) << LogText();
    auto* root = static_cast<SceneGraph*>(lit.GetRoot());
    ASSERT_NE(root, nullptr);
    EXPECT_FLOAT_EQ(root->ambientRed, 0.1f);
    EXPECT_FLOAT_EQ(root->ambientBlue, 0.3f);
    auto* crate = Find<RenderableEntity>("crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->GetParent(), root);
    // Shows the order inside Create: the tree is read first and initialised afterwards, so the
    // loaded entities are covered. An entity added below the root after that step would not be
    // initialised by it.
    EXPECT_TRUE(crate->IsInitialised());
    EXPECT_TRUE(LogHas("World created\r\n"));
    lit.Release();
    // From here on crate and root are dangling pointers; the lookup goes by name and touches
    // neither.
    EXPECT_EQ(Find<RenderableEntity>("crate"), nullptr) << "the full release frees the world's entities";
}

// Puts an entity and a light into the queue by hand, without drawing a frame, so that the release
// has something to clear. The queue holds pointers to entities it does not create, and they must
// not stay behind for the next world.
TEST_F(SceneGraphWorldTest, EvenAPartialReleaseEmptiesTheQueueAndDropsTheCurrentLight)
{
    WriteWorld(InScene(Block("RenderableEntity", "crate", "        Model \"box\"\n") +
                       Block("Light", "sun", "        Type directional\n")));
    World lit("lit");
    EXPECT_TRUE(lit.Create());
    ASSERT_FALSE(scripts->GetError()) << LogText();
    auto* crate = Find<RenderableEntity>("crate");
    auto* sun = Find<Light>("sun");
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(sun, nullptr);
    RenderQueue* queue = RenderQueue::GetInstance();
    ASSERT_NE(queue, nullptr);
    queue->Add(crate);
    queue->SetLight(sun);

    // A world spawned above this one must not draw this one's entities.
    lit.SetUnload(false);
    lit.Release();
    EXPECT_EQ(queue->GetCurrentLight(), nullptr);
    // Either no main list or an empty one will do; the point is that crate is no longer in it.
    EXPECT_TRUE(queue->GetMainList() == nullptr || queue->GetMainList()->GetEntities().empty());
    // The first release was partial, so a second one with unloading switched on frees the world's
    // content before the fixture takes the containers down.
    lit.SetUnload(true);
    lit.Release();
}

TEST_F(SceneGraphWorldTest, ABrokenSceneGraphLineLeavesTheWorldInItsErrorState)
{
    WriteWorld(InScene(Block("Entity", "bad", "        Scale 1 2\n")));
    World lit("lit");
    // Create returns true even though the scene graph failed. The failure shows in the script
    // system's error flag and in the log, so a caller that looks at the return value alone would
    // miss it.
    EXPECT_TRUE(lit.Create());
    EXPECT_TRUE(scripts->GetError());
    EXPECT_TRUE(LogHas("Error: World::LoadSceneGraph(), invalid Scale for entity bad\r\n"));
    EXPECT_FALSE(LogHas("World created\r\n"));
    lit.Release();
}

// Follows ownership through a whole world: the entity g uses the billboard glow, which uses the
// material Glow. A full release must remove the billboard and the material from their containers,
// not just the entity.
TEST_F(SceneGraphWorldTest, TheWorldsBillboardsGoWithItsFullRelease)
{
    WriteWorld("BillboardMaterials\n{\n    Material \"Glow\"\n}\n"
               "Billboard \"glow\"\n{\n    RawMaterial \"Glow\"\n}\n" +
               InScene(Block("BillboardEntity", "g", "        BillboardDefinition \"glow\"\n")));
    World lit("lit");
    EXPECT_TRUE(lit.Create());
    ASSERT_FALSE(scripts->GetError()) << LogText();
    // Both are checked before the release too; otherwise their absence afterwards would prove
    // nothing.
    ASSERT_TRUE(billboards->Exists("glow"));
    ASSERT_NE(MaterialContainer::GetInstance()->FindMaterial("Glow"), nullptr);
    lit.Release();
    EXPECT_FALSE(billboards->Exists("glow"));
    EXPECT_EQ(MaterialContainer::GetInstance()->FindMaterial("Glow"), nullptr);
}

} // namespace
} // namespace velmar
