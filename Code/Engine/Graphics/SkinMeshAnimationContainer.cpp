// SkinMeshAnimationContainer: finding and loading clips. See
// SkinMeshAnimationContainer.h.
#include "Graphics/SkinMeshAnimationContainer.h"

namespace velmar
{

SkinMeshAnimation* SkinMeshAnimationContainer::GetAnimation(const String& name)
{
    if (name.IsEmpty())
    {
        return nullptr;
    }
    // A clip already held is answered here without reading its file again.
    if (SkinMeshAnimation* held = Acquire(name))
    {
        return held;
    }
    SkinMeshAnimation* clip = Create(name, String(""));
    if (clip == nullptr)
    {
        return nullptr;
    }
    if (!clip->Load(name))
    {
        // Gives back the reference that Create handed out, so the failed clip is not left with a
        // holder.
        Release(clip);
        return nullptr;
    }
    return clip;
}

void SkinMeshAnimationContainer::ReleaseResource(Resource* resource)
{
    if (SkinMeshAnimationContainer* container = GetInstance(); container != nullptr && resource != nullptr)
    {
        // The cast is unchecked: the caller must pass a resource that really is a
        // SkinMeshAnimation.
        container->Release(static_cast<SkinMeshAnimation*>(resource));
    }
}

} // namespace velmar
