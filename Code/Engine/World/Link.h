// Link: the next and previous pointers of an item in an octree node's list.
//
// The lists are intrusive: an item (a collision triangle, an entity's octree
// entry) derives from Link, so adding it to a node allocates nothing, and an
// item is in at most one list at a time. The node does not own its items.
#pragma once

namespace velmar
{

struct Link
{
    Link* next = nullptr;
    Link* previous = nullptr;
};

} // namespace velmar
