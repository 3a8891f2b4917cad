// PCSoundSystem: the sound system on an OpenAL Soft device.
//
// Construct it with the most instances that may play at once (64 from the
// engine), then Initialise, which opens the default device and makes its
// context current; a false result has been logged and ends start-up. Delete
// it at shutdown: every instance is stopped, every sound deleted, and the
// device closed last, after every AL buffer and source is gone.
//
// Tests open OpenAL Soft's loopback device instead (InitialiseLoopback): it
// plays nothing by itself; each RenderLoopback call mixes the next frames of
// every playing source into memory, as 32-bit float stereo at the rate
// given, and advances playback by exactly that many frames.
//
//     auto* sound = new PCSoundSystem(64);
//     if (!sound->Initialise())
//         ... // start-up fails; the reason is in the log
//     each frame: sound->Update();
//     when a world is released: sound->StopAll();
//     at shutdown: delete sound;
#pragma once

#include "Platform/SoundSystem.h"

#include <memory>

namespace velmar
{

class PCSoundSystem : public SoundSystem
{
public:
    explicit PCSoundSystem(int maximum);
    ~PCSoundSystem() override;

    // The default output device. True at once when a device is open.
    bool Initialise();
    // The loopback device, mixing stereo floats at sampleRate on demand.
    bool InitialiseLoopback(int sampleRate);
    // Mixes frameCount stereo frames (2 x frameCount floats) into frames.
    // False, with nothing written, unless the loopback device is open.
    bool RenderLoopback(float* frames, int frameCount);

    bool IsInitialised() const;

private:
    struct Device;

    bool OpenContext(bool loopback, int sampleRate);

    std::unique_ptr<Device> device;
};

} // namespace velmar
