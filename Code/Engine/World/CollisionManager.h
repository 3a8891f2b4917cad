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
// unordered pair once, less the pairs too far apart to touch in the pass:
// an actor high in the tree would otherwise be tried against every actor
// below it), then resolves them in order: two cylinders undo both
// movements and steer the approaching velocities aside; a cylinder in a
// mesh slides along walls, stands on floors, steps up low ledges and is put
// back where it was when it still overlaps. Passes repeat while a pass adds
// contacts, 101 at most, so a resolution that cannot settle leaves each actor
// where its last pass put it. The resolved flag keeps an actor fixed for the
// rest of the frame once a response put it back. Meshes stay where they are
// while the passes run, so a mesh query that met nothing is remembered with
// the actor's world matrix: the same actor at the same matrix is not asked
// again in a later pass, and a place a response found free is asked at the
// very matrix the next pass would ask at.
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
#include "Foundation/Matrix4.h"
#include "World/CollisionGeometry.h"
#include "World/CollisionHit.h"

#include <cstdint>
#include <unordered_map>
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
class OctreeNode;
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

    // The pairs of one pass, from the entities' current octree nodes, less
    // those that cannot touch in it: two meshes, and shapes too far apart
    // for any response of the pass to bring together.
    void BuildCandidatePairs(std::vector<Pair>& pairs);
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
    // A cylinder query against a mesh that met nothing, and the actor's world
    // matrix it was made at. Meshes never move while the passes run, and
    // the response reads nothing else that a miss depends on, so the same
    // actor at the same matrix misses again: later passes skip the query.
    struct Miss
    {
        const RenderableEntity* scenery = nullptr;
        const CollisionMesh* mesh = nullptr;
        const CollisionCylinder* geometry = nullptr;
        Matrix4 world;
    };
    static constexpr size_t MissesPerActor = 2;
    struct MissList
    {
        Miss misses[MissesPerActor];
        uint8_t next = 0;
    };

    // The actor's miss list when it is in this frame's list, null otherwise.
    MissList* MissesOf(const RenderableEntity* actor);
    static bool Missed(const MissList& list, const RenderableEntity* scenery, const CollisionMesh& mesh,
                       const CollisionCylinder& geometry, const Matrix4& world);
    static void RecordMiss(MissList& list, const RenderableEntity* scenery, const CollisionMesh& mesh,
                           const CollisionCylinder& geometry, const Matrix4& world);

    // Where an entity's shape can be during one pass, in world space, for
    // the candidate pairs: the sphere of an actor's foot the actor response
    // tests, the sphere of its box the mesh query starts from, and how far
    // its responses in the pass can move it; the bounding sphere of an
    // unturned, unscaled mesh.
    struct Reach
    {
        CollisionGeometry::ShapeKind kind = CollisionGeometry::ShapeNone;
        bool axisAligned = false;
        Vector3 foot;
        float footRadius = 0.0f;
        Vector3 centre;
        float radius = 0.0f;
        float margin = 0.0f;
        // The largest coordinate of the foot and of the centre, which sets
        // how far rounding can move them.
        float footSize = 0.0f;
        float centreSize = 0.0f;
    };

    static Reach ReachOf(RenderableEntity* entity);
    static inline bool MayTouch(const Reach& s, const Reach& p);
    // The extent of a reach along the axis (0 x, 2 z), grown a little more
    // than MayMeet grows its sums for rounding, so that two reaches that may
    // meet always overlap there. A mesh that is turned or scaled has no
    // sphere and spans the whole axis; so does anything not finite.
    static void ExtentOf(const Reach& reach, int axis, float& low, float& high);

    // An entity of a node's list that takes part, as the pass being built
    // reads it: its reach, and its place in this frame's list (none when it
    // is not in it).
    struct Member
    {
        RenderableEntity* entity = nullptr;
        uint32_t listedIndex = UINT32_MAX;
        uint32_t reach = 0;
        // Its extent along the node's sorting axis, when the node sorts.
        float low = 0.0f;
        float high = 0.0f;
    };
    // A node's members in list order, and for a node that sorts them, those
    // of usual width by where they begin and the wide ones apart (both as
    // places in the order list).
    struct NodeSpan
    {
        uint32_t first = 0;
        uint32_t count = 0;
        bool sorted = false;
        int axis = 0;
        float widest = 0.0f;
        uint32_t sortedFirst = 0;
        uint32_t sortedCount = 0;
        uint32_t wideFirst = 0;
        uint32_t wideCount = 0;
    };
    // The node's members, read from its list the first time a pass asks.
    const NodeSpan& MembersOf(const OctreeNode* node);

    std::vector<RenderableEntity*> entities;
    // For the pass being built: by collision index, then those of entities
    // met in the octree that are not in this frame's list.
    std::vector<Reach> reaches;
    std::vector<Member> members;
    std::vector<uint32_t> order;
    std::unordered_map<const OctreeNode*, NodeSpan> nodeSpans;
    std::vector<float> widthScratch;
    std::vector<uint32_t> metScratch;
    // By collision index; emptied when the passes start.
    std::vector<MissList> missLists;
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
