// CollisionManager: the frame's list, the passes, the candidate pairs and
// the two responses (see CollisionManager.h). The queries are in
// CollisionQueries.cpp.
#include "World/CollisionManager.h"

#include "Foundation/AABB.h"
#include "Foundation/Matrix4.h"
#include "Foundation/Vector3.h"
#include "World/CollisionCylinder.h"
#include "World/CollisionGeometry.h"
#include "World/CollisionMesh.h"
#include "World/CollisionQueries.h"
#include "World/CollisionTriangle.h"
#include "World/Cylinder.h"
#include "World/NodeKinds.h"
#include "World/OctreeNode.h"
#include "World/EntityOctree.h"
#include "World/RenderableEntity.h"
#include "World/Sphere.h"
#include "World/TriangleOctree.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmar
{
namespace
{

// The y of the world matrix's Y row: an actor leaning further than this does
// not collide with other actors.
constexpr float UprightCosine = 0.999999f;
// What is left of an actor's speed after it walked into another actor.
constexpr float PushSpeedShare = 0.25f;
// Below this, a separation or a wall direction has no direction at all.
constexpr float DirectionEpsilon = 0.00001f;
// How far an airborne actor is pushed off a wall, and how much of its speed
// into a wall an actor on a floor loses per wall.
constexpr float AirWallPush = 0.1f;
constexpr float FloorWallLoss = 0.05f;
// A wall triangle none of whose corners rises this far above the floor
// contact is the floor's edge, not a wall.
constexpr float FloorEdgeRise = 1.0f;

float Sign(float value)
{
    return value >= 0.0f ? 1.0f : -1.0f;
}

bool TakesPart(const RenderableEntity* entity)
{
    return entity->HasRenderFlag(RenderableEntity::RenderFlagRender) && entity->GetCollisionGeometry() != nullptr;
}

bool IsRenderable(const Entity* entity)
{
    return entity->IsKind(EntityKind::Renderable);
}

void MoveCylinder(Cylinder& cylinder, AABB& box, const Vector3& offset)
{
    cylinder.axis.start += offset;
    cylinder.axis.end += offset;
    cylinder.UpdatePlanes();
    cylinder.UpdateFrame();
    box.Translate(offset);
}

// Whether the actor's box, its bounds carried into the mesh's space by
// toMesh, surely misses the bounding sphere of the mesh's root node, so the
// cylinder query could meet nothing. Most pairs of an actor with scenery are
// of this kind (every obstacle filed in a node above the actor is a
// candidate), and the exact box of the query costs eight transformed
// corners: this bound costs one. The transformed box is centred on the
// transformed centre and its half extents are |M| times the bounds' own, up
// to rounding, for which the padding leaves a wide margin.
bool OutOfMeshReach(const TriangleOctree& tree, const AABB& bounds, const Matrix4& toMesh)
{
    constexpr float RelativePadding = 1e-4f;
    constexpr float FixedPadding = 1e-3f;
    const float* m = toMesh.m;
    const Vector3 half((bounds.max - bounds.min) * 0.5f);
    const Vector3 h(std::fabs(half.x), std::fabs(half.y), std::fabs(half.z));
    const Vector3 extents(std::fabs(m[0]) * h.x + std::fabs(m[4]) * h.y + std::fabs(m[8]) * h.z,
                          std::fabs(m[1]) * h.x + std::fabs(m[5]) * h.y + std::fabs(m[9]) * h.z,
                          std::fabs(m[2]) * h.x + std::fabs(m[6]) * h.y + std::fabs(m[10]) * h.z);
    const Vector3 centre = toMesh.TransformPoint((bounds.min + bounds.max) * 0.5f);
    const Sphere root = tree.GetBoundingSphere();
    const float size = std::max({std::fabs(centre.x), std::fabs(centre.y), std::fabs(centre.z),
                                 std::fabs(root.centre.x), std::fabs(root.centre.y), std::fabs(root.centre.z)});
    const float radius = extents.Length();
    const float reach = (radius + root.radius + size) * RelativePadding + radius + root.radius + FixedPadding;
    // Written so that NaN rejects nothing: the query then decides.
    return centre.DistanceSquared(root.centre) > reach * reach;
}

} // namespace

CollisionContact CollisionContact::Of(RenderableEntity* a, RenderableEntity* b)
{
    const int32_t handleA = a->GetHandle();
    const int32_t handleB = b->GetHandle();
    // Entities outside the handle registry share handle 0; only for them does
    // the address decide, which is all that is left to tell them apart.
    const bool aFirst = handleA != handleB ? handleA < handleB : std::less<RenderableEntity*>()(a, b);
    return aFirst ? CollisionContact{a, b} : CollisionContact{b, a};
}

void CollisionManager::BeginFrame()
{
    entities.clear();
}

void CollisionManager::Add(RenderableEntity* entity)
{
    entity->collisionIndex = static_cast<int32_t>(entities.size());
    entities.push_back(entity);
}

void CollisionManager::Forget(RenderableEntity* entity)
{
    const auto index = static_cast<size_t>(entity->collisionIndex);
    if (index < entities.size() && entities[index] == entity)
    {
        entities[index] = nullptr;
    }
    for (CollisionContact& contact : contacts)
    {
        if (contact.first == entity || contact.second == entity)
        {
            contact = CollisionContact{};
        }
    }
}

void CollisionManager::Resolve()
{
    contacts.clear();
    passCount = 0;
    while (passCount < MaximumPasses)
    {
        BuildCandidatePairs(pairs);
        const size_t before = contacts.size();
        ResolvePairs(pairs, contacts);
        ++passCount;
        if (contacts.size() == before)
        {
            break;
        }
    }
}

void CollisionManager::BuildCandidatePairs(std::vector<Pair>& pairList) const
{
    pairList.clear();
    for (size_t i = 0; i < entities.size(); ++i)
    {
        RenderableEntity* s = entities[i];
        if (s == nullptr || !TakesPart(s) || s->GetOctreeNode() == nullptr)
        {
            continue;
        }
        const OctreeNode* home = s->GetOctreeNode();
        for (const OctreeNode* node = home; node != nullptr; node = node->parent)
        {
            for (Link* item = node->head; item != nullptr; item = item->next)
            {
                Entity* candidate = EntityOctree::EntityOf(item);
                if (candidate == s || !IsRenderable(candidate))
                {
                    continue;
                }
                auto* p = static_cast<RenderableEntity*>(candidate);
                if (!TakesPart(p) || (s->isStatic && p->isStatic))
                {
                    continue;
                }
                // S is in P's partner list exactly when P took the part of S
                // earlier in this list and met S on its own way up: P listed
                // before S, and S in P's node or above it. P lies in S's node
                // or above, so that means the two share a node.
                const auto index = static_cast<size_t>(p->collisionIndex);
                const bool listed = index < entities.size() && entities[index] == p;
                if (listed && index < i && node == home)
                {
                    continue;
                }
                pairList.push_back(Pair{s, p});
            }
        }
    }
}

void CollisionManager::ResolvePairs(const std::vector<Pair>& pairList, std::vector<CollisionContact>& contactList)
{
    constexpr uint8_t Resolved = RenderableEntity::RenderFlagResolved;
    for (const Pair& pair : pairList)
    {
        if (pair.a->HasRenderFlag(Resolved) && pair.b->HasRenderFlag(Resolved))
        {
            continue;
        }
        CollisionGeometry* geometryA = pair.a->GetCollisionGeometry();
        CollisionGeometry* geometryB = pair.b->GetCollisionGeometry();
        const CollisionGeometry::ShapeKind kindA = geometryA->GetShapeKind();
        const CollisionGeometry::ShapeKind kindB = geometryB->GetShapeKind();
        bool touched = false;
        if (kindA == CollisionGeometry::ShapeCylinder && kindB == CollisionGeometry::ShapeCylinder)
        {
            touched = ResolveCylinders(pair.a, pair.b, *static_cast<CollisionCylinder*>(geometryA),
                                       *static_cast<CollisionCylinder*>(geometryB));
        }
        else if (kindA == CollisionGeometry::ShapeCylinder && kindB == CollisionGeometry::ShapeMesh)
        {
            touched = ResolveCylinderMesh(pair.a, pair.b, *static_cast<CollisionCylinder*>(geometryA),
                                          *static_cast<CollisionMesh*>(geometryB));
        }
        else if (kindA == CollisionGeometry::ShapeMesh && kindB == CollisionGeometry::ShapeCylinder)
        {
            touched = ResolveCylinderMesh(pair.b, pair.a, *static_cast<CollisionCylinder*>(geometryB),
                                          *static_cast<CollisionMesh*>(geometryA));
        }
        if (touched)
        {
            contactList.push_back(CollisionContact::Of(pair.a, pair.b));
        }
    }
}

bool CollisionManager::ResolveCylinders(RenderableEntity* a, RenderableEntity* b, const CollisionCylinder& geometryA,
                                        const CollisionCylinder& geometryB)
{
    if (a->GetWorldMatrix().m[5] < UprightCosine || b->GetWorldMatrix().m[5] < UprightCosine)
    {
        return false;
    }
    const Vector3 positionA = a->GetWorldPosition();
    const Vector3 positionB = b->GetWorldPosition();
    if (!Sphere(positionA, geometryA.GetBounds().radius).Intersects(Sphere(positionB, geometryB.GetBounds().radius)))
    {
        return false;
    }
    const Cylinder& shapeA = geometryA.GetCylinder();
    const Cylinder& shapeB = geometryB.GetCylinder();
    Cylinder cylinderA;
    cylinderA.Set(positionA + shapeA.axis.start, positionA + shapeA.axis.end, shapeA.radius);
    Cylinder cylinderB;
    cylinderB.Set(positionB + shapeB.axis.start, positionB + shapeB.axis.end, shapeB.radius);
    if (!cylinderA.IntersectsCylinder(cylinderB))
    {
        return false;
    }

    // From B to A. Two actors at one spot have no direction to part along:
    // they are still put back, but nobody is steered (a normalised zero
    // would steer them at 1e12).
    Vector3 apart(positionA.x - positionB.x, 0.0f, positionA.z - positionB.z);
    if (apart.Length() > DirectionEpsilon)
    {
        apart.Normalise();
    }
    else
    {
        apart = Vector3();
    }

    struct Side
    {
        RenderableEntity* entity;
        const Cylinder* shape;
        Vector3 normal;
    };
    const Side sides[2] = {{a, &shapeA, apart}, {b, &shapeB, -apart}};
    for (const Side& side : sides)
    {
        RenderableEntity* entity = side.entity;
        if (entity->HasRenderFlag(RenderableEntity::RenderFlagResolved))
        {
            continue;
        }
        const Vector3& n = side.normal;
        const Vector3 velocity = entity->GetWorldVelocity();
        const float approach = Vector3::Dot(velocity, n);
        if (approach < 0.0f)
        {
            const Vector3 along = velocity - n * approach;
            Vector3 across = Vector3::Cross(n, side.shape->axis.delta);
            const bool hasAcross = across.Length() > DirectionEpsilon;
            Vector3 steered = along;
            if (hasAcross)
            {
                across.Normalise();
                const Vector3 turn = across * std::fabs(Vector3::Dot(across, along)) *
                                     Sign(Vector3::Cross(n, along).y);
                steered = along - turn * PushSpeedShare;
            }
            const float limit = PushSpeedShare * velocity.Length();
            if (steered.LengthSquared() > limit * limit)
            {
                steered = steered * (limit / steered.Length());
            }
            entity->pushTimer = PushTime;
            entity->SetWorldVelocity(steered);
        }
        entity->SetTranslation(entity->GetPreviousTranslation());
        entity->SetRenderFlag(RenderableEntity::RenderFlagResolved, true);
    }
    return true;
}

bool CollisionManager::ResolveCylinderMesh(RenderableEntity* actor, RenderableEntity* scenery,
                                           const CollisionCylinder& geometry, CollisionMesh& mesh)
{
    if (actor->HasRenderFlag(RenderableEntity::RenderFlagResolved) || mesh.GetTree() == nullptr)
    {
        return false;
    }
    const Matrix4& sceneryInverse = scenery->GetInverseWorldMatrix();
    const Matrix4 toScenery = actor->GetWorldMatrix() * sceneryInverse;
    if (OutOfMeshReach(*mesh.GetTree(), geometry.GetBounds(), toScenery))
    {
        return false;
    }
    const Cylinder& shape = geometry.GetCylinder();
    Cylinder cylinder;
    cylinder.Set(toScenery.TransformPoint(shape.axis.start), toScenery.TransformPoint(shape.axis.end), shape.radius);
    AABB box;
    box.FromTransformedBox(geometry.GetBounds().min, geometry.GetBounds().max, toScenery);

    mesh.IntersectCylinder(box, cylinder, hits, false);
    if (hits.empty())
    {
        return false;
    }

    const Vector3* vertices = mesh.GetTree()->GetVertices().data();
    const Vector3 position = toScenery.GetTranslation();
    const Vector3 before = sceneryInverse.TransformPoint(actor->GetUpdatePosition());
    Vector3 move = position - before;
    Vector3 velocity = sceneryInverse.RotateVector(actor->GetWorldVelocity());
    bool grounded = false;
    float floorHeight = position.y;
    float stepHeight = std::numeric_limits<float>::lowest();

    floors.clear();
    walls.clear();
    for (const CollisionHit& hit : hits)
    {
        const Vector3& normal = hit.triangle->plane.normal;
        const float rise = hit.point.y - before.y;
        if (normal.y >= FloorCosine && rise < FloorRise)
        {
            floors.push_back(hit.triangle);
            grounded = true;
            floorHeight = std::max(floorHeight, hit.point.y);
            velocity.y = 0.0f;
            continue;
        }
        if (Vector3::Dot(normal, move) < 0.0f && normal.y < FloorCosine)
        {
            walls.push_back(&hit);
        }
        if (hit.point.y > stepHeight && normal.y >= FloorCosine && rise >= FloorRise && rise < StepRise)
        {
            stepHeight = hit.point.y;
        }
    }

    const float floorLimit = floorHeight + FloorEdgeRise;
    for (const CollisionHit* wall : walls)
    {
        const CollisionTriangle& triangle = *wall->triangle;
        if (!floors.empty() && triangle.GetVertex(vertices, 0).y <= floorLimit &&
            triangle.GetVertex(vertices, 1).y <= floorLimit && triangle.GetVertex(vertices, 2).y <= floorLimit)
        {
            continue;
        }
        Vector3 out(triangle.plane.normal.x, 0.0f, triangle.plane.normal.z);
        if (out.Length() <= DirectionEpsilon)
        {
            continue;
        }
        out.Normalise();
        const float into = Vector3::Dot(out, move);
        if (floors.empty())
        {
            move.x += AirWallPush * out.x;
            move.z += AirWallPush * out.z;
        }
        move.x -= out.x * into;
        move.z -= out.z * into;
        float against = Vector3::Dot(out, velocity);
        if (against < 0.0f)
        {
            if (!floors.empty())
            {
                against *= FloorWallLoss;
            }
            velocity.x -= out.x * against;
            velocity.z -= out.z * against;
        }
    }

    Vector3 target(before.x + move.x, floorHeight, before.z + move.z);
    MoveCylinder(cylinder, box, target - position);
    if (!floors.empty())
    {
        const float unstepped = target.y;
        FindStepHeight(floors, vertices, cylinder, target, StepRange, StepTolerance);
        MoveCylinder(cylinder, box, Vector3(0.0f, target.y - unstepped, 0.0f));
    }

    mesh.IntersectCylinder(box, cylinder, hits, true);
    if (!hits.empty())
    {
        actor->SetRenderFlag(RenderableEntity::RenderFlagResolved, true);
        velocity.y = 0.0f;
        grounded = true;
        target = before;
    }
    else if (stepHeight != std::numeric_limits<float>::lowest())
    {
        actor->OnStepUp(stepHeight);
    }

    const Matrix4& sceneryWorld = scenery->GetWorldMatrix();
    actor->SetWorldTranslation(sceneryWorld.TransformPoint(target));
    actor->SetWorldVelocity(sceneryWorld.RotateVector(velocity));
    actor->SetRenderFlag(RenderableEntity::RenderFlagGrounded, grounded);
    return true;
}

void CollisionManager::FindStepHeight(const std::vector<const CollisionTriangle*>& floorList, const Vector3* vertices,
                                      const Cylinder& cylinder, Vector3& position, float range, float tolerance)
{
    // The smallest multiple of the tolerance not below the height.
    const float steps = 1.0f / tolerance;
    const float lowest = std::ceil(position.y * steps) * tolerance;
    position.y = lowest;
    const auto blocked = [&](float height) {
        Cylinder trial = cylinder;
        trial.axis.SetStart(Vector3(position.x, height, position.z));
        trial.UpdatePlanes();
        trial.UpdateFrame();
        Vector3 unused;
        for (const CollisionTriangle* triangle : floorList)
        {
            if (trial.IntersectsTriangle(*triangle, vertices, unused, false))
            {
                return true;
            }
        }
        return false;
    };
    if (!blocked(lowest))
    {
        return;
    }
    position.y = BisectFreeHeight(lowest, lowest + range, tolerance, blocked);
}

} // namespace velmar
