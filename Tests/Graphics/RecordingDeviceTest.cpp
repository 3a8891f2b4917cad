// Tests of the device rules both implementations share, on the recording
// device: the documented starting state, what a reset needs and does, and
// the calls it refuses rather than read past an object.
#include "Graphics/Device/RecordingDevice.h"

#include "Graphics/Device/DeviceDefaults.h"

#include <gtest/gtest.h>

#include <cstring>

namespace velmar
{
namespace
{

// Drives a recording device through its public calls and checks the result codes and the state it
// reports back. SetUp creates a windowed device with a depth buffer for each test, and the State
// and Stage helpers read single values from it. The tests then follow the device through its
// starting values, a loss and reset, lights, draw calls and texture locks. Several depend on the
// order of calls: a draw needs an open scene, and a reset needs the lost device to allow it and
// the default-pool objects to be released.
class RecordingDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parameters.windowed = true;
        parameters.backBufferFormat = DeviceFormat::X8R8G8B8;
        parameters.enableAutoDepthStencil = true;
        parameters.autoDepthStencilFormat = DeviceFormat::D24S8;
        // A fatal failure in SetUp stops the test body from running, so the tests can rely on a
        // created device.
        ASSERT_EQ(device.CreateDevice(nullptr, DeviceCreate::HardwareVertexProcessing, parameters), DeviceResult::Ok);
    }

    // The EXPECT reports a refused read, so the 0 returned in that case does not pass silently for
    // a real state.
    uint32_t State(RenderState state)
    {
        uint32_t value = 0;
        EXPECT_EQ(device.GetRenderState(state, value), DeviceResult::Ok);
        return value;
    }

    uint32_t Stage(uint32_t stage, TextureStageState state)
    {
        uint32_t value = 0;
        EXPECT_EQ(device.GetTextureStageState(stage, state, value), DeviceResult::Ok);
        return value;
    }

    RecordingDevice device;
    PresentParameters parameters;
};

TEST_F(RecordingDeviceTest, ANewDeviceStartsFromTheDocumentedDefaults)
{
    // SetUp gives no back buffer size, so this width was not chosen by the test.
    EXPECT_EQ(parameters.backBufferWidth, 800u) << "the window's client size";
    EXPECT_EQ(State(RenderState::ZEnable), ZBufferType::True);
    EXPECT_EQ(State(RenderState::Lighting), 1u);
    EXPECT_EQ(State(RenderState::SpecularEnable), 0u);
    EXPECT_EQ(State(RenderState::CullMode), CullValue::CounterClockwise);
    EXPECT_EQ(State(RenderState::ZFunc), CompareValue::LessEqual);
    // Render states are 32-bit integers, so a float is stored as its bit pattern: 1.0f is
    // 0x3F800000, not 1.
    EXPECT_EQ(State(RenderState::FogEnd), FloatBits(1.0f));
    EXPECT_EQ(State(RenderState::PointSizeMax), FloatBits(64.0f));
    EXPECT_EQ(State(RenderState::TextureFactor), 0xFFFFFFFFu);
    // Four set bits, one for each of red, green, blue and alpha.
    EXPECT_EQ(State(RenderState::ColourWriteEnable), 0xFu);
    EXPECT_EQ(Stage(0, TextureStageState::ColourOp), TextureOpValue::Modulate);
    EXPECT_EQ(Stage(0, TextureStageState::AlphaOp), TextureOpValue::SelectArg1);
    // Stage 0 starts out modulating, while a later stage starts disabled.
    EXPECT_EQ(Stage(3, TextureStageState::ColourOp), TextureOpValue::Disable);
    // The default depends on the stage: each one starts with the coordinate set of its own number,
    // so stage 5 gives 5.
    EXPECT_EQ(Stage(5, TextureStageState::TexCoordIndex), 5u);
    uint32_t value = 0;
    device.GetSamplerState(7, SamplerState::AddressW, value);
    EXPECT_EQ(value, TextureAddressValue::Wrap);
    device.GetSamplerState(7, SamplerState::MinFilter, value);
    EXPECT_EQ(value, TextureFilterValue::Point);
    // The second argument decides this default: false turns depth testing off, while the device
    // from SetUp, made with an automatic depth buffer, started with it on.
    EXPECT_EQ(GetDefaultRenderState(RenderState::ZEnable, false), ZBufferType::False);
    uint32_t previous = 0;
    for (const RenderStateDefault& entry : RenderStateDefaults)
    {
        // The comparison is strict, so a duplicate entry fails as well as one out of order.
        // Starting from 0 also requires the first state to be above 0.
        EXPECT_GT(static_cast<uint32_t>(entry.state), previous) << "the list is ascending";
        previous = static_cast<uint32_t>(entry.state);
    }
}

TEST_F(RecordingDeviceTest, AResetWaitsForEveryDefaultPoolObjectAndReturnsToTheDefaults)
{
    DeviceTexture target = DeviceTexture::None;
    ASSERT_EQ(device.CreateTexture(64, 64, 1, DeviceUsage::RenderTarget, DeviceFormat::A8R8G8B8,
                                   DevicePool::Default, target),
              DeviceResult::Ok);
    DeviceSurface backBuffer = DeviceSurface::None;
    ASSERT_EQ(device.GetBackBuffer(0, 0, backBuffer), DeviceResult::Ok);
    // Moves a state away from its default, so that the check after the reset can tell whether the
    // defaults came back.
    device.SetRenderState(RenderState::CullMode, CullValue::None);

    device.LoseDevice();
    EXPECT_EQ(device.Present(), DeviceResult::DeviceLost);
    // While the device is lost, Reset reports the loss itself. Only after AllowReset does it get
    // as far as looking at the objects still held.
    EXPECT_EQ(device.Reset(parameters), DeviceResult::DeviceLost);
    device.AllowReset();
    // Both the render target and the back buffer are held here; the next two steps release them
    // one at a time to show that each blocks the reset by itself.
    EXPECT_EQ(device.Reset(parameters), DeviceResult::InvalidCall);
    device.ReleaseTexture(target);
    EXPECT_EQ(device.Reset(parameters), DeviceResult::InvalidCall) << "the back buffer is still held";
    device.ReleaseSurface(backBuffer);
    ASSERT_EQ(device.Reset(parameters), DeviceResult::Ok);
    EXPECT_EQ(device.TestCooperativeLevel(), DeviceResult::Ok);
    EXPECT_EQ(State(RenderState::CullMode), CullValue::CounterClockwise);
    DeviceSurface fresh = DeviceSurface::None;
    ASSERT_EQ(device.GetBackBuffer(0, 0, fresh), DeviceResult::Ok);
    // The back buffer after a reset has a new handle, so one kept from before does not name it.
    EXPECT_NE(fresh, backBuffer);
    device.ReleaseSurface(fresh);
}

TEST_F(RecordingDeviceTest, ALightOfNoValidTypeIsRefusedAndThePreviousLightStays)
{
    DeviceLight light;
    light.type = DeviceLightType::Point;
    light.range = 10.0f;
    ASSERT_EQ(device.SetLight(0, light), DeviceResult::Ok);
    // Left as constructed, with no type chosen, which is what makes the device refuse it. The
    // point light set before must still be in slot 0.
    DeviceLight invalid;
    EXPECT_EQ(device.SetLight(0, invalid), DeviceResult::InvalidCall);
    EXPECT_EQ(device.GetLight(0).type, DeviceLightType::Point);
}

TEST_F(RecordingDeviceTest, DrawsThatWouldReadPastTheirBuffersAreRefused)
{
    // One position of three floats, 12 bytes a vertex; the DeclEndStream entry ends the list.
    const VertexElement elements[] = {{0, 0, DeclType::Float3, 0, DeclUsage::Position, 0},
                                      {DeclEndStream, 0, DeclType::Unused, 0, 0, 0}};
    DeviceVertexDeclaration declaration = DeviceVertexDeclaration::None;
    ASSERT_EQ(device.CreateVertexDeclaration(elements, declaration), DeviceResult::Ok);
    DeviceVertexBuffer vertices = DeviceVertexBuffer::None;
    // Room for exactly three vertices, so 0 to 2 are the valid ones in the draws below.
    ASSERT_EQ(device.CreateVertexBuffer(3 * 12, 0, 0, DevicePool::Managed, vertices), DeviceResult::Ok);
    DeviceIndexBuffer indices = DeviceIndexBuffer::None;
    // Six bytes hold three 16-bit indices.
    ASSERT_EQ(device.CreateIndexBuffer(6, 0, DeviceFormat::Index16, DevicePool::Managed, indices), DeviceResult::Ok);
    void* data = nullptr;
    ASSERT_EQ(device.LockIndexBuffer(indices, 0, 0, &data, 0), DeviceResult::Ok);
    // The first two indices name real vertices and the third does not, so a draw is valid or not
    // depending on how many of them it reads.
    const uint16_t values[] = {0, 1, 7};
    std::memcpy(data, values, sizeof(values));
    device.UnlockIndexBuffer(indices);
    device.SetVertexDeclaration(declaration);
    device.SetStreamSource(0, vertices, 0, 12);
    device.SetIndices(indices);

    // The same draw succeeds once BeginScene has been called, so only the missing scene can be the
    // cause here.
    EXPECT_EQ(device.DrawPrimitive(DevicePrimitive::TriangleList, 0, 1), DeviceResult::InvalidCall)
        << "outside a scene";
    device.BeginScene();
    EXPECT_EQ(device.DrawPrimitive(DevicePrimitive::TriangleList, 0, 1), DeviceResult::Ok);
    // Starting at vertex 1, a triangle needs vertices 1 to 3, one past the end.
    EXPECT_EQ(device.DrawPrimitive(DevicePrimitive::TriangleList, 1, 1), DeviceResult::InvalidCall);
    EXPECT_EQ(device.DrawIndexedPrimitive(DevicePrimitive::TriangleList, 0, 0, 3, 0, 1), DeviceResult::InvalidCall)
        << "index 7 names no vertex";
    // One line reads indices 0 and 1 and stops before the 7, so only the indices a draw uses count
    // against it.
    EXPECT_EQ(device.DrawIndexedPrimitive(DevicePrimitive::LineList, 0, 0, 2, 0, 1), DeviceResult::Ok);
    // Starting at index 2, a line needs indices 2 and 3, but the buffer ends after index 2.
    EXPECT_EQ(device.DrawIndexedPrimitive(DevicePrimitive::LineList, 0, 0, 2, 2, 1), DeviceResult::InvalidCall)
        << "indices past the end";
    EXPECT_EQ(device.DrawIndexedPrimitive(DevicePrimitive::LineList, 1, 0, 3, 0, 1), DeviceResult::Ok)
        << "indices 0 and 1 from base 1";
    EXPECT_EQ(device.DrawIndexedPrimitive(DevicePrimitive::LineList, 2, 0, 3, 0, 1), DeviceResult::InvalidCall)
        << "index 1 from base 2 names vertex 3";
    // Indices checked once are checked again once a lock has rewritten them.
    ASSERT_EQ(device.LockIndexBuffer(indices, 0, 4, &data, 0), DeviceResult::Ok);
    const uint16_t rewritten[] = {0, 5};
    std::memcpy(data, rewritten, sizeof(rewritten));
    device.UnlockIndexBuffer(indices);
    // The same call was accepted above, so a result remembered from before the lock would wrongly
    // let it through.
    EXPECT_EQ(device.DrawIndexedPrimitive(DevicePrimitive::LineList, 0, 0, 2, 0, 1), DeviceResult::InvalidCall)
        << "index 5 names no vertex";
    device.EndScene();

    device.ReleaseVertexBuffer(vertices);
    EXPECT_EQ(device.GetCurrentStreamSource(), DeviceVertexBuffer::None) << "releasing unbinds";
    device.ReleaseIndexBuffer(indices);
    device.ReleaseVertexDeclaration(declaration);
}

TEST_F(RecordingDeviceTest, ALevelIsLockedOnceAtATime)
{
    DeviceTexture texture = DeviceTexture::None;
    ASSERT_EQ(device.CreateTexture(8, 8, 0, 0, DeviceFormat::DXT1, DevicePool::Managed, texture), DeviceResult::Ok);
    // Asking for 0 levels gives the full chain: 8, 4, 2 and 1 pixels make four.
    EXPECT_EQ(device.GetLevelCount(texture), 4u);
    LockedRect locked;
    ASSERT_EQ(device.LockRect(texture, 0, locked, 0), DeviceResult::Ok);
    EXPECT_EQ(locked.pitch, 16) << "two 8-byte blocks per row of blocks";
    EXPECT_EQ(device.LockRect(texture, 0, locked, 0), DeviceResult::InvalidCall);
    // Locks are held per level, so level 3 can be locked while level 0 still is.
    EXPECT_EQ(device.LockRect(texture, 3, locked, 0), DeviceResult::Ok);
    EXPECT_EQ(device.UnlockRect(texture, 0), DeviceResult::Ok);
    // The level was unlocked just before, and an unlock without a lock is refused.
    EXPECT_EQ(device.UnlockRect(texture, 0), DeviceResult::InvalidCall);
    device.UnlockRect(texture, 3);
    // Bound to a stage first, so that the release has a binding to clear.
    device.SetTexture(2, texture);
    device.ReleaseTexture(texture);
    EXPECT_EQ(device.GetBoundTexture(2), DeviceTexture::None);
    EXPECT_EQ(device.CreateTexture(8, 8, 5, 0, DeviceFormat::DXT1, DevicePool::Managed, texture),
              DeviceResult::InvalidCall)
        << "more levels than the chain has";
}

} // namespace
} // namespace velmar
