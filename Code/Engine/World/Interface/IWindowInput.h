// IWindowInput: what the 2D entities' mouse handling asks of the window list.
//
// The window list (the open windows of the interface) decides whether the
// interface takes input this frame, whether the current window is
// interactive, and which entity is the frame's drag candidate. It sits above
// the entities, so it implements this interface and installs itself with
// Entity2D::SetWindowInput. With none installed, input is allowed and no
// entity can become a drag candidate, since there is no list to hold it.
#pragma once

namespace velmar
{

class Entity2D;

class IWindowInput
{
public:
    // False: no entity is held or clicked this frame (mouse-over stays).
    virtual bool IsInputAllowed() const = 0;
    virtual bool IsCurrentWindowInteractive() const = 0;
    // The frame's drag candidate, or null.
    virtual Entity2D* GetDragCandidate() const = 0;
    virtual void SetDragCandidate(Entity2D* entity) = 0;
    // A clicked entity whose bound control is enabled (recorded only while
    // the current window is interactive).
    virtual void AddClickedEntity(Entity2D* entity) = 0;

    virtual ~IWindowInput() = default;

protected:
    IWindowInput() = default;
};

} // namespace velmar
