// World: one running world, the CodeSection that the world stack makes for
// each world name.
//
// A world is described by "Worlds/" + name + ".txt". Create loads it (or, for
// a world resumed after the one above it exited, only re-selects what it
// already has), Update and Render run one frame, and Release lets go of
// everything the world loaded (full release, when the unload flag is set)
// or only of what must not outlive it while another world runs above it
// (partial release, when it is suspended).
//
// Everything a world loads, and everything its scripts create, is made while
// the world's name is the current resource group of the containers
// (SetResourceGroup), so a full release frees it by that group.
//
// While its text entry is switched on, each frame's update runs one frame of
// the world's TextEntryLine (maximum 64 at first) and copies its text, for
// the scripts to read with whether the entry finished.
//
// A frame's drawing, between the back buffer's begin and end: the 2D root
// and the in-game menu through the 2D batcher, the fade overlay, the
// particles through the 3D quad batcher, and after a script error the error
// overlay "!! ERROR !!" in the default font.
//
// The world's particle system (4000 particles) is made when the world is
// created, updated after the 2D root each frame, and cleared and deleted by
// the full release, before the world's groups go.
//
// Loading failures do not end the program: the failing loader logs why, the
// script-error flag is set, and the world runs in its error state (only the
// world request and the free camera run; Escape leaves, since the error
// switches quit-on-Escape on). A world whose 3D root cannot be made (its
// class "SceneGraph" is not among the entity container's types) enters that
// state at the first step that needs the root; there is no stand-in root.
//
// The world file, one statement per line, keywords in any letter case,
// names as quoted strings (blocks in braces under a line are not read):
//     SceneGraph "file"       recorded; read later into the 3D root
//     SceneGraph2D "file"     recorded; read later into the 2D root
//     ZelScript "name"        "ZelScripts/" + name + ".zelscript" recorded
//     MainFunction "name"     the function the 3D root runs (at most once)
//     StringBank "name"       loaded now
//     Definition "name"       loaded now
//     Layout "name"           "Layouts/" + name + ".txt" loaded now
//     VertexAnimation "name"  name + ".vertanim" loaded now, under name
//     Interaction "name"      "Interactions/" + name + ".txt" loaded now
//     ParticleAnimation "name" recorded; "Particles/" + name + ".txt" is
//                             read after the scene graphs, whose
//                             billboards its animations may name
//     Gravity number          the world's gravity (600 by default)
// Anything else fails with "illegal command on line %d"; the first failing
// line ends the load, and what earlier lines loaded stays in the group.
#pragma once

#include "Foundation/Colour.h"
#include "Foundation/Engine/CodeSection.h"
#include "Foundation/String.h"
#include "Foundation/Vector2.h"
#include "Foundation/Vector3.h"
#include "World/IntersectionResult.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace velmar
{

class Entity;
class Entity2D;
class MaterialFile;
class ParticleSystem;
class ScriptNode;
class TextEntryLine;
struct RayQuery;
template <class T>
class IOutput;

class World : public CodeSection
{
public:
    static constexpr uint32_t DefaultClearColour = 0xFF406090;
    // The clear colour after a failed world file or script load.
    static constexpr uint32_t ErrorClearColour = 0x00C0C0C0;
    static constexpr float DefaultGravity = 600.0f;
    static constexpr size_t ParticleCapacity = 4000;
    // The error overlay: "!! ERROR !!" in opaque red, three times the
    // default font's size, centred on the back buffer 64 pixels down.
    static constexpr uint32_t ErrorTextColour = 0xFFFF0000;
    static constexpr float ErrorTextScale = 3.0f;
    static constexpr float ErrorTextY = 64.0f;
    // The zelscriptDebug lines: the octree and collision counts at (2, 16),
    // the entity named "Player"'s state, speed and pose at (2, 2).
    static constexpr uint32_t DebugTextColour = 0xFFFFFFFF;

    enum FadeState : int32_t
    {
        FadeFalling = 0, // the overlay's alpha falls (the scene is uncovered)
        FadeRising = 1,  // the overlay's alpha rises (the scene is covered)
        FadeIdle = 2,
    };

    explicit World(const String& name);
    ~World() override;

    // Loads or resumes the world; true in every case (a failure shows as
    // the script-error state).
    bool Create() override;
    // Full or partial, by the unload flag.
    void Release() override;
    void Update() override;
    void Render() override;

    // Reads the world file; false (after a logged error) when it cannot be
    // read, a line fails, or it names no script file.
    bool Load();
    // Compiles and links the script files Load recorded, with their includes.
    bool LoadZelScripts();

    // Scene-graph files (WorldSceneGraph.cpp). Reads "SceneGraphs/" + file +
    // ".txt" and builds its entities under parent: every SceneGraph block
    // for an empty block name, else only the block of exactly that name;
    // Billboard blocks only when loadBillboards is set. False (after a
    // logged error) at the first failing line; what earlier lines built
    // stays, in the current group.
    bool LoadSceneGraph(Entity* parent, const String& file, const String& block, bool loadBillboards);
    // One entity block and its children, added to parent once all of it was
    // read; on failure the entity is released and false returned.
    bool LoadEntity(const ScriptNode& line, Entity* parent);
    // One Billboard block into the billboard container.
    bool LoadBillboard(const ScriptNode& line);
    // Every recorded scene-graph file into the 3D root, in file order.
    bool LoadSceneGraphs();
    // Every recorded particle file into the particle-animation container,
    // in file order.
    bool LoadParticleAnimations();
    // Whether the line's first token is a word naming an entity class.
    static bool IsEntityType(const ScriptNode& line);

    // 2D scene-graph files (WorldSceneGraph2D.cpp). Reads "SceneGraphs/" +
    // file + ".txt" and builds its 2D entities under parent: every
    // SceneGraph2D block for an empty block name, else only the block of
    // exactly that name; Sprite2D and DialogBoxDefinition blocks only when
    // loadResources is set. False (after a logged error) at the first
    // failing line; what earlier lines built stays, in the current group.
    bool LoadSceneGraph2D(Entity2D* parent, const String& file, const String& block, bool loadResources);
    // One 2D entity block and its children; the entity joins parent at once
    // (see WorldSceneGraph2D.cpp for what a failure leaves).
    bool LoadEntity2D(const ScriptNode& line, Entity2D* parent);
    // One Scrollbars, VerticalScrollbar or HorizontalScrollbar block, whose
    // bars the rect, list or text box entity gets.
    bool LoadRectEntity2D(const ScriptNode& line, Entity2D* entity);
    // One Sprite2D block into the sprite container.
    bool LoadSprite2D(const ScriptNode& line);
    // One DialogBoxDefinition block into the definition container.
    bool LoadDialogBoxDefinition(const ScriptNode& line);
    // Every recorded 2D scene-graph file into the 2D root, in file order.
    bool LoadSceneGraphs2D();
    // Whether the line's first token is a word naming a 2D entity class.
    static bool IsEntity2DType(const ScriptNode& line);

    // Makes the group current in every resource container; an empty name
    // ends the group.
    void SetResourceGroup(const String& group);

    // The virtual 2D coordinates that scripts switch on (off at first) and
    // size (1024 x 768 at first): while on, every frame's update and render
    // hands the size to the 2D batcher as its virtual resolution. Process-
    // wide, as every world shares one screen.
    static void SetVirtualCoordinates(bool on) { virtualCoordinates = on; }
    static bool GetVirtualCoordinates() { return virtualCoordinates; }
    static void SetVirtualDisplaySize(float width, float height)
    {
        virtualDisplayWidth = width;
        virtualDisplayHeight = height;
    }
    static float GetVirtualDisplayWidth() { return virtualDisplayWidth; }
    static float GetVirtualDisplayHeight() { return virtualDisplayHeight; }

    // A ray from the current camera's eye (its world position, so that a
    // camera under a moving parent picks from where it is) through a pixel
    // of the screen; a zero ray without a camera.
    struct PickRay
    {
        Vector3 origin;
        Vector3 direction;
    };
    static PickRay GetPickRay(const Vector2& pixel);
    // The scene's hits of a ray, nearest first (IntersectScene of the 3D
    // root).
    void IntersectRay(const RayQuery& query, IOutput<intersection_result>& output) const;
    // The hits of a ray over the tree under scene, ordered by OrderRayHits
    // with the current camera's near distance.
    static void IntersectScene(Entity* scene, const RayQuery& query, IOutput<intersection_result>& output);
    // Sorts the hits by distance, drops the leading ones not beyond nearCut
    // (a squared distance, as the hits' are) and keeps only the first of
    // each run of one entity's hits.
    static std::vector<intersection_result> OrderRayHits(std::vector<intersection_result> hits, float nearCut);

    // The text entry: its maximum length := n, its cursor 0, its text empty.
    void SetTextEntryLimit(uint32_t n);
    TextEntryLine& GetTextEntry() { return *textEntry; }
    bool IsTextEntryActive() const { return textEntryActive; }
    void SetTextEntryActive(bool on) { textEntryActive = on; }
    // The last update's answer: true in the frame Enter or Escape ended it.
    bool IsTextEntryComplete() const { return textEntryComplete; }
    void SetTextEntryComplete(bool on) { textEntryComplete = on; }
    // The line's text as the last update left it.
    const String& GetTextEntryText() const { return textEntryText; }
    void SetTextEntryText(const String& text) { textEntryText = text; }

    void StartFadeUp(float seconds);
    void StartFadeDown(float seconds);
    void UpdateFade();

    const String& GetName() const { return name; }
    const std::vector<String>& GetSceneGraphFiles() const { return sceneGraphFiles; }
    const std::vector<String>& GetSceneGraph2DFiles() const { return sceneGraph2DFiles; }
    const std::vector<String>& GetScriptFiles() const { return scriptFiles; }
    const std::vector<String>& GetParticleAnimationFiles() const { return particleAnimationFiles; }
    const String& GetMainFunction() const { return mainFunction; }
    Entity* GetRoot() const { return root; }
    Entity2D* GetRoot2D() const { return root2D; }
    uint32_t GetClearColour() const { return clearColour; }
    void SetClearColour(uint32_t argb) { clearColour = argb; }
    float GetGravity() const { return gravity; }
    // Null before Create and after the full release.
    ParticleSystem* GetParticleSystem() const { return particleSystem.get(); }
    FadeState GetFadeState() const { return fadeState; }
    float GetFadeDuration() const { return fadeDuration; }
    Colour& GetOverlayColour() { return overlayColour; }

private:
    // One world-file keyword and its handler; false fails the load.
    struct Statement
    {
        const char* keyword;
        bool (World::*handler)(const ScriptNode& line);
    };
    static const Statement Statements[];

    bool LoadSceneGraphLine(const ScriptNode& line);
    bool LoadSceneGraph2DLine(const ScriptNode& line);
    bool LoadZelScriptLine(const ScriptNode& line);
    bool LoadMainFunctionLine(const ScriptNode& line);
    bool LoadStringBankLine(const ScriptNode& line);
    bool LoadLayoutLine(const ScriptNode& line);
    bool LoadDefinitionLine(const ScriptNode& line);
    bool LoadInteractionLine(const ScriptNode& line);
    bool LoadParticleAnimationLine(const ScriptNode& line);
    bool LoadGravityLine(const ScriptNode& line);
    bool LoadVertexAnimationLine(const ScriptNode& line);

    void CreateRoots();
    void PublishRoots();
    void SetError();
    static bool GetScriptError();
    void ApplyVirtualCoordinates();
    // The full-screen overlay while its alpha is above 0.
    void RenderFade();
    // "!! ERROR !!" after a script error; the 2D transform is reset either way.
    void RenderErrorOverlay();
    void RenderDebugOverlay();

    String name;
    std::vector<String> sceneGraphFiles;
    std::vector<String> sceneGraph2DFiles;
    std::vector<String> scriptFiles;
    std::vector<String> particleAnimationFiles;
    // Held by the entity containers, in the world's group; not counted here.
    Entity* root = nullptr;
    Entity2D* root2D = nullptr;
    String mainFunction;
    bool mainFunctionSeen = false;
    // The readers of the scene graphs' BillboardMaterials blocks. Each holds
    // its materials' creation references, so the materials live until the
    // world's full release, which drops the readers.
    std::vector<std::unique_ptr<MaterialFile>> billboardMaterials;
    // The world's level of vertex animations is pushed (once, at its first
    // group) and not yet popped by a full release.
    bool levelsPushed = false;
    std::unique_ptr<ParticleSystem> particleSystem;
    uint32_t clearColour = DefaultClearColour;
    float gravity = DefaultGravity;
    FadeState fadeState = FadeIdle;
    float fadeDuration = 1.0f;
    Colour overlayColour;
    std::unique_ptr<TextEntryLine> textEntry;
    String textEntryText;
    bool textEntryActive = false;
    bool textEntryComplete = true;

    static inline bool virtualCoordinates = false;
    static inline float virtualDisplayWidth = 1024.0f;
    static inline float virtualDisplayHeight = 768.0f;
};

} // namespace velmar
