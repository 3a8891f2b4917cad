// SceneGraph: the scene's update, initialisation and render (see
// SceneGraph.h).
#include "World/SceneGraph.h"

#include "Foundation/LogFile.h"
#include "Graphics/RenderQueue.h"
#include "Graphics/VertexOctree.h"
#include "World/CollisionManager.h"
#include "World/CollisionRegistrationManager.h"
#include "World/NodeKinds.h"

namespace velmar
{

// Runs a scene from its root. Initialise and RebuildOctree both reset the root's own box before
// SizeAndFillOctree reads the subtree box, so the octree is sized from the tree and the origin.
// Update wraps the tree's update in the collision frame, and Render fills the queue and then draws
// it. The rendering flag separates the frame's own Render call from one the queue makes on the
// root.
SceneGraph::SceneGraph()
{
    isStatic = true;
}

SceneGraph::~SceneGraph() = default;

void SceneGraph::Update(float dt)
{
    if (!IsActive())
    {
        return;
    }
    CollisionManager* collisions = CollisionManager::GetInstance();
    if (collisions != nullptr)
    {
        collisions->BeginFrame();
    }
    RenderableEntity::Update(dt);
    if (collisions != nullptr)
    {
        collisions->Resolve();
    }
    if (CollisionRegistrationManager* registrations = CollisionRegistrationManager::GetInstance())
    {
        registrations->Update(dt);
    }
}

void SceneGraph::SizeAndFillOctree()
{
    const AABB& box = GetSubtreeAABB();
    int doublings = 0;
    // The cube is centred on the origin, so the largest absolute coordinate counts, not the width:
    // x from -50 to 300 asks for a half size of at least 300.
    const float half = VertexOctree::OctreeSize(octree.GetMinimumSize(), VertexOctree::GetMaxAbsCoordinate(box),
                                                &doublings);
    octree.bounds.FromCorners(Vector3(-half, -half, -half), Vector3(half, half, half));
    octree.Rebuild(this, static_cast<uint32_t>(doublings) + 1);
}

void SceneGraph::Initialise()
{
    AddKindBits(EntityKind::SceneGraph);
    AABB origin;
    origin.FromCorners(Vector3(), Vector3());
    SetLocalAABB(origin);
    const AABB& box = GetSubtreeAABB();
    LogLine("SceneGraph %s, extents: x: %.2f, %.2f y: %.2f, %.2f z: %.2f, %.2f\r\n", GetName().GetText(),
            static_cast<double>(box.min.x), static_cast<double>(box.max.x), static_cast<double>(box.min.y),
            static_cast<double>(box.max.y), static_cast<double>(box.min.z), static_cast<double>(box.max.z));
    SizeAndFillOctree();
    Entity::Initialise();
}

void SceneGraph::RebuildOctree()
{
    // Marks the subtree box as stale, so that the extents read below are measured again from the
    // present tree.
    SetFlag(FlagSubtreeBoxValid, false);
    AABB origin;
    origin.FromCorners(Vector3(), Vector3());
    SetLocalAABB(origin);
    SizeAndFillOctree();
}

void SceneGraph::Render()
{
    // The queue calls Render on what it lists; a root that was given a model
    // of its own must not start the scene's render again from inside it.
    if (rendering)
    {
        RenderableEntity::Render();
        return;
    }
    RenderQueue* queue = RenderQueue::GetInstance();
    if (queue == nullptr)
    {
        return;
    }
    rendering = true;
    queue->Clear();
    CollectVisible();
    queue->ambientColour = Colour(ambientRed, ambientGreen, ambientBlue, 0.0f);
    queue->Render();
    // Cleared before the direct pass; left set, the next frame would take the early branch and
    // draw only the root's own model.
    rendering = false;
    RenderDirect();
}

} // namespace velmar
