// ParticleAnimationContainer: reading particle files. See
// ParticleAnimationContainer.h.
#include "World/ParticleAnimationContainer.h"

#include "Foundation/LogFile.h"
#include "World/NamedBlockFile.h"

namespace velmar
{

// Fills the container from a particle file by giving NamedBlockFile two callbacks: one tells
// whether a name is taken, the other creates an animation, stamps it with the file's path and lets
// it read its own block. An animation whose block fails is released again before the callback
// returns false.
ParticleAnimationContainer::ParticleAnimationContainer() = default;

ParticleAnimationContainer::~ParticleAnimationContainer()
{
    // While this is still the instance.
    DeleteAll();
}

bool ParticleAnimationContainer::Load(const String& name)
{
    const String path = String("Particles/") + name + ".txt";
    LogLine("Loading particle animation file %s\r\n", path.GetText());

    const NamedBlockFile file{"ParticleAnimationContainer", "ParticleAnimation",
                              [this](const String& animationName) { return Exists(animationName); },
                              [this, &path](const String& animationName, const ScriptNode& line) {
                                  // Created before its block is read, so that a Spawn command
                                  // inside the block can already find this animation by name.
                                  ParticleAnimation* animation = Create(animationName, String());
                                  if (animation == nullptr)
                                  {
                                      return false;
                                  }
                                  animation->SetFilePath(path);
                                  if (!animation->Load(line))
                                  {
                                      // Takes the half-read animation out of use; its timelines
                                      // may be incomplete.
                                      Release(animation);
                                      return false;
                                  }
                                  return true;
                              }};
    return file.Read(path);
}

} // namespace velmar
