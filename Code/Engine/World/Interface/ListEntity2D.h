// ListEntity2D: a rect entity that stacks its children vertically.
//
// Each update places the children in order from the offset down, each one
// gap below the one before; an item is drawn at its new place in the same
// frame, while its mouse handling of that frame used its place of the
// previous frame. Entities that come from elsewhere are accepted up to the
// capacity; the list's own children can always be re-inserted (a capacity of
// 0 takes nothing from elsewhere).
//
//     if (!list->InsertChild(item, item->GetWorldTransform().m[7], true)) { /* full */ }
#pragma once

#include "Foundation/Vector2.h"
#include "World/Interface/RectEntity2D.h"

#include <cstdint>

namespace velmar
{

class ListEntity2D : public RectEntity2D
{
public:
    ListEntity2D();
    ~ListEntity2D() override;

    // The rect's update, then the items are stacked; nothing while inactive.
    void Update(float dt) override;
    // Moves entity into the list before the first item whose y is greater
    // than yKey (its world y when useWorldY is set, its translation y
    // otherwise), or at the end. False, nothing changed, for null or when
    // the entity comes from elsewhere and the list is full. With useWorldY
    // the items are stacked anew at once.
    bool InsertChild(Entity2D* entity, float yKey, bool useWorldY);

    // Position of the first item.
    Vector2 offset;
    // Space between items.
    float gap = 0.0f;
    // Only children bound to an interaction control of this ControlKind are
    // stacked and looked at for insertion; 0: every child.
    int32_t itemKind = 0;
    // Most children the list accepts from elsewhere.
    int32_t capacity = 0;
};

} // namespace velmar
