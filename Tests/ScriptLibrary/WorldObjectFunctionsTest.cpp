// The sound, vertex animation and definition families on their real
// parts: channels and volumes heard through OpenAL Soft's loopback mix, a
// sound family script run frame by frame, vertex animations started and
// stopped on a loaded model's vertex buffer by identifier, and definitions
// found by name.
#include "WorldNativesFixture.h"

#include "Graphics/Model.h"
#include "Graphics/TestModelFile.h"
#include "Graphics/VertexAnimationFile.h"
#include "Graphics/VertexBuffer.h"
#include "Platform/Sound.h"
#include "Platform/SoundTestFixture.h"
#include "World/EntityDefinition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

// Calls the natives with script variables and checks both the value a script would get and the
// state of the object behind it. Loading natives return integer handles, which Object turns back
// into pointers, and HaltOf gives the message of a call that stops the script. Sound is measured,
// not listened to: tests write a short wave file, start it through PlaySound and read the loudest
// sample of the mix. A loopback device plays only as far as it is rendered, so each Peak call also
// moves the playing channels forward, and the number of frames asked for decides whether a beep is
// still running at the next step.
class WorldObjectFunctions : public test::WorldNativesFixture
{
protected:
    // Half a second of a sine at half amplitude, mono 16-bit.
    static void WriteBeep(const std::string& name)
    {
        // The wave is MixRate / 2 = 11025 frames long. At 441 Hz one period takes 22050 / 441 = 50
        // frames, so even a short stretch of the mix contains full peaks and a measured peak
        // equals the amplitude.
        test::WriteTextFile("Sounds/" + name + ".wav",
                            test::MakeWav(1, 16, MixRate, test::Sine(1, MixRate, 441.0, MixRate / 2, 0.5)));
    }

    // Renders the given number of frames and returns the largest absolute sample. The frames are
    // used up: two calls in a row measure successive stretches of the sound, not the same one.
    float Peak(int frames)
    {
        // The mix is stereo, so it needs two floats for each frame.
        std::vector<float> mix(static_cast<size_t>(2 * frames));
        EXPECT_TRUE(sounds->RenderLoopback(mix.data(), frames));
        float peak = 0.0f;
        for (float sample : mix)
        {
            peak = std::max(peak, std::fabs(sample));
        }
        return peak;
    }

    // The counterpart of IntResult for natives that return a real number.
    float FloatResult(const char* native, std::initializer_list<Variable*> arguments)
    {
        return Result(native, arguments).GetFloat();
    }
};

// The order of steps matters here. The Peak calls render 2000 + 200 + 2000 + 200 + 2000 = 6400 of
// the beep's 11025 frames, so the first channel is still busy when the later PlaySound calls look
// for a voice. Rendering much more would let it end and change the channel numbers expected below.
TEST_F(WorldObjectFunctions, ChannelsPlayAtTheirVolumeTimesTheMasterVolume)
{
    WriteBeep("beep");
    // The second argument gives the sound two voices, which is why a third simultaneous PlaySound
    // returns 0.
    const int32_t beep = IntResult("LoadSound", {&TextValue("beep"), &IntValue(2)});
    ASSERT_NE(beep, 0);
    Sound* sound = Object<Sound>(beep, ResourceType::Sound);
    EXPECT_EQ(IntResult("GetSound", {&TextValue("beep")}), beep);
    EXPECT_EQ(sound->GetReferenceCount(), 1) << "GetSound leaves the count as it was";

    EXPECT_FLOAT_EQ(FloatResult("GetSoundSystemVolume", {}), 100.0f);
    // A volume of 150 is limited to 100, as the next reading shows, so the peak stays at the
    // beep's own amplitude of 0.5.
    const int32_t first = IntResult("PlaySound", {&IntValue(beep), &FloatValue(150), &FloatValue(1), &IntValue(0)});
    EXPECT_EQ(first, 1);
    EXPECT_FLOAT_EQ(FloatResult("GetSoundChannelVolume", {&IntValue(first)}), 100.0f);
    EXPECT_NEAR(Peak(2000), 0.5f, 0.02f);
    // The sound system turns volume into attenuation as the design's
    // buffers did, 100 dB over the range: 0.9 of full is -10 dB.
    CallNative("SetSoundSystemVolume", {&FloatValue(90)});
    EXPECT_FLOAT_EQ(FloatResult("GetSoundSystemVolume", {}), 90.0f);
    Peak(200); // the gain change settles
    // -10 dB is a factor of 10^(-10/20), about 0.316, so the peak falls from 0.5 to about 0.158.
    EXPECT_NEAR(Peak(2000), 0.5f * std::pow(10.0f, -0.5f), 0.01f);
    // The master volume goes back to full first, so that the channel's own 90 is the only
    // attenuation. With both at 90 the mix would be 20 dB down, at about 0.05.
    CallNative("SetSoundSystemVolume", {&FloatValue(100)});
    CallNative("SetSoundChannelVolume", {&IntValue(first), &FloatValue(90)});
    EXPECT_FLOAT_EQ(FloatResult("GetSoundChannelVolume", {&IntValue(first)}), 90.0f);
    Peak(200);
    EXPECT_NEAR(Peak(2000), 0.5f * std::pow(10.0f, -0.5f), 0.01f);

    EXPECT_EQ(IntResult("PlaySound", {&IntValue(beep), &FloatValue(100), &FloatValue(1), &IntValue(1)}), 2);
    EXPECT_EQ(IntResult("PlaySound", {&IntValue(beep), &FloatValue(100), &FloatValue(1), &IntValue(0)}), 0)
        << "both voices are busy";
    // Stopping one channel leaves the other voice of the same sound playing, and the stopped
    // channel then reads a volume of 0.
    CallNative("StopSoundChannel", {&IntValue(first)});
    EXPECT_EQ(IntResult("IsSoundChannelPlaying", {&IntValue(first)}), 0);
    EXPECT_EQ(IntResult("IsSoundChannelPlaying", {&IntValue(2)}), 1);
    EXPECT_FLOAT_EQ(FloatResult("GetSoundChannelVolume", {&IntValue(first)}), 0.0f);
    // 0 is what PlaySound returned when no voice was free, so a script may hand it on as a channel
    // number.
    CallNative("StopSoundChannel", {&IntValue(0)});
    CallNative("SetSoundChannelVolume", {&IntValue(-4), &FloatValue(10)});
    EXPECT_EQ(HaltOf("PlaySound", {&IntValue(0), &FloatValue(1), &FloatValue(1), &IntValue(0)}), "Invalid resource ID");
}

TEST_F(WorldObjectFunctions, GetSoundOfASoundNotLoadedKeepsItAndGroupsReleaseTheirSounds)
{
    WriteBeep("ping");
    WriteBeep("pong");
    // ping has not been loaded before, so GetSound loads it itself and the script system's sound
    // list then holds one entry.
    const int32_t ping = IntResult("GetSound", {&TextValue("ping")});
    ASSERT_NE(Object<Sound>(ping, ResourceType::Sound), nullptr) << "the handle names the sound";
    EXPECT_EQ(system->GetResources(ZelScriptResourceList::Sounds).size(), 1u);
    // The path leads back to the folder the file was written to, yet the result is 0 and no
    // handle.
    EXPECT_EQ(IntResult("LoadSound", {&TextValue("../Sounds/ping"), &IntValue(1)}), 0);

    // pong is loaded while Level is the current group, which makes it part of what
    // ReleaseSoundResources gives back.
    CallNative("SetSoundResources", {&TextValue("Level")});
    const int32_t pong = IntResult("LoadSound", {&TextValue("pong"), &IntValue(1)});
    CallNative("SetSoundResources", {&TextValue("")});
    Object<Sound>(pong, ResourceType::Sound)->SetReferenceCount(1); // as if the world list had given it back
    // With the count set to 1 the group's release is the last one, so the sound is deleted and its
    // handle finds nothing.
    CallNative("ReleaseSoundResources", {&TextValue("Level")});
    EXPECT_EQ(Object<Sound>(pong, ResourceType::Sound), nullptr);
}

// Loads the beep with a single voice, so the second PlaySound can get channel 1 only after the
// first playback has freed it. Wait hands control back until the next frame, which makes the
// counter the number of frames the channel was seen playing. The test reads the three printed
// rows.
const char* const SoundScript = R"(
function SoundRows()
{
	string name := "beep"
	string row
	string number := " %d"
	integer sound
	integer channel
	integer frames := 0
	sound := LoadSound(name, 1)
	channel := PlaySound(sound, 100, 2, 0)
	row := "channel"
	AppendStringFormatted(row, channel, number)
	Print(row)
	while IsSoundChannelPlaying(channel)
	{
		frames := frames + 1
		Wait()
	}
	row := "ended after"
	AppendStringFormatted(row, frames, number)
	Print(row)
	channel := PlaySound(sound, 100, 1, 0)
	row := "next channel"
	AppendStringFormatted(row, channel, number)
	Print(row)
}
)";

// At twice the rate the half-second beep ends in a quarter of a second: the
// frame's sound update drops it once the mix has played that much.
TEST_F(WorldObjectFunctions, ASoundScriptSeesItsChannelEndAndTheNextStartAtOneAgain)
{
    WriteBeep("beep");
    ASSERT_EQ(Load(SoundScript), "");
    // Integer division gives 22050 / 60 = 367 mix frames for each script frame. At double speed
    // the beep fills about 5512 mix frames, or roughly 15 script frames, and the limits of 14 and
    // 17 leave room for where the start and the last update fall.
    const int perFrame = MixRate / 60;
    const std::vector<std::string> lines = Run("SoundRows", [this, perFrame](int frame) {
        // Frame 0 renders nothing. After that the mix is advanced before Update, so that Update
        // can notice a voice that ran out in this very frame.
        if (frame > 0)
        {
            Peak(perFrame);
            sounds->Update();
        }
    });
    ASSERT_GE(lines.size(), 3u) << testing::PrintToString(lines);
    // The rows are counted from the end, so lines logged before the script's own do not matter.
    const size_t at = lines.size() - 3;
    EXPECT_EQ(lines[at], "channel 1");
    // The prefix has to be certain before the rest of the line is parsed, because std::stoi throws
    // on text that is not a number.
    ASSERT_EQ(lines[at + 1].rfind("ended after ", 0), 0u);
    const int ended = std::stoi(lines[at + 1].substr(std::string("ended after ").size()));
    EXPECT_GE(ended, 14);
    EXPECT_LE(ended, 17);
    EXPECT_EQ(lines[at + 2], "next channel 1");
    EXPECT_FALSE(halted);
}

TEST_F(WorldObjectFunctions, VertexAnimationsPlayOnAModelsBufferByIdentifier)
{
    test::WriteBinary("Models/quad.model", test::WriteModelImage(test::QuadModel()));
    const int32_t quad = IntResult("LoadModel", {&TextValue("quad")});
    Model* model = Object<Model>(quad, ResourceType::Model);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->GetVertexBuffer(), nullptr);
    const int32_t stride = model->GetVertexBuffer()->GetStride();

    // Layouts whose vertex size is the buffer's: position with normal and
    // texture coordinates, the model's own.
    auto write = [stride](const std::string& name, size_t vertices) {
        test::VertexAnimationFile file;
        // Position takes 12 bytes, a normal 12 and texture coordinates 8. A stride of 32 therefore
        // sets both flags, 24 only the normal, and 20 only the texture coordinates.
        file.normal = stride >= 24 ? 1 : 0;
        file.textureCoordinate = stride == 32 || stride == 20 ? 1 : 0;
        file.AddFrame(0.0f, std::vector<test::AnimatedVertex>(vertices));
        file.AddFrame(1.0f, std::vector<test::AnimatedVertex>(vertices));
        test::WriteTextFile(name + ".vertanim", file.Bytes());
    };
    write("wave", 4);
    write("ripple", 4);
    write("short", 3);
    // The animations loaded next belong to this level, and popping it at the end of the test
    // removes them together.
    animations.PushHeap();
    VertexAnimation* wave = animations.Load("wave", "wave.vertanim");
    VertexAnimation* ripple = animations.Load("ripple", "ripple.vertanim");
    animations.Load("short", "short.vertanim");

    const int32_t waveId = IntResult("GetVertexAnimation", {&TextValue("wave")});
    const int32_t rippleId = IntResult("GetVertexAnimation", {&TextValue("ripple")});
    EXPECT_GT(waveId, 0);
    EXPECT_NE(waveId, rippleId);
    CallNative("SetModelVertexAnimation", {&IntValue(quad), &IntValue(waveId)});
    ASSERT_NE(animations.FindInstance(model->GetVertexBuffer()), nullptr) << NewLog();
    EXPECT_EQ(animations.FindInstance(model->GetVertexBuffer())->animation, wave);
    // Starting a second animation on the same buffer replaces the first, so the instance count
    // stays at one.
    CallNative("SetModelVertexAnimation", {&IntValue(quad), &IntValue(rippleId)});
    EXPECT_EQ(animations.FindInstance(model->GetVertexBuffer())->animation, ripple);
    EXPECT_EQ(animations.GetInstanceCount(), 1u);
    CallNative("StopModelVertexAnimation", {&IntValue(quad)});
    EXPECT_EQ(animations.FindInstance(model->GetVertexBuffer()), nullptr);
    EXPECT_EQ(HaltOf("StopModelVertexAnimation", {&IntValue(quad)}), "") << "nothing plays: nothing happens";

    // The short animation has the right vertex layout but three vertices against the quad's four,
    // so the vertex count alone makes it incompatible.
    const int32_t shortId = IntResult("GetVertexAnimation", {&TextValue("short")});
    EXPECT_EQ(HaltOf("SetModelVertexAnimation", {&IntValue(quad), &IntValue(shortId)}),
              "Vertex buffer is incompatible with animation");
    EXPECT_EQ(HaltOf("GetVertexAnimation", {&TextValue("none")}), "Unable to find object");
    // An unknown animation identifier and a bad model handle halt with different messages, so each
    // argument is made wrong on its own.
    EXPECT_EQ(HaltOf("SetModelVertexAnimation", {&IntValue(quad), &IntValue(0)}), "Unable to find object");
    EXPECT_EQ(HaltOf("SetModelVertexAnimation", {&IntValue(0), &IntValue(waveId)}), "Invalid resource ID");
    EXPECT_EQ(HaltOf("StopModelVertexAnimation", {&IntValue(waveId + 1000)}), "Invalid resource ID");

    // A world's release pops its level: the identifiers it handed out find
    // nothing, even once another animation is loaded.
    animations.PopHeap();
    animations.PushHeap();
    animations.Load("wave", "wave.vertanim");
    // The name wave is loaded again, but the old identifier must not reach the new animation.
    EXPECT_EQ(HaltOf("SetModelVertexAnimation", {&IntValue(quad), &IntValue(waveId)}), "Unable to find object");
}

// The handle a script receives is the definition's own, and a missing name halts the script
// instead of returning 0.
TEST_F(WorldObjectFunctions, GetDefinitionGivesTheHandleOrHaltsNamingTheName)
{
    const EntityDefinition* barrel = definitions.Create("Barrel", "");
    ASSERT_NE(barrel, nullptr);
    EXPECT_EQ(IntResult("GetDefinition", {&TextValue("Barrel")}), barrel->GetHandle());
    EXPECT_EQ(HaltOf("GetDefinition", {&TextValue("Crate")}), "The definition Crate does not exist");
}

} // namespace
} // namespace velmar
