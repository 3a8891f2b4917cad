// Tests of the device-loss protocol: frames are skipped while the device is
// lost, every registered object is told once of the loss and once of the
// reset in registration order, and after the reset the state, the targets
// and the default-pool objects are back as they were.
#include "Graphics/D3DRenderStateManager.h"
#include "Graphics/D3DRenderTarget.h"
#include "Graphics/D3DTexture.h"
#include "Graphics/D3DVertexBuffer.h"
#include "Graphics/DeviceRestoreList.h"
#include "Graphics/IRestoreDevice.h"
#include "Graphics/RenderTargetContainer.h"
#include "Graphics/TextureContainer.h"
#include "Graphics/VertexBufferContainer.h"
#include "Graphics/VertexDeclarationContainer.h"
#include "GraphicsTestFixture.h"
#include "ImageFileWriters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

// Writes each notice it receives into a journal shared with other restorers, so one list shows
// both the order and the number of notices. It does not register itself here; that comes with the
// base class. The journal is held by reference and must outlive the object, which the fixture's
// events does for restorers local to a test.
class TestRestorer : public IRestoreDevice
{
public:
    TestRestorer(std::vector<std::string>& journal, std::string objectName)
        : events(journal), name(std::move(objectName))
    {
    }

    void OnDeviceLost() override { events.push_back(name + " lost"); }
    void OnDeviceReset() override { events.push_back(name + " reset"); }

private:
    std::vector<std::string>& events;
    std::string name;
};

// Takes the device through loss and reset by drawing frames, since it is the start of a frame that
// notices the device's state. LoseDevice makes frames fail, and AllowReset lets the next one reset
// the device and go on drawing. Most tests draw one frame after the loss so that the notices go
// out, and another after AllowReset so that objects are rebuilt. The back buffer pointer is
// fetched once and used across resets.
class DeviceLossTest : public test::GraphicsTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartDevice());
        backBuffer = RenderTargetContainer::GetInstance()->GetBackBuffer();
    }

    // One frame as the world draws it; true when it was drawn.
    bool Frame()
    {
        // A refused frame returns here, so EndRender is not called without a begun frame.
        if (!backBuffer->BeginRender())
        {
            return false;
        }
        backBuffer->EndRender();
        return true;
    }

    RenderTarget* backBuffer = nullptr;
    std::vector<std::string> events;
};

TEST_F(DeviceLossTest, LostFramesAreSkippedAndEveryObjectIsToldOnceOfTheLossAndOnceOfTheReset)
{
    TestRestorer first(events, "first");
    TestRestorer second(events, "second");
    const uint32_t presented = Device().GetPresentCount();

    Device().LoseDevice();
    EXPECT_FALSE(Frame());
    // A second skipped frame must not repeat the loss notices.
    EXPECT_FALSE(Frame());
    EXPECT_EQ(events, (std::vector<std::string>{"first lost", "second lost"}));

    Device().AllowReset();
    EXPECT_TRUE(Frame()) << "the frame that resets is drawn";
    EXPECT_TRUE(Frame());
    EXPECT_EQ(events, (std::vector<std::string>{"first lost", "second lost", "first reset", "second reset"}));
    // Two frames were drawn after the reset; the two skipped ones presented nothing.
    EXPECT_EQ(Device().GetPresentCount(), presented + 2);
    // Once when the device started and once after the reset.
    EXPECT_EQ(LogCount("Created render target (Backbuffer), size 800 x 600, format 0\r\n"), 2u);
}

TEST_F(DeviceLossTest, AFailedResetSkipsTheFrameAndIsTriedAgainWithoutASecondLoss)
{
    TestRestorer watcher(events, "watcher");
    // Without LoseDevice first, the next frame finds a device that is ready to be reset. It sends
    // the loss notice and tries the reset within the same frame, and the armed failure stops it
    // there.
    Device().AllowReset();
    Device().FailNext(DeviceOp::Reset, DeviceResult::DeviceLost);
    EXPECT_FALSE(Frame());
    EXPECT_EQ(events, (std::vector<std::string>{"watcher lost"}));
    // The retry goes straight to the reset, so the journal gains a reset notice but no second
    // loss.
    EXPECT_TRUE(Frame());
    EXPECT_EQ(events, (std::vector<std::string>{"watcher lost", "watcher reset"}));
}

TEST_F(DeviceLossTest, AnObjectDestroyedWhileTheDeviceLivesIsNoLongerTold)
{
    // Held by pointer so that it can be destroyed before the loss. An entry left in the list would
    // then be called on a destroyed object.
    auto gone = std::make_unique<TestRestorer>(events, "gone");
    TestRestorer kept(events, "kept");
    gone.reset();
    Device().LoseDevice();
    Frame();
    Device().AllowReset();
    Frame();
    EXPECT_EQ(events, (std::vector<std::string>{"kept lost", "kept reset"}));
}

TEST_F(DeviceLossTest, AfterAResetEveryCachedStateIsSentAgainWithoutAnyCallerAction)
{
    auto* states = static_cast<D3DRenderStateManager*>(RenderStateManager::GetInstance());
    states->SetZFunc(2);
    // Stage 3 gets 1, 2 and 3 for its address modes; the second is read back below as the V mode,
    // Mirror.
    states->SetTextureAddress(3, 1, 2, 3);
    states->SetTextureStageState(5, TextureStageState::ResultArg, TextureArgValue::Temp);
    Matrix4 projection;
    projection.Translation(Vector3(0, 0, 5));
    states->SetProjectionMatrix(projection);
    Device().LoseDevice();
    Frame();
    // Cleared after the loss, so the counts cover just the frame that resets.
    Calls().calls.clear();
    Device().AllowReset();
    ASSERT_TRUE(Frame());

    // The counts are exact, so a state sent twice or left out fails here: 103 render states, 8 x
    // 13 = 104 sampler states and 8 x 18 = 144 stage states. Adding a cached state changes these
    // figures.
    EXPECT_EQ(Calls().Count(DeviceOp::SetRenderState), 103u);
    EXPECT_EQ(Calls().Count(DeviceOp::SetSamplerState), 8u * 13u);
    EXPECT_EQ(Calls().Count(DeviceOp::SetTextureStageState), 8u * 18u);
    uint32_t value = 0;
    // The values are read from the device, not from the manager's cache, which could be right
    // while the device still has its defaults.
    Device().GetRenderState(RenderState::ZFunc, value);
    EXPECT_EQ(value, CompareValue::Equal);
    Device().GetSamplerState(3, SamplerState::AddressV, value);
    EXPECT_EQ(value, TextureAddressValue::Mirror);
    Device().GetTextureStageState(5, TextureStageState::ResultArg, value);
    EXPECT_EQ(value, TextureArgValue::Temp);
    Matrix4 sent;
    Device().GetTransform(TransformState::Projection, sent);
    // A translation is kept in the fourth row, so Z is element 14.
    EXPECT_FLOAT_EQ(sent.m[14], 5.0f);
}

TEST_F(DeviceLossTest, BoundObjectsAreSentAgainAfterTheResetUnboundThem)
{
    auto* states = RenderStateManager::GetInstance();
    Texture* texture = TextureContainer::GetInstance()->GetDefaultTexture();
    states->SetTexture(0, texture);
    Device().LoseDevice();
    Frame();
    Device().AllowReset();
    ASSERT_TRUE(Frame());
    // The reset left the stage empty. The manager must forget the texture too, or setting the same
    // one again could be skipped as no change.
    EXPECT_EQ(Device().GetBoundTexture(0), DeviceTexture::None);
    states->SetTexture(0, texture);
    EXPECT_EQ(Device().GetBoundTexture(0), static_cast<D3DTexture*>(texture)->GetDeviceTexture());
    states->ClearTextures();
    TextureContainer::GetInstance()->Release(texture);
}

TEST_F(DeviceLossTest, DefaultPoolObjectsAreRebuiltAndADynamicBufferKeepsItsContents)
{
    TextureContainer* textures = TextureContainer::GetInstance();
    Texture* dynamicTexture = textures->CreateTexture(String("video"), String(""));
    ASSERT_TRUE(dynamicTexture->CreateDynamic(64, 32, 22));
    RenderTarget* target = RenderTargetContainer::GetInstance()->Create(String("Mirror"), String(""));
    ASSERT_TRUE(target->Create(128, 128, 22, true));
    VertexDeclaration* declaration = VertexDeclarationContainer::GetInstance()->GetDeclaration(0x61);
    VertexBuffer* buffer = VertexBufferContainer::GetInstance()->Create(String("VB_skin"), String(""));
    ASSERT_TRUE(buffer->Create(10, declaration, true));
    auto* bytes = static_cast<uint8_t*>(buffer->LockAll());
    ASSERT_NE(bytes, nullptr);
    // 10 vertices of 24 bytes make 240 bytes, and each holds its own index, so a shifted or partly
    // restored buffer would show.
    for (int i = 0; i < 240; ++i)
    {
        bytes[i] = static_cast<uint8_t>(i);
    }
    buffer->Unlock();
    const DeviceTexture before = static_cast<D3DTexture*>(dynamicTexture)->GetDeviceTexture();
    // A file texture lives in the managed pool and is not touched.
    test::WriteBytes("Textures/Wall.tga", test::WriteTGA(test::QuadrantImage(4, 4), false, false, false));
    Texture* fileTexture = textures->GetTexture(String("Wall"));
    const DeviceTexture fileBefore = static_cast<D3DTexture*>(fileTexture)->GetDeviceTexture();

    Device().LoseDevice();
    Frame();
    // Direct3D 9 refuses a reset while default-pool resources exist, so they have to be gone
    // before AllowReset.
    EXPECT_EQ(Device().GetDefaultPoolObjectCount(), 0u) << "every default-pool object was given back";
    Device().AllowReset();
    ASSERT_TRUE(Frame());

    const DeviceTexture after = static_cast<D3DTexture*>(dynamicTexture)->GetDeviceTexture();
    EXPECT_NE(after, DeviceTexture::None);
    // A new handle shows that the texture was created again, and the description shows that its
    // size and format were remembered.
    EXPECT_NE(after, before);
    SurfaceDescription description;
    Device().GetLevelDescription(after, 0, description);
    EXPECT_EQ(description.width, 64u);
    EXPECT_EQ(description.format, DeviceFormat::A8R8G8B8);

    EXPECT_EQ(static_cast<D3DTexture*>(fileTexture)->GetDeviceTexture(), fileBefore);
    // Still one log line, so the file was not loaded a second time.
    EXPECT_EQ(LogCount("Created texture Textures/Wall.tga\r\n"), 1u);
    textures->Release(fileTexture);

    // The skinned model's read-back: the contents come back after the reset.
    bytes = static_cast<uint8_t*>(buffer->LockAll());
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[77], 77);
    EXPECT_EQ(bytes[239], 239);
    buffer->Unlock();

    // The texture target draws again, with a depth surface of its own.
    ASSERT_TRUE(target->BeginRender());
    target->EndRender();
    EXPECT_NE(static_cast<D3DRenderTarget*>(target)->GetDepthSurface(), DeviceSurface::None);
    // EndRender leaves this target set on the device, so its rebuilt colour surface can be
    // compared here.
    EXPECT_EQ(Device().GetCurrentRenderTarget(), static_cast<D3DRenderTarget*>(target)->GetColourSurface());
}

} // namespace
} // namespace velmar
