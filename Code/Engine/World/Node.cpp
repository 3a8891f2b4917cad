// Node: tree links, reordering and reference counting (see Node.h).
#include "World/Node.h"

#include "Foundation/LogFile.h"
#include "World/INodeOwner.h"

#include <algorithm>

namespace velmar
{

Node::Node(ResourceType type) : ResourceManagerType(type) {}

Node::~Node()
{
    // Destroyed while a parent still lists it: only a forced delete (a
    // container emptying itself) does that, and the parent's reference dies
    // with the node, so the parent must not reach it again.
    if (parent != nullptr)
    {
        parent->Unlink(this);
        parent = nullptr;
    }
    // Taken out one by one from the end, so a child's destructor that walks
    // back to this node finds a consistent list.
    while (!children.empty())
    {
        Node* child = children.back();
        children.pop_back();
        GiveUp(child);
    }
}

bool Node::AddChild(Node* child)
{
    return Adopt(child, children.size(), "AddChild");
}

bool Node::AddChildFront(Node* child)
{
    return Adopt(child, 0, "AddChildFront");
}

bool Node::InsertChild(int index, Node* child)
{
    return Adopt(child, index < 0 ? 0 : static_cast<size_t>(index), "InsertChild");
}

bool Node::Adopt(Node* child, size_t position, const char* operation)
{
    if (child == nullptr)
    {
        LogLine("Error: Node::%s(), no child given to %s\r\n", operation, name.GetText());
        return false;
    }
    if (child->IsSelfOrAncestorOf(this))
    {
        LogLine("Error: Node::%s(), %s cannot become a child of %s, the tree would have a cycle\r\n",
                operation, child->name.GetText(), name.GetText());
        return false;
    }
    // The new reference first, so giving back the old parent's reference
    // cannot delete the child on the way.
    child->AddRef();
    if (Node* oldParent = child->parent)
    {
        const auto found = std::find(oldParent->children.begin(), oldParent->children.end(), child);
        if (oldParent == this && found != children.end() &&
            static_cast<size_t>(found - children.begin()) < position)
        {
            --position;
        }
        oldParent->Unlink(child);
        child->parent = nullptr;
        child->Release();
    }
    position = std::min(position, children.size());
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(position), child);
    child->parent = this;
    return true;
}

void Node::Unlink(Node* child)
{
    const auto found = std::find(children.begin(), children.end(), child);
    if (found != children.end())
    {
        children.erase(found);
    }
}

void Node::GiveUp(Node* child)
{
    // Cleared before the release: a child that survives must not point at a
    // parent that no longer lists it, and one that dies is not touched again.
    child->parent = nullptr;
    child->Release();
}

void Node::RemoveChild(Node* child)
{
    if (child == nullptr || child->parent != this || !HasChild(child))
    {
        return;
    }
    Unlink(child);
    GiveUp(child);
}

void Node::RemoveAllChildren()
{
    // Swapped out first: a child's destructor may reach back into this node.
    std::vector<Node*> released;
    released.swap(children);
    for (Node* child : released)
    {
        GiveUp(child);
    }
}

bool Node::HasChild(const Node* child) const
{
    return child != nullptr && std::find(children.begin(), children.end(), child) != children.end();
}

Node* Node::GetChild(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= children.size())
    {
        return nullptr;
    }
    return children[static_cast<size_t>(index)];
}

void Node::MoveChildUp(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= children.size())
    {
        return;
    }
    const size_t from = static_cast<size_t>(index);
    Node* child = children[from];
    children.erase(children.begin() + index);
    // Before the element now at index - 1; from the front that wraps to the end.
    const size_t to = from == 0 ? children.size() : from - 1;
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(to), child);
}

void Node::MoveChildDown(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= children.size())
    {
        return;
    }
    const size_t count = children.size();
    const size_t from = static_cast<size_t>(index);
    Node* child = children[from];
    children.erase(children.begin() + index);
    // Before the element now at index + 1, counting through the end of the
    // list (one place past the last) and on to the front.
    const size_t to = (from + 1) % count;
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(to), child);
}

void Node::MoveChildToBack(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= children.size())
    {
        return;
    }
    Node* child = children[static_cast<size_t>(index)];
    children.erase(children.begin() + index);
    children.push_back(child);
}

int32_t Node::Release()
{
    if (owner != nullptr)
    {
        // Above one the container would only count down, so the common case
        // (holders giving back a reference every frame) skips its lookup.
        if (referenceCount > 1)
        {
            return --referenceCount;
        }
        return owner->ReleaseNode(this);
    }
    --referenceCount;
    if (referenceCount <= 0)
    {
        delete this;
        return 0;
    }
    return referenceCount;
}

bool Node::IsSelfOrAncestorOf(const Node* node) const
{
    for (const Node* walk = node; walk != nullptr; walk = walk->parent)
    {
        if (walk == this)
        {
            return true;
        }
    }
    return false;
}

} // namespace velmar
