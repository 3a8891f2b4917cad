// A vertex-animated mesh in pixels on the OpenGL device: a square whose two
// key frames stand left and right of the centre is advanced by the manager
// to the time halfway between them, drawn from its own vertex buffer, and
// compared pixel by pixel with the silhouette it must have there (centred,
// in the colour halfway between the keys'), with nothing left where either
// key stands. It needs a display (make test runs it under Xvfb).
#include "Graphics/D3DRenderStateManager.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/RenderGeometry.h"
#include "Graphics/RenderManager.h"
#include "Graphics/RenderTargetManager.h"
#include "Graphics/StaticMaterial.h"
#include "Graphics/VertexAnimationManager.h"
#include "Graphics/VertexBuffer.h"
#include "Graphics/VertexBufferContainer.h"
#include "Graphics/VertexDeclarationContainer.h"
#include "GLPixelFixture.h"
#include "VertexAnimationFile.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmar
{
namespace
{

constexpr int Size = 64;
constexpr float Depth = 2.0f;

class VertexAnimationPixelTest : public test::GLPixelFixture
{
protected:
    VertexAnimationPixelTest() : GLPixelFixture(Size, Size) {}

    void SetUp() override
    {
        GLPixelFixture::SetUp();
        if (!Ready())
        {
            return;
        }
        states = static_cast<D3DRenderStateManager*>(RenderStateManager::GetInstance());
        // At depth 2 the view spans -2 to 2.
        LookAlongZ(states);
        states->SetWorldMatrix(Matrix4());
    }

    void TearDown() override
    {
        animations.ReleaseAll();
        if (buffer != nullptr)
        {
            VertexBufferContainer::GetInstance()->Release(buffer);
        }
        if (declaration != nullptr)
        {
            VertexDeclarationContainer::GetInstance()->Release(declaration);
        }
        if (material != nullptr)
        {
            MaterialContainer::GetInstance()->Release(material);
        }
        GLPixelFixture::TearDown();
    }

    // The square from x0 to x1 and y -0.5 to 0.5, in the strip order that
    // faces the camera.
    static std::vector<test::AnimatedVertex> Square(float x0, float x1, uint32_t colour)
    {
        std::vector<test::AnimatedVertex> vertices(4);
        const float corners[4][2] = {{x0, 0.5f}, {x1, 0.5f}, {x0, -0.5f}, {x1, -0.5f}};
        for (size_t i = 0; i < 4; ++i)
        {
            vertices[i].position[0] = corners[i][0];
            vertices[i].position[1] = corners[i][1];
            vertices[i].position[2] = Depth;
            vertices[i].colour = colour;
        }
        return vertices;
    }

    D3DRenderStateManager* states = nullptr;
    VertexAnimationManager animations;
    VertexBuffer* buffer = nullptr;
    VertexDeclaration* declaration = nullptr;
    MaterialResource* material = nullptr;
};

TEST_F(VertexAnimationPixelTest, AMeshBetweenTwoKeysShowsTheSilhouetteOfThatTime)
{
    // Position and colour: red on the left at 0 s, blue on the right at 2 s.
    test::VertexAnimationFile file;
    file.colour = 1;
    file.AddFrame(0.0f, Square(-1.5f, -0.5f, 0xFFFF0000));
    file.AddFrame(2.0f, Square(0.5f, 1.5f, 0xFF0000FF));
    test::WriteTextFile("square.vertanim", file.Bytes());
    VertexAnimation* square = animations.Load("square", "square.vertanim");

    declaration = VertexDeclarationContainer::GetInstance()->GetDeclaration(0x21);
    VertexBufferContainer* buffers = VertexBufferContainer::GetInstance();
    buffer = buffers->Create(String("VB") + buffers->GetUniqueSuffix(), String(""));
    ASSERT_TRUE(buffer->Create(4, declaration, false));
    animations.AddInstance(buffer, square);
    animations.Update(0.5f);
    animations.Update(0.5f);

    MaterialContainer* materials = MaterialContainer::GetInstance();
    auto* flat = static_cast<StaticMaterial*>(materials->CreateMaterial(String("Animated"), String("")));
    flat->SetFlags(StaticMaterial::DefaultFlags | StaticMaterial::FlagVertexColour);
    material = flat;

    RenderTargetManager* frame = RenderTargetManager::GetInstance();
    backBuffer->SetClearColour(0xFF000000);
    ASSERT_TRUE(frame->BeginRender(nullptr));
    RenderGeometry geometry;
    geometry.SetVertexDeclaration(declaration);
    geometry.SetVertexBuffer(buffer);
    geometry.primitiveType = PrimitiveType::TriangleStrip;
    geometry.primitiveCount = 2;
    states->SetMaterial(flat);
    EXPECT_EQ(RenderManager::GetInstance()->DrawPrimitive(geometry), DeviceResult::Ok);
    frame->EndRender();
    const test::Picture picture = ReadBackBuffer();

    // At 1 s the square spans x and y -0.5 to 0.5, pixels 24 to 39; the
    // colour's channels are 255 / 2 truncated. The pixels on the edges
    // depend on the rasteriser and are not compared.
    const test::Rgb inside = {127, 0, 127};
    const test::Rgb outside = {0, 0, 0};
    int wrong = 0;
    for (int y = 0; y < Size; ++y)
    {
        for (int x = 0; x < Size; ++x)
        {
            const bool in = x >= 25 && x <= 38 && y >= 25 && y <= 38;
            const bool out = x < 23 || x > 40 || y < 23 || y > 40;
            if ((in && !test::Near(picture.At(x, y), inside, 2)) || (out && !test::Near(picture.At(x, y), outside, 2)))
            {
                if (++wrong <= 5)
                {
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << test::Near(picture.At(x, y), in ? inside : outside, 2).message();
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

} // namespace
} // namespace velmar
