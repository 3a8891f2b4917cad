// Engine: start-up, shutdown, the settings file, the engine's variables and
// the per-frame services. See Engine.h.
#include "Foundation/Engine/Engine.h"

#include "Foundation/ConsoleVariable.h"
#include "Foundation/Engine/CodeSection.h"
#include "Foundation/Engine/EngineSettings.h"
#include "Foundation/Engine/FrameTimer.h"
#include "Foundation/Engine/WorldManager.h"
#include "Foundation/KeyNames.h"
#include "Foundation/LogFile.h"
#include "Foundation/MathUtil.h"
#include "Foundation/PCFileManager.h"
#include "Foundation/PackFileSystem.h"
#include "Foundation/QuitOnEscape.h"
#include "Foundation/ResourceManager.h"
#include "Foundation/ScriptParser.h"
#include "Foundation/StringContainer.h"
#include "Foundation/Variable.h"
#include "Foundation/VariableContainer.h"
#include "Foundation/VariableType.h"
#include "Platform/FlashManager.h"
#include "Platform/Keyboard.h"
#include "Platform/Mouse.h"
#include "Platform/PCInputManager.h"
#include "Platform/PCSoundSystem.h"
#include "Platform/PCWindowManager.h"
#include "Graphics/D3DGraphicsDevice.h"
#include "Graphics/Font.h"
#include "Graphics/Render2DManager.h"
#include "Graphics/TextRenderer.h"
#include "Graphics/RenderTargetManager.h"
#include "Script/ZelScriptSystem.h"
#include "World/BillboardContainer.h"
#include "World/Camera.h"
#include "World/CollisionGeometryContainer.h"
#include "World/CollisionManager.h"
#include "World/CollisionRegistrationManager.h"
#include "World/EntityContainer.h"
#include "World/EntityDefinitionContainer.h"
#include "World/InteractionContainer.h"
#include "World/FreeCamera.h"
#include "World/Interface/Entity2D.h"
#include "World/Interface/DialogBoxDefinitionContainer.h"
#include "World/Interface/LayoutContainer.h"
#include "World/Interface/Entity2DContainer.h"
#include "World/Interface/Sprite2DContainer.h"
#include "World/Interface/WindowList.h"
#include "World/ParticleAnimationContainer.h"
#include "World/ScriptResourceReleasers.h"
#include "World/World.h"

#include <chrono>
#include <cstdio>

namespace velmar
{

namespace
{

// Builds the engine's subsystems in dependency order, tears them down roughly in reverse, and
// serves the running section once per frame. Initialise reads the settings from the packs first,
// since the window, device and script variables take their values from them, and installs the
// engine as the section services near the end. From then on a frame calls TickFrameTime and
// UpdateServices, which refresh the input records that the free camera and the 2D entities read
// through static pointers. Shutdown clears those pointers and accepts an engine that was only
// partly built.
const char* const ConfigFileName = "config.cfg";
const char* const RunLogName = "Run.log";
const char* const DefaultFontName = "Courier New_8";

// Handed to WorldManager as its factory, so the world stack can make worlds from a name alone.
CodeSection* MakeWorld(const String& name)
{
    return new World(name);
}

// The tick count that seeds the random numbers: milliseconds of the
// monotonic clock, as the system's tick count counts from boot.
uint32_t GetTickCount()
{
    using namespace std::chrono;
    // The cast keeps the low 32 bits, so the count wraps after about 49.7 days; as a seed that
    // does no harm.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

Variable* CreateVariable(VariableContainer& globals, const char* name)
{
    return globals.Create(name, "Variable");
}

// The variable works on the memory at location, which must outlive it. The cast relies on the
// class name "ConsoleVariable" yielding that class. The result may be null, so callers that set a
// range test it first.
ConsoleVariable* CreateConsoleVariable(VariableContainer& globals, const char* name, VariableType kind,
                                       const char* description, void* location)
{
    auto* variable = static_cast<ConsoleVariable*>(globals.Create(name, "ConsoleVariable"));
    if (variable != nullptr)
    {
        variable->Bind(kind, description, location);
    }
    return variable;
}

// Stores the value once as 1 or 0; a script that writes the variable later does not change the
// setting it came from. The int and float copies below work the same way.
void CreateBoolCopy(VariableContainer& globals, const char* name, bool value)
{
    if (Variable* variable = CreateVariable(globals, name))
    {
        variable->SetInt(VariableType::Bool, value ? 1 : 0);
    }
}

void CreateIntCopy(VariableContainer& globals, const char* name, int32_t value)
{
    if (Variable* variable = CreateVariable(globals, name))
    {
        variable->SetInt(VariableType::Int, value);
    }
}

void CreateFloatCopy(VariableContainer& globals, const char* name, float value)
{
    if (Variable* variable = CreateVariable(globals, name))
    {
        variable->SetFloat(VariableType::Float, value);
    }
}

// Publishes the key's name and not its code. A code without a name gives an empty string, so the
// variable exists either way.
void CreateKeyName(VariableContainer& globals, const char* name, int32_t code)
{
    if (Variable* variable = CreateVariable(globals, name))
    {
        const char* keyName = GetKeyName(code);
        variable->SetText(VariableType::String, keyName != nullptr ? keyName : "");
    }
}

// A global float array of three elements named base + "[i]", 0 each;
// element 0 is the head holding the element list.
void CreateFloatArray3(VariableContainer& globals, const char* base)
{
    // For "startPosition" this makes startPosition[0] to startPosition[2]. Element 0 is registered
    // as its own head, then elements 1 and 2 point to it and are entered in its list.
    constexpr uint16_t Size = 3;
    Variable* head = nullptr;
    for (uint16_t i = 0; i < Size; ++i)
    {
        char name[64];
        // snprintf cuts a longer name to 63 characters instead of writing past the buffer;
        // "playerTranslation[2]" needs 20.
        std::snprintf(name, sizeof(name), "%s[%d]", base, static_cast<int>(i));
        Variable* element = CreateVariable(globals, name);
        // An element that cannot be made is skipped. If that is element 0, head stays null and the
        // others remain separate floats without an array.
        if (element == nullptr)
        {
            continue;
        }
        element->SetFloat(VariableType::Float, 0.0f);
        if (i == 0)
        {
            head = element;
            // The head takes its array size before the later passes call SetElement on it.
            head->SetArray(Size, head, 0);
        }
        else if (head != nullptr)
        {
            element->SetArray(Size, head, i);
            head->SetElement(i, element);
        }
    }
}

} // namespace

Engine::Engine(const String& line) : commandLine(line), logEnabled(!(line == NoLogFileOption))
{
    // Escape leaves the program until something says otherwise.
    SetQuitOnEscape(true);
}

// After Destroy this is a repeated Shutdown, which finds everything released already.
Engine::~Engine()
{
    Shutdown();
}

// On failure the emptied object is not deleted here; the caller follows with Destroy, as main does
// after either outcome, and that deletes the instance if one is still registered.
bool Engine::Create(const String& commandLine)
{
    Engine* engine = new Engine(commandLine);
    if (!engine->Initialise())
    {
        engine->Shutdown();
        return false;
    }
    return true;
}

void Engine::Destroy()
{
    // With no engine there is nothing to do, so Destroy may be called after a failed start or
    // twice in a row.
    Engine* engine = GetInstance();
    if (engine == nullptr)
    {
        return;
    }
    engine->Shutdown();
    delete engine;
}

// Each step may use what the earlier ones made, so the order matters. A fatal step logs or leaves
// its reason, undoes the work so far through Shutdown and returns false; a missing default font is
// the one failure that only warns.
bool Engine::Initialise()
{
    // Comes first and is released last in Shutdown, so it spans the life of the log and the packs.
    // Loose files stay allowed until the pack system is up.
    fileManager = std::make_unique<PCFileManager>();
    fileManager->SetPackEnabled(true);
    fileManager->SetPackOnly(false);

    // The object is made even when logging is off, with a null name, so the Print calls below need
    // no test.
    logFile = std::make_unique<LogFile>(logEnabled ? RunLogName : nullptr);
    logFile->Print("Engine::Initialise\r\n");

    resourceManager = std::make_unique<ResourceManager>();
    variableContainer = std::make_unique<VariableContainer>();

    packFileSystem = std::make_unique<PackFileSystem>();
    if (!packFileSystem->Initialise())
    {
        logFile->Print("Failed to initialise the PackFile system\r\n");
        Shutdown();
        return false;
    }
    // From here on "config.cfg" and every text file must come from a pack.
    fileManager->SetPackOnly(true);

    // Has to come before the window and the device, whose constructors take their sizes and the
    // full-screen choice from the settings this fills.
    if (!LoadConfigFile())
    {
        Shutdown();
        return false;
    }
    logFile->Print("LoadConfigFile\r\n");
    logFile->Print("Config file loaded\r\n");

    entityContainer = std::make_unique<EntityContainer>();
    entity2DContainer = std::make_unique<Entity2DContainer>();

    windowManager = std::make_unique<PCWindowManager>(SettingPlayerTitle, WindowManager::GetProgramInstance(),
                                                      SettingFullscreen, SettingWindowWidth, SettingWindowHeight);
    // A constructor returns no result, so the failure is asked for afterwards.
    if (!windowManager->IsWindowCreated())
    {
        logFile->Print("Error: Engine::Initialise(), couldn't create the main window\r\n");
        Shutdown();
        return false;
    }

    // Needs the native window, so the window comes first here and goes after the device in
    // Shutdown.
    graphicsDevice = std::make_unique<D3DGraphicsDevice>(windowManager->GetNativeWindow(), SettingFullscreen,
                                                         SettingDisplayWidth, SettingDisplayHeight,
                                                         SettingVsyncLock);
    if (!graphicsDevice->Initialise())
    {
        Shutdown();
        return false;
    }
    logFile->Print("GraphicsDevice created\r\n");
    billboardContainer = std::make_unique<BillboardContainer>();
    // Its default sprite needs the material and texture containers.
    spriteContainer = std::make_unique<Sprite2DContainer>();
    // The camera class keeps a pointer to this engine's member, so Shutdown must take it back
    // before the engine is gone.
    Camera::SetViewport(&cameraViewport);

    flashManager = std::make_unique<FlashManager>();
    Entity2D::InitialiseMaterial();
    frameTimer = std::make_unique<FrameTimer>();
    // The mask keeps the low 15 bits, a seed from 0 to 32767: a count of 100000 gives 1696.
    SeedRandom(GetTickCount() & 0x7FFF);

    inputManager = std::make_unique<PCInputManager>();
    if (!inputManager->Initialise())
    {
        Shutdown();
        return false;
    }
    // Takes the size from the device and not from the settings, as the two can differ in windowed
    // mode.
    inputManager->SetBackBufferSize(graphicsDevice->GetWidth(), graphicsDevice->GetHeight());
    logFile->Print("InputManager created\r\n");
    Entity2D::SetMouse(&interfaceMouse);

    textRenderer = std::make_unique<TextRenderer>();
    // This reference is given back in Shutdown, before the text renderer is destroyed.
    defaultFont = textRenderer->GetFont(String(DefaultFontName));
    if (defaultFont == nullptr)
    {
        // Start-up goes on: text simply draws nothing without it.
        logFile->Print("Warning: Engine::Initialise(), the default font %s could not be loaded\r\n",
                       DefaultFontName);
    }
    textRenderer->SetDefaultFont(defaultFont);

    soundSystem = std::make_unique<PCSoundSystem>(MaxPlayingSounds);
    if (!soundSystem->Initialise())
    {
        Shutdown();
        return false;
    }

    stringContainer = std::make_unique<StringContainer>();
    layoutContainer = std::make_unique<LayoutContainer>();
    windowList = std::make_unique<WindowList>();
    entityDefinitionContainer = std::make_unique<EntityDefinitionContainer>();
    interactionContainer = std::make_unique<InteractionContainer>();
    particleAnimationContainer = std::make_unique<ParticleAnimationContainer>();
    dialogBoxDefinitionContainer = std::make_unique<DialogBoxDefinitionContainer>();
    scriptSystem = std::make_unique<ZelScriptSystem>(&scriptLibrary);
    RegisterScriptResourceReleasers(*scriptSystem);
    // Must follow both the font and the script system, because it looks up a variable that the
    // latter makes.
    PublishDefaultFont();
    worldManager = std::make_unique<WorldManager>(&MakeWorld);
    collisionRegistrationManager = std::make_unique<CollisionRegistrationManager>();
    collisionManager = std::make_unique<CollisionManager>();
    // A section constructed before this point would get no free camera and could not run a frame,
    // so the services are installed before Create returns and main starts the world stack.
    CodeSection::SetServices(this);
    FreeCamera::SetInput(&cameraInput);
    // Dereferences the variable container and the graphics device without a test, so both must
    // exist by now.
    RegisterVariables();

    collisionGeometryContainer = std::make_unique<CollisionGeometryContainer>();
    return true;
}

// Safe to repeat at any stage: resetting an empty pointer does nothing and the other steps test
// first. A failed start runs it from Initialise, from Create, and again from Destroy and the
// destructor.
void Engine::Shutdown()
{
    collisionGeometryContainer.reset();
    collisionRegistrationManager.reset();
    collisionManager.reset();
    // Goes before the services are withdrawn, because a section destroyed with it gives its free
    // camera back through them; without services it would only forget the pointer.
    worldManager.reset();
    // The pointer is cleared only if it is still this engine's, so services installed by someone
    // else stay. The camera input, mouse and viewport below follow the same rule.
    if (CodeSection::GetServices() == this)
    {
        CodeSection::SetServices(nullptr);
    }
    if (FreeCamera::GetInput() == &cameraInput)
    {
        FreeCamera::SetInput(nullptr);
    }
    scriptSystem.reset();
    dialogBoxDefinitionContainer.reset();
    particleAnimationContainer.reset();
    interactionContainer.reset();
    entityDefinitionContainer.reset();
    windowList.reset();
    // While the fonts its layouts hold are still there.
    layoutContainer.reset();
    flashManager.reset();
    stringContainer.reset();
    // This manager and the vertex animation manager are members held by value, so they are emptied
    // here instead of being reset.
    videoManager.ReleaseAll();
    // Before the graphics device: each playing buffer holds a reference.
    vertexAnimationManager.ReleaseAll();
    soundSystem.reset();
    // The renderer first forgets the default font, then the engine returns its reference, and only
    // then does the renderer go. It is null when start-up failed before the fonts.
    if (textRenderer != nullptr)
    {
        textRenderer->SetDefaultFont(nullptr);
        if (defaultFont != nullptr)
        {
            textRenderer->Release(defaultFont);
        }
    }
    defaultFont = nullptr;
    textRenderer.reset();
    if (Entity2D::GetMouse() == &interfaceMouse)
    {
        Entity2D::SetMouse(nullptr);
    }
    inputManager.reset();
    // The shared 2D material is given back while the graphics device still exists.
    Entity2D::ReleaseMaterial();
    if (Camera::GetViewport() == &cameraViewport)
    {
        Camera::SetViewport(nullptr);
    }
    spriteContainer.reset();
    billboardContainer.reset();
    graphicsDevice.reset();
    windowManager.reset();
    frameTimer.reset();
    entity2DContainer.reset();
    entityContainer.reset();
    // Bound variables point into this engine's fields, so their container must go before the
    // object itself does.
    variableContainer.reset();
    packFileSystem.reset();
    resourceManager.reset();
    if (logFile != nullptr)
    {
        // Written once even though Shutdown runs several times, since the log is gone afterwards.
        logFile->Print("Engine shutdown\r\n");
        logFile.reset();
    }
    fileManager.reset();
}

// Parses the file into a tree, whose statements then fill the Setting values. A missing file is
// fatal; at this point only packs are searched for it.
bool Engine::LoadConfigFile()
{
    ScriptParser parser;
    if (!parser.Load(ConfigFileName))
    {
        LogLine("Couldn't find Config.cfg\r\n");
        return false;
    }
    ApplyConfigStatements(parser.GetRoot());

    // These four get their own fields for the console variables to bind to, so changing one at run
    // time leaves the setting as loaded.
    showEntityNames = SettingShowEntityNames;
    showFPS = SettingShowFPS;
    zelscriptDebug = SettingZelscriptDebug;
    ingameMenu = SettingIngameMenu;
    return true;
}

// Publishes values in two ways: the Create...Copy helpers take a snapshot that scripts can change
// without effect on the engine, while bound variables share storage with an engine field, a
// setting or a section flag.
void Engine::RegisterVariables()
{
    VariableContainer& globals = *variableContainer;

    CreateBoolCopy(globals, "fullscreen", SettingFullscreen);
    CreateIntCopy(globals, "windowWidth", SettingWindowWidth);
    CreateIntCopy(globals, "windowHeight", SettingWindowHeight);
    // Copies of the device's real back-buffer size, which windowed mode
    // takes from the window, not the settings: a script that writes them
    // must not change the size the 2D batcher scales by.
    CreateIntCopy(globals, "displayWidth", graphicsDevice->GetWidth());
    CreateIntCopy(globals, "displayHeight", graphicsDevice->GetHeight());
    CreateBoolCopy(globals, "vsyncLock", SettingVsyncLock);
    if (Variable* world = CreateVariable(globals, "world"))
    {
        world->SetString(VariableType::String, SettingWorld);
    }

    CreateConsoleVariable(globals, "showEntityNames", VariableType::Bool, "Show the renderable entity names",
                          &showEntityNames);
    CreateConsoleVariable(globals, "showFPS", VariableType::Bool, "Show the frames per second count", &showFPS);
    if (ConsoleVariable* debug = CreateConsoleVariable(globals, "zelscriptDebug", VariableType::Int,
                                                       "Enable ZelScript debug", &zelscriptDebug))
    {
        // The range must be set after binding, because Bind installs the default one. A typed set
        // of 5 then becomes 1 and -3 becomes 0.
        debug->SetIntRange(0, 1);
    }
    if (ConsoleVariable* menu =
            CreateConsoleVariable(globals, "ingameMenu", VariableType::Int, "Enable ingame menu", &ingameMenu))
    {
        menu->SetIntRange(0, 1);
    }
    RenderTargetManager::RegisterVariables();

    InputManager::RegisterVariables();
    // Bound to the setting itself, which FillFrameInput copies every frame, so a new speed takes
    // effect with the next frame's input.
    if (ConsoleVariable* speed = CreateConsoleVariable(globals, "freeCameraMoveSpeed", VariableType::Float,
                                                       "FreeCamera movement speed", &SettingFreeCameraMoveSpeed))
    {
        // Only stores the limits: a speed from the settings file is not corrected here, but a
        // later typed set of 0.05 becomes 0.1.
        speed->SetFloatRange(0.1f, 10000.0f);
    }
    if (ConsoleVariable* turn = CreateConsoleVariable(globals, "freeCameraTurnSpeed", VariableType::Float,
                                                      "FreeCamera turning speed", &SettingFreeCameraTurnSpeed))
    {
        // The lower limit stays above zero, so a typed set of 0 becomes 0.0001 and the camera can
        // still turn.
        turn->SetFloatRange(0.0001f, 0.1f);
    }
    CreateConsoleVariable(globals, "invertMouse", VariableType::Bool, "Invert the mouse controls",
                          &SettingInvertMouse);
    CreateKeyName(globals, "keyFreeCameraForward", SettingKeyFreeCameraForward);
    CreateKeyName(globals, "keyFreeCameraBackward", SettingKeyFreeCameraBackward);
    CreateKeyName(globals, "keyFreeCameraStrafeLeft", SettingKeyFreeCameraStrafeLeft);
    CreateKeyName(globals, "keyFreeCameraStrafeRight", SettingKeyFreeCameraStrafeRight);
    CreateKeyName(globals, "keyFreeCameraUp", SettingKeyFreeCameraUp);
    CreateKeyName(globals, "keyFreeCameraDown", SettingKeyFreeCameraDown);

    // Creates freeCameraEntityID, which the section constructor looks up, so it must run before
    // the first world is made.
    CodeSection::RegisterVariables(globals);

    CreateKeyName(globals, "keyReloadWorld", SettingKeyReloadWorld);
    CreateFloatArray3(globals, "startPosition");
    CreateFloatCopy(globals, "startAngle", 0.0f);
    Interaction::RegisterScriptVariables();
    CreateFloatArray3(globals, "playerTranslation");
    CreateFloatCopy(globals, "playerRotation", 0.0f);
    for (const char* name :
         {"playerEntity", "playerInIdleState", "playerInInteractionState", "playerInPlaceState", "playerFootstep"})
    {
        CreateIntCopy(globals, name, 0);
    }
    if (Variable* render = CreateVariable(globals, "renderWorld"))
    {
        // Shares storage with the sections' static flag, so a script's write is seen without any
        // copying.
        render->Bind(&CodeSection::RenderWorldFlag());
    }
}

// Without a timer the last measured time stays in place.
void Engine::UpdateFrameTime()
{
    if (frameTimer != nullptr)
    {
        frameTime = frameTimer->Tick();
    }
}

// Returns the time as measured; the limit of 0.25 seconds is applied by CodeSection::FrameStep.
float Engine::TickFrameTime()
{
    UpdateFrameTime();
    return frameTime;
}

// Runs the services in a fixed order: window messages before input, and input before the frame
// records are filled from it. A closed window returns at once and skips the rest, as no further
// frame follows.
bool Engine::UpdateServices(float dt)
{
    videoManager.Update(dt);
    vertexAnimationManager.Update(dt);
    if (windowManager != nullptr && windowManager->PumpMessages())
    {
        // Whatever a world asked for, the program ends with its window.
        WorldManager::RequestQuit();
        return true;
    }
    if (inputManager != nullptr)
    {
        inputManager->Update(dt);
    }
    if (soundSystem != nullptr)
    {
        soundSystem->Update();
    }
    if (flashManager != nullptr)
    {
        flashManager->Update();
    }
    // Must follow the input manager's update, or the camera and the interface would act on the
    // previous frame's keys and mouse.
    FillFrameInput();

    const Keyboard* keyboard = inputManager != nullptr ? inputManager->GetKeyboard() : nullptr;
    // Unlike a closed window, Escape only reports a stop and requests no quit here. The velmar::
    // prefix selects the free function over the member of the same name.
    return keyboard != nullptr && keyboard->WasKeyPressed(KeyCode::Escape) && velmar::GetQuitOnEscape();
}

// Copies settings and device state into the two records that FreeCamera and Entity2D hold pointers
// to. The records are members, so a part whose device is missing keeps its earlier values.
void Engine::FillFrameInput()
{
    cameraInput.moveSpeed = SettingFreeCameraMoveSpeed;
    cameraInput.turnSpeed = SettingFreeCameraTurnSpeed;
    cameraInput.invertMouse = SettingInvertMouse;

    const Keyboard* keyboard = inputManager != nullptr ? inputManager->GetKeyboard() : nullptr;
    const Mouse* mouse = inputManager != nullptr ? inputManager->GetMouse() : nullptr;
    if (keyboard != nullptr)
    {
        cameraInput.forward = keyboard->IsKeyDown(SettingKeyFreeCameraForward);
        cameraInput.backward = keyboard->IsKeyDown(SettingKeyFreeCameraBackward);
        cameraInput.strafeLeft = keyboard->IsKeyDown(SettingKeyFreeCameraStrafeLeft);
        cameraInput.strafeRight = keyboard->IsKeyDown(SettingKeyFreeCameraStrafeRight);
        cameraInput.up = keyboard->IsKeyDown(SettingKeyFreeCameraUp);
        cameraInput.down = keyboard->IsKeyDown(SettingKeyFreeCameraDown);
        cameraInput.control = keyboard->control;
        cameraInput.shift = keyboard->shift;
    }
    if (mouse != nullptr)
    {
        // The camera takes the mouse's relative movement, while the interface takes its position;
        // the third movement value is the wheel.
        cameraInput.mouseX = mouse->movement[0];
        cameraInput.mouseY = mouse->movement[1];
        interfaceMouse.x = static_cast<float>(mouse->position[0]);
        interfaceMouse.y = static_cast<float>(mouse->position[1]);
        interfaceMouse.leftHeld = mouse->IsButtonDown(0);
        interfaceMouse.leftPressed = mouse->WasButtonPressed(0);
        interfaceMouse.wheel = mouse->movement[2];
    }
    // Hands the interface the batcher's current scale together with the mouse position; without a
    // batcher the former scale stays.
    if (const Render2DManager* batcher = Render2DManager::GetInstance())
    {
        interfaceMouse.scaleX = batcher->GetScaleX();
        interfaceMouse.scaleY = batcher->GetScaleY();
    }
}

// The section constructor calls this with a delay of 0.25 and an interval of 0.03. Without a
// keyboard the request is dropped.
void Engine::SetKeyRepeat(bool on, float delay, float interval)
{
    Keyboard* keyboard = inputManager != nullptr ? inputManager->GetKeyboard() : nullptr;
    if (keyboard != nullptr)
    {
        keyboard->SetRepeat(on);
        keyboard->SetRepeatDelay(delay);
        keyboard->SetRepeatInterval(interval);
    }
}

Entity* Engine::CreateFreeCamera(int32_t& handle)
{
    // Zeroed first, so each failing path returns null together with handle 0.
    handle = 0;
    EntityContainer* entities = EntityContainer::GetInstance();
    if (entities == nullptr)
    {
        return nullptr;
    }
    // The suffix keeps names apart, since a suspended section keeps its own default camera while
    // another runs.
    const String name = String("_DefaultFreeCamera") + entities->GetUniqueSuffix();
    Entity* camera = entities->Create(name, "FreeCamera");
    if (camera != nullptr)
    {
        handle = camera->GetHandle();
    }
    return camera;
}

// Gives back one reference through Release instead of deleting the entity.
void Engine::ReleaseFreeCamera(Entity* camera)
{
    if (camera != nullptr)
    {
        camera->Release();
    }
}

void Engine::SetCurrentCamera(Entity* camera)
{
    // Only a camera can be drawn through; any other entity leaves none.
    if (RenderTargetManager* targets = RenderTargetManager::GetInstance())
    {
        // The cast also turns a null argument into null, which is how a section's destructor
        // clears the current camera.
        targets->SetCamera(dynamic_cast<Camera*>(camera));
    }
}

void Engine::UpdateFreeCamera(Entity* camera, float dt)
{
    // A free camera flies only while the frame is drawn through it.
    RenderTargetManager* targets = RenderTargetManager::GetInstance();
    auto* freeCamera = dynamic_cast<FreeCamera*>(camera);
    // The null test on freeCamera is needed besides the comparison: with no current camera, two
    // null pointers would compare equal and Update would be called on null.
    if (targets == nullptr || freeCamera == nullptr || targets->GetCamera() != freeCamera)
    {
        return;
    }
    freeCamera->Update(dt);
}

void Engine::PublishDefaultFont()
{
    // The script constant debugFontID names the default font; it is made
    // with the script system, after the font, and holds 0 until now.
    VariableContainer* globals = variableContainer.get();
    Variable* variable = globals != nullptr ? globals->Get("debugFontID") : nullptr;
    if (variable == nullptr)
    {
        return;
    }
    // Remembers the flag so that the variable ends as constant, or not, as it was found.
    const bool wasConstant = variable->IsConstant();
    variable->SetConstant(false);
    // A font that failed to load is published as 0.
    variable->SetInt(VariableType::Int, defaultFont != nullptr ? defaultFont->GetHandle() : 0);
    variable->SetConstant(wasConstant);
}

bool Engine::GetQuitOnEscape() const
{
    // The qualified name reaches the free function; without it the member would call itself
    // without end.
    return velmar::GetQuitOnEscape();
}

} // namespace velmar
