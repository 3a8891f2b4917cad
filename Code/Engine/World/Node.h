// Node: the root of every entity, 3D and 2D: a named, reference-counted tree
// node with a parent, an ordered list of children and the container that
// owns it.
//
// Reference counting: a node starts with one reference, which belongs to the
// container that created it. Each parent holds one reference on each of its
// children; the render queue, cameras and other holders take theirs with
// AddRef and give them back with Release. Release of a node that a container
// owns goes through that container (INodeOwner), which at zero unregisters
// the handle, erases the name and deletes the node; a node without an owner
// deletes itself at zero. Never delete an owned node directly.
//
// The tree: children are kept in update and draw order. A node has at most
// one parent, and the tree has no cycles: adding a node that is this node or
// one of its ancestors is refused, and adding a node that already has a
// parent first takes it away from that parent (which gives back that
// parent's reference). The parent pointer is not a counted reference: when
// the parent gives up its reference (RemoveChild, RemoveAllChildren, its own
// destruction), the child's parent pointer is cleared. A node that is
// destroyed while still listed by a parent (a container deleting everything
// at shutdown) takes itself out of that parent's list.
//
// Kind words: the family bits (NodeFamily) and kind bits (EntityKind and the
// 2D kinds) are set by the constructors; code tests them before it casts.
//
//     Entity* child = container->Create("lamp", "Entity");
//     parent->AddChild(child);   // the parent takes a reference
//     child->Release();          // the creator's reference; the parent's keeps it alive
#pragma once

#include "Foundation/ResourceManagerType.h"
#include "Foundation/ResourceType.h"
#include "Foundation/String.h"
#include "World/Link.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmar
{

class INodeOwner;

class Node : public ResourceManagerType, public Link
{
public:
    explicit Node(ResourceType type);
    ~Node() override;

    // Appends the child and takes a reference on it. False, with a logged
    // error and nothing changed, for null, this node or one of its ancestors.
    virtual bool AddChild(Node* child);
    // As AddChild, at the front of the list.
    virtual bool AddChildFront(Node* child);
    // Before the child at index (0 = front); an index past the end appends,
    // a negative one inserts at the front.
    bool InsertChild(int index, Node* child);
    // Gives back the list's reference on a direct child; anything else is
    // left alone.
    void RemoveChild(Node* child);
    void RemoveAllChildren();
    // Direct children only.
    bool HasChild(const Node* child) const;
    // Null for a negative index or one not below the child count.
    Node* GetChild(int index) const;
    int GetChildCount() const { return static_cast<int>(children.size()); }
    const std::vector<Node*>& GetChildren() const { return children; }

    // Reordering keeps the child's parent and reference. Positions wrap
    // through the end of the list: moving the first child up puts it at the
    // back, moving the last child down puts it at the front. An index outside
    // the children does nothing.
    void MoveChildUp(int index);
    void MoveChildDown(int index);
    void MoveChildToBack(int index);

    int32_t AddRef() { return ++referenceCount; }
    // Gives back one reference and returns the count left (see the head comment).
    int32_t Release();

    // Whether this node is node itself or lies above it in its tree.
    bool IsSelfOrAncestorOf(const Node* node) const;

    uint32_t GetFamilyBits() const { return familyBits; }
    uint32_t GetKindBits() const { return kindBits; }
    bool IsFamily(uint32_t bits) const { return (familyBits & bits) == bits; }
    bool IsKind(uint32_t bits) const { return (kindBits & bits) == bits; }

    // The members that MapContainer<T> needs of what it holds.
    const String& GetName() const { return name; }
    void SetName(const String& newName) { name = newName; }
    int32_t GetReferenceCount() const { return referenceCount; }
    void SetReferenceCount(int32_t count) { referenceCount = count; }
    const String* GetGroup() const { return group; }
    void SetGroup(const String* newGroup) { group = newGroup; }

    INodeOwner* GetOwner() const { return owner; }
    void SetOwner(INodeOwner* newOwner) { owner = newOwner; }
    Node* GetParent() const { return parent; }
    // Points the node at a parent that does not list it: the node then moves
    // with that parent's transform, but the parent neither holds, updates nor
    // draws it (the parts of a scroll bar). Null clears the link. Ignored for
    // a node that a parent lists.
    void SetUnlistedParent(Node* newParent)
    {
        if (parent == nullptr || !parent->HasChild(this))
        {
            parent = newParent;
        }
    }

protected:
    void AddFamilyBits(uint32_t bits) { familyBits |= bits; }
    void AddKindBits(uint32_t bits) { kindBits |= bits; }

private:
    // Takes a reference on child, detaches it from any parent it has and
    // files it at position (clamped to the list).
    bool Adopt(Node* child, size_t position, const char* operation);
    // Takes child out of the list without touching its count.
    void Unlink(Node* child);
    // Gives up the list's reference on a child already taken out of the list.
    static void GiveUp(Node* child);

    uint32_t familyBits = 0;
    uint32_t kindBits = 0;
    String name;
    int32_t referenceCount = 1;
    INodeOwner* owner = nullptr;
    Node* parent = nullptr;
    std::vector<Node*> children;
    const String* group = nullptr;
};

// Points slot at node (null allowed) with a counted reference of its own:
// the new reference is taken before the old one is given back, so holding
// the same node again never lets it go.
template <class T>
void HoldReference(T*& slot, T* node)
{
    if (node != nullptr)
    {
        node->AddRef();
    }
    T* old = slot;
    slot = node;
    if (old != nullptr)
    {
        old->Release();
    }
}

} // namespace velmar
