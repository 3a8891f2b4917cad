// Tests of the video textures on the recording device: the texture a video
// gets (size, pool), the frames converted into it, the play states with the
// end of the stream, the failures of a load, the video in a material's
// first stage, a device reset, and the sound on OpenAL's loopback device.
// The videos are small AVI files that each test writes itself.
#include "Graphics/VideoManager.h"

#include "Foundation/NamedHeapObjectManagerException.h"
#include "Graphics/CTextureRenderer.h"
#include "Graphics/D3DRenderStateManager.h"
#include "Graphics/DirectShowTextureException.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/RenderTarget.h"
#include "Graphics/RenderTargetContainer.h"
#include "Graphics/StaticMaterial.h"
#include "Graphics/Texture.h"
#include "Graphics/TextureContainer.h"
#include "Graphics/Video.h"
#include "GraphicsTestFixture.h"
#include "Platform/PCSoundSystem.h"
#include "TestVideoFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace velmar
{
namespace
{

using directshow_hack::CTextureRenderer;
using directshow_hack::DirectShowTextureException;
using test::TestVideo;
using test::VideoColour;

constexpr VideoColour Red{255, 0, 0};
constexpr VideoColour Green{0, 255, 0};
constexpr VideoColour Blue{0, 0, 255};

// The longest a test waits for something the decoding thread does.
constexpr double Patience = 5.0;

// Every pixel of every frame gets the same colour, so reading one texel tells which frame is
// shown. The lambda holds its own copy of the colour, because it is called after this function has
// returned.
TestVideo Plain(int width, int height, VideoColour colour, int frames = 1, int rate = 25)
{
    TestVideo video;
    video.width = width;
    video.height = height;
    video.frameCount = frames;
    video.framesPerSecond = rate;
    video.colour = [colour](int, int, int) { return colour; };
    return video;
}

class VideoTest : public test::GraphicsTest
{
protected:
    ~VideoTest() override
    {
        // The videos go while the device they drew into still exists.
        videos.ReleaseAll();
    }

    // The capabilities have to be in place before the device starts, since the videos loaded later
    // take their texture size and pool from them. Textures are dynamic unless a test says
    // otherwise, which puts them in the default pool.
    bool Start(bool powerOfTwo, bool dynamicTextures = true)
    {
        DeviceCaps caps;
        caps.maxSimultaneousTextures = 8;
        caps.maxTextureBlendStages = 8;
        caps.maxPrimitiveCount = 0xFFFFF;
        caps.maxVertexIndex = 0xFFFFF;
        caps.maxTextureWidth = 4096;
        caps.maxTextureHeight = 4096;
        caps.caps2 = dynamicTextures ? DeviceCaps2::DynamicTextures : 0;
        caps.textureCaps = powerOfTwo ? DeviceTextureCaps::Pow2 : 0;
        Device().SetCaps(caps);
        return StartDevice();
    }

    // The manager owns the video it returns, so tests do not delete it. A test that loads two
    // videos into one heap must give them different names, because a second "clip" is refused.
    Video* Make(const std::string& file, const TestVideo& video, const char* name = "clip")
    {
        EXPECT_TRUE(test::WriteTestVideo(file, video));
        return videos.Load(String(name), files.GetFullPath(file.c_str()));
    }

    // Updates the videos until the condition holds; false after Patience.
    bool UpdateUntil(const std::function<bool()>& condition)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(Patience);
        while (std::chrono::steady_clock::now() < until)
        {
            // The update comes before the condition, so the condition sees a frame that was handed
            // over in this same round.
            videos.Update(0.0f);
            if (condition())
            {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // The texel of the video texture as red, green, blue.
    VideoColour Texel(const Video* video, int x, int y)
    {
        LockedRect locked;
        if (Device().LockRect(video->GetTexture(), 0, locked, DeviceLock::ReadOnly) != DeviceResult::Ok)
        {
            ADD_FAILURE() << "the video texture cannot be locked";
            return {};
        }
        uint32_t texel = 0;
        // A texel is four bytes, read as one number with red in bits 16 to 23, green in 8 to 15
        // and blue in the lowest: 0x00FF8001 gives 255, 128, 1. Rows are stepped by the pitch,
        // which may be larger than the width times four.
        std::memcpy(&texel, static_cast<const uint8_t*>(locked.bits) + y * locked.pitch + x * 4, 4);
        Device().UnlockRect(video->GetTexture(), 0);
        return {static_cast<uint8_t>(texel >> 16), static_cast<uint8_t>(texel >> 8), static_cast<uint8_t>(texel)};
    }

    // The top left texel stands for the whole frame, which holds only for videos of one colour per
    // frame.
    bool Shows(const Video* video, VideoColour colour) { return Texel(video, 0, 0) == colour; }

    VideoManager videos;
};

// The first two numbers are the size of the file's picture, the flags go to Start as capabilities,
// and the last two are the texture size expected from them.
struct SizeCase
{
    int width;
    int height;
    bool powerOfTwo;
    bool dynamicTextures;
    int textureWidth;
    int textureHeight;
};

// GoogleTest finds this overload by the argument's type and prints it in the test's description,
// instead of the raw bytes of the struct.
void PrintTo(const SizeCase& c, std::ostream* out)
{
    *out << c.width << "x" << c.height << (c.powerOfTwo ? " pow2" : "") << (c.dynamicTextures ? " dynamic" : "");
}

class VideoTextureSizeTest : public VideoTest, public ::testing::WithParamInterface<SizeCase>
{
};

TEST_P(VideoTextureSizeTest, TheTextureFollowsThePowerOfTwoRuleAndLivesInThePoolOfTheDynamicCapability)
{
    const SizeCase& c = GetParam();
    ASSERT_TRUE(Start(c.powerOfTwo, c.dynamicTextures));
    Video* video = Make("Videos/size.avi", Plain(c.width, c.height, Green));
    // The video keeps reporting the size of the picture in the file, even where the texture is
    // larger.
    EXPECT_EQ(video->GetVideoWidth(), c.width);
    EXPECT_EQ(video->GetVideoHeight(), c.height);
    EXPECT_EQ(video->GetTextureWidth(), c.textureWidth);
    EXPECT_EQ(video->GetTextureHeight(), c.textureHeight);
    // Usage and pool change together: Direct3D 9 does not allow a dynamic texture in the managed
    // pool, so without the capability the usage is 0 and the pool is managed.
    const uint32_t usage = c.dynamicTextures ? DeviceUsage::Dynamic : 0u;
    const auto pool = static_cast<uint32_t>(c.dynamicTextures ? DevicePool::Default : DevicePool::Managed);
    // Counting calls with the whole argument list, one mip level included, proves both that the
    // texture has the right properties and that it was made just once.
    EXPECT_EQ(Calls().Count(DeviceOp::CreateTexture,
                            {static_cast<uint32_t>(c.textureWidth), static_cast<uint32_t>(c.textureHeight), 1u, usage,
                             static_cast<uint32_t>(DeviceFormat::X8R8G8B8), pool}),
              1u)
        << Calls().ToString();
}

// With the power of two rule each side is rounded up on its own: 320 to 512, 240 to 256, 5 to 8
// and 3 to 4. A side of 1 becomes 2, although 1 is itself a power of two. Without the rule 320 by
// 240 stays as it is.
INSTANTIATE_TEST_SUITE_P(Sizes, VideoTextureSizeTest,
                         ::testing::Values(SizeCase{320, 240, true, true, 512, 256},
                                           SizeCase{1, 1, true, true, 2, 2}, SizeCase{5, 3, true, false, 8, 4},
                                           SizeCase{320, 240, false, true, 320, 240}));

TEST_F(VideoTest, EveryPixelOfAFrameLandsInItsPlaceTopRowFirstWhicheverOrderTheFileStoresItsRows)
{
    // Width 5: rows of 16 bytes, four pixels converted in one step and the
    // fifth alone; every pixel differs, so a shear or a flip shows.
    ASSERT_TRUE(Start(false));
    for (bool bottomUp : {true, false})
    {
        SCOPED_TRACE(bottomUp ? "bottom-up" : "top-down");
        TestVideo file = Plain(5, 3, Red);
        file.bottomUp = bottomUp;
        // The values stay within a byte over the whole picture: the first pixel is 10, 5, 200 and
        // the last, at 4, 2, is 170, 145, 58.
        file.colour = [](int, int x, int y) {
            return VideoColour{static_cast<uint8_t>(40 * x + 10), static_cast<uint8_t>(70 * y + 5),
                               static_cast<uint8_t>(200 - 30 * x - 11 * y)};
        };
        const std::string path = bottomUp ? "Videos/bottomup.avi" : "Videos/topdown.avi";
        // The path doubles as the name, because the first video is still loaded when the second
        // one arrives.
        Video* video = Make(path, file, path.c_str());
        EXPECT_EQ(video->GetVideoHeight(), 3);
        videos.Play(video);
        // Black counts as "no frame yet"; the first pixel of the file has a blue of 200, so it
        // cannot be mistaken for that.
        ASSERT_TRUE(UpdateUntil([&] { return Texel(video, 0, 0) != VideoColour{0, 0, 0}; }));
        for (int y = 0; y < 3; ++y)
        {
            for (int x = 0; x < 5; ++x)
            {
                EXPECT_EQ(Texel(video, x, y), file.colour(0, x, y)) << x << "," << y;
            }
        }
    }
}

TEST(VideoTextureConversion, ASixteenBitTexelKeepsTheTopFiveBitsOfEachColourAndIsOpaque)
{
    const uint8_t pixels[] = {0xFF, 0x80, 0x07, 0x08, 0xF7, 0x10}; // blue, green, red
    uint16_t texels[2] = {};
    // Each colour is shifted right by three, not rounded: 0xF7 becomes 0x1E and 0x07 becomes 0.
    // The first texel is therefore 0x821F and the second 0x8BC1, with the top bit set for opaque.
    // The conversion is static, so the test needs no device.
    CTextureRenderer::ConvertRowA1R5G5B5(pixels, texels, 2);
    EXPECT_EQ(texels[0], 0x8000 | 0 << 10 | 0x10 << 5 | 0x1F);
    EXPECT_EQ(texels[1], 0x8000 | 0x02 << 10 | 0x1E << 5 | 0x01);
}

TEST_F(VideoTest, PlayingTwiceGoesOnPauseHoldsThePositionAndStopRewindsToTheFirstFrame)
{
    ASSERT_TRUE(Start(false));
    // Two frames a second: red for the first half second, then green.
    TestVideo file = Plain(4, 4, Red, 6, 2);
    file.colour = [](int frame, int, int) { return frame == 0 ? Red : Green; };
    Video* video = Make("Videos/states.avi", file);
    EXPECT_TRUE(video->IsStopped());

    videos.Play(video);
    // Green starts with the second frame, half a second in, so this wait also guarantees the
    // position of at least 0.5 that is checked after the pause.
    ASSERT_TRUE(UpdateUntil([&] { return Shows(video, Green); }));
    const double playing = video->GetPosition();
    videos.Play(video);
    EXPECT_EQ(video->GetState(), Video::Playing);
    EXPECT_GE(video->GetPosition(), playing) << "a second Play must not start again";

    videos.Pause(video);
    EXPECT_EQ(video->GetState(), Video::Paused);
    EXPECT_FALSE(videos.IsStopped(video));
    const double paused = video->GetPosition();
    // A clock still running behind the pause would move on by a tenth of a second here, so the
    // position is compared for exact equality.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    videos.Update(0.0f);
    EXPECT_EQ(video->GetPosition(), paused);
    EXPECT_GE(paused, 0.5);

    videos.Stop(video);
    EXPECT_TRUE(videos.IsStopped(video));
    EXPECT_EQ(video->GetPosition(), 0.0);
    videos.Play(video);
    // Only the first frame is red and the texture was green before, so red can appear only if
    // playing really began again at the start.
    EXPECT_TRUE(UpdateUntil([&] { return Shows(video, Red); })) << "played again from its first frame";
}

TEST_F(VideoTest, APlayingVideoReplacesTheMaterialsStagesUntilItsEndStopsAndRewindsIt)
{
    ASSERT_TRUE(Start(true));
    // Three frames at ten a second end after 0.3 seconds, well within the wait for the end of the
    // stream further down.
    Video* video = Make("Videos/short.avi", Plain(320, 240, Blue, 3, 10));
    auto* material = static_cast<StaticMaterial*>(
        MaterialContainer::GetInstance()->CreateMaterial(String("Screen"), String("")));
    Texture* own = TextureContainer::GetInstance()->CreateTexture(String("Own"), String(""));
    ASSERT_TRUE(own->CreateDynamic(4, 4, 22));
    material->AddTexture(own, 0);
    material->SetVideo(video);
    auto* states = static_cast<D3DRenderStateManager*>(RenderStateManager::GetInstance());

    states->SetMaterial(material);
    EXPECT_EQ(states->GetStage(0).texture, own) << "a stopped video leaves the material's own stages";

    videos.Play(video);
    // The material is set again because the stages are filled when it is set; playing alone does
    // not change what was bound before.
    states->SetMaterial(material);
    const RenderStateManager::StageRecord& stage = states->GetStage(0);
    // The stage takes the video's device texture directly, so its pointer to a Texture object must
    // be null, with no trace of the material's own.
    EXPECT_EQ(stage.deviceTexture, video->GetTexture());
    EXPECT_EQ(stage.texture, nullptr);
    // The picture fills only part of the 512 by 256 texture, so the matrix scales the coordinates
    // by 320 / 512 = 0.625 and 240 / 256 = 0.9375. Without it the unused border would show.
    EXPECT_FLOAT_EQ(stage.matrix.m[0], 0.625f);
    EXPECT_FLOAT_EQ(stage.matrix.m[5], 0.9375f);
    EXPECT_FLOAT_EQ(stage.matrix.m[10], 1.0f);
    EXPECT_FLOAT_EQ(stage.matrix.m[15], 1.0f);
    EXPECT_FLOAT_EQ(stage.matrix.m[1] + stage.matrix.m[4] + stage.matrix.m[12] + stage.matrix.m[13], 0.0f);
    EXPECT_EQ(std::vector<int>({stage.addressU, stage.addressV, stage.addressW}), std::vector<int>({1, 1, 1}));
    EXPECT_EQ(std::vector<int>({stage.magFilter, stage.minFilter, stage.mipFilter}), std::vector<int>({2, 2, 2}));
    EXPECT_EQ(stage.borderColour, 0u);

    ASSERT_TRUE(UpdateUntil([&] { return video->IsStopped(); })) << "the end of the stream stops the video";
    EXPECT_EQ(video->GetPosition(), 0.0);
    states->SetMaterial(material);
    EXPECT_EQ(states->GetStage(0).texture, own);
    // The device texture has to be cleared as well, or the stage would still name the video beside
    // the material's own texture.
    EXPECT_EQ(states->GetStage(0).deviceTexture, DeviceTexture::None);

    // The state manager lets go of the material first, so that it is not left holding one that has
    // been released.
    states->SetMaterial(nullptr);
    MaterialContainer::GetInstance()->Release(material);
    TextureContainer::GetInstance()->Release(own);
}

TEST_F(VideoTest, AResetRemakesTheDefaultPoolTextureAndShowsTheLastFrameAgain)
{
    ASSERT_TRUE(Start(false));
    // The file has a single frame, so the red seen after the reset can only be that frame again.
    // Start left dynamic textures on, which puts the texture in the default pool that a reset does
    // not preserve.
    Video* video = Make("Videos/reset.avi", Plain(8, 8, Red));
    videos.Play(video);
    ASSERT_TRUE(UpdateUntil([&] { return Shows(video, Red); }));
    const DeviceTexture before = video->GetTexture();

    RenderTarget* backBuffer = RenderTargetContainer::GetInstance()->GetBackBuffer();
    Device().LoseDevice();
    // While the device is lost BeginRender fails; once AllowReset has been called, the next
    // BeginRender carries out the reset.
    EXPECT_FALSE(backBuffer->BeginRender());
    Device().AllowReset();
    ASSERT_TRUE(backBuffer->BeginRender()) << "a default-pool texture left alive makes the reset fail";
    backBuffer->EndRender();

    EXPECT_NE(video->GetTexture(), DeviceTexture::None);
    // A different handle shows that the texture was made anew and not just kept.
    EXPECT_NE(video->GetTexture(), before);
    // A remade texture starts without the old contents, so an Update has to come before the colour
    // is read.
    videos.Update(0.0f);
    EXPECT_TRUE(Shows(video, Red));
}

// One way for a load to fail. When fileManager is true the test expects a FileManagerException and
// does not look at code; otherwise code is the value that must be thrown.
struct FailureCase
{
    const char* what;
    // Written as the file "Videos/bad" unless null.
    std::function<void()> write;
    bool fileManager;
    DirectShowTextureException code;
};

void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.what;
}

class VideoLoadFailureTest : public VideoTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(VideoLoadFailureTest, ALoadThatFailsThrowsTheCodeOfItsStepAndKeepsNothing)
{
    const FailureCase& c = GetParam();
    ASSERT_TRUE(Start(false));
    // An empty function means that no file is written, which is how the case of the missing file
    // comes about.
    if (c.write)
    {
        c.write();
    }
    // The calls made while the device started are dropped, so the counts below belong to the load
    // alone.
    Calls().calls.clear();
    const String path = files.GetFullPath("Videos/bad");
    if (c.fileManager)
    {
        EXPECT_THROW(videos.Load(String("bad"), path), FileManagerException::type);
        EXPECT_EQ(Calls().Count(DeviceOp::GetDeviceCaps), 0u) << "nothing is opened before the file is found";
    }
    else
    {
        // The exception is caught by hand because EXPECT_THROW checks only the type, while here
        // the value names the step that failed.
        try
        {
            videos.Load(String("bad"), path);
            ADD_FAILURE() << "no exception";
        }
        catch (DirectShowTextureException code)
        {
            EXPECT_EQ(code, c.code);
        }
    }
    EXPECT_EQ(videos.Find(String("bad")), nullptr);
    // A load may fail before or after it makes a texture; equal counts cover both, since whatever
    // was created must also have been released.
    EXPECT_EQ(Calls().Count(DeviceOp::CreateTexture), Calls().Count(DeviceOp::ReleaseTexture));
}

// Builds a valid RIFF WAVE file of silence: PCM, two channels, 22050 Hz, 16 bits. Being valid
// matters, as the load must get past opening the file and fail for want of a picture.
std::string SoundOnlyWave()
{
    std::string wave = "RIFF";
    // Appends a number with its low byte first, as RIFF stores it: 22050 is 0x5622, so in four
    // bytes it becomes 22 56 00 00.
    auto word = [&wave](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
        {
            wave += static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    };
    const uint32_t dataSize = 4000;
    // The RIFF size leaves out its own eight byte header: 36 bytes of headers and 4000 of data
    // make 4036, in a file of 4044 bytes.
    word(36 + dataSize, 4);
    wave += "WAVEfmt ";
    word(16, 4);
    word(1, 2);
    word(2, 2);
    word(22050, 4);
    word(22050 * 4, 4);
    word(4, 2);
    word(16, 2);
    wave += "data";
    word(dataSize, 4);
    wave += std::string(dataSize, '\0');
    return wave;
}

// The cases get further one by one: no file, a file that cannot be opened as media, and one that
// opens but has no picture.
INSTANTIATE_TEST_SUITE_P(
    Failures, VideoLoadFailureTest,
    ::testing::Values(FailureCase{"a missing file", nullptr, true, DirectShowTextureException::SourceNotFound},
                      FailureCase{"a file that is no media file",
                                  [] { test::WriteTextFile("Videos/bad", std::string(600, 'x')); }, false,
                                  DirectShowTextureException::AddSource},
                      FailureCase{"a file with sound but no pictures",
                                  [] { test::WriteTextFile("Videos/bad", SoundOnlyWave()); }, false,
                                  DirectShowTextureException::RenderPin}));

TEST_F(VideoTest, ANameTakenInTheTopHeapIsRefusedBeforeTheFileIsLookedFor)
{
    ASSERT_TRUE(Start(false));
    Video* first = Make("Videos/one.avi", Plain(4, 4, Red), "clip");
    // The file is missing too, so getting the exception about the name proves that the name is
    // checked first.
    EXPECT_THROW(videos.Load(String("clip"), files.GetFullPath("Videos/missing.avi")),
                 NamedHeapObjectManagerException::type);
    // Only the top heap is checked for a taken name, so after the push "clip" can be loaded a
    // second time.
    videos.PushHeap();
    Video* second = Make("Videos/one.avi", Plain(4, 4, Red), "clip");
    EXPECT_NE(second, first);
    EXPECT_EQ(videos.Find(String("clip")), first) << "the bottom heap is searched first";
    // The second video is left playing so that PopHeap has to remove one in use. Afterwards its
    // pointer serves only as a value to look for.
    videos.Play(second);
    videos.PopHeap();
    EXPECT_TRUE(videos.Contains(first));
    EXPECT_FALSE(videos.Contains(second));
}

// Sound, mixed into memory by OpenAL Soft's loopback device.
class VideoSoundTest : public VideoTest
{
protected:
    static constexpr int MixRate = 22050;

    // Members of this class are destroyed before the destructor of VideoTest runs, so the sound
    // system would be gone by then. Releasing here lets the videos give up their sound while it
    // still exists; the later release in the base finds nothing left.
    ~VideoSoundTest() override { videos.ReleaseAll(); }

    // The loudest sample of the next frames of the mix.
    float Peak(int frames)
    {
        // Two samples for each frame, as the mix is stereo. Every call moves the mix on: 256
        // frames at 22050 Hz are about 12 milliseconds of sound.
        std::vector<float> mix(static_cast<size_t>(2 * frames));
        EXPECT_TRUE(sound->RenderLoopback(mix.data(), frames));
        float peak = 0.0f;
        for (float sample : mix)
        {
            peak = std::max(peak, std::fabs(sample));
        }
        return peak;
    }

    std::unique_ptr<PCSoundSystem> sound = std::make_unique<PCSoundSystem>(64);
};

TEST_F(VideoSoundTest, TheSoundPlaysWithThePictureAndFallsSilentWhenItIsPausedOrStopped)
{
    ASSERT_TRUE(sound->InitialiseLoopback(MixRate));
    ASSERT_TRUE(Start(false));
    TestVideo file = Plain(4, 4, Green, 30, 10);
    // The sound has the rate of the mix, so none of it needs resampling.
    file.soundRate = MixRate;
    Video* video = Make("Videos/sound.avi", file);
    ASSERT_TRUE(video->HasSound());

    // Exact zero is expected, since nothing has been played yet.
    EXPECT_EQ(Peak(512), 0.0f);
    videos.Play(video);
    EXPECT_TRUE(UpdateUntil([&] { return Peak(256) > 0.1f; }));

    videos.Pause(video);
    // One Update is allowed between the pause and the check; after that not a single sample of the
    // next 1024 frames may be heard.
    videos.Update(0.0f);
    EXPECT_EQ(Peak(1024), 0.0f);
    videos.Play(video);
    EXPECT_TRUE(UpdateUntil([&] { return Peak(256) > 0.1f; })) << "the sound goes on after a pause";

    videos.Stop(video);
    videos.Update(0.0f);
    EXPECT_EQ(Peak(1024), 0.0f);
}

} // namespace
} // namespace velmar
