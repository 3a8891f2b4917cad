// Pixel tests of the fixed-function pipeline on the OpenGL device: geometry
// drawn through the render manager with materials set through the state
// cache, inside frames of the render-target manager, read back from the
// back buffer and compared within a tolerance. Covered: the stage
// operations and arguments the materials use, the texture factor with and
// without a texture, alpha blending and the alpha test, an additive lit
// draw over an ambient draw with the equal depth test of the lighting pass,
// culling by winding, scissor, fog, the point light's range, wireframe and
// point fill, depth-biased lines over a surface, and pre-transformed quads
// on exact pixels. They need a display (make test runs them under Xvfb).
#include "Graphics/Device/GLDevice.h"

#include "Graphics/D3DRenderStateManager.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/RenderGeometry.h"
#include "Graphics/RenderManager.h"
#include "Graphics/RenderTarget.h"
#include "Graphics/RenderTargetContainer.h"
#include "Graphics/RenderTargetManager.h"
#include "Graphics/StaticMaterial.h"
#include "Graphics/Texture.h"
#include "Graphics/TextureContainer.h"
#include "Graphics/VertexDeclarationContainer.h"
#include "GLPixelFixture.h"
#include "TestMaterial.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

// Width and height are equal to suit the projection's aspect of 1. Many probes are written as
// plain pixel numbers for 64, so another size means working them out again.
constexpr int Size = 64;
// Leaves room for rounding: an ambient of 0.25, for example, is 63.75 of 255 and is expected as
// 64.
constexpr int Tolerance = 3;

using test::Picture;
using test::Rgb;

::testing::AssertionResult Near(const Rgb& actual, const Rgb& expected, int tolerance = Tolerance)
{
    return test::Near(actual, expected, tolerance);
}

// Vertex layouts, as vertex-format bits and as the floats they hold.
struct Pretransformed
{
    // Positions are in pixels with y downwards. Vertices are passed as raw memory, so the field
    // order has to match the declaration's.
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
// Has to describe the struct above. Draw compares the sizes, 28 bytes here, but would not notice
// two fields of equal size swapped.
constexpr uint32_t PretransformedBits = 0x62;

struct Lit
{
    // The normal feeds the lighting; there is no colour, so the surface colour has to come from
    // the material.
    float x, y, z;
    float nx, ny, nz;
};
constexpr uint32_t LitBits = 0x5;

struct Coloured
{
    float x, y, z;
    uint32_t colour;
};
constexpr uint32_t ColouredBits = 0x21;

// Gives the tests a camera, factories for materials and textures, and drawing helpers. A test
// makes its materials, calls Begin, draws, and calls End for the picture; what the factories made
// is recorded and released in TearDown.
class FixedFunctionPixelTest : public test::GLPixelFixture
{
protected:
    FixedFunctionPixelTest() : GLPixelFixture(Size, Size) {}

    void SetUp() override
    {
        GLPixelFixture::SetUp();
        // When the base is not ready the pointers below stay null, which is why TearDown checks
        // them.
        if (!Ready())
        {
            return;
        }
        // The cast is unchecked: it relies on the installed instance being a
        // D3DRenderStateManager.
        states = static_cast<D3DRenderStateManager*>(RenderStateManager::GetInstance());
        materials = MaterialContainer::GetInstance();
        renderer = RenderManager::GetInstance();
        frame = RenderTargetManager::GetInstance();
        // A camera at the origin looking along +z, 90 degrees, so that at
        // depth d the view spans -d to d in x and y.
        Matrix4 projection;
        // A point at x and depth d lands in column 32 + 32 * x / d: x = -10 at depth 10 is column
        // 0, x = 0 is column 32. Geometry must lie between depths 1 and 100 or it is clipped.
        projection.PerspectiveFov(1.5707964f, 1.0f, 1.0f, 100.0f);
        states->SetProjectionMatrix(projection);
        Matrix4 identity;
        states->SetViewMatrix(identity);
        states->SetWorldMatrix(identity);
    }

    void TearDown() override
    {
        if (states != nullptr)
        {
            // Some tests install a pass state that is a local variable, already gone by now, so
            // the manager is pointed back at the frame before anything else uses it.
            states->SetRenderPassState(frame);
            // Unbinds the textures before they are released below.
            states->ClearTextures();
        }
        if (materials != nullptr)
        {
            // Materials go before textures because their stages refer to them, and the base is
            // torn down last because both containers are still needed here.
            for (MaterialResource* material : made)
            {
                materials->Release(material);
            }
        }
        for (Texture* texture : textures)
        {
            TextureContainer::GetInstance()->Release(texture);
        }
        GLPixelFixture::TearDown();
    }

    // The unique suffix keeps the materials of one test, and of successive tests, from meeting
    // under the same name. The result is recorded for TearDown, so the caller must not release it.
    StaticMaterial* MakeMaterial(uint8_t flags)
    {
        const String name = String("Pixels") + materials->GetUniqueSuffix();
        auto* material = static_cast<StaticMaterial*>(materials->CreateMaterial(name, String("")));
        material->SetFlags(flags);
        made.push_back(material);
        return material;
    }

    // A texture of the given texels (ARGB), point-sampled and clamped when
    // added to a material with AddStage.
    Texture* MakeTexture(int width, int height, const std::function<uint32_t(int, int)>& texel)
    {
        const String name = String("PixelTexture") + TextureContainer::GetInstance()->GetUniqueSuffix();
        Texture* texture = TextureContainer::GetInstance()->CreateTexture(name, String(""));
        // Recorded before the texture is filled, so that it is released even if an expectation
        // below fails.
        textures.push_back(texture);
        EXPECT_TRUE(texture->CreateDynamic(width, height, 22));
        void* bits = nullptr;
        int pitch = 0;
        EXPECT_TRUE(texture->Lock(0, &bits, &pitch));
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                const uint32_t argb = texel(x, y);
                // Rows are stepped by the pitch, which may be larger than width * 4. Copying the
                // whole integer stores the bytes as blue, green, red, alpha on a little-endian
                // machine.
                std::memcpy(static_cast<uint8_t*>(bits) + y * pitch + x * 4, &argb, 4);
            }
        }
        texture->Unlock();
        return texture;
    }

    // Configures the stage just added, so the order of calls is the order of the stages. Point
    // sampling gives each probe the colour of one texel; filtering would blend neighbouring
    // texels, as in the two-texel alpha test texture.
    static void AddStage(StaticMaterial* material, Texture* texture)
    {
        material->AddTexture(texture, 0);
        TextureStage* stage = material->GetStage(material->GetTextureCount() - 1);
        stage->addressU = stage->addressV = stage->addressW = 1;
        stage->magFilter = stage->minFilter = 1;
        stage->mipFilter = 0;
    }

    void Begin(uint32_t clear = 0xFF000000)
    {
        // The clear colour is set before the frame begins. Tests often pick one that differs from
        // the expected result, so that a draw which did nothing cannot pass.
        backBuffer->SetClearColour(clear);
        ASSERT_TRUE(frame->BeginRender(nullptr));
    }

    Picture End()
    {
        // The frame is finished before the back buffer is read, so the picture holds all of its
        // draws.
        frame->EndRender();
        return ReadBackBuffer();
    }

    // Draws vertices straight from memory, with a declaration looked up from the format bits. A
    // null material leaves the current states alone, which lets a test override single states
    // after SetMaterial.
    template <class Vertex>
    void Draw(Material* material, uint32_t bits, PrimitiveType type, const std::vector<Vertex>& vertices,
              int primitives)
    {
        VertexDeclaration* declaration = VertexDeclarationContainer::GetInstance()->GetDeclaration(bits);
        ASSERT_NE(declaration, nullptr);
        // Guards against a struct that does not match its bits: 28 bytes for Pretransformed, 24
        // for Lit, 16 for Coloured. A mismatch would make the device step through the array at the
        // wrong stride.
        ASSERT_EQ(static_cast<size_t>(declaration->GetVertexSize()), sizeof(Vertex));
        RenderGeometry geometry;
        geometry.SetVertexDeclaration(declaration);
        VertexDeclarationContainer::GetInstance()->Release(declaration);
        geometry.primitiveType = type;
        geometry.primitiveCount = primitives;
        if (material != nullptr)
        {
            states->SetMaterial(material);
        }
        EXPECT_EQ(renderer->DrawPrimitiveUP(geometry, vertices.data()), DeviceResult::Ok);
    }

    // Pixels x0 to x1 - 1 and y0 to y1 - 1: the corners on the pixel edges,
    // half a pixel from Direct3D's centres.
    void Rect(Material* material, float x0, float y0, float x1, float y1, uint32_t colour = 0xFFFFFFFF,
              float z = 0.5f)
    {
        // For x0 = 10 and x1 = 20 the corners are at 9.5 and 19.5, which encloses the centres 10
        // to 19, ten pixels. The strip starts top left, top right, bottom left, so it is clockwise
        // on the screen. The texture spans the rectangle once.
        const std::vector<Pretransformed> quad = {{x0 - 0.5f, y0 - 0.5f, z, 1, colour, 0, 0},
                                                  {x1 - 0.5f, y0 - 0.5f, z, 1, colour, 1, 0},
                                                  {x0 - 0.5f, y1 - 0.5f, z, 1, colour, 0, 1},
                                                  {x1 - 0.5f, y1 - 0.5f, z, 1, colour, 1, 1}};
        Draw(material, PretransformedBits, PrimitiveType::TriangleStrip, quad, 2);
    }

    // A square facing the camera at depth z, from x0 to x1 and y0 to y1.
    void Wall(Material* material, float x0, float y0, float x1, float y1, float z, uint32_t colour = 0xFFFFFFFF)
    {
        // World y points up, so y1 is the top edge and comes first; this gives the same clockwise
        // winding as Rect.
        const std::vector<Coloured> quad = {
            {x0, y1, z, colour}, {x1, y1, z, colour}, {x0, y0, z, colour}, {x1, y0, z, colour}};
        Draw(material, ColouredBits, PrimitiveType::TriangleStrip, quad, 2);
    }

    void LitWall(Material* material, float x0, float y0, float x1, float y1, float z)
    {
        // The normals point back at the camera, against a light shining along +z. Light is
        // computed at the four corners and interpolated, so the corners' distances and angles
        // decide what the middle looks like.
        const std::vector<Lit> quad = {
            {x0, y1, z, 0, 0, -1}, {x1, y1, z, 0, 0, -1}, {x0, y0, z, 0, 0, -1}, {x1, y0, z, 0, 0, -1}};
        Draw(material, LitBits, PrimitiveType::TriangleStrip, quad, 2);
    }

    // These four belong to the engine and are not released here; the two lists below hold what
    // TearDown must release.
    D3DRenderStateManager* states = nullptr;
    MaterialContainer* materials = nullptr;
    RenderManager* renderer = nullptr;
    RenderTargetManager* frame = nullptr;
    std::vector<MaterialResource*> made;
    std::vector<Texture*> textures;
};

// With VertexColour the vertex supplies the colour instead of the material's diffuse: one case
// below has a black diffuse and still expects the texel times the vertex colour.
constexpr uint8_t Plain = StaticMaterial::DefaultFlags;
constexpr uint8_t VertexColour = StaticMaterial::DefaultFlags | StaticMaterial::FlagVertexColour;

struct StageCase
{
    const char* what;
    uint8_t flags;
    // Diffuse of the material, as ARGB.
    uint32_t diffuse;
    // Texels of up to two stages (0: no stage).
    uint32_t texel0;
    // Zero texels are skipped when stages are added, so this is the second stage only if texel0 is
    // set too.
    uint32_t texel1;
    uint32_t vertexColour;
    Rgb expected;
};

TEST_F(FixedFunctionPixelTest, TheStageOperationsAndArgumentsOfTheMaterials)
{
    // Products are per channel over 255: 0x40 times 0x80 gives 32, or 0x20. In the blended case
    // the alpha 0x80 is about 0.502, which leaves 127 of the red and adds 128 of green.
    const StageCase cases[] = {
        {"no texture: the texture factor alone", Plain, 0xFF4080C0, 0, 0, 0xFFFFFFFF, {0x40, 0x80, 0xC0}},
        {"a texture times the texture factor", Plain, 0xFF80FFFF, 0xFFFF8000, 0, 0xFFFFFFFF, {0x80, 0x80, 0x00}},
        {"vertex colours selected", VertexColour, 0xFFFFFFFF, 0, 0, 0xFF20A060, {0x20, 0xA0, 0x60}},
        {"a texture times the vertex colour", VertexColour, 0xFF000000, 0xFF80FF40, 0, 0xFFFF8080,
         {0x80, 0x80, 0x20}},
        {"a second stage blended by its alpha", Plain, 0xFFFFFFFF, 0xFFFF0000, 0x8000FF00, 0xFFFFFFFF,
         {0x7F, 0x80, 0x00}},
        {"an opaque second stage covers the first", Plain, 0xFFFFFFFF, 0xFFFF0000, 0xFF0000FF, 0xFFFFFFFF,
         {0x00, 0x00, 0xFF}},
    };
    for (const StageCase& c : cases)
    {
        StaticMaterial* material = MakeMaterial(c.flags);
        Colour diffuse;
        diffuse.FromARGB(c.diffuse);
        material->SetDiffuse(diffuse);
        for (uint32_t texel : {c.texel0, c.texel1})
        {
            if (texel != 0)
            {
                AddStage(material, MakeTexture(2, 2, [texel](int, int) { return texel; }));
            }
        }
        Begin();
        Rect(material, 0, 0, Size, Size, c.vertexColour);
        const Picture picture = End();
        EXPECT_TRUE(Near(picture.At(20, 30), c.expected)) << c.what;
    }
}

TEST_F(FixedFunctionPixelTest, TheDotProductOfTheTextureAndTheFactorLightsABumpFromItsSide)
{
    // The texel is the normal +x (128 is zero); the factor is the light.
    StaticMaterial* material = MakeMaterial(Plain);
    AddStage(material, MakeTexture(2, 2, [](int, int) { return 0xFFFF8080u; }));
    // The operation maps each channel to -1 to 1 and sums the products. Red 0xFF against 0xFF
    // gives 1, white; red 0x00 against 0xFF gives -1, clamped to black. The 0x80 channels add
    // almost nothing.
    const std::array<std::pair<uint32_t, Rgb>, 2> cases = {{{0xFFFF8080u, {255, 255, 255}},
                                                            {0xFF008080u, {0, 0, 0}}}};
    for (const auto& [light, expected] : cases)
    {
        Begin(0xFF336699);
        // The material is applied first and Rect gets null, because applying it again after the
        // overrides could undo them.
        states->SetMaterial(material);
        states->SetTextureStageState(0, TextureStageState::ColourOp, TextureOpValue::DotProduct3);
        states->SetTextureStageState(0, TextureStageState::ColourArg2, TextureArgValue::TextureFactor);
        // Straight to the device: no material asks for this factor.
        graphics->GetDevice()->SetRenderState(RenderState::TextureFactor, light);
        Rect(nullptr, 0, 0, Size, Size);
        const Picture picture = End();
        EXPECT_TRUE(Near(picture.At(32, 32), expected)) << std::hex << light;
    }
}


TEST_F(FixedFunctionPixelTest, AlphaBlendingMixesWithWhatIsThereAndTheAlphaTestDropsPixels)
{
    StaticMaterial* blended = MakeMaterial(VertexColour | StaticMaterial::FlagAlphaBlend);
    Begin(0xFF0000FF);
    // Alpha 0x80 is about 0.502, so 128 of the red is mixed with 127 of the blue already there.
    Rect(blended, 0, 0, Size, Size, 0x80FF0000);
    Picture picture = End();
    EXPECT_TRUE(Near(picture.At(10, 10), {0x80, 0x00, 0x7F}));

    // Left half transparent, right half opaque; only alpha above 128 passes.
    StaticMaterial* tested = MakeMaterial(Plain | StaticMaterial::FlagAlphaTest);
    tested->SetAlphaFunc(4);
    tested->SetAlphaRef(128);
    // Stretched over 64 columns, the two texels meet at column 32. Alpha 64 fails and leaves the
    // black clear colour; alpha 255 passes as white.
    AddStage(tested, MakeTexture(2, 1, [](int x, int) { return x == 0 ? 0x40FFFFFFu : 0xFFFFFFFFu; }));
    Begin(0xFF000000);
    Rect(tested, 0, 0, Size, Size);
    picture = End();
    EXPECT_TRUE(Near(picture.At(10, 32), {0, 0, 0}));
    EXPECT_TRUE(Near(picture.At(50, 32), {255, 255, 255}));
}

TEST_F(FixedFunctionPixelTest, ALightingPassAddsItsLightOnlyWhereTheAmbientPassLeftTheNearestSurface)
{
    test::TestPassState pass;
    test::TestLight light;
    light.type = 0;
    light.direction = Vector3(0, 0, 1);
    light.diffuse = Colour(0.0f, 0.5f, 0.0f, 1.0f);
    light.ambient = Colour(0, 0, 0, 0);
    pass.ambientColour = Colour(0.25f, 0.25f, 0.25f, 0.0f);
    // The manager keeps the address, so later changes to pass take effect without another call,
    // and pass must outlive the drawing.
    states->SetRenderPassState(&pass);

    StaticMaterial* surface = MakeMaterial(Plain | StaticMaterial::FlagLit);
    // The copy is made from the surface by name and then turned into its lighting counterpart, so
    // both passes describe the same surface.
    MaterialResource* lighting = materials->CreateCopy(surface->GetName(), "+Lighting");
    made.push_back(lighting);
    lighting->MakeLightingPass();

    Begin();
    // The ambient pass, with no light as the render queue draws it: the
    // left half near, nothing on the right.
    pass.passMode = 1;
    // The mode is changed in both the pass state and the frame, which have to agree before the
    // material is applied by the draw.
    frame->SetPassMode(1);
    LitWall(surface, -10, -10, 0, 10, 10);
    // The lighting pass: the near half again, and a far wall behind all of it.
    pass.passMode = 2;
    pass.light = &light;
    frame->SetPassMode(2);
    // Comes after pass.light is set and before the walls are drawn, so that they are lit by this
    // light.
    states->ApplyLight();
    // Uses exactly the coordinates of the ambient pass. The equal depth test needs identical
    // depths, so even a slight change here would lose the light. The wall at depth 40 fills the
    // view but matches no stored depth on either side.
    LitWall(lighting, -10, -10, 0, 10, 10);
    LitWall(lighting, -40, -40, 40, 40, 40);
    pass.passMode = 0;
    // Column 16 is on the near half, column 48 sees just the far wall. The light meets the surface
    // head on, so its green of 0.5 adds 128 to the ambient 64.
    const Picture picture = End();
    // Ambient 1 x 1 x 0.25 from the first pass, plus the light's green.
    EXPECT_TRUE(Near(picture.At(16, 32), {64, 64 + 128, 64}));
    EXPECT_TRUE(Near(picture.At(48, 32), {0, 0, 0})) << "no equal depth there, so no light";
}

TEST_F(FixedFunctionPixelTest, CullingRemovesTheTrianglesOfTheCulledWinding)
{
    // Left: clockwise on the screen; right: counter-clockwise.
    const std::vector<Pretransformed> triangles = {
        {2, 2, 0.5f, 1, 0xFFFFFFFF, 0, 0},  {30, 2, 0.5f, 1, 0xFFFFFFFF, 0, 0},  {2, 60, 0.5f, 1, 0xFFFFFFFF, 0, 0},
        {34, 2, 0.5f, 1, 0xFFFFFFFF, 0, 0}, {34, 60, 0.5f, 1, 0xFFFFFFFF, 0, 0}, {62, 2, 0.5f, 1, 0xFFFFFFFF, 0, 0}};
    struct CullCase
    {
        int cull;
        bool left;
        bool right;
    };
    // Mode 2 keeps the clockwise triangle, mode 1 the counter-clockwise one, and mode 0 both. The
    // probes at row 10 are well inside: the left triangle reaches to about column 26 there, the
    // right one to about 58.
    const CullCase cases[] = {{2, true, false}, {1, false, true}, {0, true, true}};
    for (const CullCase& c : cases)
    {
        StaticMaterial* material = MakeMaterial(VertexColour);
        material->SetCullMode(c.cull);
        Begin();
        Draw(material, PretransformedBits, PrimitiveType::TriangleList, triangles, 2);
        const Picture picture = End();
        EXPECT_EQ(picture.At(8, 10)[0], c.left ? 255 : 0) << "cull " << c.cull;
        EXPECT_EQ(picture.At(56, 10)[0], c.right ? 255 : 0) << "cull " << c.cull;
    }
}

TEST_F(FixedFunctionPixelTest, TheScissorRectangleKeepsDrawingInsideIt)
{
    StaticMaterial* material = MakeMaterial(VertexColour);
    Begin();
    states->SetScissorTest(true);
    // The arguments are left, right, top, bottom, with right and bottom exclusive: columns 16 to
    // 47 and rows 8 to 23.
    states->SetScissorRect(16, 48, 8, 24);
    Rect(material, 0, 0, Size, Size, 0xFF00FF00);
    // The scissor is state that outlasts the draw, so it is switched off before the frame ends.
    states->SetScissorTest(false);
    const Picture picture = End();
    EXPECT_TRUE(Near(picture.At(16, 8), {0, 255, 0}));
    EXPECT_TRUE(Near(picture.At(47, 23), {0, 255, 0}));
    EXPECT_TRUE(Near(picture.At(15, 8), {0, 0, 0}));
    EXPECT_TRUE(Near(picture.At(48, 23), {0, 0, 0}));
    // The probes just above and below catch a vertical mix-up: OpenGL counts rows from the bottom,
    // and an unflipped rectangle would cover rows 40 to 55 instead.
    EXPECT_TRUE(Near(picture.At(20, 24), {0, 0, 0}));
    EXPECT_TRUE(Near(picture.At(20, 7), {0, 0, 0}));
}

TEST_F(FixedFunctionPixelTest, LinearFogFadesTowardsItsColourWithDepth)
{
    StaticMaterial* material = MakeMaterial(Plain | StaticMaterial::FlagFog);
    // Black under white fog makes each channel the fog fraction itself: 255 / 8 is about 32, and
    // 255 * 7 / 8 about 223. A blue pixel would mean that the wall was not drawn.
    material->SetDiffuse(Colour(0, 0, 0, 1));
    material->SetFogColour(0xFFFFFFFF);
    material->SetFogStartDistance(10.0f);
    material->SetFogEndDistance(90.0f);
    Begin(0xFF0000FF);
    // Left at depth 20 (fog 1/8), right at depth 80 (fog 7/8).
    Wall(material, -20, -20, 0, 20, 20);
    Wall(material, 0, -80, 80, 80, 80);
    const Picture picture = End();
    EXPECT_TRUE(Near(picture.At(10, 32), {32, 32, 32}));
    EXPECT_TRUE(Near(picture.At(54, 32), {223, 223, 223}));
}

TEST_F(FixedFunctionPixelTest, APointLightReachesNothingBeyondItsRange)
{
    test::TestPassState pass;
    test::TestLight light;
    light.type = 1;
    light.position = Vector3(0, 0, 17);
    light.range = 5.0f;
    // Constant attenuation, so within the range distance does not dim the light and only the angle
    // does.
    light.attenuation[0] = 1.0f;
    light.attenuation[1] = 0.0f;
    light.attenuation[2] = 0.0f;
    light.diffuse = Colour(1, 1, 1, 1);
    light.ambient = Colour(0, 0, 0, 0);
    pass.light = &light;
    pass.ambientColour = Colour(0, 0, 0, 0);
    states->SetRenderPassState(&pass);
    StaticMaterial* material = MakeMaterial(Plain | StaticMaterial::FlagLit);
    for (float range : {5.0f, 50.0f})
    {
        light.range = range;
        Begin(0xFF0000FF);
        // Needed in each frame, since the range has changed since the last one.
        states->ApplyLight();
        // Near the light (every vertex within 5) and off to the side.
        LitWall(material, -2, -2, 2, 2, 20);
        // The nearest corner is about 12.5 from the light, outside a range of 5, and the farthest
        // about 16.4, inside 50. There the angle leaves between 0.18 and 0.24 of the light, some
        // 47 to 61 of 255, hence the bound of 40.
        LitWall(material, 12, -2, 16, 2, 20);
        const Picture picture = End();
        const Rgb nearLight = picture.At(32, 32);
        // x = 14 at depth 20, where the view is 40 wide: 64 * 14 / 40 is 22 in integers, so column
        // 54, near the middle of the side wall. Blue there would mean no wall, black an unlit one.
        const Rgb side = picture.At(Size * 14 / 40 + 32, 32);
        EXPECT_GT(nearLight[0], 150) << range;
        if (range < 10.0f)
        {
            EXPECT_TRUE(Near(side, {0, 0, 0})) << "beyond the range: not even the wall's own light";
        }
        else
        {
            EXPECT_GT(side[0], 40) << "within a longer range the same wall is lit";
        }
    }
}

TEST_F(FixedFunctionPixelTest, WireframeAndPointFillDrawOnlyEdgesAndCorners)
{
    const std::vector<Pretransformed> triangle = {{10, 10, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                                  {50, 10, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                                  {10, 50, 0.5f, 1, 0xFFFFFFFF, 0, 0}};
    StaticMaterial* wire = MakeMaterial(VertexColour);
    wire->SetFillMode(1);
    // Without culling, the winding of the triangle cannot affect what is seen.
    wire->SetCullMode(0);
    Begin();
    Draw(wire, PretransformedBits, PrimitiveType::TriangleList, triangle, 1);
    Picture picture = End();
    // The corners sit on pixel centres, so the top edge runs along row 10 and the left edge along
    // column 10. The slanted edge is not probed, as its exact pixels depend on rasterisation.
    EXPECT_TRUE(Near(picture.At(30, 10), {255, 255, 255}));
    EXPECT_TRUE(Near(picture.At(10, 30), {255, 255, 255}));
    EXPECT_TRUE(Near(picture.At(20, 20), {0, 0, 0})) << "the inside stays empty";

    StaticMaterial* points = MakeMaterial(VertexColour);
    points->SetFillMode(0);
    points->SetCullMode(0);
    Begin();
    Draw(points, PretransformedBits, PrimitiveType::TriangleList, triangle, 1);
    picture = End();
    EXPECT_TRUE(Near(picture.At(10, 10), {255, 255, 255}));
    EXPECT_TRUE(Near(picture.At(50, 10), {255, 255, 255}));
    // This pixel was lit in wireframe, so it tells point fill from line fill.
    EXPECT_TRUE(Near(picture.At(30, 10), {0, 0, 0})) << "no edges";
}

TEST_F(FixedFunctionPixelTest, TheDepthBiasOfTheDebugLinesPullsThemOutOfTheSurfaceTheyLieOn)
{
    StaticMaterial* surface = MakeMaterial(VertexColour);
    // The line at y = 0 projects onto the boundary between rows 31 and 32, so a band of rows is
    // searched instead of trusting one. The wall has no red, so a red above 200 must be the line.
    auto visibleRows = [](const Picture& picture) {
        int rows = 0;
        for (int y = 28; y <= 36; ++y)
        {
            rows += picture.At(32, y)[0] > 200 ? 1 : 0;
        }
        return rows;
    };
    for (float bias : {-500.0f, 0.0f})
    {
        // The line material belongs to the renderer and is shared, so the bias set here stays in
        // force until it is set again.
        renderer->GetLineMaterial()->SetDepthBias(bias);
        Begin();
        Wall(surface, -20, -20, 20, 20, 10.0f, 0xFF0000FF);
        // A line a hair behind the surface, as a line on a model's face is.
        renderer->DrawLine(Vector3(-5, 0, 10.001f), Vector3(5, 0, 10.001f), 0xFFFF0000);
        const Picture picture = End();
        if (bias < 0.0f)
        {
            EXPECT_GE(visibleRows(picture), 1) << "the biased line shows";
        }
        else
        {
            EXPECT_EQ(visibleRows(picture), 0) << "without the bias the surface hides it";
        }
        // Shows that the wall was really drawn; without it, the unbiased case could pass on an
        // empty picture.
        EXPECT_TRUE(Near(picture.At(5, 5), {0, 0, 255}));
    }
    // The loop ended with a bias of 0. Setting it back here serves both the point drawn next and
    // whatever uses the shared material later.
    renderer->GetLineMaterial()->SetDepthBias(-500.0f);

    // The bias moves points too.
    Begin();
    Wall(surface, -20, -20, 20, 20, 10.0f, 0xFF0000FF);
    renderer->DrawPoint(Vector3(0, 0, 10.001f), 4.0f, 0xFF00FF00);
    const Picture points = End();
    // The wall has no green, so full green in the centre can come from the point alone.
    EXPECT_EQ(points.At(32, 32)[1], 255);
}

TEST_F(FixedFunctionPixelTest, PretransformedQuadsLandOnExactPixels)
{
    StaticMaterial* material = MakeMaterial(VertexColour);
    Begin();
    Rect(material, 10, 5, 20, 15, 0xFFFFFFFF);
    // The smallest case: corners at 39.5 and 40.5 enclose the single centre 40.
    Rect(material, 40, 40, 41, 41, 0xFFFF0000);
    const Picture picture = End();
    // Pairs of a pixel and its red, which is full in both colours. For the large rectangle they
    // take the first and last pixel inside and the neighbour beyond each side, so a shift of one
    // pixel in any direction fails. The comparison is exact, since an edge pixel is either covered
    // or not.
    const std::array<std::pair<std::array<int, 2>, int>, 10> probes = {{{{10, 5}, 255},
                                                                         {{19, 14}, 255},
                                                                         {{9, 5}, 0},
                                                                         {{10, 4}, 0},
                                                                         {{20, 14}, 0},
                                                                         {{19, 15}, 0},
                                                                         {{40, 40}, 255},
                                                                         {{41, 40}, 0},
                                                                         {{40, 41}, 0},
                                                                         {{39, 39}, 0}}};
    for (const auto& [at, red] : probes)
    {
        EXPECT_EQ(picture.At(at[0], at[1])[0], red) << at[0] << "," << at[1];
    }
}

} // namespace
} // namespace velmar
