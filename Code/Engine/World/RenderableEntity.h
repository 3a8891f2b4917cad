// RenderableEntity: an entity that can be drawn, picked and collide.
//
// It holds a model (one counted reference through the model container),
// drawn at the level of detail that the squared distance to the current
// camera selects; a collision geometry (one counted reference through the
// geometry container) whose box joins the model's in the local box; a byte
// of render flags; and the lights that reached it in the latest draw, each
// with one reference.
//
// Each frame the update measures the squared camera distance, so drawing
// needs no square root. An active entity that is not grounded snaps down to
// the ground under it when the drop is within its definition's snap value;
// one with a geometry joins the collision manager's list for the frame (and
// loses its grounded mark first when it has gravity). The visibility walk (CollectVisible) runs from the
// scene root: an entity with the Render flag off ends the walk for itself
// and its whole subtree; an entity with a model and RenderIndividual is
// tested against the camera's frustum by its subtree box's sphere, unless
// its parent was culled already, and goes into the render queue when seen.
// A light lights its siblings and everything below them, never its parent.
// The picking walk (IntersectRay) follows the same rules and prunes every
// subtree whose sphere the pick cone misses. Without a current camera
// nothing is visible.
//
// Entities that were never filed in an octree (those made by scripts after
// the scene was initialised) draw and pick all the same: nothing here reads
// the octree.
#pragma once

#include "Graphics/IOutput.h"
#include "Graphics/RenderQueueEntry.h"
#include "World/Entity.h"
#include "World/IntersectionResult.h"

#include <cstdint>
#include <vector>

namespace velmar
{

class CollisionGeometry;
class Light;
class Model;
struct RayQuery;

class RenderableEntity : public Entity, public RenderQueueEntry
{
public:
    // The bits of the render flags.
    static constexpr uint8_t RenderFlagRender = 0x01;           // the entity and its subtree draw and pick
    static constexpr uint8_t RenderFlagRenderIndividual = 0x02; // the entity's own model draws
    static constexpr uint8_t RenderFlagDebugAxes = 0x04;
    static constexpr uint8_t RenderFlagDebugBox = 0x08;
    static constexpr uint8_t RenderFlagMainLit = 0x10;          // lit by lights marked main
    static constexpr uint8_t RenderFlagVisible = 0x20;          // result of the latest visibility test
    static constexpr uint8_t RenderFlagGrounded = 0x40;         // set by the collision response
    static constexpr uint8_t RenderFlagResolved = 0x80;         // set by the collision response
    static constexpr uint8_t DefaultRenderFlags = 0x73;

    RenderableEntity();
    ~RenderableEntity() override;

    void Update(float dt) override;
    // Entity's, then the definition's model and geometry; throws
    // SetDefinitionException when either cannot be loaded.
    void SetDefinition(const EntityDefinition* definition) override;
    // The children's direct pass, only while Render is on.
    void RenderDirect() override;
    // Draws the model at its level of detail for the current pass, then the
    // name label when the engine shows entity names.
    void Render() override;
    // The debug axes and box, in the normal pass only.
    void RenderDebug() override;
    // Called when an actor can step up onto a ledge; nothing here.
    virtual void OnStepUp(float height);
    // Entity's, and the lights of the latest draw.
    void ReleaseHeldEntities() override;

    // Null is refused (the model is kept).
    void SetModel(Model* newModel);
    Model* GetModel() const { return model; }
    // Null allowed: no geometry.
    void SetCollisionGeometry(CollisionGeometry* geometry);
    CollisionGeometry* GetCollisionGeometry() const { return collisionGeometry; }
    // The local box := the union of the model's and the geometry's boxes.
    void UpdateBounds();

    void ClearLights();
    const std::vector<Light*>& GetLights() const { return lights; }

    void CollectVisible();
    void IntersectRay(const RayQuery& ray, IOutput<intersection_result>& output);

    float GetCameraDistance() const { return cameraDistance; }
    uint8_t GetRenderFlags() const { return renderFlags; }
    bool HasRenderFlag(uint8_t bit) const { return (renderFlags & bit) != 0; }
    void SetRenderFlag(uint8_t bit, bool on);
    void SetRenderFlags(uint8_t value) { renderFlags = value; }

    // RenderQueueEntry: the queue's references are the entity's own count.
    void AddQueueReference() override { AddRef(); }
    void ReleaseQueueReference() override { Release(); }
    bool IsMainLit() const override { return HasRenderFlag(RenderFlagMainLit); }

    // Plain fields that the collision code and the loaders set directly.
    int32_t collisionIndex = 0;
    float pushTimer = 0.0f;
    bool frozen = false;

private:
    // Snapped entities end this far below the ground, so that this frame's
    // collision pass finds the floor under the base and grounds them.
    static constexpr float GroundSnapSink = 0.01f;

    // Onto the ground found under the entity, when the drop is small enough.
    void SnapToGround(float dt);
    // The visibility test shared by both walks; stores the result in the
    // visible flag.
    bool TestVisible();

    Model* model = nullptr;
    CollisionGeometry* collisionGeometry = nullptr;
    std::vector<Light*> lights;
    float cameraDistance = 0.0f;
    uint8_t renderFlags = DefaultRenderFlags;
};

} // namespace velmar
