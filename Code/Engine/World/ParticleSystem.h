// ParticleSystem: a world's bounded pool of camera-facing billboard
// particles (Particle), advanced once per frame by World::Update and drawn
// by World::Render through the 3D quad batcher.
//
// Two lists, both reserved to the capacity at construction so that spawning
// never allocates list storage: the live particles, and the pending ones
// spawned since the last update, which join the live list at the start of
// the next update and are not drawn before. Live, pending and queued
// particles together never exceed the capacity; a spawn into a full system
// is dropped without a word.
//
// Spawning goes through a queue: Spawn takes the particle's references,
// builds it and queues it, and the outermost Spawn drains the queue, giving
// each particle its first step of 0.0001 s (so the instant commands at the
// head of its timelines take effect at once) before it joins the pending
// list. A Spawn command met in that first step queues its particle behind
// the others instead of nesting a call, so an animation that spawns itself
// at once fills the system in a loop, not in a call chain as deep as the
// capacity.
//
// A script function that a particle runs may reset the system (RemoveAll)
// while the update walks the live list: the pending particles go at once,
// the live ones when the walk is over, and particles spawned after the
// reset stay.
//
// Before a Function command runs, the particle's position and velocity are
// written into the global float[3] script arrays particleTranslation and
// particleVelocity, whose elements are looked up once at construction (a
// missing one is skipped); what the function writes there is not read back.
#pragma once

#include "Foundation/Vector3.h"
#include "World/Particle.h"

#include <cstddef>
#include <vector>

namespace velmar
{

class Billboard;
class ParticleAnimation;
class Variable;

class ParticleSystem
{
public:
    static constexpr float FirstStep = 0.0001f;

    explicit ParticleSystem(size_t capacity);
    ~ParticleSystem();

    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // Adds a particle unless the system is full or cleared, or either the
    // billboard or the animation is missing.
    void Spawn(Billboard* billboard, ParticleAnimation* animation, float lifetime, const Vector3& position,
               const Vector3& velocity, float angularSpeed, float gravity, float damping, float scale, float red,
               float green, float blue, float alpha);
    // The pending particles join the live ones, every live particle is
    // advanced by dt once, and the dead are removed.
    void Update(float dt);
    // One quad per live particle, in list order.
    void Render() const;
    // Removes every particle, giving back its references; new particles can
    // be spawned at once (deferred for the live list while it is updated).
    void RemoveAll();
    // RemoveAll, then frees the lists' storage; nothing is spawned after.
    void Clear();

    // Writes the particle's position and velocity into the script arrays,
    // for the script function a Function command runs next.
    void PublishMotion(const Vector3& position, const Vector3& velocity);

    size_t GetCapacity() const { return capacity; }
    const std::vector<Particle>& GetLive() const { return live; }
    const std::vector<Particle>& GetPending() const { return pending; }

private:
    // Queued particles, the one taking its first step included.
    size_t QueuedCount() const { return queue.size() - drainNext + (draining ? 1 : 0); }
    void Drain();
    static void GiveBack(Particle& particle);
    static void GiveBackAll(std::vector<Particle>& particles, size_t from);

    size_t capacity;
    std::vector<Particle> live;
    std::vector<Particle> pending;
    // Spawned particles waiting for their first step; drainNext is the
    // first one still waiting.
    std::vector<Particle> queue;
    size_t drainNext = 0;
    bool draining = false;
    bool updating = false;
    bool resetRequested = false;
    bool accepting = true;
    Variable* translation[3] = {};
    Variable* velocityElements[3] = {};
};

} // namespace velmar
