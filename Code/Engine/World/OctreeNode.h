// OctreeNode: a node of a loose octree, shared by the triangle octree of the
// collision meshes and the scene's entity octree.
//
// A node owns its eight children (slot = octant: bit 0 set for the lower half
// in x, bit 1 in y, bit 2 in z) and keeps an intrusive list of Link items that
// it does not own. Invariants: a child's parent is the node and its octant is
// its slot; childCount is the number of filled slots; itemCount is the length
// of the list from head to tail. The walks below rely on the first two.
//
// A plain record without virtual operations: the trees derive from it (the
// tree object is its own root) and are never deleted through a node pointer.
// Deleting a node deletes its whole subtree without recursion, so a deep tree
// read from a file cannot exhaust the stack; the pre-order walk NextInTree
// needs no stack either, so queries allocate nothing.
#pragma once

#include "World/Link.h"
#include "World/Sphere.h"

#include "Foundation/AABB.h"

#include <cstdint>

namespace velmar
{

class OctreeNode
{
public:
    static constexpr int ChildSlots = 8;

    OctreeNode* parent = nullptr;
    OctreeNode* children[ChildSlots] = {};
    int32_t childCount = 0;
    Link* head = nullptr;
    Link* tail = nullptr;
    int32_t itemCount = 0;
    // Starts empty (min 1e8, max -1e8); centre and radius once updated.
    AABB bounds;
    int32_t octant = 0;
    // The node's number in a flattened node table; meaningful only while a
    // tree is written or loaded.
    int32_t index = 0;

    OctreeNode() = default;
    ~OctreeNode();

    OctreeNode(const OctreeNode&) = delete;
    OctreeNode& operator=(const OctreeNode&) = delete;

    // Deletes every node below this one, empties the slots and the list (the
    // items themselves are not touched).
    void DeleteChildren();
    // Appends the item at the tail: its next becomes none, its previous the
    // old tail.
    void AddItem(Link* item);

    Sphere GetBoundingSphere() const { return Sphere::FromBox(bounds); }

    // The node after this one in a pre-order walk of root's subtree (a node,
    // then its children in octant order, each with its subtree), or null at
    // the end. With descend false the walk skips this node's subtree.
    const OctreeNode* NextInTree(const OctreeNode* root, bool descend) const;
    OctreeNode* NextInTree(const OctreeNode* root, bool descend);
};

} // namespace velmar
