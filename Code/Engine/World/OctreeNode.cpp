// OctreeNode: subtree deletion, the item list and the pre-order walk.
#include "World/OctreeNode.h"

#include <vector>

namespace velmar
{

OctreeNode::~OctreeNode()
{
    DeleteChildren();
}

void OctreeNode::DeleteChildren()
{
    // Detach every descendant onto a work list first: each node is deleted
    // with empty slots, so no destructor recurses.
    std::vector<OctreeNode*> pending;
    for (OctreeNode*& child : children)
    {
        if (child != nullptr)
            pending.push_back(child);
        child = nullptr;
    }
    while (!pending.empty())
    {
        OctreeNode* node = pending.back();
        pending.pop_back();
        for (OctreeNode*& child : node->children)
        {
            if (child != nullptr)
                pending.push_back(child);
            child = nullptr;
        }
        delete node;
    }
    childCount = 0;
    head = nullptr;
    tail = nullptr;
    itemCount = 0;
}

void OctreeNode::AddItem(Link* item)
{
    item->next = nullptr;
    item->previous = tail;
    if (tail != nullptr)
        tail->next = item;
    else
        head = item;
    tail = item;
    ++itemCount;
}

const OctreeNode* OctreeNode::NextInTree(const OctreeNode* root, bool descend) const
{
    if (descend)
    {
        for (const OctreeNode* child : children)
        {
            if (child != nullptr)
                return child;
        }
    }
    // Climb until some ancestor has a later sibling slot filled.
    const OctreeNode* node = this;
    while (node != root && node->parent != nullptr)
    {
        const OctreeNode* up = node->parent;
        for (int slot = node->octant + 1; slot < ChildSlots; ++slot)
        {
            if (up->children[slot] != nullptr)
                return up->children[slot];
        }
        node = up;
    }
    return nullptr;
}

OctreeNode* OctreeNode::NextInTree(const OctreeNode* root, bool descend)
{
    return const_cast<OctreeNode*>(static_cast<const OctreeNode*>(this)->NextInTree(root, descend));
}

} // namespace velmar
