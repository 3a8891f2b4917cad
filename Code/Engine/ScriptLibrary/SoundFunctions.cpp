// SoundFunctions: the 11 sound natives and their registration table.
#include "ScriptLibrary/SoundFunctions.h"

#include "Foundation/ResourceManager.h"
#include "Foundation/String.h"
#include "Foundation/Variable.h"
#include "Platform/Sound.h"
#include "Platform/SoundContainer.h"
#include "Platform/SoundSystem.h"
#include "Script/ZelScriptProcessor.h"
#include "Script/ZelScriptSystem.h"

#include <cstdint>

namespace velmar
{
namespace ScriptFunctions
{
namespace
{

// Lets scripts load sounds, play them on channels and control volumes. Each native takes its
// arguments from the processor, converts percent and channel numbers to the units below, and calls
// SoundContainer for loading or SoundSystem for playback. Argument offsets count back from the
// last one, which is 0, so the first of PlaySound's four is -3. Both singletons are looked up on
// each call and may be absent: setters then do nothing and getters give a fixed value. References
// to loaded sounds are parked in the script system, not here.
constexpr VariableType Int = VariableType::Int;
constexpr VariableType Float = VariableType::Float;
// Marks the rows whose native leaves no result.
constexpr VariableType None = VariableType::Undefined;

// The voices GetSound loads a sound with when it is new.
constexpr int GetSoundVoices = 4;

// May be null, so callers test it. KeepForTheWorld need not, since the sound it is given came from
// this container.
SoundContainer* GetSounds()
{
    return SoundContainer::GetInstance();
}

// Script channels are ints; a negative one names no instance.
uint32_t ChannelAt(ZelScriptProcessor& processor, int32_t offset)
{
    const int32_t channel = processor.GetIntArgument(offset);
    // A plain cast would turn -1 into 4294967295, which looks like an id. 0 is the value that the
    // channel natives skip.
    return channel > 0 ? static_cast<uint32_t>(channel) : 0u;
}

// A script sees 0 for a sound that could not be had.
void ReturnHandle(ZelScriptProcessor& processor, const Sound* sound)
{
    processor.GetResult().SetInt(Int, sound != nullptr ? sound->GetHandle() : 0);
}

// Hands the reference just acquired to the world-scope sound list; without
// a script system nobody would give it back, so it goes back at once.
void KeepForTheWorld(Sound* sound)
{
    if (ZelScriptSystem* scripts = ZelScriptSystem::GetInstance())
    {
        scripts->AddSound(sound);
    }
    else
    {
        GetSounds()->Release(sound);
    }
}

// The group is held by the container, so it outlasts this call. Without a container the argument
// is not even read.
void SetSoundResources(ZelScriptProcessor& processor)
{
    if (SoundContainer* sounds = GetSounds())
    {
        sounds->SetGroup(processor.GetStringArgument(0));
    }
}

void ReleaseSoundResources(ZelScriptProcessor& processor)
{
    if (SoundContainer* sounds = GetSounds())
    {
        sounds->ReleaseGroup(processor.GetStringArgument(0));
    }
}

// Each successful call adds a reference of its own to the world's list, even for a sound loaded
// before; GetSound does not.
void LoadSound(ZelScriptProcessor& processor)
{
    const String name = processor.GetStringArgument(-1);
    const int32_t voices = processor.GetIntArgument(0);
    SoundContainer* sounds = GetSounds();
    Sound* sound = sounds != nullptr ? sounds->Get(name, voices) : nullptr;
    if (sound != nullptr)
    {
        KeepForTheWorld(sound);
    }
    ReturnHandle(processor, sound);
}

void GetSound(ZelScriptProcessor& processor)
{
    SoundContainer* sounds = GetSounds();
    Sound* sound = sounds != nullptr ? sounds->Get(processor.GetStringArgument(0), GetSoundVoices) : nullptr;
    if (sound == nullptr)
    {
        ReturnHandle(processor, nullptr);
        return;
    }
    // One reference is this call's own: the sound was not loaded before.
    if (sound->GetReferenceCount() == 1)
    {
        KeepForTheWorld(sound);
    }
    else
    {
        // The count is at least 2 here, so another holder keeps the sound alive and its handle can
        // still be read below.
        sounds->Release(sound);
    }
    ReturnHandle(processor, sound);
}

void PlaySound(ZelScriptProcessor& processor)
{
    ResourceManager* registry = ResourceManager::GetInstance();
    const int32_t handle = processor.GetIntArgument(-3);
    // The lookup comes before playback, so a handle of the wrong kind ends the native with nothing
    // started.
    Sound* sound = registry != nullptr ? registry->GetOrThrow<Sound>(handle, ResourceType::Sound) : nullptr;
    // 50 becomes 0.5. The frequency below is passed on without scaling.
    const float volume = processor.GetFloatArgument(-2) / 100.0f;
    const float frequency = processor.GetFloatArgument(-1);
    const bool loop = processor.GetIntArgument(0) != 0;
    SoundSystem* system = SoundSystem::GetInstance();
    // Without a sound system or a sound the result is 0, which the other channel natives ignore.
    const uint32_t channel = system != nullptr && sound != nullptr ? system->Play(sound, volume, frequency, loop) : 0u;
    processor.GetResult().SetUint(Int, channel);
}

void StopSoundChannel(ZelScriptProcessor& processor)
{
    const uint32_t channel = ChannelAt(processor, 0);
    SoundSystem* system = SoundSystem::GetInstance();
    if (system != nullptr && channel != 0)
    {
        system->Stop(channel);
    }
}

void IsSoundChannelPlaying(ZelScriptProcessor& processor)
{
    const uint32_t channel = ChannelAt(processor, 0);
    const SoundSystem* system = SoundSystem::GetInstance();
    // The tests run from left to right, so the system is asked only when it exists and the channel
    // is not 0.
    processor.GetResult().SetInt(Int, system != nullptr && channel != 0 && system->IsPlaying(channel) ? 1 : 0);
}

// The channel is the first of two arguments, hence offset -1, and the volume is the last.
void SetSoundChannelVolume(ZelScriptProcessor& processor)
{
    const uint32_t channel = ChannelAt(processor, -1);
    const float volume = processor.GetFloatArgument(0) / 100.0f;
    SoundSystem* system = SoundSystem::GetInstance();
    if (system != nullptr && channel != 0)
    {
        system->SetVolume(channel, volume);
    }
}

// Turns 0.25 back into 25. An ended channel and a silent one both read 0; IsSoundChannelPlaying
// tells them apart.
void GetSoundChannelVolume(ZelScriptProcessor& processor)
{
    const uint32_t channel = ChannelAt(processor, 0);
    const SoundSystem* system = SoundSystem::GetInstance();
    const float volume = system != nullptr && channel != 0 ? system->GetVolume(channel) : 0.0f;
    processor.GetResult().SetFloat(Float, volume * 100.0f);
}

void SetSoundSystemVolume(ZelScriptProcessor& processor)
{
    if (SoundSystem* system = SoundSystem::GetInstance())
    {
        system->SetMasterVolume(processor.GetFloatArgument(0) / 100.0f);
    }
}

// Without a sound system this reads 100, full volume, unlike the channel getter, which falls back
// to 0.
void GetSoundSystemVolume(ZelScriptProcessor& processor)
{
    const SoundSystem* system = SoundSystem::GetInstance();
    processor.GetResult().SetFloat(Float, (system != nullptr ? system->GetMasterVolume() : 1.0f) * 100.0f);
}

// clang-format off
constexpr ZelScriptNativeDeclaration SoundFunctionTable[] = {
    {"SetSoundResources",     &SetSoundResources,     None,  "s"},
    {"ReleaseSoundResources", &ReleaseSoundResources, None,  "s"},
    {"LoadSound",             &LoadSound,             Int,   "s i"},
    {"GetSound",              &GetSound,              Int,   "s"},
    {"PlaySound",             &PlaySound,             Int,   "i f f i"},
    {"StopSoundChannel",      &StopSoundChannel,      None,  "i"},
    {"IsSoundChannelPlaying", &IsSoundChannelPlaying, Int,   "i"},
    {"SetSoundChannelVolume", &SetSoundChannelVolume, None,  "i f"},
    {"GetSoundChannelVolume", &GetSoundChannelVolume, Float, "i"},
    {"SetSoundSystemVolume",  &SetSoundSystemVolume,  None,  "f"},
    {"GetSoundSystemVolume",  &GetSoundSystemVolume,  Float, ""},
};
// clang-format on

} // namespace

// The table has static storage, so the view stays valid for the whole run.
std::span<const ZelScriptNativeDeclaration> GetSoundFunctions()
{
    return SoundFunctionTable;
}

// Declares the very table that GetSoundFunctions shows, so the listed and the registered rows
// cannot drift apart.
void RegisterSoundFunctions(ZelScriptFunctionContainer& functions)
{
    ZelScriptNativeDeclaration::DeclareAll(functions, SoundFunctionTable);
}

} // namespace ScriptFunctions
} // namespace velmar
