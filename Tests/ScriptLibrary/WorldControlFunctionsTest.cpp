// The world family's rows on real parts: worlds packed into "PakFiles" and
// run by the real world stack, frame by frame, on the recording device.
// One script walks the rows on the running world (the roots, the camera,
// particles, scene graphs loaded at run time, the overlay and its fade, the
// lighting, the virtual display, picking under a screen point, Flash and
// the text entry, typed through the keyboard's message record); worlds
// replace, spawn and leave one another; an abuse table halts each bad call
// with its message; and ShellExecute is checked against a stand-in
// "xdg-open" first on the PATH, which records the argument vector it was
// given, so that every refused form is seen to run nothing.
#include "AbuseCases.h"
#include "PackedWorldFixture.h"
#include "ScriptLibraryTestDevices.h"

#include "Foundation/Engine/EngineSettings.h"
#include "Foundation/Engine/WorldManager.h"
#include "Foundation/QuitOnEscape.h"
#include "Graphics/RenderTargetManager.h"
#include "World/Camera.h"
#include "Graphics/TestModelFile.h"
#include "Platform/FlashManager.h"
#include "Platform/InputDeviceState.h"
#include "Platform/WindowManager.h"
#include "ScriptLibrary/ShellCommand.h"
#include "World/BillboardContainer.h"
#include "World/InteractionContainer.h"
#include "World/ParticleAnimationContainer.h"
#include "World/ParticleSystem.h"
#include "World/SceneGraph.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace velmar
{
namespace
{

using testing::HasSubstr;
using namespace std::chrono_literals;

// A 640 x 480 movie of ten frames at 12 per second.
const char Movie[] = "\x46\x57\x53\x09\x15\x00\x00\x00\x80\x00\x01\x90\x00\x00\x01\x2c\x00\x00\x0c\x0a\x00";

// Reduces a handle to 0 or 1, so the expected output can say that something was found without
// knowing the number it was given. Where the script has a handle to compare with, it prints the
// difference instead, which must be 0.
const char* const Helpers = R"zs(
function ShowNonZero(string label, integer x)
{
	integer flag := 0
	if x != 0
	{
		flag := 1
	}
	ShowInt(label, flag)
}
)zs";

// The crate and the far crate sit on the camera's centre ray, one behind
// the other; the quad's triangles meet on its diagonal, so the ray goes
// through (0.25, 0.75) of it.
const char* const Scene = "SceneGraph \"scene\"\n{\n    Camera \"Eye\"\n"
                          "    RenderableEntity \"Crate\"\n    {\n        Model \"box\"\n"
                          "        Translation -0.25 -0.75 10\n    }\n"
                          "    RenderableEntity \"FarCrate\"\n    {\n        Model \"box\"\n"
                          "        Translation -0.25 -0.75 20\n    }\n}\n";
// Two graphs in one file, so that loading "Extra" by name can be seen to bring in Added and leave
// Skipped out.
const char* const MoreScene = "SceneGraph \"Extra\"\n{\n    Entity \"Added\"\n}\n"
                              "SceneGraph \"Other\"\n{\n    Entity \"Skipped\"\n}\n";
// The graph loaded under the 2D root while the world runs; finding Panel by name afterwards shows
// that it arrived.
const char* const Hud = "SceneGraph2D \"hud\"\n{\n    Entity2D \"Panel\"\n}\n";
// The file is packed as fx, which is the name the world file uses, while scripts look the
// animation up by its own name, Puff.
const char* const Particles = "ParticleAnimation \"Puff\"\n{\n    Timeline \"T\"\n    {\n        Wait 1\n    }\n}\n";

// Main is left open at the end of this text: TextScript continues the same function, uses its n
// and s, and closes it. The two must be joined in that order, after the helpers they call. Each
// step prints a labelled line, and the test compares those lines in order. The Wait calls matter,
// because fades advance and the test's frame hook sees the particles only when a frame passes.
const char* const RowsScript = R"zs(
function Main()
{
	integer n
	integer m
	integer eye
	integer crate
	integer board
	integer puff
	float x
	string s
	Vector2 point
	Vector3 p
	Vector3 v

	n := GetSceneGraph()
	m := n - worldEntityID
	ShowInt( "GetSceneGraph less worldEntityID:", m)
	m := GetSceneGraph2D()
	m := m - world2DEntityID
	ShowInt( "GetSceneGraph2D less world2DEntityID:", m)
	m := GetSceneGraph2D()
	m := m - n
	ShowNonZero( "the roots differ:", m)

	n := GetCamera()
	ShowInt( "GetCamera before SetCamera:", n)
	eye := GetEntity( "Eye")
	SetCamera(eye)
	n := GetCamera()
	n := n - eye
	ShowInt( "GetCamera less Eye:", n)

	n := GetInteraction( "nothing")
	ShowInt( "GetInteraction nothing:", n)
	n := GetParticleAnimation( "nothing")
	ShowInt( "GetParticleAnimation nothing:", n)
	puff := GetParticleAnimation( "Puff")
	ShowNonZero( "GetParticleAnimation Puff:", puff)
	board := CreateBillboard( "spark")
	SetVector3(p, 1, 2, 3)
	SetVector3(v, 0, 1, 0)
	CreateParticle(board, puff, 0, p, v, 90, 0, 1, 1, 1, 1, 1, 1)
	CreateParticle(board, puff, 0, p, v, 90, 0, 1, 1, 1, 1, 1, 1)

	SetOverlayColour(0.25, 0.5, 0.75)
	SetOverlayAlpha(0.25)
	x := GetOverlayAlpha()
	ShowNumber( "SetOverlayAlpha 0.25:", x)
	SetOverlayFadeDown(1)
	SetOverlayAlpha(0.5)
	Wait()
	x := GetOverlayAlpha()
	ShowNumber( "a fade down goes on from 0.5 by a frame:", x)
	SetOverlayFadeUp(0)
	Wait()
	x := GetOverlayAlpha()
	ShowNumber( "a fade up of no time:", x)
	ResetParticleSystem()

	SetScreenClearColour(1, 0, 0.5)
	SetAmbientLightingColour(0.125, 0.25, 2)
	SetEscapeKeyQuit(1)
	SetVirtualDisplaySize(0, 600)
	SetVirtualDisplaySize(800, -1)
	SetVirtualDisplaySize(640, 360)
	SetVirtualCoordinates(1)

	LoadSceneGraph(worldEntityID, "more", "Extra")
	n := DoesEntityNameExist( "Added")
	ShowInt( "LoadSceneGraph Extra, Added:", n)
	n := DoesEntityNameExist( "Skipped")
	ShowInt( "LoadSceneGraph Extra, Skipped:", n)
	LoadSceneGraph2D(world2DEntityID, "hud", "")
	n := DoesEntity2DNameExist( "Panel")
	ShowInt( "LoadSceneGraph2D hud, Panel:", n)

	n := JavaScriptInvoke( "alert(1)")
	ShowInt( "JavaScriptInvoke:", n)
	n := IsFlashRunning()
	ShowInt( "IsFlashRunning before:", n)
	n := StopFlashMovie()
	ShowInt( "StopFlashMovie without a movie:", n)
	n := PlayFlashMovie( "Movies\intro.swf", 0, 0, 320, 240)
	ShowInt( "PlayFlashMovie intro:", n)
	n := IsFlashRunning()
	ShowInt( "IsFlashRunning:", n)
	n := PlayFlashMovie( "Movies\intro.swf", 0, 0, 320, 240)
	ShowInt( "PlayFlashMovie while one plays:", n)
	n := StopFlashMovie()
	ShowInt( "StopFlashMovie:", n)
	n := IsFlashRunning()
	ShowInt( "IsFlashRunning after:", n)
	n := PlayFlashMovie( "../intro.swf", 0, 0, 320, 240)
	ShowInt( "PlayFlashMovie ../intro.swf:", n)

	crate := GetEntity( "Crate")
	SetVector2(point, 400, 300)
	n := IsEntityUnderPoint(crate, point, 0)
	ShowInt( "IsEntityUnderPoint Crate at the centre:", n)
	m := GetEntity( "FarCrate")
	n := IsEntityUnderPoint(m, point, 0)
	ShowInt( "IsEntityUnderPoint FarCrate at the centre:", n)
	n := IsEntityUnderPoint(eye, point, 0)
	ShowInt( "IsEntityUnderPoint Eye:", n)
	n := IsEntityUnderPoint(0, point, 0)
	ShowInt( "IsEntityUnderPoint 0:", n)
	n := GetClosestEntityUnderPoint(point, 0)
	n := n - crate
	ShowInt( "GetClosestEntityUnderPoint less Crate:", n)
	SetVector2(point, 10, 10)
	n := GetClosestEntityUnderPoint(point, 0)
	ShowInt( "GetClosestEntityUnderPoint in a corner:", n)
	n := IsEntityUnderPoint(crate, point, 0)
	ShowInt( "IsEntityUnderPoint Crate in a corner:", n)
	n := IsEntityUnderPoint(crate, point, 1.5)
	ShowInt( "IsEntityUnderPoint Crate in a corner, a wide cone:", n)
)zs";

// The second half: the text entry, typed by the test once it is active.
const char* const TextScript = R"zs(
	n := IsTextInputComplete()
	ShowInt( "IsTextInputComplete before any entry:", n)
	SetTextInputLimit(8)
	SetTextInputActive(1)
	Wait()
	n := IsTextInputComplete()
	while n = 0
	{
		Wait()
		n := IsTextInputComplete()
	}
	SetTextInputActive(0)
	s := GetTextInput()
	ShowText( "GetTextInput:", s)
	SetTextInputLimit(-5)
	SetTextInputActive(1)
	Wait()
	n := IsTextInputComplete()
	while n = 0
	{
		Wait()
		n := IsTextInputComplete()
	}
	s := GetTextInput()
	ShowText( "a limit of -5 takes no a:", s)
}
)zs";

// A window manager whose main window is only a pair of handles: the Flash
// host needs nothing more.
class HandleWindow : public WindowManager
{
public:
    // Both handles point at a member of this object, so they are not null and stay valid just as
    // long as the window object does.
    HandleWindow()
    {
        window = &handle;
        instanceHandle = &handle;
    }

private:
    // Only its address is used here; the value has no meaning.
    int handle = 0;
};

// The test's scripted services, except that the current camera reaches
// the render-target manager as the engine's does: a world's release then
// takes its camera back before its entities go.
class CameraServices final : public CodeSectionServices
{
public:
    // Keeps a reference, so the scripted services must outlive this object. In the fixture they
    // belong to the base class, which is built first and destroyed last.
    explicit CameraServices(test::ScriptedServices& scriptedServices) : scripted(scriptedServices) {}

    float TickFrameTime() override { return scripted.TickFrameTime(); }
    bool UpdateServices(float dt) override { return scripted.UpdateServices(dt); }
    void SetKeyRepeat(bool on, float delay, float interval) override { scripted.SetKeyRepeat(on, delay, interval); }
    Entity* CreateFreeCamera(int32_t& handle) override { return scripted.CreateFreeCamera(handle); }
    void ReleaseFreeCamera(Entity* camera) override { scripted.ReleaseFreeCamera(camera); }
    // The one call that is not forwarded. A null entity, or one that is not a Camera, comes out of
    // the dynamic_cast as null and clears the manager's camera. Without a render-target manager
    // the call does nothing.
    void SetCurrentCamera(Entity* camera) override
    {
        if (RenderTargetManager* targets = RenderTargetManager::GetInstance())
        {
            targets->SetCamera(dynamic_cast<Camera*>(camera));
        }
    }
    void UpdateFreeCamera(Entity* camera, float dt) override { scripted.UpdateFreeCamera(camera, dt); }

private:
    test::ScriptedServices& scripted;
};

// Runs packed worlds on a real world stack and feeds them input and frames. A test calls
// PackWorlds first, which packs the files and starts the parts, and then RunStack, which drives
// the frames and returns the printed lines.
class WorldControl : public test::PackedWorldFixture
{
protected:
    void SetUp() override
    {
        // Replaces the base fixture's services for the test, so that SetCamera in a script reaches
        // the render-target manager. TearDown puts the plain ones back.
        CodeSection::SetServices(&cameraServices);
        // The quit request is static and outlives a test, so one left by an earlier test is
        // dropped before the stack runs.
        WorldManager::ClearQuit();
        // Names the world that the stack starts with, hence the file Worlds/w.txt in each test
        // that runs a stack.
        SettingWorld = "w";
        // The input record is shared by the whole process. Clearing it keeps a key that an earlier
        // test left down out of this one.
        InputDeviceState::Get().Clear();
        InputDeviceState::Get().SetFocus(true);
        // Creates the keyboard and the mouse, which must exist before RunStack polls them in its
        // first frame.
        input.Initialise();
    }

    void TearDown() override
    {
        // Done first, while cameraServices still exists: the static pointer must not be left on a
        // member of a fixture that is about to be destroyed.
        CodeSection::SetServices(&services);
        // The quit key, the virtual coordinates and the display size are static settings that
        // scripts in these tests change. They would carry over into later tests if they were not
        // reset here.
        SetQuitOnEscape(false);
        World::SetVirtualCoordinates(false);
        World::SetVirtualDisplaySize(1024.0f, 768.0f);
        WorldManager::ClearQuit();
        // The containers go in the reverse of the order in which PackWorlds makes them, and before
        // the base class takes down the parts started there.
        particleAnimations.reset();
        interactions.reset();
        billboards.reset();
        test::PackedWorldFixture::TearDown();
    }

    // The files every world of these tests shares, and the world files.
    void PackWorlds(std::map<std::string, std::vector<uint8_t>> content)
    {
        // The map is taken by value, so the caller's stays as it was. A shared entry replaces one
        // of the same name that a test passes in.
        content["SceneGraphs/scene.txt"] = Bytes(Scene);
        content["SceneGraphs/more.txt"] = Bytes(MoreScene);
        content["SceneGraphs/hud.txt"] = Bytes(Hud);
        content["Particles/fx.txt"] = Bytes(Particles);
        content["Models/box.model"] = test::WriteModelImage(test::QuadModel());
        Pack(content);
        // The parts are started once the files are packed, and the three containers are made only
        // after that.
        StartParts();
        billboards = std::make_unique<BillboardContainer>();
        interactions = std::make_unique<InteractionContainer>();
        particleAnimations = std::make_unique<ParticleAnimationContainer>();
    }

    // The world on top of the stack, or null when there is no stack or its current section is not
    // a World.
    World* Running() const
    {
        WorldManager* stack = WorldManager::GetInstance();
        return stack != nullptr ? dynamic_cast<World*>(stack->GetCurrentWorld()) : nullptr;
    }

    // A missing world, root or script processor counts as ended, so a world without a running
    // script cannot keep RunStack going until its frame limit.
    static bool MainEnded(const World* world)
    {
        const ZelScriptProcessor* main =
            world != nullptr && world->GetRoot() != nullptr ? world->GetRoot()->GetScriptProcessor() : nullptr;
        return main == nullptr || main->IsStopped();
    }

    // Runs the world stack from "w" until the last world's main script
    // ends or halts (or the frame limit); perFrame (the running world, the
    // frame from 1) runs before each frame's update, after the input poll.
    // The lines the scripts printed, and those with the prefixes.
    std::vector<std::string> RunStack(std::initializer_list<const char*> prefixes = {},
                                      const std::function<void(World&, int)>& perFrame = nullptr, int frames = 80)
    {
        // Remembers where the log ends, so that only lines written by this run are returned.
        const size_t before = LogText().size();
        // The stack creates its sections through this function, so each name a script loads or
        // spawns becomes a World.
        WorldManager stack([](const String& name) -> CodeSection* { return new World(name); });
        services.frameResult = [&](int frame) {
            // The poll comes before perFrame, so the hook sees this frame's input. A hook that
            // delivers a new key has to poll again if the same frame is to see it.
            input.Update(1.0f / 60.0f);
            World* running = Running();
            if (running != nullptr && perFrame)
            {
                perFrame(*running, frame);
            }
            // The first frame is exempt because the world's script may not have started and would
            // count as ended. A script error ends the run at once. Otherwise the main script must
            // have ended with a single world on the stack: while a spawned world runs, the one
            // below it still has to be resumed.
            const bool ended =
                frame > 1 && (scripts->GetError() || (MainEnded(running) && stack.GetWorldCount() == 1));
            // The frame limit ends a script that waits forever, so the test fails on its missing
            // output instead of hanging.
            return ended || frame >= frames ? test::ScriptedServices::Frame::Quit : test::ScriptedServices::Frame::Run;
        };
        stack.Run();
        return PrintedLines(before, prefixes);
    }

    CameraServices cameraServices{services};
    test::PumpRecordInput input;
    // Makes the screen 800 x 600, so the point (400, 300) used in the script is its centre.
    test::InstalledViewport viewport;
    // Declared before flash, and so built before it and destroyed after it, as it supplies the
    // handles that the Flash host uses.
    HandleWindow mainWindow;
    FlashManager flash;
    // These three stay empty until PackWorlds makes them, so they are not available to a test that
    // has not packed its worlds.
    std::unique_ptr<BillboardContainer> billboards;
    std::unique_ptr<InteractionContainer> interactions;
    std::unique_ptr<ParticleAnimationContainer> particleAnimations;
};

// ---- the rows on the running world ----------------------------------------------------

TEST_F(WorldControl, TheRowsActOnTheRunningWorld)
{
    // The movie contains zero bytes, so its length comes from sizeof, less one for the literal's
    // closing zero; a string length would stop at the first zero. It is written to the folder as a
    // plain file rather than packed.
    test::WriteBinary("Movies/intro.swf", std::vector<uint8_t>(Movie, Movie + sizeof(Movie) - 1));
    PackWorlds({{"Worlds/w.txt", Bytes("ZelScript \"rows\"\nMainFunction \"Main\"\nSceneGraph \"scene\"\n"
                                       "ParticleAnimation \"fx\"\n")},
                {"ZelScripts/rows.zelscript",
                 Bytes(std::string(test::ShowFunctions) + Helpers + RowsScript + TextScript)}});

    // a, b, 2 typed one a frame while the entry is on, then Enter; then a
    // and Enter again.
    const std::vector<int> keys = {0x1E, 0x30, 0x03, 0x1C, 0x1E, 0x1C};
    // Both the index of the next key and the number of keys pressed so far.
    size_t typed = 0;
    size_t mostParticles = 0;
    // Starts at a value that the test does not expect, so the final 0 must come from a real frame.
    size_t lastParticles = 99;
    uint32_t clearColour = 0;
    Vector3 ambient;
    // Types the keys and samples the world in each frame. The samples are copied into locals
    // because the world no longer exists once RunStack returns.
    const auto perFrame = [&](World& running, int) {
        InputDeviceState& state = InputDeviceState::Get();
        // Keys are sent only while an entry is open, so none is lost during the rows before it.
        // The first entry takes four keys and ends with Enter; the last two wait until the script
        // opens the second entry.
        if (running.IsTextEntryActive() && typed < keys.size())
        {
            if (typed > 0)
            {
                // Releases the previous key before the next goes down, so only one is held at a
                // time and the a of the second entry counts as a new press.
                state.KeyEvent(keys[typed - 1], false);
            }
            state.KeyEvent(keys[typed++], true);
            // RunStack has already polled for this frame, so without a second poll the new key
            // would not be seen until the next one.
            input.Update(1.0f / 60.0f);
        }
        const ParticleSystem* particles = running.GetParticleSystem();
        // A particle just created may still be pending, so both lists are counted.
        lastParticles = particles->GetLive().size() + particles->GetPending().size();
        // The peak is kept because ResetParticleSystem empties the system long before the run
        // ends.
        mostParticles = std::max(mostParticles, lastParticles);
        clearColour = running.GetClearColour();
        // The cast is unchecked and relies on the root of a World being a SceneGraph.
        const auto* scene = static_cast<const SceneGraph*>(running.GetRoot());
        ambient = Vector3(scene->ambientRed, scene->ambientGreen, scene->ambientBlue);
    };
    // The order of the lines is part of the check. The fade line is 0.5 plus one frame of 1/60
    // second in a fade of one second, 0.5167. FarCrate is under the point although Crate stands in
    // front of it, while the closest entity is Crate alone. In the corner, Crate is missed by the
    // bare ray but found with a cone of 1.5. The second movie is refused while the first plays,
    // and the text typed under a limit of -5 stays empty.
    EXPECT_EQ(RunStack({"Warning: SetVirtualDisplaySize", "Error: FlashManager"}, perFrame),
              (std::vector<std::string>{
                  "| GetSceneGraph less worldEntityID: 0",
                  "| GetSceneGraph2D less world2DEntityID: 0",
                  "| the roots differ: 1",
                  "| GetCamera before SetCamera: 0",
                  "| GetCamera less Eye: 0",
                  "| GetInteraction nothing: 0",
                  "| GetParticleAnimation nothing: 0",
                  "| GetParticleAnimation Puff: 1",
                  "| SetOverlayAlpha 0.25: 0.2500",
                  "| a fade down goes on from 0.5 by a frame: 0.5167",
                  "| a fade up of no time: 0.0000",
                  "Warning: SetVirtualDisplaySize(), the size 0 x 600 is not positive and is ignored",
                  "Warning: SetVirtualDisplaySize(), the size 800 x -1 is not positive and is ignored",
                  "| LoadSceneGraph Extra, Added: 1",
                  "| LoadSceneGraph Extra, Skipped: 0",
                  "| LoadSceneGraph2D hud, Panel: 1",
                  "| JavaScriptInvoke: 1",
                  "| IsFlashRunning before: 0",
                  "| StopFlashMovie without a movie: 1",
                  "| PlayFlashMovie intro: 1",
                  "| IsFlashRunning: 1",
                  "| PlayFlashMovie while one plays: 0",
                  "| StopFlashMovie: 1",
                  "| IsFlashRunning after: 0",
                  "Error: FlashManager::PlayFlashFile(), the movie ../intro.swf is not inside the player's folder",
                  "| PlayFlashMovie ../intro.swf: 0",
                  "| IsEntityUnderPoint Crate at the centre: 1",
                  "| IsEntityUnderPoint FarCrate at the centre: 1",
                  "| IsEntityUnderPoint Eye: 0",
                  "| IsEntityUnderPoint 0: 0",
                  "| GetClosestEntityUnderPoint less Crate: 0",
                  "| GetClosestEntityUnderPoint in a corner: 0",
                  "| IsEntityUnderPoint Crate in a corner: 0",
                  "| IsEntityUnderPoint Crate in a corner, a wide cone: 1",
                  "| IsTextInputComplete before any entry: 1",
                  "| GetTextInput: ab2",
                  "| a limit of -5 takes no a: ",
              }));
    EXPECT_FALSE(scripts->GetError()) << LogText();
    // The script calls CreateParticle twice with the same arguments, and both particles have to be
    // counted.
    EXPECT_EQ(mostParticles, 2u);
    EXPECT_EQ(lastParticles, 0u) << "ResetParticleSystem";
    // From high to low the bytes are alpha FF, red 1 as FF, green 0 as 00, and blue 0.5 x 255 =
    // 127.5 cut to 127, which is 7F.
    EXPECT_EQ(clearColour, 0xFFFF007Fu) << "ToARGB truncates 0.5 x 255";
    EXPECT_EQ(ambient.x, 0.125f);
    EXPECT_EQ(ambient.y, 0.25f);
    EXPECT_EQ(ambient.z, 2.0f) << "not clamped";
    // These settings are static, so they can still be read after the world that set them is gone.
    EXPECT_TRUE(GetQuitOnEscape());
    EXPECT_TRUE(World::GetVirtualCoordinates());
    EXPECT_EQ(World::GetVirtualDisplayWidth(), 640.0f);
    EXPECT_EQ(World::GetVirtualDisplayHeight(), 360.0f);
    // All six keys were used, so both entries were opened and each was ended by its Enter.
    EXPECT_EQ(typed, keys.size());
}

// ---- the world stack ------------------------------------------------------------------

TEST_F(WorldControl, WorldsReplaceSpawnAndLeaveOneAnotherAndTheCallerNeverRunsOn)
{
    // Each world its own script file: a suspended world keeps its
    // functions, and a name belongs to one function at a time.
    const auto worldFile = [](const char* main) {
        // One name serves as the script file, its main function and the text in the world file,
        // which keeps the three from drifting apart.
        return Bytes(std::string("ZelScript \"") + main + "\"\nMainFunction \"" + main + "\"\n");
    };
    PackWorlds({{"Worlds/w.txt", worldFile("First")},
                {"Worlds/spawned.txt", worldFile("Spawned")},
                {"Worlds/last.txt", worldFile("Last")},
                {"ZelScripts/First.zelscript", Bytes(R"zs(
function First()
{
	worldData := "kept"
	Print( "| w spawns")
	SpawnWorld( "spawned")
	Print( "| w goes on after SpawnWorld")
	LoadWorld( "last")
	Print( "| w after LoadWorld")
}
)zs")},
                {"ZelScripts/Spawned.zelscript", Bytes(R"zs(
function Spawned()
{
	Print( "| spawned runs")
	ExitWorld()
	Print( "| spawned after ExitWorld")
}
)zs")},
                {"ZelScripts/Last.zelscript", Bytes(std::string(test::ShowFunctions) + R"zs(
function Last()
{
	ShowText( "last runs, worldData:", worldData)
}
)zs")}});
    // SpawnWorld releases w without a full release and comes back to it later with "Recreating",
    // after which its script goes on from the next statement. ExitWorld and LoadWorld end with a
    // full release instead, and the lines printed after those calls are missing from the list,
    // which shows that their callers did not run on. The last world reads "kept", so worldData
    // survives the change of world.
    EXPECT_EQ(RunStack({"LoadWorld: ", "Creating world", "Recreating world", "World w ", "World spawned ", "World last "}),
              (std::vector<std::string>{
                  "Creating world w",
                  "| w spawns",
                  "World w release",
                  "Creating world spawned",
                  "| spawned runs",
                  "World spawned full release",
                  "Recreating world w",
                  "| w goes on after SpawnWorld",
                  "LoadWorld: Exiting LoadWorld",
                  "World w full release",
                  "Creating world last",
                  "| last runs, worldData: kept",
                  "World last full release",
              }));
    EXPECT_FALSE(scripts->GetError()) << LogText();
}

// ---- abuse ------------------------------------------------------------------------------

using test::AbuseCase;

// Each row gives a function name, the script statements that form its body, and a part of the halt
// message. The name also becomes the test's name, so it must be unique and hold only letters,
// digits and underscores. The bodies share the variables n, m, x and p, which the test declares
// for all of them.
const AbuseCase AbuseCases[] = {
    {"SetCameraOfACrate", "n := GetEntity( \"Crate\")\n\tSetCamera(n)", ", The entity Crate is not a Camera\r\n"},
    {"SetCameraOfNothing", "SetCamera(0)", ", Invalid resource ID\r\n"},
    {"SetCameraOfA2DEntity", "SetCamera(world2DEntityID)", ", Resource is not of the correct type\r\n"},
    {"LoadSceneGraphMissing", "LoadSceneGraph(worldEntityID, \"missing\", \"\")",
     ", An error occurred whilst loading the SceneGraph missing\r\n"},
    {"LoadSceneGraphLeavingItsFolder", "LoadSceneGraph(worldEntityID, \"../../scene\", \"\")",
     ", An error occurred whilst loading the SceneGraph ../../scene\r\n"},
    {"LoadSceneGraphAbsolute", "LoadSceneGraph(worldEntityID, \"/etc/passwd\", \"\")",
     ", An error occurred whilst loading the SceneGraph /etc/passwd\r\n"},
    {"LoadSceneGraphUnderA2DEntity", "LoadSceneGraph(world2DEntityID, \"more\", \"\")",
     ", Resource is not of the correct type\r\n"},
    {"LoadSceneGraph2DUnderA3DEntity", "LoadSceneGraph2D(worldEntityID, \"hud\", \"\")",
     ", Resource is not of the correct type\r\n"},
    {"LoadSceneGraph2DLeavingItsFolder", "LoadSceneGraph2D(world2DEntityID, \"..\\hud\", \"\")",
     ", An error occurred whilst loading the SceneGraph2D ..\\hud\r\n"},
    {"LoadWorldLeavingItsFolder", "LoadWorld( \"../w\")", ", Not a world name: ../w\r\n"},
    {"SpawnWorldOfADrive", "SpawnWorld( \"C:w\")", ", Not a world name: C:w\r\n"},
    {"CreateParticleWithoutABillboard", "n := GetParticleAnimation( \"Puff\")\n\tCreateParticle(0, n, 1, p, p, 0, 0, 0, 1, 1, 1, 1, 1)",
     ", Invalid resource ID\r\n"},
    {"CreateParticleWithABillboardForAnAnimation",
     "n := CreateBillboard( \"b\")\n\tCreateParticle(n, n, 1, p, p, 0, 0, 0, 1, 1, 1, 1, 1)",
     ", Resource is not of the correct type\r\n"},
    {"CreateParticleAtAPlainNumber",
     "n := CreateBillboard( \"b\")\n\tm := GetParticleAnimation( \"Puff\")\n\tCreateParticle(n, m, 1, x, p, 0, 0, 0, 1, 1, 1, 1, 1)",
     "argument 4 is not an array of 3 elements"},
    {"IsEntityUnderAPlainNumber", "n := IsEntityUnderPoint(worldEntityID, x, 0)",
     "argument 2 is not an array of 2 elements"},
};

// Adds the table row to the world fixture, so each bad call gets a freshly packed world of its
// own.
class WorldControlAbuse : public WorldControl, public testing::WithParamInterface<AbuseCase>
{
};

TEST_P(WorldControlAbuse, HaltsWithItsMessageAndTheWorldGoesOn)
{
    const AbuseCase& c = GetParam();
    // The script holds the functions of the whole table, and the world file picks one as its main
    // function. A row that does not compile would therefore disturb the tests of the other rows
    // too.
    PackWorlds({{"Worlds/w.txt", Bytes(std::string("ZelScript \"abuse\"\nMainFunction \"") + c.function +
                                       "\"\nSceneGraph \"scene\"\nParticleAnimation \"fx\"\n")},
                {"ZelScripts/abuse.zelscript",
                 Bytes(test::AbuseSource(AbuseCases, "integer n\n\tinteger m\n\tfloat x\n\tVector3 p\n\t"))}});
    const size_t before = LogText().size();
    // No frame limit is given, because the script error ends the run as soon as the bad call
    // halts.
    RunStack();
    const std::string written = LogText().substr(before);
    EXPECT_THAT(written, HasSubstr(std::string("Error: ZelScriptProcessor ")));
    // The message starts in the middle of the log line, so a row does not have to know the
    // processor's name or the function's.
    EXPECT_THAT(written, HasSubstr(c.message));
    EXPECT_TRUE(scripts->GetError());
    // Nothing was asked of the world stack: only w was ever created.
    EXPECT_EQ(LogCount("Creating world"), 1u) << written;
}

// Names each test after its script function instead of its index, so a failure points to the row
// directly.
INSTANTIATE_TEST_SUITE_P(World, WorldControlAbuse, testing::ValuesIn(AbuseCases),
                         [](const testing::TestParamInfo<AbuseCase>& row) { return std::string(row.param.function); });

// ---- the shell ----------------------------------------------------------------------------

struct ShellCase
{
    // A command as a script would pass it, before it is split into a file and its parameters.
    const char* command;
    // Whether Check accepts the command. Check only decides; nothing is started by this test.
    bool opened;
};

TEST(ShellCommandSplit, TheFileEndsAtTheFirstBlankAndTheParametersAfterTheRunOfBlanks)
{
    // Joins the two halves with a bar, so one comparison shows both where the file ends and which
    // blanks are kept.
    const auto split = [](const char* command) {
        const ShellCommand::Request request = ShellCommand::Split(command);
        return request.file + "|" + request.parameters;
    };
    // The whole run of blanks after the file is dropped, so two blanks do not leave one at the
    // front of the parameters.
    EXPECT_EQ(split("tool  readme.txt"), "tool|readme.txt");
    EXPECT_EQ(split("readme.txt   "), "readme.txt|");
    EXPECT_EQ(split("readme.txt"), "readme.txt|");
    // Beyond that first run the text is left as it is, with its double and its trailing blank.
    EXPECT_EQ(split("tool a  b "), "tool|a  b ");
    // A leading blank ends the file at once, which leaves it empty and puts the word into the
    // parameters.
    EXPECT_EQ(split(" tool"), "|tool");
    EXPECT_EQ(split(""), "|");
}

TEST(ShellCommandCheck, RefusesControlCharactersOptionsAndEverythingButTheTwoForms)
{
    // Must come before the files below, which are written with relative paths.
    test::FileTestFolder folder;
    test::WriteTextFile("docs/readme.txt", "read me\n");
    test::WriteTextFile("tools/run.sh", "#!/bin/sh\n");
    // The execute permission is what sets the script apart from the document: the two files give
    // opposite answers with and without parameters.
    chmod("tools/run.sh", 0755);
    // Accepted are web and mail addresses without parameters, documents inside the folder without
    // parameters, and programs inside it with parameters. The scheme's case does not matter, nor
    // do the case and the backslashes of a path. A folder, a missing file, an absolute path and
    // one that climbs out with ".." are refused, as are parameters that begin with "-".
    const ShellCase cases[] = {
        {"https://example.org/", true},
        {"HTTP://example.org/", true},
        {"mailto:someone@example.org", true},
        {"docs/readme.txt", true},
        {"DOCS\\README.TXT", true},
        {"tools/run.sh x", true},
        {"tools/run.sh", false},
        {"docs/readme.txt x", false},
        {"https://example.org/ x", false},
        {"https://example.org/\n", false},
        {"https://exa\tmple.org/", false},
        {"tools/run.sh \x1b[2J", false},
        {"-h", false},
        {"tools/run.sh --help", false},
        {"ftp://example.org/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"/etc/passwd", false},
        {"/bin/sh -c", false},
        {"../readme.txt", false},
        {"docs/../../readme.txt", false},
        {"docs", false},
        {"docs/missing.txt", false},
        {"", false},
    };
    for (const ShellCase& c : cases)
    {
        // New for each command, so the reason given for an earlier refusal cannot carry over.
        std::string refusal;
        EXPECT_EQ(ShellCommand::Check(ShellCommand::Split(c.command), refusal), c.opened) << c.command;
        // A reason has to be given exactly when the command is refused, since the warning in the
        // log is built on it.
        EXPECT_EQ(refusal.empty(), c.opened) << c.command;
    }
}

// Puts a recording program where the system's opener would be found, so the tests can see what was
// started and with which arguments, without opening anything on the machine.
class WorldShell : public WorldControl
{
protected:
    void SetUp() override
    {
        WorldControl::SetUp();
        namespace fs = std::filesystem;
        // Taken after the base SetUp and made absolute, so the records land in this folder
        // wherever the started process runs.
        const std::string here = fs::current_path().string();
        records = here + "/records";
        fs::create_directories(records);
        // The stand-in opener and a program of the player's folder write
        // their argument vectors, one file per process.
        const std::string recording = "#!/bin/sh\n{ printf '%s' \"$0\"; for a in \"$@\"; do printf '|%s' \"$a\"; done; "
                                     "echo; } > \"" + records + "/$$\"\n";
        // The script writes its own path and then each argument after a bar, so an argument split
        // in two would show an extra bar. The file is named after the process number, which keeps
        // processes that run at the same time from writing over each other.
        test::WriteTextFile("fakebin/xdg-open", recording);
        test::WriteTextFile("tools/record.sh", recording);
        chmod("fakebin/xdg-open", 0755);
        chmod("tools/record.sh", 0755);
        test::WriteTextFile("docs/readme.txt", "read me\n");
        // A link that lies inside the folder and leads out of it. The shell test expects it to be
        // refused like a path outside.
        fs::create_symlink("/etc/hostname", "docs/link.txt");
        // getenv returns null when the variable is not set, and a std::string must not be built
        // from null.
        const char* path = std::getenv("PATH");
        savedPath = path != nullptr ? path : "";
        setenv("PATH", (here + "/fakebin:" + savedPath).c_str(), 1);
    }

    void TearDown() override
    {
        // The variable belongs to the whole process, so it is restored for the tests that follow,
        // including after the one that points it at a missing folder.
        setenv("PATH", savedPath.c_str(), 1);
        WorldControl::TearDown();
    }

    // The recorded argument vectors once count of them exist (sorted), after
    // a pause in which no other may appear.
    std::multiset<std::string> Records(size_t count) const
    {
        namespace fs = std::filesystem;
        // A multiset, because the processes finish in no fixed order and a command that ran twice
        // must show up twice.
        std::multiset<std::string> seen;
        // The programs run on their own and may finish after the script does, so the records are
        // waited for, up to 20 seconds on a slow machine.
        const auto end = std::chrono::steady_clock::now() + 20s;
        for (;;)
        {
            // The folder is read from the start on each pass; without this, records found earlier
            // would be counted again.
            seen.clear();
            for (const auto& entry : fs::directory_iterator(records))
            {
                std::string line = test::ReadTextFile(entry.path().string());
                // The newline is the last thing the script writes. A file without it is still
                // being written and is left for the next pass.
                if (!line.empty() && line.back() == '\n')
                {
                    line.pop_back();
                    seen.insert(line);
                }
            }
            // More records than asked for also end the wait and are returned, so a program that
            // should not have run makes the caller's comparison fail.
            if (seen.size() >= count || std::chrono::steady_clock::now() > end)
            {
                break;
            }
            std::this_thread::sleep_for(20ms);
        }
        std::this_thread::sleep_for(300ms);
        return seen;
    }

    std::string records;
    std::string savedPath;
};

TEST_F(WorldShell, OpensAddressesAndDocumentsThroughXdgOpenRunsOnlyItsOwnProgramsAndNothingElse)
{
    PackWorlds({{"Worlds/w.txt", Bytes("ZelScript \"shell\"\nMainFunction \"Main\"\n")},
                {"ZelScripts/shell.zelscript", Bytes(R"zs(
function Main()
{
	ShellExecute( "https://example.org/a?b=1&c=2")
	ShellExecute( "mailto:someone@example.org")
	ShellExecute( "DOCS\README.TXT   ")
	ShellExecute( "tools/record.sh  two words;  $(touch pwned)")
	ShellExecute( "tools/record.sh")
	ShellExecute( "https://example.org/ --new-window")
	ShellExecute( "-h")
	ShellExecute( "tools/record.sh -rf")
	ShellExecute( "docs/readme.txt;touch pwned")
	ShellExecute( "/usr/bin/touch pwned")
	ShellExecute( "touch pwned")
	ShellExecute( "../readme.txt")
	ShellExecute( "docs/link.txt")
	ShellExecute( "file:///etc/passwd")
	ShellExecute( "https://example.org/\n")
	ShellExecute( "")
}
)zs")}});
    // Of the sixteen calls, the first four are carried out and the other twelve each give one
    // warning, in the order of the script. None of them halts it.
    const std::vector<std::string> warnings = RunStack({"Warning: ShellExecute"});
    EXPECT_FALSE(scripts->GetError()) << LogText();
    const std::string here = std::filesystem::current_path().string();
    // The opener as the PATH found it, the stand-in first.
    const std::string opener = here + "/fakebin/xdg-open";
    // The document arrives as the full path of the real file, whatever case and slashes the script
    // used. The program receives everything after the first run of blanks as one argument, with
    // the semicolon, the double blank and the $( ) untouched, so no shell has read it.
    EXPECT_EQ(Records(4), (std::multiset<std::string>{
                              opener + "|https://example.org/a?b=1&c=2",
                              opener + "|mailto:someone@example.org",
                              opener + "|" + here + "/docs/readme.txt",
                              here + "/tools/record.sh|two words;  $(touch pwned)",
                          }));
    // Several commands contain "touch pwned". The file would exist if a shell had interpreted one
    // of them or if touch itself had been run.
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    // The message prints the file, one blank and then the parameters, hence the two blanks before
    // "is not opened" when there are none. The newline in the address is shown as "?", which keeps
    // the warning on one line.
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "Warning: ShellExecute(), tools/record.sh  is not opened: it is a program, which is run "
                            "only with parameters",
                            "Warning: ShellExecute(), https://example.org/ --new-window is not opened: it begins with "
                            "\"-\"",
                            "Warning: ShellExecute(), -h  is not opened: it begins with \"-\"",
                            "Warning: ShellExecute(), tools/record.sh -rf is not opened: it begins with \"-\"",
                            "Warning: ShellExecute(), docs/readme.txt;touch pwned is not opened: only a program "
                            "inside the player's folder is run with parameters",
                            "Warning: ShellExecute(), /usr/bin/touch pwned is not opened: only a program inside the "
                            "player's folder is run with parameters",
                            "Warning: ShellExecute(), touch pwned is not opened: only a program inside the player's "
                            "folder is run with parameters",
                            "Warning: ShellExecute(), ../readme.txt  is not opened: it is neither an http, https or "
                            "mailto address nor a file inside the player's folder",
                            "Warning: ShellExecute(), docs/link.txt  is not opened: it is neither an http, https or "
                            "mailto address nor a file inside the player's folder",
                            "Warning: ShellExecute(), file:///etc/passwd  is not opened: it is neither an http, https "
                            "or mailto address nor a file inside the player's folder",
                            "Warning: ShellExecute(), https://example.org/?  is not opened: it holds a control "
                            "character",
                            "Warning: ShellExecute(),   is not opened: it names nothing to open",
                        }));
}

TEST_F(WorldShell, AnOpenerThatCannotBeStartedIsLoggedAndTheScriptGoesOn)
{
    // Set after SetUp has saved the real value, so no opener can be found in this test and
    // TearDown still restores the path.
    setenv("PATH", "/nonexistent", 1);
    PackWorlds({{"Worlds/w.txt", Bytes("ZelScript \"shell\"\nMainFunction \"Main\"\n")},
                {"ZelScripts/shell.zelscript", Bytes(std::string(test::ShowFunctions) + R"zs(
function Main()
{
	ShellExecute( "https://example.org/")
	Print( "| goes on")
}
)zs")}});
    // The warning comes before the script's next line, so the failure to start is known by the
    // time ShellExecute returns.
    EXPECT_EQ(RunStack({"Warning: ShellExecute"}),
              (std::vector<std::string>{
                  "Warning: ShellExecute(), couldn't open https://example.org/ : No such file or directory",
                  "| goes on",
              }));
    // A failed start is only a warning; it must not count as a script error, which would stop the
    // world.
    EXPECT_FALSE(scripts->GetError());
}

} // namespace
} // namespace velmar
