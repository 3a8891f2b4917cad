// INodeOwner: the container that owns a Node and takes its releases.
//
// The entity containers (3D and 2D) implement it, so a Node can give back a
// reference without knowing which of the two it belongs to. ReleaseNode does
// what MapContainer<T>::Release does for that container: it drops one
// reference and, at zero, unregisters the handle, erases the name and deletes
// the node. It returns the count left, or -1 when the container does not hold
// the node (nothing changes then).
#pragma once

#include <cstdint>

namespace velmar
{

class Node;

class INodeOwner
{
public:
    virtual int32_t ReleaseNode(Node* node) = 0;

    virtual ~INodeOwner() = default;

protected:
    INodeOwner() = default;
};

} // namespace velmar
