// ScriptResourceReleasers: the containers' release functions registered
// with the script system (see ScriptResourceReleasers.h).
#include "World/ScriptResourceReleasers.h"

#include "Graphics/FontContainer.h"
#include "Graphics/ModelContainer.h"
#include "Graphics/SkinMeshAnimationContainer.h"
#include "Graphics/TextureContainer.h"
#include "Platform/SoundContainer.h"
#include "Script/ZelScriptSystem.h"
#include "World/CollisionGeometryContainer.h"

namespace velmar
{

// Pairs each script resource list with the release function of the container for that kind of
// resource. Only function addresses are handed over here; nothing is released during this call.
void RegisterScriptResourceReleasers(ZelScriptSystem& scripts)
{
    // The list value and the container must match on each line: a swapped pair would send one kind
    // of resource to another kind's release function.
    scripts.SetResourceReleaser(ZelScriptResourceList::Fonts, &FontContainer::ReleaseResource);
    scripts.SetResourceReleaser(ZelScriptResourceList::Models, &ModelContainer::ReleaseResource);
    scripts.SetResourceReleaser(ZelScriptResourceList::Textures, &TextureContainer::ReleaseResource);
    scripts.SetResourceReleaser(ZelScriptResourceList::SkinMeshAnimations,
                                &SkinMeshAnimationContainer::ReleaseResource);
    scripts.SetResourceReleaser(ZelScriptResourceList::CollisionGeometry,
                                &CollisionGeometryContainer::ReleaseResource);
    scripts.SetResourceReleaser(ZelScriptResourceList::Sounds, &SoundContainer::ReleaseResource);
}

} // namespace velmar
