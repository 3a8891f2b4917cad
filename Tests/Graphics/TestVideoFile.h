// TestVideoFile: small AVI files for the video tests, written with
// libavformat.
//
// The pictures are raw 24-bit frames stored as a Windows tool stores them:
// rows of blue, green, red, each padded to four bytes, bottom-up (a positive
// bitmap height) unless asked for top-down (a negative one). With a sound
// rate the file also carries 16-bit stereo PCM, a square wave of the given
// level, one piece per frame.
#pragma once

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
}

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace velmar::test
{

using VideoColour = std::array<uint8_t, 3>; // red, green, blue

struct TestVideo
{
    int width = 4;
    int height = 4;
    int framesPerSecond = 25;
    int frameCount = 1;
    // The colour of a pixel of a frame, the top row being y 0.
    std::function<VideoColour(int frame, int x, int y)> colour = [](int, int, int) {
        return VideoColour{255, 255, 255};
    };
    bool bottomUp = true;
    int soundRate = 0; // 0: no sound stream
    int16_t soundLevel = 8000;
};

inline bool WriteTestVideo(const std::string& path, const TestVideo& video)
{
    const std::filesystem::path target(path);
    if (target.has_parent_path())
    {
        std::filesystem::create_directories(target.parent_path());
    }
    AVFormatContext* out = nullptr;
    if (avformat_alloc_output_context2(&out, nullptr, "avi", path.c_str()) < 0 || out == nullptr)
    {
        return false;
    }
    bool ok = true;
    AVStream* pictures = avformat_new_stream(out, nullptr);
    AVStream* sound = video.soundRate > 0 ? avformat_new_stream(out, nullptr) : nullptr;
    ok = pictures != nullptr && (video.soundRate == 0 || sound != nullptr);
    if (ok)
    {
        AVCodecParameters* p = pictures->codecpar;
        p->codec_type = AVMEDIA_TYPE_VIDEO;
        p->codec_id = AV_CODEC_ID_RAWVIDEO;
        p->codec_tag = 0;
        p->format = AV_PIX_FMT_BGR24;
        p->bits_per_coded_sample = 24;
        p->width = video.width;
        p->height = video.height;
        // Tells the muxer that the rows are bottom-up, so that it writes a
        // positive height, as a bottom-up bitmap has; without it the muxer
        // writes a negative one.
        if (video.bottomUp)
        {
            static const char BottomUp[] = "BottomUp";
            p->extradata = static_cast<uint8_t*>(av_mallocz(sizeof(BottomUp) + AV_INPUT_BUFFER_PADDING_SIZE));
            std::memcpy(p->extradata, BottomUp, sizeof(BottomUp));
            p->extradata_size = sizeof(BottomUp);
        }
        pictures->time_base = AVRational{1, video.framesPerSecond};
        pictures->avg_frame_rate = AVRational{video.framesPerSecond, 1};
        pictures->r_frame_rate = pictures->avg_frame_rate;
    }
    if (ok && sound != nullptr)
    {
        AVCodecParameters* p = sound->codecpar;
        p->codec_type = AVMEDIA_TYPE_AUDIO;
        p->codec_id = AV_CODEC_ID_PCM_S16LE;
        p->format = AV_SAMPLE_FMT_S16;
        p->sample_rate = video.soundRate;
        av_channel_layout_default(&p->ch_layout, 2);
        p->bits_per_coded_sample = 16;
        p->block_align = 4;
        p->bit_rate = static_cast<int64_t>(video.soundRate) * 32;
        sound->time_base = AVRational{1, video.soundRate};
    }
    ok = ok && avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
    const bool opened = ok;
    ok = ok && avformat_write_header(out, nullptr) >= 0;

    const int pitch = (video.width * 3 + 3) & ~3;
    const int samplesPerFrame = video.soundRate / video.framesPerSecond;
    for (int frame = 0; ok && frame < video.frameCount; ++frame)
    {
        std::vector<uint8_t> bytes(static_cast<size_t>(pitch) * static_cast<size_t>(video.height), 0);
        for (int y = 0; y < video.height; ++y)
        {
            const int stored = video.bottomUp ? video.height - 1 - y : y;
            uint8_t* row = &bytes[static_cast<size_t>(stored) * static_cast<size_t>(pitch)];
            for (int x = 0; x < video.width; ++x)
            {
                const VideoColour c = video.colour(frame, x, y);
                row[x * 3] = c[2];
                row[x * 3 + 1] = c[1];
                row[x * 3 + 2] = c[0];
            }
        }
        AVPacket* packet = av_packet_alloc();
        ok = packet != nullptr && av_new_packet(packet, static_cast<int>(bytes.size())) >= 0;
        if (ok)
        {
            std::memcpy(packet->data, bytes.data(), bytes.size());
            packet->stream_index = pictures->index;
            packet->pts = av_rescale_q(frame, AVRational{1, video.framesPerSecond}, pictures->time_base);
            packet->dts = packet->pts;
            packet->duration = av_rescale_q(1, AVRational{1, video.framesPerSecond}, pictures->time_base);
            packet->flags |= AV_PKT_FLAG_KEY;
            ok = av_interleaved_write_frame(out, packet) >= 0;
        }
        av_packet_free(&packet);
        if (ok && sound != nullptr && samplesPerFrame > 0)
        {
            AVPacket* piece = av_packet_alloc();
            ok = piece != nullptr && av_new_packet(piece, samplesPerFrame * 4) >= 0;
            if (ok)
            {
                auto* samples = reinterpret_cast<int16_t*>(piece->data);
                for (int i = 0; i < samplesPerFrame; ++i)
                {
                    const bool high = (i / 25) % 2 == 0;
                    const int16_t value = high ? video.soundLevel : static_cast<int16_t>(-video.soundLevel);
                    samples[2 * i] = value;
                    samples[2 * i + 1] = value;
                }
                piece->stream_index = sound->index;
                piece->pts = av_rescale_q(static_cast<int64_t>(frame) * samplesPerFrame,
                                          AVRational{1, video.soundRate}, sound->time_base);
                piece->dts = piece->pts;
                piece->duration = av_rescale_q(samplesPerFrame, AVRational{1, video.soundRate}, sound->time_base);
                piece->flags |= AV_PKT_FLAG_KEY;
                ok = av_interleaved_write_frame(out, piece) >= 0;
            }
            av_packet_free(&piece);
        }
    }
    ok = ok && av_write_trailer(out) >= 0;
    if (opened)
    {
        avio_closep(&out->pb);
    }
    avformat_free_context(out);
    return ok;
}

} // namespace velmar::test
