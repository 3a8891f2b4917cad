// ParticleAnimationContainer: every loaded particle animation, by name.
//
// One instance, created by the engine at start-up and deleted at shutdown.
// A world's particle files are read once, while the world's resource group
// is current, so the animations go with the world. Load reads one file of
// ParticleAnimation blocks (see ParticleAnimation.h); at the first error it
// stops, releases the animation it was reading and keeps the ones the file
// gave before. Create with an empty type name makes an empty animation.
//
//     ParticleAnimationContainer::GetInstance()->Load("Fire");   // "Particles/Fire.txt"
//     ParticleAnimation* smoke = ParticleAnimationContainer::GetInstance()->Get("Smoke");
#pragma once

#include "Foundation/MapContainer_DefaultCreate.h"
#include "Foundation/Singleton.h"
#include "Foundation/String.h"
#include "World/ParticleAnimation.h"

namespace velmar
{

class ParticleAnimationContainer : public MapContainer_DefaultCreate<ParticleAnimation>,
                                   public Singleton<ParticleAnimationContainer>
{
public:
    ParticleAnimationContainer();
    ~ParticleAnimationContainer() override;

    // True when every block of "Particles/" + name + ".txt" was read; false,
    // after a logged error, at the first bad line.
    bool Load(const String& name);
};

} // namespace velmar
