// The entity family on real parts: a small world packed into "PakFiles"
// (world file, script, definitions, a model, a collision geometry and a
// scene graph) created and run frame by frame on the recording device,
// whose script walks the rows and prints one line each; a second packed
// world whose script watches two posts that touch and builds splines; an
// abuse script whose every function must halt with its message and crash
// nothing; and C++ checks of what scripts cannot see: reference counts and
// groups of released entities, definitions applied by handle, state
// changes, the billboard settings, a degenerate lens, the sampled splines,
// the watches that go with their world and a tube the device refuses.
#include "PackedWorldFixture.h"
#include "ScriptLibraryFixture.h"
#include "ScriptLibraryTestDevices.h"

#include "Engine/TestWorlds.h"
#include "Foundation/FileTestFolder.h"
#include "Foundation/NamedHeapObjectManagerException.h"
#include "Foundation/PackFileSystem.h"
#include "Foundation/StringContainer.h"
#include "Graphics/GraphicsTestFixture.h"
#include "Graphics/RenderTargetManager.h"
#include "Graphics/TestModelFile.h"
#include "PackTool/PackWriter.h"
#include "Script/ZelScriptWorldLoader.h"
#include "World/BillboardContainer.h"
#include "World/BillboardEntity.h"
#include "World/Camera.h"
#include "World/CollisionGeometryContainer.h"
#include "World/CollisionManager.h"
#include "World/CollisionRegistrationManager.h"
#include "World/Cylinder.h"
#include "World/EntityContainer.h"
#include "World/EntityDefinition.h"
#include "World/EntityDefinitionContainer.h"
#include "World/FSM.h"
#include "World/FSMState.h"
#include "World/GeomFile.h"
#include "World/Interface/Entity2DContainer.h"
#include "World/NodeKinds.h"
#include "World/FollowCamera.h"
#include "World/RenderableEntity.h"
#include "World/ScriptResourceReleasers.h"
#include "World/SplineEntity.h"
#include "World/World.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace velmar
{
namespace
{

using testing::HasSubstr;

// ---- the packed world ----------------------------------------------------------------

const char* const Definitions = "EntityDefinition \"WithBox\"\n{\n    Model \"box\"\n}\n"
                                "EntityDefinition \"WithRock\"\n{\n    Geometry \"rock\"\n}\n"
                                "EntityDefinition \"WithMissingModel\"\n{\n    Model \"nope\"\n}\n";

// Crate is made by the scene graph, so no script holds a reference to it. Two groups of rows
// depend on that: GetEntityCount gives 5 for the world entity, Crate, alpha, Beta and gamma, and
// ReleaseEntity on Crate has to warn and leave it in place.
const char* const Scene = "SceneGraph \"scene\"\n{\n    RenderableEntity \"Crate\"\n    {\n"
                          "        Model \"box\"\n    }\n}\n";

// The rows in their order; Wait() lets the entities' updates run between
// the rows that need a frame.
const char* const EntityScript = R"(
function Spin()
{
	string s
	s := GetEntityName(this)
	ShowText( "Spin runs on", s)
}

function Main()
{
	integer a
	integer b
	integer c
	integer d
	integer e
	integer g
	integer n
	integer cam
	integer bb
	integer look
	float x
	float tx
	float ty
	float tz
	string s
	Vector3 v
	Vector2 nearFar
	Matrix4 m
	a := CreateEntity( "alpha", "Entity")
	b := CreateEntity( "Beta", "RenderableEntity")
	c := CreateEntityFromDefinition( "gamma", "RenderableEntity", "WithBox")
	s := GetEntityName(a)
	ShowText( "GetEntityName alpha:", s)
	n := GetEntity( "Beta")
	s := GetEntityName(n)
	ShowText( "GetEntity Beta:", s)
	n := GetEntity( "nobody")
	ShowInt( "GetEntity nobody:", n)
	n := DoesEntityNameExist( "nobody")
	ShowInt( "DoesEntityNameExist nobody:", n)
	n := DoesEntityNameExist( "gamma")
	ShowInt( "DoesEntityNameExist gamma:", n)
	n := DoesEntityExist(0)
	ShowInt( "DoesEntityExist 0:", n)
	n := DoesEntityExist(worldEntityID)
	ShowInt( "DoesEntityExist world:", n)
	n := GetEntityCount()
	ShowInt( "GetEntityCount:", n)
	n := GetEntityAtIndex(0)
	s := GetEntityName(n)
	ShowText( "GetEntityAtIndex 0:", s)
	n := GetEntityCount()
	n := n - 1
	n := GetEntityAtIndex(n)
	s := GetEntityName(n)
	ShowText( "GetEntityAtIndex last:", s)
	n := GetEntityCount()
	n := GetEntityAtIndex(n)
	ShowInt( "GetEntityAtIndex count:", n)
	n := GetEntityAtIndex(-1)
	ShowInt( "GetEntityAtIndex -1:", n)

	AddChildEntity(worldEntityID, a)
	AddChildEntity(a, b)
	AddChildEntityToFront(a, c)
	n := HasChildEntity(a, b)
	ShowInt( "HasChildEntity alpha Beta:", n)
	n := HasChildEntity(worldEntityID, b)
	ShowInt( "HasChildEntity world Beta:", n)
	n := HasChildEntity(a, 0)
	ShowInt( "HasChildEntity alpha 0:", n)
	AddChildEntity(a, b)
	RemoveChildEntity(b, a)
	RemoveChildEntity(a, 0)
	n := HasChildEntity(a, b)
	ShowInt( "after AddChildEntity again and removing a non-child:", n)
	AddChildEntity(worldEntityID, b)
	n := HasChildEntity(a, b)
	ShowInt( "moved to the world, alpha Beta:", n)
	n := HasChildEntity(worldEntityID, b)
	ShowInt( "moved to the world, world Beta:", n)

	SetEntityActive(a, 0)
	n := GetEntityActive(a)
	ShowInt( "SetEntityActive 0:", n)
	SetEntityActive(a, 5)
	n := GetEntityActive(a)
	ShowInt( "SetEntityActive 5:", n)
	SetEntityStatic(a, 2)
	n := GetEntityStatic(a)
	ShowInt( "SetEntityStatic 2:", n)
	SetEntityStatic(a, 0)
	n := IsEntityRenderable(b)
	ShowInt( "IsEntityRenderable Beta:", n)
	n := IsEntityRenderable(a)
	ShowInt( "IsEntityRenderable alpha:", n)
	n := IsEntityInteractable(b)
	ShowInt( "IsEntityInteractable Beta:", n)
	n := IsEntityAnActor(b)
	ShowInt( "IsEntityAnActor Beta:", n)
	n := IsEntityAnNPC(b)
	ShowInt( "IsEntityAnNPC Beta:", n)
	s := GetEntityFSMState(a)
	ShowText( "GetEntityFSMState without a machine:", s)
	n := HasEntityFSMState(a, "Idle")
	ShowInt( "HasEntityFSMState without a machine:", n)

	n := GetEntityModel(c)
	if n > 0
	{
		n := 1
	}
	ShowInt( "CreateEntityFromDefinition WithBox has a model:", n)
	n := GetEntityModel(b)
	ShowInt( "GetEntityModel without one:", n)
	n := GetEntityModel(c)
	SetEntityModel(b, n)
	n := GetEntityModel(b)
	d := GetEntityModel(c)
	n := n - d
	ShowInt( "SetEntityModel shares gamma's:", n)
	g := LoadGeometry( "rock")
	SetEntityCollisionGeometry(b, g)
	n := GetEntityCollisionGeometry(b)
	n := n - g
	ShowInt( "SetEntityCollisionGeometry rock:", n)
	SetEntityCollisionGeometry(b, 0)
	n := GetEntityCollisionGeometry(b)
	ShowInt( "SetEntityCollisionGeometry 0:", n)
	n := LoadGeometry( "nope")
	ShowInt( "LoadGeometry nope:", n)
	n := LoadGeometry( "../rock")
	ShowInt( "LoadGeometry ../rock:", n)

	SetEntityFunction(a, "Spin")
	Wait()

	SetEntityTranslation(a, 1, 2, 3)
	GetEntityTranslation(a, v)
	ShowFloats( "SetEntityTranslation 1 2 3:", v)
	AddEntityTranslation(a, 1, 1, 1)
	x := GetEntityYTranslation(a)
	ShowNumber( "AddEntityTranslation 1 1 1, y:", x)
	SetVector3(v, -1, -2, -3)
	SetEntityTranslationVector(a, v)
	x := GetEntityZTranslation(a)
	ShowNumber( "SetEntityTranslationVector z:", x)
	SetEntityEulerRotation(a, 370, -90, 720)
	GetEntityEulerRotation(a, v)
	ShowFloats( "SetEntityEulerRotation 370 -90 720:", v)
	SetVector3(v, 0, 0, 0)
	SetEntityEulerRotationVector(a, v)
	AddEntityEulerRotation(a, 370, 0, 0)
	x := GetEntityXEulerRotation(a)
	ShowNumber( "AddEntityEulerRotation 370:", x)
	SetEntityScale(a, 2, 3, 4)
	GetEntityScale(a, v)
	ShowFloats( "SetEntityScale 2 3 4:", v)
	x := GetEntityZScale(a)
	ShowNumber( "GetEntityZScale:", x)
	SetEntityScale(a, 1, 1, 1)
	SetMatrix4(m, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1)
	SetEntityLocalTransform(a, m)
	GetEntityTranslation(a, v)
	ShowFloats( "SetEntityLocalTransform translation:", v)
	SetEntityTranslation(c, 1, 1, 1)
	GetEntityWorldTransform(c, m)
	tx := m[12]
	ty := m[13]
	tz := m[14]
	SetVector3(v, tx, ty, tz)
	ShowFloats( "GetEntityWorldTransform of gamma under alpha:", v)

	d := CreateEntity( "delta", "Entity")
	AddChildEntity(worldEntityID, d)
	SetEntityVelocity(d, 60, 0, 0)
	Wait()
	x := GetEntityXTranslation(d)
	ShowNumber( "a frame at velocity 60:", x)
	SetEntityStatic(d, 1)
	Wait()
	x := GetEntityXTranslation(d)
	ShowNumber( "a static frame:", x)
	GetEntityVelocity(d, v)
	ShowFloats( "GetEntityVelocity of the static one:", v)
	SetEntityAngularVelocity(d, 720, 0, -90)
	GetEntityAngularVelocity(d, v)
	ShowFloats( "SetEntityAngularVelocity 720 0 -90:", v)

	cam := CreateEntity( "cam", "FollowCamera")
	x := GetFollowCameraDistance(cam)
	ShowNumber( "FollowCamera distance:", x)
	x := GetFollowCameraVerticalOffset(cam)
	ShowNumber( "FollowCamera vertical offset:", x)
	x := GetFollowCameraLookAtVerticalOffset(cam)
	ShowNumber( "FollowCamera look-at offset:", x)
	SetCameraFOV(cam, 90)
	x := GetCameraFOV(cam)
	ShowNumber( "SetCameraFOV 90:", x)
	SetCameraFOV(cam, 400)
	x := GetCameraFOV(cam)
	ShowNumber( "SetCameraFOV 400:", x)
	SetCameraNearFar(cam, 2, 5000)
	GetCameraNearFar(cam, nearFar)
	ShowPair( "SetCameraNearFar 2 5000:", nearFar)
	n := GetFollowCameraEntity(cam)
	ShowInt( "GetFollowCameraEntity before:", n)
	SetFollowCameraEntity(cam, b)
	n := GetFollowCameraEntity(cam)
	n := n - b
	ShowInt( "SetFollowCameraEntity Beta:", n)
	n := GetFirstPersonCameraEntity(cam)
	n := n - b
	ShowInt( "GetFirstPersonCameraEntity:", n)
	SetFollowCameraDistance(cam, 50)
	x := GetFollowCameraDistance(cam)
	ShowNumber( "SetFollowCameraDistance 50:", x)
	look := CreateEntity( "look", "LookAtCameraOverride")
	SetCameraToOverride(look, cam)
	n := GetFollowCameraEntity(look)
	n := n - cam
	ShowInt( "SetCameraToOverride cam:", n)
	SetEntityToLookAt(look, b)
	SetEntityToLookAt(look, 0)
	ClearEntityToLookAt(look)

	SetEntityRender(b, 0)
	n := GetEntityRender(b)
	ShowInt( "SetEntityRender Beta 0:", n)
	SetEntityRender(b, 5)
	n := GetEntityRender(b)
	ShowInt( "SetEntityRender Beta 5:", n)
	SetEntityRenderIndividual(b, 0)
	n := GetEntityRenderIndividual(b)
	ShowInt( "SetEntityRenderIndividual 0:", n)
	bb := CreateEntity( "bb", "BillboardEntity")
	SetEntityRender(bb, 0)
	n := GetEntityRender(bb)
	ShowInt( "SetEntityRender billboard 0:", n)
	SetEntityRender(bb, 5)
	n := GetEntityRender(bb)
	ShowInt( "SetEntityRender billboard 5:", n)
	SetBillboardEntityColour(bb, 0.5, 2, -1, 1)
	SetBillboardEntityDrawDistance(bb, 100)
	SetBillboardEntityScale(d, 2)
	GetEntityScale(d, v)
	ShowFloats( "SetBillboardEntityScale 2 on an Entity:", v)
	SetBillboardEntityRotation(d, 450)
	GetEntityEulerRotation(d, v)
	ShowFloats( "SetBillboardEntityRotation 450:", v)

	ReleaseEntity(worldEntityID)
	n := DoesEntityExist(worldEntityID)
	ShowInt( "ReleaseEntity world, it exists:", n)
	n := GetEntity( "Crate")
	ReleaseEntity(n)
	n := DoesEntityNameExist( "Crate")
	ShowInt( "ReleaseEntity of the scene's Crate, it exists:", n)
	ReleaseEntity(a)
	n := DoesEntityExist(a)
	ShowInt( "ReleaseEntity alpha, held by the world:", n)
	ReleaseEntity(a)
	e := CreateEntity( "epsilon", "Entity")
	ReleaseEntity(e)
	n := DoesEntityExist(e)
	ShowInt( "ReleaseEntity epsilon, held by nothing:", n)
}
)";

// Three posts of the "rock" geometry (radius 2): left and right stand 3
// apart and touch, far touches nothing.
const char* const Yard = "SceneGraph \"yard\"\n{\n"
                         "    RenderableEntity \"left\"\n    {\n        Geometry \"rock\"\n"
                         "        Translation 100 0 0\n    }\n"
                         "    RenderableEntity \"right\"\n    {\n        Geometry \"rock\"\n"
                         "        Translation 103 0 0\n    }\n"
                         "    RenderableEntity \"far\"\n    {\n        Geometry \"rock\"\n"
                         "        Translation -100 0 0\n    }\n"
                         "}\n";

// The watches polled frame by frame while right moves away and then into
// left, which the resolution undoes, then two splines built point by point.
const char* const WatchScript = R"(
function Main()
{
	integer left
	integer right
	integer far
	integer touch
	integer reversed
	integer never
	integer n
	integer s
	float x
	left := GetEntity( "left")
	right := GetEntity( "right")
	far := GetEntity( "far")
	touch := RegisterEntityCollision( "touch", left, right)
	reversed := RegisterEntityCollision( "reversed", right, left)
	never := RegisterEntityCollision( "never", left, far)
	n := EntitiesCollidedThisFrame(touch)
	ShowInt( "before any collision pass:", n)
	Wait()
	n := EntitiesCollidedThisFrame(touch)
	ShowInt( "touching:", n)
	n := EntitiesCollidedThisFrame(reversed)
	ShowInt( "touching, the pair reversed:", n)
	n := EntitiesCollidedThisFrame(never)
	ShowInt( "never touching:", n)
	SetEntityTranslation(right, 200, 0, 0)
	Wait()
	n := EntitiesCollidedThisFrame(touch)
	ShowInt( "moved apart:", n)
	Wait()
	n := EntitiesCollidedThisFrame(touch)
	ShowInt( "still apart:", n)
	SetEntityTranslation(right, 103, 0, 0)
	Wait()
	n := EntitiesCollidedThisFrame(touch)
	ShowInt( "moved into left:", n)
	x := GetEntityXTranslation(right)
	ShowNumber( "right is put back to:", x)
	UnregisterEntityCollision(reversed)
	n := EntitiesCollidedThisFrame(touch)
	ShowInt( "the other watch after unregistering one:", n)
	Wait()
	n := EntitiesCollidedThisFrame(touch)
	ShowInt( "apart again:", n)

	s := CreateEntity( "path", "SplineEntity")
	AddSplinePointAsLine(s, 0, 0, 0)
	AddSplinePointAsLine(s, 10, 0, 0)
	AddSplinePointAsCurve(s, 20, 0, 10)
	TerminateSpline(s)
	s := CreateEntity( "ring", "SplineEntity")
	AddSplinePointAsCurve(s, 0, 0, 0)
	AddSplinePointAsCurve(s, 10, 0, 0)
	AddSplinePointAsCurve(s, 10, 0, 10)
	LoopSpline(s)
	Print( "| done")
}
)";

// The abuse rows' functions, one per row (below).
std::string AbuseScript();

// The packed scene's fixture with the billboards besides.
class EntityWorld : public test::PackedSceneFixture
{
protected:
    // EntityAbuse::SetUp() calls this first and builds on the containers it leaves. The pack is
    // written before the parts start, so the files are in place by the time anything is read
    // through them.
    void SetUp() override
    {
        WritePack();
        StartParts();
        billboards = std::make_unique<BillboardContainer>();
    }

    // The order runs from the holders to what they hold. The world goes first, because its release
    // gives back entities, loaded geometries and collision watches, then the entities, and after
    // them the containers their models, geometries and definitions come from. The base fixture is
    // torn down last, since the parts reset here were started on top of it.
    void TearDown() override
    {
        world.reset();
        entities.reset();
        entities2D.reset();
        billboards.reset();
        scripts.reset();
        geometries.reset();
        definitions.reset();
        test::PackedSceneFixture::TearDown();
    }

    // Everything the world reads, in one pack; nothing loose. The binary
    // files go into the folder that Pack fills and packs.
    void WritePack()
    {
        // The copy into a std::string lets the paths below be joined with +. The two binary files
        // are written here before Pack() is called, because Pack() is given the text files alone
        // and takes these from the folder.
        const std::string content = ContentFolder;
        test::WriteBinary(content + "Models/box.model", test::WriteModelImage(test::QuadModel()));
        Cylinder cylinder;
        // The radius of 2 decides the yard's collisions. Two posts touch when their axes are less
        // than 2 + 2 = 4 apart: left at 100 and right at 103 are 3 apart and touch, while far at
        // -100 is 200 away from left.
        cylinder.Set(Vector3(0, 0, 0), Vector3(0, 10, 0), 2.0f);
        ASSERT_TRUE(WriteCollisionCylinder((content + "Models/rock.geom").c_str(), cylinder));
        // The names inside the world files are bare, so each must match an entry here: ZelScript
        // "entities" is ZelScripts/entities.zelscript and SceneGraph "yard" is
        // SceneGraphs/yard.txt. ShowFunctions goes in front of both printing scripts because they
        // call ShowText, ShowInt and the like, which their own text does not define.
        Pack({
            {"Worlds/w.txt", Bytes("ZelScript \"entities\"\nMainFunction \"Main\"\n"
                                   "Definition \"defs\"\nSceneGraph \"scene\"\n")},
            {"ZelScripts/entities.zelscript", Bytes(std::string(test::ShowFunctions) + EntityScript)},
            {"ZelScripts/abuse.zelscript", Bytes(AbuseScript())},
            {"Definitions/defs.txt", Bytes(Definitions)},
            {"SceneGraphs/scene.txt", Bytes(Scene)},
            {"Worlds/watch.txt", Bytes("ZelScript \"watch\"\nMainFunction \"Main\"\nSceneGraph \"yard\"\n")},
            {"ZelScripts/watch.zelscript", Bytes(std::string(test::ShowFunctions) + WatchScript)},
            {"SceneGraphs/yard.txt", Bytes(Yard)},
        });
    }

    // Runs the world; the lines its scripts printed and the rows' warnings.
    std::vector<std::string> RunWorld(const char* name = "w")
    {
        // Keeping the ReleaseEntity warnings among the printed lines lets the expected list fix
        // their place as well: each warning must come just before the row that reports whether the
        // entity still exists.
        return PackedWorldFixture::RunWorld({"Warning: ReleaseEntity"}, 20, name);
    }

    // Kept apart from the base fixture's parts, which know nothing of it. It has to exist before a
    // script creates a BillboardEntity, and it outlives the entities in TearDown().
    std::unique_ptr<BillboardContainer> billboards;
};

// The whole output is compared at once, so a row that is missing, extra or out of order fails too.
// Handles differ from run to run, so rows about a handle print a difference or a flag:
// "SetEntityModel shares gamma's: 0" means Beta's handle minus gamma's is 0. The entities sort as
// Beta, Crate, _World_w, alpha, gamma, which gives the first and last index rows.
TEST_F(EntityWorld, ThePackedWorldsScriptWalksTheEntityRows)
{
    // Setting a rotation wraps it into 0 to 360 (370 gives 10, -90 gives 270, 720 gives 0), but
    // adding one does not, so 0 + 370 stays 370. Gamma at 1 1 1 under alpha at 10 20 30 gives 11
    // 21 31. Velocity 60 moves delta by 1 in a frame of a sixtieth of a second; a static entity
    // keeps the velocity but stays put. HasChildEntity looks at direct children, so the world does
    // not have Beta while Beta hangs under alpha. Spin prints once although more frames follow.
    EXPECT_EQ(RunWorld(), (std::vector<std::string>{
                              "| GetEntityName alpha: alpha",
                              "| GetEntity Beta: Beta",
                              "| GetEntity nobody: 0",
                              "| DoesEntityNameExist nobody: 0",
                              "| DoesEntityNameExist gamma: 1",
                              "| DoesEntityExist 0: 0",
                              "| DoesEntityExist world: 1",
                              "| GetEntityCount: 5",
                              // Byte order: upper case before "_", lower case after.
                              "| GetEntityAtIndex 0: Beta",
                              "| GetEntityAtIndex last: gamma",
                              "| GetEntityAtIndex count: 0",
                              "| GetEntityAtIndex -1: 0",
                              "| HasChildEntity alpha Beta: 1",
                              "| HasChildEntity world Beta: 0",
                              "| HasChildEntity alpha 0: 0",
                              "| after AddChildEntity again and removing a non-child: 1",
                              "| moved to the world, alpha Beta: 0",
                              "| moved to the world, world Beta: 1",
                              "| SetEntityActive 0: 0",
                              "| SetEntityActive 5: 1",
                              "| SetEntityStatic 2: 1",
                              "| IsEntityRenderable Beta: 1",
                              "| IsEntityRenderable alpha: 0",
                              "| IsEntityInteractable Beta: 0",
                              "| IsEntityAnActor Beta: 0",
                              "| IsEntityAnNPC Beta: 0",
                              "| GetEntityFSMState without a machine: ",
                              "| HasEntityFSMState without a machine: 0",
                              "| CreateEntityFromDefinition WithBox has a model: 1",
                              "| GetEntityModel without one: 0",
                              "| SetEntityModel shares gamma's: 0",
                              "| SetEntityCollisionGeometry rock: 0",
                              "| SetEntityCollisionGeometry 0: 0",
                              "| LoadGeometry nope: 0",
                              "| LoadGeometry ../rock: 0",
                              "| Spin runs on alpha",
                              "| SetEntityTranslation 1 2 3: 1.0000 2.0000 3.0000",
                              "| AddEntityTranslation 1 1 1, y: 3.0000",
                              "| SetEntityTranslationVector z: -3.0000",
                              "| SetEntityEulerRotation 370 -90 720: 10.0000 270.0000 0.0000",
                              "| AddEntityEulerRotation 370: 370.0000",
                              "| SetEntityScale 2 3 4: 2.0000 3.0000 4.0000",
                              "| GetEntityZScale: 4.0000",
                              "| SetEntityLocalTransform translation: 10.0000 20.0000 30.0000",
                              "| GetEntityWorldTransform of gamma under alpha: 11.0000 21.0000 31.0000",
                              "| a frame at velocity 60: 1.0000",
                              "| a static frame: 1.0000",
                              "| GetEntityVelocity of the static one: 60.0000 0.0000 0.0000",
                              "| SetEntityAngularVelocity 720 0 -90: 720.0000 0.0000 -90.0000",
                              "| FollowCamera distance: 128.0000",
                              "| FollowCamera vertical offset: 86.0000",
                              "| FollowCamera look-at offset: 66.0000",
                              "| SetCameraFOV 90: 90.0000",
                              "| SetCameraFOV 400: 400.0000",
                              "| SetCameraNearFar 2 5000: 2.0000 5000.0000",
                              "| GetFollowCameraEntity before: 0",
                              "| SetFollowCameraEntity Beta: 0",
                              "| GetFirstPersonCameraEntity: 0",
                              "| SetFollowCameraDistance 50: 50.0000",
                              "| SetCameraToOverride cam: 0",
                              "| SetEntityRender Beta 0: 0",
                              "| SetEntityRender Beta 5: 1",
                              "| SetEntityRenderIndividual 0: 0",
                              "| SetEntityRender billboard 0: 0",
                              "| SetEntityRender billboard 5: 1",
                              "| SetBillboardEntityScale 2 on an Entity: 2.0000 1.0000 1.0000",
                              "| SetBillboardEntityRotation 450: 0.0000 0.0000 90.0000",
                              "Warning: ReleaseEntity(), _World_w belongs to the engine and is not released",
                              "| ReleaseEntity world, it exists: 1",
                              "Warning: ReleaseEntity(), no script holds a reference to Crate, nothing is released",
                              "| ReleaseEntity of the scene's Crate, it exists: 1",
                              "| ReleaseEntity alpha, held by the world: 1",
                              "Warning: ReleaseEntity(), no script holds a reference to alpha, nothing is released",
                              "| ReleaseEntity epsilon, held by nothing: 0",
                          }));

    // What the script could not read: the billboard's settings, kept as given.
    auto* billboard = Find<BillboardEntity>("bb");
    // The lines below go through the pointer, so a missing billboard has to end the test here
    // instead of crashing it.
    ASSERT_NE(billboard, nullptr);
    // The script set a draw distance of 100 and the getter answers 10000, which is 100 * 100: the
    // entity holds the square of the distance. A maintainer who reads this value back must not
    // take it for the distance itself.
    EXPECT_FLOAT_EQ(billboard->GetDrawDistance(), 10000.0f);
    // The script passed 0.5, 2, -1, 1. Green and blue lie outside 0 to 1 on purpose, to show that
    // the colour is not clamped on its way in.
    EXPECT_FLOAT_EQ(billboard->GetColour().g, 2.0f);
    EXPECT_FLOAT_EQ(billboard->GetColour().b, -1.0f);

    // alpha lives on the root's reference alone, outside the world's group,
    // so the world's release gives back the root's reference, not the
    // script's a second time.
    Entity* alpha = Find<Entity>("alpha");
    ASSERT_NE(alpha, nullptr);
    // The count traced: CreateEntity leaves 1, AddChildEntity to the world makes 2, the script's
    // first ReleaseEntity brings it back to 1, and the second is refused with a warning, so the
    // root's reference is the one that remains.
    EXPECT_EQ(alpha->GetReferenceCount(), 1);
    EXPECT_EQ(alpha->GetGroup(), nullptr);
    // The script named worldEntityID as the parent, and this shows that the entity ends up under
    // the world's root.
    EXPECT_EQ(alpha->GetParent(), world->GetRoot());
    // Released by hand, before TearDown() does its part, so that the counts can be read while the
    // containers still exist. After this line alpha and the other entity pointers found above must
    // not be used.
    world->Release();
    // The script leaves Beta, gamma, delta, the two cameras and the billboard unreleased, and Beta
    // is also held by the follow camera. The count reaches 0 only if the world gives back the
    // script's references as well as its own.
    EXPECT_EQ(entities->GetCount(), 0u) << "the world's release leaves no entity behind";
    EXPECT_EQ(geometries->GetCount(), 0u) << "LoadGeometry's reference goes back with the world";
}

// Each watch reads the pass of the frame before: true while the posts
// touch, false once they part, and true for the one frame in which right
// moved into left and was put back.
TEST_F(EntityWorld, TheWatchWorldsScriptPollsItsWatchesAndBuildsSplines)
{
    // Each answer lags the move by one Wait(). Right goes from 103 to 200, which is 100 from left,
    // so the next poll gives 0. Set back to 103 it overlaps again, the poll gives 1, and the
    // resolution has already returned it to 200, so the frame after that gives 0. Unregistering
    // "reversed" must not disturb "touch", which watches the same pair in the other order.
    EXPECT_EQ(RunWorld("watch"), (std::vector<std::string>{
                                     "| before any collision pass: 0",
                                     "| touching: 1",
                                     "| touching, the pair reversed: 1",
                                     "| never touching: 0",
                                     "| moved apart: 0",
                                     "| still apart: 0",
                                     "| moved into left: 1",
                                     "| right is put back to: 200.0000",
                                     "| the other watch after unregistering one: 1",
                                     "| apart again: 0",
                                     "| done",
                                 }));

    // A line, a line, then a curve: one path point for the line, sixteen
    // for the curve, and the last control point.
    auto* path = Find<SplineEntity>("path");
    ASSERT_NE(path, nullptr);
    // Each Add call stores one control point, the first included, and TerminateSpline() adds none
    // of its own.
    ASSERT_EQ(path->GetControlPoints().size(), 3u);
    // The type belongs to the point that ends a stretch. Point 1 is a line, so the stretch from 0
    // to 1 is straight; point 2 is a curve, so the stretch from 1 to 2 is sampled.
    EXPECT_EQ(path->GetControlPoints()[1].type, SplineEntity::PointLine);
    EXPECT_EQ(path->GetControlPoints()[2].type, SplineEntity::PointCurve);
    EXPECT_EQ(path->GetPointType(), SplineEntity::PointFinished);
    // The sum is 1 + 16 + 1 = 18. If the type of the starting point decided instead, both
    // stretches would be lines and the path would have 3 points.
    ASSERT_EQ(path->GetPathPoints().size(), 18u);
    EXPECT_FLOAT_EQ(path->GetPathPoints()[1].x, 10.0f) << "the curve starts at its first control point";
    // The last path point is the last control point, 20 0 10, itself and not a sample that comes
    // near it.
    EXPECT_FLOAT_EQ(path->GetPathPoints().back().z, 10.0f);
    EXPECT_NE(path->GetTube(), nullptr);
    // Looping finishes as terminating does: the last point is not joined
    // back to the first.
    auto* ring = Find<SplineEntity>("ring");
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->GetPointType(), SplineEntity::PointFinished);
    // Three curve points make two stretches of sixteen samples each, and the last control point
    // closes the list: 2 * 16 + 1 = 33. A stretch from the third point back to the first would
    // raise the number.
    ASSERT_EQ(ring->GetPathPoints().size(), 33u);
    // The path ends on the third control point, 10 0 10. Had it been joined back to the first, the
    // last z would be 0.
    EXPECT_FLOAT_EQ(ring->GetPathPoints().back().z, 10.0f);
    EXPECT_NE(ring->GetTube(), nullptr);

    // The watches belong to the world's level: "reversed" is gone, the two
    // others go with the world, and their identifiers find nothing after.
    ASSERT_EQ(registrations.GetHeapCount(), 1u);
    // The script registered three watches and unregistered "reversed", which leaves "touch" and
    // "never".
    EXPECT_EQ(registrations.GetHeaps().back().size(), 2u);
    // Ends the world's level of registrations. The heap count is read on both sides of this call,
    // so the drop from 1 to 0 can come from nothing else.
    world->Release();
    EXPECT_EQ(registrations.GetHeapCount(), 0u);
    // Three watches were registered, so three identifiers are tried, the one that the script
    // unregistered among them. A lookup must throw for each and not return an object that has
    // gone.
    for (int32_t identifier = 1; identifier <= 3; ++identifier)
    {
        // The identifier is streamed into the message so that a failure inside the loop tells
        // which watch was still found.
        EXPECT_THROW(registrations.GetByIdentifier(identifier), NamedHeapObjectManagerException::type) << identifier;
    }
}

// ---- abuse --------------------------------------------------------------------------------

class EntityAbuse : public EntityWorld
{
protected:
    // No world is run for these tests, so the things a world file would bring in are loaded here
    // by hand: the definitions, the entities and handles that the rows name as globals, and the
    // script itself. The base SetUp() must come first, since it creates the containers and the
    // pack that these loads use.
    void SetUp() override
    {
        EntityWorld::SetUp();
        // A failed load has to stop the set-up here, because the line for the "definition" global
        // goes through the result of Get("WithBox"). GoogleTest skips the test body after a fatal
        // failure in SetUp().
        ASSERT_TRUE(definitions->Load("defs")) << LogText();
        // The handles of the kinds a script cannot make by itself.
        GlobalEntities({{"plainCamera", "Camera"}, {"light", "Light"}});
        // Gives the scripts a valid handle of an object that is no entity. The row
        // DefinitionAsAnEntity needs one to reach the check of the type; a made-up number would
        // stop earlier, at "Invalid resource ID".
        Global("definition").SetInt(VariableType::Int, definitions->Get("WithBox")->GetHandle());
        std::vector<String> scriptFiles = {"ZelScripts/abuse.zelscript"};
        // The globals are set before the script is loaded, because its functions use the names
        // plainCamera, light and definition without declaring them.
        ASSERT_TRUE(ZelScriptWorldLoader::Load(scriptFiles)) << LogText();
    }

    // Runs the abuse script's function, which must halt; the log it wrote.
    std::string RunHalting(const char* function)
    {
        // The file name is fixed because every abuse function lives in this one script; callers
        // pass just the function's name.
        return PackedWorldFixture::RunHalting("ZelScripts/abuse.zelscript", function);
    }
};

using test::AbuseCase;

// A row holds the function's name, its body and the message it must halt with. The name doubles as
// the test's name, so it must be unique and hold only letters and digits. Bodies share the locals
// that AbuseScript() declares, and "\n\t" parts their statements. Entity names may repeat between
// rows, as each row gets a fresh fixture, but rows that one test runs together need different
// ones. Where several statements stand in a body, the last is the one meant to halt.
const AbuseCase AbuseCases[] = {
    {"ReleaseHandleZero", "ReleaseEntity(0)", "Invalid resource ID"},
    {"ReleasedHandle", "e := CreateEntity( \"gone\", \"Entity\")\n\tReleaseEntity(e)\n\tSetEntityTranslation(e, 1, 2, 3)",
     "Invalid resource ID"},
    {"HandleOfAnotherKind", "e := LoadGeometry( \"rock\")\n\ts := GetEntityName(e)",
     "Resource is not of the correct type"},
    {"DefinitionAsAnEntity", "SetEntityActive(definition, 1)", "Resource is not of the correct type"},
    {"DuplicateName", "e := CreateEntity( \"twin\", \"Entity\")\n\te := CreateEntity( \"twin\", \"RenderableEntity\")",
     "CreateEntity: an entity named twin already exists"},
    {"UnknownType", "e := CreateEntity( \"beast\", \"Dragon\")", "CreateEntity: Unknown type Dragon"},
    {"MissingDefinition", "e := CreateEntityFromDefinition( \"z\", \"RenderableEntity\", \"Nope\")",
     "The definition Nope does not exist"},
    {"DefinitionWithAMissingModel",
     "e := CreateEntityFromDefinition( \"broken\", \"RenderableEntity\", \"WithMissingModel\")",
     "No model with the name nope exists"},
    {"MissingFunction", "e := CreateEntity( \"f\", \"Entity\")\n\tSetEntityFunction(e, \"NoSuchFunction\")",
     "SetEntityFunction: there is no function named \"NoSuchFunction\" for f"},
    {"StateWithoutAMachine", "e := CreateEntity( \"m\", \"Entity\")\n\tSetEntityFSMState(e, \"Idle\")",
     "SetEntityFSMState: m has no state machine"},
    {"ChildOfItself", "e := CreateEntity( \"self\", \"Entity\")\n\tAddChildEntity(e, e)",
     "AddChildEntity: self cannot become a child of self, the tree would have a cycle"},
    {"ParentUnderItsChild",
     "e := CreateEntity( \"top\", \"Entity\")\n\tn := CreateEntity( \"low\", \"Entity\")\n\tAddChildEntity(e, n)\n"
     "\tAddChildEntityToFront(n, e)",
     "AddChildEntityToFront: top cannot become a child of low, the tree would have a cycle"},
    {"RenderOfACamera", "SetEntityRender(plainCamera, 0)", "Resource is not of the correct type"},
    {"RenderOfALight", "n := GetEntityRender(light)", "Resource is not of the correct type"},
    {"LensOfAnEntity", "e := CreateEntity( \"lens\", \"Entity\")\n\tSetCameraFOV(e, 90)",
     "Resource is not of the correct type"},
    {"FollowingNothing", "e := CreateEntity( \"follow\", \"FollowCamera\")\n\tSetFollowCameraEntity(e, 0)",
     "Invalid resource ID"},
    {"OverrideOnAPlainCamera", "SetCameraToOverride(plainCamera, light)", "Resource is not of the correct type"},
    {"ModelZero", "e := CreateEntity( \"r\", \"RenderableEntity\")\n\tSetEntityModel(e, 0)", "Invalid resource ID"},
    {"ColourOfAnEntity", "e := CreateEntity( \"col\", \"Entity\")\n\tSetBillboardEntityColour(e, 1, 1, 1, 1)",
     "Resource is not of the correct type"},
    {"ShortVector", "e := CreateEntity( \"short\", \"Entity\")\n\tGetEntityTranslation(e, two)",
     "GetEntityTranslation: argument 2 is not an array of 3 elements"},
    {"ShortMatrix", "e := CreateEntity( \"shortm\", \"Entity\")\n\tSetEntityLocalTransform(e, three)",
     "SetEntityLocalTransform: argument 2 is not an array of 16 elements"},
    {"NearFarIntoAPlainValue", "e := CreateEntity( \"nf\", \"Camera\")\n\tGetCameraNearFar(e, x)",
     "GetCameraNearFar: argument 2 is not an array of 2 elements"},
    {"WatchOfHandleZero", "e := CreateEntity( \"wa\", \"RenderableEntity\")\n\tn := RegisterEntityCollision( \"w\", e, 0)",
     "Invalid resource ID"},
    {"WatchOfAPlainEntity",
     "e := CreateEntity( \"wb\", \"Entity\")\n\tn := CreateEntity( \"wc\", \"RenderableEntity\")\n"
     "\tn := RegisterEntityCollision( \"w\", e, n)",
     "Resource is not of the correct type"},
    {"WatchOfAGeometry",
     "e := LoadGeometry( \"rock\")\n\tn := CreateEntity( \"wd\", \"RenderableEntity\")\n"
     "\tn := RegisterEntityCollision( \"w\", n, e)",
     "Resource is not of the correct type"},
    {"WatchOfAReleasedEntity",
     "n := CreateEntity( \"we\", \"RenderableEntity\")\n\te := CreateEntity( \"wf\", \"RenderableEntity\")\n"
     "\tReleaseEntity(e)\n\tn := RegisterEntityCollision( \"w\", e, n)",
     "Invalid resource ID"},
    {"WatchNamedByANumber", "e := CreateEntity( \"wg\", \"RenderableEntity\")\n\tn := RegisterEntityCollision(7, e, e)",
     "Variable is not a string type"},
    {"WatchOfAText", "e := CreateEntity( \"wh\", \"RenderableEntity\")\n\tn := RegisterEntityCollision( \"w\", e, s)",
     "Variable is not a numeric type"},
    {"WatchNamedTwice",
     "e := CreateEntity( \"wi\", \"RenderableEntity\")\n\tn := RegisterEntityCollision( \"twice\", e, e)\n"
     "\tn := RegisterEntityCollision( \"twice\", e, e)",
     "An object of this name has already been created"},
    {"PollOfIdentifierZero", "n := EntitiesCollidedThisFrame(0)", "Unable to find object"},
    {"PollOfAText", "n := EntitiesCollidedThisFrame(s)", "Variable is not a numeric type"},
    {"PollAfterUnregistering",
     "e := CreateEntity( \"wj\", \"RenderableEntity\")\n\tn := RegisterEntityCollision( \"gone\", e, e)\n"
     "\tUnregisterEntityCollision(n)\n\te := EntitiesCollidedThisFrame(n)",
     "Unable to find object"},
    {"UnregisterTwice",
     "e := CreateEntity( \"wk\", \"RenderableEntity\")\n\tn := RegisterEntityCollision( \"gone\", e, e)\n"
     "\tUnregisterEntityCollision(n)\n\tUnregisterEntityCollision(n)",
     "Unable to find object"},
    {"SplinePointOnHandleZero", "AddSplinePointAsCurve(0, 1, 2, 3)", "Invalid resource ID"},
    {"SplinePointOnARenderable", "e := CreateEntity( \"ns\", \"RenderableEntity\")\n\tAddSplinePointAsLine(e, 1, 2, 3)",
     "Resource is not of the correct type"},
    {"LoopOfACamera", "LoopSpline(plainCamera)", "Resource is not of the correct type"},
    {"TerminateAReleasedSpline", "e := CreateEntity( \"brief\", \"SplineEntity\")\n\tReleaseEntity(e)\n\tTerminateSpline(e)",
     "Invalid resource ID"},
};

// Not a row of the table: it halts only while the device refuses buffers.
const char* const RefusedTubeScript = R"(
function RefusedTube()
{
	integer e
	e := CreateEntity( "refused", "SplineEntity")
	AddSplinePointAsLine(e, 0, 0, 0)
	AddSplinePointAsLine(e, 10, 0, 0)
	TerminateSpline(e)
}
)";

// Declared near the top because WritePack() needs it, and defined here because it needs the table.
// Each function gets the same locals, used or not; the "\n\t" at their end puts the row's body on
// a line of its own. RefusedTube is added as plain text with its own local, so it is in the loaded
// script without becoming a row.
std::string AbuseScript()
{
    return test::AbuseSource(AbuseCases, "integer e\n\tinteger n\n\tstring s\n\tfloat x\n\tVector2 two\n\tVector3 three\n\t") +
           RefusedTubeScript;
}

// Joins the loaded abuse script with a row as the parameter, so that each row runs on its own
// entities and an earlier halt cannot colour a later one.
class EntityAbuseRows : public EntityAbuse, public testing::WithParamInterface<AbuseCase>
{
};

TEST_P(EntityAbuseRows, HaltWithTheirMessage)
{
    const std::string written = RunHalting(GetParam().function);
    // The ", " before the message and the line end after it pin the whole text. A message with a
    // longer beginning, such as a native's name before "Invalid resource ID", or with words added
    // at its end would not match.
    EXPECT_THAT(written, HasSubstr(std::string(", ") + GetParam().message + "\r\n")) << written;
}

// Names each test after its function, for example
// Entity/EntityAbuseRows.HaltWithTheirMessage/UnknownType, so a failing row can be found and run
// alone without counting indices.
INSTANTIATE_TEST_SUITE_P(Entity, EntityAbuseRows, testing::ValuesIn(AbuseCases),
                         [](const testing::TestParamInfo<AbuseCase>& row) { return std::string(row.param.function); });

// Several functions run here on the same entities, so what one halt leaves behind is still there
// for the next. The checks look at the state after a halt, where the table's rows look at the
// message.
TEST_F(EntityAbuse, AHaltedDefinitionLeavesItsEntityCreatedAndAMissingOneCreatesNothing)
{
    // The definition itself exists and the entity is made before its model "nope" is looked for,
    // so the halt comes too late to prevent the entity.
    RunHalting("DefinitionWithAMissingModel");
    EXPECT_NE(entities->Get("broken"), nullptr);
    // Here the definition is missing, which is found out before anything is created, so the name z
    // stays free.
    RunHalting("MissingDefinition");
    EXPECT_EQ(entities->Get("z"), nullptr);
    RunHalting("DuplicateName");
    Entity* twin = entities->Get("twin");
    ASSERT_NE(twin, nullptr);
    // The script made the first twin as a plain Entity and asked for a RenderableEntity the second
    // time. The kind therefore tells which of the two holds the name.
    EXPECT_FALSE(twin->IsKind(EntityKind::Renderable)) << "the first twin keeps its name";
    RunHalting("ParentUnderItsChild");
    // The script put low under top and then tried to put top under low. Top had no parent before
    // the attempt, so null shows that it was not attached before the cycle was noticed.
    EXPECT_EQ(entities->Get("top")->GetParent(), nullptr) << "the refused move changes nothing";
}

// The device's refusal reaches the script as the tube's own text, and the
// spline stays unfinished.
TEST_F(EntityAbuse, ATubeTheDeviceRefusesHaltsWithItsOwnMessage)
{
    // The refusal applies to the next vertex buffer the device is asked for, so it is set right
    // before the run. Any other vertex buffer created in between would use it up and the tube
    // would succeed.
    Device().FailNext(DeviceOp::CreateVertexBuffer, DeviceResult::OutOfVideoMemory);
    const std::string written = RunHalting("RefusedTube");
    // The text follows the ", " directly, with no "TerminateSpline:" in front, which shows that
    // the tube's own message is passed on unchanged.
    EXPECT_THAT(written, HasSubstr(", Couldn't create the buffers of the spline tube\r\n")) << written;
    auto* spline = static_cast<SplineEntity*>(entities->Get("refused"));
    ASSERT_NE(spline, nullptr);
    EXPECT_EQ(spline->GetTube(), nullptr);
    // The spline becomes finished only once its tube exists. Code that tests for PointFinished can
    // therefore tell a refused spline from a completed one, even though both had their points
    // added.
    EXPECT_NE(spline->GetPointType(), SplineEntity::PointFinished);
}

// ---- C++ checks ----------------------------------------------------------------------------

class EntityNatives : public test::ScriptLibraryFixture
{
protected:
    // Creates through the container and not through the script's CreateEntity, so no script holds
    // a reference to the result; the release test relies on that for its holder. The check is an
    // EXPECT because GoogleTest's ASSERT macros cannot be used in a function that returns a value.
    Entity* Make(const char* name, const char* type)
    {
        Entity* entity = entities.Create(name, type);
        EXPECT_NE(entity, nullptr) << name;
        return entity;
    }

    // Wraps an object's handle as the integer a script would pass. It returns a reference because
    // the natives' argument lists take the addresses of their variables. The object must not be
    // null.
    Variable& Handle(const ResourceManagerType* object) { return IntValue(object->GetHandle()); }

    // As a member it outlives whatever a test body declares locally. An entity that points to a
    // local container's object must let go of it before the body ends.
    EntityContainer entities;
};

// A state that writes down each time it is entered or left. The order of the lines shows which
// transitions really took place, including that a change to the current state causes none.
class CountingState : public FSMState
{
public:
    // The journal is kept by reference, so several states write into one list and their events
    // stay in the order they happened.
    CountingState(const char* stateName, StateEntity* stateOwner, std::vector<std::string>& journal)
        : FSMState(stateName, stateOwner), events(journal)
    {
    }
    void Enter(FSMState* previous) override
    {
        FSMState::Enter(previous);
        events.push_back(std::string("enter ") + GetName().GetText());
    }
    void Exit(FSMState* /*next*/) override
    {
        events.push_back(std::string("exit ") + GetName().GetText());
    }

private:
    std::vector<std::string>& events;
};

// The machine starts with no current state, so the first change has an enter and no exit. The test
// then asks for the same state, another state and an unknown one, in that order, each step
// building on the state the last one left.
TEST_F(EntityNatives, SetEntityFSMStateChangesOnlyToAnotherStateTheMachineHas)
{
    Entity* guard = Make("guard", "Entity");
    std::vector<std::string> events;
    // The pointer is kept after the machine is handed to the guard, because the last check asks
    // the machine itself for its state and not the native.
    auto* machine = new FSM();
    machine->AddState(new CountingState("Idle", guard, events));
    machine->AddState(new CountingState("Walk", guard, events));
    guard->SetStateMachine(machine);

    CallNative("SetEntityFSMState", {&Handle(guard), &TextValue("Idle")});
    CallNative("SetEntityFSMState", {&Handle(guard), &TextValue("Idle")});
    CallNative("SetEntityFSMState", {&Handle(guard), &TextValue("Walk")});
    // Three calls give three events: the first enters Idle, the second asks for Idle again and
    // adds nothing, and the third leaves Idle before it enters Walk.
    EXPECT_EQ(events, (std::vector<std::string>{"enter Idle", "exit Idle", "enter Walk"}));
    EXPECT_EQ(Result("GetEntityFSMState", {&Handle(guard)}).ToString(), String("Walk"));
    EXPECT_EQ(Result("HasEntityFSMState", {&Handle(guard), &TextValue("Run")}).GetNumber(), 0);

    // The machine exists but has no "Run", which is a different halt from the table's row for an
    // entity without a machine. The state must still be Walk afterwards.
    ZelScriptProcessor& missing = CallNative("SetEntityFSMState", {&Handle(guard), &TextValue("Run")});
    EXPECT_TRUE(missing.IsHalted());
    EXPECT_THAT(NewLog(), HasSubstr("SetEntityFSMState: guard has no state \"Run\""));
    EXPECT_EQ(machine->GetCurrentState()->GetName(), String("Walk"));
}

// The two entities are made in different ways on purpose: holder by the container, with no script
// reference, and target by the native CreateEntity, which gives the script one. ReleaseEntity has
// to tell the two apart.
TEST_F(EntityNatives, ReleaseEntityGivesBackOnlyTheScriptsReference)
{
    Entity* holder = Make("holder", "FollowCamera");
    const Variable& made = Result("CreateEntity", {&TextValue("target"), &TextValue("Entity")});
    Entity* target = entities.Get("target");
    ASSERT_NE(target, nullptr);
    // What CreateEntity returns to a script is the entity's handle, the same number that
    // Handle(target) passes to the calls below.
    EXPECT_EQ(made.GetNumber(), target->GetHandle());
    CallNative("SetFollowCameraEntity", {&Handle(holder), &Handle(target)});
    // One reference is the script's from CreateEntity and the other is the camera's from
    // SetFollowCameraEntity.
    EXPECT_EQ(target->GetReferenceCount(), 2);

    // A second release, and a release of an entity no script made, would
    // take the camera's reference.
    CallNative("ReleaseEntity", {&Handle(target)});
    // The first release took the count from 2 to 1. This one finds no script reference left and
    // must not touch the camera's, or the count would reach 0 while the camera still points to
    // target.
    CallNative("ReleaseEntity", {&Handle(target)});
    CallNative("ReleaseEntity", {&Handle(holder)});
    EXPECT_EQ(target->GetReferenceCount(), 1);
    EXPECT_EQ(static_cast<FollowCamera*>(holder)->GetEntity(), target);
    // Holder's single reference is the one its creation through the container left, and the
    // refused release has not taken it.
    EXPECT_EQ(holder->GetReferenceCount(), 1);
    EXPECT_THAT(NewLog(), HasSubstr("Warning: ReleaseEntity(), no script holds a reference to holder"));
}

// Uses loose files under the working directory in place of a pack, and two definitions of the same
// form, one naming a geometry that exists and one naming a geometry that does not.
TEST_F(EntityNatives, SetEntityDefinitionAppliesADefinitionByHandleOrHaltsWithItsMissingGeometry)
{
    EntityDefinitionContainer definitions;
    CollisionGeometryContainer geometries;
    Cylinder cylinder;
    cylinder.Set(Vector3(0, 0, 0), Vector3(0, 10, 0), 2.0f);
    // The geometry writer is given a path inside Models, so the folder is made first.
    std::filesystem::create_directories("Models");
    ASSERT_TRUE(WriteCollisionCylinder("Models/rock.geom", cylinder));
    test::WriteTextFile("Definitions/defs.txt", "EntityDefinition \"WithRock\"\n{\n    Geometry \"rock\"\n}\n"
                                                "EntityDefinition \"WithNoRock\"\n{\n    Geometry \"none\"\n}\n");
    ASSERT_TRUE(definitions.Load("defs")) << NewLog();
    // The cast holds because Make() was asked for a RenderableEntity. The test needs that type to
    // read the collision geometry directly and to clear it at the end.
    auto* stone = static_cast<RenderableEntity*>(Make("stone", "RenderableEntity"));

    CallNative("SetEntityDefinition", {&Handle(stone), &Handle(definitions.Get("WithRock"))});
    ASSERT_NE(stone->GetCollisionGeometry(), nullptr);
    // The native must hand out the handle of the very geometry the entity holds, not just some
    // value other than 0.
    EXPECT_EQ(Result("GetEntityCollisionGeometry", {&Handle(stone)}).GetNumber(),
              stone->GetCollisionGeometry()->GetHandle());

    ZelScriptProcessor& halted =
        CallNative("SetEntityDefinition", {&Handle(stone), &Handle(definitions.Get("WithNoRock"))});
    EXPECT_TRUE(halted.IsHalted());
    EXPECT_THAT(NewLog(), HasSubstr("No geometry with the name none exists"));
    // The geometry container is local to this test while stone lives in the fixture's container,
    // which is destroyed later. Letting go here keeps stone from holding a geometry whose
    // container has gone.
    stone->SetCollisionGeometry(nullptr);
}

// A perspective matrix divides by the tangent of half the angle and by far minus near. Each lens
// below makes one of these zero, and the camera must then keep its last usable matrix instead of
// storing infinite or undefined numbers.
TEST_F(EntityNatives, ADegenerateLensKeepsTheLastProjectionAndAFrustumBuiltFromIt)
{
    // Installed before the camera is made, and it stays in place until the test ends, so every
    // projection here is worked out against the same viewport.
    test::InstalledViewport viewport;
    auto* camera = static_cast<Camera*>(Make("lens", "Camera"));
    // A copy and not a reference, because it has to keep the starting values while the camera is
    // changed below.
    const Matrix4 valid = camera->GetCameraProjectionMatrix();
    // The cases are an angle of 0, where the tangent is 0; near and far both 5, where the
    // difference is 0; and 360 degrees, where half the angle is 180 and the tangent is 0 again.
    for (const auto& [near, far, degrees] : {std::tuple{"1", "30000", "0"}, std::tuple{"5", "5", "55"},
                                             std::tuple{"1", "30000", "360"}})
    {
        // Near and far are set before the angle, so each round passes through a mixed lens. In the
        // third, 1 and 30000 meet the 55 degrees left from the second, which is a usable lens, so
        // the final comparison also needs that lens to give the starting matrix.
        CallNative("SetCameraNearFar", {&Handle(camera), &Build(test::Float(near)), &Build(test::Float(far))});
        CallNative("SetCameraFOV", {&Handle(camera), &Build(test::Float(degrees))});
        const Matrix4& kept = camera->GetCameraProjectionMatrix();
        for (int i = 0; i < 16; ++i)
        {
            EXPECT_FLOAT_EQ(kept.m[i], valid.m[i]) << degrees << " degrees, near " << near << ", element " << i;
        }
        // Called for its effect, not its result: the frustum is built here from the kept
        // projection, and the view projection is compared right after.
        camera->GetFrustum();
        // The order matters, since matrices do not commute: the inverse world matrix takes a point
        // into the camera's space first and the projection follows. Using the starting projection
        // shows that the frustum did not pick up the degenerate lens.
        const Matrix4 expected = camera->GetInverseWorldMatrix() * valid;
        for (int i = 0; i < 16; ++i)
        {
            EXPECT_FLOAT_EQ(camera->GetViewProjection().m[i], expected.m[i]);
        }
    }
    // The script reads back the lens it set.
    EXPECT_FLOAT_EQ(Result("GetCameraFOV", {&Handle(camera)}).GetFloat(), 360.0f);
}

} // namespace
} // namespace velmar
