// Engine: the one application object, the composition root.
//
// Create constructs the engine and initialises it: every manager and
// container of the program is made here, in one fixed order, and stored in
// the engine, which owns it; Shutdown destroys them in a fixed order close to
// the reverse, clearing each pointer as its object goes, so a second
// Shutdown does nothing. A failed start-up logs why, has already shut down
// everything made so far, and leaves the program to end with exit code 1.
//
// Between Initialise and Shutdown the world stack (WorldManager::Run) runs
// the frame loop; the engine is its CodeSectionServices: it ticks the frame
// timer, runs the per-frame services (video textures, vertex animations,
// window messages, input, sound, Flash) and reports a stop when the window
// is closed (which also ends the program, whatever a world asked for) or
// Escape is pressed while quit-on-Escape is on. After the input update it
// hands the frame's keys and mouse to the free camera and the 2D interface.
//
// The command line turns the run log off only when the whole text is exactly
// "--no_log_file"; then nothing is written anywhere.
//
// One instance (Singleton), set by the constructor, cleared by the
// destructor; not copied.
//
//     if (!Engine::Create(commandLine)) { Engine::Destroy(); return 1; }
//     WorldManager::GetInstance()->Run();
//     Engine::Destroy();
#pragma once

#include "Foundation/Engine/CodeSectionServices.h"
#include "Foundation/Singleton.h"
#include "Foundation/String.h"
#include "Graphics/VertexAnimationManager.h"
#include "Graphics/VideoManager.h"
#include "ScriptLibrary/ScriptLibraryBindings.h"
#include "World/FreeCameraInput.h"
#include "World/Interface/Entity2DMouse.h"
#include "World/RenderTargetViewport.h"

#include <cstdint>
#include <memory>

namespace velmar
{

class BillboardContainer;
class DialogBoxDefinitionContainer;
class LayoutContainer;
class Sprite2DContainer;
class WindowList;
class CollisionGeometryContainer;
class CollisionManager;
class CollisionRegistrationManager;
class D3DGraphicsDevice;
class Entity2DContainer;
class EntityContainer;
class EntityDefinitionContainer;
class InteractionContainer;
class ParticleAnimationContainer;
class FlashManager;
class Font;
class FrameTimer;
class LogFile;
class PackFileSystem;
class PCFileManager;
class PCInputManager;
class PCSoundSystem;
class PCWindowManager;
class ResourceManager;
class StringContainer;
class TextRenderer;
class VariableContainer;
class WorldManager;
class ZelScriptSystem;

class Engine final : public Singleton<Engine>, public CodeSectionServices
{
public:
    // The command line that turns the run log off.
    static constexpr const char* NoLogFileOption = "--no_log_file";
    // The most sounds that play at once.
    static constexpr int MaxPlayingSounds = 64;

    explicit Engine(const String& commandLine);
    ~Engine();

    // Constructs the engine and initialises it; false after a failed
    // start-up (the engine then stays allocated and shut down; Destroy
    // frees it).
    static bool Create(const String& commandLine);
    // Shutdown and delete, when the engine exists.
    static void Destroy();

    bool Initialise();
    void Shutdown();
    // Reads "config.cfg" into the settings; false when it cannot be read.
    bool LoadConfigFile();
    // The engine's global variables, in their order.
    void RegisterVariables();

    // The engine's frame time := the frame timer's tick.
    void UpdateFrameTime();

    // CodeSectionServices.
    float TickFrameTime() override;
    bool UpdateServices(float dt) override;
    void SetKeyRepeat(bool on, float delay, float interval) override;
    Entity* CreateFreeCamera(int32_t& handle) override;
    void ReleaseFreeCamera(Entity* camera) override;
    void SetCurrentCamera(Entity* camera) override;
    void UpdateFreeCamera(Entity* camera, float dt) override;

    const String& GetCommandLine() const { return commandLine; }
    bool IsLogEnabled() const { return logEnabled; }
    float GetFrameTime() const { return frameTime; }
    bool GetShowFPS() const { return showFPS; }
    bool GetShowEntityNames() const { return showEntityNames; }
    int32_t GetZelscriptDebug() const { return zelscriptDebug; }
    int32_t GetIngameMenu() const { return ingameMenu; }
    // "Courier New_8", or null when it could not be loaded.
    Font* GetDefaultFont() const { return defaultFont; }
    bool GetQuitOnEscape() const;

private:
    String commandLine;
    bool logEnabled;

    // The objects Initialise makes, null until made and again once destroyed.
    std::unique_ptr<LogFile> logFile;
    std::unique_ptr<PCWindowManager> windowManager;
    std::unique_ptr<D3DGraphicsDevice> graphicsDevice;
    // Beside the graphics device, whose materials the billboards hold.
    std::unique_ptr<BillboardContainer> billboardContainer;
    std::unique_ptr<Sprite2DContainer> spriteContainer;
    std::unique_ptr<PCFileManager> fileManager;
    std::unique_ptr<PackFileSystem> packFileSystem;
    std::unique_ptr<PCInputManager> inputManager;
    std::unique_ptr<TextRenderer> textRenderer;
    // One reference, given back to the text renderer at shutdown.
    Font* defaultFont = nullptr;
    // Lives with the engine; its videos go at shutdown before the graphics
    // device and the sound system they draw and play through.
    VideoManager videoManager;
    // Lives with the engine; its levels follow the worlds.
    VertexAnimationManager vertexAnimationManager;
    std::unique_ptr<PCSoundSystem> soundSystem;
    std::unique_ptr<WorldManager> worldManager;
    std::unique_ptr<CollisionRegistrationManager> collisionRegistrationManager;
    std::unique_ptr<CollisionManager> collisionManager;
    std::unique_ptr<ResourceManager> resourceManager;
    std::unique_ptr<EntityContainer> entityContainer;
    std::unique_ptr<Entity2DContainer> entity2DContainer;
    std::unique_ptr<VariableContainer> variableContainer;
    std::unique_ptr<ZelScriptSystem> scriptSystem;
    std::unique_ptr<CollisionGeometryContainer> collisionGeometryContainer;
    std::unique_ptr<StringContainer> stringContainer;
    std::unique_ptr<LayoutContainer> layoutContainer;
    // The open windows; their references go back to the 2D entity container.
    std::unique_ptr<WindowList> windowList;
    std::unique_ptr<EntityDefinitionContainer> entityDefinitionContainer;
    std::unique_ptr<InteractionContainer> interactionContainer;
    std::unique_ptr<ParticleAnimationContainer> particleAnimationContainer;
    std::unique_ptr<DialogBoxDefinitionContainer> dialogBoxDefinitionContainer;

    std::unique_ptr<FrameTimer> frameTimer;
    float frameTime = 1.0f / 60.0f;
    bool showFPS = false;
    bool showEntityNames = false;
    int32_t zelscriptDebug = 0;
    int32_t ingameMenu = 1;
    std::unique_ptr<FlashManager> flashManager;

    // The natives and built-in variables that the script system registers;
    // it must outlive the script system.
    ScriptLibraryBindings scriptLibrary;
    // What the free camera and the 2D interface read of this frame's input,
    // filled by UpdateServices after the input update.
    FreeCameraInput cameraInput;
    Entity2DMouse interfaceMouse;
    // The screen the cameras project onto, installed while the graphics
    // device lives.
    RenderTargetViewport cameraViewport;

    void FillFrameInput();
    // Writes the default font's handle into the constant debugFontID.
    void PublishDefaultFont();
};

} // namespace velmar
