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
#include <cstring>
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

// The absolute value of each element of a matrix's 3x3 part, applied to a
// vector of half extents: the half extents of the box the matrix turns a box
// of those half extents into.
Vector3 TransformExtents(const float* m, const Vector3& h)
{
    return Vector3(std::fabs(m[0]) * h.x + std::fabs(m[4]) * h.y + std::fabs(m[8]) * h.z,
                   std::fabs(m[1]) * h.x + std::fabs(m[5]) * h.y + std::fabs(m[9]) * h.z,
                   std::fabs(m[2]) * h.x + std::fabs(m[6]) * h.y + std::fabs(m[10]) * h.z);
}

// The half extents of geometry bounds, whichever way round their corners
// were given.
Vector3 AbsoluteHalfExtents(const AABB& bounds)
{
    const Vector3 half((bounds.max - bounds.min) * 0.5f);
    return Vector3(std::fabs(half.x), std::fabs(half.y), std::fabs(half.z));
}

// Whether the actor's box, its bounds carried into the mesh's space by its
// world matrix and the mesh's inverse one, surely misses the bounding sphere
// of the mesh's root node, so the cylinder query could meet nothing. Most
// pairs of an actor with scenery are of this kind (every obstacle filed in a
// node above the actor is a candidate), so the test avoids the product of
// the two matrices: the centre goes through one and then the other, and the
// half extents through the absolute elements of each in turn, which can only
// make them larger than those of the product (each element of the product's
// absolute value is at most the same element of the absolute values'
// product). Rounding is left a wide margin by the padding.
bool OutOfMeshReach(const TriangleOctree& tree, const AABB& bounds, const Matrix4& actorWorld,
                    const Matrix4& sceneryInverse)
{
    constexpr float RelativePadding = 1e-4f;
    constexpr float FixedPadding = 1e-3f;
    const Vector3 extents =
        TransformExtents(sceneryInverse.m, TransformExtents(actorWorld.m, AbsoluteHalfExtents(bounds)));
    const Vector3 centre = sceneryInverse.TransformPoint(actorWorld.TransformPoint((bounds.min + bounds.max) * 0.5f));
    const Sphere root = tree.GetBoundingSphere();
    const float size = std::max(centre.MaxAbs(), root.centre.MaxAbs());
    const float radius = extents.Length();
    const float reach = (radius + root.radius + size) * RelativePadding + radius + root.radius + FixedPadding;
    // Written so that NaN rejects nothing: the query then decides.
    return centre.DistanceSquared(root.centre) > reach * reach;
}

// Whether a matrix's 3x3 part is the identity, bit for bit: a mesh entity
// so placed has its own space's directions and lengths.
bool IsUnturned(const Matrix4& m)
{
    static const Matrix4 identity;
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            if (m.m[row * 4 + column] != identity.m[row * 4 + column])
            {
                return false;
            }
        }
    }
    return true;
}

// Whether two spheres, the first grown by the margin, may meet. Rounding is
// left a wide margin: only the responses decide a touch. Written so that NaN
// keeps the pair.
bool MayMeet(const Vector3& a, float ra, float sizeA, const Vector3& b, float rb, float sizeB, float margin)
{
    const float sum = ra + rb + margin;
    const float reach = sum + (sum + std::max(sizeA, sizeB)) * 1e-4f + 1e-3f;
    return !(a.DistanceSquared(b) > reach * reach);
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
    missLists.assign(entities.size(), MissList{});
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

CollisionManager::MissList* CollisionManager::MissesOf(const RenderableEntity* actor)
{
    const auto index = static_cast<size_t>(actor->collisionIndex);
    if (index < entities.size() && entities[index] == actor && index < missLists.size())
    {
        return &missLists[index];
    }
    return nullptr;
}

bool CollisionManager::Missed(const MissList& list, const RenderableEntity* scenery, const CollisionMesh& mesh,
                              const CollisionCylinder& geometry, const Matrix4& world)
{
    for (const Miss& miss : list.misses)
    {
        // The bits, not the values: only the same bits make the same query.
        if (miss.scenery == scenery && miss.mesh == &mesh && miss.geometry == &geometry &&
            std::memcmp(miss.world.m, world.m, sizeof(world.m)) == 0)
        {
            return true;
        }
    }
    return false;
}

void CollisionManager::RecordMiss(MissList& list, const RenderableEntity* scenery, const CollisionMesh& mesh,
                                  const CollisionCylinder& geometry, const Matrix4& world)
{
    list.misses[list.next] = Miss{scenery, &mesh, &geometry, world};
    list.next = static_cast<uint8_t>((list.next + 1) % MissesPerActor);
}

CollisionManager::Reach CollisionManager::ReachOf(RenderableEntity* entity)
{
    Reach reach;
    const CollisionGeometry* geometry = entity->GetCollisionGeometry();
    reach.kind = geometry->GetShapeKind();
    const Matrix4& world = entity->GetWorldMatrix();
    if (reach.kind == CollisionGeometry::ShapeCylinder)
    {
        const AABB& bounds = geometry->GetBounds();
        reach.foot = world.GetTranslation();
        reach.footRadius = bounds.radius;
        // The sphere of the box that holds the bounds' turned corners: its
        // centre is the bounds' centre carried over, its half extents are the
        // bounds' own through the matrix's absolute elements.
        reach.centre = world.TransformPoint((bounds.min + bounds.max) * 0.5f);
        reach.radius = TransformExtents(world.m, AbsoluteHalfExtents(bounds)).Length();
        // Within a pass an actor is moved only by its own responses: back to
        // its previous translation, back to where it was before it moved, or
        // from there along walls by no more than its movement, pushed off
        // them and raised onto a floor or a ledge. A move further than this
        // (only many walls met at once could make one) is met a pass later,
        // which the contact of that move starts anyway.
        constexpr float MovePadding = 16.0f;
        const Vector3 previous = entity->ParentLocalToWorld(entity->GetPreviousTranslation());
        reach.margin = 2.0f * (reach.foot - entity->GetUpdatePosition()).Length() + (reach.foot - previous).Length() +
                       MovePadding;
        reach.footSize = reach.foot.MaxAbs();
        reach.centreSize = reach.centre.MaxAbs();
    }
    else if (reach.kind == CollisionGeometry::ShapeMesh)
    {
        const TriangleOctree* tree = static_cast<const CollisionMesh*>(geometry)->GetTree();
        reach.axisAligned = tree != nullptr && IsUnturned(world);
        if (reach.axisAligned)
        {
            const Sphere root = tree->GetBoundingSphere();
            reach.centre = root.centre + world.GetTranslation();
            reach.radius = root.radius;
            reach.centreSize = std::max(reach.centre.MaxAbs(), root.centre.MaxAbs());
        }
        else if (tree == nullptr)
        {
            // Nothing to meet.
            reach.kind = CollisionGeometry::ShapeNone;
        }
    }
    return reach;
}

inline bool CollisionManager::MayTouch(const Reach& s, const Reach& p)
{
    constexpr auto Cylinder = CollisionGeometry::ShapeCylinder;
    constexpr auto Mesh = CollisionGeometry::ShapeMesh;
    if (s.kind == Cylinder && p.kind == Cylinder)
    {
        return MayMeet(s.foot, s.footRadius, s.footSize, p.foot, p.footRadius, p.footSize, s.margin + p.margin);
    }
    if (s.kind == Cylinder && p.kind == Mesh)
    {
        return !p.axisAligned || MayMeet(s.centre, s.radius, s.centreSize, p.centre, p.radius, p.centreSize, s.margin);
    }
    if (s.kind == Mesh && p.kind == Cylinder)
    {
        return !s.axisAligned || MayMeet(p.centre, p.radius, p.centreSize, s.centre, s.radius, s.centreSize, p.margin);
    }
    // Two meshes, or a shape that takes part in no response.
    return false;
}

namespace
{

// A node holding at least this many entities that take part is searched
// through its entities sorted along an axis; fewer are simply read.
constexpr uint32_t SortedSpan = 16;

} // namespace

void CollisionManager::ExtentOf(const Reach& reach, int axis, float& low, float& high)
{
    constexpr float Infinity = std::numeric_limits<float>::infinity();
    low = -Infinity;
    high = Infinity;
    const auto along = [axis](const Vector3& v) { return axis == 0 ? v.x : v.z; };
    float from = 0.0f;
    float to = 0.0f;
    float size = 0.0f;
    if (reach.kind == CollisionGeometry::ShapeCylinder)
    {
        from = std::min(along(reach.foot) - reach.footRadius, along(reach.centre) - reach.radius) - reach.margin;
        to = std::max(along(reach.foot) + reach.footRadius, along(reach.centre) + reach.radius) + reach.margin;
        size = std::max(reach.footSize, reach.centreSize) + reach.footRadius + reach.radius + reach.margin;
    }
    else if (reach.kind == CollisionGeometry::ShapeMesh && reach.axisAligned)
    {
        from = along(reach.centre) - reach.radius;
        to = along(reach.centre) + reach.radius;
        size = reach.centreSize + reach.radius;
    }
    else
    {
        return;
    }
    const float pad = size * 1e-3f + 1e-2f;
    if (std::isfinite(from - pad) && std::isfinite(to + pad))
    {
        low = from - pad;
        high = to + pad;
    }
}

const CollisionManager::NodeSpan& CollisionManager::MembersOf(const OctreeNode* node)
{
    const auto [found, added] = nodeSpans.try_emplace(node);
    if (!added)
    {
        return found->second;
    }
    NodeSpan& span = found->second;
    span.first = static_cast<uint32_t>(members.size());
    for (Link* item = node->head; item != nullptr; item = item->next)
    {
        Entity* candidate = EntityOctree::EntityOf(item);
        if (!IsRenderable(candidate))
        {
            continue;
        }
        auto* p = static_cast<RenderableEntity*>(candidate);
        if (!TakesPart(p))
        {
            continue;
        }
        Member member;
        member.entity = p;
        const auto index = static_cast<size_t>(p->collisionIndex);
        if (index < entities.size() && entities[index] == p)
        {
            member.listedIndex = static_cast<uint32_t>(index);
            member.reach = member.listedIndex;
        }
        else
        {
            member.reach = static_cast<uint32_t>(reaches.size());
            reaches.push_back(ReachOf(p));
        }
        members.push_back(member);
    }
    span.count = static_cast<uint32_t>(members.size()) - span.first;
    if (span.count < SortedSpan)
    {
        return span;
    }

    // Along the axis the members spread over most, those of a usual width
    // sorted by where they begin; the few much wider ones (the terrain)
    // apart, met by everything.
    float spread[3] = {0.0f, 0.0f, 0.0f};
    for (int axis : {0, 2})
    {
        float low = std::numeric_limits<float>::max();
        float high = std::numeric_limits<float>::lowest();
        for (uint32_t k = span.first; k < span.first + span.count; ++k)
        {
            const Vector3& centre = reaches[members[k].reach].centre;
            const float at = axis == 0 ? centre.x : centre.z;
            low = std::min(low, at);
            high = std::max(high, at);
        }
        spread[axis] = high - low;
    }
    span.axis = spread[2] > spread[0] ? 2 : 0;
    std::vector<float>& widths = widthScratch;
    widths.clear();
    for (uint32_t k = span.first; k < span.first + span.count; ++k)
    {
        Member& member = members[k];
        ExtentOf(reaches[member.reach], span.axis, member.low, member.high);
        widths.push_back(member.high - member.low);
    }
    std::nth_element(widths.begin(), widths.begin() + static_cast<std::ptrdiff_t>(widths.size() / 2), widths.end());
    const float wide = widths[widths.size() / 2] * 4.0f;
    span.sortedFirst = static_cast<uint32_t>(order.size());
    for (uint32_t k = span.first; k < span.first + span.count; ++k)
    {
        // Written so that an infinite or NaN width counts as wide.
        if (members[k].high - members[k].low <= wide)
        {
            order.push_back(k);
            span.widest = std::max(span.widest, members[k].high - members[k].low);
        }
    }
    span.sortedCount = static_cast<uint32_t>(order.size()) - span.sortedFirst;
    std::sort(order.begin() + span.sortedFirst, order.end(),
              [this](uint32_t x, uint32_t y) { return members[x].low < members[y].low; });
    span.wideFirst = static_cast<uint32_t>(order.size());
    for (uint32_t k = span.first; k < span.first + span.count; ++k)
    {
        if (!(members[k].high - members[k].low <= wide))
        {
            order.push_back(k);
        }
    }
    span.wideCount = static_cast<uint32_t>(order.size()) - span.wideFirst;
    span.sorted = true;
    return span;
}

void CollisionManager::BuildCandidatePairs(std::vector<Pair>& pairList)
{
    pairList.clear();
    // Each node's list is read once a pass into an array of the entities
    // that take part, with their reaches: the walks up from every entity
    // read the upper nodes' lists over and over. A node holding many of them
    // (those straddling its centre planes, met by every entity below it)
    // keeps them sorted along an axis, so that a walk reads only those that
    // come near it there; the pairs still come in the list's order.
    reaches.assign(entities.size(), Reach{});
    members.clear();
    order.clear();
    nodeSpans.clear();
    for (size_t i = 0; i < entities.size(); ++i)
    {
        RenderableEntity* s = entities[i];
        if (s != nullptr && TakesPart(s))
        {
            reaches[i] = ReachOf(s);
        }
    }
    const auto consider = [&](size_t i, RenderableEntity* s, bool atHome, uint32_t k) {
        const Member& p = members[k];
        if (p.entity == s || (s->isStatic && p.entity->isStatic))
        {
            return false;
        }
        // S is in P's partner list exactly when P took the part of S earlier
        // in this list and met S on its own way up: P listed before S, and S
        // in P's node or above it. P lies in S's node or above, so that means
        // the two share a node.
        if (p.listedIndex < i && atHome)
        {
            return false;
        }
        return MayTouch(reaches[i], reaches[p.reach]);
    };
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
            const NodeSpan span = MembersOf(node);
            const bool atHome = node == home;
            if (!span.sorted)
            {
                for (uint32_t k = span.first; k < span.first + span.count; ++k)
                {
                    if (consider(i, s, atHome, k))
                    {
                        pairList.push_back(Pair{s, members[k].entity});
                    }
                }
                continue;
            }
            float low = 0.0f;
            float high = 0.0f;
            ExtentOf(reaches[i], span.axis, low, high);
            std::vector<uint32_t>& met = metScratch;
            met.clear();
            const auto sortedBegin = order.begin() + span.sortedFirst;
            const auto sortedEnd = sortedBegin + span.sortedCount;
            // Those beginning after S ends cannot overlap it, nor those
            // beginning more than the widest width before S begins.
            const auto from = std::lower_bound(sortedBegin, sortedEnd, low - span.widest,
                                               [this](uint32_t k, float at) { return members[k].low < at; });
            for (auto at = from; at != sortedEnd && !(members[*at].low > high); ++at)
            {
                if (!(members[*at].high < low) && consider(i, s, atHome, *at))
                {
                    met.push_back(*at);
                }
            }
            for (uint32_t w = span.wideFirst; w < span.wideFirst + span.wideCount; ++w)
            {
                if (consider(i, s, atHome, order[w]))
                {
                    met.push_back(order[w]);
                }
            }
            std::sort(met.begin(), met.end());
            for (uint32_t k : met)
            {
                pairList.push_back(Pair{s, members[k].entity});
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
    const Matrix4& actorWorld = actor->GetWorldMatrix();
    MissList* missList = MissesOf(actor);
    if (missList != nullptr && Missed(*missList, scenery, mesh, geometry, actorWorld))
    {
        return false;
    }
    if (OutOfMeshReach(*mesh.GetTree(), geometry.GetBounds(), actorWorld, sceneryInverse))
    {
        return false;
    }
    const Matrix4 toScenery = actorWorld * sceneryInverse;
    const Cylinder& shape = geometry.GetCylinder();
    Cylinder cylinder;
    cylinder.Set(toScenery.TransformPoint(shape.axis.start), toScenery.TransformPoint(shape.axis.end), shape.radius);
    AABB box;
    box.FromTransformedBox(geometry.GetBounds().min, geometry.GetBounds().max, toScenery);

    mesh.IntersectCylinder(box, cylinder, hits, false);
    if (hits.empty())
    {
        if (missList != nullptr)
        {
            RecordMiss(*missList, scenery, mesh, geometry, actorWorld);
        }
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
    if (!floors.empty())
    {
        MoveCylinder(cylinder, box, target - position);
        FindStepHeight(floors, vertices, cylinder, target, StepRange, StepTolerance);
    }

    // The corrected place is tried where the actor will then stand: the
    // cylinder and the box are rebuilt from its world matrix there, exactly
    // as the next pass builds them, so a place found free here is known free
    // to that pass too, which skips the query.
    const Matrix4& sceneryWorld = scenery->GetWorldMatrix();
    actor->SetWorldTranslation(sceneryWorld.TransformPoint(target));
    const Matrix4& placed = actor->GetWorldMatrix();
    const Matrix4 toPlace = placed * sceneryInverse;
    cylinder.Set(toPlace.TransformPoint(shape.axis.start), toPlace.TransformPoint(shape.axis.end), shape.radius);
    box.FromTransformedBox(geometry.GetBounds().min, geometry.GetBounds().max, toPlace);
    mesh.IntersectCylinder(box, cylinder, hits, true);
    if (!hits.empty())
    {
        actor->SetRenderFlag(RenderableEntity::RenderFlagResolved, true);
        velocity.y = 0.0f;
        grounded = true;
        actor->SetWorldTranslation(sceneryWorld.TransformPoint(before));
    }
    else
    {
        if (missList != nullptr)
        {
            RecordMiss(*missList, scenery, mesh, geometry, placed);
        }
        if (stepHeight != std::numeric_limits<float>::lowest())
        {
            actor->OnStepUp(stepHeight);
        }
    }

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
