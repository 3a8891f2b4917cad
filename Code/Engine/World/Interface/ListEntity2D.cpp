// ListEntity2D: stacking and insertion by y (see ListEntity2D.h).
#include "World/Interface/ListEntity2D.h"

#include "World/Interface/Entity2DKinds.h"
#include "World/NodeKinds.h"

namespace velmar
{
namespace
{

constexpr float RestackStep = 1.0f / 60.0f;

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
        if (!child->IsFamily(NodeFamily::Entity2D))
        {
            continue;
        }
        Entity2D* item = static_cast<Entity2D*>(child);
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
        Node* child = GetChild(i);
        if (!child->IsFamily(NodeFamily::Entity2D))
        {
            continue;
        }
        Entity2D* item = static_cast<Entity2D*>(child);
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
