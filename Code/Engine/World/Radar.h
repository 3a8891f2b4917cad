// Radar: a small map of the player's surroundings in the window "_Radar": a
// background picture whose centre is the player's place and, for each
// tracked entity, a pip (a SpriteEntity2D child of the window).
//
// A pip stands at the entity's ground-plane offset from the player, scaled
// to radar units (world step world units per radar unit) and turned with
// the player's heading, so that what lies ahead of the player is drawn above
// the centre and what lies to its right to the right; the pip itself turns
// by the entity's heading relative to the player's. Angles are radians. A
// pip is hidden while its entity is out of range (max distance radar units),
// is not a renderable entity drawing itself, or is of a pip type switched
// off. Pips move at most update frequency times a second.
//
// References: the radar holds a counted reference on each pip and each
// tracked entity. An entity that only the radar still holds has gone for
// the rest of the program: the radar gives it back at its next pip update
// and hides its pip for good. The window is one counted reference of the
// radar's own, given back by the destructor.
//
// The window is made once: a second Create is refused with a warning, as
// one radar has one "_Radar".
//
//     radar.SetPlayer(player);
//     radar.Create("RadarScene");            // opens the window at once
//     radar.AddPip(pip, entity, 1);
#pragma once

#include "Foundation/String.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace velmar
{

class Entity;
class Player;
class SpriteEntity2D;
class WindowEntity2D;

class Radar
{
public:
    Radar() = default;
    virtual ~Radar();

    Radar(const Radar&) = delete;
    Radar& operator=(const Radar&) = delete;

    bool SetPlayer(Player* owner);
    // Makes the window from the 2D scene graph and opens it; false after a
    // logged error.
    virtual bool Create(const String& sceneName);
    // Nothing unless created; the pip starts hidden.
    void AddPip(SpriteEntity2D* pip, Entity* entity, int32_t type);
    // Only for a type that has pips.
    void ShowPipType(int32_t type, bool show);
    bool IsPipTypeShown(int32_t type) const;
    void SetUpdateFrequency(float perSecond) { updateFrequency = perSecond; }
    float GetUpdateFrequency() const { return updateFrequency; }
    void SetWorldStep(float step);
    float GetWorldStep() const { return worldStep; }
    void SetMaxDistance(float distance);
    float GetMaxDistance() const { return maxDistance; }
    float GetWorldRange() const { return worldRange; }
    float GetScale() const { return scale; }
    virtual void Update(float dt);
    // Nothing: the window list draws the window.
    virtual void Render() {}
    // Every tracked entity given back; the pips stay, hidden.
    void ReleaseTrackedEntities();

    bool IsCreated() const { return created; }
    WindowEntity2D* GetWindow() const { return window; }
    SpriteEntity2D* GetBackground() const { return background; }
    size_t GetPipCount() const { return pips.size(); }
    SpriteEntity2D* GetPip(size_t index) const { return pips[index]; }
    Entity* GetTrackedEntity(size_t index) const { return trackedEntities[index]; }

private:
    void UpdatePip(SpriteEntity2D* pip, Entity* entity, int32_t type);
    // The references the radar holds on the entity (one per pip of it).
    int32_t HeldCount(const Entity* entity) const;

    std::vector<SpriteEntity2D*> pips;
    std::vector<Entity*> trackedEntities;
    std::vector<int32_t> pipTypes;
    std::map<int32_t, bool> typeVisibility;
    Player* player = nullptr;
    WindowEntity2D* window = nullptr;
    float worldRange = 800.0f;
    SpriteEntity2D* background = nullptr;
    float updateFrequency = 50.0f;
    float updateTimer = 0.02f;
    bool created = false;
    float worldStep = 10.0f;
    float maxDistance = 80.0f;
    float scale = 0.1f;
};

} // namespace velmar
