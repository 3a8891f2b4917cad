// CollisionQueries: ground height and ray queries of the collision manager
// (see CollisionQueries.h and CollisionManager.h). Both walk an entity
// octree from its root and change nothing.
#include "World/CollisionQueries.h"

#include "Foundation/AABB.h"
#include "Foundation/Matrix4.h"
#include "World/CollisionCylinder.h"
#include "World/CollisionGeometry.h"
#include "World/CollisionManager.h"
#include "World/CollisionMesh.h"
#include "World/Cylinder.h"
#include "World/EntityOctree.h"
#include "World/LineSegment.h"
#include "World/NodeKinds.h"
#include "World/RenderableEntity.h"
#include "World/Sphere.h"

#include <cmath>
#include <vector>

namespace velmar
{
namespace
{

// How far below and above a point the ground is looked for.
constexpr float GroundReach = 10000.0f;
// The ground column of GetGroundHeight reaches this far up and down.
constexpr float ColumnReach = 100000.0f;
// Settled heights lie on this grid.
constexpr float SettleGridSteps = 50.0f;
// The reciprocal of SettleGridSteps (50 * 0.02 = 1); change the two together.
constexpr float SettleGrid = 0.02f;
constexpr float SettleTolerance = 0.001f;

// The queries run on the main thread only, one at a time, so one hit list
// serves them all and they allocate nothing once it has grown.
std::vector<CollisionHit>& ScratchHits()
{
    // Each caller gets the same list, so a later query overwrites the hits of an earlier one.
    // Finish reading them before making another mesh query.
    static std::vector<CollisionHit> hits;
    return hits;
}

// The entity of a node's list as a renderable entity taking part in the
// queries (the Render flag on, the wanted geometry), or null.
RenderableEntity* QueryEntity(Link* item)
{
    Entity* entity = EntityOctree::EntityOf(item);
    // The kind must be known before the static_cast below, which checks nothing itself.
    if (!entity->IsKind(EntityKind::Renderable))
    {
        return nullptr;
    }
    auto* renderable = static_cast<RenderableEntity*>(entity);
    if (!renderable->HasRenderFlag(RenderableEntity::RenderFlagRender) ||
        renderable->GetCollisionGeometry() == nullptr)
    {
        return nullptr;
    }
    return renderable;
}

// Needs an entity with a geometry, which QueryEntity has already made sure of. Other shapes give
// null.
CollisionMesh* MeshOf(RenderableEntity* entity)
{
    CollisionGeometry* geometry = entity->GetCollisionGeometry();
    if (geometry->GetShapeKind() != CollisionGeometry::ShapeMesh)
    {
        return nullptr;
    }
    return static_cast<CollisionMesh*>(geometry);
}

} // namespace

// Tries the downward segment first, and a hit there wins even if a surface above is nearer: from y
// = 5, surfaces at 3 and 6 give 3, while surfaces at 6 and 9 give 6. When both segments miss, the
// point is left as it was.
bool GroundHeightOnMesh(CollisionMesh& mesh, Vector3& point)
{
    std::vector<CollisionHit>& hits = ScratchHits();
    const LineSegment down(Vector3(point.x, point.y - GroundReach, point.z), point);
    // Passing false gathers the hits without stopping at the first, which need not be the highest.
    mesh.IntersectSegment(down, hits, false);
    if (!hits.empty())
    {
        // Starts at the far end of the segment, so a hit on the segment can only raise it.
        float highest = point.y - GroundReach;
        for (const CollisionHit& hit : hits)
        {
            highest = std::fmax(highest, hit.point.y);
        }
        point.y = highest;
        return true;
    }
    const LineSegment up(Vector3(point.x, point.y + GroundReach, point.z), point);
    mesh.IntersectSegment(up, hits, false);
    if (hits.empty())
    {
        return false;
    }
    float lowest = point.y + GroundReach;
    for (const CollisionHit& hit : hits)
    {
        lowest = std::fmin(lowest, hit.point.y);
    }
    point.y = lowest;
    return true;
}

// Rounds the height up to the grid, then tests the cylinder one range below it. Only if that is
// blocked does it bisect between one range below and one range above; x and z stay fixed.
void SettleOnMesh(CollisionMesh& mesh, const CollisionCylinder& geometry, Vector3& point, float range,
                  float tolerance)
{
    // Rounds up, never down: 1.23 * 50 = 61.5 becomes 62, giving 1.24.
    const float grid = std::ceil(point.y * SettleGridSteps) * SettleGrid;
    point.y = grid;
    const Cylinder& shape = geometry.GetCylinder();
    std::vector<CollisionHit>& hits = ScratchHits();
    // Box and cylinder are moved by the same offset so that they keep describing the same place.
    // One hit settles the question, hence the stop at the first.
    const auto blocked = [&](float height) {
        const Vector3 offset(point.x, height, point.z);
        Cylinder trial;
        trial.Set(shape.axis.start + offset, shape.axis.end + offset, shape.radius);
        AABB box = geometry.GetBounds();
        box.Translate(offset);
        mesh.IntersectCylinder(box, trial, hits, true);
        return !hits.empty();
    };
    // An interval no wider than the tolerance leaves nothing to bisect, so the upper end is taken
    // untested. The negated comparison also sends NaN here.
    if (!(tolerance < 2.0f * range))
    {
        point.y = grid + range;
        return;
    }
    // Bisection needs a blocked lower end. Without one the rounded height, already stored in
    // point.y, stands.
    if (!blocked(grid - range))
    {
        return;
    }
    // With grid 1.24 and range 0.5 the search runs from 0.74 to 1.74. If heights up to 1.30 are
    // blocked, 1.24 fails, 1.49 passes, and the result ends within twice the tolerance above 1.30.
    point.y = BisectFreeHeight(grid - range, grid + range, tolerance, blocked);
}

// Drops the entity's origin onto each mesh whose node meets a vertical column through it, settles
// the cylinder there and keeps the highest result in the entity's parent space. If the first check
// fails, point is untouched; if no ground is found later, it holds the bottom of the column.
bool CollisionManager::GetGroundHeight(RenderableEntity* entity, Vector3& point)
{
    CollisionGeometry* geometry = entity->GetCollisionGeometry();
    EntityOctree* octree = entity->GetOctree();
    if (geometry == nullptr || geometry->GetShapeKind() != CollisionGeometry::ShapeCylinder || octree == nullptr)
    {
        return false;
    }
    const auto& cylinder = *static_cast<CollisionCylinder*>(geometry);
    // This low start is the height to beat, so a candidate must lie above it to count.
    point = Vector3(entity->GetTranslation().x, -ColumnReach, entity->GetTranslation().z);
    const Vector3 where = entity->GetWorldPosition();
    AABB column;
    column.FromCorners(Vector3(where.x, -ColumnReach, where.z), Vector3(where.x, ColumnReach, where.z));

    bool found = false;
    for (OctreeNode* node = octree; node != nullptr;)
    {
        const bool visit = node->bounds.Intersects(column);
        if (visit)
        {
            for (Link* item = node->head; item != nullptr; item = item->next)
            {
                RenderableEntity* scenery = QueryEntity(item);
                // The asking entity drops out here too, since its own geometry is a cylinder.
                CollisionMesh* mesh = scenery != nullptr ? MeshOf(scenery) : nullptr;
                if (mesh == nullptr)
                {
                    continue;
                }
                // Leads from the entity's space through the world into the mesh's space. The
                // translation is therefore the entity's origin as the mesh sees it, which is what
                // GroundHeightOnMesh expects.
                const Matrix4 toScenery = entity->GetWorldMatrix() * scenery->GetInverseWorldMatrix();
                Vector3 ground = toScenery.GetTranslation();
                if (!GroundHeightOnMesh(*mesh, ground))
                {
                    continue;
                }
                SettleOnMesh(*mesh, cylinder, ground, cylinder.GetCylinder().radius, SettleTolerance);
                // Heights from different meshes can only be compared in a common space, so each
                // goes back through the world to the parent's space first.
                const Vector3 candidate =
                    entity->WorldToParentLocal(scenery->GetWorldMatrix().TransformPoint(ground));
                if (candidate.y > point.y)
                {
                    point = candidate;
                    found = true;
                }
            }
        }
        node = node->NextInTree(octree, visit);
    }
    return found;
}

// Excludes no entity, counts frozen ones, and drops the entity that was hit.
bool CollisionManager::IntersectRay(const LineSegment& segment, EntityOctree* octree, Vector3& point)
{
    RenderableEntity* unused = nullptr;
    return IntersectSegmentExcluding(false, segment, octree, point, nullptr, unused);
}

// Keeps the nearest hit so far in point, which starts at the segment's end and moves closer with
// each accepted hit. On a miss, point is that end and hitEntity is null.
bool CollisionManager::IntersectSegmentExcluding(bool skipFrozen, const LineSegment& segment, EntityOctree* octree,
                                                 Vector3& point, const Entity* excluded,
                                                 RenderableEntity*& hitEntity)
{
    point = segment.end;
    hitEntity = nullptr;
    if (octree == nullptr)
    {
        return false;
    }
    // The smallest sphere around the segment: from (0,0,0) to (10,0,0) it has centre (5,0,0) and
    // radius 5. It covers much space beside the line, so nodes that pass must also pass the box
    // test.
    const Sphere reach((segment.start + segment.end) * 0.5f, segment.length * 0.5f);
    std::vector<CollisionHit>& meshHits = ScratchHits();
    bool found = false;
    for (OctreeNode* node = octree; node != nullptr;)
    {
        const bool visit = reach.Intersects(node->GetBoundingSphere()) &&
                           node->bounds.IntersectsSegment(segment.start, segment.end, segment.delta);
        if (visit)
        {
            for (Link* item = node->head; item != nullptr; item = item->next)
            {
                RenderableEntity* entity = QueryEntity(item);
                if (entity == nullptr || entity == excluded || (skipFrozen && entity->frozen))
                {
                    continue;
                }
                const Matrix4& inverse = entity->GetInverseWorldMatrix();
                const LineSegment local(inverse.TransformPoint(segment.start), inverse.TransformPoint(segment.end));
                // The best distance is measured again in each entity's space, because a scaling
                // matrix changes lengths: at scale 2, a world distance of 10 is 5 here. Squared
                // distances suffice for comparing.
                const float nearestSquared = local.start.DistanceSquared(inverse.TransformPoint(point));
                CollisionGeometry* geometry = entity->GetCollisionGeometry();
                bool nearer = false;
                Vector3 best;
                if (geometry->GetShapeKind() == CollisionGeometry::ShapeCylinder)
                {
                    const Cylinder& cylinder = static_cast<CollisionCylinder*>(geometry)->GetCylinder();
                    Vector3 entry;
                    // The comparison is strict, so on a tie the entity found earlier stays.
                    if (cylinder.IntersectSegment(local, entry) && nearestSquared > entry.DistanceSquared(local.start))
                    {
                        best = entry;
                        nearer = true;
                    }
                }
                else if (geometry->GetShapeKind() == CollisionGeometry::ShapeMesh)
                {
                    // Hits are gathered in full because the nearest is wanted, not the first one
                    // found.
                    static_cast<CollisionMesh*>(geometry)->IntersectSegment(local, meshHits, false);
                    float bestSquared = nearestSquared;
                    for (const CollisionHit& hit : meshHits)
                    {
                        const float squared = hit.point.DistanceSquared(local.start);
                        if (squared < bestSquared)
                        {
                            bestSquared = squared;
                            best = hit.point;
                            nearer = true;
                        }
                    }
                }
                if (nearer)
                {
                    // Back to world space, where the next entity's comparison starts from.
                    point = entity->GetWorldMatrix().TransformPoint(best);
                    hitEntity = entity;
                    found = true;
                }
            }
        }
        node = node->NextInTree(octree, visit);
    }
    return found;
}

} // namespace velmar
