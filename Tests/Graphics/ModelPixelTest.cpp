// A ".model" file drawn through the render manager on the OpenGL device: two
// subsets with the materials of the model's ".mtrl" (a flat unlit colour, and
// a texture found in the model's own folder) land where the camera puts
// them, with the right face towards it. Needs a display (make test runs it
// under Xvfb).
#include "Graphics/Model.h"

#include "Graphics/ModelContainer.h"
#include "Graphics/RenderStateManager.h"
#include "Graphics/RenderTargetManager.h"
#include "GLPixelFixture.h"
#include "ImageFileWriters.h"
#include "TestModelFile.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace velmar
{
namespace
{

constexpr int Size = 64;
constexpr int Tolerance = 3;

using test::Picture;
using test::TestModel;
using test::TestVertex;

MeshVertex Textured(float x, float y, float u, float v)
{
    MeshVertex vertex = TestVertex(x, y, 0);
    vertex.texCoord0 = Vector2(u, v);
    return vertex;
}

class ModelPixelTest : public test::GLPixelFixture
{
protected:
    ModelPixelTest() : GLPixelFixture(Size, Size) {}

    void SetUp() override
    {
        GLPixelFixture::SetUp();
        if (!Ready())
            return;
        // Two quads side by side in z = 0: red on the left (x -2 to 0), the
        // texture on the right (x 0 to 2), y -1 to 1, clockwise towards -z.
        TestModel sign;
        sign.textureSets = 1;
        sign.vertices = {Textured(-2, -1, 0, 1), Textured(-2, 1, 0, 0), Textured(0, 1, 1, 0), Textured(0, -1, 1, 1),
                          Textured(0, -1, 0, 1),  Textured(0, 1, 0, 0),  Textured(2, 1, 1, 0), Textured(2, -1, 1, 1)};
        sign.indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
        sign.subsets = {{"Red", 0, 0, 4, 0, 2}, {"Picture", 0, 4, 4, 6, 2}};
        test::WriteBinary("Models/Panels/sign.model", test::WriteModelImage(sign));
        test::WriteTextFile("Models/Panels/sign.mtrl", "Material \"Red\"\n{\n    Lit 0\n    Diffuse 1 0 0 1\n}\n"
                                                      "Material \"Picture\"\n{\n    Lit 0\n"
                                                      "    TextureMap \"stripes.bmp\"\n}\n");
        // Green above, blue below.
        test::TestImage image{4, 4, std::vector<uint8_t>(64, 0)};
        for (uint32_t y = 0; y < 4; ++y)
        {
            for (uint32_t x = 0; x < 4; ++x)
            {
                uint8_t* texel = image.At(x, y);
                texel[y < 2 ? 1 : 0] = 0xFF;
                texel[3] = 0xFF;
            }
        }
        test::WriteBinary("Models/Panels/stripes.bmp", test::WriteBMP(image, 24, false));

        states = RenderStateManager::GetInstance();
        // At depth 4 the view spans -4 to 4, 8 pixels a unit.
        LookAlongZ(states);
    }

    void TearDown() override
    {
        if (model != nullptr)
            ModelContainer::GetInstance()->Release(model);
        if (states != nullptr)
            states->ClearTextures();
        GLPixelFixture::TearDown();
    }

    Picture Draw(const Matrix4& world)
    {
        backBuffer->SetClearColour(0xFF000000);
        EXPECT_TRUE(backBuffer->BeginRender());
        states->SetWorldMatrix(world);
        model->Render();
        backBuffer->EndRender();
        return ReadBackBuffer();
    }

    RenderStateManager* states = nullptr;
    Model* model = nullptr;
};

TEST_F(ModelPixelTest, TheSubsetsLandWhereTheCameraPutsThemWithTheirMaterials)
{
    model = ModelContainer::GetInstance()->GetModel(String("Panels/sign"), 0);
    ASSERT_NE(model, nullptr) << LogText();
    ASSERT_EQ(RenderTargetManager::GetInstance()->GetPassMode(), 0);
    Matrix4 world;
    world.Translation(Vector3(0, 0, 4));
    const Picture picture = Draw(world);

    // Left panel: columns 16 to 32, rows 24 to 40.
    EXPECT_TRUE(test::Near(picture.At(24, 32), {0xFF, 0, 0}, Tolerance));
    EXPECT_TRUE(test::Near(picture.At(17, 25), {0xFF, 0, 0}, Tolerance));
    // Right panel: the texture's top half green, bottom half blue.
    EXPECT_TRUE(test::Near(picture.At(40, 27), {0, 0xFF, 0}, Tolerance));
    EXPECT_TRUE(test::Near(picture.At(40, 37), {0, 0, 0xFF}, Tolerance));
    // Nothing outside them.
    for (const auto& [x, y] : {std::pair{8, 32}, std::pair{56, 32}, std::pair{24, 20}, std::pair{40, 44}})
        EXPECT_TRUE(test::Near(picture.At(x, y), {0, 0, 0}, Tolerance)) << x << "," << y;
}

TEST_F(ModelPixelTest, TurnedAwayFromTheCameraItsBackFacesAreCulled)
{
    model = ModelContainer::GetInstance()->GetModel(String("Panels/sign"), 0);
    ASSERT_NE(model, nullptr) << LogText();
    // Half a turn about y, still 4 ahead: the panels face away.
    Matrix4 turn;
    turn.RotationY(3.14159265f);
    Matrix4 ahead;
    ahead.Translation(Vector3(0, 0, 4));
    const Picture picture = Draw(turn * ahead);
    EXPECT_TRUE(test::Near(picture.At(24, 32), {0, 0, 0}, Tolerance));
    EXPECT_TRUE(test::Near(picture.At(40, 32), {0, 0, 0}, Tolerance));
}

class ModelResetPixelTest : public test::LosableDeviceFixture<ModelPixelTest>
{
};

// The device remembers what it last sent; a reset, which unbinds everything
// and makes a new back buffer, must leave nothing of that behind.
TEST_F(ModelResetPixelTest, AfterADeviceLossAndResetTheSamePictureIsDrawn)
{
    model = ModelContainer::GetInstance()->GetModel(String("Panels/sign"), 0);
    ASSERT_NE(model, nullptr) << LogText();
    Matrix4 world;
    world.Translation(Vector3(0, 0, 4));
    const Picture before = Draw(world);
    ASSERT_TRUE(test::Near(before.At(40, 27), {0, 0xFF, 0}, Tolerance)) << "drawn at all";
    // Lost, then ready to be reset, as a lost window's device becomes.
    losable->Lose();
    losable->AllowReset();
    const Picture after = Draw(world);
    int differing = 0;
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x)
            differing += before.At(x, y) != after.At(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0) << "pixels that changed (the reset made a new, empty back buffer)";
}

} // namespace
} // namespace velmar
