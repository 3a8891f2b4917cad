// EntityOctree: filing, removal and rebuilding (see EntityOctree.h).
#include "World/EntityOctree.h"

#include "World/Entity.h"
#include "World/NodeKinds.h"
#include "World/SceneGraph.h"

namespace velmar
{

// Filed entities point back at this tree and its nodes, so their entries are reset before the
// nodes go.
EntityOctree::~EntityOctree()
{
    Clear();
}

// The lists link entities through their Link base, so the way back goes down through Node. This
// holds because Insert puts nothing but entities into the lists.
Entity* EntityOctree::EntityOf(Link* item)
{
    return static_cast<Entity*>(static_cast<Node*>(item));
}

// Files the entity in the deepest node whose half-spaces hold its box, creating nodes on the way
// and going down at most depthLeft levels. An entity without the spatial flag is not filed itself,
// but its children are still visited from the same node.
void EntityOctree::Insert(OctreeNode* node, Entity* entity, bool recursive, uint32_t depthLeft)
{
    const bool spatial = entity->HasFlag(Entity::FlagSpatial);
    // Descend while the box lies wholly on one side of each centre plane.
    while (spatial && depthLeft > 0)
    {
        const Vector3 centre = node->bounds.centre;
        const AABB& box = entity->GetWorldAABB();
        const float boxMin[3] = {box.min.x, box.min.y, box.min.z};
        const float boxMax[3] = {box.max.x, box.max.y, box.max.z};
        const float nodeMin[3] = {node->bounds.min.x, node->bounds.min.y, node->bounds.min.z};
        const float nodeMax[3] = {node->bounds.max.x, node->bounds.max.y, node->bounds.max.z};
        const float middle[3] = {centre.x, centre.y, centre.z};
        float low[3];
        float high[3];
        int slot = 0;
        bool straddles = false;
        for (int axis = 0; axis < 3 && !straddles; ++axis)
        {
            // A set bit means the lower half of that axis, so low x, high y and low z give slot 1
            // + 4 = 5. Touching the plane is not straddling: with a node from 0 to 100, a box from
            // 10 to 50 goes low, 50 to 80 goes high, and 40 to 60 stays in this node.
            if (boxMax[axis] <= middle[axis])
            {
                slot |= 1 << axis;
                low[axis] = nodeMin[axis];
                high[axis] = middle[axis];
            }
            else if (boxMin[axis] >= middle[axis])
            {
                low[axis] = middle[axis];
                high[axis] = nodeMax[axis];
            }
            else
            {
                straddles = true;
            }
        }
        if (straddles)
        {
            break;
        }
        OctreeNode* child = node->children[slot];
        if (child == nullptr)
        {
            child = new OctreeNode();
            child->parent = node;
            // Remembering the slot lets Remove clear the parent's pointer without searching for
            // it.
            child->octant = slot;
            node->children[slot] = child;
            ++node->childCount;
            ++nodeCount;
        }
        child->bounds.FromCorners(Vector3(low[0], low[1], low[2]), Vector3(high[0], high[1], high[2]));
        node = child;
        --depthLeft;
    }
    if (spatial)
    {
        // An entry left in another octree (the entity was moved to another
        // scene) would leave that octree's list pointing through it.
        if (EntityOctree* current = entity->GetOctree())
        {
            // This must come before SetOctreeEntry, because Remove finds the old node through the
            // entry that call overwrites.
            current->Remove(entity);
        }
        entity->SetOctreeEntry(node, this);
        node->AddItem(entity);
        ++entityCount;
    }
    // Children start from the node their parent reached, with the levels that remain: if the tree
    // allows 5 and the parent used 2, they have 3 left.
    if (recursive)
    {
        for (Node* child : entity->GetChildren())
        {
            if (child->IsFamily(NodeFamily::Entity))
            {
                Insert(node, static_cast<Entity*>(child), true, depthLeft);
            }
        }
    }
}

// An entity filed in another octree, or in none, is left untouched, so calling this twice does no
// harm to the counts.
void EntityOctree::Remove(Entity* entity)
{
    OctreeNode* node = entity->GetOctreeNode();
    if (entity->GetOctree() != this || node == nullptr)
    {
        return;
    }
    Link* item = entity;
    if (item->previous != nullptr)
        item->previous->next = item->next;
    else
        node->head = item->next;
    if (item->next != nullptr)
        item->next->previous = item->previous;
    else
        node->tail = item->previous;
    item->next = nullptr;
    item->previous = nullptr;
    --node->itemCount;

    if (node->childCount == 0)
    {
        // Nodes left with neither items nor children are deleted upwards until one is still in use
        // or the root is reached. If the only entity sat two levels down, both nodes go and
        // nodeCount falls from 3 to 1.
        while (node != nullptr && node->itemCount == 0 && node->childCount == 0)
        {
            OctreeNode* up = node->parent;
            if (up == nullptr)
            {
                // The root stays; it is only emptied.
                node->DeleteChildren();
                break;
            }
            up->children[node->octant] = nullptr;
            --up->childCount;
            delete node;
            --nodeCount;
            node = up;
        }
    }
    --entityCount;
    entity->SetOctreeEntry(nullptr, nullptr);
}

// The search restarts at the root with the full depth, since a changed box may belong in a quite
// different branch. Children keep their own entries and need their own call.
void EntityOctree::Reinsert(Entity* entity)
{
    Remove(entity);
    Insert(this, entity, false, depth);
}

void EntityOctree::Clear()
{
    for (OctreeNode* node = this; node != nullptr; node = node->NextInTree(this, true))
    {
        for (Link* item = node->head; item != nullptr;)
        {
            // The next pointer is saved first because the item's links are reset before the loop
            // moves on. Entities are only detached here, not deleted.
            Link* next = item->next;
            item->next = nullptr;
            item->previous = nullptr;
            EntityOf(item)->SetOctreeEntry(nullptr, nullptr);
            item = next;
        }
    }
    DeleteChildren();
    // The root is this object itself and survives, so an empty tree counts one node.
    nodeCount = 1;
    entityCount = 0;
}

// The new depth is stored because Reinsert uses it later. The scene itself is not filed, and a
// child outside the entity family is skipped together with everything below it.
void EntityOctree::Rebuild(SceneGraph* scene, uint32_t newDepth)
{
    Clear();
    depth = newDepth;
    for (Node* child : scene->GetChildren())
    {
        if (child->IsFamily(NodeFamily::Entity))
        {
            Insert(this, static_cast<Entity*>(child), true, depth);
        }
    }
}

} // namespace velmar
