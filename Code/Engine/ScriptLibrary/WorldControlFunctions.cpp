// WorldControlFunctions: the world family's natives other than the save
// games (see WorldFunctions.h): the world requests, the camera, particles,
// scene graphs loaded at run time, the overlay and the lighting, the text
// entry, the virtual display, picking under a screen point, the shell and
// the Flash movie.
//
// The running world is the world on top of the world stack. A query with
// no running world gives 0 or the empty text; an action halts naming what
// is missing, as does every row without the part it acts on.
//
// World requests only record what the next frame applies, and the calling
// script yields a frame so that it runs no further in the frame that asked.
//
// Names that become paths are confined before anything is asked for: world
// and scene-graph names are content names (relative, no "..", drive, colon
// or control byte), which their folder prefix keeps inside the player's
// folder; a refused name is logged and halts the script, since its world or
// scene would otherwise be missing without a word. Flash movies go through
// the Flash manager's own read policy, the shell through ShellCommand.
#include "ScriptLibrary/NativeArguments.h"
#include "ScriptLibrary/WorldFunctions.h"

#include "Foundation/Colour.h"
#include "Foundation/Engine/WorldManager.h"
#include "Foundation/LogFile.h"
#include "Foundation/QuitOnEscape.h"
#include "Foundation/String.h"
#include "Foundation/Variable.h"
#include "Foundation/Vector2.h"
#include "Graphics/IOutput.h"
#include "Graphics/RayQuery.h"
#include "Graphics/RenderCamera.h"
#include "Graphics/RenderTargetManager.h"
#include "Platform/FlashManager.h"
#include "Script/ZelScriptFunction.h"
#include "Script/ZelScriptProcessor.h"
#include "ScriptLibrary/Entity2DFunctionSupport.h"
#include "ScriptLibrary/EntityFunctionSupport.h"
#include "ScriptLibrary/ResourceFunctions.h"
#include "ScriptLibrary/ShellCommand.h"
#include "World/Billboard.h"
#include "World/Camera.h"
#include "World/Entity.h"
#include "World/EntityContainer.h"
#include "World/InteractionContainer.h"
#include "World/Interface/Entity2D.h"
#include "World/Interface/Entity2DContainer.h"
#include "World/IntersectionResult.h"
#include "World/NodeKinds.h"
#include "World/ParticleAnimation.h"
#include "World/ParticleAnimationContainer.h"
#include "World/ParticleSystem.h"
#include "World/SceneGraph.h"
#include "World/World.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace velmar
{
namespace ScriptFunctions
{
namespace
{

using namespace NativeArguments;

constexpr VariableType Int = VariableType::Int;
constexpr VariableType Float = VariableType::Float;
constexpr VariableType Text = VariableType::String;
constexpr VariableType None = VariableType::Undefined;

// Parameter k read as a Vector2 or a Vector3 (the processor halts on a
// shorter array and gives zeros).
Vector3 VectorAt(ZelScriptProcessor& processor, int32_t k, int32_t size)
{
    const int32_t offset = k - (processor.GetCurrentFunction()->GetParameterCount() - 1);
    return size == 2 ? processor.GetVector2Argument(offset) : processor.GetVector3Argument(offset);
}

// Every section the stack runs in the program is a World.
World* FindRunningWorld()
{
    WorldManager* stack = WorldManager::GetInstance();
    return stack != nullptr ? dynamic_cast<World*>(stack->GetCurrentWorld()) : nullptr;
}

World* GetRunningWorld(ZelScriptProcessor& processor, const char* native)
{
    World* world = FindRunningWorld();
    if (world == nullptr)
    {
        processor.Halt("%s: there is no running world", native);
    }
    return world;
}

// A world or scene-graph name that may become a path; a refused one is
// logged and halts with the row's message, haltText and the name.
bool IsConfinedName(ZelScriptProcessor& processor, const String& name, const char* native, const char* haltText)
{
    if (!name.IsEmpty() && IsContentName(name))
    {
        return true;
    }
    const std::string shown = ShellCommand::Printable(name.GetText());
    LogLine("Warning: %s(), the name %s leaves its folder and is not loaded\r\n", native, shown.c_str());
    processor.Halt("%s %s", haltText, shown.c_str());
    return false;
}

// The world stack's record of a request, then a yield of one frame.
void RequestWorld(ZelScriptProcessor& processor, const char* native, bool unload)
{
    const String name = TextAt(processor, 0);
    if (!IsConfinedName(processor, name, native, "Not a world name:"))
    {
        return;
    }
    if (WorldManager* stack = WorldManager::GetInstance())
    {
        stack->RequestWorld(name, unload);
    }
    processor.SetYielded(true);
    processor.SetWaitFrames(1);
}

// ---- world stack, camera, particles, scene graphs, overlay, lighting ------------------

void LoadWorld(ZelScriptProcessor& processor)
{
    RequestWorld(processor, "LoadWorld", true);
    if (!processor.IsHalted())
    {
        LogLine("LoadWorld: Exiting LoadWorld\r\n");
    }
}

void ExitWorld(ZelScriptProcessor& processor)
{
    if (WorldManager* stack = WorldManager::GetInstance())
    {
        stack->RequestReturn();
    }
    processor.SetYielded(true);
    processor.SetWaitFrames(1);
}

void SpawnWorld(ZelScriptProcessor& processor)
{
    RequestWorld(processor, "SpawnWorld", false);
}

void SetScreenClearColour(ZelScriptProcessor& processor)
{
    if (World* world = GetRunningWorld(processor, "SetScreenClearColour"))
    {
        world->SetClearColour(Colour(FloatAt(processor, 0), FloatAt(processor, 1), FloatAt(processor, 2), 1.0f).ToARGB());
    }
}

void SetCamera(ZelScriptProcessor& processor)
{
    Entity* entity = GetEntityParameter(processor, 0);
    if (entity == nullptr)
    {
        return;
    }
    if ((entity->GetKindBits() & EntityKind::Camera) == 0)
    {
        processor.Halt("The entity %s is not a Camera", entity->GetName().GetText());
        return;
    }
    RenderTargetManager* targets = RenderTargetManager::GetInstance();
    if (targets == nullptr)
    {
        processor.Halt("SetCamera: there is no render-target manager to take %s", entity->GetName().GetText());
        return;
    }
    targets->SetCamera(static_cast<Camera*>(entity));
}

void GetCamera(ZelScriptProcessor& processor)
{
    RenderTargetManager* targets = RenderTargetManager::GetInstance();
    const RenderCamera* camera = targets != nullptr ? targets->GetCamera() : nullptr;
    ReturnInt(processor, camera != nullptr ? camera->GetCameraID() : 0);
}

void GetInteraction(ZelScriptProcessor& processor)
{
    InteractionContainer* interactions = InteractionContainer::GetInstance();
    ReturnInt(processor, interactions != nullptr ? HandleOf(interactions->Get(TextAt(processor, 0))) : 0);
}

void CreateParticle(ZelScriptProcessor& processor)
{
    auto* billboard = GetObjectParameter<Billboard>(processor, 0, ResourceType::Billboard);
    if (billboard == nullptr)
    {
        return;
    }
    auto* animation = GetObjectParameter<ParticleAnimation>(processor, 1, ResourceType::ParticleAnimation);
    if (animation == nullptr)
    {
        return;
    }
    const Vector3 position = VectorAt(processor, 3, 3);
    const Vector3 velocity = VectorAt(processor, 4, 3);
    if (processor.IsHalted())
    {
        return;
    }
    World* world = GetRunningWorld(processor, "CreateParticle");
    ParticleSystem* particles = world != nullptr ? world->GetParticleSystem() : nullptr;
    if (particles != nullptr)
    {
        particles->Spawn(billboard, animation, FloatAt(processor, 2), position, velocity,
                         DegreesToRadians(FloatAt(processor, 5)), FloatAt(processor, 6), FloatAt(processor, 7),
                         FloatAt(processor, 8), FloatAt(processor, 9), FloatAt(processor, 10), FloatAt(processor, 11),
                         FloatAt(processor, 12));
    }
}

void ResetParticleSystem(ZelScriptProcessor& processor)
{
    World* world = GetRunningWorld(processor, "ResetParticleSystem");
    if (ParticleSystem* particles = world != nullptr ? world->GetParticleSystem() : nullptr)
    {
        particles->RemoveAll();
    }
}

void GetParticleAnimation(ZelScriptProcessor& processor)
{
    ParticleAnimationContainer* animations = ParticleAnimationContainer::GetInstance();
    ReturnInt(processor, animations != nullptr ? HandleOf(animations->Get(TextAt(processor, 0))) : 0);
}

// Reads a scene-graph file into the running world under the parent of
// parameter 0 (halted already when there is none), with the block of
// parameter 2; haltText and the file name when it fails.
template <class Parent>
void LoadSceneFile(ZelScriptProcessor& processor, Parent* parent, const char* native, const char* haltText,
                   bool (World::*load)(Parent*, const String&, const String&, bool))
{
    if (parent == nullptr)
    {
        return;
    }
    const String file = TextAt(processor, 1);
    if (!IsConfinedName(processor, file, native, haltText))
    {
        return;
    }
    World* world = GetRunningWorld(processor, native);
    if (world != nullptr && !(world->*load)(parent, file, TextAt(processor, 2), true))
    {
        processor.Halt("%s %s", haltText, file.GetText());
    }
}

void LoadSceneGraph(ZelScriptProcessor& processor)
{
    LoadSceneFile(processor, GetEntityParameter(processor, 0), "LoadSceneGraph",
                  "An error occurred whilst loading the SceneGraph", &World::LoadSceneGraph);
}

void LoadSceneGraph2D(ZelScriptProcessor& processor)
{
    LoadSceneFile(processor, GetEntity2DParameter(processor, 0), "LoadSceneGraph2D",
                  "An error occurred whilst loading the SceneGraph2D", &World::LoadSceneGraph2D);
}

void GetSceneGraph(ZelScriptProcessor& processor)
{
    const World* world = FindRunningWorld();
    EntityContainer* entities = EntityContainer::GetInstance();
    ReturnInt(processor, world != nullptr && entities != nullptr
                             ? HandleOf(entities->Get(String("_World_") + world->GetName()))
                             : 0);
}

void GetSceneGraph2D(ZelScriptProcessor& processor)
{
    const World* world = FindRunningWorld();
    Entity2DContainer* entities = Entity2DContainer::GetInstance();
    ReturnInt(processor, world != nullptr && entities != nullptr
                             ? HandleOf(entities->Get(String("_World2D_") + world->GetName()))
                             : 0);
}

void SetOverlayColour(ZelScriptProcessor& processor)
{
    if (World* world = GetRunningWorld(processor, "SetOverlayColour"))
    {
        Colour& overlay = world->GetOverlayColour();
        overlay.r = FloatAt(processor, 0);
        overlay.g = FloatAt(processor, 1);
        overlay.b = FloatAt(processor, 2);
    }
}

void SetOverlayAlpha(ZelScriptProcessor& processor)
{
    if (World* world = GetRunningWorld(processor, "SetOverlayAlpha"))
    {
        world->GetOverlayColour().a = FloatAt(processor, 0);
    }
}

void GetOverlayAlpha(ZelScriptProcessor& processor)
{
    World* world = FindRunningWorld();
    ReturnFloat(processor, world != nullptr ? world->GetOverlayColour().a : 0.0f);
}

void SetOverlayFadeUp(ZelScriptProcessor& processor)
{
    if (World* world = GetRunningWorld(processor, "SetOverlayFadeUp"))
    {
        world->StartFadeUp(FloatAt(processor, 0));
    }
}

void SetOverlayFadeDown(ZelScriptProcessor& processor)
{
    if (World* world = GetRunningWorld(processor, "SetOverlayFadeDown"))
    {
        world->StartFadeDown(FloatAt(processor, 0));
    }
}

void SetEscapeKeyQuit(ZelScriptProcessor& processor)
{
    SetQuitOnEscape(IntAt(processor, 0) != 0);
}

void SetAmbientLightingColour(ZelScriptProcessor& processor)
{
    World* world = GetRunningWorld(processor, "SetAmbientLightingColour");
    if (world == nullptr)
    {
        return;
    }
    Entity* root = world->GetRoot();
    if (root == nullptr || (root->GetKindBits() & EntityKind::SceneGraph) == 0)
    {
        processor.Halt("SetAmbientLightingColour: the world %s has no scene graph", world->GetName().GetText());
        return;
    }
    auto* scene = static_cast<SceneGraph*>(root);
    scene->ambientRed = FloatAt(processor, 0);
    scene->ambientGreen = FloatAt(processor, 1);
    scene->ambientBlue = FloatAt(processor, 2);
}

// ---- text entry, virtual coordinates, picking, shell and Flash ----------------------

void SetTextInputActive(ZelScriptProcessor& processor)
{
    if (World* world = GetRunningWorld(processor, "SetTextInputActive"))
    {
        world->SetTextEntryActive(IntAt(processor, 0) != 0);
    }
}

void SetTextInputLimit(ZelScriptProcessor& processor)
{
    // A negative length would be an unsigned limit of four billion: it
    // accepts nothing instead.
    const int32_t length = IntAt(processor, 0);
    if (World* world = GetRunningWorld(processor, "SetTextInputLimit"))
    {
        world->SetTextEntryLimit(length > 0 ? static_cast<uint32_t>(length) : 0u);
    }
}

void GetTextInput(ZelScriptProcessor& processor)
{
    const World* world = FindRunningWorld();
    ReturnText(processor, world != nullptr ? world->GetTextEntryText() : String());
}

void IsTextInputComplete(ZelScriptProcessor& processor)
{
    const World* world = FindRunningWorld();
    ReturnFlag(processor, world != nullptr && world->IsTextEntryComplete());
}

void SetVirtualCoordinates(ZelScriptProcessor& processor)
{
    World::SetVirtualCoordinates(IntAt(processor, 0) != 0);
}

void SetVirtualDisplaySize(ZelScriptProcessor& processor)
{
    const float width = FloatAt(processor, 0);
    const float height = FloatAt(processor, 1);
    // The 2D batcher divides by the size; none of 0, below or not a number
    // can scale anything.
    if (!(width > 0.0f) || !(height > 0.0f) || !std::isfinite(width) || !std::isfinite(height))
    {
        LogLine("Warning: SetVirtualDisplaySize(), the size %g x %g is not positive and is ignored\r\n",
                static_cast<double>(width), static_cast<double>(height));
        return;
    }
    World::SetVirtualDisplaySize(width, height);
}

// The hits of the ray through a screen point, nearest first, into output;
// false (and nothing picked) with no running world or no current camera.
bool PickUnderPoint(ZelScriptProcessor& processor, int32_t pointParameter, IOutput<intersection_result>& output)
{
    const Vector3 point = VectorAt(processor, pointParameter, 2);
    const float angle = FloatAt(processor, pointParameter + 1);
    const World* world = FindRunningWorld();
    RenderTargetManager* targets = RenderTargetManager::GetInstance();
    if (processor.IsHalted() || world == nullptr || targets == nullptr || targets->GetCamera() == nullptr)
    {
        return false;
    }
    const World::PickRay ray = World::GetPickRay(Vector2(point.x, point.y));
    RayQuery query;
    query.origin = ray.origin;
    query.direction = ray.direction;
    query.halfAngle = angle;
    world->IntersectRay(query, output);
    return true;
}

struct EntityOutputted : IOutput<intersection_result>
{
    explicit EntityOutputted(const Entity* wanted) : entity(wanted) {}
    void Output(const intersection_result* hit) override { found = found || hit->entity == entity; }

    const Entity* entity;
    bool found = false;
};

struct ClosestEntity : IOutput<intersection_result>
{
    void Output(const intersection_result* hit) override
    {
        if (hit->distance < bestDistance)
        {
            best = hit->entity;
            bestDistance = hit->distance;
        }
    }

    Entity* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
};

void IsEntityUnderPoint(ZelScriptProcessor& processor)
{
    const Entity* entity = FindEntityParameter(processor, 0);
    EntityOutputted output(entity);
    const bool picked = PickUnderPoint(processor, 1, output);
    ReturnFlag(processor, entity != nullptr && picked && output.found);
}

void GetClosestEntityUnderPoint(ZelScriptProcessor& processor)
{
    ClosestEntity output;
    const bool picked = PickUnderPoint(processor, 0, output);
    ReturnInt(processor, picked ? HandleOf(output.best) : 0);
}

void JavaScriptInvoke(ZelScriptProcessor& processor)
{
    TextAt(processor, 0);
    ReturnInt(processor, 1);
}

void ShellExecute(ZelScriptProcessor& processor)
{
    const ShellCommand::Request request = ShellCommand::Split(TextAt(processor, 0).GetText());
    std::string reason;
    if (!ShellCommand::Check(request, reason))
    {
        LogLine("Warning: ShellExecute(), %s %s is not opened: %s\r\n",
                ShellCommand::Printable(request.file).c_str(), ShellCommand::Printable(request.parameters).c_str(),
                reason.c_str());
        return;
    }
    if (!ShellCommand::Start(request, reason))
    {
        LogLine("Warning: ShellExecute(), couldn't open %s %s: %s\r\n", request.file.c_str(),
                request.parameters.c_str(), reason.c_str());
    }
}

void PlayFlashMovie(ZelScriptProcessor& processor)
{
    FlashManager* flash = FlashManager::GetInstance();
    const String file = TextAt(processor, 0);
    ReturnFlag(processor, flash != nullptr &&
                              flash->PlayFlashFileInMainWindow(file.GetText(), IntAt(processor, 1), IntAt(processor, 2),
                                                               IntAt(processor, 3), IntAt(processor, 4)));
}

void StopFlashMovie(ZelScriptProcessor& processor)
{
    if (FlashManager* flash = FlashManager::GetInstance())
    {
        flash->Stop();
    }
    ReturnInt(processor, 1);
}

void IsFlashRunning(ZelScriptProcessor& processor)
{
    const FlashManager* flash = FlashManager::GetInstance();
    ReturnFlag(processor, flash != nullptr && flash->IsPlaying());
}

// clang-format off
constexpr ZelScriptNativeDeclaration WorldControlTable[] = {
    {"LoadWorld",                   &LoadWorld,                   None,   "s"},
    {"ExitWorld",                   &ExitWorld,                   None,   ""},
    {"SpawnWorld",                  &SpawnWorld,                  None,   "s"},
    {"SetScreenClearColour",        &SetScreenClearColour,        None,   "f f f"},
    {"SetCamera",                   &SetCamera,                   None,   "i"},
    {"GetCamera",                   &GetCamera,                   Int,    ""},
    {"GetInteraction",              &GetInteraction,              Int,    "s"},
    {"CreateParticle",              &CreateParticle,              None,   "i i f f[3] f[3] 8*f"},
    {"ResetParticleSystem",         &ResetParticleSystem,         None,   ""},
    {"GetParticleAnimation",        &GetParticleAnimation,        Int,    "s"},
    {"LoadSceneGraph",              &LoadSceneGraph,              None,   "i s s"},
    {"LoadSceneGraph2D",            &LoadSceneGraph2D,            None,   "i s s"},
    {"GetSceneGraph",               &GetSceneGraph,               Int,    ""},
    {"GetSceneGraph2D",             &GetSceneGraph2D,             Int,    ""},
    {"SetOverlayColour",            &SetOverlayColour,            None,   "f f f"},
    {"SetOverlayAlpha",             &SetOverlayAlpha,             None,   "f"},
    {"GetOverlayAlpha",             &GetOverlayAlpha,             Float,  ""},
    {"SetOverlayFadeUp",            &SetOverlayFadeUp,            None,   "f"},
    {"SetOverlayFadeDown",          &SetOverlayFadeDown,          None,   "f"},
    {"SetEscapeKeyQuit",            &SetEscapeKeyQuit,            None,   "i"},
    {"SetAmbientLightingColour",    &SetAmbientLightingColour,    None,   "f f f"},
    {"SetTextInputActive",          &SetTextInputActive,          None,   "i"},
    {"SetTextInputLimit",           &SetTextInputLimit,           None,   "i"},
    {"GetTextInput",                &GetTextInput,                Text,   ""},
    {"IsTextInputComplete",         &IsTextInputComplete,         Int,    ""},
    {"SetVirtualCoordinates",       &SetVirtualCoordinates,       None,   "i"},
    {"SetVirtualDisplaySize",       &SetVirtualDisplaySize,       None,   "f f"},
    {"IsEntityUnderPoint",          &IsEntityUnderPoint,          Int,    "i f[2] f"},
    {"GetClosestEntityUnderPoint",  &GetClosestEntityUnderPoint,  Int,    "f[2] f"},
    {"JavaScriptInvoke",            &JavaScriptInvoke,            Int,    "s"},
    {"ShellExecute",                &ShellExecute,                None,   "s"},
    {"PlayFlashMovie",              &PlayFlashMovie,              Int,    "s i i i i"},
    {"StopFlashMovie",              &StopFlashMovie,              Int,    ""},
    {"IsFlashRunning",              &IsFlashRunning,              Int,    ""},
};
// clang-format on

} // namespace

std::span<const ZelScriptNativeDeclaration> GetWorldControlRows()
{
    return WorldControlTable;
}

} // namespace ScriptFunctions
} // namespace velmar
