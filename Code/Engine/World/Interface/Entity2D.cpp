// Entity2D: transforms, colour and mouse handling of a 2D entity (see
// Entity2D.h).
#include "World/Interface/Entity2D.h"

#include "Foundation/String.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/Render2DManager.h"
#include "World/Interface/Bounds2D.h"
#include "World/Interface/Entity2DMouse.h"
#include "World/Interface/IWindowInput.h"
#include "World/Interface/RenderableAABB2.h"
#include "World/Interaction.h"
#include "World/NodeKinds.h"

#include <cmath>

namespace velmar
{
namespace
{

// Places, colours and hit-tests the entities of a 2D tree. Transforms and bounds are cached: a
// setter only clears the valid flags of what depends on it, and the next getter computes the value
// again, asking the parent or the children as needed. Update moves the entity first and then reads
// the mouse against the new bounds. Colour runs from parent to child at drawing time, so a parent
// has to update its colour before its children do.
const char* const SharedMaterialName = "+2DVertexColourAlpha";
// Opaque red in the byte order of UpdateColour: alpha, red, green, blue.
constexpr uint32_t DebugBoundsColour = 0xFFFF0000;

// One colour channel as a byte: truncated toward zero, and kept within the
// byte so that a component outside 0..1 cannot spill into its neighbour.
uint32_t ChannelByte(float value)
{
    const float scaled = value * 255.0f;
    // Written as a negated comparison so that NaN also ends here; converting it to an integer
    // would be undefined.
    if (!(scaled > 0.0f))
    {
        return 0;
    }
    if (scaled >= 255.0f)
    {
        return 255;
    }
    // A value of 0.5 scales to 127.5 and becomes 127.
    return static_cast<uint32_t>(scaled);
}

} // namespace

Entity2D::Entity2D() : StateEntity(ResourceType::Entity2D)
{
    AddFamilyBits(NodeFamily::Entity2D);
}

Entity2D::~Entity2D()
{
    // Unbinds the control, which would otherwise keep a pointer to a destroyed entity.
    SetControl(nullptr);
}

void Entity2D::SetControl(Control* value)
{
    // Only a control still pointing here is let go: the drag entity may
    // have taken it over meanwhile.
    if (control != nullptr && control != value && control->entity == this)
    {
        control->entity = nullptr;
    }
    control = value;
    // The control's earlier entity is not told and keeps its own pointer. The check above is what
    // later stops that entity from clearing the link made here.
    if (control != nullptr)
    {
        control->entity = this;
    }
}

bool Entity2D::HasEnabledControl() const
{
    return control != nullptr && control->enabled;
}

// Looks at direct children only; controls deeper in the tree are not counted.
int32_t Entity2D::CountChildControls(int32_t kind) const
{
    int32_t count = 0;
    for (Node* child : GetChildren())
    {
        if (child->IsFamily(NodeFamily::Entity2D))
        {
            const Control* bound = static_cast<Entity2D*>(child)->control;
            if (bound != nullptr && static_cast<int32_t>(bound->kind) == kind)
            {
                ++count;
            }
        }
    }
    return count;
}

// The index counts only controls of the given kind, from 0. With children of kinds 2, 5 and 2,
// index 1 of kind 2 is the third child. A negative index, or one past the last match, gives null.
Control* Entity2D::GetChildControl(int32_t index, int32_t kind) const
{
    int32_t count = 0;
    for (Node* child : GetChildren())
    {
        if (!child->IsFamily(NodeFamily::Entity2D))
        {
            continue;
        }
        Control* bound = static_cast<Entity2D*>(child)->control;
        if (bound != nullptr && static_cast<int32_t>(bound->kind) == kind)
        {
            if (count == index)
            {
                return bound;
            }
            ++count;
        }
    }
    return nullptr;
}

// A parent outside the Entity2D family counts as none, so an entity below such a node is the root
// of its own 2D tree.
Entity2D* Entity2D::GetParentEntity2D() const
{
    Node* node = GetParent();
    if (node == nullptr || !node->IsFamily(NodeFamily::Entity2D))
    {
        return nullptr;
    }
    return static_cast<Entity2D*>(node);
}

// Every setter that changes placement or size ends here. Own caches and those of the descendants
// go stale together, since a world transform includes all the transforms above it.
void Entity2D::InvalidateTransform()
{
    localValid = false;
    worldValid = false;
    inverseValid = false;
    boundsValid = false;
    subtreeBoundsValid = false;
    InvalidateDescendants();
    // Ancestors lose only their subtree bounds, the one cached value that takes in their children.
    for (Entity2D* ancestor = GetParentEntity2D(); ancestor != nullptr; ancestor = ancestor->GetParentEntity2D())
    {
        ancestor->subtreeBoundsValid = false;
    }
}

void Entity2D::InvalidateDescendants()
{
    for (Node* child : GetChildren())
    {
        if (!child->IsFamily(NodeFamily::Entity2D))
        {
            continue;
        }
        Entity2D* entity = static_cast<Entity2D*>(child);
        // The local transform stays valid: it is made from the entity's own fields and not from
        // the parent's.
        entity->worldValid = false;
        entity->inverseValid = false;
        entity->boundsValid = false;
        entity->subtreeBoundsValid = false;
        entity->InvalidateDescendants();
    }
}

void Entity2D::SetTranslation(const Vector2& value)
{
    translation = value;
    InvalidateTransform();
}

void Entity2D::SetRotation(float radians)
{
    rotation = radians;
    InvalidateTransform();
}

void Entity2D::SetScale(float x, float y)
{
    scale = Vector2(x, y);
    InvalidateTransform();
}

void Entity2D::SetReflect(bool on)
{
    if (reflect == on)
    {
        return;
    }
    reflect = on;
    InvalidateTransform();
}

void Entity2D::SetSlant(float value)
{
    slant = value;
    InvalidateTransform();
}

void Entity2D::SetSize(float newWidth, float newHeight)
{
    width = newWidth;
    height = newHeight;
    InvalidateTransform();
}

void Entity2D::SetWidth(float newWidth)
{
    width = newWidth;
    InvalidateTransform();
}

void Entity2D::SetHeight(float newHeight)
{
    height = newHeight;
    InvalidateTransform();
}

void Entity2D::SetAlignment(int32_t x, int32_t y)
{
    xAlignment = x;
    yAlignment = y;
    InvalidateTransform();
}

void Entity2D::SetXAlignment(int32_t x)
{
    xAlignment = x;
    InvalidateTransform();
}

void Entity2D::SetYAlignment(int32_t y)
{
    yAlignment = y;
    InvalidateTransform();
}

// No cache is cleared, because UpdateColour reads the value anew each time it runs.
void Entity2D::SetTransparency(float value)
{
    transparency = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

void Entity2D::SetScreenPosition(const Vector2& position)
{
    Vector2 local = position;
    if (Entity2D* parentEntity = GetParentEntity2D())
    {
        // A translation is relative to the parent. Under an unscaled, unturned parent at (100,
        // 50), the screen position (130, 70) becomes (30, 20).
        local = parentEntity->GetInverseWorldTransform().TransformPoint2(position);
    }
    SetTranslation(local);
}

// Combines, in the order they act on a point, slant, reflection and alignment, scale, rotation and
// translation. Alignment comes before scale and rotation so that both act around the aligned point
// rather than the top-left corner.
const Matrix3& Entity2D::GetLocalTransform()
{
    if (localValid)
    {
        return localTransform;
    }
    Matrix3 align;
    if (reflect)
    {
        // Maps x to width - x, which keeps the mirrored rectangle in the same place: at width 100,
        // x = 30 goes to 70.
        align.m[0] = -1.0f;
        align.m[6] = width;
    }
    if (xAlignment == AlignCentre)
    {
        // Subtracted rather than assigned, because reflection may already have put the width here.
        // Reflected and centred at width 100, this leaves 50, and x runs from 50 down to -50. The
        // vertical entry is never set before, so it is simply assigned.
        align.m[6] -= width * 0.5f;
    }
    else if (xAlignment == AlignRight)
    {
        align.m[6] -= width;
    }
    if (yAlignment == AlignCentre)
    {
        align.m[7] = -height * 0.5f;
    }
    else if (yAlignment == AlignBottom)
    {
        align.m[7] = -height;
    }
    Matrix3 scaling;
    scaling.m[0] = scale.x;
    scaling.m[4] = scale.y;
    Matrix3 turn;
    turn.Rotation(rotation);
    Matrix3 move;
    move.m[6] = translation.x;
    move.m[7] = translation.y;

    Matrix3 product;
    product.Multiply(align, scaling);
    // The result overwrites one of the inputs, here and in the slant step below, so Multiply has
    // to allow that.
    product.Multiply(product, turn);
    localTransform.Multiply(product, move);
    if (slant != 0.0f)
    {
        Matrix3 shear;
        // Moves x by -slant * y: with a slant of 0.5 and a height of 20, the bottom edge shifts by
        // 10 against the top edge.
        shear.m[3] = -slant;
        localTransform.Multiply(shear, localTransform);
    }
    localValid = true;
    return localTransform;
}

const Matrix3& Entity2D::GetWorldTransform()
{
    if (worldValid)
    {
        return worldTransform;
    }
    Entity2D* parentEntity = GetParentEntity2D();
    if (parentEntity == nullptr)
    {
        worldTransform = GetLocalTransform();
    }
    else
    {
        // Brings stale ancestors up to date on the way, so callers need no particular order.
        const Matrix3& parentWorld = parentEntity->GetWorldTransform();
        worldTransform.Multiply(GetLocalTransform(), parentWorld);
    }
    worldValid = true;
    return worldTransform;
}

const Matrix3& Entity2D::GetInverseWorldTransform()
{
    if (!inverseValid)
    {
        GetWorldTransform().Invert(inverseWorldTransform);
        inverseValid = true;
    }
    return inverseWorldTransform;
}

const AABB2& Entity2D::GetBounds()
{
    if (!boundsValid)
    {
        // The box is in world space and upright, so for a turned entity it is larger than the
        // rectangle itself, and the hit test in UpdateInput takes in the extra corners.
        FitTransformedRectangle(bounds, Vector2(0.0f, 0.0f), Vector2(width, height), GetWorldTransform());
        boundsValid = true;
    }
    return bounds;
}

const AABB2& Entity2D::GetSubtreeBounds()
{
    if (subtreeBoundsValid)
    {
        return subtreeBounds;
    }
    AABB2 box;
    const AABB2& own = GetBounds();
    // Two opposite corners are enough here, since own and child boxes are already upright and in
    // the same world space.
    GrowAABB2(box, Vector2(own.minX, own.minY));
    GrowAABB2(box, Vector2(own.maxX, own.maxY));
    for (Node* child : GetChildren())
    {
        if (!child->IsFamily(NodeFamily::Entity2D))
        {
            continue;
        }
        // Children count whether or not they are drawn, as their render flags are not looked at.
        const AABB2& childBox = static_cast<Entity2D*>(child)->GetSubtreeBounds();
        GrowAABB2(box, Vector2(childBox.minX, childBox.minY));
        GrowAABB2(box, Vector2(childBox.maxX, childBox.maxY));
    }
    UpdateCentreAndRadius(box);
    subtreeBounds = box;
    subtreeBoundsValid = true;
    return subtreeBounds;
}

void Entity2D::UpdateColour()
{
    const Entity2D* parentEntity = GetParentEntity2D();
    // Reads the parent's stored result without refreshing it. A parent at 0.5 and an own value of
    // 0.5 give 0.25; with a colour alpha of 1 the packed alpha is 63.
    effectiveTransparency = transparency * (parentEntity != nullptr ? parentEntity->effectiveTransparency : 1.0f);
    packedColour = (ChannelByte(colour.a * effectiveTransparency) << 24) | (ChannelByte(colour.r) << 16) |
                   (ChannelByte(colour.g) << 8) | ChannelByte(colour.b);
}

void Entity2D::Update(float dt)
{
    if (!IsActive())
    {
        return;
    }
    StateEntity::Update(dt);
    if (moving)
    {
        // Clearing the flags before the fields change is fine, because nothing between here and
        // the end of the block reads a cached transform.
        InvalidateTransform();
        translation += velocity * dt;
        rotation += angularSpeed * dt;
    }
    if (mouseInput)
    {
        UpdateInput();
    }
}

// Sets mouse over, held and clicked for this update, then handles dragging. The tests go from the
// broadest block to the narrowest, and only the last branch reads the mouse buttons.
void Entity2D::UpdateInput()
{
    const Vector2 cursor = mouse != nullptr ? mouse->GetVirtualPosition() : Vector2();
    if (!render || !renderIndividual)
    {
        mouseOver = false;
        held = false;
        clicked = false;
    }
    else if (windowInput != nullptr && !windowInput->IsInputAllowed())
    {
        // Mouse over is left as it was here, unlike in the branches for hidden entities and
        // blocked content.
        held = false;
        clicked = false;
    }
    else if (!contentInputAllowed)
    {
        mouseOver = false;
        held = false;
        clicked = false;
    }
    else
    {
        // With hit testing off, mouse over keeps the value set elsewhere, for instance by
        // UpdateMouseOver, and held and clicked still follow from it.
        if (hitTest)
        {
            mouseOver = mouse != nullptr && GetBounds().Contains(cursor);
        }
        held = mouseOver && mouse != nullptr && mouse->leftHeld;
        clicked = mouseOver && mouse != nullptr && mouse->leftPressed;
        if (clicked && windowInput != nullptr && HasEnabledControl())
        {
            windowInput->AddClickedEntity(this);
        }
    }

    if (draggable)
    {
        // The first draggable entity clicked becomes the candidate; later ones are passed over
        // while one is set.
        if (clicked && windowInput != nullptr && windowInput->IsCurrentWindowInteractive() &&
            windowInput->GetDragCandidate() == nullptr)
        {
            windowInput->SetDragCandidate(this);
        }
    }
    else if (dragging && mouse != nullptr)
    {
        // Keeps the point where the entity was grabbed under the cursor: with a grab offset of 5
        // and the cursor at 230, it is placed at 225. Rounding down keeps it on whole coordinates.
        SetScreenPosition(Vector2(std::floor(cursor.x - grabOffset.x), std::floor(cursor.y - grabOffset.y)));
    }
    // The control remembers where its entity was, so a rebuilt page puts a
    // list item back in its place.
    if (control != nullptr)
    {
        control->position = translation;
    }
}

void Entity2D::BeginMouseDrag()
{
    if (mouse == nullptr)
    {
        return;
    }
    const Vector2 cursor = mouse->GetVirtualPosition();
    const Matrix3& world = GetWorldTransform();
    // The world matrix's translation is where the entity's local origin lies on screen.
    // UpdateInput subtracts this offset while dragging, so it has to be taken when the drag
    // begins.
    grabOffset = Vector2(std::floor(cursor.x - world.m[6]), std::floor(cursor.y - world.m[7]));
}

void Entity2D::ClearMouseOver()
{
    mouseOver = false;
    for (Node* child : GetChildren())
    {
        if (child->IsFamily(NodeFamily::Entity2D))
        {
            static_cast<Entity2D*>(child)->ClearMouseOver();
        }
    }
}

void Entity2D::UpdateMouseOver()
{
    if (HasControl())
    {
        const bool allowed = windowInput == nullptr || windowInput->IsInputAllowed();
        // Uses the subtree bounds, so a control also counts as hovered over children that reach
        // outside its own rectangle. Blocked window input clears the flag here.
        mouseOver = allowed && mouse != nullptr && GetSubtreeBounds().Contains(mouse->GetVirtualPosition());
    }
    for (Node* child : GetChildren())
    {
        if (child->IsFamily(NodeFamily::Entity2D))
        {
            static_cast<Entity2D*>(child)->UpdateMouseOver();
        }
    }
}

void Entity2D::Render()
{
    RenderFrame([this] {
        if (Render2DManager* batcher = Render2DManager::GetInstance())
        {
            batcher->SetTransform(GetWorldTransform());
            // The quad is given in local coordinates; position, alignment and scale come from the
            // transform set just before.
            batcher->AddQuad(0.0f, 0.0f, width, height, 0.0f, 0.0f, 1.0f, 1.0f, packedColour, sharedMaterial);
        }
    });
}

void Entity2D::DrawDebugBounds()
{
    if (!debugBounds)
    {
        return;
    }
    Render2DManager* batcher = Render2DManager::GetInstance();
    if (batcher == nullptr)
    {
        return;
    }
    // The bounds are already in world space, so they are drawn with the identity; the entity's own
    // transform would be applied twice. Whatever is drawn next has to set its transform again.
    batcher->SetTransform(Matrix3());
    RenderableAABB2 outline(GetBounds(), DebugBoundsColour);
    outline.Render();
}

void Entity2D::InitialiseMaterial()
{
    // Releasing first keeps a repeated call from holding two references.
    ReleaseMaterial();
    if (MaterialContainer* materials = MaterialContainer::GetInstance())
    {
        sharedMaterial = materials->GetMaterial(String(SharedMaterialName));
    }
}

void Entity2D::ReleaseMaterial()
{
    if (sharedMaterial == nullptr)
    {
        return;
    }
    if (MaterialContainer* materials = MaterialContainer::GetInstance())
    {
        materials->Release(sharedMaterial);
    }
    // Cleared even without a container, so the pointer is not used after shutdown.
    sharedMaterial = nullptr;
}

void Entity2D::RenderContents() {}

void Entity2D::RenderChildren()
{
    // Children are drawn in list order, so a later one lands over an earlier one where they
    // overlap.
    for (Node* child : GetChildren())
    {
        if (child->IsFamily(NodeFamily::Entity2D))
        {
            static_cast<Entity2D*>(child)->Render();
        }
    }
}

} // namespace velmar
