// Shaders on the recording device: compiling HLSL sources into shaders with
// their used constants, the containers' defaulting, the include handler, the
// shader switch, and the render-state manager feeding the constants a
// material's shaders read.
#include "Graphics/D3DRenderStateManager.h"
#include "Graphics/D3DShaderInclude.h"
#include "Graphics/D3DVertexShader.h"
#include "Graphics/Device/RecordingDevice.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/PixelShaderContainer.h"
#include "Graphics/ShaderCompiler.h"
#include "Graphics/StaticMaterial.h"
#include "Graphics/VertexShaderContainer.h"

#include "Foundation/FileTestFolder.h"
#include "Foundation/LogFile.h"
#include "Foundation/PCFileManager.h"
#include "Foundation/ResourceManager.h"
#include "ShaderTestDevice.h"
#include "TestMaterial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

using test::FileTestFolder;
using test::ReadTextFile;
using test::WriteTextFile;

// The real file manager, noting every whole-file load.
class CountingFileManager : public PCFileManager
{
public:
    uint32_t Load(const char* path, bool allocate, uint8_t** buffer) override
    {
        // Noted before the load is tried, so a load that fails counts as well. A null path is kept
        // as an empty string, because a std::string cannot be built from null.
        loads.emplace_back(path != nullptr ? path : "");
        return PCFileManager::Load(path, allocate, buffer);
    }

    // Compares the whole path as it was passed in, so "Outside.hlsl" and "Shaders/../Outside.hlsl"
    // count as different files.
    size_t LoadsOf(const std::string& path) const
    {
        return static_cast<size_t>(std::count(loads.begin(), loads.end(), path));
    }
    bool AnyLoadUnder(const std::string& folder) const
    {
        return std::any_of(loads.begin(), loads.end(), [&](const std::string& p) { return p.starts_with(folder); });
    }

    std::vector<std::string> loads;
};

// A test first writes the shader sources it needs, then calls Start, which builds the device and
// fetches the managers. The members are declared in the order they depend on each other: the
// folder comes before the log written into it, and both outlive the graphics device.
class ShaderTest : public ::testing::Test
{
protected:
    // Runs after the members are built, so the sources land in the test folder, and before Start,
    // which compiles them when the switch is on.
    ShaderTest() { test::WriteDefaultShaders(); }

    ~ShaderTest() override
    {
        // Null when a test did not call Start. Otherwise the pass state may point at a local of
        // the test body, which is gone by now, so it is taken away before the device is torn down.
        if (states != nullptr)
        {
            states->SetRenderPassState(nullptr);
        }
        graphics.reset();
    }

    // Builds the graphics device on top of a recording device. The plain pointer and the shared
    // log are taken before ownership moves into the graphics device; the pointer is good as long
    // as graphics is, while the log is shared and can outlive it.
    void Start(bool shaders)
    {
        auto device = std::make_unique<RecordingDevice>();
        recorder = device.get();
        calls = recorder->GetLog();
        graphics = std::make_unique<test::ShaderTestDevice>(nullptr, 1024, 768, std::move(device), shaders);
        ASSERT_TRUE(graphics->Initialise()) << LogText();
        // The managers are fetched after Initialise has succeeded; until then the fixture's
        // pointers stay null.
        states = static_cast<D3DRenderStateManager*>(RenderStateManager::GetInstance());
        vertexShaders = VertexShaderContainer::GetInstance();
        pixelShaders = PixelShaderContainer::GetInstance();
        materials = MaterialContainer::GetInstance();
    }

    // The unique suffix gives each material a name of its own, so a test can make two without the
    // second request meeting the first. The caller releases the result.
    StaticMaterial* MakeMaterial()
    {
        return static_cast<StaticMaterial*>(
            materials->CreateMaterial(String("Shaded") + materials->GetUniqueSuffix(), String("")));
    }

    static std::string LogText() { return ReadTextFile("Run.log"); }

    // Counts matches that do not overlap by continuing the search behind the last one. The text
    // must not be empty, or the search would not move forward.
    static size_t LogCount(const std::string& line)
    {
        const std::string text = LogText();
        size_t count = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size()))
        {
            ++count;
        }
        return count;
    }

    // The four floats a recorded constant call carries.
    static std::vector<float> Floats(const DeviceCall& call)
    {
        // The first two arguments are the start register and the register count; the values follow
        // as raw bits, so they are cast back bit by bit instead of converted. For a call of
        // several registers this is the first register alone.
        return {std::bit_cast<float>(call.args[2]), std::bit_cast<float>(call.args[3]),
                std::bit_cast<float>(call.args[4]), std::bit_cast<float>(call.args[5])};
    }

    FileTestFolder folder;
    CountingFileManager files;
    LogFile log{"Run.log"};
    ResourceManager resources;
    RecordingDevice* recorder = nullptr;
    std::shared_ptr<RecordedCalls> calls;
    std::unique_ptr<D3DGraphicsDevice> graphics;
    D3DRenderStateManager* states = nullptr;
    VertexShaderContainer* vertexShaders = nullptr;
    PixelShaderContainer* pixelShaders = nullptr;
    MaterialContainer* materials = nullptr;
};

TEST_F(ShaderTest, TheDefaultShadersAreCompiledWhenTheSwitchIsOn)
{
    Start(true);
    VertexShader* vertex = vertexShaders->GetDefaultShader();
    PixelShader* pixel = pixelShaders->GetDefaultShader();
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(pixel, nullptr);
    EXPECT_EQ(vertex->GetName(), "+DefaultVertexShader");
    EXPECT_EQ(pixel->GetName(), "+DefaultPixelShader");
    EXPECT_NE(static_cast<D3DVertexShader*>(vertex)->GetDeviceShader(), DeviceVertexShader::None);
    EXPECT_NE(LogText().find("Created vertex shader Shaders/vs_Diffuse.hlsl\r\n"), std::string::npos);
    EXPECT_NE(LogText().find("Created pixel shader Shaders/ps_Col.hlsl\r\n"), std::string::npos);
    // vs_Diffuse reads wvpMatrix and materialDiffuse, ps_Col nothing.
    ASSERT_EQ(vertex->GetUsedConstantCount(), 2);
    // A used constant is listed by its index in the shader's constant table, not by its register:
    // 0 is wvpMatrix and 8 is materialDiffuse.
    EXPECT_EQ(vertex->GetUsedConstant(0), 0);
    EXPECT_EQ(vertex->GetUsedConstant(1), 8);
    EXPECT_EQ(pixel->GetUsedConstantCount(), 0);
}

TEST_F(ShaderTest, UsedConstantsAreListedInTableOrderWhateverTheSourceOrder)
{
    // The matrix is declared last and the light colour first, so a list in source order would give
    // 12 before 0.
    WriteTextFile("Shaders/vs_Order.hlsl", R"(float4 lightDiffuse;
float4 eyeUp;
float4x4 wvpMatrix;
float4 main(float4 position : POSITION, out float4 colour : COLOR0) : POSITION
{
    colour = lightDiffuse;
    return mul(position, wvpMatrix);
}
)");
    Start(true);
    VertexShader* shader = vertexShaders->GetVertexShader(String("vs_Order"));
    ASSERT_NE(shader, nullptr);
    ASSERT_NE(shader, vertexShaders->GetDefaultShader()) << LogText();
    ASSERT_EQ(shader->GetUsedConstantCount(), 2);
    EXPECT_EQ(shader->GetUsedConstant(0), 0);  // wvpMatrix
    EXPECT_EQ(shader->GetUsedConstant(1), 12); // lightDiffuse
    // Each read constant has whole registers of its own; eyeUp is declared
    // but never read, so it has none.
    EXPECT_EQ(shader->GetRegisterCount(0), 4);
    EXPECT_EQ(shader->GetRegisterCount(12), 1);
    // The compiler chooses the registers, so the test asks only that both constants have one and
    // that they differ, not which ones they are.
    EXPECT_NE(shader->GetStartRegister(0), shader->GetStartRegister(12));
    EXPECT_GE(shader->GetStartRegister(0), 0);
    EXPECT_GE(shader->GetStartRegister(12), 0);
    // A constant the shader does not read answers with start register -1 and a count of 0, so a
    // caller can tell it from one that starts at register 0.
    EXPECT_EQ(shader->GetStartRegister(5), -1);
    EXPECT_EQ(shader->GetRegisterCount(5), 0);
    vertexShaders->Release(shader);
}

TEST_F(ShaderTest, AShaderThatFailsIsCompiledAgainAndWarnedAboutEachTime)
{
    // The source returns q, which is not declared, so it loads but does not compile.
    WriteTextFile("Shaders/vs_Broken.hlsl", "float4 main(float4 p : POSITION) : POSITION { return q; }\n");
    Start(true);
    VertexShader* fallback = vertexShaders->GetDefaultShader();
    // The fallback is handed out with a reference of its own each time, so two failed requests
    // raise this count by 2, and the two releases further down bring it back.
    const int32_t references = fallback->GetReferenceCount();
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        EXPECT_EQ(vertexShaders->GetVertexShader(String("vs_Broken")), fallback);
        // The failure is not stored under the shader's name. That is why the second attempt reads
        // the file again and logs the error and the warning again, rather than being answered from
        // the container.
        EXPECT_FALSE(vertexShaders->Exists(String("vs_Broken")));
    }
    EXPECT_EQ(fallback->GetReferenceCount(), references + 2);
    EXPECT_EQ(files.LoadsOf("Shaders/vs_Broken.hlsl"), 2u);
    EXPECT_EQ(LogCount("-------------------------------------------------------------\r\n"
                       "Error: D3DVertexShader::Load, D3DXCompileShader( vs_Broken ) failed\r\n"),
              2u);
    EXPECT_EQ(LogCount("Warning: Vertex shader vs_Broken defaulted\r\n"), 2u);
    vertexShaders->Release(fallback);
    vertexShaders->Release(fallback);

    // A missing source defaults without a compile block.
    EXPECT_EQ(pixelShaders->GetPixelShader(String("ps_Missing")), pixelShaders->GetDefaultShader());
    EXPECT_EQ(LogCount("Warning: Pixel shader ps_Missing defaulted\r\n"), 1u);
    EXPECT_EQ(LogCount("D3DXCompileShader( ps_Missing )"), 0u);
    // The request for the missing shader also took a reference on the default, which is given back
    // here.
    pixelShaders->Release(pixelShaders->GetDefaultShader());
}

TEST_F(ShaderTest, ADeviceThatRefusesTheCodeDefaultsTheShader)
{
    // The source is the one vs_Diffuse uses, so it compiles, and the refusal by the device is the
    // one thing that can go wrong.
    WriteTextFile("Shaders/vs_Refused.hlsl", test::DiffuseVertexShader);
    Start(true);
    // Set after Start, because the default vertex shader is created there and would otherwise take
    // the failure meant for vs_Refused.
    recorder->FailNext(DeviceOp::CreateVertexShader, DeviceResult::OutOfVideoMemory);
    VertexShader* shader = vertexShaders->GetVertexShader(String("vs_Refused"));
    EXPECT_EQ(shader, vertexShaders->GetDefaultShader());
    vertexShaders->Release(shader);
    const std::string text = LogText();
    const size_t refused = text.find("Error: D3DVertexShader::Load, d3dDevice->CreateVertexShader() failed\r\n");
    ASSERT_NE(refused, std::string::npos) << text;
    // The error that names the cause comes before the warning that names the consequence.
    EXPECT_LT(refused, text.find("Warning: Vertex shader vs_Refused defaulted\r\n"));
    EXPECT_EQ(text.find("Created vertex shader Shaders/vs_Refused.hlsl"), std::string::npos);
}

TEST_F(ShaderTest, AResetKeepsTheShadersButUnbindsThemAndClearsTheConstants)
{
    // Works on a recording device directly, without Start, so the fixture's own device and
    // managers stay null.
    RecordingDevice device;
    PresentParameters parameters;
    parameters.windowed = true;
    parameters.backBufferFormat = DeviceFormat::X8R8G8B8;
    ASSERT_EQ(device.CreateDevice(nullptr, DeviceCreate::HardwareVertexProcessing, parameters), DeviceResult::Ok);
    DeviceShaderCode code;
    // The recording device does not compile the text, so any word will do as the source.
    code.source = "code";
    code.constantRegisters = 1;
    DeviceVertexShader shader = DeviceVertexShader::None;
    ASSERT_EQ(device.CreateVertexShader(code, shader), DeviceResult::Ok);
    ASSERT_EQ(device.SetVertexShader(shader), DeviceResult::Ok);
    const float value[4] = {1, 2, 3, 4};
    EXPECT_EQ(device.SetVertexShaderConstantF(255, value, 1), DeviceResult::Ok);
    // The register file ends at c255 (c31 for pixel shaders).
    EXPECT_EQ(device.SetVertexShaderConstantF(255, value, 2), DeviceResult::InvalidCall);
    EXPECT_EQ(device.SetPixelShaderConstantF(32, value, 1), DeviceResult::InvalidCall);
    // The two refused calls must leave the registers alone: c255 still holds the values of the
    // call that succeeded.
    EXPECT_EQ(device.GetVertexShaderConstant(255), (std::array<float, 4>{1, 2, 3, 4}));

    device.LoseDevice();
    device.AllowReset();
    ASSERT_EQ(device.Reset(parameters), DeviceResult::Ok);
    // The reset keeps the shader object, so its handle can be bound again below without creating
    // it anew. The binding and the constants are gone and have to be set again by whoever draws
    // next.
    EXPECT_EQ(device.GetVertexShaderCount(), 1u);
    EXPECT_EQ(device.GetCurrentVertexShader(), DeviceVertexShader::None);
    EXPECT_EQ(device.GetVertexShaderConstant(255), (std::array<float, 4>{0, 0, 0, 0}));
    EXPECT_EQ(device.SetVertexShader(shader), DeviceResult::Ok);
    device.ReleaseVertexShader(shader);
    // Releasing the shader while it is bound also unbinds it, so the device is not left with a
    // handle to nothing.
    EXPECT_EQ(device.GetCurrentVertexShader(), DeviceVertexShader::None);
    EXPECT_EQ(device.GetVertexShaderCount(), 0u);
}

TEST_F(ShaderTest, CompilerMessagesAreLoggedAsTheyAre)
{
    // The #error directive makes the compile fail with a message the test controls, here one full
    // of printf conversions.
    WriteTextFile("Shaders/ps_Percent.hlsl", "#error 100%s of %d and %n\nfloat4 main() : COLOR { return 0; }\n");
    Start(true);
    PixelShader* shader = pixelShaders->GetPixelShader(String("ps_Percent"));
    EXPECT_EQ(shader, pixelShaders->GetDefaultShader());
    pixelShaders->Release(shader);
    const std::string text = LogText();
    const size_t block = text.find("Error: D3DPixelShader::Load, D3DXCompileShader( ps_Percent ) failed\r\n");
    ASSERT_NE(block, std::string::npos) << text;
    // glslang spaces the directive's tokens; as a format, "% s" and "% n"
    // would read and write through arguments that are not there.
    const size_t message = text.find("'#error' : 100 % s of % d and % n", block);
    EXPECT_NE(message, std::string::npos) << text;
    const size_t closing = text.find("-------------------------------------------------------------\r\n", block);
    // The message has to stand inside the error block, between its heading and the closing rule,
    // and the warning comes after the block.
    EXPECT_LT(message, closing);
    EXPECT_LT(closing, text.find("Warning: Pixel shader ps_Percent defaulted\r\n"));
}

TEST_F(ShaderTest, WithTheSwitchOffNothingIsCompiledAndNoShaderFileIsRead)
{
    Start(false);
    // With the switch off there is no default to fall back on: the getters return null, and so do
    // the shaders of a material that asks for them by name.
    EXPECT_EQ(vertexShaders->GetDefaultShader(), nullptr);
    EXPECT_EQ(pixelShaders->GetDefaultShader(), nullptr);
    StaticMaterial* material = MakeMaterial();
    material->SetVertexShader(String("vs_Diffuse"));
    material->SetPixelShader(String("ps_Col"));
    EXPECT_EQ(material->GetVertexShader(), nullptr);
    EXPECT_EQ(material->GetPixelShader(), nullptr);
    EXPECT_EQ(vertexShaders->GetCount(), 0u);
    EXPECT_EQ(pixelShaders->GetCount(), 0u);
    // The constructor has written the default sources, so the files are there to be read; that
    // none is loaded is due to the switch.
    EXPECT_FALSE(files.AnyLoadUnder("Shaders/"));
    EXPECT_EQ(calls->Count(DeviceOp::CreateVertexShader), 0u);
    EXPECT_EQ(calls->Count(DeviceOp::CreatePixelShader), 0u);
    // The material is drawn with the fixed-function cascade.
    states->SetMaterial(material);
    EXPECT_EQ(calls->Count(DeviceOp::SetVertexShader), 0u);
    EXPECT_GT(calls->Count(DeviceOp::SetMaterial), 0u);
    materials->Release(material);
}

TEST_F(ShaderTest, IncludesResolveUnderTheShadersFolderOnly)
{
    WriteTextFile("Shaders/Common.hlsl", "float4 Tint(float4 c) { return c * 0.5; }\n");
    WriteTextFile("Outside.hlsl", "float4 Tint(float4 c) { return c; }\n");
    struct Case
    {
        const char* include;
        bool compiles;
    };
    // Outside.hlsl exists and defines Tint, so the second and third case can fail only because the
    // path is refused. The last case is a proper path to a file that is not there.
    const Case cases[] = {
        {"Common.hlsl", true},
        {"../Outside.hlsl", false},
        {"/Outside.hlsl", false},
        {"Missing.hlsl", false},
    };
    Start(true);
    for (const Case& c : cases)
    {
        // Tint is defined in the included file alone, so the source compiles just when the include
        // was resolved.
        const std::string source = std::string("#include \"") + c.include +
                                   "\"\nfloat4 main(float4 colour : COLOR0) : COLOR { return Tint(colour); }\n";
        // Emptied for each case, so a load is blamed on the include that caused it.
        files.loads.clear();
        CompiledShader compiled;
        std::string messages;
        D3DShaderInclude include;
        // Compiled from memory without a container, so the include handler is the one part that
        // reads files here.
        EXPECT_EQ(CompileShader(source.data(), static_cast<uint32_t>(source.size()), &include, "main", "ps_2_0",
                                compiled, messages),
                  c.compiles)
            << c.include << ": " << messages;
        // Nothing outside "Shaders/" is read, and only through "Shaders/".
        EXPECT_EQ(files.LoadsOf("Outside.hlsl"), 0u) << c.include;
        EXPECT_EQ(files.LoadsOf("Shaders/../Outside.hlsl"), 0u) << c.include;
    }
}

TEST_F(ShaderTest, MaterialsHoldOneReferenceOnTheirShadersAndCopiesAnother)
{
    Start(true);
    StaticMaterial* source = MakeMaterial();
    source->SetVertexShader(String("vs_Diffuse"));
    source->SetPixelShader(String("ps_Col"));
    VertexShader* vertex = source->GetVertexShader();
    PixelShader* pixel = source->GetPixelShader();
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(pixel, nullptr);
    EXPECT_EQ(vertex->GetName(), "vs_Diffuse");
    // The default shader was compiled from the same file but is a separate object under its own
    // name, so the material holds the single reference here.
    EXPECT_EQ(vertex->GetReferenceCount(), 1);

    StaticMaterial* copy = MakeMaterial();
    *copy = *source;
    EXPECT_EQ(copy->GetVertexShader(), vertex);
    EXPECT_EQ(copy->GetPixelShader(), pixel);
    // One reference for each material. Releasing the source gives back one and must not take the
    // shader away from the copy.
    EXPECT_EQ(vertex->GetReferenceCount(), 2);
    materials->Release(source);
    EXPECT_EQ(vertex->GetReferenceCount(), 1);

    // Setting the same shader again keeps one reference; null gives it back.
    copy->SetVertexShader(vertex);
    EXPECT_EQ(vertex->GetReferenceCount(), 1);
    // The cast picks the overload that takes a shader rather than a name. The source material is
    // gone, so the copy held the last reference, and ps_Col leaves the container.
    copy->SetPixelShader(static_cast<PixelShader*>(nullptr));
    EXPECT_FALSE(pixelShaders->Exists(String("ps_Col")));
    materials->Release(copy);
    EXPECT_FALSE(vertexShaders->Exists(String("vs_Diffuse")));
}

TEST_F(ShaderTest, SetMaterialFeedsTheConstantsTheShadersRead)
{
    // Reads a matrix, a light colour and a material colour, so the test can see which of them are
    // sent with and without a light. The pixel shader below reads the material colour alone.
    WriteTextFile("Shaders/vs_Lit.hlsl", R"(float4x4 wvpMatrix;
float4 lightDiffuse;
float4 materialDiffuse;
float4 main(float4 position : POSITION, out float4 colour : COLOR0) : POSITION
{
    colour = materialDiffuse * lightDiffuse;
    return mul(position, wvpMatrix);
}
)");
    WriteTextFile("Shaders/ps_Tint.hlsl", R"(float4 materialDiffuse;
float4 main(float4 colour : COLOR0) : COLOR
{
    return colour * materialDiffuse;
}
)");
    Start(true);
    test::TestPassState pass;
    // The pass state has no light yet, and it is a local; the fixture's destructor takes the
    // pointer away again.
    states->SetRenderPassState(&pass);
    Matrix4 world;
    world.Translation(Vector3(1.0f, 2.0f, 3.0f));
    states->SetWorldMatrix(world);
    // With view and projection left as the identity, wvpMatrix equals the world matrix, which
    // keeps the expected registers easy to work out.
    states->SetViewMatrix(Matrix4());
    states->SetProjectionMatrix(Matrix4());

    StaticMaterial* material = MakeMaterial();
    material->SetVertexShader(String("vs_Lit"));
    material->SetPixelShader(String("ps_Tint"));
    material->SetDiffuse(Colour(0.25f, 0.5f, 0.75f, 1.0f));
    VertexShader* vertex = material->GetVertexShader();
    PixelShader* pixel = material->GetPixelShader();
    ASSERT_NE(vertex, vertexShaders->GetDefaultShader()) << LogText();
    ASSERT_NE(pixel, pixelShaders->GetDefaultShader()) << LogText();
    // The registers are asked for because the compiler assigns them. The indices belong to
    // separate tables: materialDiffuse is 8 for vertex shaders and 2 for pixel shaders.
    const uint32_t wvp = static_cast<uint32_t>(vertex->GetStartRegister(0));
    const uint32_t diffuse = static_cast<uint32_t>(vertex->GetStartRegister(8));
    const uint32_t pixelDiffuse = static_cast<uint32_t>(pixel->GetStartRegister(2));

    calls->calls.clear();
    states->SetMaterial(material);
    // Kept as a plain number while the shader is alive, since the last check needs it after the
    // shader has been released.
    const uint32_t vertexHandle = static_cast<uint32_t>(static_cast<D3DVertexShader*>(vertex)->GetDeviceShader());
    EXPECT_EQ(calls->Count(DeviceOp::SetVertexShader, {vertexHandle}), 1u);
    EXPECT_EQ(calls->Count(DeviceOp::SetPixelShader), 1u);
    // No light: the light's constant is left alone; the fixed-function
    // cascade is not built.
    EXPECT_EQ(calls->Count(DeviceOp::SetVertexShaderConstantF), 2u) << calls->ToString();
    EXPECT_EQ(calls->Count(DeviceOp::SetPixelShaderConstantF), 1u);
    EXPECT_EQ(calls->Count(DeviceOp::SetMaterial), 0u);
    // In table order: the matrix (transposed: its first register is the
    // first column, which holds the translation's x), then the colour.
    const int matrixCall = calls->Find(DeviceOp::SetVertexShaderConstantF, {wvp, 4});
    const int colourCall = calls->Find(DeviceOp::SetVertexShaderConstantF, {diffuse, 1});
    // Find answers with a negative number when there is no such call, so both results are checked
    // before one is used as an index.
    ASSERT_GE(matrixCall, 0) << calls->ToString();
    ASSERT_GE(colourCall, 0) << calls->ToString();
    EXPECT_LT(matrixCall, colourCall);
    // The rows of the world matrix are (1,0,0,0), (0,1,0,0), (0,0,1,0) and (1,2,3,1), so its first
    // column is (1,0,0,1). The fourth column, three registers on, is (0,0,0,1), which is why its
    // last float is 1.
    EXPECT_EQ(Floats(calls->calls[static_cast<size_t>(matrixCall)]), (std::vector<float>{1, 0, 0, 1}));
    EXPECT_EQ(recorder->GetVertexShaderConstant(wvp + 3)[3], 1.0f);
    EXPECT_EQ(recorder->GetVertexShaderConstant(diffuse), (std::array<float, 4>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(recorder->GetPixelShaderConstant(pixelDiffuse), (std::array<float, 4>{0.25f, 0.5f, 0.75f, 1.0f}));

    // With a light its colour goes too; the shaders stay bound, the
    // constants are sent again.
    test::TestLight light;
    pass.light = &light;
    // The log is emptied before the same material is set again, so the counts show what a repeat
    // costs: no shader calls, but all three vertex constants.
    calls->calls.clear();
    states->SetMaterial(material);
    EXPECT_EQ(calls->Count(DeviceOp::SetVertexShader), 0u);
    EXPECT_EQ(calls->Count(DeviceOp::SetVertexShaderConstantF), 3u);
    const uint32_t lightRegister = static_cast<uint32_t>(vertex->GetStartRegister(12));
    EXPECT_EQ(recorder->GetVertexShaderConstant(lightRegister), (std::array<float, 4>{1.0f, 0.5f, 0.25f, 0.0f}));

    // A lost device forgets the bound shaders, so they are sent again.
    states->OnDeviceLost();
    // Emptied after OnDeviceLost, so the one call counted comes from SetMaterial.
    calls->calls.clear();
    states->SetMaterial(material);
    EXPECT_EQ(calls->Count(DeviceOp::SetVertexShader, {vertexHandle}), 1u);

    // The last reference gone, the shader leaves the state cache and the device.
    materials->Release(material);
    // The material held the only reference on each shader. The cache must drop its pointers with
    // them, or a later shader at the same address could pass for the one already bound.
    EXPECT_EQ(states->GetCurrentVertexShader(), nullptr);
    EXPECT_EQ(states->GetCurrentPixelShader(), nullptr);
    EXPECT_EQ(calls->Count(DeviceOp::ReleaseVertexShader, {vertexHandle}), 1u);
}

} // namespace
} // namespace velmar
