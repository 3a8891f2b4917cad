// Entity: the 3D entity, a StateEntity with a local transform, cached
// matrices and boxes, linear and angular velocity, a bounds box that keeps it
// inside a region, and its own copy of an entity definition's data.
//
// Conventions: Matrix4 with row vectors (point x matrix, translation in the
// last row); a world matrix is local x the parent's world matrix; angles are
// radians. In a 3D tree every parent is an Entity.
//
// Caches. The local, world and inverse-world matrices, the world box and the
// subtree box are rebuilt lazily behind the flag bits below; a getter rebuilds
// only what a change marked stale, and a parent's world matrix is computed
// once for all its children. Every transform setter clears the local flag and
// calls InvalidateTransform, which clears the world, inverse and box flags of
// the entity and of its whole subtree. While the notify flag is clear,
// InvalidateTransform does nothing: the update uses that to change several
// fields and notify the subtree once. After any setter, after Update and
// whenever a getter is called, the caches agree with the fields.
//
// Rotation modes: 0 builds the local matrix from the Euler angles
// (Matrix4::FromEulerAngles: z first, then x, then y); 2 means the local
// matrix was given explicitly (SetLocalTransform) and is rebuilt, when it
// must be, from scale x orientation x translation. An explicit matrix lasts
// until the next rebuild: any setter, or the update of a non-static entity.
//
// The update integrates velocity and angular velocity (Euler mode only,
// angles wrapped into [0, 2 pi)) after the children, machine and script, then
// keeps the translation inside the bounds box. A static entity is neither
// moved nor turned, and its bounds are not enforced; its children still
// update. An inactive entity is not moved either: its update does nothing.
#pragma once

#include "Foundation/AABB.h"
#include "Foundation/Matrix4.h"
#include "Foundation/Quaternion.h"
#include "Foundation/Vector3.h"
#include "World/EntityDefinitionData.h"
#include "World/StateEntity.h"

#include <cstdint>

namespace velmar
{

class EntityDefinition;
class EntityOctree;
class OctreeNode;

class Entity : public StateEntity
{
public:
    // The bits of the flags byte.
    static constexpr uint8_t FlagNotify = 0x01;       // InvalidateTransform acts
    static constexpr uint8_t FlagLocalValid = 0x02;   // local matrix cache
    static constexpr uint8_t FlagWorldValid = 0x04;   // world matrix cache
    static constexpr uint8_t FlagInverseValid = 0x10; // inverse world matrix cache
    static constexpr uint8_t FlagSpatial = 0x20;      // in the octree and the parent's subtree box
    static constexpr uint8_t FlagWorldBoxValid = 0x40;
    static constexpr uint8_t FlagSubtreeBoxValid = 0x80;

    static constexpr int32_t RotationEuler = 0;
    static constexpr int32_t RotationExplicit = 2;

    Entity();
    ~Entity() override;

    // Integration after the children, the state machine and the script.
    void Update(float dt) override;
    // Sets the initialised flag, then initialises every child in order.
    virtual void Initialise();
    // Clears the derived caches down the subtree and files the entity anew
    // in its octree, when it is in one (nothing while notify is clear).
    virtual void InvalidateTransform();
    // Copies the definition's data record; has-definition := true. Null does nothing.
    virtual void SetDefinition(const EntityDefinition* definition);
    // The children's direct pass, in order; an Entity draws nothing itself.
    virtual void RenderDirect();
    // Gives back every counted reference the entity holds on other entities
    // besides its children (camera targets, partners). The container calls it
    // on every entity before it deletes them all at shutdown, so that no
    // destructor gives back a reference to an entity deleted before it.
    virtual void ReleaseHeldEntities();

    const Matrix4& GetLocalMatrix();
    const Matrix4& GetWorldMatrix();
    // The view matrix of a camera.
    const Matrix4& GetInverseWorldMatrix();
    // The first three columns of each row, twelve floats row by row.
    void GetWorldMatrix3x4(float out[12]);
    void GetInverseWorldMatrix3x4(float out[12]);
    Vector3 GetWorldPosition();
    // The velocity turned into world space by the parent's rotation rows.
    Vector3 GetWorldVelocity();
    float GetHorizontalSpeed() const;

    const Vector3& GetTranslation() const { return translation; }
    void SetTranslation(const Vector3& value);
    // The world point as the local translation: through the parent's inverse
    // world matrix when there is a parent; then as SetTranslation.
    void SetWorldTranslation(const Vector3& worldPoint);
    // A world point in the space of the translation (the parent's space).
    Vector3 WorldToParentLocal(const Vector3& worldPoint);
    // The other way: a point in the space of the translation, in world space.
    Vector3 ParentLocalToWorld(const Vector3& localPoint);
    // The world vector turned into the parent's space, stored as the velocity.
    void SetWorldVelocity(const Vector3& worldVector);
    void SetTranslation(float x, float y, float z) { SetTranslation(Vector3(x, y, z)); }
    const Vector3& GetEulerRotation() const { return eulerRotation; }
    // Also returns the entity to Euler mode.
    void SetEulerRotation(const Vector3& value);
    void SetEulerRotation(float x, float y, float z) { SetEulerRotation(Vector3(x, y, z)); }
    const Vector3& GetScale() const { return scale; }
    void SetScale(const Vector3& value);
    // The given matrix becomes the valid local matrix; translation := its
    // last row; rotation mode 2.
    void SetLocalTransform(const Matrix4& local);
    int32_t GetRotationMode() const { return rotationMode; }
    const Quaternion& GetOrientation() const { return orientation; }

    const AABB& GetWorldAABB();
    const AABB& GetSubtreeAABB();
    const AABB& GetLocalAABB() const { return localBox; }
    void SetLocalAABB(const AABB& box);

    // Keeps the translation inside the bounds box, measured against the
    // translation at the start of the update.
    void ClampToBounds();

    // Plain fields that scripts and loaders set directly.
    Vector3 velocity;
    Vector3 angularVelocity;
    AABB boundsBox;
    float gravity = 0.0f;
    bool isStatic = false;
    // Whether a script holds the reference the entity was created with (the
    // script functions' CreateEntity): the one reference that a script may
    // give back. Entities of scene graphs and of the engine hold none.
    bool scriptReference = false;

    const Vector3& GetPreviousTranslation() const { return previousTranslation; }
    void SetPreviousTranslation(const Vector3& value) { previousTranslation = value; }
    // The world position the latest update took before the entity moved.
    const Vector3& GetUpdatePosition() const { return updatePosition; }

    uint8_t GetFlags() const { return flags; }
    bool HasFlag(uint8_t bit) const { return (flags & bit) != 0; }
    void SetFlag(uint8_t bit, bool on);

    const EntityDefinitionData& GetDefinitionData() const { return definitionData; }
    bool HasDefinition() const { return hasDefinition; }

    // The octree node that holds the entity and its octree; both null while
    // it is filed in none (always so for an entity added to the scene after
    // it was initialised). Only the octree sets them.
    OctreeNode* GetOctreeNode() const { return octreeNode; }
    EntityOctree* GetOctree() const { return octree; }
    void SetOctreeEntry(OctreeNode* node, EntityOctree* tree)
    {
        octreeNode = node;
        octree = tree;
    }

    // Prints the name at the entity's screen position through the current
    // camera, white with a shadow, in the text renderer's default font.
    void RenderName();
    // The engine's "showEntityNames" console variable, read as it is now;
    // false where no such global exists.
    static bool ShowsNames();

protected:
    // The parent as an Entity, or null for a root (or a parent of another family).
    Entity* GetParentEntity() const;

private:
    Matrix4 localMatrix;
    Matrix4 worldMatrix;
    Matrix4 inverseWorldMatrix;
    int32_t rotationMode = RotationEuler;
    Vector3 translation;
    Vector3 eulerRotation;
    Quaternion orientation;
    Vector3 scale = Vector3(1.0f, 1.0f, 1.0f);
    Vector3 previousTranslation;
    Vector3 updatePosition;
    AABB localBox;
    AABB worldBox;
    AABB subtreeBox;
    uint8_t flags = FlagNotify | FlagSpatial;
    OctreeNode* octreeNode = nullptr;
    EntityOctree* octree = nullptr;
    EntityDefinitionData definitionData;
    bool hasDefinition = false;
};

} // namespace velmar
