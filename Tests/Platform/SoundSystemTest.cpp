// Tests of the sound system through the loopback device: instance ids and
// the playing list, voices, volumes and the master volume as rendered gain,
// rates as rendered pitch, looping, stopping, the per-frame update, the
// instance limit, shutdown and the device's start-up failure.
#include "Platform/PCSoundSystem.h"

#include "Platform/PCSound.h"
#include "Platform/SoundContainer.h"
#include "SoundTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

using test::Frequency;
using test::MixRate;
using test::Peak;
using test::Rms;
using test::Sine;

// Drives the sound system with generated tones and checks both its bookkeeping and the sound it
// renders. Play takes a free voice and a reference on the sound and returns an id, or 0 when it
// refuses. Render moves the device forward and returns the interleaved mix, but it ends no
// instance: the next Update drops the finished ones and gives back their voices and references.
// Many tests depend on that order of Play, Render and Update. The last test leaves the fixture
// aside and starts a system of its own in child processes.
constexpr double Amplitude = 0.5;
constexpr double SineHz = 441.0; // 50 frames a period at the mix rate
constexpr double SineRms = Amplitude / M_SQRT2;
// One mixing step of OpenAL Soft, over which it fades a changed gain in.
constexpr int Settle = 2048;

class SoundSystemTest : public test::SoundTest
{
protected:
    // A mono sine at the mix rate lasting frames frames, loaded as name.
    PCSound* Tone(const char* name, int frames, int voices = 4, uint32_t rate = MixRate)
    {
        // The file gets the .wav extension but is loaded by its bare name, so the container knows
        // the sound as name alone.
        WriteSound(std::string(name) + ".wav",
                   test::MakeWav(1, 16, rate, Sine(1, rate, SineHz, frames, Amplitude)));
        PCSound* sound = Load(name, voices);
        // A fatal assertion cannot be used in a function that returns a value, so a failed load
        // still returns null and callers check the pointer themselves.
        EXPECT_NE(sound, nullptr) << name;
        return sound;
    }

    // Keeps the order of the playing list, so comparing the result checks the order as well as the
    // members.
    std::vector<uint32_t> PlayingIds() const
    {
        std::vector<uint32_t> ids;
        for (const PlayingSound& record : system->GetPlaying())
            ids.push_back(record.id);
        return ids;
    }
};

struct VolumeCase
{
    float volume;
    float master;
    // This is 10000 * (volume * master - 1): 0.5 * 0.5 = 0.25 gives -7500, and a product of 0
    // gives -10000.
    int32_t hundredthsOfDecibel;
};

void PrintTo(const VolumeCase& c, std::ostream* out)
{
    *out << "volume " << c.volume << " master " << c.master;
}

class VolumeTest : public SoundSystemTest, public ::testing::WithParamInterface<VolumeCase>
{
};

TEST_P(VolumeTest, VolumeTimesMasterSetsTheGainLinearlyInDecibels)
{
    const VolumeCase& c = GetParam();
    PCSound* sound = Tone("tone", 22050);
    ASSERT_NE(sound, nullptr);
    // The master volume is set before the start, so the level is already right at the first frame
    // and no fade has to be waited out.
    system->SetMasterVolume(c.master);
    ASSERT_NE(system->Play(sound, c.volume, 1.0f, false), 0u);
    EXPECT_EQ(sound->GetVoiceVolume(0), c.hundredthsOfDecibel);

    const std::vector<float> mix = Render(2000);
    // Hundredths of a decibel become an amplitude factor: -1000 is -10 dB, or 10^-0.5, about
    // 0.316. The bottom value, -10000, has to be true silence and not the 0.00001 the formula
    // would give.
    const double gain = c.hundredthsOfDecibel <= -10000 ? 0.0 : std::pow(10.0, c.hundredthsOfDecibel / 2000.0);
    // The relative part of the tolerance shrinks to 0 for a silent case, and the added 1e-7 keeps
    // the comparison usable there.
    for (int channel : {0, 1})
        EXPECT_NEAR(Rms(mix, channel, 500, 1500), SineRms * gain, SineRms * gain * 0.005 + 1e-7)
            << "volume " << c.volume << ", master " << c.master << ", channel " << channel;
}

INSTANTIATE_TEST_SUITE_P(Levels, VolumeTest,
                         ::testing::Values(VolumeCase{1.0f, 1.0f, 0}, VolumeCase{0.9f, 1.0f, -1000},
                                           VolumeCase{0.75f, 1.0f, -2500}, VolumeCase{1.0f, 0.8f, -2000},
                                           VolumeCase{0.5f, 0.5f, -7500}, VolumeCase{0.0f, 1.0f, -10000},
                                           VolumeCase{1.0f, 0.0f, -10000}));

TEST_F(SoundSystemTest, MasterVolumeScalesEveryInstanceAndKeepsTheirOwnVolumes)
{
    PCSound* a = Tone("a", 44100);
    PCSound* b = Tone("b", 44100);
    ASSERT_TRUE(a != nullptr && b != nullptr);
    const uint32_t first = system->Play(a, 1.0f, 1.0f, true);
    const uint32_t second = system->Play(b, 0.9f, 1.0f, true);
    const double bothFull = Rms(Render(2000), 0, 500, 1500);
    // Both tones start before anything is rendered and share one frequency, so they are in phase
    // and their amplitudes add: 1 + 0.316 times the single level, about 0.465.
    EXPECT_NEAR(bothFull, SineRms * (1.0 + std::pow(10.0, -0.5)), 0.002);

    // OpenAL fades a changed gain in over one mixing step (up to 2048
    // frames), so each change is given one step before it is measured.
    system->SetMasterVolume(0.0f);
    // The master volume reaches the voices at once, while the volume stored for each instance
    // stays as it was set. That stored value is what lets the levels return later.
    EXPECT_EQ(a->GetVoiceVolume(0), -10000);
    EXPECT_EQ(b->GetVoiceVolume(0), -10000);
    EXPECT_FLOAT_EQ(system->GetVolume(first), 1.0f);
    EXPECT_FLOAT_EQ(system->GetVolume(second), 0.9f);
    Render(Settle);
    EXPECT_EQ(Peak(Render(2000), 0, 2000), 0.0);

    system->SetMasterVolume(1.0f);
    EXPECT_EQ(b->GetVoiceVolume(0), -1000);
    Render(Settle);
    EXPECT_NEAR(Rms(Render(2000), 0, 500, 1500), bothFull, 0.002) << "the own volumes come back";

    // Volumes outside 0 to 1 are clamped, for the master, for a running instance and at a start
    // alike.
    system->SetMasterVolume(2.0f);
    EXPECT_FLOAT_EQ(system->GetMasterVolume(), 1.0f);
    system->SetVolume(first, 1.5f);
    EXPECT_FLOAT_EQ(system->GetVolume(first), 1.0f);
    system->SetVolume(first, 0.5f);
    EXPECT_EQ(a->GetVoiceVolume(0), -5000);
    // The looping first instance still holds voice 0, so this start takes voice 1.
    const uint32_t third = system->Play(a, -0.2f, 1.0f, false);
    EXPECT_FLOAT_EQ(system->GetVolume(third), 0.0f);
    EXPECT_EQ(a->GetVoiceVolume(1), -10000);
}

TEST_F(SoundSystemTest, TheRateFactorSetsThePitchAndAnUnacceptableFrequencyKeepsThePrevious)
{
    // With a single voice each case plays on voice 0, which carries its last frequency over from
    // the case before.
    PCSound* sound = Tone("tone", 44100, 1);
    ASSERT_NE(sound, nullptr);
    struct RateCase
    {
        float rate;
        uint32_t frequency;
        double heard;
    };
    // The order of the rows matters. The frequency is 22050 times the rate, so 1.5 gives 33075. A
    // rate of 0 selects the sound's own 22050, which differs from the 11025 before it. The refused
    // rates, 100, -1 and 0.001, come after a 44100 row, so keeping the previous frequency can be
    // told from falling back to the sound's own.
    const RateCase cases[] = {
        {1.0f, 22050, 441.0},  {2.0f, 44100, 882.0},   {0.5f, 11025, 220.5},
        {0.0f, 22050, 441.0},  {2.0f, 44100, 882.0},   {100.0f, 44100, 882.0},
        {-1.0f, 44100, 882.0}, {0.001f, 44100, 882.0}, {1.5f, 33075, 661.5},
    };
    for (const RateCase& c : cases)
    {
        const uint32_t id = system->Play(sound, 1.0f, c.rate, false);
        ASSERT_NE(id, 0u) << c.rate;
        EXPECT_EQ(sound->GetVoiceFrequency(0), c.frequency) << c.rate;
        const std::vector<float> mix = Render(4000);
        EXPECT_NEAR(Frequency(mix, 1000, 3000), c.heard, 6.0) << c.rate;
        // Frees the only voice; otherwise the next case's start would be refused.
        system->Stop(id);
    }
}

TEST_F(SoundSystemTest, ASoundAtTwiceTheMixRatePlaysAtItsOwnRate)
{
    PCSound* sound = Tone("fast", 88200, 1, 44100);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetSampleRate(), 44100u);
    ASSERT_NE(system->Play(sound, 1.0f, 1.0f, false), 0u);
    const std::vector<float> mix = Render(12000);
    // If the samples were played one for each mix frame, the tone would be heard at half its
    // pitch, 220.5 Hz.
    EXPECT_NEAR(Frequency(mix, 1000, 11000), SineHz, 3.0);
    EXPECT_NEAR(Rms(mix, 0, 1000, 11000), SineRms, SineRms * 0.02);
}

TEST_F(SoundSystemTest, ALoopingSoundRepeatsUntilStoppedAndStopSilencesIt)
{
    // 2205 frames is not a whole number of periods of a 300 Hz tone, so the
    // mix repeats only because the sound does.
    WriteSound("loop.wav", test::MakeWav(1, 16, MixRate, Sine(1, MixRate, 300.0, 2205, Amplitude)));
    PCSound* sound = Load("loop");
    ASSERT_NE(sound, nullptr);
    const uint32_t looping = system->Play(sound, 1.0f, 1.0f, true);
    const uint32_t once = system->Play(sound, 1.0f, 1.0f, false);
    // Muting the one-shot leaves the looping instance alone in the mix while both run.
    system->SetVolume(once, 0.0f);
    ASSERT_NE(looping, 0u);
    const std::vector<float> mix = Render(5 * 2205);
    // Every 97th frame of the first pass is compared with the same frame of the four later passes.
    // The factor 2 steps over the interleaved channels and picks channel 0.
    for (int i = 100; i < 2205; i += 97)
        for (int repeat = 1; repeat < 5; ++repeat)
            EXPECT_NEAR(mix[static_cast<size_t>(2 * (i + repeat * 2205))], mix[static_cast<size_t>(2 * i)], 1e-4)
                << "frame " << i << ", repeat " << repeat;
    // A silent mix would also pass the comparison above, so the last pass must still be near full
    // level.
    EXPECT_GT(Rms(mix, 0, 4 * 2205, 5 * 2205), SineRms * 0.9);

    system->Update();
    EXPECT_TRUE(system->IsPlaying(looping));
    EXPECT_FALSE(system->IsPlaying(once)) << "the one-shot ended and the update dropped it";

    system->Stop(looping);
    EXPECT_FALSE(system->IsPlaying(looping));
    // The first 64 frames after the stop are left out, so silence is required from frame 64 on.
    EXPECT_EQ(Peak(Render(2205), 64, 2205), 0.0) << "stopped: silence";
    EXPECT_EQ(sound->GetReferenceCount(), 1) << "every instance gave its reference back";
    EXPECT_FALSE(sound->IsVoiceInUse(0));
}

TEST_F(SoundSystemTest, AFinishedSoundCountsAsPlayingUntilTheUpdateDropsIt)
{
    PCSound* sound = Tone("tick", 1000);
    ASSERT_NE(sound, nullptr);
    const uint32_t id = system->Play(sound, 1.0f, 1.0f, false);
    EXPECT_EQ(id, 1u);
    // One reference belongs to the load and one to the playing record.
    EXPECT_EQ(sound->GetReferenceCount(), 2);
    Render(2000);
    EXPECT_TRUE(system->IsPlaying(id)) << "the device is not asked between updates";
    EXPECT_TRUE(sound->IsVoiceInUse(0));

    system->Update();
    EXPECT_FALSE(system->IsPlaying(id));
    EXPECT_TRUE(system->GetPlaying().empty());
    EXPECT_EQ(sound->GetReferenceCount(), 1);
    EXPECT_FALSE(sound->IsVoiceInUse(0));
    // An id is unique only while the list is not empty: one kept from before may later name a
    // different instance.
    EXPECT_EQ(system->Play(sound, 1.0f, 1.0f, false), 1u) << "ids start again at 1 once the list has emptied";
}

TEST_F(SoundSystemTest, IdsRiseWhileInstancesOverlapAndTheSurvivorsKeepTheirOrder)
{
    PCSound* shortTone = Tone("short", 1000);
    PCSound* longTone = Tone("long", 22050);
    ASSERT_TRUE(shortTone != nullptr && longTone != nullptr);
    EXPECT_EQ(system->Play(shortTone, 1.0f, 1.0f, false), 1u);
    EXPECT_EQ(system->Play(longTone, 1.0f, 1.0f, false), 2u);
    EXPECT_EQ(system->Play(longTone, 1.0f, 1.0f, false), 3u);
    // 2000 frames outlast the short tone but not the long ones, so the update drops id 1 alone.
    // The next start gets 4, because the list never emptied.
    Render(2000);
    system->Update();
    EXPECT_EQ(PlayingIds(), (std::vector<uint32_t>{2, 3}));
    EXPECT_TRUE(system->IsPlaying(2));
    EXPECT_EQ(system->Play(shortTone, 1.0f, 1.0f, false), 4u);

    system->Stop(3);
    EXPECT_EQ(PlayingIds(), (std::vector<uint32_t>{2, 4}));
    // Id 3 is already gone, and 0 is what a refused start returns, so neither names an instance.
    system->Stop(3);
    system->Stop(0);
    system->SetVolume(99, 1.0f);
    EXPECT_FALSE(system->IsPlaying(99));
    EXPECT_FLOAT_EQ(system->GetVolume(99), 0.0f);
    EXPECT_EQ(PlayingIds(), (std::vector<uint32_t>{2, 4})) << "unknown ids change nothing";
    EXPECT_EQ(system->Play(nullptr, 1.0f, 1.0f, false), 0u);
}

TEST_F(SoundSystemTest, EveryVoiceBusyRefusesAStartUntilAnUpdateFreesOne)
{
    PCSound* sound = Tone("tone", 1000, 4);
    ASSERT_NE(sound, nullptr);
    for (uint32_t expected = 1; expected <= 4; ++expected)
        EXPECT_EQ(system->Play(sound, 1.0f, 1.0f, false), expected);
    // Four tones in phase give four times the single level, with peaks of 2.0. A mix clipped at
    // 1.0 could not reach the 3.5 asked for. The render stops at 900 of 1000 frames, so all four
    // still sound.
    EXPECT_EQ(Rms(Render(900), 0, 100, 900) > 3.5 * SineRms, true) << "four voices sound together";
    EXPECT_EQ(system->Play(sound, 1.0f, 1.0f, false), 0u);
    Render(200);
    EXPECT_EQ(system->Play(sound, 1.0f, 1.0f, false), 0u) << "finished, but not yet dropped";
    system->Update();
    EXPECT_EQ(system->Play(sound, 1.0f, 1.0f, false), 1u);
}

TEST_F(SoundSystemTest, TheSixtyFifthInstanceIsRefusedAndChangesNothing)
{
    // 100 voices are more than the instance limit, so the refusal below cannot come from a lack of
    // voices.
    PCSound* sound = Tone("tone", 22050, 100);
    ASSERT_NE(sound, nullptr);
    for (uint32_t expected = 1; expected <= 64; ++expected)
        ASSERT_EQ(system->Play(sound, 0.01f, 1.0f, true), expected);
    EXPECT_EQ(system->Play(sound, 1.0f, 1.0f, true), 0u);
    EXPECT_EQ(system->GetPlaying().size(), 64u);
    // These are 64 playing instances and the load's own reference; the refused start added none.
    EXPECT_EQ(sound->GetReferenceCount(), 65);
    EXPECT_FALSE(sound->IsVoiceInUse(64)) << "no voice was taken";
    Render(1000);
    // Looping instances never end by themselves, so an instance dropped here would be one that the
    // device was not playing.
    system->Update();
    EXPECT_EQ(system->GetPlaying().size(), 64u) << "all 64 sources play";
    system->StopAll();
    EXPECT_TRUE(system->GetPlaying().empty());
    EXPECT_EQ(sound->GetReferenceCount(), 1);
    EXPECT_EQ(system->Play(sound, 1.0f, 1.0f, false), 1u);
}

TEST_F(SoundSystemTest, ReleasingASoundGroupWhilePlayingKeepsItUntilItsInstancesEnd)
{
    // The group is set around the load so that the sound belongs to World1.
    Sounds().SetGroup("World1");
    PCSound* sound = Tone("tone", 1000);
    Sounds().SetGroup("");
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(system->Play(sound, 1.0f, 1.0f, false), 0u);
    Sounds().ReleaseGroup("World1");
    ASSERT_TRUE(Sounds().Exists("tone")) << "the playing record still holds it";
    Render(1500);
    system->Update();
    // The update drops the last reference, which deletes the sound, so the pointer must not be
    // used from here on.
    EXPECT_FALSE(Sounds().Exists("tone"));
}

TEST_F(SoundSystemTest, DeletingTheSystemStopsEverythingAndDeletesEverySound)
{
    PCSound* sound = Tone("tone", 22050);
    ASSERT_NE(sound, nullptr);
    // Looping keeps the instance active when the system is deleted.
    system->Play(sound, 1.0f, 1.0f, true);
    EXPECT_EQ(SoundSystem::GetInstance(), system.get());
    EXPECT_EQ(SoundContainer::GetInstance(), &system->GetContainer());
    system.reset();
    EXPECT_EQ(SoundSystem::GetInstance(), nullptr);
    EXPECT_EQ(SoundContainer::GetInstance(), nullptr);
}

TEST(PCSoundSystemDeviceTest, TheDefaultDeviceOpensAndAMissingOneFailsStartUpWithItsLogLine)
{
    // This style runs the test program afresh for each death test instead of carrying on from a
    // fork of the current process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // OpenAL Soft reads its driver list once per process, so each case runs
    // in a fresh process of its own.
    auto start = [](const char* drivers) {
        test::FileTestFolder folder;
        // This has to be set before Initialise opens the device.
        setenv("ALSOFT_DRIVERS", drivers, 1);
        PCFileManager files;
        bool opened = false;
        std::string text;
        {
            // The inner scope matters because std::exit does not destroy local objects: the system
            // is shut down and then the log closed before the process ends. The log is read while
            // the system still exists, so the text holds nothing from shutdown.
            LogFile log("Run.log");
            PCSoundSystem sound(64);
            opened = sound.Initialise();
            text = test::ReadTextFile("Run.log");
        }
        const bool logged = text.find("Error: DirectSoundCreate8() failed (err = DSERR_NODRIVER)\r\n") !=
                            std::string::npos;
        // Each outcome has its own exit code: 0 opened cleanly, 3 opened but logged the error, 1
        // failed and logged it, 2 failed without the line. A wrong mixture therefore cannot pass
        // for either expected result.
        std::exit(opened ? (logged ? 3 : 0) : (logged ? 1 : 2));
    };
    EXPECT_EXIT(start("null"), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(start("nosuchdriver"), ::testing::ExitedWithCode(1), "");
}

} // namespace
} // namespace velmar
