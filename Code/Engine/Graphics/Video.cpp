// Video: building a video and driving its decoder, texture and sound. See
// Video.h.
#include "Graphics/Video.h"

#include "Graphics/CTextureRenderer.h"
#include "Graphics/DirectShowTextureException.h"
#include "Graphics/VideoDecoder.h"
#include "Platform/PCSoundStream.h"

#include <algorithm>

namespace velmar
{

using directshow_hack::CTextureRenderer;
using directshow_hack::DirectShowTextureException;

namespace
{

// The most decoded sound a video holds for the sound system between frames.
constexpr size_t HeldSoundFrames = 16384;

} // namespace

// The destructor does not run when this constructor throws, so cleanup rests on the unique_ptr
// members: each step that throws leaves what was built before it to be freed by them.
Video::Video(GraphicsDeviceInterface* device, const String& path)
{
    DeviceCaps caps;
    if (device == nullptr || device->GetDeviceCaps(caps) != DeviceResult::Ok)
    {
        throw DirectShowTextureException::DeviceCaps;
    }
    decoder = std::make_unique<VideoDecoder>();
    renderer = std::make_unique<CTextureRenderer>(device, (caps.caps2 & DeviceCaps2::DynamicTextures) != 0,
                                                  (caps.textureCaps & DeviceTextureCaps::Pow2) != 0);
    // The decoder must be open before the next step, since the frame size that SetMediaType needs
    // comes from the opened stream.
    decoder->Open(path, PCSoundStream::IsDeviceOpen());
    if (renderer->SetMediaType(decoder->GetWidth(), decoder->GetHeight()) != DeviceResult::Ok)
    {
        throw DirectShowTextureException::RenderPin;
    }
    if (decoder->HasSound())
    {
        sound = std::make_unique<PCSoundStream>(decoder->GetSampleRate());
        if (!sound->IsOpen())
        {
            // A sound stream that did not open is dropped rather than reported: the video plays
            // silent, and the null pointer is what the other methods test.
            sound.reset();
        }
    }
}

Video::~Video()
{
    // The thread goes before anything it could still be handing over.
    decoder->Halt();
}

void Video::SetState(State next)
{
    if (next == state)
    {
        return;
    }
    switch (next)
    {
    case Playing:
        if (!decoder->Start())
        {
            throw DirectShowTextureException::Run;
        }
        if (sound != nullptr)
        {
            sound->Play();
        }
        break;
    case Paused:
        decoder->Halt();
        if (sound != nullptr)
        {
            sound->Pause();
        }
        break;
    case Stopped:
        decoder->Halt();
        if (sound != nullptr)
        {
            sound->Stop();
        }
        // Sound already taken from the decoder belongs to the old position, so it goes too. Halt
        // has to come before Rewind, which refuses while the thread is still joinable.
        samples.clear();
        if (!decoder->Rewind())
        {
            throw DirectShowTextureException::Stop;
        }
        break;
    default:
        return;
    }
    state = next;
}

bool Video::Update()
{
    // Redraws from the kept copy, whatever the play state, so a paused video gets its picture back
    // without a new frame from the decoder.
    if (renderer->TakeRestored() && hasFrame)
    {
        renderer->RenderSample(frame.data(), frame.size());
    }
    if (decoder->TakeFrame(frame))
    {
        hasFrame = true;
        renderer->RenderSample(frame.data(), frame.size());
    }
    if (sound != nullptr && state == Playing)
    {
        // Samples are interleaved stereo, two values to a frame. With 10000 values held, that is
        // 5000 frames, and up to 11384 more are asked for.
        const size_t held = samples.size() / 2;
        if (held < HeldSoundFrames)
        {
            decoder->TakeSound(samples, HeldSoundFrames - held);
        }
        const size_t queued = sound->Queue(samples.data(), samples.size() / 2);
        // What the sound stream did not accept stays at the front for the next call, which keeps
        // the sound in order.
        samples.erase(samples.begin(), samples.begin() + static_cast<ptrdiff_t>(queued * 2));
    }
    return state == Playing && decoder->HasEnded();
}

// Sets the state directly instead of going through SetState, which would throw when the rewind
// fails.
void Video::Finish()
{
    decoder->Halt();
    if (sound != nullptr)
    {
        sound->Stop();
    }
    samples.clear();
    // A stream that cannot be rewound stays at its end; playing it again
    // ends it at once.
    decoder->Rewind();
    state = Stopped;
}

double Video::GetPosition() const
{
    return decoder->GetPosition();
}

DeviceTexture Video::GetTexture() const
{
    return renderer->GetTexture();
}

int Video::GetVideoWidth() const
{
    return renderer->GetVideoWidth();
}

int Video::GetVideoHeight() const
{
    return renderer->GetVideoHeight();
}

int Video::GetTextureWidth() const
{
    return renderer->GetTextureWidth();
}

int Video::GetTextureHeight() const
{
    return renderer->GetTextureHeight();
}

} // namespace velmar
