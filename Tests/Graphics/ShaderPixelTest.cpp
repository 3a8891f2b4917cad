// Shaders in pixels on the OpenGL device: a material drawn with the
// vs_Diffuse / ps_Col pair compiled from HLSL, its colour fed to the
// shaders as a constant by the render-state manager, read back from the
// back buffer. They need a display (make test runs them under Xvfb).
#include "Graphics/Device/GLDevice.h"

#include "Graphics/MaterialContainer.h"
#include "Graphics/RenderGeometry.h"
#include "Graphics/RenderManager.h"
#include "Graphics/RenderStateManager.h"
#include "Graphics/RenderTarget.h"
#include "Graphics/RenderTargetManager.h"
#include "Graphics/StaticMaterial.h"
#include "Graphics/VertexDeclarationContainer.h"
#include "Graphics/VertexShaderContainer.h"
#include "GLPixelFixture.h"
#include "ShaderTestDevice.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmar
{
namespace
{

constexpr int Size = 64;
constexpr int Tolerance = 3;

struct Position
{
    float x, y, z;
};
constexpr uint32_t PositionBits = 0x1;

// The pixel fixture with the shader switch on: the same window, device and
// folder, with the default shaders' sources written before the device
// compiles them.
class ShaderPixelTest : public test::GLPixelFixture
{
protected:
    ShaderPixelTest() : GLPixelFixture(Size, Size) {}

    std::unique_ptr<D3DGraphicsDevice> MakeDevice() override
    {
        test::WriteDefaultShaders();
        return std::make_unique<test::ShaderTestDevice>(window, windowWidth, windowHeight,
                                                        std::make_unique<GLDevice>());
    }

    void SetUp() override
    {
        GLPixelFixture::SetUp();
        if (!Ready())
        {
            return;
        }
        states = RenderStateManager::GetInstance();
        materials = MaterialContainer::GetInstance();
        // Positions are clip coordinates: +y is the top of the picture.
        states->SetWorldMatrix(Matrix4());
        states->SetViewMatrix(Matrix4());
        states->SetProjectionMatrix(Matrix4());
    }

    void TearDown() override
    {
        if (material != nullptr)
        {
            materials->Release(material);
            material = nullptr;
        }
        GLPixelFixture::TearDown();
    }

    RenderStateManager* states = nullptr;
    MaterialContainer* materials = nullptr;
    StaticMaterial* material = nullptr;
};

TEST_F(ShaderPixelTest, TheDiffusePairDrawsTheMaterialColourWhereTheGeometryIs)
{
    if (!Ready())
    {
        return;
    }
    material = static_cast<StaticMaterial*>(materials->CreateMaterial(String("Shaded"), String("")));
    material->SetVertexShader(String("vs_Diffuse"));
    material->SetPixelShader(String("ps_Col"));
    ASSERT_NE(material->GetVertexShader(), nullptr);
    ASSERT_NE(material->GetVertexShader(), VertexShaderContainer::GetInstance()->GetDefaultShader()) << LogText();
    material->SetDiffuse(Colour(0.25f, 0.5f, 1.0f, 1.0f));
    material->SetCullMode(0);

    // A rectangle over the top half of the middle, from x -0.5 to 0.5.
    const std::vector<Position> quad = {{-0.5f, 0.0f, 0.5f}, {-0.5f, 1.0f, 0.5f}, {0.5f, 1.0f, 0.5f},
                                        {-0.5f, 0.0f, 0.5f}, {0.5f, 1.0f, 0.5f},  {0.5f, 0.0f, 0.5f}};
    VertexDeclaration* declaration = VertexDeclarationContainer::GetInstance()->GetDeclaration(PositionBits);
    ASSERT_NE(declaration, nullptr);
    RenderGeometry geometry;
    geometry.SetVertexDeclaration(declaration);
    VertexDeclarationContainer::GetInstance()->Release(declaration);
    geometry.primitiveType = PrimitiveType::TriangleList;
    geometry.primitiveCount = 2;

    backBuffer->SetClearColour(0xFF000000);
    ASSERT_TRUE(RenderTargetManager::GetInstance()->BeginRender(nullptr));
    states->SetMaterial(material);
    EXPECT_EQ(RenderManager::GetInstance()->DrawPrimitiveUP(geometry, quad.data()), DeviceResult::Ok);
    RenderTargetManager::GetInstance()->EndRender();
    const test::Picture picture = ReadBackBuffer();

    EXPECT_TRUE(test::Near(picture.At(32, 8), {64, 128, 255}, Tolerance)) << LogText();
    EXPECT_TRUE(test::Near(picture.At(20, 28), {64, 128, 255}, Tolerance));
    // Below the middle, and beside the rectangle, the clear colour.
    EXPECT_TRUE(test::Near(picture.At(32, 48), {0, 0, 0}, Tolerance));
    EXPECT_TRUE(test::Near(picture.At(4, 8), {0, 0, 0}, Tolerance));
    EXPECT_TRUE(test::Near(picture.At(60, 8), {0, 0, 0}, Tolerance));
    EXPECT_EQ(LogText().find("GLDevice"), std::string::npos) << LogText();
}

} // namespace
} // namespace velmar
