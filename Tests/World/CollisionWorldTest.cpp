// Collision in a world loaded from its files, on the recording device: the
// scene-graph file's geometries collide in the world's own update, and the
// world's level of collision watches comes and goes with it.
#include "World/World.h"

#include "Foundation/VariableContainer.h"
#include "Graphics/GraphicsTestFixture.h"
#include "Graphics/TestModelFile.h"
#include "Script/ZelScriptSystem.h"
#include "World/CollisionGeometryContainer.h"
#include "World/CollisionManager.h"
#include "World/CollisionRegistrationManager.h"
#include "World/CollisionTestScene.h"
#include "World/Cylinder.h"
#include "World/EntityContainer.h"
#include "World/EntityDefinitionContainer.h"
#include "World/GeomFile.h"
#include "World/RenderableEntity.h"
#include "World/ScriptResourceReleasers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace velmar
{
namespace
{

// The test writes its own model, script, world and scene-graph files and lets a World load them.
// The collision and registration managers are plain members, so they exist before SetUp and
// outlive TearDown; the containers are created in SetUp once the device has started.
class CollisionWorldTest : public test::GraphicsTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartDevice());
        globals = std::make_unique<VariableContainer>();
        entities = std::make_unique<EntityContainer>();
        definitions = std::make_unique<EntityDefinitionContainer>();
        geometries = std::make_unique<CollisionGeometryContainer>();
        scripts = std::make_unique<ZelScriptSystem>();
        RegisterScriptResourceReleasers(*scripts);
    }

    // Not simply the reverse of SetUp: the entities go first, while the geometries and definitions
    // they can refer to still exist, and the variables go last.
    void TearDown() override
    {
        entities.reset();
        scripts.reset();
        geometries.reset();
        definitions.reset();
        globals.reset();
    }

    // The cast is unchecked, so the name must belong to a renderable entity. The test compares the
    // results with null before using them.
    RenderableEntity* Find(const char* name) { return static_cast<RenderableEntity*>(entities->Get(name)); }

    bool Touched(RenderableEntity* a, RenderableEntity* b) const
    {
        const auto& contacts = collisions.GetContacts();
        return std::find(contacts.begin(), contacts.end(), CollisionContact::Of(a, b)) != contacts.end();
    }

    CollisionManager collisions;
    CollisionRegistrationManager registrations;
    std::unique_ptr<VariableContainer> globals;
    std::unique_ptr<EntityContainer> entities;
    std::unique_ptr<EntityDefinitionContainer> definitions;
    std::unique_ptr<CollisionGeometryContainer> geometries;
    std::unique_ptr<ZelScriptSystem> scripts;
};

TEST_F(CollisionWorldTest, TheWorldsUpdateKeepsItsActorsOnTheFloorAndApart)
{
    const std::vector<uint8_t> floor = test::MeshBuilder().Floor(0.0f).Encode();
    test::WriteBinary("Models/floor.geom", floor);
    Cylinder actor;
    actor.Set(Vector3(0, 0, 0), Vector3(0, 180, 0), 20.0f);
    ASSERT_TRUE(WriteCollisionCylinder("Models/actor.geom", actor));
    // The world file below names this script and its Start function, so both have to exist
    // although the function does nothing.
    test::WriteTextFile("ZelScripts/main.zelscript", "function Start()\n{\n}\n");
    test::WriteTextFile("Worlds/yard.txt", "ZelScript \"main\"\nMainFunction \"Start\"\nSceneGraph \"yard\"\n");
    // The actors share a cylinder of height 180 and radius 20. "sunk" starts 2 below the floor at
    // 0, while "left" and "right" stand 30 apart where their radii add up to 40, so the overlaps
    // are there before the first update.
    test::WriteTextFile("SceneGraphs/yard.txt", "SceneGraph \"yard\"\n{\n"
                                                "    RenderableEntity \"ground\"\n    {\n"
                                                "        Geometry \"floor\"\n        Static 1\n    }\n"
                                                "    RenderableEntity \"sunk\"\n    {\n"
                                                "        Geometry \"actor\"\n        Translation 0 -2 0\n    }\n"
                                                "    RenderableEntity \"left\"\n    {\n"
                                                "        Geometry \"actor\"\n        Translation 500 0 0\n    }\n"
                                                "    RenderableEntity \"right\"\n    {\n"
                                                "        Geometry \"actor\"\n        Translation 530 0 0\n    }\n"
                                                "}\n");
    World yard("yard");
    ASSERT_TRUE(yard.Create());
    ASSERT_FALSE(scripts->GetError()) << LogText();
    EXPECT_EQ(registrations.GetHeapCount(), 1u) << "the world's own level of watches";
    RenderableEntity* ground = Find("ground");
    RenderableEntity* sunk = Find("sunk");
    RenderableEntity* left = Find("left");
    RenderableEntity* right = Find("right");
    ASSERT_NE(ground, nullptr);
    ASSERT_NE(sunk, nullptr);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);

    // A single update has to be enough: no velocity is set here, and the contacts come from the
    // starting places in the scene-graph file.
    yard.Update();
    EXPECT_NEAR(sunk->GetTranslation().y, 0.0f, 0.006f) << "lifted onto the floor";
    EXPECT_TRUE(Touched(sunk, ground));
    // Standing within each other's reach, the two touch and stay put.
    EXPECT_TRUE(Touched(left, right));
    // An overlap without an approach is reported as a contact but does not push the actors apart,
    // so x is still the 530 from the file.
    EXPECT_FLOAT_EQ(right->GetTranslation().x, 530.0f);

    yard.SetUnload(true);
    // Releasing the world takes its level of watches with it, so the count falls from 1 to 0 while
    // the containers of the fixture are still alive.
    yard.Release();
    EXPECT_EQ(registrations.GetHeapCount(), 0u);
    // Searches the whole log, so an error reported during loading, the update or the unloading
    // fails the test even if the checks above passed.
    EXPECT_EQ(LogText().find("Error"), std::string::npos) << LogText();
}

} // namespace
} // namespace velmar
