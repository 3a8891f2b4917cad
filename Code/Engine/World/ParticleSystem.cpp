// ParticleSystem: spawning, the frame's update and drawing. See
// ParticleSystem.h.
#include "World/ParticleSystem.h"

#include "Foundation/Variable.h"
#include "Foundation/VariableContainer.h"
#include "Foundation/VariableType.h"
#include "Graphics/Render3DManager.h"
#include "World/Billboard.h"
#include "World/BillboardContainer.h"
#include "World/ParticleAnimation.h"
#include "World/ParticleAnimationContainer.h"

#include <cstddef>
#include <utility>

namespace velmar
{

namespace
{

// Keeps particles in three vectors: a queue for those awaiting their first step, pending for those
// that had it, and live for those updated and drawn. Spawn feeds the queue and Drain empties it
// into pending; Update moves pending into live before stepping, so spawning during an update never
// resizes the vector being walked. Each particle owns one reference to its billboard and one to
// its animation, returned through GiveBack. PublishMotion writes to script variables looked up
// once in the constructor.
void LookUpArray(const char* head, Variable* (&elements)[3])
{
    VariableContainer* globals = VariableContainer::GetInstance();
    Variable* first = globals != nullptr ? globals->Get(head) : nullptr;
    for (uint16_t i = 0; i < 3; ++i)
    {
        elements[i] = first != nullptr ? first->GetElement(i) : nullptr;
    }
}

void Publish(Variable* const (&elements)[3], const Vector3& value)
{
    const float components[3] = {value.x, value.y, value.z};
    for (int i = 0; i < 3; ++i)
    {
        if (elements[i] != nullptr)
        {
            elements[i]->SetFloat(VariableType::Float, components[i]);
        }
    }
}

} // namespace

ParticleSystem::ParticleSystem(size_t particleCapacity) : capacity(particleCapacity)
{
    live.reserve(capacity);
    pending.reserve(capacity);
    LookUpArray("particleTranslation[0]", translation);
    LookUpArray("particleVelocity[0]", velocityElements);
}

ParticleSystem::~ParticleSystem()
{
    Clear();
}

void ParticleSystem::Spawn(Billboard* billboard, ParticleAnimation* animation, float lifetime,
                           const Vector3& position, const Vector3& velocity, float angularSpeed, float gravity,
                           float damping, float scale, float red, float green, float blue, float alpha)
{
    // Particles over the limit are dropped silently, and all three stages count: with a capacity
    // of 100, 90 live, 8 pending and 2 queued leave no room. The test precedes the reference
    // counts, so a refused spawn has nothing to return.
    if (!accepting || billboard == nullptr || animation == nullptr ||
        live.size() + pending.size() + QueuedCount() >= capacity)
    {
        return;
    }
    billboard->SetReferenceCount(billboard->GetReferenceCount() + 1);
    animation->SetReferenceCount(animation->GetReferenceCount() + 1);
    queue.emplace_back(billboard, animation, lifetime, position, velocity, angularSpeed, gravity, damping, scale, red,
                       green, blue, alpha);
    // A spawn made from within a particle's first step only joins the queue; the Drain already
    // running reaches it, which avoids recursion.
    if (!draining)
    {
        Drain();
    }
}

// Walks the queue by index. If A's first step spawns B and C, they land at 1 and 2 and the same
// loop takes them next.
void ParticleSystem::Drain()
{
    draining = true;
    // The queue grows while it is drained, from the Spawn commands of the
    // first steps; each particle is moved out before its step runs.
    while (drainNext < queue.size())
    {
        Particle particle = std::move(queue[drainNext]);
        ++drainNext;
        // The first step's result is not used: a particle that ended in it
        // is removed by its first update, before it is ever drawn.
        particle.Step(*this, FirstStep);
        pending.push_back(std::move(particle));
    }
    queue.clear();
    drainNext = 0;
    draining = false;
}

void ParticleSystem::Update(float dt)
{
    if (updating)
    {
        return;
    }
    for (Particle& particle : pending)
    {
        live.push_back(std::move(particle));
    }
    pending.clear();

    updating = true;
    // The result splits the vector: particles before it go on, those from it to the end are
    // finished and are given back below.
    size_t alive = Particle::UpdateAll(*this, live, dt);
    updating = false;

    // RemoveAll was called during the update and could not touch live then. Treating none as alive
    // removes them all now; particles spawned after that call wait in pending and survive.
    if (resetRequested)
    {
        resetRequested = false;
        alive = 0;
    }
    GiveBackAll(live, alive);
    live.erase(live.begin() + static_cast<std::ptrdiff_t>(alive), live.end());
}

void ParticleSystem::Render() const
{
    Render3DManager* batcher = Render3DManager::GetInstance();
    if (batcher == nullptr)
    {
        return;
    }
    Particle::RenderAll(live, *batcher);
}

void ParticleSystem::RemoveAll()
{
    GiveBackAll(pending, 0);
    pending.clear();
    // Those still waiting in the queue were spawned before the reset too.
    GiveBackAll(queue, drainNext);
    queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(drainNext), queue.end());
    if (updating)
    {
        resetRequested = true;
        return;
    }
    GiveBackAll(live, 0);
    live.clear();
}

void ParticleSystem::Clear()
{
    RemoveAll();
    accepting = false;
    // Swapping with an empty vector frees the storage, which clear() would keep.
    std::vector<Particle>().swap(live);
    std::vector<Particle>().swap(pending);
    std::vector<Particle>().swap(queue);
    drainNext = 0;
}

void ParticleSystem::PublishMotion(const Vector3& position, const Vector3& velocity)
{
    Publish(translation, position);
    Publish(velocityElements, velocity);
}

void ParticleSystem::GiveBack(Particle& particle)
{
    if (ParticleAnimationContainer* animations = ParticleAnimationContainer::GetInstance())
    {
        animations->Release(particle.animation);
    }
    if (BillboardContainer* billboards = BillboardContainer::GetInstance())
    {
        billboards->Release(particle.billboard);
    }
    // Cleared so the particle no longer points at resources it has given up.
    particle.animation = nullptr;
    particle.billboard = nullptr;
}

void ParticleSystem::GiveBackAll(std::vector<Particle>& particles, size_t from)
{
    for (size_t i = from; i < particles.size(); ++i)
    {
        GiveBack(particles[i]);
    }
}

} // namespace velmar
