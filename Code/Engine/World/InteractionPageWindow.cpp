// Interaction: page windows built from layouts, the control states, and
// dragging slot and list items (see Interaction.h).
//
// A page window is a WindowEntity2D named prefix + ",_Window", where the
// prefix is "I:" + interaction + ",P:" + page; each layout element becomes
// an entity named prefix + "," + element name, at whatever depth, bound to
// the page's control of the element's name. Two elements of one name in a
// layout would name two entities alike: the second is refused with a
// warning, as is an element of a class the container cannot create. A layout
// that does not exist leaves the page without a window, which the runtime
// treats as a page that cannot open.
//
// While a drag lasts, "_I:MouseDragEntity" (with its text child
// "_I:MouseDragEntity_1" for text items) follows the mouse in the current
// page's window, holding the dragged item's control; the item itself is
// hidden where it was.
#include "World/Interaction.h"

#include "Foundation/LogFile.h"
#include "Foundation/StringContainer.h"
#include "Foundation/Variable.h"
#include "Foundation/VariableContainer.h"
#include "Foundation/WideString.h"
#include "Graphics/TextRenderer.h"
#include "World/Entity.h"
#include "World/Interface/ButtonEntity2D.h"
#include "World/Interface/DialogBoxDefinitionContainer.h"
#include "World/Interface/DialogBoxEntity2D.h"
#include "World/Interface/Entity2DContainer.h"
#include "World/Interface/Entity2DKinds.h"
#include "World/Interface/Entity2DMouse.h"
#include "World/Interface/Layout.h"
#include "World/Interface/LayoutContainer.h"
#include "World/Interface/LayoutElement.h"
#include "World/Interface/ListEntity2D.h"
#include "World/Interface/ProgressBarEntity2D.h"
#include "World/Interface/RectEntity2D.h"
#include "World/Interface/Sprite2DContainer.h"
#include "World/Interface/SpriteEntity2D.h"
#include "World/Interface/TextEntity2D.h"
#include "World/Interface/TextRectEntity2D.h"
#include "World/Interface/WindowEntity2D.h"
#include "World/Interface/WindowList.h"
#include "World/NodeKinds.h"

#include <cmath>

namespace velmar
{
namespace
{

const char* const DragEntityName = "_I:MouseDragEntity";
const char* const DragTextName = "_I:MouseDragEntity_1";
// The starting bound of the search in NearestSlot. A slot's distance must be strictly below it to
// be chosen at all.
constexpr float NearestSlotBound = 1e7f;

// Tells for which kinds SetControlEnabled and SetControlVisible must also reach the dialog box
// that is the entity's parent. SpriteSlotItem is included here, although CreateLayoutEntities
// treats its picture as standing without a box.
bool IsOptionOrItem(ControlKind kind)
{
    return kind == ControlKind::StringOption || kind == ControlKind::SpriteOption ||
           kind == ControlKind::StringSlotItem || kind == ControlKind::SpriteSlotItem ||
           kind == ControlKind::StringListItem;
}

// Entity2D's own parent accessor is for its subclasses only.
Entity2D* ParentOf(const Entity2D& entity)
{
    Node* parent = entity.GetParent();
    return parent != nullptr && parent->IsFamily(NodeFamily::Entity2D) ? static_cast<Entity2D*>(parent) : nullptr;
}

// Null is accepted, so the result of ParentOf can be passed straight in. An entity of another kind
// also gives null, which makes this both the test and the cast.
DialogBoxEntity2D* AsDialogBox(Entity2D* entity)
{
    return entity != nullptr && entity->IsKind(Entity2DKind::DialogBox) ? static_cast<DialogBoxEntity2D*>(entity)
                                                                         : nullptr;
}

// Reads the position from the world transform, not from the local translation. Items, slots and
// the drag entity can have different parents, and only positions in this common space can be
// copied from one to another with SetScreenPosition.
Vector2 ScreenPosition(Entity2D& entity)
{
    const Matrix3& world = entity.GetWorldTransform();
    return Vector2(world.m[6], world.m[7]);
}

// Gives null for an empty name without asking the container, so layout elements that name no
// definition need no test at the call. Callers hand the result on unchecked.
DialogBoxDefinition* FindDefinition(const String& definitionName)
{
    DialogBoxDefinitionContainer* definitions = DialogBoxDefinitionContainer::GetInstance();
    return definitions != nullptr && !definitionName.IsEmpty() ? definitions->Get(definitionName) : nullptr;
}

// Whether some descendant of element is Optional and has no control of its
// name on the page.
bool HasUncontrolledOptional(const InteractionPage& page, const LayoutElement& element)
{
    for (const auto& child : element.GetChildren())
    {
        // The search goes through the whole subtree but never tests the element it was called
        // with. For an optionalParent element, one optional grandchild without a control is enough
        // to have the element left out together with everything below it.
        if ((child->optional && page.GetControl(child->name) == nullptr) || HasUncontrolledOptional(page, *child))
        {
            return true;
        }
    }
    return false;
}

// Called for texts, lists and plain rects alike. Only a text rect or a rect has a scroll
// controller to set up, so an entity of another kind is left as it is even when its element asks
// for scrollbars.
void SetUpScrolling(Entity2D& entity, const LayoutElement& element)
{
    if (!element.horizontalScrollbar && !element.verticalScrollbar)
    {
        return;
    }
    ScrollbarController* controller = nullptr;
    if (entity.IsKind(Entity2DKind::TextRect))
    {
        controller = &static_cast<TextRectEntity2D&>(entity).GetScrollController();
    }
    else if (entity.IsKind(Entity2DKind::Rect))
    {
        controller = &static_cast<RectEntity2D&>(entity).GetScrollController();
    }
    if (controller == nullptr)
    {
        return;
    }
    controller->scrollWidth = element.scrollSize.x;
    controller->scrollHeight = element.scrollSize.y;
    controller->SetScrollbars(element.horizontalScrollbar, element.verticalScrollbar, element.scrollbarHeight,
                              FindDefinition(element.scrollbarDefinitions[0]),
                              FindDefinition(element.scrollbarDefinitions[1]),
                              FindDefinition(element.scrollbarDefinitions[2]),
                              FindDefinition(element.scrollbarDefinitions[3]));
}

// Measures between the middles of the boxes. A box from (0, 0) to (10, 10) and one from (6, 8) to
// (10, 10) have their centres at (5, 5) and (8, 9), so the distance is the root of 9 + 16, which
// is 5.
float CentreDistance(const AABB2& a, const AABB2& b)
{
    const float dx = (a.minX + a.maxX) * 0.5f - (b.minX + b.maxX) * 0.5f;
    const float dy = (a.minY + a.maxY) * 0.5f - (b.minY + b.maxY) * 0.5f;
    return std::sqrt(dx * dx + dy * dy);
}

// Everything but a sprite slot item maps to StringSlot, list items included. Callers therefore
// have to sort out StringListItem first, as UpdateDrag and EndDrag do, or a list item would light
// up and take string slots.
ControlKind SlotKindFor(ControlKind item)
{
    return item == ControlKind::SpriteSlotItem ? ControlKind::SpriteSlot : ControlKind::StringSlot;
}

// A slot that is a dialog box needs both marks: CreateLayoutEntities builds such boxes disabled,
// so the mouse-over mark is accompanied by enabling the box, and switching off disables it again.
void SetSlotHighlight(Entity2D& slot, bool on)
{
    slot.SetMouseOver(on);
    if (DialogBoxEntity2D* box = AsDialogBox(&slot))
    {
        box->SetEnabled(on);
    }
}

// Puts out the slots of one kind on the page, whichever of them was lit, so nobody has to remember
// the last lit slot. Slots without an entity are passed over.
void UnlightSlots(const InteractionPage& page, ControlKind slotKind)
{
    for (const auto& slot : page.controls)
    {
        if (slot->kind == slotKind && slot->entity != nullptr)
        {
            SetSlotHighlight(*slot->entity, false);
        }
    }
}

} // namespace

// Looks in three places in turn: the four reserved names are answered from the definition of
// entity1 or entity2, other names from the string container, and a name found in neither comes
// back between exclamation marks. The page therefore always gets some text to show, and a gap in
// the content is visible on screen.
WideString Interaction::ControlText(const Control& control, const InteractionPage& /*page*/) const
{
    struct Own
    {
        const char* name;
        bool second;
        DefinitionText text;
    };
    static const Own owns[] = {
        {"_DisplayName", false, DefinitionText::DisplayName},
        {"_DisplayName2", true, DefinitionText::DisplayName},
        {"_Description", false, DefinitionText::Description},
        {"_Description2", true, DefinitionText::Description},
    };
    for (const Own& own : owns)
    {
        if (control.resourceName == own.name)
        {
            const Entity* entity = own.second ? entity2 : entity1;
            // A reserved name never falls through to the string container. With no second entity,
            // "_DisplayName2" gives "!!_DisplayName2!!", even if a string resource of that name
            // exists.
            if (entity == nullptr || !entity->HasDefinition())
            {
                return SafeLatinToWide((String("!!") + own.name + "!!").GetText());
            }
            return entity->GetDefinitionData().GetText(own.text);
        }
    }
    const StringContainer* strings = StringContainer::GetInstance();
    // Without a string container the lookup counts as a miss and takes the warning path below.
    if (const StringResource* found = strings != nullptr ? strings->Get(control.resourceName) : nullptr)
    {
        return found->GetText();
    }
    LogLine("Warning: Interaction::CreatePageWindow(), the String %s does not exist, referenced in Interaction %s\r\n",
            control.resourceName.GetText(), GetName().GetText());
    // Content names may hold any byte; none of them may end the program.
    return SafeLatinToWide((String("!!") + control.resourceName + "!!").GetText());
}

// The default sprite stands in only for the two reserved thumbnail names, when the entity, its
// definition or its thumbnail name is missing. An ordinary sprite name that is not found logs a
// warning and returns null, so callers have to allow for null.
Sprite2D* Interaction::ControlSprite(const Control& control, const InteractionPage& page) const
{
    Sprite2DContainer* sprites = Sprite2DContainer::GetInstance();
    if (sprites == nullptr)
    {
        return nullptr;
    }
    const bool first = control.resourceName == "_Thumbnail";
    if (first || control.resourceName == "_Thumbnail2")
    {
        const Entity* entity = first ? entity1 : entity2;
        if (entity == nullptr || !entity->HasDefinition())
        {
            return sprites->GetDefaultSprite();
        }
        const String& thumbnail = entity->GetDefinitionData().GetName(DefinitionName::Thumbnail);
        if (thumbnail.IsEmpty())
        {
            LogLine("Warning: the entity does not have a thumbnail, referenced in Layout %s for Interaction %s\r\n",
                    page.layoutName.GetText(), GetName().GetText());
            return sprites->GetDefaultSprite();
        }
        return sprites->Get(thumbnail);
    }
    Sprite2D* sprite = sprites->Get(control.resourceName);
    if (sprite == nullptr)
    {
        LogLine("Warning: Interaction::CreatePageWindow(), the Sprite2D %s does not exist, referenced in "
                "Interaction %s\r\n",
                control.resourceName.GetText(), GetName().GetText());
    }
    return sprite;
}

// Works in three steps: find the layout, clear away an earlier window of the same name, then
// create the window and fill it through CreateLayoutEntities. The reference that comes with the
// creation is not given back on success, so it passes to the caller, who has to release it.
WindowEntity2D* Interaction::CreatePageWindow(InteractionPage& page)
{
    LayoutContainer* layouts = LayoutContainer::GetInstance();
    const Layout* layout = layouts != nullptr ? layouts->Get(page.layoutName) : nullptr;
    Entity2DContainer* entities = Entity2DContainer::GetInstance();
    if (layout == nullptr || entities == nullptr)
    {
        LogLine("Warning: Interaction::CreatePageWindow(), the Layout %s of page %s in Interaction %s does not "
                "exist\r\n",
                page.layoutName.GetText(), page.name.GetText(), GetName().GetText());
        return nullptr;
    }
    // The name depends only on the interaction and the page, so building a page a second time
    // meets its own earlier window. Page "Main" of interaction "Shop" gives the window name
    // "I:Shop,P:Main,_Window".
    const String prefix = String("I:") + GetName() + ",P:" + page.name;
    const String windowName = prefix + ",_Window";

    if (Entity2D* old = entities->Get(windowName))
    {
        // A window still on the stack or among the static pages (a
        // control's block opening its own page, or two pages of one name)
        // stays; closing it would leave a page whose window is not shown.
        bool held = false;
        for (const std::vector<OpenedPage>* opened : {&pageStack, &staticPages})
        {
            for (const OpenedPage& entry : *opened)
            {
                held = held || entry.window == old;
            }
        }
        if (held)
        {
            LogLine("Warning: Interaction::CreatePageWindow(), the window %s is still open\r\n", windowName.GetText());
            return nullptr;
        }
        // A running drag holds a counted reference on its window, which could keep the old window
        // and its name alive after the close below. The drag is ended without a drop, so the item
        // reappears where it was and no slot or list changes.
        EndDrag(false);
        if (old->IsKind(Entity2DKind::Window))
        {
            if (WindowList* windows = WindowList::GetInstance())
            {
                windows->Close(static_cast<WindowEntity2D*>(old), true);
            }
        }
        if (entities->Exists(windowName))
        {
            // Still held (the page is open already, or a script keeps it).
            LogLine("Warning: Interaction::CreatePageWindow(), the window %s is still in use\r\n",
                    windowName.GetText());
            return nullptr;
        }
    }

    auto* window = static_cast<WindowEntity2D*>(entities->Create(windowName, "WindowEntity2D"));
    if (window == nullptr)
    {
        return nullptr;
    }
    window->SetTranslation(Vector2());
    window->SetRenderIndividual(false);
    if (!CreateLayoutEntities(page, prefix, layout->GetRoot(), *window))
    {
        ReleaseEntity2D(window);
        return nullptr;
    }
    return window;
}

// Walks the layout tree depth first. Each child element becomes an entity under parent, is set up
// from its control, and then serves as the parent for its own children. The argument element
// describes parent, while x below describes the entity being made, so settings of a surrounding
// box are read from element and settings of the entity itself from x. The prefix is passed down
// unchanged, which is why names must be unique across the whole layout and not just among
// siblings.
bool Interaction::CreateLayoutEntities(InteractionPage& page, const String& prefix, const LayoutElement& element,
                                       Entity2D& parent)
{
    Entity2DContainer* entities = Entity2DContainer::GetInstance();
    for (const auto& child : element.GetChildren())
    {
        const LayoutElement& x = *child;
        PageControl* z = page.GetControl(x.name);
        // Leaving an element out here also leaves out its subtree, because the recursion at the
        // end of the loop is not reached. Skipping is not an error: the remaining siblings are
        // still built.
        if ((x.optional && z == nullptr) || (x.optionalParent && HasUncontrolledOptional(page, x)))
        {
            continue;
        }
        const String entityName = prefix + "," + x.name;
        // The name is tested before Create, so that an entity already bearing it is not touched.
        // As with optional elements, the children of a refused element are not built either.
        if (entities->Exists(entityName) || !entities->HasType(x.type))
        {
            LogLine("Warning: Interaction::CreatePageWindow(), %s %s, the element %s of Layout %s is skipped on page "
                    "%s of Interaction %s\r\n",
                    entities->Exists(entityName) ? "duplicate entity" : "unknown type", x.type.GetText(),
                    x.name.GetText(), page.layoutName.GetText(), page.name.GetText(), GetName().GetText());
            continue;
        }
        Entity2D* e = entities->Create(entityName, x.type);
        if (e == nullptr)
        {
            continue;
        }
        // The parent takes its own hold on the entity here, which is what lets the creation
        // reference be given back at the end of the loop.
        parent.AddChild(e);
        e->SetTranslation(x.translation);
        e->SetSize(x.size.x, x.size.y);
        e->SetColour(x.colour);
        e->SetTransparency(x.transparency);
        e->SetXAlignment(x.xAlignment);
        e->SetYAlignment(x.yAlignment);

        if (z != nullptr)
        {
            // These kinds are clicked or dragged by the dialog box around them, so their control
            // goes to parent and not to e. SpriteSlotItem is missing on purpose from this list:
            // its picture carries the control itself, in the switch below.
            const bool boxed = z->kind == ControlKind::StringOption || z->kind == ControlKind::SpriteOption ||
                               z->kind == ControlKind::StringSlotItem || z->kind == ControlKind::StringListItem;
            if (!boxed)
            {
                e->SetRender(z->visible);
            }
            else if (DialogBoxEntity2D* box = AsDialogBox(&parent))
            {
                // The box around the item is what is clicked and dragged.
                box->SetControl(z);
                // The visited mark has two meanings. If the surrounding element has updateVisited,
                // it shows the remembered visit, and goes on being updated only while the control
                // is enabled. Otherwise the lines below overwrite it with the opposite of enabled:
                // an enabled control that was visited before ends up unmarked, a disabled one
                // marked.
                box->SetVisited(z->visited);
                box->SetSelected(z->selected);
                box->SetUpdateVisited(z->enabled && element.updateVisited);
                if (!element.updateVisited)
                {
                    box->SetVisited(!z->enabled);
                }
                box->SetEnabled(z->enabled);
                box->SetUpdateSelected(element.updateSelected);
                box->SetOverlayHighlight(element.overlayHighlight);
                // Options share this path but can only be clicked; slot items and list items can
                // also be picked up by BeginDrag.
                box->SetDraggable(z->kind == ControlKind::StringSlotItem || z->kind == ControlKind::StringListItem);
                box->SetRender(z->visible);
                Entity2D* linked = z->linked != nullptr ? z->linked->entity : nullptr;
                // The linked slot must already have an entity, so a layout has to bring slots and
                // lists before the items that belong to them. An item whose slot has none yet
                // keeps the translation of its layout element.
                if (z->kind == ControlKind::StringSlotItem && linked != nullptr)
                {
                    box->SetScreenPosition(ScreenPosition(*linked));
                }
                else if (z->kind == ControlKind::StringListItem && linked != nullptr &&
                         linked->IsKind(Entity2DKind::List))
                {
                    // The remembered place keeps the list's order when the
                    // page is built again.
                    auto* list = static_cast<ListEntity2D*>(linked);
                    // Adding the child count separates items that remember the same height. Three
                    // items that all remember 0 and go into an empty list get 0, 1 and 2, in the
                    // order in which they are built. One that remembers 40 and finds two children
                    // gets 42.
                    const float y = z->position.y + static_cast<float>(list->GetChildCount());
                    box->SetTranslation(Vector2(0.0f, y));
                    list->InsertChild(box, y, false);
                }
            }

            switch (z->kind)
            {
            case ControlKind::String:
            case ControlKind::StringOption:
            case ControlKind::StringSlotItem:
            case ControlKind::StringListItem:
                // The control's kind and the element's type come from different content, so the
                // type is checked before the cast here and in the cases below. An entity of the
                // wrong type is kept but shows nothing of the control.
                if (e->IsKind(Entity2DKind::Text))
                {
                    auto* text = static_cast<TextEntity2D*>(e);
                    text->SetText(ControlText(*z, page));
                    text->SetFont(x.GetFont());
                    text->SetShadow(x.shadow);
                    // Called once, after text, font and shadow are in place. A new setter for the
                    // text belongs above this call.
                    text->TextChanged();
                    SetUpScrolling(*e, x);
                }
                break;
            case ControlKind::Sprite:
            case ControlKind::SpriteOption:
            case ControlKind::SpriteSlotItem: {
                Sprite2D* sprite = ControlSprite(*z, page);
                // A plain sprite carries its control itself. A sprite option does not, as the box
                // around it was given the control above.
                if (z->kind == ControlKind::Sprite)
                {
                    e->SetControl(z);
                }
                if (e->IsKind(Entity2DKind::Sprite))
                {
                    static_cast<SpriteEntity2D*>(e)->SetSprite(sprite);
                }
                if (z->kind == ControlKind::SpriteSlotItem)
                {
                    e->SetControl(z);
                    if (e->IsKind(Entity2DKind::Sprite))
                    {
                        auto* picture = static_cast<SpriteEntity2D*>(e);
                        picture->SetEnabled(z->enabled);
                        picture->SetOverlayHighlight(x.overlayHighlight);
                    }
                    e->SetDraggable(true);
                    e->SetDragging(false);
                    e->SetRender(z->visible);
                    // Unlike a string slot item, whose box only moves to the slot, a picture also
                    // takes the slot's size. EndDrag does the same on a drop, so a rebuilt page
                    // shows the item as the drop left it.
                    if (z->linked != nullptr && z->linked->entity != nullptr)
                    {
                        Entity2D* slot = z->linked->entity;
                        e->SetScreenPosition(ScreenPosition(*slot));
                        e->SetSize(slot->GetWidth(), slot->GetHeight());
                    }
                }
                break;
            }
            case ControlKind::StringList:
                e->SetControl(z);
                if (e->IsKind(Entity2DKind::List))
                {
                    // The spacing and capacity are written before the recursion and before later
                    // siblings are built, so they are in place when items enter the list through
                    // InsertChild.
                    auto* list = static_cast<ListEntity2D*>(e);
                    list->offset = x.offset;
                    list->gap = x.gap;
                    list->capacity = x.capacity;
                    list->itemKind = static_cast<int32_t>(ControlKind::StringListItem);
                }
                SetUpScrolling(*e, x);
                break;
            case ControlKind::ProgressBar:
                if (e->IsKind(Entity2DKind::ProgressBar))
                {
                    auto* bar = static_cast<ProgressBarEntity2D*>(e);
                    bar->SetTexture(x.texture);
                    bar->SetOrientation(x.orientation);
                    bar->SetMinimum(x.minimumValue);
                    bar->SetMaximum(x.maximumValue);
                    VariableContainer* globals = VariableContainer::GetInstance();
                    const Variable* value = globals != nullptr ? globals->Get(z->resourceName) : nullptr;
                    // The variable is read once, while the page is built; nothing here follows
                    // later changes. The cast drops the fraction, so 7.9 is shown as 7. The
                    // minimum and maximum are set before the value in both branches.
                    if (value != nullptr)
                    {
                        bar->SetValue(static_cast<int32_t>(value->GetFloat()));
                    }
                    else
                    {
                        // Nothing to show: the bar stays at its minimum.
                        LogLine("Warning: Interaction::CreatePageWindow(), the variable %s does not exist, "
                                "referenced in Interaction %s\r\n",
                                z->resourceName.GetText(), GetName().GetText());
                        bar->SetValue(x.minimumValue);
                    }
                }
                break;
            case ControlKind::Button:
                if (e->IsKind(Entity2DKind::Button))
                {
                    auto* button = static_cast<ButtonEntity2D*>(e);
                    button->SetTexture(x.texture);
                    button->SetHighlightTexture(x.highlightTexture);
                }
                e->SetControl(z);
                break;
            // Slots and the four page buttons share the control and the dialog box set-up.
            // ButtonFlag then tells them apart: it gives a flag for a button and null for a slot.
            case ControlKind::StringSlot:
            case ControlKind::SpriteSlot:
            case ControlKind::BackButton:
            case ControlKind::NextButton:
            case ControlKind::CloseButton:
            case ControlKind::StopButton: {
                e->SetControl(z);
                DialogBoxEntity2D* box = AsDialogBox(e);
                if (box != nullptr)
                {
                    box->SetDefinition(FindDefinition(x.definition));
                    box->SetVisited(!z->enabled);
                    box->SetEnabled(z->enabled);
                }
                // A button counts as available only if it can be both seen and used: one that is
                // visible but disabled leaves its flag false.
                if (bool* flag = ButtonFlag(z->kind))
                {
                    *flag = z->visible && z->enabled;
                }
                else
                {
                    // A slot lights up only while an item is dragged over it.
                    e->SetMouseInput(false);
                    e->SetMouseOver(false);
                    if (box != nullptr)
                    {
                        box->SetOverlayHighlight(x.overlayHighlight);
                        // This overrides the enabled state set a few lines above. For a slot's
                        // box, enabled means lit and is switched by SetSlotHighlight during a
                        // drag, so it starts off whatever the control says.
                        box->SetEnabled(false);
                    }
                }
                break;
            }
            }
        }
        else if (DialogBoxEntity2D* box = AsDialogBox(e))
        {
            box->SetDefinition(FindDefinition(x.definition));
            // The box starts as a mere frame. If one of its children is an option or an item, the
            // recursion below reaches that child later and enables the box according to its
            // control. Building the children before this line would undo their settings.
            box->SetEnabled(false);
        }
        else if (e->IsKind(Entity2DKind::Text))
        {
            auto* text = static_cast<TextEntity2D*>(e);
            // A text element without a control has no resource to name its text, so it shows this
            // marker in the default font, and the font of the layout element is not used.
            text->SetText(WideString("!!String!!"));
            TextRenderer* renderer = TextRenderer::GetInstance();
            text->SetFont(renderer != nullptr ? renderer->GetDefaultFont() : nullptr);
            text->TextChanged();
        }
        else if (e->IsKind(Entity2DKind::Rect))
        {
            SetUpScrolling(*e, x);
        }

        if (!x.GetChildren().empty() && !CreateLayoutEntities(page, prefix, x, *e))
        {
            ReleaseEntity2D(e);
            return false;
        }
        // The parent keeps it.
        ReleaseEntity2D(e);
    }
    return true;
}

// Points at the interaction's own flag for a page button, so callers can write through it, and
// gives null for other kinds. The null also serves as the test for whether a control is a page
// button.
bool* Interaction::ButtonFlag(ControlKind kind)
{
    switch (kind)
    {
    case ControlKind::BackButton:
        return &backEnabled;
    case ControlKind::NextButton:
        return &nextEnabled;
    case ControlKind::CloseButton:
        return &closeEnabled;
    case ControlKind::StopButton:
        return &stopEnabled;
    default:
        return nullptr;
    }
}

// Gives one reference back, through the container while there is one and directly on the entity
// otherwise. Null is allowed. The entity may be gone afterwards, so it must not be used again
// unless something else is known to hold it.
void Interaction::ReleaseEntity2D(Entity2D* entity)
{
    if (entity == nullptr)
    {
        return;
    }
    if (Entity2DContainer* entities = Entity2DContainer::GetInstance())
    {
        entities->Release(entity);
    }
    else
    {
        entity->Release();
    }
}

void Interaction::SetControlEnabled(Control* control, bool value)
{
    if (control == nullptr)
    {
        return;
    }
    if (bool* flag = ButtonFlag(control->kind))
    {
        *flag = value;
    }
    // The control is updated even when it has no entity. CreateLayoutEntities reads the value from
    // there, so a change made while the page is not built takes effect the next time it is.
    control->enabled = value;
    Entity2D* entity = control->entity;
    if (entity == nullptr)
    {
        return;
    }
    // What the player clicks is the box around an option or item, so the box must follow the
    // control, or it would go on taking clicks for a disabled one.
    if (IsOptionOrItem(control->kind))
    {
        if (DialogBoxEntity2D* parentBox = AsDialogBox(ParentOf(*entity)))
        {
            parentBox->SetEnabled(value);
        }
    }
    if (DialogBoxEntity2D* box = AsDialogBox(entity))
    {
        // Keeps the rule used when the page is built: a box that carries its own control is marked
        // visited exactly when it is disabled.
        box->SetVisited(!value);
        box->SetEnabled(value);
    }
}

void Interaction::SetControlVisible(Control* control, bool value)
{
    if (control == nullptr)
    {
        return;
    }
    if (bool* flag = ButtonFlag(control->kind))
    {
        *flag = value;
    }
    // Stored before the entity is looked for, so that a page built later starts with this
    // visibility.
    control->visible = value;
    Entity2D* entity = control->entity;
    if (entity == nullptr)
    {
        return;
    }
    // The surrounding box is switched together with its content; otherwise hiding an option would
    // leave an empty frame on the page.
    if (IsOptionOrItem(control->kind))
    {
        if (DialogBoxEntity2D* parentBox = AsDialogBox(ParentOf(*entity)))
        {
            parentBox->SetRender(value);
        }
    }
    entity->SetRender(value);
}

// Finds what lies in a slot by asking the items, as the slot keeps no link of its own. Slots are
// matched by name and not by address, the first match on the page is returned, and an empty slot
// gives null.
PageControl* Interaction::GetSlotItem(const InteractionPage& page, const PageControl& slot) const
{
    for (const auto& control : page.controls)
    {
        if ((control->kind == ControlKind::StringSlotItem || control->kind == ControlKind::SpriteSlotItem) &&
            control->linked != nullptr && control->linked->name == slot.name)
        {
            return control.get();
        }
    }
    return nullptr;
}

// Two tests decide: a slot must overlap the dragged entity, and among those that do the smallest
// distance between centres wins. With overlapping slots 3 and 5 units away, the first is taken; at
// equal distances the one listed earlier stays. Occupied slots count too, since EndDrag swaps
// their items. Without a drag the result is null.
PageControl* Interaction::NearestSlot(const InteractionPage& page, ControlKind slotKind) const
{
    if (dragEntity == nullptr)
    {
        return nullptr;
    }
    const AABB2 dragged = dragEntity->GetBounds();
    PageControl* nearest = nullptr;
    float bound = NearestSlotBound;
    for (const auto& control : page.controls)
    {
        // A slot whose entity is gone takes nothing.
        if (control->kind != slotKind || control->entity == nullptr)
        {
            continue;
        }
        const AABB2 slotBounds = control->entity->GetBounds();
        if (!slotBounds.Intersects(dragged))
        {
            continue;
        }
        const float distance = CentreDistance(slotBounds, dragged);
        if (distance < bound)
        {
            bound = distance;
            nearest = control.get();
        }
    }
    return nearest;
}

void Interaction::BeginDrag(Entity2D* source)
{
    WindowEntity2D* window = GetCurrentWindow();
    Entity2DContainer* entities = Entity2DContainer::GetInstance();
    Control* control = source != nullptr ? source->GetControl() : nullptr;
    if (window == nullptr || entities == nullptr || control == nullptr || dragEntity != nullptr)
    {
        if (source != nullptr)
        {
            source->SetDraggable(true);
        }
        return;
    }
    const bool sprite = control->kind == ControlKind::SpriteSlotItem;
    if (entities->Exists(DragEntityName))
    {
        LogLine("Warning: Interaction::BeginDrag(), the entity %s is still in use\r\n", DragEntityName);
        source->SetDraggable(true);
        return;
    }
    Entity2D* drag = entities->Create(DragEntityName, sprite ? "SpriteEntity2D" : "DialogBoxEntity2D");
    if (drag == nullptr)
    {
        source->SetDraggable(true);
        return;
    }
    // The creation reference stays the drag's own until the drop.
    window->AddChild(drag);
    // The window takes no input while the item is in the air. ReleaseDragEntities switches it on
    // again, so a drag that has got this far must finish through EndDrag.
    window->SetAcceptsInput(false);

    if (sprite)
    {
        auto* picture = static_cast<SpriteEntity2D*>(drag);
        if (source->IsKind(Entity2DKind::Sprite))
        {
            auto* from = static_cast<SpriteEntity2D*>(source);
            picture->SetSprite(from->GetSprite());
            picture->SetOverlayHighlight(from->GetOverlayHighlight());
        }
        picture->SetEnabled(true);
    }
    else
    {
        auto* box = static_cast<DialogBoxEntity2D*>(drag);
        if (DialogBoxEntity2D* from = AsDialogBox(source))
        {
            box->SetDefinition(from->GetDefinition());
            box->SetOverlayHighlight(from->GetOverlayHighlight());
        }
        box->SetEnabled(true);
    }
    drag->SetSize(source->GetWidth(), source->GetHeight());
    // The control changes hands in this order, so one of the two entities holds it at any moment.
    // For the rest of the drag it is read from the drag entity, and the source has none until
    // EndDrag returns it.
    drag->SetControl(control);
    source->SetControl(nullptr);

    Node* first = source->GetChildCount() > 0 ? source->GetChild(0) : nullptr;
    // Only the first child is looked at, so a box whose text is not its first child is dragged
    // without its words.
    if (!sprite && first != nullptr && first->IsKind(Entity2DKind::Text))
    {
        auto* from = static_cast<TextEntity2D*>(first);
        // A text rect passes the text test above as well, so the narrower kind is asked for
        // separately, to create the copy with the same class as the original.
        const bool rect = first->IsKind(Entity2DKind::TextRect);
        // If the name is still taken, the drag goes on without a text; unlike the drag entity
        // itself, the copy is not essential.
        if (!entities->Exists(DragTextName))
        {
            auto* text =
                static_cast<TextEntity2D*>(entities->Create(DragTextName, rect ? "TextRectEntity2D" : "TextEntity2D"));
            if (text != nullptr)
            {
                drag->AddChild(text);
                text->SetTranslation(from->GetTranslation());
                text->SetAlignment(from->GetXAlignment(), from->GetYAlignment());
                text->SetFont(from->GetFont());
                text->SetText(from->GetText());
                text->SetShadow(from->GetShadow());
                text->SetSize(from->GetWidth(), from->GetHeight());
                text->TextChanged();
                // The drag entity keeps the text as its child, so the creation reference can go
                // back at once.
                ReleaseEntity2D(text);
            }
        }
    }

    drag->SetScreenPosition(ScreenPosition(*source));
    drag->BeginMouseDrag();
    drag->SetDraggable(false);
    drag->SetDragging(true);
    // The item is hidden and not removed, so it keeps its parent and position and can simply be
    // shown again if the drag ends without a drop.
    source->SetRender(false);

    // The drag keeps its own references: a script may release the item or
    // close the window meanwhile.
    dragEntity = drag;
    dragSource = source;
    source->AddRef();
    dragWindow = window;
    window->AddRef();
}

// Meant to be called repeatedly while a drag lasts; it does nothing otherwise. It ends the drag
// with a drop once the left button is up, and until then keeps the slot under the item lit.
void Interaction::UpdateDrag()
{
    if (dragEntity == nullptr)
    {
        return;
    }
    const Entity2DMouse* mouse = Entity2D::GetMouse();
    // A missing mouse is treated like a released button, so a drag cannot hang on with nothing to
    // end it.
    if (mouse == nullptr || !mouse->leftHeld)
    {
        EndDrag(true);
        return;
    }
    const Control* control = dragEntity->GetControl();
    InteractionPage* page = GetCurrentPage();
    // List items go to lists and not to slots, so there is nothing to light for them.
    if (control == nullptr || page == nullptr || control->kind == ControlKind::StringListItem)
    {
        return;
    }
    const ControlKind slotKind = SlotKindFor(control->kind);
    // All slots of the kind are put out before the nearest is lit again, so at most one of them is
    // lit after each call.
    UnlightSlots(*page, slotKind);
    if (PageControl* nearest = NearestSlot(*page, slotKind))
    {
        SetSlotHighlight(*nearest->entity, true);
    }
}

// Returns the control to the item, carries out the drop if one is wanted and possible, and then
// lets go of the drag's entities. The drag entity must live until the drop is done, because its
// bounds decide which list or slot is hit. With drop false the item stays with its old slot or
// list.
void Interaction::EndDrag(bool drop)
{
    if (dragEntity == nullptr)
    {
        return;
    }
    // The cast needs the control of a draggable entity to be a PageControl, as those given out by
    // CreateLayoutEntities are.
    auto* control = static_cast<PageControl*>(dragEntity->GetControl());
    Entity2D* source = dragSource;
    // An item taken out of its window meanwhile (released by a script) is
    // given its control back and nothing more.
    const bool inPlace = source->GetParent() != nullptr;
    if (control != nullptr)
    {
        source->SetControl(control);
    }
    dragEntity->SetControl(nullptr);
    InteractionPage* page = GetCurrentPage();

    if (drop && inPlace && control != nullptr && page != nullptr)
    {
        if (control->kind == ControlKind::StringListItem)
        {
            const AABB2 dragged = dragEntity->GetBounds();
            for (const auto& list : page->controls)
            {
                if (list->kind != ControlKind::StringList || list->entity == nullptr ||
                    !list->entity->IsKind(Entity2DKind::List) || !list->entity->GetBounds().Intersects(dragged))
                {
                    continue;
                }
                // The height of the drag entity on screen decides the place within the list. Only
                // an accepted insertion changes the link, so a refused item still belongs to its
                // former list.
                if (static_cast<ListEntity2D*>(list->entity)
                        ->InsertChild(source, ScreenPosition(*dragEntity).y, true))
                {
                    control->linked = list.get();
                }
                // The first list on the page that overlaps the item is the only one tried, even if
                // it refuses the item; distance plays no part here, unlike with slots.
                break;
            }
        }
        else
        {
            PageControl* slot = NearestSlot(*page, SlotKindFor(control->kind));
            if (slot != nullptr && slot->entity != nullptr)
            {
                // The old position and size are read before the source moves, because the item
                // found in the target slot may have to take them over.
                const Vector2 oldPosition = ScreenPosition(*source);
                const float oldWidth = source->GetWidth();
                const float oldHeight = source->GetHeight();
                PageControl* oldSlot = control->linked;
                // Looked up before control->linked changes. Afterwards the dragged item would
                // itself be linked to this slot and could be found in place of the item that was
                // there.
                PageControl* other = GetSlotItem(*page, *slot);
                source->SetScreenPosition(ScreenPosition(*slot->entity));
                source->SetSize(slot->entity->GetWidth(), slot->entity->GetHeight());
                // The two items trade places. If A from slot 1 is dropped on slot 2, which holds
                // B, A takes the place and size of slot 2, B takes those A had, and B's link
                // becomes slot 1. Dropping A on its own slot finds A itself, so it is only set
                // back into place.
                if (other != nullptr && other != control && other->entity != nullptr)
                {
                    other->entity->SetScreenPosition(oldPosition);
                    other->entity->SetSize(oldWidth, oldHeight);
                    other->linked = oldSlot;
                }
                control->linked = slot;
            }
        }
    }
    if (page != nullptr && control != nullptr && control->kind != ControlKind::StringListItem)
    {
        // No slot stays lit once nothing hangs over it.
        UnlightSlots(*page, SlotKindFor(control->kind));
    }
    ReleaseDragEntities();
}

// Expects a running drag: the source and the window are used without a null test, and EndDrag
// calls this only after checking that there is a drag entity.
void Interaction::ReleaseDragEntities()
{
    Entity2D* source = dragSource;
    Entity2D* drag = dragEntity;
    WindowEntity2D* window = dragWindow;
    // The members are cleared before anything is released. A null dragEntity means that no drag is
    // running, so if a call below led back to EndDrag or UpdateDrag, it would return at once and
    // release nothing twice.
    dragEntity = nullptr;
    dragSource = nullptr;
    dragWindow = nullptr;

    source->SetRender(true);
    source->SetDraggable(true);
    if (Node* holder = drag->GetParent())
    {
        // Removing the child ends the window's hold on the drag entity, and the release after it
        // gives back the creation reference. Both have to go to free the name, as BeginDrag
        // refuses to start while an entity of that name exists.
        holder->RemoveChild(drag);
    }
    ReleaseEntity2D(drag);
    // Input is restored before the window's reference is given back, as that reference may be the
    // last one. For the same reason the source was shown and made draggable above, ahead of its
    // release.
    window->SetAcceptsInput(true);
    ReleaseEntity2D(source);
    ReleaseEntity2D(window);
}

} // namespace velmar
