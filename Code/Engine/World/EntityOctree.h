// EntityOctree: files every spatial entity of a scene into the deepest node
// whose octant holds its whole world box.
//
// The octree object is its own root node. Nodes hold any number of entities
// (no capacity); an entity whose box straddles a node's centre plane stays
// in that node; a box that touches the plane from one side counts as that
// side. Octant bits: 1 for the lower half in x, 2 in y, 4 in z. Only
// entities with the spatial flag are filed (cameras, lights and billboards
// never are), each as an item of one node's list through its Link base, and
// each records its node and octree.
//
// The root's cube is fixed when the octree is rebuilt; an entity that later
// moves outside it is still filed by the same rule, so it ends in the
// outermost node on its side, or in the root. Empty leaves disappear as
// their last entity leaves; the root never does. An entity leaves the
// octree when it is destroyed, so the octree never lists a dead entity.
#pragma once

#include "World/OctreeNode.h"

#include <cstdint>

namespace velmar
{

class Entity;
class SceneGraph;

class EntityOctree : public OctreeNode
{
public:
    static constexpr float DefaultMinimumSize = 200.0f;

    EntityOctree() = default;
    ~EntityOctree();

    EntityOctree(const EntityOctree&) = delete;
    EntityOctree& operator=(const EntityOctree&) = delete;

    // Files the entity at or below node, descending at most depthLeft
    // levels; with recursive, its children too, each starting where its
    // parent was filed or examined.
    void Insert(OctreeNode* node, Entity* entity, bool recursive, uint32_t depthLeft);
    // Takes a filed entity out, deleting the nodes left empty and childless.
    // An entity not filed in this octree is left alone.
    void Remove(Entity* entity);
    // Remove, then Insert from the root with the octree's depth.
    void Reinsert(Entity* entity);
    // Empties the octree (every filed entity forgets it), stores the depth,
    // then files every child of the scene and their subtrees. The root's
    // bounds are the caller's.
    void Rebuild(SceneGraph* scene, uint32_t newDepth);
    // Takes every filed entity out and deletes every node below the root.
    void Clear();

    float GetMinimumSize() const { return minimumSize; }
    uint32_t GetDepth() const { return depth; }
    int32_t GetNodeCount() const { return nodeCount; }
    int32_t GetEntityCount() const { return entityCount; }

    // The entity filed through a node's list item.
    static Entity* EntityOf(Link* item);

private:
    float minimumSize = DefaultMinimumSize;
    uint32_t depth = 0;
    int32_t nodeCount = 1;
    int32_t entityCount = 0;
};

} // namespace velmar
