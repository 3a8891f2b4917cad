// VertexAnimationManager: the vertex animations by name, in levels that
// follow the world stack, and the vertex buffers they play on.
//
// The engine owns the one manager as a member for its whole life and calls
// Update once a frame from its services, before input and sound. Creating a
// world pushes a level and the world's full release pops it; popping first
// stops every buffer that plays one of that level's animations, then deletes
// them. Names are free again per level, and a lookup by name searches from
// the bottom level up (NamedHeapObjectManager.h).
//
// An instance is one vertex buffer playing one animation: a buffer plays at
// most one, and holds one reference on the buffer for as long as it plays
// (AddInstance again replaces the animation and restarts it). Every frame
// Update advances each instance and writes the frames around its time
// straight into the buffer's locked memory. RemoveInstance stops one; the
// buffer keeps the vertices last written.
//
// Scripts hold an animation as an identifier: a small number from 1 handed
// out at load and never given to another animation, so an identifier kept
// past its level's pop finds nothing rather than a newer animation.
//
//     manager->Load("flag", "flag.vertanim");      // FileManagerException, name taken
//     VertexAnimation* flag = manager->Get("flag"); // NamedHeapObjectManagerException
//     manager->AddInstance(model->GetVertexBuffer(), flag); // VertexAnimationException
//
// The engine calls ReleaseAll at shutdown, while the vertex buffers'
// container still exists; the destructor drops whatever is left the same
// way.
#pragma once

#include "Foundation/NamedHeapObjectManager.h"
#include "Foundation/Singleton.h"
#include "Foundation/String.h"
#include "Graphics/VertexAnimation.h"

#include <cstddef>
#include <cstdint>
#include <map>

namespace velmar
{

class VertexBuffer;

class VertexAnimationManager : public NamedHeapObjectManager<VertexAnimation>,
                               public Singleton<VertexAnimationManager>
{
public:
    struct Instance
    {
        VertexAnimation* animation = nullptr;
        VertexAnimation::State state;
    };

    VertexAnimationManager() = default;
    ~VertexAnimationManager() override;

    // The animation of the file at path, in the top level under name; throws
    // NamedHeapObjectManagerException::NameAlreadyUsed when the top level
    // holds the name, and what VertexAnimation's construction throws.
    VertexAnimation* Load(const String& name, const String& path);

    // Throws NamedHeapObjectManagerException::ObjectNotFound for an
    // animation no level holds and VertexAnimationException::Incompatible
    // for a buffer it does not fit (or none).
    void AddInstance(VertexBuffer* buffer, VertexAnimation* animation);
    // Nothing when the buffer plays nothing.
    void RemoveInstance(VertexBuffer* buffer);
    void Update(float seconds);

    // The animation's identifier, 0 when no level holds it.
    int32_t GetIdentifier(const VertexAnimation* animation) const;
    // Throws NamedHeapObjectManagerException::ObjectNotFound for 0 and for
    // any identifier whose animation no level holds any more.
    VertexAnimation* GetByIdentifier(int32_t identifier) const;

    // The buffer's instance, or null.
    const Instance* FindInstance(const VertexBuffer* buffer) const;
    size_t GetInstanceCount() const { return instances.size(); }

    // Stops every instance and pops every level.
    void ReleaseAll();

protected:
    void OnPopHeap(const Heap& heap) override;

private:
    // Erases the instance, giving back its reference on the buffer.
    std::map<VertexBuffer*, Instance>::iterator Drop(std::map<VertexBuffer*, Instance>::iterator playing);

    std::map<VertexBuffer*, Instance> instances;
    std::map<int32_t, VertexAnimation*> byIdentifier;
    std::map<const VertexAnimation*, int32_t> identifiers;
    int32_t nextIdentifier = 1;
};

} // namespace velmar
