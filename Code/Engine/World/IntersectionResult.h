// intersection_result: one hit of a ray query over the scene, the entity hit
// and a distance along the ray by which the hits of one query are sorted.
#pragma once

namespace velmar
{

class Entity;

struct intersection_result
{
    // Not a counted reference: the hit lives no longer than the query.
    Entity* entity = nullptr;
    float distance = 0.0f;
};

} // namespace velmar
