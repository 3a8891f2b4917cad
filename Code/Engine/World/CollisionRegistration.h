// CollisionRegistration: a script's watch on one pair of entities.
//
// The pair is kept in the order of the collision manager's contacts (by the
// entities' handles, lower first), so a watch on (A, B) and one on (B, A) are
// the same pair. The flag says whether the pair touched in the latest
// collision frame; only CollisionRegistrationManager::Update writes it, so a
// new watch reads false until the next scene update.
//
// The entities are not counted references: a watch never keeps an entity
// alive, and compares the addresses it was given without reading through
// them.
#pragma once

#include "World/CollisionManager.h"

namespace velmar
{

class CollisionRegistration
{
public:
    explicit CollisionRegistration(const CollisionContact& watched) : pair(watched) {}

    const CollisionContact& GetPair() const { return pair; }
    bool HasCollided() const { return collided; }
    void SetCollided(bool value) { collided = value; }

private:
    CollisionContact pair;
    bool collided = false;
};

} // namespace velmar
