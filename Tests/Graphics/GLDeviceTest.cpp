// Pixel tests of the OpenGL device: clears of the back buffer and of a
// render-target texture read back, and every texture file format uploaded
// and drawn to the screen through a textured quad, compared with a
// tolerance. They need a display (make test runs them under Xvfb).
#include "Graphics/Device/GLDevice.h"

#include "Graphics/D3DTexture.h"
#include "Graphics/RenderStateManager.h"
#include "Graphics/RenderTarget.h"
#include "Graphics/RenderTargetContainer.h"
#include "Graphics/TextureContainer.h"
#include "Graphics/VertexBuffer.h"
#include "Graphics/VertexBufferContainer.h"
#include "Graphics/VertexDeclarationContainer.h"
#include "GLPixelFixture.h"
#include "ImageFileWriters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

using test::Near;
using test::Picture;
using test::QuadrantImage;
using test::TestImage;
using test::WriteBytes;

// The sample points of the tests, such as 16 and 48 for the middles of the quadrants, are chosen
// for this size and must change with it.
constexpr int Size = 64;

class GLPixelTest : public test::GLPixelFixture
{
protected:
    GLPixelTest() : GLPixelFixture(Size, Size) {}

    void SetUp() override
    {
        GLPixelFixture::SetUp();
        // The device is used only when the base fixture reports that it is ready.
        if (!Ready())
        {
            return;
        }
        // 33 stands for OpenGL 3.3, which the "#version 330 core" shaders in these tests need.
        ASSERT_GE(gl->GetGLVersion(), 33);
    }

    // One frame: the back buffer cleared to black and the texture drawn over
    // it by a screen-sized quad, its corners on the pixel edges.
    void DrawTexture(Texture* texture, float u, float v)
    {
        // The declaration must describe the six floats of each vertex below: four of position, two
        // of texture coordinates. A failed ASSERT in this helper leaves only the helper, and the
        // calling test goes on to read the picture.
        VertexDeclaration* declaration = VertexDeclarationContainer::GetInstance()->GetDeclaration(0x42);
        ASSERT_NE(declaration, nullptr);
        VertexBuffer* quad = VertexBufferContainer::GetInstance()->Create(String("VB_quad"), String(""));
        ASSERT_TRUE(quad->Create(4, declaration, false));
        // Pixel centres lie on whole numbers, as in Direct3D 9, so pixel 0 starts at -0.5 and
        // pixel 63 ends at 63.5. The quad covers exactly 64 pixels, and a shift of half a pixel
        // would move the sampled texels.
        const float edge = Size - 0.5f;
        // Top left, top right, bottom left, bottom right: the order in which a strip makes two
        // triangles that share the diagonal.
        const float vertices[4][6] = {{-0.5f, -0.5f, 0.5f, 1.0f, 0.0f, 0.0f},
                                      {edge, -0.5f, 0.5f, 1.0f, u, 0.0f},
                                      {-0.5f, edge, 0.5f, 1.0f, 0.0f, v},
                                      {edge, edge, 0.5f, 1.0f, u, v}};
        void* data = quad->LockAll();
        ASSERT_NE(data, nullptr);
        // Copies 96 bytes, four vertices of 24, which must equal the size given to Create(). The
        // buffer has to be unlocked before it is drawn from.
        std::memcpy(data, vertices, sizeof(vertices));
        quad->Unlock();

        // None of the expected quadrants is black, so a quad that was not drawn fails each of the
        // comparisons.
        backBuffer->SetClearColour(0xFF000000);
        ASSERT_TRUE(backBuffer->BeginRender());
        RenderStateManager* states = RenderStateManager::GetInstance();
        states->SetVertexDeclaration(declaration);
        states->SetStreamSource(quad);
        states->SetTexture(0, texture);
        // The last argument counts triangles, not vertices: two from the four corners.
        EXPECT_EQ(gl->DrawPrimitive(DevicePrimitive::TriangleStrip, 0, 2), DeviceResult::Ok);
        backBuffer->EndRender();
        // Callers release their texture soon after this returns, so it must no longer be set on a
        // stage.
        states->ClearTextures();
        VertexBufferContainer::GetInstance()->Release(quad);
        VertexDeclarationContainer::GetInstance()->Release(declaration);
    }
};

TEST_F(GLPixelTest, TheBackBufferIsClearedToItsColour)
{
    // The colour is laid out as alpha, red, green, blue, so 0xFF336699 must read back as 0x33,
    // 0x66, 0x99. BeginRender() does the clearing, as nothing is drawn.
    backBuffer->SetClearColour(0xFF336699);
    ASSERT_TRUE(backBuffer->BeginRender());
    backBuffer->EndRender();
    const Picture picture = ReadBackBuffer();
    // The samples take in the corners, so a clear limited to a smaller viewport would show.
    for (int y : {0, 31, 63})
    {
        for (int x : {0, 40, 63})
        {
            EXPECT_TRUE(Near(picture.At(x, y), {0x33, 0x66, 0x99}, 0)) << x << "," << y;
        }
    }
}

TEST_F(GLPixelTest, ARenderTargetTextureIsClearedToItsColourAndLeavesTheBackBufferAlone)
{
    // The back buffer is made black first. If the target's clear went to it by mistake, the last
    // check would find 0x204080 there.
    backBuffer->SetClearColour(0xFF000000);
    ASSERT_TRUE(backBuffer->BeginRender());
    backBuffer->EndRender();
    RenderTarget* target = RenderTargetContainer::GetInstance()->Create(String("Mirror"), String(""));
    ASSERT_TRUE(target->Create(32, 16, 22, true));
    target->SetClearColour(0xFF204080);
    ASSERT_TRUE(target->BeginRender());
    target->EndRender();

    void* bits = nullptr;
    int pitch = 0;
    ASSERT_TRUE(target->GetTexture()->Lock(0, &bits, &pitch));
    const auto* texels = static_cast<const uint8_t*>(bits);
    for (int y : {0, 15})
    {
        for (int x : {0, 31})
        {
            // Rows are pitch bytes apart, which may be more than the 128 bytes that 32 texels
            // fill, so the width must not be used to step down.
            const uint8_t* p = texels + y * pitch + x * 4;
            // Texels lie in memory as blue, green, red, alpha, so the indices run backwards to
            // give red first.
            EXPECT_TRUE(Near({p[2], p[1], p[0]}, {0x20, 0x40, 0x80}, 0)) << x << "," << y;
            EXPECT_EQ(p[3], 0xFF);
        }
    }
    target->GetTexture()->Unlock();
    // Read only after the target has been rendered and unlocked, as it is the later state of the
    // back buffer that matters.
    EXPECT_TRUE(Near(ReadBackBuffer().At(10, 10), {0, 0, 0}, 0));
    RenderTargetContainer::GetInstance()->Release(target);
}

// What the driver says about GLSL that does not build reaches the log under
// the device's own line, and a pair that does not link draws nothing.
TEST_F(GLPixelTest, ShadersThatDoNotBuildAreLoggedWithTheDriversWordsAndDrawNothing)
{
    // Returns what follows the given line up to the next line end. It is empty both when the line
    // is missing and when no words come after it, so one check for text covers the two. If no
    // further line end is found, substr() stops at the end of the log.
    const auto driverLineAfter = [this](const std::string& line) {
        const std::string text = LogText();
        const size_t at = text.find(line);
        if (at == std::string::npos)
        {
            return std::string();
        }
        const size_t start = at + line.size();
        return text.substr(start, text.find("\r\n", start) - start);
    };

    DeviceShaderCode broken;
    // The name undeclared is defined nowhere, so the failure comes at compile time and
    // CreateVertexShader() itself must report it.
    broken.source = "#version 330 core\nvoid main()\n{\n    gl_Position = undeclared;\n}\n";
    DeviceVertexShader refused = DeviceVertexShader::None;
    EXPECT_NE(gl->CreateVertexShader(broken, refused), DeviceResult::Ok);
    EXPECT_FALSE(driverLineAfter("Error: GLDevice, a vertex shader does not compile\r\n").empty()) << LogText();

    // Each half compiles; the two disagree on the type of the varying.
    DeviceShaderCode vertexCode;
    // The output is a vec4 and the pixel shader's input of the same name a vec3. Neither half can
    // show the mismatch alone, so both creations succeed and only linking the pair fails.
    vertexCode.source = "#version 330 core\nlayout(location = 0) in vec4 inPosition;\nout vec4 qv_colour;\n"
                        "void main()\n{\n    gl_Position = vec4(inPosition.xyz, 1.0);\n"
                        "    qv_colour = vec4(1.0);\n}\n";
    DeviceShaderCode pixelCode;
    pixelCode.source = "#version 330 core\nin vec3 qv_colour;\nout vec4 colour;\n"
                       "void main()\n{\n    colour = vec4(qv_colour, 1.0);\n}\n";
    DeviceVertexShader vertexShader = DeviceVertexShader::None;
    DevicePixelShader pixelShader = DevicePixelShader::None;
    ASSERT_EQ(gl->CreateVertexShader(vertexCode, vertexShader), DeviceResult::Ok) << LogText();
    ASSERT_EQ(gl->CreatePixelShader(pixelCode, pixelShader), DeviceResult::Ok) << LogText();

    backBuffer->SetClearColour(0xFF000000);
    ASSERT_TRUE(backBuffer->BeginRender());
    ASSERT_EQ(gl->SetFVF(VertexFVF::XYZ), DeviceResult::Ok);
    ASSERT_EQ(gl->SetVertexShader(vertexShader), DeviceResult::Ok);
    ASSERT_EQ(gl->SetPixelShader(pixelShader), DeviceResult::Ok);
    // In clip space these corners reach far enough for one triangle to cover the whole view. Had
    // the pair drawn at all, the centre would be white instead of black.
    const float triangle[3][3] = {{-1.0f, -1.0f, 0.5f}, {-1.0f, 3.0f, 0.5f}, {3.0f, -1.0f, 0.5f}};
    // The draw call still returns Ok. The failed link is seen only in the log and in the untouched
    // picture.
    EXPECT_EQ(gl->DrawPrimitiveUP(DevicePrimitive::TriangleList, 1, triangle, sizeof(triangle[0])),
              DeviceResult::Ok);
    // The shaders are taken off the device before they are released further down.
    gl->SetVertexShader(DeviceVertexShader::None);
    gl->SetPixelShader(DevicePixelShader::None);
    backBuffer->EndRender();
    EXPECT_FALSE(driverLineAfter("Error: GLDevice, a vertex and a pixel shader do not link\r\n").empty())
        << LogText();
    EXPECT_TRUE(Near(ReadBackBuffer().At(32, 32), {0, 0, 0}, 0));
    gl->ReleaseVertexShader(vertexShader);
    gl->ReleasePixelShader(pixelShader);
}

// One file format: how to make the file from the test image, and how far a colour may be off. make
// is a plain function pointer, so the lambdas given for it cannot capture anything.
struct FormatCase
{
    const char* name;
    const char* file;
    std::vector<uint8_t> (*make)(const TestImage&);
    int tolerance;
};

// Test names print the case's name rather than its bytes.
void PrintTo(const FormatCase& c, std::ostream* out)
{
    *out << c.name;
}

class TextureFormatPixelTest : public GLPixelTest, public ::testing::WithParamInterface<FormatCase>
{
};

TEST_P(TextureFormatPixelTest, TheTextureIsDrawnWithItsQuadrantsInPlace)
{
    const FormatCase& c = GetParam();
    // Drawn over 64 pixels, each texel of the 16 x 16 image covers 4 x 4 pixels and the quadrants
    // meet at pixel 32.
    const TestImage image = QuadrantImage(16, 16);
    WriteBytes(std::string("Textures/") + c.file, c.make(image));
    TextureContainer* textures = TextureContainer::GetInstance();
    Texture* texture = nullptr;
    const std::string file = c.file;
    // The extension picks the way of loading, so a new format with another extension goes through
    // GetTexture() unless it is added here.
    if (file.find(".png") != std::string::npos || file.find(".jpg") != std::string::npos)
    {
        // Files that are not found by name are loaded by path.
        texture = textures->CreateTexture(String(c.name), String(""));
        ASSERT_TRUE(texture->Load(String(c.file), false)) << LogText();
    }
    else
    {
        texture = textures->GetTexture(String(c.file));
        // A failed lookup gives the default texture and not null, so only a comparison with it
        // shows that the file was not loaded.
        ASSERT_NE(texture, textures->Get(String("Default Texture"))) << LogText();
    }
    DrawTexture(texture, 1.0f, 1.0f);
    const Picture picture = ReadBackBuffer();
    const int t = c.tolerance;
    // Four different colours in the quadrants reveal a picture that is flipped, mirrored or has
    // red and blue exchanged, which one plain colour would not.
    EXPECT_TRUE(Near(picture.At(16, 16), {255, 0, 0}, t)) << c.name << " top left red";
    EXPECT_TRUE(Near(picture.At(48, 16), {0, 255, 0}, t)) << c.name << " top right green";
    EXPECT_TRUE(Near(picture.At(16, 48), {0, 0, 255}, t)) << c.name << " bottom left blue";
    EXPECT_TRUE(Near(picture.At(48, 48), {255, 255, 255}, t)) << c.name << " bottom right white";
    // The points close to two opposite corners catch an edge that wraps round or is shifted, which
    // the middles of the quadrants would miss.
    EXPECT_TRUE(Near(picture.At(1, 1), {255, 0, 0}, t)) << c.name << " first pixel";
    EXPECT_TRUE(Near(picture.At(62, 62), {255, 255, 255}, t)) << c.name << " last pixel";
    textures->Release(texture);
}

// Formats that keep the colours exactly get a tolerance of 0, the block-compressed ones 8 and JPEG
// 24. The four TGA cases store the same picture from different corners, and all must come out
// upright. The names become test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Formats, TextureFormatPixelTest,
    ::testing::Values(
        FormatCase{"dxt1", "Dxt1.dds",
                   [](const TestImage& i) { return test::WriteDDS(i, test::DDSFourCC('D', 'X', 'T', '1')); }, 8},
        FormatCase{"dxt5", "Dxt5.dds",
                   [](const TestImage& i) { return test::WriteDDS(i, test::DDSFourCC('D', 'X', 'T', '5')); }, 8},
        FormatCase{"dds_32_bit", "Plain.dds", [](const TestImage& i) { return test::WriteDDS(i, 0); }, 0},
        FormatCase{"png", "Logo.png", [](const TestImage& i) { return test::WritePNG(i); }, 0},
        FormatCase{"jpeg", "Photo.jpg", [](const TestImage& i) { return test::WriteJPEG(i, 95); }, 24},
        FormatCase{"tga_bottom_left", "BottomLeft.tga",
                   [](const TestImage& i) { return test::WriteTGA(i, false, false, false); }, 0},
        FormatCase{"tga_top_left", "TopLeft.tga",
                   [](const TestImage& i) { return test::WriteTGA(i, true, false, false); }, 0},
        FormatCase{"tga_bottom_right", "BottomRight.tga",
                   [](const TestImage& i) { return test::WriteTGA(i, false, true, true); }, 0},
        FormatCase{"tga_top_right", "TopRight.tga",
                   [](const TestImage& i) { return test::WriteTGA(i, true, true, false, 24); }, 0},
        FormatCase{"bmp_24_bit", "Bitmap.bmp", [](const TestImage& i) { return test::WriteBMP(i, 24, false); }, 0},
        FormatCase{"bmp_8_bit", "Palette.bmp", [](const TestImage& i) { return test::WriteBMP(i, 8, true); }, 0}),
    [](const ::testing::TestParamInfo<FormatCase>& param) { return std::string(param.param.name); });

TEST_F(GLPixelTest, AnImageSmallerThanItsTextureIsDrawnFromTheTopLeftCorner)
{
    const TestImage image = QuadrantImage(12, 12);
    WriteBytes("Textures/Small.tga", test::WriteTGA(image, false, false, false));
    Texture* texture = TextureContainer::GetInstance()->GetTexture(String("Small"));
    // The width is that of the image, 12, and not that of the 16 x 16 texture it is stored in.
    // Code that works out texture coordinates has to take account of the difference.
    ASSERT_EQ(texture->GetWidth(), 12);
    // The quad samples only the image's part of the 16 x 16 texture.
    DrawTexture(texture, 12.0f / 16.0f, 12.0f / 16.0f);
    const Picture picture = ReadBackBuffer();
    EXPECT_TRUE(Near(picture.At(16, 16), {255, 0, 0}, 0));
    EXPECT_TRUE(Near(picture.At(48, 16), {0, 255, 0}, 0));
    EXPECT_TRUE(Near(picture.At(16, 48), {0, 0, 255}, 0));
    EXPECT_TRUE(Near(picture.At(62, 62), {255, 255, 255}, 0));
    TextureContainer::GetInstance()->Release(texture);
}

} // namespace
} // namespace velmar
