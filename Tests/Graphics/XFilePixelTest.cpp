// Pixel test of the X-file reader on the OpenGL device: a textured ".x" cube
// loaded as a model and drawn through the render manager with its material
// lands where the camera, the model's world matrix and the file's frame put
// it, with its texture the way up the file maps it and its front faces the
// ones the file winds clockwise. It needs a display (make test runs it under
// Xvfb).
#include "Foundation/Matrix4.h"
#include "Foundation/Vector3.h"
#include "Graphics/D3DRenderStateManager.h"
#include "Graphics/Model.h"
#include "Graphics/ModelContainer.h"
#include "Graphics/RenderTarget.h"
#include "Graphics/RenderTargetManager.h"
#include "GLPixelFixture.h"
#include "ImageFileWriters.h"
#include "XFileWriters.h"

#include <gtest/gtest.h>

namespace velmar
{
namespace
{

constexpr int Size = 64;
constexpr int Tolerance = 3;

class XFilePixelTest : public test::GLPixelFixture
{
protected:
    XFilePixelTest() : GLPixelFixture(Size, Size) {}

    void SetUp() override
    {
        GLPixelFixture::SetUp();
        if (!Ready())
        {
            return;
        }
        states = static_cast<D3DRenderStateManager*>(RenderStateManager::GetInstance());
        frame = RenderTargetManager::GetInstance();
        LookAlongZ(states);
    }

    void TearDown() override
    {
        if (model != nullptr)
        {
            ModelContainer::GetInstance()->Release(model);
            model = nullptr;
        }
        if (states != nullptr)
        {
            states->SetRenderPassState(frame);
            states->ClearTextures();
        }
        GLPixelFixture::TearDown();
    }

    D3DRenderStateManager* states = nullptr;
    RenderTargetManager* frame = nullptr;
    Model* model = nullptr;
};

TEST_F(XFilePixelTest, ATexturedCubeLandsWhereTheCameraAndItsFrameSay)
{
    if (!Ready())
    {
        return;
    }
    // The file's frame moves the cube by 1 along x; the world matrix moves
    // it to depth 4, so its -z side (textured) spans x 0 to 2 and y -1 to 1
    // at depth 3: screen x 32 to 53, y 21 to 43.
    test::XTestMesh cube = test::CubeMesh("xcube.tga");
    cube.frame[12] = 1.0f;
    test::WriteBytes("Models/xcube.x", test::XTestBinary(cube));
    test::WriteBytes("Textures/Models/xcube.tga", test::WriteTGA(test::QuadrantImage(16, 16), true, false, false));
    model = ModelContainer::GetInstance()->GetModel(String("xcube.x"), 0);
    ASSERT_NE(model, nullptr) << LogText();

    Matrix4 world;
    world.Translation(Vector3(0.0f, 0.0f, 4.0f));
    states->SetWorldMatrix(world);
    backBuffer->SetClearColour(0xFF000000);
    ASSERT_TRUE(frame->BeginRender(nullptr));
    model->Render();
    frame->EndRender();
    const test::Picture picture = ReadBackBuffer();

    struct Probe
    {
        const char* what;
        int x;
        int y;
        test::Rgb expected;
    };
    const Probe probes[] = {
        {"texture top left", 37, 26, {255, 0, 0}},
        {"texture top right", 48, 26, {0, 255, 0}},
        {"texture bottom left", 37, 37, {0, 0, 255}},
        {"texture bottom right", 48, 37, {255, 255, 255}},
        {"left of the cube", 26, 32, {0, 0, 0}},
        {"right of the cube", 58, 32, {0, 0, 0}},
        {"above the cube", 42, 16, {0, 0, 0}},
        {"below the cube", 42, 48, {0, 0, 0}},
    };
    for (const Probe& probe : probes)
    {
        EXPECT_TRUE(test::Near(picture.At(probe.x, probe.y), probe.expected, Tolerance))
            << probe.what << " at " << probe.x << ", " << probe.y;
    }
}

} // namespace
} // namespace velmar
