// Tests of vertex declarations, vertex buffers and index buffers: one shared
// declaration per bit set, element offsets from the format bits, sizes,
// memory figures and lock flags.
#include "Graphics/D3DIndexBuffer.h"
#include "Graphics/D3DVertexBuffer.h"
#include "Graphics/D3DVertexDeclaration.h"
#include "Graphics/IndexBufferContainer.h"
#include "Graphics/RenderStateManager.h"
#include "Graphics/VertexBufferContainer.h"
#include "Graphics/VertexDeclarationContainer.h"
#include "Graphics/VertexFormat.h"
#include "GraphicsTestFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmar
{
namespace
{

// Creates declarations and buffers through their containers and compares the results with the
// recorded device calls. SetUp clears that record, so the counts leave out what starting the
// device created. Count with an operation alone counts its calls, and with a list it counts the
// calls that carried those arguments. Each declaration or buffer a test obtains is matched by one
// Release, even when two requests gave the same object.
class BufferTest : public test::GraphicsTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartDevice());
        declarations = VertexDeclarationContainer::GetInstance();
        Calls().calls.clear();
    }

    VertexDeclarationContainer* declarations = nullptr;
};

TEST_F(BufferTest, OneDeclarationIsSharedPerBitSet)
{
    // The render manager and the quad batchers hold declarations of their
    // own from the start (bits 1, 2, 0x61 and 0x62), so these are new.
    const String firstName = String("VDEC") + declarations->GetUniqueSuffix();
    VertexDeclaration* first = declarations->GetDeclaration(0x42);
    VertexDeclaration* second = declarations->GetDeclaration(0x42);
    VertexDeclaration* other = declarations->GetDeclaration(0x45);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, other);
    // Both requests hold a reference to the same object, so both releases below are needed.
    EXPECT_EQ(first->GetReferenceCount(), 2);
    EXPECT_EQ(first->GetVertexSize(), 24);
    EXPECT_EQ(other->GetVertexSize(), 32);
    // The suffix was read before the first request, so it is the one the new declaration took for
    // its name.
    EXPECT_EQ(first->GetName(), firstName);
    EXPECT_EQ(LogCount("Created vertex declaration with format 00000042 and size 24\r\n"), 1u);
    // One call for 0x42 and one for 0x45; the repeated request did not reach the device.
    EXPECT_EQ(Calls().Count(DeviceOp::CreateVertexDeclaration), 2u);
    declarations->Release(first);
    declarations->Release(second);
    declarations->Release(other);
}

TEST_F(BufferTest, EveryElementOffsetComesFromTheFormatBits)
{
    // Position, tangent, binormal, colour, one pair: the colour after the
    // two vectors the older layout naming cannot express.
    auto* declaration = static_cast<D3DVertexDeclaration*>(declarations->GetDeclaration(0x79));
    ASSERT_NE(declaration, nullptr);
    EXPECT_EQ(declaration->GetVertexSize(), 48);
    // An FVF code has no flag for tangents or binormals, so only the element list describes this
    // layout in full.
    EXPECT_EQ(declaration->GetFVF(), VertexFVF::XYZ | VertexFVF::Diffuse | VertexFVF::Tex1);
    const std::vector<VertexElement>& elements = declaration->GetElements();
    // Five elements and the end marker.
    ASSERT_EQ(elements.size(), 6u);
    // An offset is the sum of the sizes before it: 12 bytes each for position, tangent and
    // binormal, then 4 for the colour. The pair starts at 40 and its 8 bytes end at the vertex
    // size of 48.
    const uint16_t offsets[] = {0, 12, 24, 36, 40};
    const uint8_t usages[] = {DeclUsage::Position, DeclUsage::Tangent, DeclUsage::Binormal, DeclUsage::Colour,
                              DeclUsage::TexCoord};
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(elements[i].offset, offsets[i]) << i;
        EXPECT_EQ(elements[i].usage, usages[i]) << i;
    }
    EXPECT_EQ(elements[5].stream, DeclEndStream);

    // The device is given this element list when the declaration is bound.
    RenderStateManager::GetInstance()->SetVertexDeclaration(declaration);
    EXPECT_EQ(Device().GetCurrentDeclaration(), declaration->GetDeviceDeclaration());
    declarations->Release(declaration);
    // Releasing a declaration that is still bound also clears it from the state manager, which
    // would otherwise keep a pointer to it.
    EXPECT_EQ(RenderStateManager::GetInstance()->GetCurrentDeclaration(), nullptr);
}

TEST_F(BufferTest, TangentsAndBinormalsCountInTheSizeButNotInTheFvfCode)
{
    auto* declaration = static_cast<D3DVertexDeclaration*>(declarations->GetDeclaration(0x19));
    ASSERT_NE(declaration, nullptr);
    EXPECT_EQ(declaration->GetFVF(), VertexFVF::XYZ);
    EXPECT_EQ(declaration->GetVertexSize(), 36);
    EXPECT_EQ(GetVertexSize(0x45), 32u);
    // The ten low bits without 0x40, the texture coordinate pair, with the sizes added in bit
    // order: 116 bytes.
    EXPECT_EQ(GetVertexSize(0x3FF & ~0x40u), 12u + 16 + 12 + 12 + 12 + 4 + 16 + 16 + 16);
    declarations->Release(declaration);
}

TEST_F(BufferTest, ADeclarationTheDeviceRefusesIsAnErrorAndNoDeclaration)
{
    // A refused declaration must leave no entry behind, because a later request for the same bits
    // would find it.
    const size_t before = declarations->GetCount();
    Device().FailNext(DeviceOp::CreateVertexDeclaration, DeviceResult::OutOfVideoMemory);
    EXPECT_EQ(declarations->GetDeclaration(0x45), nullptr);
    EXPECT_TRUE(LogHas("Error: CreateVertexDeclaration() failed\r\n"));
    EXPECT_EQ(declarations->GetCount(), before);
}

TEST_F(BufferTest, AStaticIndexBufferLocksWithoutFlagsAndCountsItsBytes)
{
    IndexBuffer* indices = IndexBufferContainer::GetInstance()->Create(String("IB_test"), String(""));
    ASSERT_NE(dynamic_cast<D3DIndexBuffer*>(indices), nullptr);
    ASSERT_TRUE(indices->Create(6, true, false));
    // 6 indices of 2 bytes each.
    EXPECT_EQ(indices->GetMemorySize(), 12u);
    EXPECT_EQ(indices->GetIndexSize(), 2);
    // The arguments are size, usage, format and pool. A static buffer goes into the managed pool,
    // while the dynamic vertex buffer in the next test uses the default pool.
    EXPECT_EQ(Calls().Count(DeviceOp::CreateIndexBuffer,
                            {12, DeviceUsage::WriteOnly, static_cast<uint32_t>(DeviceFormat::Index16),
                             static_cast<uint32_t>(DevicePool::Managed)}),
              1u);
    auto* data = static_cast<uint16_t*>(indices->LockAll());
    ASSERT_NE(data, nullptr);
    const uint32_t handle = static_cast<uint32_t>(static_cast<D3DIndexBuffer*>(indices)->GetDeviceBuffer());
    // Handle, offset, size and flags: LockAll covers the 12 bytes from offset 0.
    EXPECT_EQ(Calls().Count(DeviceOp::LockIndexBuffer, {handle, 0, 12, 0}), 1u);
    EXPECT_EQ(indices->Lock(2, 0), nullptr) << "one lock at a time";
    indices->Unlock();
    // Lock takes the size first and the offset second, so this asks for bytes 12 to 15 of a buffer
    // that ends at 12. The earlier lock is already undone, which leaves the range as the reason
    // for the refusal.
    EXPECT_EQ(indices->Lock(4, 12), nullptr) << "past the end";
    IndexBufferContainer::GetInstance()->Release(indices);
}

TEST_F(BufferTest, ADynamicVertexBufferDiscardsAtOffsetZeroAndAppendsElsewhere)
{
    VertexDeclaration* declaration = declarations->GetDeclaration(0x62);
    VertexBuffer* buffer = VertexBufferContainer::GetInstance()->Create(String("VB_test"), String(""));
    ASSERT_TRUE(buffer->Create(8192, declaration, true));
    EXPECT_EQ(buffer->GetStride(), 28);
    EXPECT_EQ(buffer->GetMemorySize(), 8192u * 28u);
    EXPECT_EQ(Calls().Count(DeviceOp::CreateVertexBuffer,
                            {8192u * 28u, DeviceUsage::WriteOnly | DeviceUsage::Dynamic, VertexFVF::XYZRHW |
                                                                                              VertexFVF::Diffuse |
                                                                                              VertexFVF::Tex1,
                             static_cast<uint32_t>(DevicePool::Default)}),
              1u);
    const uint32_t handle = static_cast<uint32_t>(static_cast<D3DVertexBuffer*>(buffer)->GetDeviceBuffer());
    // Discard lets the driver hand out fresh memory, so writing from the start need not wait for
    // drawing. NoOverwrite promises that data already in use is left alone, which is why it suits
    // the second half.
    ASSERT_NE(buffer->Lock(4096, 0), nullptr);
    buffer->Unlock();
    ASSERT_NE(buffer->Lock(4096, 4096), nullptr);
    buffer->Unlock();
    EXPECT_EQ(Calls().Count(DeviceOp::LockVertexBuffer, {handle, 0, 4096, DeviceLock::Discard}), 1u);
    EXPECT_EQ(Calls().Count(DeviceOp::LockVertexBuffer, {handle, 4096, 4096, DeviceLock::NoOverwrite}), 1u);

    RenderStateManager::GetInstance()->SetStreamSource(buffer);
    // Stream 0, the buffer, offset 0 and the stride of 16 + 4 + 8 bytes.
    EXPECT_EQ(Calls().Count(DeviceOp::SetStreamSource, {0, handle, 0, 28}), 1u);
    // The buffer is still bound at this point, so its release has to unbind it in the state
    // manager and on the device alike.
    VertexBufferContainer::GetInstance()->Release(buffer);
    EXPECT_EQ(RenderStateManager::GetInstance()->GetCurrentVertexBuffer(), nullptr);
    EXPECT_EQ(Device().GetCurrentStreamSource(), DeviceVertexBuffer::None);
    declarations->Release(declaration);
}

TEST_F(BufferTest, BufferCreationFailuresAreLogged)
{
    // A failure is armed for one operation, so the two creations fail separately and the
    // declaration below is still made.
    Device().FailNext(DeviceOp::CreateVertexBuffer, DeviceResult::OutOfVideoMemory);
    Device().FailNext(DeviceOp::CreateIndexBuffer, DeviceResult::OutOfVideoMemory);
    VertexDeclaration* declaration = declarations->GetDeclaration(0x45);
    VertexBuffer* vertices = VertexBufferContainer::GetInstance()->Create(String("VB_test"), String(""));
    EXPECT_FALSE(vertices->Create(4, declaration, false));
    EXPECT_TRUE(LogHas("Error: CreateVertexBuffer() Failed\r\n"));
    // The call above used up the armed failure, so here it is the missing declaration that is
    // refused.
    EXPECT_FALSE(vertices->Create(4, nullptr, false)) << "a buffer needs its layout";
    IndexBuffer* indices = IndexBufferContainer::GetInstance()->Create(String("IB_test"), String(""));
    EXPECT_FALSE(indices->Create(4, false, false));
    EXPECT_TRUE(LogHas("Error: CreateIndexBuffer() Failed\r\n"));
    // Creation failed, so there is no device buffer to map and Lock answers null.
    EXPECT_EQ(vertices->Lock(0, 0), nullptr);
    VertexBufferContainer::GetInstance()->Release(vertices);
    IndexBufferContainer::GetInstance()->Release(indices);
    declarations->Release(declaration);
}

} // namespace
} // namespace velmar
