// TestMaterial, TestLight, TestPassState: plain stand-ins for a material, a
// scene light and the frame's pass state, with public fields, so that the
// state cache can be driven exactly as the material and scene code will.
#pragma once

#include "Graphics/Material.h"
#include "Graphics/RenderPassState.h"
#include "Graphics/SceneLight.h"
#include "Graphics/Texture.h"

#include <vector>

namespace velmar::test
{

// Tests set the public fields directly, and the getters read them afresh at each call, so a change
// shows at the next query with no setter or dirty flag between. A material's stages are the
// entries of one vector, whose length is the texture count and whose index is the stage number.
// The pass state hands on a raw pointer to whichever light the test chose. Textures and lights
// stay owned by the test and must outlive their use here.
struct TestStage
{
    // May stay null: the stage still counts, and GetTexture then returns null for it.
    Texture* texture = nullptr;
    // In the order u, v, w, as GetAddressModes hands them out.
    int address[3] = {0, 0, 0};
    // In the order mag, min, mip, as GetFilters hands them out.
    int filter[3] = {2, 2, 2};
    uint32_t border = 0xFFFFFFFF;
    int coords = 0;
    Matrix4 matrix;
    int normalMap = 0;
};

class TestMaterial : public Material
{
public:
    // The per-stage getters index this without a range check, so a stage must lie between 0 and
    // GetTextureCount() - 1. With two entries, stages 0 and 1 are valid; on an empty vector no
    // stage is.
    std::vector<TestStage> stages;
    bool vertexColour = false;
    bool lit = false;
    int fill = 2;
    bool zWrites = true;
    bool zEnable = true;
    bool alphaBlend = false;
    bool alphaTest = false;
    int alphaRef = 0;
    int alphaFunc = 5;
    float depthBias = 0.0f;
    int srcBlend = 4;
    int destBlend = 5;
    int cull = 2;
    Colour ambient{1, 1, 1, 1};
    Colour diffuse{1, 1, 1, 1};
    Colour specular{1, 1, 1, 1};
    Colour emissive;
    float pointSize = 1.0f;
    bool fog = false;
    uint32_t fogColour = 0xFF000000;
    float fogStart = 0.0f;
    float fogEnd = 0.0f;

    // Tests for stages, not textures: one default TestStage gives true here although its texture
    // is null.
    bool HasTextures() const override { return !stages.empty(); }
    bool GetVertexColour() const override { return vertexColour; }
    bool GetLit() const override { return lit; }
    int GetTextureCount() const override { return static_cast<int>(stages.size()); }
    Texture* GetTexture(int stage) const override { return stages[stage].texture; }
    uint32_t GetBorderColour(int stage) const override { return stages[stage].border; }
    // Copies the stage's matrix into the caller's object and returns that object, so changing the
    // result leaves the stage as it was.
    Matrix4& GetTextureMatrix(Matrix4& out, int stage) const override { return out = stages[stage].matrix; }
    Video* GetVideo() const override { return nullptr; }
    VertexShader* GetVertexShader() const override { return nullptr; }
    PixelShader* GetPixelShader() const override { return nullptr; }
    int GetFillMode() const override { return fill; }
    bool GetZWrites() const override { return zWrites; }
    bool GetZEnable() const override { return zEnable; }
    bool GetAlphaBlend() const override { return alphaBlend; }
    bool GetAlphaTest() const override { return alphaTest; }
    int GetAlphaRef() const override { return alphaRef; }
    int GetAlphaFunc() const override { return alphaFunc; }
    float GetDepthBias() const override { return depthBias; }
    int GetSrcBlend() const override { return srcBlend; }
    int GetDestBlend() const override { return destBlend; }
    int GetCullMode() const override { return cull; }
    void GetAddressModes(int stage, int& u, int& v, int& w) const override
    {
        u = stages[stage].address[0];
        v = stages[stage].address[1];
        w = stages[stage].address[2];
    }
    void GetFilters(int stage, int& mag, int& min, int& mip) const override
    {
        mag = stages[stage].filter[0];
        min = stages[stage].filter[1];
        mip = stages[stage].filter[2];
    }
    // The colour getters return references to the fields, so a caller that keeps one sees later
    // edits and must not use it after the material is gone.
    const Colour& GetAmbient() const override { return ambient; }
    const Colour& GetDiffuse() const override { return diffuse; }
    const Colour& GetSpecular() const override { return specular; }
    // Fixed, with no field behind it; a test that needs another power has to override this.
    float GetSpecularPower() const override { return 25.0f; }
    const Colour& GetEmissive() const override { return emissive; }
    float GetTransparency() const override { return 1.0f; }
    float GetPointSize() const override { return pointSize; }
    bool GetCollision() const override { return true; }
    bool GetFog() const override { return fog; }
    uint32_t GetFogColour() const override { return fogColour; }
    float GetFogStartDistance() const override { return fogStart; }
    float GetFogEndDistance() const override { return fogEnd; }
    int IsNormalMap(int stage) const override { return stages[stage].normalMap; }
    int GetTextureCoords(int stage) const override { return stages[stage].coords; }
    // Does nothing, so the fields keep what the test set even after a call.
    void MakeLightingPass() override {}
};

class TestLight : public SceneLight
{
public:
    int type = 0;
    Vector3 direction{0, 0, 1};
    // Red, green and blue differ, so swapped channels would change the result.
    Colour diffuse{1, 0.5f, 0.25f, 0.0f};
    Colour specular{0, 0, 0, 0};
    Colour ambient{0.1f, 0.1f, 0.1f, 0.0f};
    // Constant, linear and quadratic terms, in that order.
    float attenuation[3] = {1.0f, 0.5f, 0.25f};
    float range = 250.0f;
    Vector3 position{10, 20, 30};

    int GetLightType() const override { return type; }
    const Vector3& GetLightDirection() const override { return direction; }
    const Colour& GetLightDiffuse() const override { return diffuse; }
    const Colour& GetLightSpecular() const override { return specular; }
    const Colour& GetLightAmbient() const override { return ambient; }
    void GetLightAttenuation(float& constant, float& linear, float& quadratic) const override
    {
        constant = attenuation[0];
        linear = attenuation[1];
        quadratic = attenuation[2];
    }
    float GetLightRange() const override { return range; }
    Vector3 GetLightWorldPosition() override { return position; }
    bool IsMainLight() const override { return main; }
    void AddLightReference() override { ++references; }
    // Only counts: reaching zero deletes nothing, so a light can live on the stack.
    void ReleaseLightReference() override { --references; }

    bool main = false;
    // Starts at 1, so balanced calls end at 1 again: an add makes it 2 and the matching release
    // brings it back.
    int references = 1;
};

class TestPassState : public RenderPassState
{
public:
    int passMode = 0;
    // Setting this takes no reference, and null means that no light is current.
    SceneLight* light = nullptr;
    Colour ambientColour{0.5f, 0.5f, 0.5f, 0.0f};

    int GetPassMode() const override { return passMode; }
    SceneLight* GetCurrentLight() const override { return light; }
    // Returns a copy, so a colour fetched earlier does not follow later changes to the field.
    Colour GetAmbientColour() const override { return ambientColour; }
};

} // namespace velmar::test
