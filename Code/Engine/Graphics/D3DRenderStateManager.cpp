// D3DRenderStateManager: cached setters, the material cascade, the light and
// device-loss handling. See D3DRenderStateManager.h.
#include "Graphics/D3DRenderStateManager.h"

#include "Foundation/Colour.h"
#include "Foundation/NumericConversion.h"
#include "Graphics/D3DGraphicsDevice.h"
#include "Graphics/D3DIndexBuffer.h"
#include "Graphics/D3DPixelShader.h"
#include "Graphics/D3DTexture.h"
#include "Graphics/D3DVertexBuffer.h"
#include "Graphics/D3DVertexDeclaration.h"
#include "Graphics/D3DVertexShader.h"
#include "Graphics/Device/DeviceDefaults.h"
#include "Graphics/Material.h"
#include "Graphics/SceneLight.h"

#include <cmath>

namespace velmar
{

namespace
{

// Index to device value; the position of a device value is its index.
constexpr std::array<uint32_t, 5> AddressValues = {
    TextureAddressValue::Wrap, TextureAddressValue::Clamp, TextureAddressValue::Mirror,
    TextureAddressValue::Border, TextureAddressValue::MirrorOnce};
// A filter index from SetTextureFilter is a position in this table, so 2 selects Linear.
// Reordering the entries changes what existing indices mean, and IndexOfValue has to find the same
// positions when states are read back.
constexpr std::array<uint32_t, 6> FilterValues = {
    TextureFilterValue::None,        TextureFilterValue::Point,        TextureFilterValue::Linear,
    TextureFilterValue::Anisotropic, TextureFilterValue::PyramidalQuad, TextureFilterValue::GaussianQuad};

// Read back from the device: a value outside the table gets an index past
// its end, which no material uses, so the next setter call always sends.
template <size_t N>
int IndexOfValue(const std::array<uint32_t, N>& table, uint32_t value)
{
    // The scan gives the first match. In FilterValues, Linear comes back as 2, and a value that is
    // not listed comes back as 6, the table's size, which the setters' bounds checks then refuse
    // to look up.
    for (size_t i = 0; i < N; ++i)
    {
        if (table[i] == value)
        {
            return static_cast<int>(i);
        }
    }
    return static_cast<int>(N);
}

// Callers run this before casting a stage to size_t. A negative stage would otherwise turn into a
// huge array index. Sampler numbers share the same range and go through the same check.
bool ValidStage(int stage)
{
    return stage >= 0 && stage < RenderStateManager::StageCount;
}

// Takes red, green and blue from the colour but replaces its alpha. ApplyLight uses it to give the
// light's colours an alpha of 1 whatever the scene light holds.
DeviceColourValue ToDeviceColour(const Colour& colour, float alpha)
{
    return DeviceColourValue{colour.r, colour.g, colour.b, alpha};
}

DeviceColourValue ToDeviceColour(const Colour& colour)
{
    return ToDeviceColour(colour, colour.a);
}

// Relies on the texture transforms being numbered consecutively from Texture0, as Direct3D numbers
// them: stage 2 gives Texture0 + 2. It does no range check, so the stage must already be valid.
TransformState TextureTransform(int stage)
{
    return static_cast<TransformState>(static_cast<uint32_t>(TransformState::Texture0) + static_cast<uint32_t>(stage));
}

// Packs an opaque ARGB colour whose red and blue follow the sine and cosine of the phase, with
// green at zero. Each channel swings between 64 and 191, so it fits a byte. Phase 0 gives red 128
// and blue 191 (191.5 truncated), which is 0xFF8000BF.
uint32_t NormalMapConstant(float phase)
{
    const uint32_t red = static_cast<uint32_t>(FloatToIntTruncate(std::sin(phase) * 63.5f + 128.0f)) & 0xFF;
    const uint32_t blue = static_cast<uint32_t>(FloatToIntTruncate(std::cos(phase) * 63.5f + 128.0f)) & 0xFF;
    return 0xFF000000u | (red << 16) | blue;
}

} // namespace

// The device pointer is fetched once, here, and kept. The graphics device must therefore exist and
// hold its device before this object is made, because a device created later is not picked up.
D3DRenderStateManager::D3DRenderStateManager()
    : device(D3DGraphicsDevice::GetD3DInstance() != nullptr ? D3DGraphicsDevice::GetD3DInstance()->GetDevice()
                                                            : nullptr)
{
    SetDefaults();
    // ApplyLight clears the whole light before filling it, but ApplyMaterial writes only diffuse,
    // ambient and specular. The emissive colour set here is therefore the one that goes out with
    // each material.
    light.ambient = DeviceColourValue{};
    deviceMaterial.emissive = DeviceColourValue{};
}

D3DRenderStateManager::~D3DRenderStateManager() = default;

// An invalid sampler yields 0, which a caller cannot tell apart from a state whose cached value
// really is 0. The answer comes from the cache; the device is not asked.
uint32_t D3DRenderStateManager::GetCachedSamplerState(int sampler, SamplerState state) const
{
    return ValidStage(sampler) ? samplerStates[static_cast<size_t>(sampler)][static_cast<uint32_t>(state)] : 0;
}

uint32_t D3DRenderStateManager::GetCachedStageState(int stage, TextureStageState state) const
{
    return ValidStage(stage) ? stageStates[static_cast<size_t>(stage)][static_cast<uint32_t>(state)] : 0;
}

// Sends a render state only when it differs from the cached value. This works only while the cache
// matches the device, so a value written to the device by another route must also reach
// renderStates, or a later call may be skipped wrongly.
void D3DRenderStateManager::SetCachedRenderState(RenderState state, uint32_t value)
{
    uint32_t& cached = renderStates[static_cast<uint32_t>(state)];
    if (cached == value)
    {
        return;
    }
    // The cache takes the new value whether or not the device accepts it, since the device's
    // result is not looked at.
    cached = value;
    device->SetRenderState(state, value);
}

// Does no range check of its own: the callers here test the stage first. A new caller has to do
// the same before passing a sampler number.
void D3DRenderStateManager::SetCachedSamplerState(int sampler, SamplerState state, uint32_t value)
{
    uint32_t& cached = samplerStates[static_cast<size_t>(sampler)][static_cast<uint32_t>(state)];
    if (cached == value)
    {
        return;
    }
    cached = value;
    device->SetSamplerState(static_cast<uint32_t>(sampler), state, value);
}

// Unlike the sampler version, this one checks the stage itself, so ApplyMaterial can pass stage
// numbers straight in. An invalid stage is ignored and touches neither the cache nor the device.
void D3DRenderStateManager::SetTextureStageState(int stage, TextureStageState state, uint32_t value)
{
    if (!ValidStage(stage))
    {
        return;
    }
    uint32_t& cached = stageStates[static_cast<size_t>(stage)][static_cast<uint32_t>(state)];
    if (cached == value)
    {
        return;
    }
    cached = value;
    device->SetTextureStageState(static_cast<uint32_t>(stage), state, value);
}

// ---------------------------------------------------------------------------
// Stages

void D3DRenderStateManager::SetTexture(int stage, Texture* texture)
{
    if (!ValidStage(stage))
    {
        return;
    }
    StageRecord& record = stages[static_cast<size_t>(stage)];
    // A stage holds either a Texture or a raw device handle. While a raw handle is recorded, the
    // call must go through even if the Texture pointer matches: after SetDeviceTexture the
    // recorded pointer is null, and SetTexture(stage, nullptr) still has to unbind the handle.
    if (record.texture == texture && record.deviceTexture == DeviceTexture::None)
    {
        return;
    }
    record.texture = texture;
    record.deviceTexture = DeviceTexture::None;
    const DeviceTexture bound =
        texture != nullptr ? static_cast<D3DTexture*>(texture)->GetDeviceTexture() : DeviceTexture::None;
    device->SetTexture(static_cast<uint32_t>(stage), bound);
}

// Binds a handle that has no Texture object behind it. None is ignored here, so emptying a stage
// is done with SetTexture and a null pointer.
void D3DRenderStateManager::SetDeviceTexture(int stage, DeviceTexture texture)
{
    if (!ValidStage(stage) || texture == DeviceTexture::None)
    {
        return;
    }
    StageRecord& record = stages[static_cast<size_t>(stage)];
    if (record.deviceTexture == texture)
    {
        return;
    }
    // Dropping the Texture pointer keeps the record to one binding at a time, so a later
    // SetTexture with the earlier texture is seen as a change and binds it again.
    record.texture = nullptr;
    record.deviceTexture = texture;
    device->SetTexture(static_cast<uint32_t>(stage), texture);
}

// Changes pass two filters: the index is compared with the stage record, then the device value
// with the sampler cache. Setting u from 0 to 1 while v and w stay the same sends just AddressU,
// with the Clamp value.
void D3DRenderStateManager::SetTextureAddress(int stage, int u, int v, int w)
{
    if (!ValidStage(stage))
    {
        return;
    }
    StageRecord& record = stages[static_cast<size_t>(stage)];
    // Each pair joins a pointer to a record field with its requested index, in the same order as
    // the states array below. The two arrays must keep matching order, or an index would be sent
    // to the wrong axis.
    const std::array<std::pair<int*, int>, 3> values = {{{&record.addressU, u}, {&record.addressV, v},
                                                         {&record.addressW, w}}};
    const std::array<SamplerState, 3> states = {SamplerState::AddressU, SamplerState::AddressV,
                                                SamplerState::AddressW};
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (*values[i].first == values[i].second)
        {
            continue;
        }
        *values[i].first = values[i].second;
        // An index outside the table is recorded but not sent, so the device keeps its previous
        // mode. The sign test comes first because the cast to size_t would make a negative index
        // very large.
        if (values[i].second >= 0 && static_cast<size_t>(values[i].second) < AddressValues.size())
        {
            SetCachedSamplerState(stage, states[i], AddressValues[static_cast<size_t>(values[i].second)]);
        }
    }
}

// Works as SetTextureAddress does, with FilterValues as the table. The parameters run mag, min,
// mip, and the pairs and states below follow that order.
void D3DRenderStateManager::SetTextureFilter(int stage, int mag, int min, int mip)
{
    if (!ValidStage(stage))
    {
        return;
    }
    StageRecord& record = stages[static_cast<size_t>(stage)];
    const std::array<std::pair<int*, int>, 3> values = {{{&record.magFilter, mag}, {&record.minFilter, min},
                                                         {&record.mipFilter, mip}}};
    const std::array<SamplerState, 3> states = {SamplerState::MagFilter, SamplerState::MinFilter,
                                                SamplerState::MipFilter};
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (*values[i].first == values[i].second)
        {
            continue;
        }
        *values[i].first = values[i].second;
        if (values[i].second >= 0 && static_cast<size_t>(values[i].second) < FilterValues.size())
        {
            SetCachedSamplerState(stage, states[i], FilterValues[static_cast<size_t>(values[i].second)]);
        }
    }
}

// The colour is already a device value, so no table is needed. The record and the sampler cache
// both hold it, and ReadSamplerStates refreshes the two together.
void D3DRenderStateManager::SetBorderColour(int stage, uint32_t argb)
{
    if (!ValidStage(stage))
    {
        return;
    }
    StageRecord& record = stages[static_cast<size_t>(stage)];
    if (record.borderColour == argb)
    {
        return;
    }
    record.borderColour = argb;
    SetCachedSamplerState(stage, SamplerState::BorderColour, argb);
}

// There is no comparison here: a valid stage sends its matrix on each call. The copy in the record
// is the field that ReadSamplerStates fills from the device.
void D3DRenderStateManager::SetTextureMatrix(int stage, const Matrix4& matrix)
{
    if (!ValidStage(stage))
    {
        return;
    }
    stages[static_cast<size_t>(stage)].matrix = matrix;
    device->SetTransform(TextureTransform(stage), matrix);
}

// ---------------------------------------------------------------------------
// Bound objects

void D3DRenderStateManager::SetVertexShader(VertexShader* shader)
{
    // The comparison is by object address, not by device handle. If a shader object got a new
    // handle at the same address, this test would still skip it, which is one reason OnDeviceLost
    // clears the pointer.
    if (shader == currentVertexShader)
    {
        return;
    }
    currentVertexShader = shader;
    device->SetVertexShader(shader != nullptr ? static_cast<D3DVertexShader*>(shader)->GetDeviceShader()
                                              : DeviceVertexShader::None);
}

void D3DRenderStateManager::SetPixelShader(PixelShader* shader)
{
    if (shader == currentPixelShader)
    {
        return;
    }
    currentPixelShader = shader;
    device->SetPixelShader(shader != nullptr ? static_cast<D3DPixelShader*>(shader)->GetDeviceShader()
                                             : DevicePixelShader::None);
}

// Constants are not cached, so each accepted call reaches the device. A register is four floats
// and count is in registers: a count of 4 reads 16 floats from data, enough for one 4x4 matrix.
void D3DRenderStateManager::SetVertexShaderConstant(int startRegister, const float* data, int count)
{
    if (startRegister < 0 || count <= 0)
    {
        return;
    }
    device->SetVertexShaderConstantF(static_cast<uint32_t>(startRegister), data, static_cast<uint32_t>(count));
}

// Follows the same rules as the vertex version: count is in four-float registers, data must hold
// count * 4 floats, and a negative start or a count below 1 is ignored.
void D3DRenderStateManager::SetPixelShaderConstant(int startRegister, const float* data, int count)
{
    if (startRegister < 0 || count <= 0)
    {
        return;
    }
    device->SetPixelShaderConstantF(static_cast<uint32_t>(startRegister), data, static_cast<uint32_t>(count));
}

void D3DRenderStateManager::SetVertexDeclaration(VertexDeclaration* declaration)
{
    // Repeated draws with the same declaration stop here. A null declaration is a valid request
    // and unbinds the current one.
    if (declaration == currentDeclaration)
    {
        return;
    }
    currentDeclaration = declaration;
    // The device always gets the element list, whatever the shader switch:
    // only it carries the offsets of every element the format bits name.
    const DeviceVertexDeclaration bound =
        declaration != nullptr ? static_cast<D3DVertexDeclaration*>(declaration)->GetDeviceDeclaration()
                               : DeviceVertexDeclaration::None;
    device->SetVertexDeclaration(bound);
}

// Uses stream 0 from offset 0. The stride is read from the buffer at the moment of binding, so a
// stride changed afterwards is not seen while the same buffer stays current.
void D3DRenderStateManager::SetStreamSource(VertexBuffer* buffer)
{
    if (buffer == currentVertexBuffer)
    {
        return;
    }
    currentVertexBuffer = buffer;
    if (buffer == nullptr)
    {
        // Returning here matters because the path below reads the stride and the device buffer
        // through the pointer.
        device->SetStreamSource(0, DeviceVertexBuffer::None, 0, 0);
        return;
    }
    device->SetStreamSource(0, static_cast<D3DVertexBuffer*>(buffer)->GetDeviceBuffer(), 0,
                            static_cast<uint32_t>(buffer->GetStride()));
}

// Only the buffer is bound here; a null buffer unbinds. The pointer test means a buffer that is
// already current costs no device call.
void D3DRenderStateManager::SetIndices(IndexBuffer* buffer)
{
    if (buffer == currentIndexBuffer)
    {
        return;
    }
    currentIndexBuffer = buffer;
    device->SetIndices(buffer != nullptr ? static_cast<D3DIndexBuffer*>(buffer)->GetDeviceBuffer()
                                         : DeviceIndexBuffer::None);
}

// ---------------------------------------------------------------------------
// Render states

void D3DRenderStateManager::SetFillMode(int fill)
{
    // Indices count from 0 while the device values count from 1, so index 2 is sent as 3. The
    // cull, compare and blend setters shift by one in the same way.
    SetCachedRenderState(RenderState::FillMode, static_cast<uint32_t>(fill + 1));
}

void D3DRenderStateManager::SetCullMode(int cull)
{
    SetCachedRenderState(RenderState::CullMode, static_cast<uint32_t>(cull + 1));
}

void D3DRenderStateManager::SetZWrites(bool on)
{
    SetCachedRenderState(RenderState::ZWriteEnable, on ? 1u : 0u);
}

void D3DRenderStateManager::SetZEnable(bool on)
{
    SetCachedRenderState(RenderState::ZEnable, on ? ZBufferType::True : ZBufferType::False);
}

// An index of 3 is cached and sent as 4. The cache holds the shifted device value, so code that
// reads it back must subtract one to get the index.
void D3DRenderStateManager::SetZFunc(int compare)
{
    SetCachedRenderState(RenderState::ZFunc, static_cast<uint32_t>(compare + 1));
}

void D3DRenderStateManager::SetAlphaBlend(bool on)
{
    SetCachedRenderState(RenderState::AlphaBlendEnable, on ? 1u : 0u);
}

void D3DRenderStateManager::SetAlphaTest(bool on)
{
    SetCachedRenderState(RenderState::AlphaTestEnable, on ? 1u : 0u);
}

// The reference is passed on without a shift or a clamp. Direct3D compares it with an 8-bit alpha,
// so callers should stay within 0 to 255; a negative value would wrap to a very large one.
void D3DRenderStateManager::SetAlphaRef(int reference)
{
    SetCachedRenderState(RenderState::AlphaRef, static_cast<uint32_t>(reference));
}

void D3DRenderStateManager::SetAlphaFunc(int compare)
{
    SetCachedRenderState(RenderState::AlphaFunc, static_cast<uint32_t>(compare + 1));
}

// A bias of 1 becomes about 0.00000006, the step of a 24-bit depth buffer. It goes through
// FloatBits because render states are passed as uint32_t even when the device reads them as
// floats.
void D3DRenderStateManager::SetDepthBias(float bias)
{
    // Materials give the bias in units of 2^-24 of the depth range.
    SetCachedRenderState(RenderState::DepthBias, FloatBits(bias * 5.9604645e-8f));
}

// No range check is made, so the caller must give a valid blend index: 0 is sent as 1, and 4 as 5.
void D3DRenderStateManager::SetSrcBlend(int blend)
{
    SetCachedRenderState(RenderState::SrcBlend, static_cast<uint32_t>(blend + 1));
}

void D3DRenderStateManager::SetDestBlend(int blend)
{
    SetCachedRenderState(RenderState::DestBlend, static_cast<uint32_t>(blend + 1));
}

void D3DRenderStateManager::SetPointSize(float size)
{
    SetCachedRenderState(RenderState::PointSize, FloatBits(size));
}

void D3DRenderStateManager::SetScissorTest(bool on)
{
    // The flag is tested before the render-state cache, so both must agree with the device. Code
    // that changes ScissorTestEnable some other way has to keep scissorTestOn in step.
    if (on == scissorTestOn)
    {
        return;
    }
    scissorTestOn = on;
    SetCachedRenderState(RenderState::ScissorTestEnable, on ? 1u : 0u);
}

void D3DRenderStateManager::SetFog(bool on)
{
    if (on == fogOn)
    {
        return;
    }
    fogOn = on;
    SetCachedRenderState(RenderState::FogEnable, on ? 1u : 0u);
    // The modes matter only while fog is on, so they are set then and left alone when it goes off.
    // Table fog off with linear vertex fog makes the device compute fog per vertex: with start 100
    // and end 300, a vertex at 150 keeps (300 - 150) / 200 = 75% of its own colour.
    if (on)
    {
        SetCachedRenderState(RenderState::FogTableMode, FogModeValue::None);
        SetCachedRenderState(RenderState::FogVertexMode, FogModeValue::Linear);
    }
}

void D3DRenderStateManager::SetFogColour(uint32_t argb)
{
    fogColour = argb;
    SetCachedRenderState(RenderState::FogColour, argb);
}

// The plain float is kept in fogStart, while the render-state cache holds its converted form.
// SetFogEndDistance does the same with fogEnd.
void D3DRenderStateManager::SetFogStartDistance(float distance)
{
    fogStart = distance;
    SetCachedRenderState(RenderState::FogStart, FloatBits(distance));
}

void D3DRenderStateManager::SetFogEndDistance(float distance)
{
    fogEnd = distance;
    SetCachedRenderState(RenderState::FogEnd, FloatBits(distance));
}

// The parameters run left, right, top, bottom, but DeviceRect is filled as left, top, right,
// bottom. A call with (0, 640, 0, 480) must therefore become {0, 0, 640, 480}; passing the values
// on in parameter order would give a wrong rectangle.
void D3DRenderStateManager::SetScissorRect(int left, int right, int top, int bottom)
{
    const DeviceRect rect{left, top, right, bottom};
    if (rect.left == scissorRect.left && rect.top == scissorRect.top && rect.right == scissorRect.right &&
        rect.bottom == scissorRect.bottom)
    {
        return;
    }
    scissorRect = rect;
    device->SetScissorRect(rect);
}

// ---------------------------------------------------------------------------
// Matrices

void D3DRenderStateManager::SetWorldMatrix(const Matrix4& matrix)
{
    // The base class receives the matrix in either mode, but the device's fixed-function transform
    // is set only while shaders are off. Nothing is compared, so a matrix that has not changed is
    // sent again. The view and projection setters follow the same pattern.
    RenderStateManager::SetWorldMatrix(matrix);
    if (!shadersEnabled)
    {
        device->SetTransform(TransformState::World, matrix);
    }
}

void D3DRenderStateManager::SetViewMatrix(const Matrix4& matrix)
{
    RenderStateManager::SetViewMatrix(matrix);
    if (!shadersEnabled)
    {
        device->SetTransform(TransformState::View, matrix);
    }
}

void D3DRenderStateManager::SetProjectionMatrix(const Matrix4& matrix)
{
    RenderStateManager::SetProjectionMatrix(matrix);
    if (!shadersEnabled)
    {
        device->SetTransform(TransformState::Projection, matrix);
    }
}

// ---------------------------------------------------------------------------
// Material and light

void D3DRenderStateManager::ApplyMaterial()
{
    // Turns the current material into fixed-function state: lighting flags, the texture factor,
    // one set of stage operations per texture, the end of the cascade and finally the device
    // material. It binds no textures, and without a material it leaves the device as it was.
    const Material* current = material;
    if (current == nullptr)
    {
        return;
    }
    const int count = current->GetTextureCount();
    // A lit material with no current light is drawn as unlit. That choice selects the whole path
    // below, so the light must be set before the material is applied.
    const bool lit = current->GetLit() && GetCurrentLight() != nullptr;
    const bool vertexColour = current->GetVertexColour();
    SetCachedRenderState(RenderState::Lighting, lit ? 1u : 0u);
    SetCachedRenderState(RenderState::ColourVertex, vertexColour ? 1u : 0u);

    // Only in this case do the stages read the texture factor: with vertex colours or lighting,
    // the base colour arrives from the vertices instead.
    if (!vertexColour && !lit)
    {
        Colour factor = current->GetDiffuse();
        // In pass mode 1 the factor is material ambient times diffuse times scene ambient, channel
        // by channel. With 0.5, 0.8 and 0.5 the result is 0.2. Alpha is fixed at 1 here, while in
        // other modes the diffuse alpha is kept.
        if (GetPassMode() == 1)
        {
            const Colour& ambient = current->GetAmbient();
            const Colour scene = GetAmbientColour();
            factor = Colour(ambient.r * factor.r * scene.r, ambient.g * factor.g * scene.g,
                            ambient.b * factor.b * scene.b, 1.0f);
        }
        SetCachedRenderState(RenderState::TextureFactor, factor.ToARGB());
    }
    if (lit)
    {
        SetCachedRenderState(RenderState::DiffuseMaterialSource,
                             vertexColour ? MaterialSourceValue::Colour1 : MaterialSourceValue::Material);
    }

    // Gives 0 to 3: unlit is 0, vertex colour adds 1 and lighting adds 2. It picks the normal map
    // phase, so each combination advances its own.
    const int caseIndex = (lit ? 2 : 0) + (vertexColour ? 1 : 0);
    // The second bound keeps stages inside the arrays when a material has more textures than there
    // are stages; the extra ones are skipped.
    for (int stage = 0; stage < count && stage < StageCount; ++stage)
    {
        SetTextureStageState(stage, TextureStageState::TexCoordIndex,
                             static_cast<uint32_t>(current->GetTextureCoords(stage)));
        // Count2 makes the device pass two coordinates through the stage's texture matrix, the one
        // set by SetTextureMatrix.
        SetTextureStageState(stage, TextureStageState::TextureTransformFlags, TextureTransformValue::Count2);
        const int normalMap = current->IsNormalMap(stage);
        if (normalMap == 0)
        {
            if (!lit)
            {
                // These values serve the stages after the first. The texture is laid over the
                // result so far by its own alpha: with alpha 0.25, texture 0.8 and current 0.4,
                // the colour is 0.25 * 0.8 + 0.75 * 0.4 = 0.5. The outgoing alpha is the
                // texture's.
                uint32_t second = TextureArgValue::Current;
                uint32_t colourOp = TextureOpValue::BlendTextureAlpha;
                uint32_t alphaOp = TextureOpValue::SelectArg1;
                // The first stage has nothing to blend over, so it multiplies the texture by the
                // base colour. In Direct3D, Current at stage 0 means the interpolated diffuse
                // colour, which is how vertex colours get in.
                if (stage == 0)
                {
                    second = vertexColour ? TextureArgValue::Current : TextureArgValue::TextureFactor;
                    colourOp = TextureOpValue::Modulate;
                    alphaOp = TextureOpValue::Modulate;
                }
                SetTextureStageState(stage, TextureStageState::ColourArg1, TextureArgValue::Texture);
                SetTextureStageState(stage, TextureStageState::AlphaArg1, TextureArgValue::Texture);
                SetTextureStageState(stage, TextureStageState::ColourArg2, second);
                SetTextureStageState(stage, TextureStageState::AlphaArg2, second);
                SetTextureStageState(stage, TextureStageState::ColourOp, colourOp);
                SetTextureStageState(stage, TextureStageState::AlphaOp, alphaOp);
            }
            else
            {
                // With lighting on, each plain texture multiplies the running result. At stage 0
                // Current is the lit vertex colour, so the light reaches the picture through that
                // argument.
                SetTextureStageState(stage, TextureStageState::ColourOp, TextureOpValue::Modulate);
                SetTextureStageState(stage, TextureStageState::AlphaOp, TextureOpValue::Modulate);
                SetTextureStageState(stage, TextureStageState::ColourArg1, TextureArgValue::Current);
                SetTextureStageState(stage, TextureStageState::AlphaArg1, TextureArgValue::Current);
                SetTextureStageState(stage, TextureStageState::ColourArg2, TextureArgValue::Texture);
                SetTextureStageState(stage, TextureStageState::AlphaArg2, TextureArgValue::Texture);
            }
        }
        else if (normalMap == 1)
        {
            // The phase is a reference into the member array, so it carries over between calls. It
            // moves 0.01 radians for each normal map stage applied, which makes a full turn about
            // 628 applications; the speed follows the number of draws, not elapsed time.
            float& phase = normalMapPhases[static_cast<size_t>(caseIndex)];
            phase += 0.01f;
            SetTextureStageState(1, TextureStageState::Constant, NormalMapConstant(phase));
            SetTextureStageState(1, TextureStageState::ColourArg1, TextureArgValue::Texture);
            SetTextureStageState(1, TextureStageState::ColourArg2, TextureArgValue::Constant);
            SetTextureStageState(1, TextureStageState::ColourOp, TextureOpValue::DotProduct3);
            SetTextureStageState(1, TextureStageState::BumpEnvMat00, FloatBits(1.0f));
            SetTextureStageState(1, TextureStageState::BumpEnvMat01, FloatBits(0.0f));
            SetTextureStageState(1, TextureStageState::BumpEnvMat10, FloatBits(0.0f));
            SetTextureStageState(1, TextureStageState::BumpEnvMat11, FloatBits(1.0f));
            SetTextureStageState(1, TextureStageState::ColourOp, TextureOpValue::Disable);
            // The normal map's own stage ends the cascade too: left as the
            // previous draw set it, the picture would depend on draw order.
            SetTextureStageState(stage, TextureStageState::ColourOp, TextureOpValue::Disable);
        }
    }

    // Without textures, stage 0 just passes on one colour and stage 1 ends the cascade. The source
    // is the vertex diffuse, the lit colour through Current, or the texture factor computed above.
    if (count == 0)
    {
        uint32_t first = TextureArgValue::Diffuse;
        if (!vertexColour)
        {
            first = lit ? TextureArgValue::Current : TextureArgValue::TextureFactor;
        }
        SetTextureStageState(0, TextureStageState::ColourArg1, first);
        SetTextureStageState(0, TextureStageState::AlphaArg1, first);
        SetTextureStageState(0, TextureStageState::ColourOp, TextureOpValue::SelectArg1);
        SetTextureStageState(0, TextureStageState::AlphaOp, TextureOpValue::SelectArg1);
        SetTextureStageState(1, TextureStageState::ColourOp, TextureOpValue::Disable);
    }
    else if (count < StageCount)
    {
        // The device runs stages in order until one is disabled. Disabling the stage after the
        // last texture stops stages left over from a material with more textures; when all stages
        // are used there is none left to disable.
        SetTextureStageState(count, TextureStageState::ColourOp, TextureOpValue::Disable);
    }

    deviceMaterial.diffuse = ToDeviceColour(current->GetDiffuse());
    deviceMaterial.ambient = ToDeviceColour(current->GetAmbient());
    deviceMaterial.specular = ToDeviceColour(current->GetSpecular());
    // The material is not cached, so it is sent on each call, even for an unlit draw that does not
    // read it.
    device->SetMaterial(deviceMaterial);
}

// Copies the current scene light into device light 0, the only light used here. With no current
// light it returns early and light 0 stays as it was; ApplyMaterial then turns Lighting off, so
// the old light has no effect.
void D3DRenderStateManager::ApplyLight()
{
    SceneLight* current = GetCurrentLight();
    if (current == nullptr)
    {
        return;
    }
    // Pass mode 2 sends black as the scene ambient, so that pass adds none of it.
    SetCachedRenderState(RenderState::Ambient, GetPassMode() == 2 ? 0u : GetAmbientColour().ToARGB());

    // Starting from an empty light keeps values of one kind from leaking into the next, such as a
    // point light's attenuation into a directional light.
    light = DeviceLight{};
    light.ambient = ToDeviceColour(current->GetLightAmbient(), 1.0f);
    light.diffuse = ToDeviceColour(current->GetLightDiffuse(), 1.0f);
    light.specular = ToDeviceColour(current->GetLightSpecular(), 1.0f);
    switch (current->GetLightType())
    {
    case 0:
    {
        const Vector3& direction = current->GetLightDirection();
        light.type = DeviceLightType::Directional;
        light.direction = DeviceVector{direction.x, direction.y, direction.z};
        light.falloff = 1.0f;
        // Direct3D does not use range or falloff for directional lights, so these two numbers do
        // not limit how far the light reaches.
        light.range = 1000.0f;
        break;
    }
    case 1:
    {
        const Vector3 position = current->GetLightWorldPosition();
        light.type = DeviceLightType::Point;
        light.position = DeviceVector{position.x, position.y, position.z};
        // The three members are passed as outputs: the scene light writes its attenuation factors
        // straight into the device light.
        current->GetLightAttenuation(light.attenuation0, light.attenuation1, light.attenuation2);
        light.range = current->GetLightRange();
        break;
    }
    default:
        // A spot light, or any other kind, has no device light here: the
        // device would refuse it and keep the previous light shining, so
        // light 0 is switched off instead.
        device->LightEnable(0, false);
        return;
    }
    // The light is defined before it is enabled. Enabling is repeated each time because the
    // default case above may have switched light 0 off.
    device->SetLight(0, light);
    device->LightEnable(0, true);
}

// ---------------------------------------------------------------------------
// Whole caches

void D3DRenderStateManager::ApplyAllStates()
{
    // Writes the caches to the device without comparing. The cached setters cannot do this job:
    // after a reset the caches still hold the wanted values, so those setters would see no change
    // and send nothing.
    for (const RenderStateDefault& entry : RenderStateDefaults)
    {
        device->SetRenderState(entry.state, renderStates[static_cast<uint32_t>(entry.state)]);
    }
    for (int sampler = 0; sampler < StageCount; ++sampler)
    {
        for (SamplerState state : SamplerStateList)
        {
            device->SetSamplerState(static_cast<uint32_t>(sampler), state,
                                    samplerStates[static_cast<size_t>(sampler)][static_cast<uint32_t>(state)]);
        }
    }
    for (int stage = 0; stage < StageCount; ++stage)
    {
        for (TextureStageState state : TextureStageStateList)
        {
            device->SetTextureStageState(static_cast<uint32_t>(stage), state,
                                         stageStates[static_cast<size_t>(stage)][static_cast<uint32_t>(state)]);
        }
    }
}

// The reverse of ApplyAllStates for render states: the cache is overwritten with what the device
// holds. Both loop over RenderStateDefaults, so a state missing from that list is neither sent nor
// read back as part of the whole cache.
void D3DRenderStateManager::ReadRenderStates()
{
    for (const RenderStateDefault& entry : RenderStateDefaults)
    {
        device->GetRenderState(entry.state, renderStates[static_cast<uint32_t>(entry.state)]);
    }
}

// Besides sampler states, this reads back the texture stage states and the texture matrices, so
// the stage records and caches agree with the device afterwards.
void D3DRenderStateManager::ReadSamplerStates()
{
    for (int sampler = 0; sampler < StageCount; ++sampler)
    {
        auto& cache = samplerStates[static_cast<size_t>(sampler)];
        for (SamplerState state : SamplerStateList)
        {
            device->GetSamplerState(static_cast<uint32_t>(sampler), state, cache[static_cast<uint32_t>(state)]);
        }
        StageRecord& record = stages[static_cast<size_t>(sampler)];
        // The records hold indices while the cache holds device values, so each one is translated
        // back. Without this, SetTextureAddress and SetTextureFilter would compare against old
        // indices and could skip a change that is needed.
        record.addressU = IndexOfValue(AddressValues, cache[static_cast<uint32_t>(SamplerState::AddressU)]);
        record.addressV = IndexOfValue(AddressValues, cache[static_cast<uint32_t>(SamplerState::AddressV)]);
        record.addressW = IndexOfValue(AddressValues, cache[static_cast<uint32_t>(SamplerState::AddressW)]);
        record.magFilter = IndexOfValue(FilterValues, cache[static_cast<uint32_t>(SamplerState::MagFilter)]);
        record.minFilter = IndexOfValue(FilterValues, cache[static_cast<uint32_t>(SamplerState::MinFilter)]);
        record.mipFilter = IndexOfValue(FilterValues, cache[static_cast<uint32_t>(SamplerState::MipFilter)]);
        record.borderColour = cache[static_cast<uint32_t>(SamplerState::BorderColour)];
    }
    for (int stage = 0; stage < StageCount; ++stage)
    {
        auto& cache = stageStates[static_cast<size_t>(stage)];
        for (TextureStageState state : TextureStageStateList)
        {
            device->GetTextureStageState(static_cast<uint32_t>(stage), state, cache[static_cast<uint32_t>(state)]);
        }
        device->GetTransform(TextureTransform(stage), stages[static_cast<size_t>(stage)].matrix);
    }
}

// ---------------------------------------------------------------------------
// Device loss

void D3DRenderStateManager::OnDeviceLost()
{
    // A reset unbinds everything on the device; forgetting the bindings here
    // makes their next use send them again. The stage textures are forgotten
    // too: a texture still recorded as bound would never be bound again.
    currentDeclaration = nullptr;
    currentVertexBuffer = nullptr;
    currentIndexBuffer = nullptr;
    currentVertexShader = nullptr;
    currentPixelShader = nullptr;
    // Only the bindings are cleared. The address, filter and border entries stay, since they
    // mirror the sampler cache that OnDeviceReset sends again.
    for (StageRecord& record : stages)
    {
        record.texture = nullptr;
        record.deviceTexture = DeviceTexture::None;
    }
}

void D3DRenderStateManager::OnDeviceReset()
{
    // This must come first. ApplyLight and ApplyMaterial use setters that skip values equal to the
    // cache, which is right only once the device holds the cached values again.
    ApplyAllStates();
    // A reset returns the device's matrices to the identity; the frame may
    // not set all three again (a world without a camera keeps its view).
    if (!shadersEnabled)
    {
        device->SetTransform(TransformState::World, world);
        device->SetTransform(TransformState::View, view);
        device->SetTransform(TransformState::Projection, projection);
    }
    // The device's light and material lie outside the state caches, so ApplyAllStates does not
    // bring them back; these two calls send them again from the current scene light and material.
    ApplyLight();
    ApplyMaterial();
}

} // namespace velmar
