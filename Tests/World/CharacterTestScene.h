// CharacterTestScene: a scene for the character tests on the recording
// device: a floor to stand on, the collision manager, the player's global
// variables, a keyboard whose held keys a test sets, a skinned model with
// the eight movement clips, and definitions that name them.
//
// Characters are made through the entity container, as the scene-graph
// loader makes them, and stand on the floor once the scene is initialised.
// Frame runs the scene's update as the world's frame does.
#pragma once

#include "Foundation/Engine/EngineSettings.h"
#include "Foundation/Variable.h"
#include "Foundation/VariableContainer.h"
#include "Graphics/AnimationChannel.h"
#include "Graphics/GraphicsTestFixture.h"
#include "Graphics/SkinMeshAnimation.h"
#include "Graphics/SkinMeshAnimationContainer.h"
#include "Graphics/SkinMeshAnimationFile.h"
#include "Graphics/SkinMeshInstance.h"
#include "Graphics/TestModelFile.h"
#include "Platform/InputManager.h"
#include "Platform/Keyboard.h"
#include "World/Actor.h"
#include "World/CollisionCylinder.h"
#include "World/CollisionGeometryContainer.h"
#include "World/CollisionManager.h"
#include "World/CollisionMesh.h"
#include "World/CollisionRegistrationManager.h"
#include "World/CollisionTestScene.h"
#include "World/EntityContainer.h"
#include "World/EntityDefinition.h"
#include "World/FSM.h"
#include "World/FSMState.h"
#include "World/GeomFile.h"
#include "World/NPC.h"
#include "World/Player.h"
#include "World/SceneGraph.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace velmar::test
{

class HeldKeys : public Keyboard
{
public:
    void Acquire(bool /*acquire*/) override {}
    void Update(float /*dt*/) override {}
    void Hold(int code, bool down = true) { current[code] = down ? 0x80 : 0; }
    void ReleaseAll()
    {
        for (uint8_t& key : current)
            key = 0;
    }
};

class HeldKeysInput : public InputManager
{
public:
    HeldKeysInput() { Initialise(); }
    bool Initialise() override
    {
        keyboard = std::make_unique<HeldKeys>();
        return true;
    }
    void Acquire(bool /*acquire*/) override {}
    HeldKeys& Keys() { return static_cast<HeldKeys&>(*keyboard); }
};

// An interaction entity, or an NPC, that offers an interaction without one
// bound to it.
template <class Base>
class Offering : public Base
{
public:
    bool HasInteraction() const override { return true; }
};

// The skinned model "body" (a quad weighted to the one bone "Bip01") and
// the eight movement clips of 1 s on that bone, under folder ("" for the
// current one, "content/" for a folder to pack).
// The clips' names, in the order of the actor's animation slots.
inline constexpr const char* CharacterClipNames[Actor::AnimationCount] = {
    "idle", "walk", "run", "backstep", "pickup", "putdown", "turnleft", "turnright"};

inline void WriteAnimatedBodyFiles(const std::string& folder)
{
    test::TestModel model;
    model.normals = true;
    model.textureSets = 1;
    model.influences = 4;
    for (const auto& [dy, dz] : {std::pair{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}})
    {
        MeshVertex vertex = test::TestVertex(0.0f, dy, dz);
        vertex.normal = Vector3(1, 0, 0);
        vertex.weights[0] = 1.0f;
        model.vertices.push_back(vertex);
    }
    model.indices = {0, 1, 2, 0, 2, 3};
    model.subsets.push_back({"Body", 0, 0, 4, 0, 2});
    test::TestModel::Bone root;
    root.name = "Bip01";
    model.bones = {root};
    test::WriteBinary(folder + "Models/body.model", test::WriteModelImage(model));
    for (const char* name : CharacterClipNames)
    {
        SkinMeshAnimationFile clip;
        clip.tracks = {"Bip01"};
        clip.AddFrame(0.0f, {{}});
        clip.AddFrame(1.0f, {{}});
        test::WriteBinary(folder + "Animations/" + name + ".anim", clip.Bytes());
    }
}

class CharacterScene : public GraphicsTest
{
protected:
    static constexpr float Dt = 1.0f / 60.0f;
    static constexpr float Pi = 3.14159265f;
    // The eight movement clips of the definitions, each 1 s long.
    static constexpr auto& ClipNames = CharacterClipNames;

    CharacterScene()
    {
        EXPECT_TRUE(StartDevice());
        ResetEngineSettings();
        for (const char* name : {"playerEntity", "playerInIdleState", "playerInInteractionState",
                                 "playerInPlaceState", "playerFootstep"})
            globals.Create(name, "Variable")->SetInt(VariableType::Int, 0);
        for (const char* name : {"playerTranslation[0]", "playerTranslation[1]", "playerTranslation[2]",
                                 "playerRotation"})
            globals.Create(name, "Variable")->SetFloat(VariableType::Float, 0.0f);
        scene = static_cast<SceneGraph*>(entities.Create("_World_Test", "SceneGraph"));
        floor = static_cast<RenderableEntity*>(entities.Create("floor", "RenderableEntity"));
        floor->SetCollisionGeometry(MakeMesh("floor", MeshBuilder().Floor(0.0f, 3000.0f)));
        floor->isStatic = true;
        scene->AddChild(floor);
    }

    ~CharacterScene() override
    {
        // The container lets the entities it holds drop their links before
        // it deletes them; the test's own entities do so here.
        for (Node* child : scene->GetChildren())
            static_cast<Entity*>(child)->ReleaseHeldEntities();
        ResetEngineSettings();
    }

    CollisionMesh* MakeMesh(const char* name, const MeshBuilder& builder)
    {
        const std::vector<uint8_t> file = builder.Encode();
        const GeomFile::Header header = GeomFile::ReadHeader(file.data());
        auto* mesh = static_cast<CollisionMesh*>(geometries.Create(String(name) + geometries.GetUniqueSuffix(),
                                                                   "CollisionMesh"));
        String error;
        EXPECT_TRUE(mesh->Build(file.data() + GeomFile::HeaderSize, file.size() - GeomFile::HeaderSize,
                                header.vertexCount, header.triangleCount, header.nodeCount, error));
        return mesh;
    }

    CollisionCylinder* Cylinder()
    {
        auto* cylinder = static_cast<CollisionCylinder*>(
            geometries.Create(String("body") + geometries.GetUniqueSuffix(), "CollisionCylinder"));
        cylinder->SetUp(Vector3(0, 0, 0), Vector3(0, 180, 0), 20);
        return cylinder;
    }

    // The skinned model and the clips, written once.
    void WriteAnimatedBody()
    {
        if (bodyWritten)
            return;
        bodyWritten = true;
        WriteAnimatedBodyFiles("");
    }

    // A definition with the default movement values; animated: the skinned
    // model and the eight clips.
    EntityDefinition& Definition(bool animated)
    {
        auto definition = std::make_unique<EntityDefinition>();
        EntityDefinitionData& data = definition->GetData();
        const auto rate = [&](DefinitionRate which, float value, float low, float high) {
            data.SetRate(which, EntityDefinitionData::Range{value, low, high});
        };
        rate(DefinitionRate::AccelerationRate, 400.0f, 400.0f, 400.0f);
        rate(DefinitionRate::DecelerationRate, 1200.0f, 1200.0f, 1200.0f);
        rate(DefinitionRate::AngularAccelerationRate, 2.0f * Pi, 360.0f, 360.0f);
        rate(DefinitionRate::AngularDecelerationRate, 6.0f * Pi, 1080.0f, 1080.0f);
        rate(DefinitionRate::WalkSpeed, 120.0f, 100.0f, 150.0f);
        rate(DefinitionRate::RunSpeed, 200.0f, 200.0f, 200.0f);
        rate(DefinitionRate::SidestepSpeed, 60.0f, 60.0f, 60.0f);
        rate(DefinitionRate::BackstepSpeed, 40.0f, 40.0f, 40.0f);
        rate(DefinitionRate::TurnSpeed, 2.0f * Pi / 3.0f, 120.0f, 120.0f);
        rate(DefinitionRate::MovementAnimationSpeed, 1.0f / 160.0f, 0.00625f, 0.00625f);
        data.SetInteractionDistance(100.0f);
        if (animated)
        {
            WriteAnimatedBody();
            data.SetName(DefinitionName::Model, "body");
            const DefinitionName names[] = {
                DefinitionName::IdleAnimation,     DefinitionName::WalkAnimation,
                DefinitionName::RunAnimation,      DefinitionName::BackstepAnimation,
                DefinitionName::PickupAnimation,   DefinitionName::PutdownAnimation,
                DefinitionName::TurnLeftAnimation, DefinitionName::TurnRightAnimation};
            for (int i = 0; i < Actor::AnimationCount; ++i)
                data.SetName(names[i], ClipNames[i]);
        }
        definitions.push_back(std::move(definition));
        return *definitions.back();
    }

    // A character of the container's type, on the floor with a cylinder.
    template <class T>
    T* Add(const char* name, const char* type, const Vector3& at, bool animated = true)
    {
        auto* character = static_cast<T*>(entities.Create(name, type));
        character->SetCollisionGeometry(Cylinder());
        character->SetDefinition(&Definition(animated));
        character->SetTranslation(at);
        scene->AddChild(character);
        return character;
    }

    // One made here rather than by the container (a class of the test's).
    template <class T>
    T* AddOwn(const char* name, const Vector3& at)
    {
        auto* character = new T();
        character->SetName(name);
        character->SetCollisionGeometry(Cylinder());
        character->SetDefinition(&Definition(false));
        character->SetTranslation(at);
        scene->AddChild(character);
        character->Release();
        return character;
    }

    Player* AddPlayer(const Vector3& at = Vector3(), bool animated = true)
    {
        return Add<Player>("player", "Player", at, animated);
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            scene->Update(Dt);
    }

    static std::string StateOf(const Entity* entity)
    {
        const FSMState* state = entity->GetStateMachine()->GetCurrentState();
        return state != nullptr ? state->GetName().GetText() : "none";
    }

    // The name of the clip on channel A, "none" without one.
    std::string ClipOf(const Actor* actor) const
    {
        const SkinMeshAnimation* clip = actor->GetCurrentAnimation();
        for (int i = 0; i < Actor::AnimationCount; ++i)
            if (clip != nullptr && clip == actor->GetAnimation(static_cast<Actor::AnimationSlot>(i)))
                return ClipNames[i];
        return "none";
    }

    float Global(const char* name) const
    {
        const Variable* variable = globals.Get(name);
        return variable != nullptr ? variable->GetFloat() : -1.0f;
    }

    CollisionGeometryContainer geometries;
    CollisionManager collisions;
    CollisionRegistrationManager registrations;
    VariableContainer globals;
    HeldKeysInput input;
    std::vector<std::unique_ptr<EntityDefinition>> definitions;
    bool bodyWritten = false;
    EntityContainer entities;
    SceneGraph* scene = nullptr;
    RenderableEntity* floor = nullptr;
};

} // namespace velmar::test
