// SkinMeshAnimationContainer: the skeletal animation clips by name.
//
// GetAnimation is the way in: it returns the named clip with one more
// reference, and on a miss creates it (a plain SkinMeshAnimation, whatever
// the type name) and loads it from "Animations/" + name + ".anim"; a clip
// that cannot be loaded is released again and the answer is null, so the
// caller goes on without it. Channels and other holders give every
// reference back with Release. The graphics device creates the one
// container after the billboards and destroys it before them.
#pragma once

#include "Foundation/MapContainer_DefaultCreate.h"
#include "Foundation/Singleton.h"
#include "Foundation/String.h"
#include "Graphics/SkinMeshAnimation.h"

namespace velmar
{

class SkinMeshAnimationContainer : public MapContainer_DefaultCreate<SkinMeshAnimation>,
                                   public Singleton<SkinMeshAnimationContainer>
{
public:
    SkinMeshAnimationContainer() = default;
    ~SkinMeshAnimationContainer() override = default;

    // Null for an empty name.
    SkinMeshAnimation* GetAnimation(const String& name);

    // Gives back one reference on one of this container's resources: the
    // release function of the script system's world-scope list of its kind.
    // Nothing while there is no container.
    static void ReleaseResource(Resource* resource);
};

} // namespace velmar
