// Tests of loading sounds: names and extensions, the container's sharing,
// the WAV layouts the RIFF reader accepts (each played through the loopback
// device and measured), Ogg Vorbis decoding, and the images that are refused.
#include "Platform/PCSound.h"

#include "Platform/MemoryStream.h"
#include "Platform/SoundContainer.h"
#include "SoundTestFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

namespace velmar
{
namespace
{

using test::MixRate;
using test::Rms;
using test::Sine;
using test::SoundTest;
using test::WavLayout;

// Generates tones as WAV or Ogg data, writes them into the sounds folder and loads them through
// the sound container, checking the sound object, the container's count and the log. Where a
// layout should play, the sound is started on the system, the loopback mix is rendered, and the
// level of each channel is compared with the level the tone was generated at. Images that cannot
// play must give null and leave the container empty. The memory stream under the decoder is tested
// on its own with a plain byte array.
constexpr double Amplitude = 0.5;
constexpr double SineHz = 441.0; // 50 frames a period at the mix rate
constexpr double SineRms = Amplitude / M_SQRT2;

TEST_F(SoundTest, ANameWithoutExtensionTakesTheOggBeforeTheWav)
{
    const test::Samples tone = Sine(1, MixRate, SineHz, 2205, Amplitude);
    WriteSound("door.ogg", test::EncodeOgg(1, MixRate, tone));
    WriteSound("door.wav", test::MakeWav(1, 16, MixRate, tone));
    WriteSound("gate.wav", test::MakeWav(1, 16, MixRate, tone));

    // The files are written in lower case and asked for in mixed case, and the log lines below
    // show the lower-case paths. "Door" could match two files and takes the Ogg, "Gate" falls
    // through to the WAV, and a name with an extension goes straight to that file. The container
    // keys on the name as asked, so door's two files count as two sounds.
    EXPECT_NE(Load("Door"), nullptr);
    EXPECT_NE(Load("Gate"), nullptr);
    EXPECT_NE(Load("Door.WAV"), nullptr);
    EXPECT_EQ(Load("Missing"), nullptr);
    EXPECT_EQ(Sounds().GetCount(), 3u) << "a failed load leaves no sound";

    const std::string text = Log();
    EXPECT_NE(text.find("Created sound file sounds/door.ogg\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Created sound file sounds/gate.wav\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Created sound file sounds/door.wav\r\n"), std::string::npos) << text;
    // Leaving off the first letter lets the search catch the name in either case.
    EXPECT_EQ(text.find("issing"), std::string::npos) << "a missing sound is not logged";
}

TEST_F(SoundTest, SoundNamesThatLeaveTheSoundsFolderAreRefusedWithALoggedError)
{
    // A playable file stands exactly where the refused names point, so null here means the name
    // was rejected and not that the file was absent.
    test::WriteTextFile("secret.wav", test::MakeWav(1, 16, MixRate, Sine(1, MixRate, SineHz, 100, Amplitude)));
    EXPECT_EQ(Load("../secret.wav"), nullptr);
    EXPECT_EQ(Load("..\\secret.wav"), nullptr);
    EXPECT_NE(Log().find("Error: PCSound::Load(), illegal sound name ../secret.wav\r\n"), std::string::npos);
    EXPECT_EQ(Sounds().GetCount(), 0u);
}

TEST_F(SoundTest, GettingALoadedNameSharesTheSoundAndKeepsItsVoiceCount)
{
    WriteSound("door.wav", test::MakeWav(1, 16, MixRate, Sine(1, MixRate, SineHz, 100, Amplitude)));
    Sound* first = Load("Door", 4);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetReferenceCount(), 1);
    EXPECT_NE(first->GetHandle(), 0) << "scripts reach sounds by handle";

    // The second request's voice count is ignored: the first load fixed it at 4, and this call
    // only adds a reference.
    Sound* second = Load("Door", 2);
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->GetVoiceCount(), 4);
    EXPECT_EQ(first->GetReferenceCount(), 2);

    // This reads the same door.wav, but as a separate sound with its own voices and reference
    // count.
    Sound* other = Load("door", 2);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first) << "names are case-sensitive";
    EXPECT_EQ(other->GetVoiceCount(), 2);

    // Each successful load needs its own release. The second release deletes the sound, so neither
    // pointer may be used after it.
    Sounds().Release(second);
    Sounds().Release(first);
    EXPECT_FALSE(Sounds().Exists("Door")) << "the last reference deletes the sound";
    EXPECT_TRUE(Sounds().Exists("door"));
}

TEST_F(SoundTest, VoiceCountsBelowOneLoadOneVoice)
{
    WriteSound("tick.wav", test::MakeWav(1, 16, MixRate, Sine(1, MixRate, SineHz, 2205, Amplitude)));
    // Two spellings of one file give two separate sounds. With a single name the second request
    // would share the first sound, and its count of -5 would never be tried.
    for (const char* name : {"tick.wav", "Tick.wav"})
    {
        Sound* sound = Sounds().Get(name, name[0] == 't' ? 0 : -5);
        ASSERT_NE(sound, nullptr) << name;
        EXPECT_EQ(sound->GetVoiceCount(), 1) << name;
        EXPECT_NE(system->Play(sound, 1.0f, 1.0f, false), 0u) << name;
        EXPECT_EQ(system->Play(sound, 1.0f, 1.0f, false), 0u) << name << ": its one voice is busy";
    }
}

// Each layout is loaded, played once at full volume and measured on both
// channels: the data must arrive whole and in the right channels.
struct WavCase
{
    const char* label;
    int channels;
    int bits;
    // The values listed below are the format tag, the format chunk's size, whether an odd-sized
    // chunk comes before the data, and a number that makes the data chunk claim more than the file
    // holds.
    WavLayout layout;
    int frames;          // frames present in the file
    double leftGain;     // per-channel level of the generated sine
    double rightGain;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WavCase.
void PrintTo(const WavCase& c, std::ostream* out)
{
    *out << c.label;
}

// SoundTest is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second testing::Test base.
class WavLayoutTest : public SoundTest, public ::testing::WithParamInterface<WavCase>
{
};

TEST_P(WavLayoutTest, PlaysTheSamplesOnTheirChannelsAtFullLevel)
{
    const WavCase& c = GetParam();
    const std::vector<double> gains = {c.leftGain, c.rightGain};
    WriteSound("tone.wav", test::MakeWav(c.channels, c.bits, MixRate,
                                         Sine(c.channels, MixRate, SineHz, c.frames, Amplitude, gains), c.layout));
    PCSound* sound = Load("tone.wav");
    ASSERT_NE(sound, nullptr) << c.label << "\n" << Log();
    // The load keeps the file's rate and sample width: 2205 frames take 8820 bytes at 16 bits and
    // 4410 at 8 bits.
    EXPECT_EQ(sound->GetSampleRate(), static_cast<uint32_t>(MixRate));
    // Mono is stored as two equal channels.
    EXPECT_EQ(sound->GetMemorySize(), static_cast<uint32_t>(c.frames * 2 * c.bits / 8)) << c.label;

    ASSERT_NE(system->Play(sound, 1.0f, 1.0f, false), 0u);
    // The extra 1000 frames give the silence check something to measure. The level window, frames
    // 500 to 1500, holds exactly 20 periods of 50 frames, so the RMS does not depend on the phase.
    const std::vector<float> mix = Render(c.frames + 1000);
    // 8-bit samples carry about 0.4% of quantisation error.
    const double tolerance = c.bits == 8 ? 0.02 : 0.005;
    // A mono tone has to come out of both channels at the left gain, whatever the case lists for
    // the right.
    const double right = c.channels == 1 ? c.leftGain : c.rightGain;
    EXPECT_NEAR(Rms(mix, 0, 500, 1500), SineRms * c.leftGain, SineRms * tolerance) << c.label;
    EXPECT_NEAR(Rms(mix, 1, 500, 1500), SineRms * right, SineRms * tolerance) << c.label;
    EXPECT_EQ(test::Peak(mix, c.frames + 10, c.frames + 1000), 0.0) << c.label << ": silence after the end";
}

// Stereo cases use unequal gains so that swapped channels fail. The generator names cases by index
// because GoogleTest allows only letters, digits and underscores in them, and the labels hold
// spaces and hyphens.
INSTANTIATE_TEST_SUITE_P(
    Layouts, WavLayoutTest,
    ::testing::Values(WavCase{"16-bit mono", 1, 16, {}, 2205, 1.0, 1.0},
                      WavCase{"16-bit stereo", 2, 16, {}, 2205, 1.0, 0.5},
                      WavCase{"8-bit mono", 1, 8, {}, 2205, 1.0, 1.0},
                      WavCase{"8-bit stereo", 2, 8, {}, 2205, 0.5, 1.0},
                      WavCase{"18-byte format chunk", 1, 16, {1, 18, false, 0}, 2205, 1.0, 1.0},
                      WavCase{"extensible PCM format", 2, 16, {0xFFFE, 40, false, 0}, 2205, 1.0, 0.5},
                      WavCase{"odd-sized chunk before the data", 2, 8, {1, 16, true, 0}, 2205, 1.0, 0.5},
                      WavCase{"data chunk longer than the file", 1, 16, {1, 16, false, 4000}, 2205, 1.0, 1.0}),
    [](const ::testing::TestParamInfo<WavCase>& param) { return "Case" + std::to_string(param.index); });

TEST_F(SoundTest, OggVorbisDecodesWhollyAndPlaysAtItsLevel)
{
    struct OggCase
    {
        int channels;
        std::vector<double> gains;
    };
    for (const OggCase& c : {OggCase{1, {1.0}}, OggCase{2, {1.0, 0.5}}})
    {
        const int frames = 4410;
        const std::string name = "music" + std::to_string(c.channels) + ".ogg";
        WriteSound(name, test::EncodeOgg(c.channels, MixRate, Sine(c.channels, MixRate, SineHz, frames, Amplitude, c.gains)));
        PCSound* sound = Load(name.c_str());
        ASSERT_NE(sound, nullptr) << name;
        EXPECT_EQ(sound->GetSampleRate(), static_cast<uint32_t>(MixRate));
        // Both cases expect 4410 * 4 = 17640 bytes, since mono is widened to two channels here as
        // well.
        EXPECT_EQ(sound->GetMemorySize(), static_cast<uint32_t>(frames * 4)) << "every frame, as 16-bit stereo";

        const uint32_t id = system->Play(sound, 1.0f, 1.0f, false);
        ASSERT_NE(id, 0u);
        const std::vector<float> mix = Render(frames + 500);
        // The mono case has a single gain, so reading gains[1] for it would run past the vector's
        // end.
        const double right = c.channels == 1 ? 1.0 : c.gains[1];
        // Vorbis is lossy: the level is kept within a few percent.
        EXPECT_NEAR(Rms(mix, 0, 1000, 3000), SineRms, SineRms * 0.05) << name;
        EXPECT_NEAR(Rms(mix, 1, 1000, 3000), SineRms * right, SineRms * 0.05) << name;
        EXPECT_NEAR(test::Frequency(mix, 1000, 3000), SineHz, 12.0) << name;
        // No update runs in this loop, so without the stop the finished instance would stay in the
        // playing list and hold its sound.
        system->Stop(id);
    }
}

struct BadImage
{
    const char* label;
    std::string bytes;
};

// Works on a copy and overwrites in place without the terminating zero, so the length stays the
// same. The caller must keep at plus the text's length within the image.
std::string Patched(std::string bytes, size_t at, const char* text)
{
    std::memcpy(bytes.data() + at, text, std::strlen(text));
    return bytes;
}

std::string WavWith(int channels, int bits, uint32_t rate, int frames, WavLayout layout = {})
{
    return test::MakeWav(channels, bits, rate, Sine(channels, rate, SineHz, frames, Amplitude), layout);
}

TEST_F(SoundTest, ImagesThatCannotPlayAreRefusedAndLeaveNoSound)
{
    // The offsets below rely on the plain header with a 16-byte format chunk: the RIFF id at 0,
    // WAVE at 8, the format chunk's id at 12 and its little-endian size at 16, the data id at 36.
    // Cutting at 30 therefore ends inside the format fields, which run from 20 to 35.
    const std::string good = WavWith(1, 16, MixRate, 100);
    std::string shortFormat = good;
    shortFormat[16] = 14; // the "fmt " chunk claims 14 bytes
    const BadImage cases[] = {
        {"not RIFF", Patched(good, 0, "RIFX")},
        {"not WAVE", Patched(good, 8, "AVI ")},
        {"no format chunk", Patched(good, 12, "junk")},
        {"format chunk under 16 bytes", shortFormat},
        {"no data chunk", Patched(good, 36, "date")},
        {"empty data", WavWith(1, 16, MixRate, 0)},
        {"header only", good.substr(0, 12)},
        {"format cut short", good.substr(0, 30)},
        {"ADPCM without its extra bytes", WavWith(1, 16, MixRate, 100, {2, 16, false, 0})},
        {"ADPCM", WavWith(1, 16, MixRate, 100, {2, 18, false, 0})},
        {"24-bit", WavWith(1, 24, MixRate, 100)},
        {"three channels", WavWith(3, 16, MixRate, 100)},
        {"rate below 100 Hz", WavWith(1, 16, 50, 100)},
        {"not Ogg", std::string("OggS") + std::string(200, '\x01')},
        {"Ogg without samples", test::EncodeOgg(1, MixRate, {})},
    };
    for (const BadImage& c : cases)
    {
        // The label picks the extension, and with it the decoder, so a new Ogg case must have
        // "Ogg" in its label with this capitalisation.
        const bool ogg = std::strstr(c.label, "Ogg") != nullptr;
        const std::string name = ogg ? "bad.ogg" : "bad.wav";
        WriteSound(name, c.bytes);
        EXPECT_EQ(Load(name.c_str()), nullptr) << c.label;
        // The next case reuses the file name, so a sound left behind here would be shared instead
        // of the new image being read.
        EXPECT_EQ(Sounds().GetCount(), 0u) << c.label;
    }
}

TEST(MemoryStreamTest, SeeksStayWithinTheImageAndReadsStopAtItsEnd)
{
    const uint8_t image[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    struct SeekCase
    {
        uint32_t start;
        int64_t offset;
        int whence;
        uint32_t expected;
    };
    // Whence follows stdio: 0 from the start, 1 from the current position, 2 from the end. Targets
    // are clamped to 0 and 10, so 5 - 20 gives 0, and the 64-bit extremes must clamp too instead
    // of wrapping round. An unknown whence, 7, leaves the position at 5.
    const SeekCase cases[] = {
        {5, 0, 2, 10},  {5, 3, 0, 3},   {5, 2, 1, 7},  {5, -20, 1, 0},
        {5, 20, 0, 10}, {5, -3, 2, 7},  {5, 1, 7, 5},  {5, INT64_MIN, 1, 0},
        {5, INT64_MAX, 2, 10},
    };
    for (const SeekCase& c : cases)
    {
        MemoryStream stream(image, sizeof(image));
        MemoryStream::Seek(&stream, c.start, 0);
        // The seek reports success even when it clamps or ignores the request, so only Tell shows
        // where it ended.
        EXPECT_EQ(MemoryStream::Seek(&stream, c.offset, c.whence), 0);
        EXPECT_EQ(MemoryStream::Tell(&stream), static_cast<long>(c.expected))
            << c.start << " " << c.offset << " " << c.whence;
    }

    MemoryStream stream(image, sizeof(image));
    uint8_t out[16] = {};
    // The result counts bytes, not items as fread does: two items of 4 give 8. The next read then
    // finds only the bytes 8 and 9.
    EXPECT_EQ(MemoryStream::Read(out, 4, 2, &stream), 8u);
    EXPECT_EQ(out[7], 7);
    EXPECT_EQ(MemoryStream::Read(out, 1, 16, &stream), 2u) << "only the bytes left";
    EXPECT_EQ(out[1], 9);
    MemoryStream::Seek(&stream, 0, 2);
    EXPECT_EQ(MemoryStream::Read(out, 1, 1, &stream), 0u) << "a read at the end";
    MemoryStream::Seek(&stream, 0, 0);
    // The 16-byte buffer is enough for this huge request because no more than the image's 10 bytes
    // are copied.
    EXPECT_EQ(MemoryStream::Read(out, SIZE_MAX, 2, &stream), 10u) << "an overflowing request reads what is left";
}

} // namespace
} // namespace velmar
