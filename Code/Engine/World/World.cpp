// World: creation, the world file, the frame and the release. See World.h.
#include "World/World.h"

#include "Foundation/Engine/CodeSectionServices.h"
#include "Foundation/Engine/WorldManager.h"
#include "Foundation/FileManager.h"
#include "Foundation/LogFile.h"
#include "Foundation/ScriptNode.h"
#include "Foundation/ScriptParser.h"
#include "Foundation/StringContainer.h"
#include "Foundation/Variable.h"
#include "Foundation/VariableContainer.h"
#include "Foundation/VariableType.h"
#include "Foundation/Matrix3.h"
#include "Graphics/FontContainer.h"
#include "Graphics/GraphicsDevice.h"
#include "Graphics/IOutput.h"
#include "Graphics/ModelContainer.h"
#include "Graphics/RayQuery.h"
#include "Graphics/SkinMeshAnimationContainer.h"
#include "Graphics/TextureContainer.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/MaterialFile.h"
#include "Graphics/Render2DManager.h"
#include "Graphics/RenderQueue.h"
#include "Graphics/RenderStateManager.h"
#include "Graphics/RenderTarget.h"
#include "Graphics/RenderTargetContainer.h"
#include "Graphics/RenderTargetManager.h"
#include "Graphics/TextRenderer.h"
#include "Graphics/VertexAnimationManager.h"
#include "Graphics/VideoManager.h"
#include "Platform/FlashManager.h"
#include "Platform/SoundContainer.h"
#include "Platform/SoundSystem.h"
#include "Script/ZelScriptFunctionContainer.h"
#include "Script/ZelScriptProcessorContainer.h"
#include "Script/ZelScriptSystem.h"
#include "Script/ZelScriptWorldLoader.h"
#include "World/BillboardContainer.h"
#include "World/Camera.h"
#include "World/CollisionManager.h"
#include "World/FSM.h"
#include "World/FSMState.h"
#include "World/CollisionGeometryContainer.h"
#include "World/CollisionRegistrationManager.h"
#include "World/Entity.h"
#include "World/EntityContainer.h"
#include "World/EntityDefinitionContainer.h"
#include "World/ParticleAnimationContainer.h"
#include "World/ParticleSystem.h"
#include "World/Interface/Entity2D.h"
#include "World/Interface/DialogBoxDefinitionContainer.h"
#include "World/Interface/Entity2DContainer.h"
#include "World/Interface/LayoutContainer.h"
#include "World/Interface/Sprite2DContainer.h"
#include "World/Interface/WindowList.h"
#include "World/Interaction.h"
#include "World/InteractionContainer.h"
#include "World/NodeKinds.h"
#include "World/IntersectionResult.h"
#include "World/SceneGraph.h"
#include "World/TextEntryLine.h"

#include <algorithm>
#include <exception>

namespace velmar
{

namespace
{

// Passed to LogLine as an argument for "%s", not as the format itself, and carries its own line
// end.
const char* const Separator = "<---------------------------------------------------------------->\r\n";
// Both the type name handed to the entity container for the 3D root and the text shown when that
// root is missing.
const char* const RootType = "SceneGraph";
const char* const Root2DType = "Entity2D";
const char* const IngameMenuName = "IngameMenu";
// The text entry's length limit at construction; SetTextEntryLimit can change it later.
constexpr uint32_t TextEntryMaximum = 64;

// Token 1 when it is a quoted string, else empty.
String NameOf(const ScriptNode& line)
{
    // A missing name, an unquoted word and an empty pair of quotes all come out as an empty
    // string, so the statement handlers need just one check for the three cases.
    return line.IsString(1) ? line.GetString(1) : String();
}

// Accepts a name that can stand for a file: "Town/Square" passes, while "Town/" is refused because
// it ends at a folder. The empty test has to come first, as Length() - 1 has no character to point
// at in an empty string.
bool IsLegalFileName(const String& fileName)
{
    return !fileName.IsEmpty() && fileName[fileName.Length() - 1] != '/';
}

// Linear search ignoring case, so "Town" and "town" count as the same file and the second of them
// is reported as a duplicate.
bool ContainsNoCase(const std::vector<String>& list, const String& text)
{
    for (const String& entry : list)
    {
        if (entry.CompareNoCase(text.GetText()) == 0)
        {
            return true;
        }
    }
    return false;
}

// Sets a script global that scripts may see as constant. When the container or the variable does
// not exist the value is dropped without a log line, so a caller cannot tell that nothing was
// written.
void WriteConstant(const char* variableName, int32_t value)
{
    VariableContainer* globals = VariableContainer::GetInstance();
    Variable* variable = globals != nullptr ? globals->Get(variableName) : nullptr;
    if (variable == nullptr)
    {
        return;
    }
    // The flag is lifted just for the write and then put back as it was found, so a variable that
    // was not constant does not become one here.
    const bool wasConstant = variable->IsConstant();
    variable->SetConstant(false);
    variable->SetInt(VariableType::Int, value);
    variable->SetConstant(wasConstant);
}

// One call shape for all the resource containers; a container that has no instance is skipped, so
// the group can be switched even when some of them do not exist.
template <class Container>
void SetGroupOf(const String& group)
{
    if (Container* container = Container::GetInstance())
    {
        container->SetGroup(group);
    }
}

// The counterpart of SetGroupOf for a full release, with the same tolerance of a missing
// container.
template <class Container>
void ReleaseGroupOf(const String& group)
{
    if (Container* container = Container::GetInstance())
    {
        container->ReleaseGroup(group);
    }
}

} // namespace

// In the order the world-file reader tries them.
const World::Statement World::Statements[] = {
    {"SceneGraph", &World::LoadSceneGraphLine},
    {"SceneGraph2D", &World::LoadSceneGraph2DLine},
    {"ZelScript", &World::LoadZelScriptLine},
    {"MainFunction", &World::LoadMainFunctionLine},
    {"StringBank", &World::LoadStringBankLine},
    {"Layout", &World::LoadLayoutLine},
    {"Definition", &World::LoadDefinitionLine},
    {"Interaction", &World::LoadInteractionLine},
    {"ParticleAnimation", &World::LoadParticleAnimationLine},
    {"Gravity", &World::LoadGravityLine},
    {"VertexAnimation", &World::LoadVertexAnimationLine},
};

// The text entry is made here and exists from then on. Update and SetTextEntryLimit use it without
// a null check, so it must not be reset while the world lives.
World::World(const String& worldName)
    : name(worldName), textEntry(std::make_unique<TextEntryLine>(TextEntryMaximum, nullptr))
{
    // The frame loop switched key repeat on; worlds run without it, keeping
    // the loop's times for whoever switches it on again.
    if (CodeSectionServices* services = GetServices())
    {
        services->SetKeyRepeat(false, KeyRepeatDelay, KeyRepeatInterval);
    }
}

World::~World() = default;

// Returns true on every path. A failure is reported by raising the script error flag instead,
// which leaves the world in place: Update then stops most of its work and Render draws the error
// text. Code that needs to know whether creation worked must look at that flag, not at the result.
bool World::Create()
{
    LogLine("%s", Separator);
    LogLine("%sreating world %s\r\n", GetResumed() ? "Rec" : "C", name.GetText());

    // Comes before the roots and every load, so that what they create is filed under the world's
    // name; Release later frees by that same name.
    SetResourceGroup(name);
    // A resumed world still has its roots, because a release without unload leaves the pointers
    // and the group alone. Creating them again would ask for a second pair under the same names.
    if (!GetResumed())
    {
        CreateRoots();
    }
    // Done on resuming too: another world created in the meantime has written its own root handles
    // into the same two variables.
    PublishRoots();
    if (CodeSectionServices* services = GetServices())
    {
        services->SetCurrentCamera(GetFreeCamera());
    }
    // Everything below is for the first creation only; a resumed world keeps its loaded files, its
    // scripts and its particle system.
    if (GetResumed())
    {
        return true;
    }
    // Made before the world file is read, so it exists even when one of the loads below fails.
    particleSystem = std::make_unique<ParticleSystem>(ParticleCapacity);

    // The order matters: Load fills the list of script files that LoadZelScripts compiles. If Load
    // fails, the scripts are not compiled at all.
    if (!Load() || !LoadZelScripts())
    {
        SetError();
        // Only a failure in the world file or the scripts changes the clear colour; the later
        // failures raise the error flag and leave the colour as it is.
        clearColour = ErrorClearColour;
        return true;
    }

    ZelScriptFunctionContainer* functions = ZelScriptFunctionContainer::GetInstance();
    // Can be asked only after the scripts have been compiled, since the world file gives the
    // function merely as a name.
    if (functions == nullptr || !functions->Exists(mainFunction))
    {
        LogLine("Error: World::Create(), the MainFunction %s does not exist\r\n", mainFunction.GetText());
        SetError();
        return true;
    }

    // The scene graphs are read into the roots, and the main function runs
    // on the 3D root.
    if (root == nullptr)
    {
        LogLine("Error: World::Create(), the world %s has no root entity of type %s\r\n", name.GetText(),
                RootType);
        SetError();
        return true;
    }
    // The 2D scene graphs first, then the 3D ones.
    if (root2D == nullptr && !sceneGraph2DFiles.empty())
    {
        LogLine("Error: World::Create(), the world %s has no root entity of type %s\r\n", name.GetText(),
                Root2DType);
        SetError();
        return true;
    }
    // Each step runs only if the one before it succeeded, so the first failure leaves the
    // remaining files unread.
    if (!LoadSceneGraphs2D() || !LoadSceneGraphs() || !LoadParticleAnimations())
    {
        SetError();
        return true;
    }
    // Comes last, so that whatever the initialisation starts finds both scene graphs and the
    // particle animations already loaded.
    root->SetFunction(mainFunction);
    root->Initialise();

    LogLine("World created\r\n");
    LogLine("%s", Separator);
    return true;
}

// Creates the two roots under names derived from the world's: a world "Hub" gets "_World_Hub" and
// "_World2D_Hub". A failure is only logged here and leaves the pointer null. Create checks the
// pointers later, once the world file is known, because a missing 2D root matters only if 2D scene
// graphs are listed.
void World::CreateRoots()
{
    if (EntityContainer* entities = EntityContainer::GetInstance())
    {
        const String rootName = String("_World_") + name;
        root = entities->Create(rootName, RootType);
        if (root == nullptr)
        {
            LogLine("Error: World::Create(), couldn't create the root %s of type %s\r\n", rootName.GetText(),
                    RootType);
        }
    }
    if (Entity2DContainer* entities2D = Entity2DContainer::GetInstance())
    {
        const String rootName = String("_World2D_") + name;
        root2D = entities2D->Create(rootName, Root2DType);
        if (root2D != nullptr)
        {
            root2D->SetRenderIndividual(false);
        }
        else
        {
            LogLine("Error: World::Create(), couldn't create the root %s of type %s\r\n", rootName.GetText(),
                    Root2DType);
        }
    }
}

// Gives scripts the handles of the two roots; a root that could not be created is published as 0.
void World::PublishRoots()
{
    WriteConstant("worldEntityID", root != nullptr ? root->GetHandle() : 0);
    WriteConstant("world2DEntityID", root2D != nullptr ? root2D->GetHandle() : 0);
}

// Raises the same flag that GetScriptError reads, so a failure of the world and an error in a
// script have the same effect on the frame.
void World::SetError()
{
    if (ZelScriptSystem* scripts = ZelScriptSystem::GetInstance())
    {
        scripts->SetError(true);
    }
}

// Without a script system there is no flag to read and the answer is false; SetError likewise does
// nothing then.
bool World::GetScriptError()
{
    ZelScriptSystem* scripts = ZelScriptSystem::GetInstance();
    return scripts != nullptr && scripts->GetError();
}

// Switches every container the world uses to one group: Create passes the world's name, Release
// passes an empty one at its end. The list must match the one in Release. A container added only
// here would keep the world's resources after an unload.
void World::SetResourceGroup(const String& group)
{
    SetGroupOf<ParticleAnimationContainer>(group);
    SetGroupOf<LayoutContainer>(group);
    SetGroupOf<InteractionContainer>(group);
    SetGroupOf<StringContainer>(group);
    SetGroupOf<VariableContainer>(group);
    SetGroupOf<ZelScriptFunctionContainer>(group);
    SetGroupOf<EntityContainer>(group);
    SetGroupOf<EntityDefinitionContainer>(group);
    SetGroupOf<Entity2DContainer>(group);
    SetGroupOf<Sprite2DContainer>(group);
    SetGroupOf<DialogBoxDefinitionContainer>(group);
    SetGroupOf<BillboardContainer>(group);
    SetGroupOf<FontContainer>(group);
    SetGroupOf<ModelContainer>(group);
    SetGroupOf<MaterialContainer>(group);
    SetGroupOf<TextureContainer>(group);
    SetGroupOf<SkinMeshAnimationContainer>(group);
    SetGroupOf<CollisionGeometryContainer>(group);
    SetGroupOf<SoundContainer>(group);
    SetGroupOf<ZelScriptProcessorContainer>(group);

    // Once per world: a world suspended and resumed keeps the level it has.
    if (!group.IsEmpty() && !levelsPushed)
    {
        if (VideoManager* videos = VideoManager::GetInstance())
        {
            videos->PushHeap();
        }
        if (VertexAnimationManager* animations = VertexAnimationManager::GetInstance())
        {
            animations->PushHeap();
        }
        if (CollisionRegistrationManager* registrations = CollisionRegistrationManager::GetInstance())
        {
            registrations->PushLevel();
        }
        levelsPushed = true;
    }
}

// Reads the world file statement by statement and stops at the first one that is unknown or fails.
// String banks, layouts, definitions, interactions and vertex animations are loaded as their line
// is read, so their order in the file is their load order. Scene graphs, scripts and particle
// animations are only collected in lists, which Create works through afterwards.
bool World::Load()
{
    LogLine("Loading world file %s\r\n", name.GetText());
    const String path = String("Worlds/") + name + ".txt";
    ScriptParser parser;
    if (!parser.Load(path.GetText()))
    {
        LogLine("Error: World::Load(), couldn't load %s\r\n", path.GetText());
        LogLine("Error: %s", parser.GetErrorText().GetText());
        return false;
    }

    // Only the top-level lines are visited. A file without any leaves the script list empty and is
    // turned down by the check after the loop.
    for (const ScriptNode* line = parser.GetRoot(); line != nullptr; line = line->GetNextSibling())
    {
        if (line->IsComment(0))
        {
            continue;
        }
        const Statement* statement = nullptr;
        // The first keyword that matches decides, so the order of the table counts.
        for (const Statement& candidate : Statements)
        {
            if (line->IsKeyword(0, candidate.keyword))
            {
                statement = &candidate;
                break;
            }
        }
        if (statement == nullptr)
        {
            LogLine("World::Load(), illegal command on line %d\r\n", line->GetLine() + 1);
            return false;
        }
        // What was already loaded by earlier lines stays loaded when a later one fails; it belongs
        // to the world's group and goes when that is released.
        if (!(this->*statement->handler)(*line))
        {
            return false;
        }
    }

    LogLine("Parsed world file %s\r\n", name.GetText());
    // Counts the statements collected, not scripts compiled: the files themselves have not been
    // opened yet.
    if (scriptFiles.empty())
    {
        LogLine("Error: World::Load(), no zelscript files specified in world file %s\r\n", name.GetText());
        return false;
    }
    return true;
}

// Runs from Create after the scene graphs. A missing container is an error only if the world file
// listed at least one animation, because the test sits inside the loop.
bool World::LoadParticleAnimations()
{
    ParticleAnimationContainer* animations = ParticleAnimationContainer::GetInstance();
    for (const String& file : particleAnimationFiles)
    {
        if (animations == nullptr)
        {
            LogLine("Error: World::Create(), no particle animation container to load %s\r\n", file.GetText());
            return false;
        }
        if (!animations->Load(file))
        {
            return false;
        }
    }
    return true;
}

bool World::LoadZelScripts()
{
    // Included files are appended to the world's own list, so a later
    // reload of the same world compiles the same files in the same order.
    return ZelScriptWorldLoader::Load(scriptFiles);
}

// Checks and remembers the name; the file itself is not opened here, so a name that does not exist
// is noticed only when Create loads the scene graphs.
bool World::LoadSceneGraphLine(const ScriptNode& line)
{
    const String file = NameOf(line);
    if (!IsLegalFileName(file))
    {
        LogLine("Error: World::Load(), illegal SceneGraph filename\r\n");
        return false;
    }
    if (ContainsNoCase(sceneGraphFiles, file))
    {
        LogLine("Error: World::Load(), duplicate SceneGraph file %s\r\n", file.GetText());
        return false;
    }
    sceneGraphFiles.push_back(file);
    return true;
}

// The same rules as for the 3D scene graphs but with a list of its own, so one name may stand in
// both lists.
bool World::LoadSceneGraph2DLine(const ScriptNode& line)
{
    const String file = NameOf(line);
    if (!IsLegalFileName(file))
    {
        LogLine("Error: World::Load(), illegal SceneGraph2D filename\r\n");
        return false;
    }
    if (ContainsNoCase(sceneGraph2DFiles, file))
    {
        LogLine("Error: World::Load(), duplicate SceneGraph2D file %s\r\n", file.GetText());
        return false;
    }
    sceneGraph2DFiles.push_back(file);
    return true;
}

// The world file gives the bare name, and folder and extension are added here: "Main" is stored as
// "ZelScripts/Main.zelscript".
bool World::LoadZelScriptLine(const ScriptNode& line)
{
    const String file = NameOf(line);
    if (!IsLegalFileName(file))
    {
        LogLine("Error: World::Load(), illegal zelscript filename\r\n");
        return false;
    }
    // A script named twice is listed twice, as the world file says.
    scriptFiles.push_back(String("ZelScripts/") + file + ".zelscript");
    return true;
}

bool World::LoadMainFunctionLine(const ScriptNode& line)
{
    // A flag of its own records that the statement was seen, so a second one is refused even if it
    // names the same function.
    if (mainFunctionSeen)
    {
        LogLine("Error: World::Load(), multiple MainFunction references\r\n");
        return false;
    }
    mainFunctionSeen = true;
    const String function = NameOf(line);
    if (function.IsEmpty())
    {
        LogLine("World::Load(), unnamed MainFunction\r\n");
        return false;
    }
    mainFunction = function;
    return true;
}

// Loads straight away into the group that Create has set. If there is no string container the
// statement fails without a message from here, and Load ends.
bool World::LoadStringBankLine(const ScriptNode& line)
{
    const String bank = NameOf(line);
    if (bank.IsEmpty())
    {
        LogLine("World::Load(), unnamed StringBank file\r\n");
        return false;
    }
    StringContainer* strings = StringContainer::GetInstance();
    return strings != nullptr && strings->Load(bank);
}

// Works like the string bank statement: loaded at once, and false if the container is missing or
// the load fails.
bool World::LoadLayoutLine(const ScriptNode& line)
{
    const String layout = NameOf(line);
    if (layout.IsEmpty())
    {
        LogLine("World::Load(), unnamed Layout file\r\n");
        return false;
    }
    LayoutContainer* layouts = LayoutContainer::GetInstance();
    return layouts != nullptr && layouts->Load(layout);
}

// Since definitions load while the world file is read, they are in place before Create reads any
// scene graph.
bool World::LoadDefinitionLine(const ScriptNode& line)
{
    const String definition = NameOf(line);
    if (definition.IsEmpty())
    {
        LogLine("World::Load(), unnamed Entity definition file\r\n");
        return false;
    }
    EntityDefinitionContainer* definitions = EntityDefinitionContainer::GetInstance();
    return definitions != nullptr && definitions->Load(definition);
}

// Loads the interaction file at once, before the scripts are compiled; a missing container counts
// as a failure.
bool World::LoadInteractionLine(const ScriptNode& line)
{
    const String interaction = NameOf(line);
    if (interaction.IsEmpty())
    {
        LogLine("World::Load(), unnamed Interaction file\r\n");
        return false;
    }
    InteractionContainer* interactions = InteractionContainer::GetInstance();
    return interactions != nullptr && interactions->Load(interaction);
}

// Unlike the scene graph statements it refuses only an empty name, not one ending in '/'. The load
// itself waits for LoadParticleAnimations.
bool World::LoadParticleAnimationLine(const ScriptNode& line)
{
    const String animation = NameOf(line);
    if (animation.IsEmpty())
    {
        LogLine("World::Load(), unnamed ParticleAnimation file\r\n");
        return false;
    }
    if (ContainsNoCase(particleAnimationFiles, animation))
    {
        LogLine("Error: World::Load(), duplicate ParticleAnimation file %s\r\n", animation.GetText());
        return false;
    }
    particleAnimationFiles.push_back(animation);
    return true;
}

// Any number is accepted, including zero and negative ones. A repeated statement is no error: the
// last value stands.
bool World::LoadGravityLine(const ScriptNode& line)
{
    if (!line.IsNumber(1))
    {
        LogLine("World::Load(), missing Gravity parameter\r\n");
        return false;
    }
    gravity = line.GetFloat(1);
    return true;
}

// The manager's Load reports trouble by throwing, while Load expects a bool from its handlers.
// This method turns every exception into a log line and false, so none can leave it and cut short
// the world's creation.
bool World::LoadVertexAnimationLine(const ScriptNode& line)
{
    const String animation = NameOf(line);
    if (animation.IsEmpty())
    {
        LogLine("World::Load(), unnamed VertexAnimation file\r\n");
        return false;
    }
    const String path = animation + ".vertanim";
    VertexAnimationManager* animations = VertexAnimationManager::GetInstance();
    try
    {
        // A missing manager is thrown as an error code, so that it goes through the same logging
        // as a failed file.
        if (animations == nullptr)
        {
            throw FileManagerException::UnknownError;
        }
        // Filed under the plain name and read from the name with ".vertanim" added: "Flag" is
        // loaded from "Flag.vertanim".
        animations->Load(animation, path);
        return true;
    }
    catch (FileManagerException::type code)
    {
        LogLine("World::Load(), unable to load VertexAnimation file '%s': %s\r\n", path.GetText(),
                FileManagerException::GetText(code));
    }
    catch (const std::exception& error)
    {
        LogLine("World::Load(), unable to load VertexAnimation file '%s': %s\r\n", path.GetText(), error.what());
    }
    catch (...)
    {
        LogLine("World::Load(), unable to load VertexAnimation file '%s'\r\n", path.GetText());
    }
    return false;
}

// Advances one frame in a fixed order: world requests, the ingame menu, text entry, windows, the
// 3D root, the running interaction, materials, the 2D root, particles, fade. A script error ends
// the frame before all of these but the requests.
void World::Update()
{
    if (WorldManager* worlds = WorldManager::GetInstance())
    {
        worlds->ApplyWorldRequest();
    }
    // The request applied just above may have told this world to stop, in which case nothing of it
    // may be updated any more.
    if (IsStopping())
    {
        return;
    }
    CodeSection::Update();
    ApplyVirtualCoordinates();

    const float dt = GetFrameTime();
    // Sampled once, before the menu runs. An error raised during the menu's update therefore does
    // not end this frame; it takes effect in the next one.
    const bool scriptError = GetScriptError();
    if (!scriptError)
    {
        Entity2DContainer* entities2D = Entity2DContainer::GetInstance();
        if (Entity2D* menu = entities2D != nullptr ? entities2D->Get(IngameMenuName) : nullptr)
        {
            menu->Update(dt);
        }
    }
    // Everything after this stands still while the error is set, the fade included.
    if (scriptError)
    {
        return;
    }

    if (textEntryActive)
    {
        // Both results are refreshed in every frame in which text entry is active, so a completed
        // entry is reported by the latest update alone.
        textEntryComplete = textEntry->Update();
        textEntryText = *textEntry;
    }
    if (WindowList* windows = WindowList::GetInstance())
    {
        windows->Update(dt);
    }
    if (root != nullptr)
    {
        root->Update(dt);
    }
    // An interaction with the Player is run by the Player's Interaction
    // state; every other one runs here.
    if (Interaction* interaction = Interaction::GetCurrent())
    {
        // An interaction without a second entity counts as one without the Player and is run here.
        const Entity* partner = interaction->GetEntity2();
        const bool withPlayer = partner != nullptr && partner->IsKind(EntityKind::Player);
        // The flag is read afresh rather than taken from scriptError, because the windows and the
        // 3D root have run since and may have raised it. An update that returns false raises it as
        // well.
        if (!withPlayer && !GetScriptError() && !interaction->Update(dt))
        {
            SetError();
        }
    }
    // Nothing else advances the animated materials.
    if (MaterialContainer* materials = MaterialContainer::GetInstance())
    {
        materials->Update(dt);
    }
    if (root2D != nullptr)
    {
        root2D->Update(dt);
    }
    if (particleSystem != nullptr)
    {
        particleSystem->Update(dt);
    }
    UpdateFade();
}

// Draws one frame, or returns early when a movie covers the world, when drawing is switched off or
// when the frame cannot begin. Each of these exits lies before or at BeginRender, so EndRender is
// reached only after a successful begin.
void World::Render()
{
    // A playing Flash movie covers the world: its frames are skipped unless
    // a redraw was asked for (the main window's first activation asks).
    FlashManager* flash = FlashManager::GetInstance();
    if (flash != nullptr && flash->IsPlaying() && !flash->GetRedrawRequest())
    {
        return;
    }
    // Nothing is drawn while the script variable renderWorld is 0, unless
    // a script error is to be shown.
    if (RenderWorldFlag() == 0 && !GetScriptError())
    {
        return;
    }

    // The cached device state is sent again first, so the device matches
    // the cache whatever happened to it since the last frame.
    if (RenderStateManager* states = RenderStateManager::GetInstance())
    {
        states->ApplyAllStates();
    }
    if (RenderTargetContainer* targets = RenderTargetContainer::GetInstance())
    {
        if (RenderTarget* backBuffer = targets->GetBackBuffer())
        {
            // Set anew each frame, so a change of clearColour, such as the one after a failed
            // load, shows without further calls.
            backBuffer->SetClearColour(clearColour);
        }
    }
    // A frame that cannot begin (the device is lost) is skipped whole.
    RenderTargetManager* frame = RenderTargetManager::GetInstance();
    if (frame == nullptr || !frame->BeginRender(nullptr))
    {
        return;
    }
    // The 3D scene draws first; the 2D interface and the overlays go into
    // the 2D batch, which the end of the frame draws over it.
    ApplyVirtualCoordinates();
    // The cast gives null both for a missing root and for one that cannot be drawn, so one test
    // covers both.
    if (auto* scene = dynamic_cast<RenderableEntity*>(root))
    {
        scene->Render();
    }
    if (WindowList* windows = WindowList::GetInstance())
    {
        windows->Render();
    }
    if (root2D != nullptr)
    {
        root2D->Render();
    }
    Entity2DContainer* entities2D = Entity2DContainer::GetInstance();
    if (Entity2D* menu = entities2D != nullptr ? entities2D->Get(IngameMenuName) : nullptr)
    {
        menu->Render();
    }
    // The fade's quad is added after the windows, the 2D root and the menu, and the error and
    // debug text follow after it, so the text is not added beneath the fade.
    RenderFade();
    if (particleSystem != nullptr)
    {
        particleSystem->Render();
    }
    RenderErrorOverlay();
    RenderDebugOverlay();
    frame->EndRender();

    // Cleared only once a frame has been completed. If the device was lost and the frame skipped,
    // the request stays up and the next frame tries again.
    if (flash != nullptr && flash->GetRedrawRequest())
    {
        flash->SetRedrawRequest(false);
    }
}

// Serves two cases. Without unload the world is only suspended: sounds, windows and queued draws
// stop, but its roots and resources stay for a later Create to resume. With unload everything
// filed under its name is given up as well.
void World::Release()
{
    LogLine(GetUnload() ? "World %s full release\r\n" : "World %s release\r\n", name.GetText());
    if (CodeSectionServices* services = GetServices())
    {
        services->SetCurrentCamera(nullptr);
    }
    // Queued draws and the current light hold references to this world's
    // entities, which a world run above it must not draw.
    if (RenderQueue* queue = RenderQueue::GetInstance())
    {
        queue->SetLight(nullptr);
        queue->Clear();
    }
    if (SoundSystem* sounds = SoundSystem::GetInstance())
    {
        sounds->StopAll();
    }
    if (WindowList* windows = WindowList::GetInstance())
    {
        windows->Clear();
    }

    if (GetUnload())
    {
        // Before anything goes: a running interaction holds the world's
        // entities and windows.
        if (InteractionContainer* interactions = InteractionContainer::GetInstance())
        {
            // Has to run before ReleaseGroupResources, while the entities and windows an
            // interaction refers to still exist.
            interactions->StopAll();
        }
        if (EntityContainer* entities = EntityContainer::GetInstance())
        {
            entities->ReleaseGroupResources(name);
        }
        ReleaseFreeCamera();
        // Its particles hold references to the world's billboards and
        // animations, which go with the groups below.
        if (particleSystem != nullptr)
        {
            particleSystem->Clear();
            particleSystem.reset();
        }
        if (ZelScriptSystem* scripts = ZelScriptSystem::GetInstance())
        {
            scripts->ReleaseResources();
        }
        // Undoes the pushes of SetResourceGroup in reverse order. The flag makes sure that a world
        // which never pushed does not pop a level belonging to another one, and clearing it keeps
        // the pops from being repeated.
        if (levelsPushed)
        {
            levelsPushed = false;
            if (CollisionRegistrationManager* registrations = CollisionRegistrationManager::GetInstance())
            {
                registrations->PopLevel();
            }
            if (VertexAnimationManager* animations = VertexAnimationManager::GetInstance())
            {
                animations->PopHeap();
            }
            if (VideoManager* videos = VideoManager::GetInstance())
            {
                videos->PopHeap();
            }
        }
        // The roots belong to the world's group and go with it.
        root = nullptr;
        // Both pointers are dropped before their containers release the group, so no later code
        // can reach a root that is gone; Update, Render and PublishRoots all test for null.
        root2D = nullptr;
        ReleaseGroupOf<ParticleAnimationContainer>(name);
        ReleaseGroupOf<LayoutContainer>(name);
        ReleaseGroupOf<InteractionContainer>(name);
        ReleaseGroupOf<StringContainer>(name);
        ReleaseGroupOf<VariableContainer>(name);
        ReleaseGroupOf<ZelScriptFunctionContainer>(name);
        ReleaseGroupOf<EntityContainer>(name);
        ReleaseGroupOf<EntityDefinitionContainer>(name);
        ReleaseGroupOf<Entity2DContainer>(name);
        ReleaseGroupOf<Sprite2DContainer>(name);
        ReleaseGroupOf<DialogBoxDefinitionContainer>(name);
        ReleaseGroupOf<FontContainer>(name);
        // Must stay ahead of the clearing of billboardMaterials, which in turn comes before the
        // material container gives up its group.
        ReleaseGroupOf<BillboardContainer>(name);
        // After the billboards, which hold references of their own.
        billboardMaterials.clear();
        ReleaseGroupOf<ModelContainer>(name);
        ReleaseGroupOf<MaterialContainer>(name);
        ReleaseGroupOf<TextureContainer>(name);
        ReleaseGroupOf<SkinMeshAnimationContainer>(name);
        ReleaseGroupOf<CollisionGeometryContainer>(name);
        ReleaseGroupOf<SoundContainer>(name);
        ReleaseGroupOf<ZelScriptProcessorContainer>(name);
    }
    // Done in both cases, so that resources created after this world has stepped aside are not
    // filed under its name and released along with it.
    SetResourceGroup(String());
}

// Called in Update and again in Render, because the debug overlay switches the virtual resolution
// off at the end of a frame and something has to switch it on again. A world without virtual
// coordinates leaves the batcher as it finds it.
void World::ApplyVirtualCoordinates()
{
    Render2DManager* batcher = Render2DManager::GetInstance();
    if (virtualCoordinates && batcher != nullptr)
    {
        batcher->SetVirtualResolution(virtualDisplayWidth, virtualDisplayHeight);
        batcher->EnableVirtualResolution(true);
    }
}

void World::RenderFade()
{
    Render2DManager* batcher = Render2DManager::GetInstance();
    // Written as a negated comparison so that an alpha that is not a number is skipped too, along
    // with zero and negative values.
    if (!(overlayColour.a > 0.0f) || batcher == nullptr)
    {
        return;
    }
    // The overlay covers the virtual display size, whether or not virtual
    // coordinates are on.
    batcher->SetTransform(Matrix3());
    batcher->AddQuad(0.0f, 0.0f, virtualDisplayWidth, virtualDisplayHeight, 0.0f, 0.0f, 1.0f, 1.0f,
                     overlayColour.ToARGB(), Entity2D::GetSharedMaterial());
}

// Draws the error text if the flag is set, and in any case leaves the batcher with an identity
// transform.
void World::RenderErrorOverlay()
{
    Render2DManager* batcher = Render2DManager::GetInstance();
    if (batcher == nullptr)
    {
        return;
    }
    TextRenderer* text = TextRenderer::GetInstance();
    const GraphicsDevice* device = GraphicsDevice::GetInstance();
    if (GetScriptError() && text != nullptr && device != nullptr)
    {
        batcher->SetTransform(Matrix3());
        text->shadow = true;
        text->scaleX = ErrorTextScale;
        text->scaleY = ErrorTextScale;
        text->Printf(device->GetWidthFloat() * 0.5f, ErrorTextY, ErrorTextColour, text->GetDefaultFont(),
                     TextRenderer::AlignCentre, "!! ERROR !!");
        // The text renderer is shared, so the scale must go back to 1, or the debug text printed
        // next would come out at the error text's size.
        text->scaleX = 1.0f;
        text->scaleY = 1.0f;
    }
    // Also needed when no error was drawn: the debug overlay prints right after this and sets no
    // transform of its own.
    batcher->SetTransform(Matrix3());
}

// Builds the ray from the camera that is current in the render target manager. Without one, or if
// it is not a Camera, the result is a default PickRay, which the caller has to expect.
World::PickRay World::GetPickRay(const Vector2& pixel)
{
    RenderTargetManager* targets = RenderTargetManager::GetInstance();
    Camera* camera = targets != nullptr ? dynamic_cast<Camera*>(targets->GetCamera()) : nullptr;
    if (camera == nullptr)
    {
        return PickRay();
    }
    return PickRay{camera->GetWorldPosition(), camera->ScreenToRay(pixel)};
}

void World::IntersectRay(const RayQuery& query, IOutput<intersection_result>& output) const
{
    IntersectScene(root, query, output);
}

// Collects all hits of the walk, then orders and thins them, and only then passes them on. The
// caller's output therefore gets them nearest first, and gets nothing until the walk is over.
void World::IntersectScene(Entity* scene, const RayQuery& query, IOutput<intersection_result>& output)
{
    auto* renderable = dynamic_cast<RenderableEntity*>(scene);
    if (renderable == nullptr)
    {
        return;
    }
    // A buffer between the walk and the caller, needed because sorting can start only when the
    // last hit is known.
    struct Collect : IOutput<intersection_result>
    {
        std::vector<intersection_result> hits;
        void Output(const intersection_result* hit) override { hits.push_back(*hit); }
    } collected;
    renderable->IntersectRay(query, collected);

    RenderTargetManager* targets = RenderTargetManager::GetInstance();
    const Camera* camera = targets != nullptr ? dynamic_cast<const Camera*>(targets->GetCamera()) : nullptr;
    // Without a camera the limit is 0, and only hits at a distance of exactly 0 or below are cut.
    const float nearDistance = camera != nullptr ? camera->GetNear() : 0.0f;
    // The near distance is squared because it is compared with squared hit distances. With a near
    // plane at 0.5 the limit is 0.25: a hit stored as 0.2 is dropped, one stored as 0.3 is kept.
    for (const intersection_result& hit : OrderRayHits(std::move(collected.hits), nearDistance * nearDistance))
    {
        output.Output(&hit);
    }
}

// Sorts by distance, cuts what lies at or before nearCut, and merges runs of hits on one entity
// into the nearest. With a cut of 1, hits A9, B16, A1, A25, A4 sort to A1, A4, A9, B16, A25; A1 is
// cut, A9 merges into A4, and the result is A4, B16, A25.
std::vector<intersection_result> World::OrderRayHits(std::vector<intersection_result> hits, float nearCut)
{
    // Stable, so that hits at one distance keep the walk's order from run
    // to run.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const intersection_result& a, const intersection_result& b) { return a.distance < b.distance; });
    std::vector<intersection_result> kept;
    size_t first = 0;
    // Stops at the first hit beyond the limit, which is enough because the list is sorted. A hit
    // exactly at the limit is dropped.
    while (first < hits.size() && !(hits[first].distance > nearCut))
    {
        ++first;
    }
    for (size_t i = first; i < hits.size(); ++i)
    {
        // Compares with the last hit kept, not with all of them, so an entity may appear again
        // once another one has come between.
        if (kept.empty() || hits[i].entity != kept.back().entity)
        {
            kept.push_back(hits[i]);
        }
    }
    return kept;
}

// Prints up to two lines for debugging. It needs the script variable zelscriptDebug to be other
// than 0 and a root that is a SceneGraph; otherwise it leaves the batcher untouched.
void World::RenderDebugOverlay()
{
    VariableContainer* globals = VariableContainer::GetInstance();
    const Variable* debug = globals != nullptr ? globals->Get("zelscriptDebug") : nullptr;
    TextRenderer* text = TextRenderer::GetInstance();
    Render2DManager* batcher = Render2DManager::GetInstance();
    auto* scene = dynamic_cast<SceneGraph*>(root);
    if (debug == nullptr || debug->GetNumber() == 0 || text == nullptr || batcher == nullptr || scene == nullptr)
    {
        return;
    }
    // In screen pixels, whatever resolution the world's 2D interface uses.
    batcher->EnableVirtualResolution(false);
    const CollisionManager* collision = CollisionManager::GetInstance();
    // Printed before the player is looked up, so these counts appear even in a world without one.
    // It sits at height 16, below the player's line at height 2.
    text->Printf(2.0f, 16.0f, DebugTextColour, text->GetDefaultFont(), TextRenderer::AlignLeft,
                 "Octree nodes %2d, entities %d, CM Entities %d", scene->GetOctree().GetNodeCount(),
                 scene->GetOctree().GetEntityCount(),
                 collision != nullptr ? static_cast<int>(collision->GetEntities().size()) : 0);

    EntityContainer* entities = EntityContainer::GetInstance();
    auto* player = dynamic_cast<RenderableEntity*>(entities != nullptr ? entities->Get("Player") : nullptr);
    const FSM* machine = player != nullptr ? player->GetStateMachine() : nullptr;
    const FSMState* state = machine != nullptr ? machine->GetCurrentState() : nullptr;
    // One test for four cases: no entity container, no renderable "Player", no state machine or no
    // current state. Past it, player is known to be set, so it is used below without a check.
    if (state == nullptr)
    {
        return;
    }
    const Vector3 position = player->GetWorldPosition();
    const Vector3 velocity = player->GetWorldVelocity();
    // The rotation is held in radians and multiplied by 57.29578 (180 / pi) for display, so 1.5708
    // is shown as 90.0.
    text->Printf(2.0f, 2.0f, DebugTextColour, text->GetDefaultFont(), TextRenderer::AlignLeft,
                 "Player State: %s, Ground %d, Spd %.2f, Pos %.2f %.4f %.2f, Ang %.1f, Vel %.2f %.2f %.2f",
                 state->GetName().GetText(), player->HasRenderFlag(RenderableEntity::RenderFlagGrounded) ? 1 : 0,
                 static_cast<double>(player->GetHorizontalSpeed()), static_cast<double>(position.x),
                 static_cast<double>(position.y), static_cast<double>(position.z),
                 static_cast<double>(player->GetEulerRotation().y * 57.29578f), static_cast<double>(velocity.x),
                 static_cast<double>(velocity.y), static_cast<double>(velocity.z));
}

void World::SetTextEntryLimit(uint32_t n)
{
    textEntry->SetMaximumLength(n);
}

// Lets the picture come up by taking the overlay away. The alpha starts from its present value, so
// a fade begun halfway through another turns round without a jump.
void World::StartFadeUp(float seconds)
{
    fadeState = FadeFalling;
    fadeDuration = seconds;
}

// Covers the picture by raising the overlay's alpha, again from its present value. The seconds are
// those of a full fade from 0 to 1; starting at 0.5 takes half as long.
void World::StartFadeDown(float seconds)
{
    fadeState = FadeRising;
    fadeDuration = seconds;
}

// Moves the overlay's alpha by the frame's share of the duration. With a fade of 0.5 seconds and
// frames of 0.02 the step is 0.04, so a full fade takes about 25 frames. The step of 2 used when
// there is no duration exceeds the whole range from 0 to 1, so it finishes from any alpha within
// it.
void World::UpdateFade()
{
    // A fade of no duration completes in its first frame, whatever the
    // frame time (0 / 0 would leave the alpha NaN for good).
    const float step = fadeDuration > 0.0f ? GetFrameTime() / fadeDuration : 2.0f;
    if (fadeState == FadeRising)
    {
        overlayColour.a += step;
        // The sum can overshoot, so the alpha is set to exactly 1; the state then goes idle and
        // the overlay stays fully drawn.
        if (overlayColour.a >= 1.0f)
        {
            overlayColour.a = 1.0f;
            fadeState = FadeIdle;
        }
    }
    else if (fadeState == FadeFalling)
    {
        overlayColour.a -= step;
        // Ends only once the alpha has dropped below 0. A fade that lands exactly on 0 goes idle
        // one frame later, which cannot be seen, as RenderFade draws nothing at 0.
        if (overlayColour.a < 0.0f)
        {
            overlayColour.a = 0.0f;
            fadeState = FadeIdle;
        }
    }
}

} // namespace velmar
