// PCSoundSystem: opening and closing the OpenAL device. See PCSoundSystem.h.
//
// The design started DirectSound in four steps (create the device, set the
// cooperative level on the main window, create the primary buffer, set its
// format), each with its own log line. OpenAL needs no window, so the
// cooperative level has no counterpart; the other steps map to opening the
// device, creating its context and making the context current (for the
// loopback device: checking that its render format is supported), and keep
// their log lines. Error names stay those the engine's log has always shown.
#include "Platform/PCSoundSystem.h"

#include "Foundation/LogFile.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <iterator>

namespace velmar
{

namespace
{

struct ErrorName
{
    ALCenum code;
    const char* name;
};

// Why a device did not open, in the names the log has always used. OpenAL
// Soft reports a backend that could not open its device (no server, no
// hardware) as ALC_OUT_OF_MEMORY, and no backend at all as
// ALC_INVALID_VALUE, so every code it gives for a missing device names the
// missing driver; an unexpected code stays unnamed.
constexpr ErrorName DeviceErrorNames[] = {
    {ALC_NO_ERROR, "DSERR_NODRIVER"},
    {ALC_INVALID_VALUE, "DSERR_NODRIVER"},
    {ALC_INVALID_DEVICE, "DSERR_NODRIVER"},
    {ALC_OUT_OF_MEMORY, "DSERR_NODRIVER"},
};

const char* DeviceErrorName(ALCenum code)
{
    for (const ErrorName& entry : DeviceErrorNames)
    {
        if (entry.code == code)
        {
            return entry.name;
        }
    }
    return "UNKNOWN";
}

} // namespace

struct PCSoundSystem::Device
{
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr;
};

PCSoundSystem::PCSoundSystem(int maximumCount) : SoundSystem(maximumCount) {}

PCSoundSystem::~PCSoundSystem()
{
    // Every source and buffer goes before the context that owns them.
    StopAll();
    container.DeleteAll();
    if (device != nullptr)
    {
        if (device->context != nullptr)
        {
            if (alcGetCurrentContext() == device->context)
            {
                alcMakeContextCurrent(nullptr);
            }
            alcDestroyContext(device->context);
        }
        if (device->device != nullptr)
        {
            alcCloseDevice(device->device);
        }
    }
}

bool PCSoundSystem::IsInitialised() const
{
    return device != nullptr && device->context != nullptr;
}

bool PCSoundSystem::Initialise()
{
    return OpenContext(false, 0);
}

bool PCSoundSystem::InitialiseLoopback(int sampleRate)
{
    return OpenContext(true, sampleRate);
}

bool PCSoundSystem::OpenContext(bool loopback, int sampleRate)
{
    if (IsInitialised())
    {
        return true;
    }
    auto opened = std::make_unique<Device>();
    if (loopback)
    {
        auto openLoopback = alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")
                                ? reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
                                      alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"))
                                : nullptr;
        opened->render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        opened->device = openLoopback != nullptr && opened->render != nullptr ? openLoopback(nullptr) : nullptr;
    }
    else
    {
        opened->device = alcOpenDevice(nullptr);
    }
    if (opened->device == nullptr)
    {
        LogLine("Error: DirectSoundCreate8() failed (err = %s)\r\n", DeviceErrorName(alcGetError(nullptr)));
        return false;
    }

    // One source per playing instance is all that is ever asked for; every
    // buffer is stereo (see PCSound.h).
    const ALCint sources = GetMaximum() > 0 ? GetMaximum() : 1;
    ALCint attributes[] = {
        ALC_STEREO_SOURCES, sources, ALC_MONO_SOURCES, sources,
        0, 0, 0, 0, 0, 0, 0,
    };
    if (loopback)
    {
        auto formatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
            alcGetProcAddress(opened->device, "alcIsRenderFormatSupportedSOFT"));
        if (sampleRate <= 0 || formatSupported == nullptr ||
            !formatSupported(opened->device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT))
        {
            LogLine("Error: PCSoundSystem::Initialise(), couldn't set the primary sound buffer format (err = %d)\r\n",
                    static_cast<int>(alcGetError(opened->device)));
            alcCloseDevice(opened->device);
            return false;
        }
        const ALCint format[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, sampleRate};
        std::copy(std::begin(format), std::end(format), attributes + 4);
    }

    opened->context = alcCreateContext(opened->device, attributes);
    if (opened->context == nullptr)
    {
        LogLine("Error: PCSoundSystem::Initialise(), couldn't create the primary sound buffer (err = %d)\r\n",
                static_cast<int>(alcGetError(opened->device)));
        alcCloseDevice(opened->device);
        return false;
    }
    if (alcMakeContextCurrent(opened->context) != ALC_TRUE)
    {
        LogLine("Error: PCSoundSystem::Initialise(), couldn't set the primary sound buffer format (err = %d)\r\n",
                static_cast<int>(alcGetError(opened->device)));
        alcDestroyContext(opened->context);
        alcCloseDevice(opened->device);
        return false;
    }
    // No 3D sound: every source sits on the listener, unattenuated.
    alDistanceModel(AL_NONE);
    alListenerf(AL_GAIN, 1.0f);
    if (!loopback)
    {
        opened->render = nullptr;
    }
    device = std::move(opened);
    return true;
}

bool PCSoundSystem::RenderLoopback(float* frames, int frameCount)
{
    if (device == nullptr || device->render == nullptr || device->context == nullptr || frames == nullptr ||
        frameCount <= 0)
    {
        return false;
    }
    device->render(device->device, frames, frameCount);
    return true;
}

} // namespace velmar
