// A video drawn on the OpenGL device: a frame of a video of four coloured
// quadrants, shown through a material's first stage in place of the
// material's own black texture, read back from the back buffer. It needs a
// display (make test runs it under Xvfb).
#include "Graphics/VideoManager.h"

#include "GLPixelFixture.h"
#include "Graphics/D3DRenderStateManager.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/RenderGeometry.h"
#include "Graphics/RenderManager.h"
#include "Graphics/RenderTargetManager.h"
#include "Graphics/StaticMaterial.h"
#include "Graphics/Texture.h"
#include "Graphics/TextureContainer.h"
#include "Graphics/Video.h"
#include "Graphics/VertexDeclarationContainer.h"
#include "TestVideoFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace velmar
{
namespace
{

constexpr int Size = 64;

// One corner as it goes raw to DrawPrimitiveUP: 28 bytes, made of four floats, a packed colour and
// two floats. The order and sizes of the fields must agree with the declaration asked for by
// PretransformedBits, or the device reads the wrong bytes.
struct Pretransformed
{
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
constexpr uint32_t PretransformedBits = 0x62;

class VideoPixelTest : public test::GLPixelFixture
{
protected:
    VideoPixelTest() : GLPixelFixture(Size, Size) {}

    // Users go before what they use: the state manager drops the material and textures before
    // either is released, and the videos go while the graphics still exist. The null checks cover
    // a test that returned early or failed halfway.
    void TearDown() override
    {
        if (graphics != nullptr)
        {
            if (RenderStateManager* states = RenderStateManager::GetInstance())
            {
                states->SetMaterial(nullptr);
                states->ClearTextures();
            }
            if (material != nullptr)
            {
                MaterialContainer::GetInstance()->Release(material);
            }
            if (black != nullptr)
            {
                TextureContainer::GetInstance()->Release(black);
            }
            videos.ReleaseAll();
        }
        GLPixelFixture::TearDown();
    }

    // The whole window, texture coordinates 0 to 1.
    void DrawScreen()
    {
        // The corners at -0.5 and 63.5 put pixel centres on whole coordinates, so pixel 16 samples
        // at 16.5 / 64, which is texel 8.25 of a picture 32 wide.
        const float edge = Size - 0.5f;
        const std::vector<Pretransformed> quad = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                                  {edge, -0.5f, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                                                  {-0.5f, edge, 0.5f, 1, 0xFFFFFFFF, 0, 1},
                                                  {edge, edge, 0.5f, 1, 0xFFFFFFFF, 1, 1}};
        VertexDeclaration* declaration = VertexDeclarationContainer::GetInstance()->GetDeclaration(PretransformedBits);
        // An ASSERT in this helper leaves only DrawScreen; the calling test goes on and reads
        // whatever the back buffer holds.
        ASSERT_NE(declaration, nullptr);
        RenderGeometry geometry;
        geometry.SetVertexDeclaration(declaration);
        VertexDeclarationContainer::GetInstance()->Release(declaration);
        geometry.primitiveType = PrimitiveType::TriangleStrip;
        geometry.primitiveCount = 2;
        backBuffer->SetClearColour(0xFF000000);
        ASSERT_TRUE(RenderTargetManager::GetInstance()->BeginRender(nullptr));
        // Setting the material again on each draw is what lets a Play or Stop since the last draw
        // take effect, because the choice between video and own texture is made here.
        RenderStateManager::GetInstance()->SetMaterial(material);
        EXPECT_EQ(RenderManager::GetInstance()->DrawPrimitiveUP(geometry, quad.data()), DeviceResult::Ok);
        RenderTargetManager::GetInstance()->EndRender();
    }

    VideoManager videos;
    StaticMaterial* material = nullptr;
    Texture* black = nullptr;
};

TEST_F(VideoPixelTest, APlayingVideosFrameIsDrawnInPlaceOfTheMaterialsTexture)
{
    if (!Ready())
    {
        return;
    }
    test::TestVideo file;
    file.width = 32;
    file.height = 32;
    // Long enough that the video still plays when the test draws it.
    file.framesPerSecond = 1;
    // Ten frames at one a second last ten seconds, twice the five that the loop below may wait.
    file.frameCount = 10;
    // The frame number is ignored, so whichever frame is on show gives the same picture. The
    // borders at 16 land at 32 on the screen.
    file.colour = [](int, int x, int y) {
        if (y < 16)
        {
            return x < 16 ? test::VideoColour{255, 0, 0} : test::VideoColour{0, 255, 0};
        }
        return x < 16 ? test::VideoColour{0, 0, 255} : test::VideoColour{255, 255, 255};
    };
    ASSERT_TRUE(test::WriteTestVideo("Videos/quadrants.avi", file));
    Video* video = videos.Load(String("quadrants"), files.GetFullPath("Videos/quadrants.avi"));

    black = TextureContainer::GetInstance()->CreateTexture(String("Black"), String(""));
    ASSERT_TRUE(black->CreateDynamic(2, 2, 22));
    void* bits = nullptr;
    int pitch = 0;
    ASSERT_TRUE(black->Lock(0, &bits, &pitch));
    // The pitch is the length of a row in bytes, padding included, so pitch times two clears both
    // rows.
    std::memset(bits, 0, static_cast<size_t>(pitch) * 2);
    black->Unlock();
    material = static_cast<StaticMaterial*>(
        MaterialContainer::GetInstance()->CreateMaterial(String("VideoScreen"), String("")));
    material->AddTexture(black, 0);
    material->SetVideo(video);

    videos.Play(video);
    // The first frame is due at once; wait for the decoding thread to hand
    // it over.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    test::Picture picture;
    // At least one pass runs, so the picture is filled before it is checked. After a timeout the
    // last picture goes on to the checks and fails them.
    do
    {
        videos.Update(0.0f);
        DrawScreen();
        picture = ReadBackBuffer();
        // Both the clear colour and the material's own texture are black, so any other colour here
        // has to come from the video.
        if (picture.At(16, 16) != test::Rgb{0, 0, 0})
        {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < until);

    // The four probes sit in the middle of their quadrants, far enough from the borders that
    // texture filtering mixes in no neighbour.
    EXPECT_TRUE(test::Near(picture.At(16, 16), {255, 0, 0}, 3)) << "top left";
    EXPECT_TRUE(test::Near(picture.At(48, 16), {0, 255, 0}, 3)) << "top right";
    EXPECT_TRUE(test::Near(picture.At(16, 48), {0, 0, 255}, 3)) << "bottom left";
    EXPECT_TRUE(test::Near(picture.At(48, 48), {255, 255, 255}, 3)) << "bottom right";

    // No Update follows the Stop: setting the material in DrawScreen must be enough to bring its
    // own texture back.
    videos.Stop(video);
    DrawScreen();
    EXPECT_TRUE(test::Near(ReadBackBuffer().At(16, 16), {0, 0, 0}, 3)) << "a stopped video shows the material's own";
}

} // namespace
} // namespace velmar
