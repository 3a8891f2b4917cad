// Entity2D: a node of the 2D interface tree: every picture, text, frame,
// list, window and button on screen is one, or one of its subclasses.
//
// A StateEntity (name, handle of resource kind 7, parent, ordered children,
// optional state machine and script) owned by the Entity2DContainer, with a
// 2D transform, a size, a colour with a transparency that multiplies down
// the tree, and mouse handling.
//
// Coordinates are virtual 2D units, origin top left, y down; matrices are
// Matrix3 with row vectors, a world transform being local x the parent's
// world. The entity's own rectangle spans (0, 0) to (width, height) in its
// own space. The local transform is A x S x R x T, preceded by a shear when
// the slant is not 0 (x' = x - slant x y): A mirrors the rectangle within its
// width when Reflect is on and moves it by the alignment (left/centre/right,
// top/centre/bottom) relative to the translation point, S scales, R rotates
// about the translation point, T moves.
//
// Caches: the local, world and inverse-world transforms and the bounds (the
// own rectangle in screen space) and subtree bounds are rebuilt lazily. A
// change of translation, rotation, scale, Reflect, slant, size or alignment
// (and every Moving step) marks all of the entity's caches stale, the world,
// inverse and both rectangles of every descendant, and the subtree bounds of
// every ancestor, which contain this entity's rectangle.
//
// Drawing: an entity with RenderIndividual on draws its own rectangle, (0, 0)
// to (width, height) in its world transform and its packed colour, as one
// quad of the 2D batcher in the shared material "+2DVertexColourAlpha"
// (InitialiseMaterial acquires it once at start-up, ReleaseMaterial gives
// it back at shutdown; before that the quad is batched without a material
// and draws with whatever material the device last had), then its debug
// outline when asked for (its bounds in red, drawn at once as screen-space
// lines), then its children. The batcher's transform is left at the last entity's world
// transform; whoever draws next sets its own.
//
// Mouse handling runs in the update after the children, so children decide
// their mouse states before their parent in the same frame. The mouse comes
// from the Entity2DMouse installed with SetMouse (none: nothing is over any
// entity and no button is down), the window list's answers from the
// IWindowInput installed with SetWindowInput. The clicked flag lives for one
// frame.
//
//     Entity2D* panel = Entity2DContainer::GetInstance()->Create("panel", "Entity2D");
//     panel->SetTranslationXY(320, 240);
//     panel->SetAlignment(Entity2D::AlignCentre, Entity2D::AlignCentre);
#pragma once

#include "Foundation/AABB2.h"
#include "Foundation/Colour.h"
#include "Foundation/Matrix3.h"
#include "Foundation/Vector2.h"
#include "World/StateEntity.h"

#include <cstdint>

namespace velmar
{

class Control;
struct Entity2DMouse;
class IWindowInput;
class Material;

class Entity2D : public StateEntity
{
public:
    // Alignment values: x uses left/centre/right, y top/centre/bottom.
    static constexpr int32_t AlignLeft = 0;
    static constexpr int32_t AlignTop = 0;
    static constexpr int32_t AlignCentre = 1;
    static constexpr int32_t AlignRight = 2;
    static constexpr int32_t AlignBottom = 2;

    Entity2D();
    ~Entity2D() override;

    // The children, machine and script, then the Moving step, then the mouse.
    void Update(float dt) override;
    // Nothing while Render is off or the effective transparency is not above
    // 0 (the children are not drawn either); otherwise the entity's own
    // contents when RenderIndividual is on, then the children.
    virtual void Render();
    // What rect entities draw inside their clip rectangle; nothing here.
    virtual void RenderContents();
    virtual void SetSize(float newWidth, float newHeight);
    virtual void SetWidth(float newWidth);
    virtual void SetHeight(float newHeight);
    virtual void SetAlignment(int32_t x, int32_t y);
    virtual void SetXAlignment(int32_t x);
    virtual void SetYAlignment(int32_t y);

    void SetTranslation(const Vector2& value);
    void SetTranslationXY(float x, float y) { SetTranslation(Vector2(x, y)); }
    void SetRotation(float radians);
    void SetScale(float x, float y);
    // Nothing when the value is unchanged.
    void SetReflect(bool on);
    void SetSlant(float value);
    // Clamped to 0..1; the colour is recomputed when drawn.
    void SetTransparency(float value);
    // Places the entity at a screen position (through the parent's inverse
    // world transform when it has a parent).
    void SetScreenPosition(const Vector2& position);

    const Vector2& GetTranslation() const { return translation; }
    float GetRotation() const { return rotation; }
    const Vector2& GetScale() const { return scale; }
    bool GetReflect() const { return reflect; }
    float GetSlant() const { return slant; }
    float GetWidth() const { return width; }
    float GetHeight() const { return height; }
    int32_t GetXAlignment() const { return xAlignment; }
    int32_t GetYAlignment() const { return yAlignment; }
    float GetTransparency() const { return transparency; }

    const Matrix3& GetLocalTransform();
    const Matrix3& GetWorldTransform();
    // For a world transform that cannot be inverted (a scale of 0) this is
    // the adjugate, which maps every point to a finite place.
    const Matrix3& GetInverseWorldTransform();
    const AABB2& GetBounds();
    const AABB2& GetSubtreeBounds();

    void RenderChildren();
    // Outlines the bounds in red (at the identity transform) when the
    // debug-bounds flag is set.
    void DrawDebugBounds();

    // The shared material of the plain rectangles.
    static void InitialiseMaterial();
    static void ReleaseMaterial();
    static Material* GetSharedMaterial() { return sharedMaterial; }
    // effective transparency := transparency x the parent's (as the parent
    // last computed it); the packed colour from the colour and that.
    void UpdateColour();

    // The mouse handling of one frame (see the head comment).
    void UpdateInput();
    // Grab offset := mouse - the entity's world position, in whole units.
    void BeginMouseDrag();
    // Clears mouse-over for the entity and all its descendants.
    void ClearMouseOver();
    // For the entity and each descendant with a bound control: mouse-over
    // := its subtree bounds contain the mouse and the window list allows
    // input (a window that opens or is shown starts with its controls under
    // the mouse highlighted). Entities without a control keep their flag.
    void UpdateMouseOver();

    const Colour& GetColour() const { return colour; }
    void SetColour(const Colour& value) { colour = value; }
    uint32_t GetPackedColour() const { return packedColour; }
    float GetEffectiveTransparency() const { return effectiveTransparency; }

    // Applied while Moving.
    Vector2 velocity;
    float angularSpeed = 0.0f;
    // Whether a script holds the reference the entity was created with (the
    // script functions' CreateEntity2D): the one reference that a script may
    // give back. Entities of files, layouts and the engine hold none.
    bool scriptReference = false;

    bool GetRender() const { return render; }
    void SetRender(bool on) { render = on; }
    bool GetRenderIndividual() const { return renderIndividual; }
    void SetRenderIndividual(bool on) { renderIndividual = on; }
    bool IsMoving() const { return moving; }
    void SetMoving(bool on) { moving = on; }
    bool GetDebugBounds() const { return debugBounds; }
    void SetDebugBounds(bool on) { debugBounds = on; }
    bool GetMouseInput() const { return mouseInput; }
    void SetMouseInput(bool on) { mouseInput = on; }
    bool GetHitTest() const { return hitTest; }
    void SetHitTest(bool on) { hitTest = on; }
    bool IsMouseOver() const { return mouseOver; }
    void SetMouseOver(bool on) { mouseOver = on; }
    bool IsHeld() const { return held; }
    bool IsClicked() const { return clicked; }
    bool IsDraggable() const { return draggable; }
    void SetDraggable(bool on) { draggable = on; }
    bool IsDragging() const { return dragging; }
    void SetDragging(bool on) { dragging = on; }
    const Vector2& GetGrabOffset() const { return grabOffset; }

    // The interaction page control bound to this entity (not a counted
    // reference). Binding is two-way: the control's entity becomes this
    // entity, and a control this entity held before lets go of it. Null
    // unbinds.
    void SetControl(Control* value);
    Control* GetControl() const { return control; }
    // The children bound to a control of that ControlKind, and the control
    // of the index-th of them (from 0; null past the end).
    int32_t CountChildControls(int32_t kind) const;
    Control* GetChildControl(int32_t index, int32_t kind) const;

    static void SetMouse(const Entity2DMouse* frameMouse) { mouse = frameMouse; }
    static const Entity2DMouse* GetMouse() { return mouse; }
    static void SetWindowInput(IWindowInput* windows) { windowInput = windows; }
    static IWindowInput* GetWindowInput() { return windowInput; }
    // While off, every entity's mouse handling clears mouse-over, held and
    // clicked (the scroll controller switches it off around content outside
    // its visible area).
    static void SetContentInputAllowed(bool on) { contentInputAllowed = on; }
    static bool IsContentInputAllowed() { return contentInputAllowed; }

protected:
    // Marks the caches stale as the head comment says.
    void InvalidateTransform();
    // The parent as an Entity2D, or null.
    Entity2D* GetParentEntity2D() const;

    // Render's frame, for entities that draw something of their own: the
    // colour update, nothing more while Render is off or the effective
    // transparency is not above 0, otherwise drawOwn and the debug bounds
    // when RenderIndividual is on, then the children.
    template <class DrawOwn>
    void RenderFrame(DrawOwn drawOwn)
    {
        if (!render)
        {
            return;
        }
        UpdateColour();
        if (!(effectiveTransparency > 0.0f))
        {
            return;
        }
        if (renderIndividual)
        {
            drawOwn();
            DrawDebugBounds();
        }
        RenderChildren();
    }

private:
    void InvalidateDescendants();
    bool HasControl() const { return control != nullptr; }
    bool HasEnabledControl() const;

    Matrix3 localTransform;
    Matrix3 worldTransform;
    Matrix3 inverseWorldTransform;
    Vector2 translation;
    float rotation = 0.0f;
    float width = 100.0f;
    float height = 100.0f;
    Vector2 scale = Vector2(1.0f, 1.0f);
    int32_t xAlignment = AlignLeft;
    int32_t yAlignment = AlignTop;
    float slant = 0.0f;
    Colour colour = Colour(1.0f, 1.0f, 1.0f, 1.0f);
    float transparency = 1.0f;
    AABB2 bounds;
    AABB2 subtreeBounds;
    uint32_t packedColour = 0xFFFFFFFFu;
    float effectiveTransparency = 1.0f;
    Vector2 grabOffset;
    Control* control = nullptr;

    bool render = true;
    bool renderIndividual = true;
    bool localValid = true;
    bool worldValid = true;
    bool inverseValid = false;
    bool boundsValid = false;
    bool subtreeBoundsValid = false;
    bool moving = false;
    bool reflect = false;
    bool debugBounds = false;
    bool mouseInput = true;
    bool hitTest = true;
    bool mouseOver = false;
    bool held = false;
    bool clicked = false;
    bool draggable = false;
    bool dragging = false;

    static inline const Entity2DMouse* mouse = nullptr;
    static inline IWindowInput* windowInput = nullptr;
    static inline bool contentInputAllowed = true;
    static inline Material* sharedMaterial = nullptr;
};

} // namespace velmar
