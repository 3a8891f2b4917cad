// RenderableEntity: model and geometry, the update's camera distance, the
// visibility and picking walks and the draw (see RenderableEntity.h).
#include "World/RenderableEntity.h"

#include "Graphics/Frustum.h"
#include "Graphics/Model.h"
#include "Graphics/ModelContainer.h"
#include "Graphics/PickCone.h"
#include "Graphics/RayQuery.h"
#include "Graphics/RenderQueue.h"
#include "Graphics/RenderStateManager.h"
#include "Graphics/RenderTargetManager.h"
#include "Graphics/RenderableAABB.h"
#include "Graphics/RenderableAxes.h"
#include "Script/ZelScriptSystem.h"
#include "World/Camera.h"
#include "World/CollisionManager.h"
#include "World/CollisionGeometry.h"
#include "World/CollisionGeometryContainer.h"
#include "World/EntityDefinition.h"
#include "World/Light.h"
#include "World/NodeKinds.h"
#include "World/SetDefinitionException.h"

namespace velmar
{
namespace
{

// The camera the frame is drawn through. Only camera entities are ever made
// the render-target manager's camera.
Camera* CurrentCamera()
{
    RenderTargetManager* targets = RenderTargetManager::GetInstance();
    if (targets == nullptr)
    {
        return nullptr;
    }
    // A null camera stays null through the cast, so callers must test the result even when the
    // manager exists.
    return static_cast<Camera*>(targets->GetCamera());
}

bool IsRenderable(const Node* node)
{
    // The family is checked before the kind, so the kind bits are only read as entity kinds.
    // Callers rely on this test before they cast a node to RenderableEntity.
    return node->IsFamily(NodeFamily::Entity) && node->IsKind(EntityKind::Renderable);
}

// Hands a model's pick parameters on as hits of one entity.
class BindEntityToOutput final : public IOutput<float>
{
public:
    BindEntityToOutput(IOutput<intersection_result>& destination, Entity* entity) : target(destination)
    {
        const float* m = entity->GetWorldMatrix().m;
        // Squared length of the matrix's first three elements. It is 1 for a matrix that only
        // rotates and moves; with a uniform scale of 2 it is 4, and a parameter of 3 is then
        // handed on as distance 12.
        rowScale = m[0] * m[0] + m[1] * m[1] + m[2] * m[2];
        record.entity = entity;
    }

    void Output(const float* parameter) override
    {
        // One record serves every hit and is overwritten by the next, so a receiver must copy what
        // it wants to keep rather than hold the pointer.
        record.distance = rowScale * *parameter;
        target.Output(&record);
    }

private:
    IOutput<intersection_result>& target;
    float rowScale = 0.0f;
    intersection_result record;
};

void AddModelReference(Model* model)
{
    model->SetReferenceCount(model->GetReferenceCount() + 1);
}

void ReleaseModel(Model* model)
{
    if (model == nullptr)
    {
        return;
    }
    // Once the container is gone, as may happen at shutdown, the model isn't touched at all.
    if (ModelContainer* models = ModelContainer::GetInstance())
    {
        models->Release(model);
    }
}

void ReleaseGeometry(CollisionGeometry* geometry)
{
    if (geometry == nullptr)
    {
        return;
    }
    if (CollisionGeometryContainer* geometries = CollisionGeometryContainer::GetInstance())
    {
        geometries->Release(geometry);
    }
}

} // namespace

RenderableEntity::RenderableEntity()
{
    // This bit is what IsRenderable looks for, and so what makes the casts in the visibility and
    // picking walks valid.
    AddKindBits(EntityKind::Renderable);
}

RenderableEntity::~RenderableEntity()
{
    // A script may release an entity in the middle of the frame, after it
    // joined the collision list.
    if (CollisionManager* collisions = CollisionManager::GetInstance())
    {
        collisions->Forget(this);
    }
    // The lights listed by the visibility walk are counted references, so they must be given back
    // here too.
    ClearLights();
    ReleaseModel(model);
    model = nullptr;
    ReleaseGeometry(collisionGeometry);
    collisionGeometry = nullptr;
}

void RenderableEntity::SetRenderFlag(uint8_t bit, bool on)
{
    // The bitwise operators work on int, hence the cast back. Other flags are kept: flags 5 with
    // bit 4 switched off become 1.
    renderFlags = static_cast<uint8_t>(on ? (renderFlags | bit) : (renderFlags & ~bit));
}

void RenderableEntity::Update(float dt)
{
    // Reset for inactive entities as well, which then don't join the collision list below.
    collisionIndex = 0;
    if (IsActive())
    {
        if (pushTimer > 0.0f)
        {
            // The timer may end slightly below 0; it then stays there, as only a positive value is
            // counted down.
            pushTimer -= dt;
        }
        Entity::Update(dt);
        CollisionManager* collisions = CollisionManager::GetInstance();
        // Reads the grounded mark before it is cleared further down, so the snap depends on what
        // was left from before this update.
        if (collisions != nullptr && !HasRenderFlag(RenderFlagGrounded))
        {
            SnapToGround(dt);
        }
        if (collisionGeometry != nullptr)
        {
            SetRenderFlag(RenderFlagResolved, false);
            // Only an entity with gravity loses its grounded mark each update; with gravity 0 the
            // mark is kept as it was. Both marks are settled before the entity joins the collision
            // list.
            if (gravity != 0.0f)
            {
                SetRenderFlag(RenderFlagGrounded, false);
            }
            if (collisions != nullptr)
            {
                collisions->Add(this);
            }
        }
    }
    // Done for inactive entities too, because Render picks the level of detail from this value. It
    // is the squared distance, which saves a square root; without a camera the last value stays.
    if (Camera* camera = CurrentCamera())
    {
        const Vector3 offset = GetWorldPosition() - camera->GetWorldPosition();
        cameraDistance = offset.x * offset.x + offset.y * offset.y + offset.z * offset.z;
    }
}

void RenderableEntity::SnapToGround(float dt)
{
    // Only a drop small enough for the definition's snap value this frame
    // is taken: (ground - height) x dt must stay above -snap while the
    // entity is above the ground, which no ground can meet without a
    // positive snap value while time runs forward. The query costs a
    // settling search, so it is not made then.
    const float snap = GetDefinitionData().GetGroundSnapValue();
    if (!(snap > 0.0f) && dt >= 0.0f)
    {
        return;
    }
    const float height = GetTranslation().y;
    Vector3 ground;
    if (!CollisionManager::GetInstance()->GetGroundHeight(this, ground))
    {
        return;
    }
    // With snap 0.05 and dt 0.02, a drop from 2 to 1.5 gives -0.01, above -0.05, and is taken; a
    // drop from 2 to -1 gives -0.06 and is left to fall. The entity ends GroundSnapSink below the
    // ground height, not exactly on it.
    if (height > ground.y && -snap < (ground.y - height) * dt)
    {
        SetTranslation(Vector3(ground.x, ground.y - GroundSnapSink, ground.z));
    }
}

void RenderableEntity::SetDefinition(const EntityDefinition* definition)
{
    Entity::SetDefinition(definition);
    // Clearing the definition reaches the base class only; the model and geometry set earlier
    // stay.
    if (definition == nullptr)
    {
        return;
    }
    ZelScriptSystem* scripts = ZelScriptSystem::GetInstance();
    const EntityDefinitionData& data = GetDefinitionData();
    const String& modelName = data.GetName(DefinitionName::Model);
    if (!modelName.IsEmpty())
    {
        ModelContainer* models = ModelContainer::GetInstance();
        Model* loaded = models != nullptr ? models->GetModel(modelName, 0) : nullptr;
        if (loaded == nullptr)
        {
            throw SetDefinitionException::Model;
        }
        // SetModel takes the entity's own reference first, so giving up the loading reference
        // below can't drop the count to zero while the entity uses the model.
        SetModel(loaded);
        // The world-scope list keeps the loading reference until the world
        // is released; without a script system nobody would give it back.
        if (scripts != nullptr)
        {
            scripts->AddModel(loaded);
        }
        else
        {
            models->Release(loaded);
        }
    }
    const String& geometryName = data.GetName(DefinitionName::Geometry);
    if (!geometryName.IsEmpty())
    {
        CollisionGeometryContainer* geometries = CollisionGeometryContainer::GetInstance();
        CollisionGeometry* geometry = geometries != nullptr ? geometries->Acquire(geometryName) : nullptr;
        if (geometry == nullptr)
        {
            // A model set above stays in place when this throws, and the destructor gives it back.
            throw SetDefinitionException::Geometry;
        }
        // The acquired reference is the world-scope list's; the entity's
        // own comes from SetCollisionGeometry.
        SetCollisionGeometry(geometry);
        if (scripts != nullptr)
        {
            scripts->AddCollisionGeometry(geometry);
        }
        else
        {
            geometries->Release(geometry);
        }
    }
}

void RenderableEntity::SetModel(Model* newModel)
{
    // Null is ignored, so a model can be replaced but not removed this way, unlike the collision
    // geometry.
    if (newModel == nullptr)
    {
        return;
    }
    // The new reference is taken before the old one goes. Setting the same model again then moves
    // its count from 1 to 2 and back to 1, instead of through 0.
    AddModelReference(newModel);
    ReleaseModel(model);
    model = newModel;
    UpdateBounds();
}

void RenderableEntity::SetCollisionGeometry(CollisionGeometry* geometry)
{
    // Null is allowed and removes the geometry, after which the bounds cover the model alone. As
    // in SetModel, the new reference comes before the release.
    if (geometry != nullptr)
    {
        geometry->SetReferenceCount(geometry->GetReferenceCount() + 1);
    }
    ReleaseGeometry(collisionGeometry);
    collisionGeometry = geometry;
    UpdateBounds();
}

void RenderableEntity::UpdateBounds()
{
    // The local box is the union of both parts: a model from -1 to 1 and a geometry from 0 to 3
    // along an axis give -1 to 3. Whoever changes either part must call this again, or the box no
    // longer fits.
    AABB box;
    if (model != nullptr)
    {
        box.Extend(model->GetBounds().min);
        box.Extend(model->GetBounds().max);
    }
    if (collisionGeometry != nullptr)
    {
        box.Extend(collisionGeometry->GetBounds().min);
        box.Extend(collisionGeometry->GetBounds().max);
    }
    box.Update();
    SetLocalAABB(box);
}

void RenderableEntity::ClearLights()
{
    // Emptied first: giving back a light's last reference must not find it
    // still listed here.
    std::vector<Light*> released;
    released.swap(lights);
    for (Light* light : released)
    {
        light->Release();
    }
}

void RenderableEntity::RenderDirect()
{
    if (HasRenderFlag(RenderFlagRender))
    {
        Entity::RenderDirect();
    }
}

void RenderableEntity::Render()
{
    if (model == nullptr)
    {
        return;
    }
    // The argument is the squared distance stored by Update. A null level means nothing is drawn,
    // the name included.
    Model* level = model->SelectLOD(cameraDistance);
    if (level == nullptr)
    {
        return;
    }
    if (RenderStateManager* states = RenderStateManager::GetInstance())
    {
        // Must be set before the level is drawn, since the model itself is given no matrix.
        states->SetWorldMatrix(GetWorldMatrix());
    }
    level->Render();
    if (ShowsNames())
    {
        RenderName();
    }
}

void RenderableEntity::RenderDebug()
{
    RenderTargetManager* targets = RenderTargetManager::GetInstance();
    // Debug shapes are drawn in pass mode 0 only, and they need a model because their size comes
    // from its bounds.
    if (model == nullptr || (targets != nullptr && targets->GetPassMode() != 0))
    {
        return;
    }
    RenderStateManager* states = RenderStateManager::GetInstance();
    if (states != nullptr)
    {
        states->SetWorldMatrix(GetWorldMatrix());
    }
    if (HasRenderFlag(RenderFlagDebugAxes))
    {
        RenderableAxes axes(model->GetBounds().radius);
        axes.colour = 0xFFFFFFFF;
        axes.Render();
    }
    if (HasRenderFlag(RenderFlagDebugBox))
    {
        RenderableAABB box(model->GetBounds());
        box.colour = 0xFFFFFFFF;
        box.Render();
        if (states != nullptr)
        {
            states->SetWorldMatrix(Matrix4());
        }
    }
}

void RenderableEntity::ReleaseHeldEntities()
{
    Entity::ReleaseHeldEntities();
    // The lights are references to other entities as well, so they go together with those the base
    // class holds.
    ClearLights();
}

void RenderableEntity::OnStepUp(float height)
{
    static_cast<void>(height);
}

bool RenderableEntity::TestVisible()
{
    bool visible = false;
    Node* up = GetParent();
    // A renderable parent marked invisible rules this entity out without a frustum test. The
    // parent's mark must therefore be up to date, which the walks ensure by handling a parent
    // before its children.
    if (up != nullptr && IsRenderable(up) &&
        !static_cast<RenderableEntity*>(static_cast<Entity*>(up))->HasRenderFlag(RenderFlagVisible))
    {
        visible = false;
    }
    else if (Camera* camera = CurrentCamera())
    {
        // The sphere is that of the subtree, so an entity whose own model is off screen still
        // counts as visible while the sphere around it and its children reaches into the frustum.
        const AABB& box = GetSubtreeAABB();
        visible = camera->GetFrustum().IntersectsSphere(box.centre, box.radius);
    }
    SetRenderFlag(RenderFlagVisible, visible);
    return visible;
}

void RenderableEntity::CollectVisible()
{
    // A starting value that TestVisible may overwrite. An entity that only groups others is never
    // tested, and keeps the mark so that it doesn't hide its children.
    SetRenderFlag(RenderFlagVisible, true);
    // Returning here skips the children too, so switching off this flag hides the whole subtree.
    if (!HasRenderFlag(RenderFlagRender))
    {
        return;
    }
    RenderQueue* queue = RenderQueue::GetInstance();
    const bool drawsModel = model != nullptr && HasRenderFlag(RenderFlagRenderIndividual);
    if (drawsModel || IsKind(EntityKind::Spline))
    {
        // TestVisible stands first because it also stores the visible mark, which is needed even
        // when there is no queue.
        if (TestVisible() && queue != nullptr)
        {
            queue->Add(this);
            if (HasRenderFlag(RenderFlagDebugAxes) || HasRenderFlag(RenderFlagDebugBox))
            {
                queue->AddDebug(this);
            }
        }
    }
    // The list is rebuilt on each walk: first the parent's lights, then the lights that are direct
    // children. With a light L and a renderable C under P, L enters P's list and C is queued for
    // L, but P itself is not queued for L here.
    ClearLights();
    Node* up = GetParent();
    if (up != nullptr && IsRenderable(up))
    {
        const bool lit = drawsModel && HasRenderFlag(RenderFlagVisible);
        for (Light* light : static_cast<RenderableEntity*>(static_cast<Entity*>(up))->lights)
        {
            if (lit && queue != nullptr)
            {
                queue->AddToLight(light, this);
            }
            // Each list holds its own reference to the light, to be given back by ClearLights.
            light->AddRef();
            lights.push_back(light);
        }
    }
    for (Node* child : GetChildren())
    {
        if (child->IsFamily(NodeFamily::Entity) && child->IsKind(EntityKind::Light))
        {
            Light* light = static_cast<Light*>(static_cast<Entity*>(child));
            light->AddRef();
            lights.push_back(light);
        }
    }
    // A second pass over the children, because each renderable child copies this entity's list at
    // once. In a single pass, a light placed after a renderable child would be missing from that
    // child's list.
    for (Node* child : GetChildren())
    {
        if (IsRenderable(child))
        {
            static_cast<RenderableEntity*>(static_cast<Entity*>(child))->CollectVisible();
        }
    }
}

void RenderableEntity::IntersectRay(const RayQuery& ray, IOutput<intersection_result>& output)
{
    SetRenderFlag(RenderFlagVisible, true);
    if (!HasRenderFlag(RenderFlagRender))
    {
        return;
    }
    if (model != nullptr && HasRenderFlag(RenderFlagRenderIndividual))
    {
        // Called before the cone test so that the visible mark is refreshed even when the cone
        // misses.
        const bool visible = TestVisible();
        PickCone cone;
        cone.Set(ray);
        const AABB& box = GetSubtreeAABB();
        // The sphere covers the subtree, so a miss also rules out the children and the walk ends
        // here. An entity that is merely invisible skips its own model but still passes the ray
        // on.
        if (!cone.IntersectsSphere(box.centre, box.radius))
        {
            return;
        }
        if (visible)
        {
            const Vector3 offset = GetTranslation() - ray.origin;
            // The level is chosen by squared distance from the ray's origin, not by
            // cameraDistance, so it may differ from the level drawn.
            Model* level = model->SelectLOD(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
            if (level != nullptr)
            {
                float frame[12];
                // The query is carried into the entity's space instead of moving the model's
                // geometry into the world. The bound output then rescales each parameter and adds
                // the entity before passing the hit on.
                GetInverseWorldMatrix3x4(frame);
                PickCone local;
                local.Set(TransformPickQuery(ray, frame));
                BindEntityToOutput bound(output, this);
                level->Pick(local, bound);
            }
        }
    }
    for (Node* child : GetChildren())
    {
        if (IsRenderable(child))
        {
            // All entities share one output, so hits arrive in walk order, a parent's before its
            // children's, and not sorted by distance.
            static_cast<RenderableEntity*>(static_cast<Entity*>(child))->IntersectRay(ray, output);
        }
    }
}

} // namespace velmar
