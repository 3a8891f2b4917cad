// VideoDecoder: the demuxer, the decoders and the decoding thread. See
// VideoDecoder.h.
//
// The thread keeps a short queue of decoded frames ahead of the clock (at
// most MaxPending, and no further ahead than Lead seconds), so that the
// sound, which the file interleaves with the pictures, is decoded ahead of
// its time too; a frame is converted to RGB24 only when it is due, and when
// several are due at once only the newest is. The frames waiting in the
// queue stay across a pause, and go on a rewind.
#include "Graphics/VideoDecoder.h"

#include "Graphics/CTextureRenderer.h"
#include "Graphics/DirectShowTextureException.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

namespace velmar
{

using directshow_hack::DirectShowTextureException;

namespace
{

constexpr size_t MaxPending = 12;
// Whichever limit is met first stops the reading: at 25 frames a second 12 frames span less than
// half a second, so the count decides; at 10 a second the queue stops at about six, on time.
constexpr double Lead = 0.5;
// The longest the thread sleeps before it looks at its stop flag again.
constexpr double MaxWait = 0.05;
// Decoded sound that nobody takes is dropped beyond this many seconds.
constexpr int MaxSoundSeconds = 4;

// The FFmpeg free functions that take a pointer's address also set that pointer to null; here this
// changes just the by-value parameter, which is enough, since unique_ptr drops its own copy.
struct FormatCloser
{
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFreer
{
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer
{
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer
{
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScalerFreer
{
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
struct ResamplerFreer
{
    void operator()(SwrContext* context) const { swr_free(&context); }
};

using FramePointer = std::unique_ptr<AVFrame, FrameFreer>;
using CodecPointer = std::unique_ptr<AVCodecContext, CodecFreer>;

// FFmpeg writes its own diagnostics to standard error; the player's videos
// report through their exception codes alone.
void SilenceLibraryLog()
{
    // The log level is global to the process, so setting it once covers every decoder and any
    // other user of the library.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// Gives null for a missing codec or any failing step; the caller decides whether that is fatal. A
// half-built context is freed on the way out.
CodecPointer OpenCodec(const AVStream* stream, const AVCodec* codec)
{
    if (codec == nullptr)
    {
        return nullptr;
    }
    CodecPointer context(avcodec_alloc_context3(codec));
    if (context == nullptr || avcodec_parameters_to_context(context.get(), stream->codecpar) < 0)
    {
        return nullptr;
    }
    // Tells the decoder the unit of the packet times, and has to be set before the codec is
    // opened.
    context->pkt_timebase = stream->time_base;
    if (avcodec_open2(context.get(), codec, nullptr) < 0)
    {
        return nullptr;
    }
    return context;
}

double Seconds(std::chrono::steady_clock::duration span)
{
    return std::chrono::duration<double>(span).count();
}

} // namespace

// Holds the whole state of one open file. The main thread sets it up and resets it, Run works on
// it in between, and the mutex guards the part both sides use while the thread runs.
struct VideoDecoder::Impl
{
    struct Pending
    {
        // In seconds from the start of the stream, the same scale as Clock, so the two compare
        // directly.
        double time = 0.0;
        FramePointer frame;
    };

    // Touched by the thread alone while it runs, by the main thread else.
    std::unique_ptr<AVFormatContext, FormatCloser> format;
    CodecPointer video;
    CodecPointer audio;
    std::unique_ptr<SwsContext, ScalerFreer> scaler;
    std::unique_ptr<SwrContext, ResamplerFreer> resampler;
    std::unique_ptr<AVPacket, PacketFreer> packet;
    // One scratch frame for both decoders; each receive loop empties it before asking for the next
    // frame.
    FramePointer decoded;
    int videoStream = -1;
    int audioStream = -1;
    int width = 0;
    int height = 0;
    int pitch = 0;
    int sampleRate = 0;
    AVRational timeBase{1, 1};
    double startTime = 0.0;
    double frameDuration = 1.0 / 25.0;
    std::deque<Pending> pending;
    double lastTime = 0.0;
    // When the latest decoded frame stops being due for display. The thread stays until then, so
    // that the last picture gets its full duration.
    double endTime = 0.0;
    bool endOfFile = false;
    // Set by the first read and cleared by Rewind, which needs no seek when nothing has been read
    // since.
    bool readAny = false;
    // The thread's own conversion buffer, traded for ready once it holds a complete picture.
    std::vector<uint8_t> back;
    std::vector<int16_t> converted;

    // Shared, under the mutex.
    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopRequested = false;
    bool ended = false;
    std::vector<uint8_t> ready;
    bool fresh = false;
    std::deque<int16_t> sound;
    // True from Start until Run leaves its loop, whether it was halted or reached the end; after
    // that, position holds the time.
    bool clockRunning = false;
    double clockFrom = 0.0;
    std::chrono::steady_clock::time_point clockStart;
    double position = 0.0;

    std::thread thread;

    void Run();
    double Clock() const { return clockFrom + Seconds(std::chrono::steady_clock::now() - clockStart); }
    // Asked before each read, so the limits are not strict: one packet may yield several frames,
    // and draining the decoder at the end of the file can push the queue past MaxPending.
    bool NeedsMore(double now) const
    {
        return pending.size() < MaxPending && (pending.empty() || pending.back().time < now + Lead);
    }
    void Present(double now);
    void ReadPacket();
    void Send(AVCodecContext* codec, const AVPacket* input, bool isVideo);
    void ReceiveVideo();
    void ReceiveAudio();
};

void VideoDecoder::Impl::Run()
{
    // clockFrom and clockStart were set by Start before the thread began,
    // and are not written again until it ends.
    bool finished = false;
    for (;;)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stopRequested)
            {
                break;
            }
        }
        const double now = Clock();
        // Due frames go out before any decoding. Each pass then reads at most one packet and
        // starts over, so catching up on reads delays neither the next picture nor a stop request
        // by more than one packet.
        Present(now);
        if (!endOfFile && NeedsMore(now))
        {
            ReadPacket();
            continue;
        }
        // All three conditions matter: nothing left to read, nothing left to show, and the last
        // frame's time used up.
        if (endOfFile && pending.empty() && now >= endTime)
        {
            finished = true;
            break;
        }
        const double due = pending.empty() ? endTime : pending.front().time;
        // With the next frame due at 0.32 and the clock at 0.30, the thread waits 0.02 seconds.
        // The lower bound keeps an overdue time from giving a zero or negative wait.
        const double wait = std::clamp(due - now, 0.001, MaxWait);
        std::unique_lock<std::mutex> lock(mutex);
        // The flag is tested under the mutex before sleeping, so a stop request made just before
        // this line is not missed.
        wake.wait_for(lock, std::chrono::duration<double>(wait), [this] { return stopRequested; });
    }
    const double at = Clock();
    std::lock_guard<std::mutex> lock(mutex);
    // After a natural end the position is at least endTime, so a restart without a rewind finishes
    // at once; after a halt it is the moment of stopping, from which Start goes on.
    position = finished ? std::max(at, endTime) : at;
    clockRunning = false;
    ended = finished;
}

void VideoDecoder::Impl::Present(double now)
{
    FramePointer newest;
    while (!pending.empty() && pending.front().time <= now)
    {
        newest = std::move(pending.front().frame);
        pending.pop_front();
    }
    if (newest == nullptr)
    {
        return;
    }
    // sws_getCachedContext either returns the context it was given or frees it and makes another,
    // so ownership must be released first or it would be freed twice. A frame whose size changes
    // mid-stream is still scaled to the size found by Open.
    scaler.reset(sws_getCachedContext(scaler.release(), newest->width, newest->height,
                                      static_cast<AVPixelFormat>(newest->format), width, height, AV_PIX_FMT_BGR24,
                                      SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (scaler == nullptr)
    {
        return;
    }
    // Needed each time, because the swap below brings back whatever buffer ready held, which may
    // be empty at first.
    back.resize(static_cast<size_t>(pitch) * static_cast<size_t>(height));
    // The decoder hands over a bottom-up picture with its first row last
    // and a negative stride; the scaler reads it in that order, so the copy
    // always comes out top row first.
    uint8_t* planes[4] = {back.data(), nullptr, nullptr, nullptr};
    const int strides[4] = {pitch, 0, 0, 0};
    if (sws_scale(scaler.get(), newest->data, newest->linesize, 0, newest->height, planes, strides) != height)
    {
        return;
    }
    // The slow conversion is done by now, so the lock covers no more than the swap. A picture the
    // main thread has not taken yet is replaced by the newer one.
    std::lock_guard<std::mutex> lock(mutex);
    ready.swap(back);
    fresh = true;
}

void VideoDecoder::Impl::ReadPacket()
{
    readAny = true;
    if (av_read_frame(format.get(), packet.get()) < 0)
    {
        // The end, or a file that cannot be read further: either way what
        // the decoders still hold is played out.
        endOfFile = true;
        // A null packet starts draining: the decoder gives out the frames it was holding back and
        // accepts no more input until it is flushed, which Rewind does.
        Send(video.get(), nullptr, true);
        if (audio != nullptr)
        {
            Send(audio.get(), nullptr, false);
        }
        return;
    }
    if (packet->stream_index == videoStream)
    {
        Send(video.get(), packet.get(), true);
    }
    else if (packet->stream_index == audioStream && audio != nullptr)
    {
        Send(audio.get(), packet.get(), false);
    }
    // The packet object is reused, so the data it refers to must be released before the next read.
    av_packet_unref(packet.get());
}

void VideoDecoder::Impl::Send(AVCodecContext* codec, const AVPacket* input, bool isVideo)
{
    // A decoder that is full takes the packet once its frames are out.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        // If the decoder answers EAGAIN it has not taken the packet; receiving its frames makes
        // room, and the second attempt sends the same packet again. Any other result ends the
        // loop, so a packet the decoder rejects is skipped and playback goes on.
        const int result = avcodec_send_packet(codec, input);
        if (isVideo)
        {
            ReceiveVideo();
        }
        else
        {
            ReceiveAudio();
        }
        if (result != AVERROR(EAGAIN))
        {
            return;
        }
    }
}

void VideoDecoder::Impl::ReceiveVideo()
{
    while (avcodec_receive_frame(video.get(), decoded.get()) == 0)
    {
        // A frame without a time follows the one before it.
        double time = lastTime + frameDuration;
        if (decoded->best_effort_timestamp != AV_NOPTS_VALUE)
        {
            // Shifts the stream's own times so that it starts at zero: in a time base of 1/1000, a
            // timestamp of 2040 with a start time of 2.0 seconds becomes 0.04.
            time = static_cast<double>(decoded->best_effort_timestamp) * av_q2d(timeBase) - startTime;
        }
        lastTime = time;
        // Taking the maximum keeps a timestamp that jumps backwards from shortening the stream.
        endTime = std::max(endTime, time + frameDuration);
        FramePointer kept(av_frame_alloc());
        if (kept == nullptr)
        {
            av_frame_unref(decoded.get());
            continue;
        }
        // Moves the references to the picture data without copying pixels, and leaves decoded
        // blank for the next receive.
        av_frame_move_ref(kept.get(), decoded.get());
        pending.push_back(Pending{time, std::move(kept)});
    }
}

void VideoDecoder::Impl::ReceiveAudio()
{
    while (avcodec_receive_frame(audio.get(), decoded.get()) == 0)
    {
        // An upper bound that includes what the resampler still holds from earlier calls;
        // swr_convert then returns the count actually written.
        const int room = swr_get_out_samples(resampler.get(), decoded->nb_samples);
        if (room > 0)
        {
            // Counts here are per channel, and the output has two, hence twice as many values.
            converted.resize(static_cast<size_t>(room) * 2);
            auto* out = reinterpret_cast<uint8_t*>(converted.data());
            const int frames = swr_convert(resampler.get(), &out, room,
                                           const_cast<const uint8_t**>(decoded->extended_data), decoded->nb_samples);
            if (frames > 0)
            {
                std::lock_guard<std::mutex> lock(mutex);
                sound.insert(sound.end(), converted.begin(), converted.begin() + static_cast<ptrdiff_t>(frames) * 2);
                // At 48000 samples a second the limit is 48000 * 4 * 2 = 384000 values. Both it
                // and the queue size are even, so dropping the oldest sound from the front keeps
                // left and right paired.
                const size_t limit = static_cast<size_t>(sampleRate) * MaxSoundSeconds * 2;
                if (sound.size() > limit)
                {
                    sound.erase(sound.begin(), sound.begin() + static_cast<ptrdiff_t>(sound.size() - limit));
                }
            }
        }
        av_frame_unref(decoded.get());
    }
}

VideoDecoder::VideoDecoder() : impl(std::make_unique<Impl>()) {}

VideoDecoder::~VideoDecoder()
{
    // Destroying a std::thread that is still joinable terminates the program, and Run uses impl
    // until it ends, so the join has to come before impl is freed.
    Halt();
}

// Fills impl step by step; on a throw, whatever has been stored there is released with the
// decoder. The picture is required, while sound is optional and its failure raises nothing.
void VideoDecoder::Open(const String& path, bool withSound)
{
    SilenceLibraryLog();
    Impl& d = *impl;
    AVFormatContext* opened = avformat_alloc_context();
    if (opened == nullptr)
    {
        throw DirectShowTextureException::CreateGraph;
    }
    // Local files only: a name from content must not reach the network or
    // the demuxers' other protocols.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // The explicit prefix keeps a colon inside the path, such as the one after a drive letter,
    // from being read as a protocol name.
    const std::string url = std::string("file:") + path.GetText();
    const int result = avformat_open_input(&opened, url.c_str(), nullptr, &options);
    // The call leaves options it did not use in the dictionary, so it is freed on success and on
    // failure alike.
    av_dict_free(&options);
    if (result < 0)
    {
        // avformat_open_input has freed the context.
        throw result == AVERROR(ENOENT) ? DirectShowTextureException::SourceNotFound
                                        : DirectShowTextureException::AddSource;
    }
    d.format.reset(opened);
    if (avformat_find_stream_info(opened, nullptr) < 0 || opened->nb_streams == 0)
    {
        throw DirectShowTextureException::EnumeratePins;
    }

    const AVCodec* videoCodec = nullptr;
    d.videoStream = av_find_best_stream(opened, AVMEDIA_TYPE_VIDEO, -1, -1, &videoCodec, 0);
    if (d.videoStream < 0)
    {
        throw DirectShowTextureException::RenderPin;
    }
    AVStream* stream = opened->streams[d.videoStream];
    d.video = OpenCodec(stream, videoCodec);
    // The pitch, the output buffer and the scaler are all sized from these two values, so an
    // unknown or zero size cannot be played.
    if (d.video == nullptr || d.video->width <= 0 || d.video->height <= 0)
    {
        throw DirectShowTextureException::RenderPin;
    }
    d.width = d.video->width;
    d.height = d.video->height;
    d.pitch = directshow_hack::CTextureRenderer::SourcePitch(d.width);
    d.timeBase = stream->time_base;
    d.startTime = stream->start_time != AV_NOPTS_VALUE ? static_cast<double>(stream->start_time) * av_q2d(d.timeBase)
                                                        : 0.0;
    const AVRational rate = av_guess_frame_rate(opened, stream, nullptr);
    if (rate.num > 0 && rate.den > 0)
    {
        // The duration is the inverse of the rate: 30000/1001 frames a second gives about 0.0334
        // seconds. Without a usable rate the default of 1/25 stays.
        d.frameDuration = av_q2d(av_inv_q(rate));
    }

    if (withSound)
    {
        // A sound stream that cannot be decoded leaves the video silent, as
        // a graph without a sound renderer plays the picture alone.
        const AVCodec* audioCodec = nullptr;
        // Naming the video stream makes the search prefer sound from the same program, in files
        // that carry several.
        const int index = av_find_best_stream(opened, AVMEDIA_TYPE_AUDIO, -1, d.videoStream, &audioCodec, 0);
        if (index >= 0)
        {
            CodecPointer codec = OpenCodec(opened->streams[index], audioCodec);
            SwrContext* resampler = nullptr;
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            // Input and output rates are the same, so the resampler changes just the sample format
            // and the channel layout. The members are set after every step has succeeded, which is
            // why HasSound can go by the codec alone.
            if (codec != nullptr && codec->sample_rate > 0 &&
                swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, codec->sample_rate, &codec->ch_layout,
                                    codec->sample_fmt, codec->sample_rate, 0, nullptr) == 0 &&
                swr_init(resampler) == 0)
            {
                d.audio = std::move(codec);
                d.resampler.reset(resampler);
                d.audioStream = index;
                d.sampleRate = d.audio->sample_rate;
            }
            else
            {
                swr_free(&resampler);
            }
        }
    }
    for (unsigned i = 0; i < opened->nb_streams; ++i)
    {
        if (static_cast<int>(i) != d.videoStream && static_cast<int>(i) != d.audioStream)
        {
            // The demuxer may then drop these packets itself instead of handing them over. A sound
            // stream that was refused above is included, since audioStream is still -1.
            opened->streams[i]->discard = AVDISCARD_ALL;
        }
    }

    d.packet.reset(av_packet_alloc());
    d.decoded.reset(av_frame_alloc());
    if (d.packet == nullptr || d.decoded == nullptr)
    {
        throw DirectShowTextureException::CreateGraph;
    }
    // One duration before zero, so that a first frame without a timestamp lands on 0.0: -0.04 +
    // 0.04 at 25 frames a second.
    d.lastTime = -d.frameDuration;
}

int VideoDecoder::GetWidth() const
{
    return impl->width;
}

int VideoDecoder::GetHeight() const
{
    return impl->height;
}

bool VideoDecoder::HasSound() const
{
    return impl->audio != nullptr;
}

int VideoDecoder::GetSampleRate() const
{
    return impl->sampleRate;
}

bool VideoDecoder::Start()
{
    Impl& d = *impl;
    if (d.format == nullptr)
    {
        return false;
    }
    if (d.thread.joinable())
    {
        // Still running, or ended by itself and not yet joined.
        std::unique_lock<std::mutex> lock(d.mutex);
        // Already playing counts as success, and the clock is left alone.
        if (d.clockRunning)
        {
            return true;
        }
        lock.unlock();
        // A thread that ended by itself must still be joined before d.thread can be assigned
        // again. It clears clockRunning in its last step, so this wait is short.
        d.thread.join();
    }
    {
        std::lock_guard<std::mutex> lock(d.mutex);
        d.stopRequested = false;
        d.ended = false;
        // Resumes at the stored position, so the time spent halted does not count as played.
        d.clockFrom = d.position;
        d.clockStart = std::chrono::steady_clock::now();
        d.clockRunning = true;
    }
    try
    {
        d.thread = std::thread(&Impl::Run, &d);
    }
    catch (const std::system_error&)
    {
        std::lock_guard<std::mutex> lock(d.mutex);
        // Without a thread nobody else would clear this, and GetPosition would go on counting. The
        // position is untouched, so Start can be tried again.
        d.clockRunning = false;
        return false;
    }
    return true;
}

// May be called in any state, and repeatedly: without a thread it does nothing, and one that has
// already ended is simply joined. Run stores the position before the join returns.
void VideoDecoder::Halt()
{
    Impl& d = *impl;
    if (!d.thread.joinable())
    {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(d.mutex);
        d.stopRequested = true;
    }
    d.wake.notify_all();
    d.thread.join();
}

bool VideoDecoder::IsRunning() const
{
    std::lock_guard<std::mutex> lock(impl->mutex);
    return impl->clockRunning;
}

bool VideoDecoder::Rewind()
{
    Impl& d = *impl;
    // The thread must be joined, not just finished, because the demuxer and the decoders are used
    // below without a lock.
    if (d.thread.joinable() || d.format == nullptr)
    {
        return false;
    }
    if (d.readAny)
    {
        // With stream index -1 the seek works in FFmpeg's global time units, which is also the
        // unit of the container's start_time.
        const int64_t start = d.format->start_time != AV_NOPTS_VALUE ? d.format->start_time : 0;
        // The range ends at start, so the seek may land before the beginning but not after it. The
        // plain backward seek is the second try.
        if (avformat_seek_file(d.format.get(), -1, INT64_MIN, start, start, 0) < 0 &&
            av_seek_frame(d.format.get(), -1, start, AVSEEK_FLAG_BACKWARD) < 0)
        {
            return false;
        }
        // Drops frames that belong to the old position and ends the draining state; without it, a
        // decoder that had reached the end would refuse new packets.
        avcodec_flush_buffers(d.video.get());
        if (d.audio != nullptr)
        {
            avcodec_flush_buffers(d.audio.get());
        }
    }
    // Nothing from here on can fail. The return after a failed seek lies above, so in that case
    // the waiting frames and the position are still as they were.
    d.pending.clear();
    d.endOfFile = false;
    d.readAny = false;
    d.endTime = 0.0;
    d.lastTime = -d.frameDuration;
    std::lock_guard<std::mutex> lock(d.mutex);
    d.position = 0.0;
    d.ended = false;
    d.fresh = false;
    d.sound.clear();
    return true;
}

bool VideoDecoder::HasEnded() const
{
    std::lock_guard<std::mutex> lock(impl->mutex);
    return impl->ended;
}

double VideoDecoder::GetPosition() const
{
    std::lock_guard<std::mutex> lock(impl->mutex);
    // Read live while the thread runs; otherwise the value Run left behind, or zero after a
    // rewind.
    return impl->clockRunning ? impl->Clock() : impl->position;
}

bool VideoDecoder::TakeFrame(std::vector<uint8_t>& frame)
{
    std::lock_guard<std::mutex> lock(impl->mutex);
    if (!impl->fresh)
    {
        return false;
    }
    // The caller's old buffer becomes ready, and Present later swaps it into back, so the same few
    // buffers go round without copying a picture under the lock. When nothing is fresh, the
    // caller's frame is left as it was.
    frame.swap(impl->ready);
    impl->fresh = false;
    return true;
}

size_t VideoDecoder::TakeSound(std::vector<int16_t>& samples, size_t maximumFrames)
{
    std::lock_guard<std::mutex> lock(impl->mutex);
    // Works in whole stereo frames: with 3000 values waiting and a maximum of 1000, it moves 1000
    // frames, or 2000 values, and leaves 1000 values for later.
    const size_t frames = std::min(maximumFrames, impl->sound.size() / 2);
    const auto end = impl->sound.begin() + static_cast<ptrdiff_t>(frames * 2);
    samples.insert(samples.end(), impl->sound.begin(), end);
    impl->sound.erase(impl->sound.begin(), end);
    return frames;
}

} // namespace velmar
