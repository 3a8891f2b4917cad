// SoundTestFixture: a sound system on OpenAL Soft's loopback device in a
// temporary folder, with generated WAV and Ogg Vorbis files and helpers that
// measure the mix.
//
// The loopback device plays nothing by itself: Render mixes the next frames
// of every playing source into memory (stereo floats at MixRate, the rate of
// the design's primary buffer) and advances playback by exactly that much,
// so every check is deterministic and needs no sound card.
#pragma once

#include "Foundation/FileTestFolder.h"
#include "Foundation/LogFile.h"
#include "Foundation/PCFileManager.h"
#include "Foundation/ResourceManager.h"
#include "Platform/PCSound.h"
#include "Platform/PCSoundSystem.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velmar::test
{

constexpr int MixRate = 22050;

// Interleaved samples in -1 to 1, one entry per channel per frame.
using Samples = std::vector<float>;

// A sine of the given frequency and amplitude, the same on every channel
// except that channel c is scaled by gains[c].
inline Samples Sine(int channels, uint32_t rate, double frequency, int frames, double amplitude,
                    std::vector<double> gains = {})
{
    Samples out;
    out.reserve(static_cast<size_t>(frames * channels));
    for (int i = 0; i < frames; ++i)
    {
        const double value = amplitude * std::sin(2.0 * M_PI * frequency * i / rate);
        for (int c = 0; c < channels; ++c)
        {
            const double gain = static_cast<size_t>(c) < gains.size() ? gains[static_cast<size_t>(c)] : 1.0;
            out.push_back(static_cast<float>(value * gain));
        }
    }
    return out;
}

inline void PutU16(std::string& out, uint32_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

inline void PutU32(std::string& out, uint32_t value)
{
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

// The layout choices of a generated WAV file.
struct WavLayout
{
    uint16_t formatTag = 1;
    uint32_t formatChunkSize = 16;     // 16, 18 (with a zero extra size) or 40 (extensible)
    bool oddChunkBeforeData = false;   // a 3-byte "LIST" chunk with its pad byte
    uint32_t claimedDataExtra = 0;     // the data chunk claims this many bytes more than follow
};

// PCM samples as 8-bit unsigned or 16-bit signed little-endian bytes.
inline std::string PcmBytes(const Samples& samples, int bits)
{
    std::string out;
    for (float sample : samples)
    {
        const double clamped = sample < -1.0f ? -1.0 : sample > 1.0f ? 1.0 : sample;
        if (bits == 8)
        {
            out.push_back(static_cast<char>(static_cast<uint8_t>(std::lround(128.0 + clamped * 127.0))));
        }
        else
        {
            PutU16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(clamped * 32767.0))));
        }
    }
    return out;
}

inline std::string MakeWav(int channels, int bits, uint32_t rate, const Samples& samples, WavLayout layout = {})
{
    const std::string data = PcmBytes(samples, bits);
    const uint32_t blockAlign = static_cast<uint32_t>(channels * bits / 8);
    std::string format;
    PutU16(format, layout.formatTag);
    PutU16(format, static_cast<uint32_t>(channels));
    PutU32(format, rate);
    PutU32(format, rate * blockAlign);
    PutU16(format, blockAlign);
    PutU16(format, static_cast<uint32_t>(bits));
    if (layout.formatChunkSize >= 18)
    {
        PutU16(format, layout.formatChunkSize - 18);
    }
    if (layout.formatChunkSize == 40)
    {
        PutU16(format, static_cast<uint32_t>(bits)); // valid bits
        PutU32(format, channels == 1 ? 4u : 3u);     // channel mask
        // KSDATAFORMAT_SUBTYPE_PCM: 00000001-0000-0010-8000-00aa00389b71
        const uint8_t guid[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        format.append(reinterpret_cast<const char*>(guid), sizeof(guid));
    }

    std::string body = "WAVE";
    body += "fmt ";
    PutU32(body, static_cast<uint32_t>(format.size()));
    body += format;
    if (layout.oddChunkBeforeData)
    {
        body += "LIST";
        PutU32(body, 3);
        body += std::string("abc") + '\0';
    }
    body += "data";
    PutU32(body, static_cast<uint32_t>(data.size()) + layout.claimedDataExtra);
    body += data;

    std::string file = "RIFF";
    PutU32(file, static_cast<uint32_t>(body.size()));
    return file + body;
}

// Ogg Vorbis through libvorbisenc; no samples gives a stream with its
// headers and an empty end.
inline std::string EncodeOgg(int channels, long rate, const Samples& samples)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.6f) != 0)
    {
        vorbis_info_clear(&info);
        ADD_FAILURE() << "vorbis_encode_init_vbr failed";
        return std::string();
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 7);

    std::string out;
    ogg_page page;
    auto append = [&out](const ogg_page& p) {
        out.append(reinterpret_cast<const char*>(p.header), static_cast<size_t>(p.header_len));
        out.append(reinterpret_cast<const char*>(p.body), static_cast<size_t>(p.body_len));
    };
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    while (ogg_stream_flush(&stream, &page) != 0)
        append(page);

    auto drain = [&]() {
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0)
            {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                    append(page);
            }
        }
    };
    const int frames = static_cast<int>(samples.size()) / channels;
    for (int start = 0; start < frames; start += 1024)
    {
        const int n = frames - start < 1024 ? frames - start : 1024;
        float** buffer = vorbis_analysis_buffer(&dsp, n);
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c)
                buffer[c][i] = samples[static_cast<size_t>((start + i) * channels + c)];
        vorbis_analysis_wrote(&dsp, n);
        drain();
    }
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page) != 0)
        append(page);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// One channel's level over frames [from, to) of an interleaved stereo mix.
inline double Rms(const std::vector<float>& mix, int channel, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
    {
        const double v = mix[static_cast<size_t>(2 * i + channel)];
        sum += v * v;
    }
    return to > from ? std::sqrt(sum / (to - from)) : 0.0;
}

inline double Peak(const std::vector<float>& mix, int from, int to)
{
    double peak = 0.0;
    for (int i = 2 * from; i < 2 * to; ++i)
        peak = std::fmax(peak, std::fabs(mix[static_cast<size_t>(i)]));
    return peak;
}

// The left channel's frequency in Hz over frames [from, to): whole periods
// between the first and the last rising zero crossing, each crossing placed
// between its two frames by linear interpolation.
inline double Frequency(const std::vector<float>& mix, int from, int to)
{
    double first = -1.0;
    double last = -1.0;
    int periods = -1;
    for (int i = from + 1; i < to; ++i)
    {
        const double before = mix[static_cast<size_t>(2 * (i - 1))];
        const double now = mix[static_cast<size_t>(2 * i)];
        if (before < 0.0 && now >= 0.0)
        {
            last = (i - 1) + before / (before - now);
            if (first < 0.0)
                first = last;
            ++periods;
        }
    }
    return periods > 0 ? periods * MixRate / (last - first) : 0.0;
}

class SoundTest : public ::testing::Test
{
protected:
    FileTestFolder folder;
    PCFileManager files;
    LogFile log{"Run.log"};
    ResourceManager registry;
    std::unique_ptr<PCSoundSystem> system = std::make_unique<PCSoundSystem>(64);

    void SetUp() override { ASSERT_TRUE(system->InitialiseLoopback(MixRate)); }

    SoundContainer& Sounds() { return system->GetContainer(); }

    void WriteSound(const std::string& name, const std::string& bytes) { WriteTextFile("Sounds/" + name, bytes); }

    PCSound* Load(const char* name, int voices = 4)
    {
        return static_cast<PCSound*>(Sounds().Get(name, voices));
    }

    // The next frames of the mix.
    std::vector<float> Render(int frames)
    {
        std::vector<float> mix(static_cast<size_t>(2 * frames));
        EXPECT_TRUE(system->RenderLoopback(mix.data(), frames));
        return mix;
    }

    std::string Log() { return ReadTextFile("Run.log"); }
};

} // namespace velmar::test
