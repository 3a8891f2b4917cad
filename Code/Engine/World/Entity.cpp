// Entity: transforms, caches, integration and bounds (see Entity.h).
#include "World/Entity.h"

#include "Foundation/Variable.h"
#include "Foundation/VariableContainer.h"
#include "Graphics/RenderTargetManager.h"
#include "Graphics/TextRenderer.h"
#include "World/Camera.h"
#include "World/EntityDefinition.h"
#include "World/EntityOctree.h"
#include "World/NodeKinds.h"

#include <cmath>

namespace velmar
{
namespace
{

constexpr float BoundsExtent = 1000000.0f;
// A step shorter than this along a crossed axis cannot say where the entity
// came from, so the whole move is undone instead.
constexpr float MinimumClampStep = 0.0001f;

float& Axis(Vector3& v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

float AxisOf(const Vector3& v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// Drops the fourth column, which is constant in an affine matrix. The translation row lands in
// out[9] to out[11].
void CopyRows3x4(const Matrix4& matrix, float out[12])
{
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            out[row * 3 + column] = matrix.m[row * 4 + column];
        }
    }
}

} // namespace

// The family bit is what the tree walks test before they cast a Node to Entity. The local box
// starts as a single point at the origin, so until SetLocalAABB is called the world box sits at
// the entity's position.
Entity::Entity() : StateEntity(ResourceType::Entity)
{
    AddFamilyBits(NodeFamily::Entity);
    localBox.FromCorners(Vector3(), Vector3());
    boundsBox.FromCorners(Vector3(-BoundsExtent, -BoundsExtent, -BoundsExtent),
                          Vector3(BoundsExtent, BoundsExtent, BoundsExtent));
}

Entity::~Entity()
{
    // The octree must never list a dead entity.
    if (octree != nullptr)
    {
        octree->Remove(this);
    }
}

// A parent of another family counts as no parent, so the entity's local space is then world space
// in every conversion below.
Entity* Entity::GetParentEntity() const
{
    Node* node = GetParent();
    if (node == nullptr || !node->IsFamily(NodeFamily::Entity))
    {
        return nullptr;
    }
    return static_cast<Entity*>(node);
}

void Entity::SetFlag(uint8_t bit, bool on)
{
    flags = static_cast<uint8_t>(on ? (flags | bit) : (flags & ~bit));
}

// Points multiply from the left, so scale acts first, then rotation, then translation. Without
// rotation, scale 2 and translation (5, 0, 0) take (1, 0, 0) to (7, 0, 0): the offset is not
// scaled. The Euler branch writes the translation straight into the rotation's last row, which
// saves a multiplication.
const Matrix4& Entity::GetLocalMatrix()
{
    if (HasFlag(FlagLocalValid))
    {
        return localMatrix;
    }
    Matrix4 scaling;
    scaling.Scaling(scale);
    if (rotationMode == RotationEuler)
    {
        Matrix4 rotation;
        rotation.FromEulerAngles(eulerRotation);
        rotation.SetTranslation(translation);
        localMatrix.Multiply(scaling, rotation);
    }
    else
    {
        Matrix4 rotation;
        orientation.ToMatrix4(rotation);
        Matrix4 offset;
        offset.Translation(translation);
        Matrix4 scaledRotation;
        scaledRotation.Multiply(scaling, rotation);
        localMatrix.Multiply(scaledRotation, offset);
    }
    SetFlag(FlagLocalValid, true);
    return localMatrix;
}

// Returns a reference to the cache, whose contents change at the next rebuild after a setter or an
// update; copy the matrix to keep an old pose.
const Matrix4& Entity::GetWorldMatrix()
{
    if (HasFlag(FlagWorldValid))
    {
        return worldMatrix;
    }
    Entity* parentEntity = GetParentEntity();
    if (parentEntity == nullptr)
    {
        worldMatrix = GetLocalMatrix();
    }
    else
    {
        // The parent first: a chain of stale parents rebuilds from the root down.
        const Matrix4& parentWorld = parentEntity->GetWorldMatrix();
        worldMatrix.Multiply(GetLocalMatrix(), parentWorld);
    }
    SetFlag(FlagWorldValid, true);
    return worldMatrix;
}

const Matrix4& Entity::GetInverseWorldMatrix()
{
    if (HasFlag(FlagInverseValid))
    {
        return inverseWorldMatrix;
    }
    // A singular world matrix (a zero scale) leaves the adjugate; callers do
    // not check, as nothing sensible could be drawn from such an entity anyway.
    GetWorldMatrix().InvertAffine(inverseWorldMatrix);
    SetFlag(FlagInverseValid, true);
    return inverseWorldMatrix;
}

void Entity::GetWorldMatrix3x4(float out[12])
{
    CopyRows3x4(GetWorldMatrix(), out);
}

void Entity::GetInverseWorldMatrix3x4(float out[12])
{
    CopyRows3x4(GetInverseWorldMatrix(), out);
}

Vector3 Entity::GetWorldPosition()
{
    return GetWorldMatrix().GetTranslation();
}

Vector3 Entity::GetWorldVelocity()
{
    Entity* parentEntity = GetParentEntity();
    if (parentEntity == nullptr)
    {
        return velocity;
    }
    // Velocity is kept in the parent's space, the space of translation, so the parent's matrix
    // converts it and the entity's own rotation plays no part.
    return parentEntity->GetWorldMatrix().RotateVector(velocity);
}

float Entity::GetHorizontalSpeed() const
{
    return std::sqrt(velocity.x * velocity.x + velocity.z * velocity.z);
}

// InvalidateTransform does not touch the local flag, and does nothing while notify is clear, so
// each setter has to clear that flag itself.
void Entity::SetTranslation(const Vector3& value)
{
    translation = value;
    SetFlag(FlagLocalValid, false);
    InvalidateTransform();
}

Vector3 Entity::WorldToParentLocal(const Vector3& worldPoint)
{
    Entity* parentEntity = GetParentEntity();
    if (parentEntity == nullptr)
    {
        return worldPoint;
    }
    return parentEntity->GetInverseWorldMatrix().TransformPoint(worldPoint);
}

Vector3 Entity::ParentLocalToWorld(const Vector3& localPoint)
{
    Entity* parentEntity = GetParentEntity();
    return parentEntity == nullptr ? localPoint : parentEntity->GetWorldMatrix().TransformPoint(localPoint);
}

void Entity::SetWorldTranslation(const Vector3& worldPoint)
{
    SetTranslation(WorldToParentLocal(worldPoint));
}

void Entity::SetWorldVelocity(const Vector3& worldVector)
{
    Entity* parentEntity = GetParentEntity();
    // The conversion happens once, with the parent's present pose. If the parent turns later, the
    // stored velocity turns with it in world space.
    velocity = parentEntity == nullptr ? worldVector : parentEntity->GetInverseWorldMatrix().RotateVector(worldVector);
}

void Entity::SetEulerRotation(const Vector3& value)
{
    eulerRotation = value;
    rotationMode = RotationEuler;
    SetFlag(FlagLocalValid, false);
    InvalidateTransform();
}

void Entity::SetScale(const Vector3& value)
{
    scale = value;
    SetFlag(FlagLocalValid, false);
    InvalidateTransform();
}

void Entity::SetLocalTransform(const Matrix4& local)
{
    localMatrix = local;
    // Marked valid instead of cleared: InvalidateTransform leaves this flag alone, so the given
    // matrix survives the call below and the world matrix is rebuilt from it.
    SetFlag(FlagLocalValid, true);
    rotationMode = RotationExplicit;
    translation = local.GetTranslation();
    InvalidateTransform();
}

void Entity::SetLocalAABB(const AABB& box)
{
    localBox = box;
    SetFlag(FlagWorldBoxValid, false);
    SetFlag(FlagSubtreeBoxValid, false);
}

const AABB& Entity::GetWorldAABB()
{
    if (!HasFlag(FlagWorldBoxValid))
    {
        worldBox.Reset();
        worldBox.FromTransformedBox(localBox.min, localBox.max, GetWorldMatrix());
        SetFlag(FlagWorldBoxValid, true);
    }
    return worldBox;
}

const AABB& Entity::GetSubtreeAABB()
{
    if (!HasFlag(FlagSubtreeBoxValid))
    {
        AABB box;
        const AABB& own = GetWorldAABB();
        box.Extend(own.min);
        box.Extend(own.max);
        for (Node* child : GetChildren())
        {
            if (!child->IsFamily(NodeFamily::Entity))
            {
                continue;
            }
            Entity* entity = static_cast<Entity*>(child);
            // A child without the spatial flag is left out along with everything below it. The
            // entity's own box is included regardless of its own flag.
            if (entity->HasFlag(FlagSpatial))
            {
                const AABB& childBox = entity->GetSubtreeAABB();
                box.Extend(childBox.min);
                box.Extend(childBox.max);
            }
        }
        box.Update();
        subtreeBox = box;
        SetFlag(FlagSubtreeBoxValid, true);
    }
    return subtreeBox;
}

// A clear notify flag stops the walk at that entity, so its descendants are not reached through it
// either. The stale flags are cleared before the octree is called, so boxes read while refiling
// are rebuilt from the new transform.
void Entity::InvalidateTransform()
{
    if (!HasFlag(FlagNotify))
    {
        return;
    }
    flags = static_cast<uint8_t>(flags & ~(FlagWorldValid | FlagInverseValid | FlagWorldBoxValid | FlagSubtreeBoxValid));
    for (Node* child : GetChildren())
    {
        if (child->IsFamily(NodeFamily::Entity))
        {
            static_cast<Entity*>(child)->InvalidateTransform();
        }
    }
    if (octree != nullptr)
    {
        octree->Reinsert(this);
    }
}

bool Entity::ShowsNames()
{
    VariableContainer* globals = VariableContainer::GetInstance();
    const Variable* show = globals != nullptr ? globals->Get("showEntityNames") : nullptr;
    return show != nullptr && show->GetNumber() != 0;
}

void Entity::RenderName()
{
    RenderTargetManager* targets = RenderTargetManager::GetInstance();
    TextRenderer* text = TextRenderer::GetInstance();
    if (targets == nullptr || targets->GetCamera() == nullptr || text == nullptr)
    {
        return;
    }
    // Only camera entities are ever made the render-target manager's camera.
    Camera* camera = static_cast<Camera*>(targets->GetCamera());
    const Vector2 p = camera->WorldToScreen(GetWorldPosition());
    text->shadow = true;
    // Rounding down puts the text on whole pixels. The name is passed as an argument and not as
    // the format, so a percent sign in it is printed as it stands.
    text->Printf(std::floor(p.x), std::floor(p.y), 0xFFFFFFFF, text->GetDefaultFont(),
                 TextRenderer::AlignLeft, "%s", GetName().GetText());
}

void Entity::Update(float dt)
{
    // An inactive entity's update does nothing at all: it is not moved
    // either, and picks up where it was when it is activated again.
    if (!IsActive())
    {
        return;
    }
    // Taken before the children, machine and script run, so a move made by the script counts as
    // part of the step that ClampToBounds measures.
    previousTranslation = translation;
    StateEntity::Update(dt);
    if (isStatic)
    {
        updatePosition = GetWorldPosition();
        return;
    }
    // One notification for everything below, not one per change.
    SetFlag(FlagNotify, false);
    // Read after the script and before integration. This may mark the world matrix valid again,
    // which is one reason the invalidation at the end is needed.
    updatePosition = GetWorldPosition();

    // Velocity is in units per unit of dt: 4 along x with dt = 0.25 moves the entity by 1.
    translation += velocity * dt;
    SetFlag(FlagLocalValid, false);

    if (rotationMode == RotationEuler)
    {
        eulerRotation += angularVelocity * dt;
        eulerRotation.WrapAngles();
        SetFlag(FlagLocalValid, false);
    }

    ClampToBounds();

    // Notify must be set again before the call below, which would otherwise return at once and
    // leave the world matrix and boxes at the old pose. The call is made even when nothing moved,
    // so an entity in an octree is refiled on every such update.
    SetFlag(FlagNotify, true);
    InvalidateTransform();
}

// Works on translation, so boundsBox is in the parent's space. Each axis is clamped by itself,
// which lets the entity slide along a bound: with a maximum x of 10, a step from 9.5 to 12 ends at
// x = 10 and keeps its y and z.
void Entity::ClampToBounds()
{
    const Vector3 step = translation - previousTranslation;
    bool moved = false;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float value = AxisOf(translation, axis);
        const float low = AxisOf(boundsBox.min, axis);
        const float high = AxisOf(boundsBox.max, axis);
        if (value >= low && value <= high)
        {
            continue;
        }
        if (std::fabs(AxisOf(step, axis)) < MinimumClampStep)
        {
            // Restores all three axes, including any already clamped in this loop, and the break
            // leaves the remaining axes at their previous values.
            translation = previousTranslation;
            moved = true;
            break;
        }
        // Onto the crossed bound: the entity stays inside its box whatever
        // the length of the step.
        Axis(translation, axis) = value < low ? low : high;
        moved = true;
    }
    if (moved)
    {
        // During Update the notify flag is clear and the call below does nothing, the update
        // notifying once at its end. Called from elsewhere with notify set, the clamp reaches the
        // subtree and the octree at once.
        SetFlag(FlagLocalValid, false);
        InvalidateTransform();
    }
}

void Entity::Initialise()
{
    // Set before the walk, so a child's Initialise already finds its parent marked as initialised.
    SetInitialised(true);
    for (Node* child : GetChildren())
    {
        if (child->IsFamily(NodeFamily::Entity))
        {
            static_cast<Entity*>(child)->Initialise();
        }
    }
}

// Null keeps whatever definition was set before. The data is assigned into the entity's own
// member, so giving the definition object other data later needs another call here.
void Entity::SetDefinition(const EntityDefinition* definition)
{
    if (definition == nullptr)
    {
        return;
    }
    hasDefinition = true;
    definitionData = definition->GetData();
}

// Empty because the fields of Entity itself hold no counted references; a derived class that holds
// some overrides it.
void Entity::ReleaseHeldEntities() {}

// An override that draws something must also call this version, or walk the children itself, for
// its subtree to be drawn.
void Entity::RenderDirect()
{
    for (Node* child : GetChildren())
    {
        if (child->IsFamily(NodeFamily::Entity))
        {
            static_cast<Entity*>(child)->RenderDirect();
        }
    }
}

} // namespace velmar
