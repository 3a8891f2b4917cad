// ListEntity2D: stacking and insertion by y (see ListEntity2D.h).
#include "World/Interface/ListEntity2D.h"

#include "World/Interface/Entity2DKinds.h"
#include "World/Interaction.h"
#include "World/NodeKinds.h"

namespace velmar
{
namespace
{

constexpr float RestackStep = 1.0f / 60.0f;

// A 2D child that the list stacks: any, or one bound to the item kind.
Entity2D* StackedItem(Node* child, int32_t itemKind)
{
    if (!child->IsFamily(NodeFamily::Entity2D))
    {
        return nullptr;
    }
    Entity2D* item = static_cast<Entity2D*>(child);
    if (itemKind == 0)
    {
        return item;
    }
    const Control* bound = item->GetControl();
    return bound != nullptr && static_cast<int32_t>(bound->kind) == itemKind ? item : nullptr;
}

} // namespace

ListEntity2D::ListEntity2D()
{
    AddKindBits(Entity2DKind::List);
}

ListEntity2D::~ListEntity2D() = default;

void ListEntity2D::Update(float dt)
{
    if (!IsActive())
    {
        return;
    }
    RectEntity2D::Update(dt);
    Vector2 position = offset;
    for (Node* child : GetChildren())
    {
        Entity2D* item = StackedItem(child, itemKind);
        if (item == nullptr)
        {
            continue;
        }
        item->SetTranslation(position);
        position.y += gap + item->GetHeight();
    }
}

bool ListEntity2D::InsertChild(Entity2D* entity, float yKey, bool useWorldY)
{
    // An ancestor of the list cannot go into it; refused before it is taken
    // from its parent, which would otherwise lose it.
    if (entity == nullptr || entity->IsSelfOrAncestorOf(this))
    {
        return false;
    }
    if (entity->GetParent() != this && GetChildCount() >= capacity)
    {
        return false;
    }
    entity->AddRef();
    if (Node* formerParent = entity->GetParent())
    {
        formerParent->RemoveChild(entity);
    }

    int index = GetChildCount();
    for (int i = 0; i < GetChildCount(); ++i)
    {
        Entity2D* item = StackedItem(GetChild(i), itemKind);
        if (item == nullptr)
        {
            continue;
        }
        const float y = useWorldY ? item->GetWorldTransform().m[7] : item->GetTranslation().y;
        if (y > yKey)
        {
            index = i;
            break;
        }
    }
    Node::InsertChild(index, entity);
    // The list now holds its own reference.
    entity->Release();

    if (useWorldY)
    {
        Update(RestackStep);
    }
    return true;
}

} // namespace velmar
