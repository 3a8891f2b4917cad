// CollisionManager: keeps actors out of the scenery and out of each other.
//
// Actors collide through a cylinder geometry, the scenery through a mesh
// geometry; two meshes never interact. The frame runs inside
// SceneGraph::Update: BeginFrame empties the entity list, the scene tree
// updates (every active renderable entity with a geometry Adds itself),
// Resolve runs the passes, and the registrations read the contacts.
//
// One pass builds the candidate pairs from the scene's entity octree (an
// entity meets the entities of its own node and of every ancestor, each
// unordered pair once), then resolves them in order: two cylinders undo both
// movements and steer the approaching velocities aside; a cylinder in a
// mesh slides along walls, stands on floors, steps up low ledges and is put
// back where it was when it still overlaps. Passes repeat while a pass adds
// contacts, 101 at most, so a resolution that cannot settle leaves each actor
// where its last pass put it. The resolved flag keeps an actor fixed for the
// rest of the frame once a response put it back.
//
// Contacts are kept as pairs ordered by the entities' handles, lower first,
// which is also how the registrations store their pairs: the order, and so
// whatever is reported in it, is the same from run to run. Entities that are
// filed in no octree (made by scripts after the scene was initialised) take
// no part: they have no node to find partners from.
//
// The manager also answers the scene queries (CollisionQueries.cpp): the
// ground under an actor and the nearest hit of a segment against the
// collision geometry of an octree's entities.
//
// Main thread only. The lists hold no references: an entity that dies in
// the middle of a frame takes itself off the list (Forget).
#pragma once

#include "Foundation/Singleton.h"
#include "World/CollisionHit.h"

#include <cstdint>
#include <vector>

namespace velmar
{

class CollisionCylinder;
class CollisionMesh;
class CollisionTriangle;
class Cylinder;
class Entity;
class EntityOctree;
class LineSegment;
class RenderableEntity;
class Vector3;

// A pair of entities that touched, ordered by a key that does not change from
// run to run: the handle, lower first.
struct CollisionContact
{
    RenderableEntity* first = nullptr;
    RenderableEntity* second = nullptr;

    static CollisionContact Of(RenderableEntity* a, RenderableEntity* b);
    bool operator==(const CollisionContact& other) const
    {
        return first == other.first && second == other.second;
    }
};

class CollisionManager : public Singleton<CollisionManager>
{
public:
    struct Pair
    {
        RenderableEntity* a = nullptr;
        RenderableEntity* b = nullptr;
    };

    static constexpr int MaximumPasses = 101;
    // The cosine of 45 degrees: steeper faces are walls, flatter ones floors.
    static constexpr float FloorCosine = 0.707107f;
    // A floor contact at most this far above the position before movement is
    // stood on; up to twice as far, it is a ledge to step up to.
    static constexpr float FloorRise = 7.0f;
    static constexpr float StepRise = 14.0f;
    static constexpr float StepRange = 4.0f;
    static constexpr float StepTolerance = 0.005f;
    static constexpr float PushTime = 0.08f;

    CollisionManager() = default;
    ~CollisionManager() = default;

    CollisionManager(const CollisionManager&) = delete;
    CollisionManager& operator=(const CollisionManager&) = delete;

    // Empties the entity list.
    void BeginFrame();
    // The entity joins this frame's list; its collision index is its place.
    void Add(RenderableEntity* entity);
    // Takes a dying entity off the list, so the passes never reach it.
    void Forget(RenderableEntity* entity);
    // Empties the contacts and runs the passes.
    void Resolve();

    // The pairs of one pass, from the entities' current octree nodes.
    void BuildCandidatePairs(std::vector<Pair>& pairs) const;
    // Resolves each pair by its shapes and appends the pairs that touched.
    void ResolvePairs(const std::vector<Pair>& pairs, std::vector<CollisionContact>& contactList);
    // Actor against actor; true when they touched.
    bool ResolveCylinders(RenderableEntity* a, RenderableEntity* b, const CollisionCylinder& geometryA,
                          const CollisionCylinder& geometryB);
    // Actor against scenery; true when they touched.
    bool ResolveCylinderMesh(RenderableEntity* actor, RenderableEntity* scenery, const CollisionCylinder& geometry,
                             CollisionMesh& mesh);
    // Raises position.y to the lowest height (in steps of the tolerance, at
    // most range above the floor contacts) at which the cylinder, its base
    // moved there, overlaps none of the floors. The cylinder is not changed.
    static void FindStepHeight(const std::vector<const CollisionTriangle*>& floors, const Vector3* vertices,
                               const Cylinder& cylinder, Vector3& position, float range, float tolerance);

    // The ground under an entity with a cylinder geometry, in the space of
    // its translation: the highest place where it stands free on a mesh of
    // its octree. False, the point unchanged, without a cylinder or an
    // octree; false when no mesh lies under it.
    bool GetGroundHeight(RenderableEntity* entity, Vector3& point);
    // The nearest point where the segment meets the collision geometry of an
    // entity of the octree, in world space; the segment's end and false when
    // it meets none (or there is no octree).
    bool IntersectRay(const LineSegment& segment, EntityOctree* octree, Vector3& point);
    // The same, ignoring the excluded entity and, with skipFrozen, frozen
    // entities; hitEntity is the entity hit (null when none).
    bool IntersectSegmentExcluding(bool skipFrozen, const LineSegment& segment, EntityOctree* octree, Vector3& point,
                                   const Entity* excluded, RenderableEntity*& hitEntity);

    const std::vector<RenderableEntity*>& GetEntities() const { return entities; }
    const std::vector<CollisionContact>& GetContacts() const { return contacts; }
    // The passes the last Resolve ran.
    int GetPassCount() const { return passCount; }

private:
    std::vector<RenderableEntity*> entities;
    std::vector<CollisionContact> contacts;
    int passCount = 0;
    // Scratch lists kept between frames, so a frame allocates nothing once
    // they have grown.
    std::vector<Pair> pairs;
    std::vector<CollisionHit> hits;
    std::vector<const CollisionTriangle*> floors;
    std::vector<const CollisionHit*> walls;
};

} // namespace velmar
