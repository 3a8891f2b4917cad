// CollisionRegistrationManager: the scripts' collision watches, in levels
// that follow the world stack.
//
// Creating a world pushes a level and the world's full release pops it,
// deleting its watches; a name may be used once per level. Once a frame,
// right after the collision resolution, Update sets each watch's flag to
// whether its pair is among the frame's contacts (any pass counts, also a
// pair pushed apart in that pass).
//
// Scripts hold a watch as an identifier: a small number from 1 handed out by
// Register and never given to another watch, so an identifier kept past its
// watch's end finds nothing rather than a newer watch. GetByIdentifier is the
// validation: it throws NamedHeapObjectManagerException::ObjectNotFound for
// 0 and for any identifier whose watch no level holds.
//
//     int32_t id = manager->Register("door", player, door); // NameAlreadyUsed
//     if (manager->GetByIdentifier(id)->HasCollided()) ...  // ObjectNotFound
//     manager->Unregister(manager->GetByIdentifier(id));
#pragma once

#include "Foundation/NamedHeapObjectManager.h"
#include "Foundation/Singleton.h"
#include "Foundation/String.h"
#include "World/CollisionRegistration.h"

#include <cstdint>
#include <map>

namespace velmar
{

class RenderableEntity;

class CollisionRegistrationManager : public NamedHeapObjectManager<CollisionRegistration>,
                                     public Singleton<CollisionRegistrationManager>
{
public:
    CollisionRegistrationManager() = default;
    ~CollisionRegistrationManager() override = default;

    // A new watch of the pair under the name in the top level; its
    // identifier. Throws NameAlreadyUsed when the top level holds the name.
    int32_t Register(const String& name, RenderableEntity* a, RenderableEntity* b);
    // Removes and deletes the watch when the top level holds it; a watch of a
    // lower level (a world below the running one) stays.
    void Unregister(const CollisionRegistration* registration);
    // Every watch of every level := whether the collision manager's contacts
    // hold its pair. The time step is not used.
    void Update(float dt);

    void PushLevel() { PushHeap(); }
    void PopLevel() { PopHeap(); }

    // The watch's identifier, 0 when no level holds it.
    int32_t GetIdentifier(const CollisionRegistration* registration) const;
    // The watch of the identifier; throws ObjectNotFound when there is none.
    CollisionRegistration* GetByIdentifier(int32_t identifier) const;

protected:
    void OnPopHeap(const Heap& heap) override;

private:
    void Forget(const CollisionRegistration* registration);

    std::map<int32_t, CollisionRegistration*> byIdentifier;
    std::map<const CollisionRegistration*, int32_t> identifiers;
    int32_t nextIdentifier = 1;
};

} // namespace velmar
