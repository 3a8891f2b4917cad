// Tests of the graphics device: creation with its fallbacks and log lines,
// the presentation parameters, the capabilities, and the fixed orders in
// which the device makes and destroys its containers.
#include "Graphics/D3DGraphicsDevice.h"

#include "Graphics/D3DIndexBuffer.h"
#include "Graphics/D3DRenderStateManager.h"
#include "Graphics/D3DTexture.h"
#include "Graphics/D3DVertexBuffer.h"
#include "Graphics/D3DVertexDeclaration.h"
#include "Graphics/DeviceRestoreList.h"
#include "Graphics/IndexBuffer.h"
#include "Graphics/IndexBufferContainer.h"
#include "Graphics/RenderTargetContainer.h"
#include "Graphics/TextureContainer.h"
#include "Graphics/VertexBuffer.h"
#include "Graphics/VertexBufferContainer.h"
#include "Graphics/VertexDeclarationContainer.h"
#include "GraphicsTestFixture.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstdlib>
#include <string>

namespace velmar
{
namespace
{

using test::GraphicsTest;

// One row of the table: how many leading CreateDevice attempts fail, and what the device must then
// report. In each row mode equals failedAttempts: 0 hardware, 1 mixed, 2 software, and 3 when no
// attempt succeeded.
struct FallbackCase
{
    uint32_t failedAttempts;
    // Given to the first attempt only, while later failures report NotAvailable. The rows with
    // three failures therefore show that the logged error is the first one, not the last.
    DeviceResult firstError;
    bool created;
    int mode;
    const char* line;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FallbackCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const FallbackCase& c, std::ostream* out)
{
    *out << c.failedAttempts << " failed attempts";
}

class CreationFallbackTest : public GraphicsTest, public ::testing::WithParamInterface<FallbackCase>
{
};

TEST_P(CreationFallbackTest, EachVertexProcessingModeIsTriedInTurnAndTheWinnerIsLogged)
{
    const FallbackCase& c = GetParam();
    // The first attempt fails with the case's error, later ones with another.
    if (c.failedAttempts > 0)
    {
        Device().FailNext(DeviceOp::CreateDevice, c.firstError, 1);
    }
    // Guards the subtraction below: with three failures, one carries firstError and 3 - 1 = 2
    // carry NotAvailable.
    if (c.failedAttempts > 1)
    {
        Device().FailNext(DeviceOp::CreateDevice, DeviceResult::NotAvailable, c.failedAttempts - 1);
    }
    // The failures have to be armed before this call, because StartDevice creates the device at
    // once.
    EXPECT_EQ(StartDevice(), c.created);
    EXPECT_EQ(graphics->GetVertexProcessingMode(), c.mode);
    EXPECT_TRUE(LogHas(c.line)) << LogText();
    const uint32_t expected[] = {DeviceCreate::HardwareVertexProcessing, DeviceCreate::MixedVertexProcessing,
                                 DeviceCreate::SoftwareVertexProcessing};
    // A successful start makes its failures plus the winning attempt, so 1 failure gives 2 calls.
    // A failed start stops after the three modes. Rows that succeed have at most 2 failures, which
    // keeps the loop below inside the three entries of expected.
    const uint32_t attempts = c.created ? c.failedAttempts + 1 : 3;
    ASSERT_EQ(Calls().Count(DeviceOp::CreateDevice), attempts);
    for (uint32_t i = 0; i < attempts; ++i)
    {
        // Looks the attempt up by its flags, with Multithreaded set in each mode. The count
        // already equals attempts and the flag sets differ, so each is present exactly once. The
        // order follows from comparing rows: no failure shows hardware alone, one adds mixed, two
        // add software.
        const int at = Calls().Find(DeviceOp::CreateDevice, {expected[i] | DeviceCreate::Multithreaded});
        EXPECT_GE(at, 0) << "attempt " << i;
    }
}

// Three rows succeed, one for each mode, and four fail. The first row also pins the heading
// directly before the mode's line, and the last shows that an error without a name of its own is
// logged as UNKNOWN.
INSTANTIATE_TEST_SUITE_P(
    Fallbacks, CreationFallbackTest,
    ::testing::Values(
        FallbackCase{0, DeviceResult::Ok, true, 0, "D3D9 Device caps:\r\n  Hardware vertex processing\r\n"},
        FallbackCase{1, DeviceResult::NotAvailable, true, 1, "  Mixed vertex processing\r\n"},
        FallbackCase{2, DeviceResult::NotAvailable, true, 2, "  Software vertex processing\r\n"},
        FallbackCase{3, DeviceResult::OutOfVideoMemory, false, 3,
                     "Error: D3D CreateDevice() failed (err = D3DERR_OUTOFVIDEOMEMORY)\r\n"},
        FallbackCase{3, DeviceResult::DeviceLost, false, 3,
                     "Error: D3D CreateDevice() failed (err = D3DERR_DEVICELOST)\r\n"},
        FallbackCase{3, DeviceResult::InvalidCall, false, 3,
                     "Error: D3D CreateDevice() failed (err = D3DERR_INVALIDCALL)\r\n"},
        FallbackCase{3, DeviceResult::DriverInternalError, false, 3,
                     "Error: D3D CreateDevice() failed (err = UNKNOWN)\r\n"}));

TEST_F(GraphicsTest, AFailedCreationLeavesNoContainersAndNoDevice)
{
    // Three failures use up all three vertex processing modes, so nothing is left to fall back to.
    Device().FailNext(DeviceOp::CreateDevice, DeviceResult::NotAvailable, 3);
    EXPECT_FALSE(StartDevice());
    EXPECT_EQ(graphics->GetDevice(), nullptr);
    EXPECT_EQ(graphics->GetRenderStateManager(), nullptr);
    // A null instance shows that the container is not there when no device came up to serve it.
    EXPECT_EQ(TextureContainer::GetInstance(), nullptr);
    EXPECT_FALSE(LogHas("D3D9 Device caps"));
}

TEST_F(GraphicsTest, AnUnknownDeviceNameFailsAsNoDeviceSystem)
{
    // The device below is built without a device argument, unlike the one in StartDevice, so the
    // environment variable makes the choice.
    setenv("QUILLON_DEVICE", "no-such-device", 1);
    D3DGraphicsDevice device(nullptr, false, 640, 480, false);
    EXPECT_FALSE(device.Initialise());
    // Taken back so that later tests in the same process don't inherit it. The checks before it
    // are EXPECT, which go on after a failure, so this line is still reached.
    unsetenv("QUILLON_DEVICE");
    EXPECT_TRUE(LogHas("Error: Direct3DCreate9() failed\r\n"));
}

TEST_F(GraphicsTest, TheEnvironmentSelectsTheRecordingDevice)
{
    // The fixture's own recording device plays no part here: the one checked below is made by the
    // graphics device from this setting.
    setenv("QUILLON_DEVICE", "recording", 1);
    {
        D3DGraphicsDevice device(nullptr, false, 640, 480, false);
        EXPECT_TRUE(device.Initialise());
        // The cast gives null for any other device type, so this checks which class was chosen and
        // not just that some device exists.
        EXPECT_NE(dynamic_cast<RecordingDevice*>(device.GetDevice()), nullptr);
    }
    unsetenv("QUILLON_DEVICE");
}

TEST_F(GraphicsTest, WindowedModeTakesTheClientSizeAndPresentsAtOnceWhateverVsync)
{
    // Differs from the requested 1024 x 768 on purpose, so that the checks can tell which of the
    // two sizes won.
    Device().SetWindowClientSize(800, 600);
    ASSERT_TRUE(StartDevice(false, 1024, 768, true));
    EXPECT_EQ(graphics->GetWidth(), 800);
    EXPECT_EQ(graphics->GetHeight(), 600);
    EXPECT_EQ(*graphics->GetWidthStorage(), 800);
    EXPECT_FLOAT_EQ(graphics->GetWidthFloat(), 800.0f);
    const PresentParameters& parameters = graphics->GetPresentParameters();
    EXPECT_TRUE(parameters.windowed);
    EXPECT_EQ(parameters.backBufferWidth, 800u);
    // Vsync was requested, yet the windowed device presents immediately. The log line checked
    // below still records the request as VSync 1.
    EXPECT_EQ(parameters.presentationInterval, PresentInterval::Immediate);
    EXPECT_EQ(parameters.autoDepthStencilFormat, DeviceFormat::D24S8);
    EXPECT_EQ(parameters.flags, PresentFlag::LockableBackBuffer);
    EXPECT_TRUE(LogHas("VSync 1\r\n"));
    EXPECT_TRUE(LogHas("Created render target (Backbuffer), size 800 x 600, format 0\r\n")) << LogText();
}

TEST_F(GraphicsTest, FullScreenUsesTheRequestedSizeAndVsync)
{
    // Set here too, so that a width of 1024 proves the window's client size is ignored in full
    // screen.
    Device().SetWindowClientSize(800, 600);
    ASSERT_TRUE(StartDevice(true, 1024, 768, true));
    const PresentParameters& parameters = graphics->GetPresentParameters();
    EXPECT_FALSE(parameters.windowed);
    EXPECT_EQ(parameters.backBufferWidth, 1024u);
    EXPECT_EQ(parameters.backBufferFormat, DeviceFormat::X8R8G8B8);
    EXPECT_EQ(parameters.presentationInterval, PresentInterval::One);
    EXPECT_EQ(graphics->GetWidth(), 1024);
    EXPECT_TRUE(LogHas("Created render target (Backbuffer), size 1024 x 768, format 0\r\n"));
}

TEST_F(GraphicsTest, CapabilitiesAreHeldToEightStagesAndLogged)
{
    DeviceCaps caps;
    // Above the limit of 8, so it is reported as 8. The 4 blend stages lie below the limit and
    // come through unchanged, which shows a maximum and not a fixed value.
    caps.maxSimultaneousTextures = 16;
    caps.maxTextureBlendStages = 4;
    caps.maxPrimitiveCount = 65535;
    caps.maxVertexIndex = 1048575;
    caps.maxTextureWidth = 4096;
    caps.maxTextureHeight = 4096;
    // Has to come before StartDevice, as the capabilities are read and logged during
    // initialisation.
    Device().SetCaps(caps);
    ASSERT_TRUE(StartDevice());
    EXPECT_EQ(graphics->GetSamplerStages(), 8);
    EXPECT_EQ(graphics->GetTextureBlendStages(), 4);
    EXPECT_TRUE(LogHas("  8 sampler stages, 4 texture blend stages\r\n"));
    EXPECT_TRUE(LogHas("  Max primitive count 65535, Max vertex index 1048575\r\n"));
}

TEST_F(GraphicsTest, InitialisationRegistersTheStateCacheFirstAndPresentsTwoClearedFrames)
{
    ASSERT_TRUE(StartDevice());
    DeviceRestoreList* list = DeviceRestoreList::GetInstance();
    ASSERT_NE(list, nullptr);
    // Then the quad batchers' dynamic vertex buffers: two for 2D, one for 3D.
    ASSERT_EQ(list->GetCount(), 6u);
    // The list holds IRestoreDevice pointers, so the manager is cast across to that interface
    // before comparing. The address of one base within an object can differ from that of another.
    EXPECT_EQ(list->Get(0), dynamic_cast<IRestoreDevice*>(graphics->GetRenderStateManager()));
    EXPECT_EQ(list->Get(1),
              dynamic_cast<IRestoreDevice*>(TextureContainer::GetInstance()->Get(String("Default Texture"))));
    EXPECT_EQ(list->Get(2), dynamic_cast<IRestoreDevice*>(RenderTargetContainer::GetInstance()->GetBackBuffer()));

    const std::string text = LogText();
    // Compares positions in the log text: the capabilities come before the default texture, and
    // that before the back buffer.
    EXPECT_LT(text.find("  Max primitive count"), text.find("Created default texture\r\n"));
    EXPECT_LT(text.find("Created default texture\r\n"), text.find("Created render target (Backbuffer)"));

    EXPECT_EQ(Device().GetPresentCount(), 2u);
    EXPECT_EQ(Calls().Count(DeviceOp::Clear), 2u);
    // The first count takes every clear, this one only clears of both target and depth with colour
    // 0. As both are 2, no other clear took place.
    EXPECT_EQ(Calls().Count(DeviceOp::Clear, {0, DeviceClear::Target | DeviceClear::ZBuffer, 0}), 2u);
    EXPECT_TRUE(TextureContainer::GetInstance()->GetCurrentTextureFolder().IsEmpty());
}

TEST_F(GraphicsTest, ReleaseDestroysTheContainersInTheirFixedOrderAndTheDeviceLast)
{
    ASSERT_TRUE(StartDevice());
    // One object in each container, so that each container's destruction
    // shows in the device calls.
    VertexDeclaration* declaration = VertexDeclarationContainer::GetInstance()->GetDeclaration(0x45);
    // Stops the test here, since the vertex buffer below is created from this declaration.
    ASSERT_NE(declaration, nullptr);
    VertexBuffer* vertices = VertexBufferContainer::GetInstance()->Create(String("VB_test"), String(""));
    ASSERT_TRUE(vertices->Create(4, declaration, false));
    IndexBuffer* indices = IndexBufferContainer::GetInstance()->Create(String("IB_test"), String(""));
    ASSERT_TRUE(indices->Create(6, true, false));
    // The quad batchers and the render manager give their own buffers and
    // declarations back first of all; these go with their containers.
    const auto declarationHandle =
        static_cast<uint32_t>(static_cast<D3DVertexDeclaration*>(declaration)->GetDeviceDeclaration());
    // The handles are read while the objects still exist; after StopDevice the pointers must not
    // be used. They let the search pick out these objects' releases from those of the device's own
    // buffers.
    const auto indexHandle = static_cast<uint32_t>(static_cast<D3DIndexBuffer*>(indices)->GetDeviceBuffer());
    const auto vertexHandle = static_cast<uint32_t>(static_cast<D3DVertexBuffer*>(vertices)->GetDeviceBuffer());
    // Forgets the calls made while starting and creating, so that the positions found below all
    // belong to the shutdown.
    Calls().calls.clear();

    StopDevice();
    // The fixture shares ownership of the record, so it can still be read although the recording
    // device has gone.
    const RecordedCalls& record = Calls();
    const int backBuffer = record.Find(DeviceOp::ReleaseSurface);
    const int texture = record.Find(DeviceOp::ReleaseTexture);
    const int indexBuffer = record.Find(DeviceOp::ReleaseIndexBuffer, {indexHandle});
    const int vertexBuffer = record.Find(DeviceOp::ReleaseVertexBuffer, {vertexHandle});
    const int declarations = record.Find(DeviceOp::ReleaseVertexDeclaration, {declarationHandle});
    const int device = record.Find(DeviceOp::ReleaseDevice);
    // Only this position needs its own check for being found. Each later one must be greater than
    // the one before, so a negative result for a missing call would break the chain.
    ASSERT_GE(backBuffer, 0) << record.ToString();
    EXPECT_LT(backBuffer, texture);
    EXPECT_LT(texture, indexBuffer);
    EXPECT_LT(indexBuffer, vertexBuffer);
    EXPECT_LT(vertexBuffer, declarations);
    EXPECT_LT(declarations, device);
    EXPECT_EQ(RenderStateManager::GetInstance(), nullptr);
    EXPECT_EQ(DeviceRestoreList::GetInstance(), nullptr);
    EXPECT_EQ(GraphicsDevice::GetInstance(), nullptr);
}

TEST_F(GraphicsTest, TheClearFlagsChooseWhatBeginRenderClearsAndClearIsAlwaysCalled)
{
    ASSERT_TRUE(StartDevice());
    RenderTarget* backBuffer = RenderTargetContainer::GetInstance()->GetBackBuffer();
    backBuffer->SetClearColour(0xFF102030);
    // Indexed by the flag value: bit 0 asks for the colour target and bit 1 for the depth buffer,
    // so 3 asks for both. Value 0 still expects a Clear call, with no flags in it.
    const uint32_t expected[4] = {0, DeviceClear::Target, DeviceClear::ZBuffer,
                                  DeviceClear::Target | DeviceClear::ZBuffer};
    for (uint32_t flags = 0; flags < 4; ++flags)
    {
        // Emptied on each pass, so that the counts and positions below belong to this one frame.
        Calls().calls.clear();
        backBuffer->SetClearFlags(flags);
        ASSERT_TRUE(backBuffer->BeginRender());
        backBuffer->EndRender();
        // Counts clears with any arguments, the next line only those with the expected ones.
        // Together they rule out a second, different clear.
        EXPECT_EQ(Calls().Count(DeviceOp::Clear), 1u) << flags;
        EXPECT_EQ(Calls().Count(DeviceOp::Clear, {0, expected[flags], 0xFF102030}), 1u) << flags;
        // The frame's order: test, bind, clear, begin, end, present.
        EXPECT_LT(Calls().Find(DeviceOp::TestCooperativeLevel), Calls().Find(DeviceOp::SetRenderTarget));
        EXPECT_LT(Calls().Find(DeviceOp::SetDepthStencilSurface), Calls().Find(DeviceOp::Clear));
        EXPECT_LT(Calls().Find(DeviceOp::Clear), Calls().Find(DeviceOp::BeginScene));
        EXPECT_LT(Calls().Find(DeviceOp::EndScene), Calls().Find(DeviceOp::Present));
    }
}

TEST_F(GraphicsTest, ATargetWithoutASurfaceCannotBegin)
{
    Device().FailNext(DeviceOp::GetBackBuffer, DeviceResult::InvalidCall, 2);
    // Initialisation still succeeds, so the failure shows only in the log and when the target is
    // used.
    ASSERT_TRUE(StartDevice()) << "the back-buffer target's failure is not looked at";
    EXPECT_TRUE(LogHas("Error: D3DRenderTarget::Create(), GetBackBuffer() failed\r\n"));
    // The target object exists and can be called; it reports false because it has no surface to
    // draw to.
    EXPECT_FALSE(RenderTargetContainer::GetInstance()->GetBackBuffer()->BeginRender());
}

} // namespace
} // namespace velmar
