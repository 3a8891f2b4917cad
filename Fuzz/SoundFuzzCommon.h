// SoundFuzzCommon: the body of the WAV and Ogg fuzz targets. The input is
// written as "Sounds/fuzz" + extension and loaded through the sound
// container on OpenAL Soft's loopback device, as a world's sound is; a
// sound that loads is then played on each voice and mixed for a few frames.
#pragma once

#include "Foundation/ResourceManager.h"
#include "FuzzSupport.h"
#include "Platform/PCSoundSystem.h"
#include "Platform/Sound.h"
#include "Platform/SoundContainer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace velmar::fuzz
{

// The design's primary-buffer rate.
constexpr int SoundFuzzMixRate = 22050;

inline void FuzzSoundFile(const char* extension, const uint8_t* data, size_t size)
{
    struct Environment
    {
        Environment()
        {
            // No sound card: the loopback device needs no driver at all.
            setenv("ALSOFT_DRIVERS", "null", 0);
            if (!system->InitialiseLoopback(SoundFuzzMixRate))
            {
                std::abort();
            }
        }
        FuzzFileSystem files;
        ResourceManager registry;
        std::unique_ptr<PCSoundSystem> system = std::make_unique<PCSoundSystem>(8);
    };
    static Environment environment;

    const std::string name = std::string("fuzz") + extension;
    environment.files.Write("Sounds/" + name, data, size);
    SoundContainer& sounds = environment.system->GetContainer();
    if (Sound* sound = sounds.Get(name.c_str(), 2))
    {
        sound->Play(0, 1.0f, 1.0f, true);
        sound->Play(1, 0.5f, 2.0f, false);
        std::vector<float> mix(2 * 256);
        environment.system->RenderLoopback(mix.data(), 256);
        environment.system->Update();
        sounds.Release(sound);
    }
    environment.system->StopAll();
    environment.system->Update();
    environment.files.Clear();
}

} // namespace velmar::fuzz
