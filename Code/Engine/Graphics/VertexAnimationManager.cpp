// VertexAnimationManager: loading, the identifiers, the instances and the
// per-frame update. See VertexAnimationManager.h.
#include "Graphics/VertexAnimationManager.h"

#include "Foundation/LogFile.h"
#include "Foundation/NamedHeapObjectManagerException.h"
#include "Graphics/VertexAnimationException.h"
#include "Graphics/VertexBuffer.h"
#include "Graphics/VertexBufferContainer.h"

#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>

namespace velmar
{

// Plays vertex animations on vertex buffers and keeps three maps in step: buffers to their playing
// instance, and identifiers to animations in both directions. Load fills the identifier maps,
// AddInstance starts a buffer, and Update moves each instance's time on before writing its
// vertices. Every removal of an instance goes through Drop, which gives back the buffer reference
// that AddInstance took. OnPopHeap clears a level's entries from all three maps, so none of them
// keeps a pointer to an animation about to be deleted.
VertexAnimationManager::~VertexAnimationManager()
{
    // The levels go afterwards, with the base; the instances must not
    // outlive the animations they point at.
    for (auto playing = instances.begin(); playing != instances.end();)
    {
        playing = Drop(playing);
    }
}

VertexAnimation* VertexAnimationManager::Load(const String& name, const String& path)
{
    // Checked before the animation is constructed, so a taken name uses up no identifier.
    CheckNameFree(name);
    // The largest int32_t is never handed out, because the increment after it would overflow.
    if (nextIdentifier == std::numeric_limits<int32_t>::max())
    {
        throw std::length_error("Too many vertex animations loaded");
    }
    VertexAnimation* animation = Add(name, std::make_unique<VertexAnimation>(path));
    byIdentifier[nextIdentifier] = animation;
    identifiers[animation] = nextIdentifier;
    ++nextIdentifier;
    return animation;
}

void VertexAnimationManager::AddInstance(VertexBuffer* buffer, VertexAnimation* animation)
{
    Validate(animation);
    if (buffer == nullptr)
    {
        throw VertexAnimationException::Incompatible;
    }
    // Worked out before the map or the reference count changes, so if this throws, an animation
    // already playing on the buffer carries on untouched.
    const VertexAnimation::State start = animation->StartState(*buffer);
    auto found = instances.find(buffer);
    if (found == instances.end())
    {
        // Only a buffer new to the map gains a reference. A restart keeps the one already held, so
        // the single Release in Drop balances both cases.
        buffer->SetReferenceCount(buffer->GetReferenceCount() + 1);
        instances.emplace(buffer, Instance{animation, start});
        return;
    }
    found->second = Instance{animation, start};
}

void VertexAnimationManager::RemoveInstance(VertexBuffer* buffer)
{
    auto found = instances.find(buffer);
    if (found != instances.end())
    {
        Drop(found);
    }
}

void VertexAnimationManager::Update(float seconds)
{
    for (auto playing = instances.begin(); playing != instances.end();)
    {
        VertexBuffer* buffer = playing->first;
        const VertexAnimation& animation = *playing->second.animation;
        // The buffer may have been made again since the animation started
        // on it; writing the file's vertices into another layout or a
        // smaller buffer would corrupt it or run past its end.
        if (!animation.Fits(*buffer))
        {
            LogLine("Error: VertexAnimationManager::Update(), vertex buffer %s no longer fits its animation, "
                    "the animation is stopped\r\n",
                    buffer->GetName().GetText());
            playing = Drop(playing);
            continue;
        }
        animation.Advance(playing->second.state, seconds);
        // A failed lock skips just the write. The time has already advanced, so the next
        // successful lock shows the animation where it should be by then.
        if (void* vertices = buffer->LockAll())
        {
            animation.Interpolate(playing->second.state, vertices);
            buffer->Unlock();
        }
        ++playing;
    }
}

int32_t VertexAnimationManager::GetIdentifier(const VertexAnimation* animation) const
{
    auto found = identifiers.find(animation);
    return found != identifiers.end() ? found->second : 0;
}

VertexAnimation* VertexAnimationManager::GetByIdentifier(int32_t identifier) const
{
    auto found = byIdentifier.find(identifier);
    if (found == byIdentifier.end())
    {
        throw NamedHeapObjectManagerException::ObjectNotFound;
    }
    return found->second;
}

const VertexAnimationManager::Instance* VertexAnimationManager::FindInstance(const VertexBuffer* buffer) const
{
    // The map's key is a pointer to non-const, so the cast serves the lookup alone; the buffer is
    // not modified.
    auto found = instances.find(const_cast<VertexBuffer*>(buffer));
    return found != instances.end() ? &found->second : nullptr;
}

void VertexAnimationManager::ReleaseAll()
{
    for (auto playing = instances.begin(); playing != instances.end();)
    {
        playing = Drop(playing);
    }
    while (GetHeapCount() != 0)
    {
        PopHeap();
    }
}

// nextIdentifier is not lowered here, so numbers are not reused: with 1 and 2 loaded and 2 popped,
// the next load gets 3, and looking up 2 throws ObjectNotFound.
void VertexAnimationManager::OnPopHeap(const Heap& heap)
{
    for (const auto& entry : heap)
    {
        const VertexAnimation* animation = entry.second.get();
        for (auto playing = instances.begin(); playing != instances.end();)
        {
            playing = playing->second.animation == animation ? Drop(playing) : std::next(playing);
        }
        auto identifier = identifiers.find(animation);
        if (identifier != identifiers.end())
        {
            // Reads the number through the iterator, so it has to come before that iterator's own
            // entry is erased.
            byIdentifier.erase(identifier->second);
            identifiers.erase(identifier);
        }
    }
}

std::map<VertexBuffer*, VertexAnimationManager::Instance>::iterator
VertexAnimationManager::Drop(std::map<VertexBuffer*, Instance>::iterator playing)
{
    // Copied out first, because the erase destroys the entry that holds the key.
    VertexBuffer* buffer = playing->first;
    auto next = instances.erase(playing);
    // With the container gone (the graphics device released), so are its
    // buffers.
    if (VertexBufferContainer* buffers = VertexBufferContainer::GetInstance())
    {
        buffers->Release(buffer);
    }
    return next;
}

} // namespace velmar
