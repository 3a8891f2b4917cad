// CollisionRegistrationManager: watches, their identifiers and the frame's
// flags (see CollisionRegistrationManager.h).
#include "World/CollisionRegistrationManager.h"

#include "Foundation/NamedHeapObjectManagerException.h"
#include "World/CollisionManager.h"

#include <limits>
#include <memory>
#include <stdexcept>

namespace velmar
{

// Ties each watch to a number through two maps that run in opposite directions and hold bare
// pointers, while the heaps of the base class own the watches. Removal, by Unregister or by
// popping a level, passes through Forget, so that neither map keeps the address of a deleted
// watch. Update recomputes the flags from the collision manager's current contacts, so it must
// follow the collision pass. Register makes its checks before adding, so a refused name or a spent
// counter leaves nothing behind.
int32_t CollisionRegistrationManager::Register(const String& name, RenderableEntity* a, RenderableEntity* b)
{
    CheckNameFree(name);
    if (nextIdentifier == std::numeric_limits<int32_t>::max())
    {
        throw std::length_error("Too many collision registrations made");
    }
    CollisionRegistration* registration =
        Add(name, std::make_unique<CollisionRegistration>(CollisionContact::Of(a, b)));
    const int32_t identifier = nextIdentifier++;
    byIdentifier[identifier] = registration;
    identifiers[registration] = identifier;
    return identifier;
}

void CollisionRegistrationManager::Unregister(const CollisionRegistration* registration)
{
    // Ownership moves here, so the watch lives until the function returns and its address is still
    // valid for Forget.
    std::unique_ptr<CollisionRegistration> taken = TakeFromTop(registration);
    if (taken != nullptr)
    {
        Forget(taken.get());
    }
}

void CollisionRegistrationManager::Update(float dt)
{
    static_cast<void>(dt);
    CollisionManager* collisions = CollisionManager::GetInstance();
    for (const Heap& heap : GetHeaps())
    {
        for (const auto& entry : heap)
        {
            CollisionRegistration& registration = *entry.second;
            // Cleared before the manager is checked, so without a manager every flag reads false.
            registration.SetCollided(false);
            if (collisions == nullptr)
            {
                continue;
            }
            for (const CollisionContact& contact : collisions->GetContacts())
            {
                if (contact == registration.GetPair())
                {
                    registration.SetCollided(true);
                    break;
                }
            }
        }
    }
}

int32_t CollisionRegistrationManager::GetIdentifier(const CollisionRegistration* registration) const
{
    auto found = identifiers.find(registration);
    // Numbers start at 1, which leaves 0 free to mean none.
    return found != identifiers.end() ? found->second : 0;
}

CollisionRegistration* CollisionRegistrationManager::GetByIdentifier(int32_t identifier) const
{
    auto found = byIdentifier.find(identifier);
    if (found == byIdentifier.end())
    {
        throw NamedHeapObjectManagerException::ObjectNotFound;
    }
    return found->second;
}

void CollisionRegistrationManager::OnPopHeap(const Heap& heap)
{
    for (const auto& entry : heap)
    {
        Forget(entry.second.get());
    }
}

void CollisionRegistrationManager::Forget(const CollisionRegistration* registration)
{
    auto found = identifiers.find(registration);
    if (found != identifiers.end())
    {
        // The number must be used before the next line, which invalidates the iterator it is read
        // from.
        byIdentifier.erase(found->second);
        identifiers.erase(found);
    }
}

} // namespace velmar
