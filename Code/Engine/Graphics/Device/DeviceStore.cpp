// DeviceStore: the shared device bookkeeping. See DeviceStore.h.
//
// The checks follow what the Direct3D 9 runtime refuses, so that a caller
// that breaks a rule learns it from either device in the same way: a bad
// argument is InvalidCall, a format the implementation cannot make is
// NotAvailable, and nothing is ever read or written past an object's memory.
#include "Graphics/Device/DeviceStore.h"

#include "Graphics/Device/DeviceDefaults.h"
#include "Graphics/Device/DeviceFormats.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace velmar
{

namespace
{

// The largest level or buffer the bookkeeping allocates; beyond it a creation
// reports OutOfVideoMemory rather than trying.
constexpr uint64_t MaxObjectBytes = 1ull << 30;
// The terminator is not counted: 64 elements followed by the end marker are accepted by
// CreateVertexDeclaration, and a 65th element is refused.
constexpr uint32_t MaxDeclarationElements = 64;

// Turns the list of defaults into a lookup by state number. It is built at the first call, so it
// does not depend on the order in which static objects of different files are initialised. Numbers
// the list skips, such as 10 to 13, stay false.
const std::array<bool, RenderStateArraySize>& KnownRenderStates()
{
    static const std::array<bool, RenderStateArraySize> known = [] {
        std::array<bool, RenderStateArraySize> table{};
        for (const RenderStateDefault& entry : RenderStateDefaults)
        {
            table[static_cast<uint32_t>(entry.state)] = true;
        }
        return table;
    }();
    return known;
}

// The same lookup for texture-stage states, whose numbers have gaps as well: 12 to 21, 25 and 29
// to 31 stay false and are refused, although the state arrays have slots for them.
const std::array<bool, TextureStageStateArraySize>& KnownStageStates()
{
    static const std::array<bool, TextureStageStateArraySize> known = [] {
        std::array<bool, TextureStageStateArraySize> table{};
        for (TextureStageState state : TextureStageStateList)
        {
            table[static_cast<uint32_t>(state)] = true;
        }
        return table;
    }();
    return known;
}

// The range test has to come before the table: a caller can cast any number to RenderState, and
// the table ends at 209.
bool IsKnownRenderState(RenderState state)
{
    const uint32_t index = static_cast<uint32_t>(state);
    return index < RenderStateArraySize && KnownRenderStates()[index];
}

// Sampler states run from 1 to 13 without a gap, so a range test is enough and no table is kept.
// Number 0 has a slot in the arrays but is not a state.
bool IsKnownSamplerState(SamplerState state)
{
    const uint32_t index = static_cast<uint32_t>(state);
    return index >= 1 && index < SamplerStateArraySize;
}

// Range before table, as for the render states: a number of 33 or more is refused without a
// lookup.
bool IsKnownStageState(TextureStageState state)
{
    const uint32_t index = static_cast<uint32_t>(state);
    return index < TextureStageStateArraySize && KnownStageStates()[index];
}

// The vertices a draw of count primitives reads; 0 for an unknown type.
uint64_t VerticesFor(DevicePrimitive type, uint32_t count)
{
    // Widened first so that the multiplication cannot wrap: a list of 2,000,000,000 triangles
    // needs 6,000,000,000 vertices, which 32 bits cannot hold.
    const uint64_t n = count;
    switch (type)
    {
    case DevicePrimitive::PointList:
        return n;
    case DevicePrimitive::LineList:
        return 2 * n;
    // In strips and fans each primitive after the first adds one vertex: 4 lines take 5, and 4
    // triangles take 6. With no primitives the formulas still give 1 and 2, so the draws return on
    // a count of 0 before they call this.
    case DevicePrimitive::LineStrip:
        return n + 1;
    case DevicePrimitive::TriangleList:
        return 3 * n;
    case DevicePrimitive::TriangleStrip:
    case DevicePrimitive::TriangleFan:
        return n + 2;
    }
    return 0;
}

// Guards the draws against a number cast to the enum. Without it VerticesFor would answer 0 and
// the range checks that use its answer would pass.
bool IsValidPrimitive(DevicePrimitive type)
{
    const uint32_t value = static_cast<uint32_t>(type);
    return value >= 1 && value <= 6;
}

// World, view and projection are tested one by one, the texture matrices as a range. SetTransform
// and GetTransform rely on this: their default branch subtracts Texture0 from the state and
// indexes an array with the result, with no check of its own.
bool IsValidTransform(TransformState state)
{
    const uint32_t value = static_cast<uint32_t>(state);
    return state == TransformState::World || state == TransformState::View ||
           state == TransformState::Projection ||
           (value >= static_cast<uint32_t>(TransformState::Texture0) &&
            value <= static_cast<uint32_t>(TransformState::Texture7));
}

} // namespace

DeviceStore::DeviceStore() = default;

// Just the members' own destructors run here. No release hook is called, and a derived class's
// hooks would already be out of reach, so telling the platform is the work of ReleaseDevice, which
// has to be called earlier.
DeviceStore::~DeviceStore() = default;

// The base lets each call go ahead. When an override returns something other than Ok, the calling
// method hands that result back before it validates or changes anything; the release methods and
// GetLevelCount ignore it and carry on.
DeviceResult DeviceStore::Intercept(const DeviceCall& call)
{
    (void)call;
    return DeviceResult::Ok;
}

// Packs an operation and its arguments into a DeviceCall and asks Intercept what to do. The device
// operations call it before they validate, so Intercept also sees the calls that are then refused.
// Handles, flags and floats travel as 32-bit numbers, floats by their bits.
DeviceResult DeviceStore::Check(DeviceOp op, std::initializer_list<uint32_t> args)
{
    DeviceCall call;
    call.op = op;
    for (uint32_t value : args)
    {
        // Arguments beyond the capacity of the array are dropped: a long list shortens the record
        // and does not write past it.
        if (call.argCount < call.args.size())
        {
            call.args[call.argCount++] = value;
        }
    }
    return Intercept(call);
}

// Asked by CreateDevice and Reset when a windowed back buffer has a side of 0. The base knows no
// window, so without an override such a request ends as InvalidCall.
bool DeviceStore::PlatformWindowClientSize(void* window, uint32_t& width, uint32_t& height)
{
    (void)window;
    (void)width;
    (void)height;
    return false;
}

// Runs once the parameters have passed the checks and zero sides have been filled in, but before
// the store records anything. A result other than Ok goes back to the caller as it is, and the
// store stays without a device.
DeviceResult DeviceStore::PlatformCreateDevice(void* window, const PresentParameters& parameters)
{
    (void)window;
    (void)parameters;
    return DeviceResult::Ok;
}

// Runs when no default-pool object is left, while the old back buffer and automatic depth surface
// are still in the store. If it fails, those stay and the device is marked DeviceNotReset.
DeviceResult DeviceStore::PlatformReset(const PresentParameters& parameters)
{
    (void)parameters;
    return DeviceResult::Ok;
}

// Has the last word on a texture format. CheckTextureFormat asks only when its own tests have
// passed, so an override need not repeat the tests for depth, index and block formats.
bool DeviceStore::PlatformSupportsTexture(DeviceFormat format, uint32_t usage)
{
    (void)format;
    (void)usage;
    return true;
}

// Asked by CreateDepthStencilSurface after the format has been found to be a depth format. A false
// answer becomes NotAvailable, where a colour format would have been InvalidCall.
bool DeviceStore::PlatformSupportsDepth(DeviceFormat format)
{
    (void)format;
    return true;
}

// Receives the caps with their starting values already in place, so an override has to touch just
// the fields it knows better.
void DeviceStore::PlatformFillCaps(DeviceCaps& deviceCaps)
{
    (void)deviceCaps;
}

// Called by LockRect and LockSurface after the level is marked as locked and before its memory
// pointer is taken, so whatever an override writes into the level is there when the caller reads
// it.
void DeviceStore::PlatformTextureLevelLocked(DeviceTexture texture, uint32_t level, uint32_t flags)
{
    (void)texture;
    (void)level;
    (void)flags;
}

// Called once the level's locked mark is cleared, when the caller has finished with the memory.
// UnlockRect and UnlockSurface pass 0 for flags, so the flags given at the lock do not arrive
// here.
void DeviceStore::PlatformTextureLevelUnlocked(DeviceTexture texture, uint32_t level, uint32_t flags)
{
    (void)texture;
    (void)level;
    (void)flags;
}

// Tells an implementation which bytes may have changed: offset and size are those of the matching
// lock, with a size of 0 already resolved to the rest of the buffer. The vertex flag says which of
// the two buffer maps the id belongs to.
void DeviceStore::PlatformBufferUnlocked(bool vertex, uint32_t id, uint32_t offset, uint32_t size)
{
    (void)vertex;
    (void)id;
    (void)offset;
    (void)size;
}

// Reached with at least one flag set and a render target bound, and with a depth-stencil surface
// bound whenever depth or stencil is among the flags.
void DeviceStore::PlatformClear(uint32_t flags, uint32_t colour, float z, uint32_t stencil)
{
    (void)flags;
    (void)colour;
    (void)z;
    (void)stencil;
}

// DrawPrimitive has by now established that the vertices of the draw lie inside the bound stream
// and that there is at least one primitive, so an override need not repeat those tests.
void DeviceStore::PlatformDrawPrimitive(DevicePrimitive type, uint32_t startVertex, uint32_t primitiveCount)
{
    (void)type;
    (void)startVertex;
    (void)primitiveCount;
}

// lowest and highest are index values as stored, before baseVertexIndex is added. The vertices
// read therefore lie between lowest + baseVertexIndex and highest + baseVertexIndex, a range
// already checked against the stream.
void DeviceStore::PlatformDrawIndexedPrimitive(DevicePrimitive type, int32_t baseVertexIndex, uint32_t startIndex,
                                               uint32_t primitiveCount, uint32_t lowest, uint32_t highest)
{
    (void)type;
    (void)baseVertexIndex;
    (void)startIndex;
    (void)primitiveCount;
    (void)lowest;
    (void)highest;
}

// Serves both draws from caller memory: DrawPrimitiveUP passes null and 0 for the indices,
// DrawIndexedPrimitiveUP the caller's indices with a size of 2 or 4. The pointers belong to the
// caller, so an override that needs the data after it returns has to copy it.
void DeviceStore::PlatformDrawPrimitiveUP(DevicePrimitive type, uint32_t primitiveCount, const void* vertexData,
                                          uint32_t vertexBytes, uint32_t stride, const void* indexData,
                                          uint32_t indexSize)
{
    (void)type;
    (void)primitiveCount;
    (void)vertexData;
    (void)vertexBytes;
    (void)stride;
    (void)indexData;
    (void)indexSize;
}

// ---------------------------------------------------------------------------
// The adapter and the device

DeviceResult DeviceStore::GetAdapterDisplayFormat(DeviceFormat& format)
{
    if (DeviceResult forced = Check(DeviceOp::GetAdapterDisplayFormat, {}); forced != DeviceResult::Ok)
    {
        return forced;
    }
    // There is no test for a device here: the question can be asked before CreateDevice, when the
    // caller is still choosing its parameters.
    format = PlatformDisplayFormat();
    return DeviceResult::Ok;
}

// Validates a request, asks the platform, and only then changes the store, so a refusal up to that
// point leaves the store and the caller's parameters as they were. After that the parameters come
// back with the real back buffer size, the caps are put together, and the states and the implicit
// surfaces are set up in that order.
DeviceResult DeviceStore::CreateDevice(void* window, uint32_t behaviourFlags, PresentParameters& parameters)
{
    if (DeviceResult forced = Check(DeviceOp::CreateDevice,
                                    {behaviourFlags, parameters.backBufferWidth, parameters.backBufferHeight,
                                     parameters.windowed ? 1u : 0u, parameters.presentationInterval});
        forced != DeviceResult::Ok)
    {
        return forced;
    }
    if (deviceCreated)
    {
        return DeviceResult::InvalidCall;
    }
    // Exactly one of the three vertex processing modes must be chosen; other behaviour bits are
    // masked out of the count. Hardware and software together make two bits and are refused, and
    // so is none at all.
    const uint32_t modes = behaviourFlags & (DeviceCreate::HardwareVertexProcessing |
                                             DeviceCreate::MixedVertexProcessing |
                                             DeviceCreate::SoftwareVertexProcessing);
    if (std::popcount(modes) != 1)
    {
        return DeviceResult::InvalidCall;
    }
    DeviceFormatLayout layout;
    // The depth flag of the layout decides which role a format may take: a depth format cannot be
    // the back buffer, and below a colour format cannot be the automatic depth surface. One layout
    // variable serves both lookups in turn.
    if (!GetFormatLayout(parameters.backBufferFormat, layout) || layout.depth)
    {
        return DeviceResult::InvalidCall;
    }
    if (parameters.enableAutoDepthStencil &&
        (!GetFormatLayout(parameters.autoDepthStencilFormat, layout) || !layout.depth))
    {
        return DeviceResult::InvalidCall;
    }
    PresentParameters accepted = parameters;
    // Only a windowed device may leave a side at 0, and only the zero side is taken from the
    // window: a request for 0 x 600 in a client area of 800 x 500 becomes 800 x 600.
    if (accepted.windowed && (accepted.backBufferWidth == 0 || accepted.backBufferHeight == 0))
    {
        uint32_t width = 0;
        uint32_t height = 0;
        // A window with an empty side is refused as well, even if that side was given in the
        // request.
        if (!PlatformWindowClientSize(window, width, height) || width == 0 || height == 0)
        {
            return DeviceResult::InvalidCall;
        }
        if (accepted.backBufferWidth == 0)
        {
            accepted.backBufferWidth = width;
        }
        if (accepted.backBufferHeight == 0)
        {
            accepted.backBufferHeight = height;
        }
    }
    // Catches full screen, where there is no window size to fall back on and both sides have to be
    // given.
    if (accepted.backBufferWidth == 0 || accepted.backBufferHeight == 0)
    {
        return DeviceResult::InvalidCall;
    }
    if (DeviceResult result = PlatformCreateDevice(window, accepted); result != DeviceResult::Ok)
    {
        return result;
    }
    // From here on the device exists. The accepted parameters have to be stored before ResetStates
    // and CreateImplicitSurfaces run, because both read presentParameters and not an argument.
    deviceCreated = true;
    focusWindow = window;
    presentParameters = accepted;
    parameters = accepted;
    DeviceCaps filled;
    // Starting limits for an implementation that has set none. CreateTexture and
    // CreateDepthStencilSurface compare their sizes with the two texture limits, so under these a
    // width of 8192 passes and 8193 is refused.
    filled.maxSimultaneousTextures = 8;
    filled.maxTextureBlendStages = 8;
    filled.maxPrimitiveCount = 0xFFFFF;
    filled.maxVertexIndex = 0xFFFFF;
    filled.maxTextureWidth = 8192;
    filled.maxTextureHeight = 8192;
    filled.caps2 = DeviceCaps2::DynamicTextures;
    // A non-zero width marks the caps as already set, and they then replace the starting values
    // whole, not field by field. ReleaseDevice leaves caps alone, so a second CreateDevice starts
    // from the result of the first.
    if (caps.maxTextureWidth != 0)
    {
        filled = caps; // set beforehand by the implementation (SetDefaultCaps)
    }
    PlatformFillCaps(filled);
    caps = filled;
    cooperativeLevel = DeviceResult::Ok;
    // The states come first: this renews the version stamps and clears the bindings, and the new
    // surfaces then become the current targets.
    ResetStates();
    return CreateImplicitSurfaces();
}

// Without a device this does nothing beyond consulting Intercept, so a second call is harmless.
// The objects go first, while the platform still has the device that their release hooks may need.
// Handles given out earlier are dead afterwards, whatever references were still held on them.
void DeviceStore::ReleaseDevice()
{
    // A release cannot fail: an injected result is recorded and ignored.
    Check(DeviceOp::ReleaseDevice, {});
    if (!deviceCreated)
    {
        return;
    }
    DestroyAllObjects();
    PlatformReleaseDevice();
    deviceCreated = false;
    focusWindow = nullptr;
    inScene = false;
}

// Tells the platform about the objects first and empties the maps afterwards, so that a hook can
// still look its object up while it runs. Reference counts are not consulted. The bound handles
// are cleared too, since they would otherwise name objects that are gone.
void DeviceStore::DestroyAllObjects()
{
    for (const auto& entry : textures)
    {
        PlatformTextureReleased(static_cast<DeviceTexture>(entry.first));
    }
    for (const auto& entry : vertexBuffers)
    {
        PlatformBufferReleased(true, entry.first);
    }
    for (const auto& entry : indexBuffers)
    {
        PlatformBufferReleased(false, entry.first);
    }
    for (const auto& entry : surfaces)
    {
        // Depth surfaces are the ones with a release hook of their own. A texture level goes with
        // its texture, which the first loop has already reported.
        if (entry.second.kind == SurfaceKind::DepthStencil || entry.second.kind == SurfaceKind::AutoDepth)
        {
            PlatformDepthSurfaceReleased(static_cast<DeviceSurface>(entry.first));
        }
    }
    for (const auto& entry : vertexShaders)
    {
        PlatformShaderReleased(true, entry.first);
    }
    for (const auto& entry : pixelShaders)
    {
        PlatformShaderReleased(false, entry.first);
    }
    vertexShaders.clear();
    pixelShaders.clear();
    vertexShaderBound = DeviceVertexShader::None;
    pixelShaderBound = DevicePixelShader::None;
    textures.clear();
    surfaces.clear();
    vertexBuffers.clear();
    indexBuffers.clear();
    declarations.clear();
    backBuffer = DeviceSurface::None;
    autoDepth = DeviceSurface::None;
    renderTarget = DeviceSurface::None;
    depthStencil = DeviceSurface::None;
    boundTextures.fill(DeviceTexture::None);
    stream = StreamBinding{};
    indices = DeviceIndexBuffer::None;
    declarationBound = DeviceVertexDeclaration::None;
}

DeviceResult DeviceStore::GetDeviceCaps(DeviceCaps& deviceCaps)
{
    if (DeviceResult forced = Check(DeviceOp::GetDeviceCaps, {}); forced != DeviceResult::Ok)
    {
        return forced;
    }
    // Refused before CreateDevice, since it is there that the platform adds its own limits to the
    // caps.
    if (!deviceCreated)
    {
        return DeviceResult::InvalidCall;
    }
    deviceCaps = caps;
    return DeviceResult::Ok;
}

// Can be asked without a device. CreateTexture uses it for its own format test, so creating one
// texture consults Intercept twice, under two operations.
DeviceResult DeviceStore::CheckTextureFormat(DeviceFormat format, uint32_t usage)
{
    if (DeviceResult forced = Check(DeviceOp::CheckTextureFormat, {static_cast<uint32_t>(format), usage});
        forced != DeviceResult::Ok)
    {
        return forced;
    }
    DeviceFormatLayout layout;
    // The index formats are in the layout table and are not depth formats, so they have to be
    // named here to be kept out of textures. Depth formats go through CreateDepthStencilSurface
    // instead.
    if (!GetFormatLayout(format, layout) || layout.depth || format == DeviceFormat::Index16 ||
        format == DeviceFormat::Index32)
    {
        return DeviceResult::NotAvailable;
    }
    // A block-compressed format cannot be rendered into: DXT1 passes this test with a usage of 0
    // and fails it with RenderTarget.
    if ((usage & DeviceUsage::RenderTarget) != 0 && layout.blockBytes != 0)
    {
        return DeviceResult::NotAvailable;
    }
    return PlatformSupportsTexture(format, usage) ? DeviceResult::Ok : DeviceResult::NotAvailable;
}

// Puts the states back to their defaults and drops the bindings of textures, buffers, layout and
// shaders, while the objects themselves and the current targets are left alone. CreateDevice and
// Reset call it after storing presentParameters, which decide the depth test's default and the
// scissor rectangle.
void DeviceStore::ResetStates()
{
    // Clears the slots between the state numbers as well, so the whole array has a known content
    // before the defaults go in.
    renderStates.fill(0);
    for (const RenderStateDefault& entry : RenderStateDefaults)
    {
        renderStates[static_cast<uint32_t>(entry.state)] =
            GetDefaultRenderState(entry.state, presentParameters.enableAutoDepthStencil);
    }
    for (auto& sampler : samplerStates)
    {
        sampler.fill(0);
        for (SamplerState state : SamplerStateList)
        {
            sampler[static_cast<uint32_t>(state)] = GetDefaultSamplerState(state);
        }
    }
    // Stage defaults depend on the stage number, so each stage is asked for separately; the
    // samplers above share one set.
    for (uint32_t stage = 0; stage < DeviceTextureStageCount; ++stage)
    {
        stageStates[stage].fill(0);
        for (TextureStageState state : TextureStageStateList)
        {
            stageStates[stage][static_cast<uint32_t>(state)] = GetDefaultTextureStageState(stage, state);
        }
    }
    // A binding holds no reference, so clearing it releases nothing: the textures stay in their
    // map and can be bound again.
    boundTextures.fill(DeviceTexture::None);
    world = Matrix4();
    view = Matrix4();
    projection = Matrix4();
    textureMatrices.fill(Matrix4());
    lights.fill(DeviceLight{});
    lightEnabled.fill(false);
    material = DeviceMaterial{};
    // The rectangle starts by covering the back buffer, 0, 0, 1280, 720 for one of 1280 x 720.
    // SetRenderTarget does the same for a later target.
    scissorRect = DeviceRect{0, 0, static_cast<int32_t>(presentParameters.backBufferWidth),
                             static_cast<int32_t>(presentParameters.backBufferHeight)};
    fvf = 0;
    declarationBound = DeviceVertexDeclaration::None;
    stream = StreamBinding{};
    indices = DeviceIndexBuffer::None;
    vertexShaderBound = DeviceVertexShader::None;
    pixelShaderBound = DevicePixelShader::None;
    for (auto& constant : vertexConstants)
    {
        constant.fill(0.0f);
    }
    for (auto& constant : pixelConstants)
    {
        constant.fill(0.0f);
    }
    inScene = false;
    // The values above were written directly, past the setters that stamp their changes. Without
    // this call, someone comparing stamps would take the values from before the reset for current.
    TouchAllVersions();
}

// Takes one number from NextVersion and gives it to each group of state, the samplers included.
// The setters, by contrast, stamp just the group they change.
void DeviceStore::TouchAllVersions()
{
    const uint64_t now = NextVersion();
    stateVersions.renderStates = now;
    stateVersions.stageStates = now;
    stateVersions.samplers.fill(now);
    stateVersions.textures = now;
    stateVersions.world = now;
    stateVersions.view = now;
    stateVersions.projection = now;
    stateVersions.textureMatrices = now;
    stateVersions.light = now;
    stateVersions.material = now;
    stateVersions.layout = now;
    stateVersions.targets = now;
    stateVersions.vertexConstants = now;
    stateVersions.pixelConstants = now;
}

// Makes the back buffer and, if it was asked for, the automatic depth surface, and sets them as
// the current targets. It counts no caller reference on them; GetBackBuffer and
// GetDepthStencilSurface do that later. Reset erases the previous pair before it comes here.
DeviceResult DeviceStore::CreateImplicitSurfaces()
{
    StoredSurface colour;
    colour.kind = SurfaceKind::BackBuffer;
    colour.width = presentParameters.backBufferWidth;
    colour.height = presentParameters.backBufferHeight;
    colour.format = presentParameters.backBufferFormat;
    colour.usage = DeviceUsage::RenderTarget;
    colour.pool = DevicePool::Default;
    const uint64_t pitch = GetRowPitch(colour.format, colour.width);
    // Worked out in 64 bits: 1920 x 1080 in a 32-bit format has a pitch of 7680 and takes
    // 8,294,400 bytes. A result of 0, from an empty side or a format with no layout, is refused
    // along with one above MaxObjectBytes.
    const uint64_t bytes = pitch * colour.height;
    if (bytes == 0 || bytes > MaxObjectBytes)
    {
        return DeviceResult::OutOfVideoMemory;
    }
    colour.pitch = static_cast<uint32_t>(pitch);
    // The back buffer gets memory, zero-filled, because LockSurface can hand it out. The depth
    // surface below gets none, as LockSurface refuses it.
    colour.data.assign(static_cast<size_t>(bytes), 0);
    const uint32_t colourId = NewHandle();
    surfaces.emplace(colourId, std::move(colour));
    backBuffer = static_cast<DeviceSurface>(colourId);
    renderTarget = backBuffer;

    autoDepth = DeviceSurface::None;
    depthStencil = DeviceSurface::None;
    if (presentParameters.enableAutoDepthStencil)
    {
        StoredSurface depth;
        depth.kind = SurfaceKind::AutoDepth;
        depth.width = presentParameters.backBufferWidth;
        depth.height = presentParameters.backBufferHeight;
        depth.format = presentParameters.autoDepthStencilFormat;
        depth.usage = DeviceUsage::DepthStencil;
        depth.pool = DevicePool::Default;
        // The surface is stored and made current before the hook is called, so the platform can
        // look it up by its handle.
        const uint32_t depthId = NewHandle();
        surfaces.emplace(depthId, std::move(depth));
        autoDepth = static_cast<DeviceSurface>(depthId);
        depthStencil = autoDepth;
        if (!PlatformDepthSurfaceCreated(autoDepth))
        {
            return DeviceResult::OutOfVideoMemory;
        }
    }
    return DeviceResult::Ok;
}

// ---------------------------------------------------------------------------
// The frame

DeviceResult DeviceStore::TestCooperativeLevel()
{
    if (DeviceResult forced = Check(DeviceOp::TestCooperativeLevel, {}); forced != DeviceResult::Ok)
    {
        return forced;
    }
    // The level leaves Ok when a Reset is refused for live objects, for want of a window size or
    // by the platform, and a Reset that gets through brings it back.
    return deviceCreated ? cooperativeLevel : DeviceResult::InvalidCall;
}

// Counts the surfaces that callers still hold, of whatever kind, and not the references: a back
// buffer fetched twice and not yet released counts once.
uint32_t DeviceStore::GetHeldSurfaceCount() const
{
    uint32_t held = 0;
    for (const auto& entry : surfaces)
    {
        if (entry.second.references != 0)
        {
            ++held;
        }
    }
    return held;
}

// Counts what stands in the way of a reset: Reset refuses while the answer is not 0. Textures and
// buffers in other pools survive a reset and are left out.
uint32_t DeviceStore::GetDefaultPoolObjectCount() const
{
    uint32_t count = 0;
    for (const auto& entry : textures)
    {
        count += entry.second.pool == DevicePool::Default ? 1 : 0;
    }
    for (const auto& entry : vertexBuffers)
    {
        count += entry.second.pool == DevicePool::Default ? 1 : 0;
    }
    for (const auto& entry : indexBuffers)
    {
        count += entry.second.pool == DevicePool::Default ? 1 : 0;
    }
    for (const auto& entry : surfaces)
    {
        const StoredSurface& surface = entry.second;
        // The device's own two surfaces count only while a caller holds them, but a created depth
        // surface counts for as long as it exists. Texture levels are not counted here: a held
        // level keeps its texture alive, and the first loop counts that texture if it is in the
        // default pool.
        if (surface.kind == SurfaceKind::DepthStencil ||
            ((surface.kind == SurfaceKind::BackBuffer || surface.kind == SurfaceKind::AutoDepth) &&
             surface.references != 0))
        {
            ++count;
        }
    }
    return count;
}

// Replaces the back buffer and the automatic depth surface, puts the states back to their defaults
// and keeps the objects outside the default pool. The order matters: refusals first, then the
// platform, then the old surfaces go, and last come the states and the new surfaces. Callers have
// to fetch both surfaces again and bind their objects anew.
DeviceResult DeviceStore::Reset(PresentParameters& parameters)
{
    if (DeviceResult forced = Check(DeviceOp::Reset, {parameters.backBufferWidth, parameters.backBufferHeight,
                                                      parameters.windowed ? 1u : 0u,
                                                      parameters.presentationInterval});
        forced != DeviceResult::Ok)
    {
        return forced;
    }
    if (!deviceCreated)
    {
        return DeviceResult::InvalidCall;
    }
    // A lost device cannot be reset yet and keeps its level. The refusals further down set the
    // level to DeviceNotReset instead.
    if (cooperativeLevel == DeviceResult::DeviceLost)
    {
        return DeviceResult::DeviceLost;
    }
    if (GetDefaultPoolObjectCount() != 0)
    {
        // As the runtime does: a reset refused for objects still alive
        // leaves the device waiting for a reset.
        cooperativeLevel = DeviceResult::DeviceNotReset;
        return DeviceResult::InvalidCall;
    }
    PresentParameters accepted = parameters;
    // The same rule for zero sides as in CreateDevice, measured on the window that was given
    // there.
    if (accepted.windowed && (accepted.backBufferWidth == 0 || accepted.backBufferHeight == 0))
    {
        uint32_t width = 0;
        uint32_t height = 0;
        if (!PlatformWindowClientSize(focusWindow, width, height) || width == 0 || height == 0)
        {
            cooperativeLevel = DeviceResult::DeviceNotReset;
            return DeviceResult::InvalidCall;
        }
        accepted.backBufferWidth = accepted.backBufferWidth == 0 ? width : accepted.backBufferWidth;
        accepted.backBufferHeight = accepted.backBufferHeight == 0 ? height : accepted.backBufferHeight;
    }
    // The store still describes the old device at this point, so a failure of the platform leaves
    // surfaces and states as they were and changes just the level.
    if (DeviceResult result = PlatformReset(accepted); result != DeviceResult::Ok)
    {
        cooperativeLevel = DeviceResult::DeviceNotReset;
        return result;
    }
    if (autoDepth != DeviceSurface::None)
    {
        // Told before the erase, so the hook can still find the surface in the map.
        PlatformDepthSurfaceReleased(autoDepth);
    }
    surfaces.erase(static_cast<uint32_t>(backBuffer));
    surfaces.erase(static_cast<uint32_t>(autoDepth));
    presentParameters = accepted;
    parameters = accepted;
    // This also closes a scene left open across the reset, so the next frame has to begin with
    // BeginScene.
    ResetStates();
    cooperativeLevel = DeviceResult::Ok;
    return CreateImplicitSurfaces();
}

DeviceResult DeviceStore::BeginScene()
{
    if (DeviceResult forced = Check(DeviceOp::BeginScene, {}); forced != DeviceResult::Ok)
    {
        return forced;
    }
    // Scenes do not nest: a second BeginScene is refused until EndScene. The draws insist on an
    // open scene, Present on a closed one.
    if (!deviceCreated || inScene)
    {
        return DeviceResult::InvalidCall;
    }
    inScene = true;
    return DeviceResult::Ok;
}

DeviceResult DeviceStore::EndScene()
{
    if (DeviceResult forced = Check(DeviceOp::EndScene, {}); forced != DeviceResult::Ok)
    {
        return forced;
    }
    // Needs a scene that is still open: after a successful Reset in between, the scene is gone and
    // this is refused.
    if (!deviceCreated || !inScene)
    {
        return DeviceResult::InvalidCall;
    }
    inScene = false;
    return DeviceResult::Ok;
}

DeviceResult DeviceStore::Present()
{
    if (DeviceResult forced = Check(DeviceOp::Present, {}); forced != DeviceResult::Ok)
    {
        return forced;
    }
    // Presenting inside a scene is refused, so the order of a frame is BeginScene, the draws,
    // EndScene, Present.
    if (!deviceCreated || inScene)
    {
        return DeviceResult::InvalidCall;
    }
    // Lost and waiting for a reset are both reported as DeviceLost here; TestCooperativeLevel
    // tells the two apart.
    if (cooperativeLevel != DeviceResult::Ok)
    {
        return DeviceResult::DeviceLost;
    }
    DeviceResult result = PlatformPresent();
    if (result == DeviceResult::Ok)
    {
        // Counts the frames the platform accepted; a refused or failed Present leaves the number
        // alone.
        ++presentCount;
    }
    return result;
}

// Checks a clear of the current targets and hands it to the platform. Unlike the draws it does not
// need an open scene, but it does need a render target, even when depth alone is cleared.
DeviceResult DeviceStore::Clear(uint32_t rectCount, const DeviceRect* rects, uint32_t flags, uint32_t colour,
                                float z, uint32_t stencil)
{
    if (DeviceResult forced =
            Check(DeviceOp::Clear, {rectCount, flags, colour, FloatBits(z), stencil});
        forced != DeviceResult::Ok)
    {
        return forced;
    }
    (void)rects;
    if (!deviceCreated || renderTarget == DeviceSurface::None)
    {
        return DeviceResult::InvalidCall;
    }
    // Only whole-target clears: nothing in the engine clears rectangles.
    if (rectCount != 0)
    {
        return DeviceResult::NotAvailable;
    }
    // A bit outside the three known flags refuses the whole clear, so nothing is half done.
    if ((flags & ~(DeviceClear::Target | DeviceClear::ZBuffer | DeviceClear::Stencil)) != 0)
    {
        return DeviceResult::InvalidCall;
    }
    // Depth and stencil need a surface to clear. After SetDepthStencilSurface with None, a clear
    // of the colour target alone still works.
    if ((flags & (DeviceClear::ZBuffer | DeviceClear::Stencil)) != 0 && depthStencil == DeviceSurface::None)
    {
        return DeviceResult::InvalidCall;
    }
    if (z < 0.0f || z > 1.0f)
    {
        return DeviceResult::InvalidCall;
    }
    // A clear with no flags is a valid call that succeeds and does not reach the platform.
    if (flags != 0)
    {
        PlatformClear(flags, colour, z, stencil);
    }
    return DeviceResult::Ok;
}

// ---------------------------------------------------------------------------
// Surfaces

DeviceResult DeviceStore::GetBackBuffer(uint32_t swapChain, uint32_t index, DeviceSurface& surface)
{
    if (DeviceResult forced = Check(DeviceOp::GetBackBuffer, {swapChain, index}); forced != DeviceResult::Ok)
    {
        return forced;
    }
    // The store keeps one swap chain with one back buffer, so both numbers have to be 0.
    if (!deviceCreated || swapChain != 0 || index != 0 || backBuffer == DeviceSurface::None)
    {
        return DeviceResult::InvalidCall;
    }
    // The reference makes the back buffer count in GetDefaultPoolObjectCount, so Reset is refused
    // until ReleaseSurface gives it back.
    ++surfaces[static_cast<uint32_t>(backBuffer)].references;
    surface = backBuffer;
    return DeviceResult::Ok;
}

// Gives the depth surface that is bound now, which need not be the automatic one, and adds a
// reference that the caller returns with ReleaseSurface.
DeviceResult DeviceStore::GetDepthStencilSurface(DeviceSurface& surface)
{
    if (DeviceResult forced = Check(DeviceOp::GetDepthStencilSurface, {}); forced != DeviceResult::Ok)
    {
        return forced;
    }
    if (!deviceCreated || depthStencil == DeviceSurface::None)
    {
        return DeviceResult::InvalidCall;
    }
    StoredSurface* stored = FindSurface(depthStencil);
    ++stored->references;
    // A reference on a texture level is counted on its texture as well, because ReleaseSurface
    // gives back both. Counting just one here would let the texture go while it is still in use.
    if (stored->kind == SurfaceKind::TextureLevel)
    {
        ++textures[static_cast<uint32_t>(stored->texture)].references;
    }
    surface = depthStencil;
    return DeviceResult::Ok;
}

// Makes a depth surface that stands on its own, outside any texture. It starts with one reference,
// the caller's, and ReleaseSurface destroys it when the count reaches 0. Until then it blocks a
// reset, whether or not it is bound.
DeviceResult DeviceStore::CreateDepthStencilSurface(uint32_t width, uint32_t height, DeviceFormat format,
                                                    uint32_t multiSampleType, uint32_t multiSampleQuality,
                                                    bool discard, DeviceSurface& surface)
{
    if (DeviceResult forced =
            Check(DeviceOp::CreateDepthStencilSurface, {width, height, static_cast<uint32_t>(format),
                                                        multiSampleType, multiSampleQuality, discard ? 1u : 0u});
        forced != DeviceResult::Ok)
    {
        return forced;
    }
    if (!deviceCreated || width == 0 || height == 0 || width > caps.maxTextureWidth ||
        height > caps.maxTextureHeight)
    {
        return DeviceResult::InvalidCall;
    }
    DeviceFormatLayout layout;
    // A known format in the wrong role is InvalidCall. A depth format the platform cannot make is
    // NotAvailable, just below.
    if (!GetFormatLayout(format, layout) || !layout.depth)
    {
        return DeviceResult::InvalidCall;
    }
    // Multisampled depth surfaces are not offered: any type other than 0 is NotAvailable, before
    // the platform is asked.
    if (multiSampleType != 0 || !PlatformSupportsDepth(format))
    {
        return DeviceResult::NotAvailable;
    }
    StoredSurface depth;
    depth.kind = SurfaceKind::DepthStencil;
    depth.width = width;
    depth.height = height;
    depth.format = format;
    depth.usage = DeviceUsage::DepthStencil;
    depth.pool = DevicePool::Default;
    depth.references = 1;
    // Stored before the hook so that the platform can find it by handle, and taken out again if
    // the hook fails. The caller's variable is written on success alone.
    const uint32_t id = NewHandle();
    surfaces.emplace(id, std::move(depth));
    if (!PlatformDepthSurfaceCreated(static_cast<DeviceSurface>(id)))
    {
        surfaces.erase(id);
        return DeviceResult::OutOfVideoMemory;
    }
    surface = static_cast<DeviceSurface>(id);
    return DeviceResult::Ok;
}

DeviceResult DeviceStore::GetSurfaceDescription(DeviceSurface surface, SurfaceDescription& description)
{
    if (DeviceResult forced = Check(DeviceOp::GetSurfaceDescription, {static_cast<uint32_t>(surface)});
        forced != DeviceResult::Ok)
    {
        return forced;
    }
    // There is no separate test for a device: without one the map is empty, so the lookup fails by
    // itself.
    const StoredSurface* stored = FindSurface(surface);
    if (stored == nullptr)
    {
        return DeviceResult::InvalidCall;
    }
    description.format = stored->format;
    description.usage = stored->usage;
    description.pool = stored->pool;
    description.width = stored->width;
    description.height = stored->height;
    return DeviceResult::Ok;
}

// Hands out the memory of a texture level or of the back buffer and refuses the other kinds. A
// level's lock is marked on both the texture and the surface, so it excludes LockRect on the same
// level and can be ended through UnlockSurface or UnlockRect.
DeviceResult DeviceStore::LockSurface(DeviceSurface surface, LockedRect& locked, uint32_t flags)
{
    if (DeviceResult forced = Check(DeviceOp::LockSurface, {static_cast<uint32_t>(surface), flags});
        forced != DeviceResult::Ok)
    {
        return forced;
    }
    StoredSurface* stored = FindSurface(surface);
    if (stored == nullptr)
    {
        return DeviceResult::InvalidCall;
    }
    if (stored->kind == SurfaceKind::TextureLevel)
    {
        StoredTexture* texture = FindTexture(stored->texture);
        const uint32_t level = stored->level;
        if (texture == nullptr || texture->locked[level])
        {
            return DeviceResult::InvalidCall;
        }
        texture->locked[level] = true;
        stored->locked = true;
        PlatformTextureLevelLocked(stored->texture, level, flags);
        // The pointer is read after the hook has run, so it shows the level's memory as the hook
        // left it. It points into the store's own copy, not into a temporary.
        locked.bits = texture->levels[level].data();
        locked.pitch = static_cast<int32_t>(texture->pitches[level]);
        return DeviceResult::Ok;
    }
    // The back buffer can be locked only if LockableBackBuffer was among the accepted present
    // flags, and only once at a time. Created and automatic depth surfaces always end here.
    if (stored->kind != SurfaceKind::BackBuffer ||
        (presentParameters.flags & PresentFlag::LockableBackBuffer) == 0 || stored->locked)
    {
        return DeviceResult::InvalidCall;
    }
    stored->locked = true;
    PlatformBackBufferLocked(flags);
    locked.bits = stored->data.data();
    locked.pitch = static_cast<int32_t>(stored->pitch);
    return DeviceResult::Ok;
}

DeviceResult DeviceStore::UnlockSurface(DeviceSurface surface)
{
    if (DeviceResult forced = Check(DeviceOp::UnlockSurface, {static_cast<uint32_t>(surface)});
        forced != DeviceResult::Ok)
    {
        return forced;
    }
    StoredSurface* stored = FindSurface(surface);
    if (stored == nullptr || !stored->locked)
    {
        return DeviceResult::InvalidCall;
    }
    stored->locked = false;
    if (stored->kind == SurfaceKind::TextureLevel)
    {
        // The texture has its own mark for the level, and it has to go too: left set, it would
        // make LockRect refuse the level from then on.
        StoredTexture* texture = FindTexture(stored->texture);
        if (texture != nullptr)
        {
            texture->locked[stored->level] = false;
            PlatformTextureLevelUnlocked(stored->texture, stored->level, 0);
        }
        return DeviceResult::Ok;
    }
    PlatformBackBufferUnlocked(0);
    return DeviceResult::Ok;
}

// Gives back one reference. What follows depends on the kind: a texture level passes the release
// on to its texture, a created depth surface is destroyed at 0, and the device's own surfaces
// stay.
void DeviceStore::ReleaseSurface(DeviceSurface surface)
{
    Check(DeviceOp::ReleaseSurface, {static_cast<uint32_t>(surface)});
    StoredSurface* stored = FindSurface(surface);
    // Giving back more references than were handed out changes nothing.
    if (stored == nullptr || stored->references == 0)
    {
        return;
    }
    --stored->references;
    switch (stored->kind)
    {
    case SurfaceKind::TextureLevel:
        // This can destroy the texture and with it this very surface, so stored must not be used
        // after the call. While the texture lives, the level's surface stays in the map even with
        // no references, and GetSurfaceLevel hands it out again.
        ReleaseTextureReference(static_cast<uint32_t>(stored->texture));
        break;
    case SurfaceKind::DepthStencil:
        // Being bound counts for nothing: at 0 the surface goes even if it is the current depth
        // surface, and DestroySurface then leaves none bound.
        if (stored->references == 0)
        {
            DestroySurface(static_cast<uint32_t>(surface));
        }
        break;
    case SurfaceKind::BackBuffer:
    case SurfaceKind::AutoDepth:
        // The device keeps its own surfaces; the reference only blocked a reset.
        break;
    }
}

// Removes one surface from the store. It is unbound first, so that neither target keeps a handle
// to it, and the platform is told while the entry still exists.
void DeviceStore::DestroySurface(uint32_t id)
{
    const DeviceSurface surface = static_cast<DeviceSurface>(id);
    UnbindSurface(surface);
    auto found = surfaces.find(id);
    if (found == surfaces.end())
    {
        return;
    }
    if (found->second.kind == SurfaceKind::DepthStencil)
    {
        PlatformDepthSurfaceReleased(surface);
    }
    surfaces.erase(found);
}

// Shared by the destruction of surfaces and of textures. Without a render target, draws and clears
// are refused until SetRenderTarget names another; without a depth surface, drawing goes on.
void DeviceStore::UnbindSurface(DeviceSurface surface)
{
    if (renderTarget == surface)
    {
        renderTarget = DeviceSurface::None;
        stateVersions.targets = NextVersion();
    }
    if (depthStencil == surface)
    {
        depthStencil = DeviceSurface::None;
        stateVersions.targets = NextVersion();
    }
}

DeviceResult DeviceStore::SetRenderTarget(uint32_t index, DeviceSurface surface)
{
    if (DeviceResult forced = Check(DeviceOp::SetRenderTarget, {index, static_cast<uint32_t>(surface)});
        forced != DeviceResult::Ok)
    {
        return forced;
    }
    const StoredSurface* stored = FindSurface(surface);
    // Whatever has the RenderTarget usage qualifies, the back buffer or a level of a texture made
    // with it. There is no case for None, so a target can be replaced here but not removed.
    if (!deviceCreated || index != 0 || stored == nullptr || (stored->usage & DeviceUsage::RenderTarget) == 0)
    {
        return DeviceResult::InvalidCall;
    }
    renderTarget = surface;
    // As with Direct3D, a new target resets the scissor rectangle to cover it.
    scissorRect = DeviceRect{0, 0, static_cast<int32_t>(stored->width), static_cast<int32_t>(stored->height)};
    stateVersions.targets = NextVersion();
    // The scissor rectangle shares the render states' stamp, so that stamp is renewed too. Both
    // are renewed even when the same target is set again, since the rectangle may have been
    // changed in the meantime.
    stateVersions.renderStates = NextVersion();
    return DeviceResult::Ok;
}

DeviceResult DeviceStore::SetDepthStencilSurface(DeviceSurface surface)
{
    if (DeviceResult forced = Check(DeviceOp::SetDepthStencilSurface, {static_cast<uint32_t>(surface)});
        forced != DeviceResult::Ok)
    {
        return forced;
    }
    if (!deviceCreated)
    {
        return DeviceResult::InvalidCall;
    }
    // None is allowed and skips the lookup: it means drawing without depth and stencil, and clears
    // of either are then refused.
    if (surface != DeviceSurface::None)
    {
        const StoredSurface* stored = FindSurface(surface);
        if (stored == nullptr || (stored->usage & DeviceUsage::DepthStencil) == 0)
        {
            return DeviceResult::InvalidCall;
        }
    }
    if (depthStencil != surface)
    {
        depthStencil = surface;
        stateVersions.targets = NextVersion();
    }
    return DeviceResult::Ok;
}

// ---------------------------------------------------------------------------
// Textures

DeviceResult DeviceStore::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                        DeviceFormat format, DevicePool pool, DeviceTexture& texture)
{
    if (DeviceResult forced = Check(DeviceOp::CreateTexture, {width, height, levels, usage,
                                                              static_cast<uint32_t>(format),
                                                              static_cast<uint32_t>(pool)});
        forced != DeviceResult::Ok)
    {
        return forced;
    }
    if (!deviceCreated || width == 0 || height == 0 || width > caps.maxTextureWidth ||
        height > caps.maxTextureHeight)
    {
        return DeviceResult::InvalidCall;
    }
    // A level count of 0 asks for the full chain: 256 x 64 gives 9 levels. A shorter chain is
    // accepted, a longer one is refused, since it would repeat the 1 x 1 level.
    const uint32_t fullChain = FullMipChainLength(width, height);
    const uint32_t levelCount = levels == 0 ? fullChain : levels;
    if (levelCount > fullChain)
    {
        return DeviceResult::InvalidCall;
    }
    // Render targets exist in the default pool alone, so each of them has to be released before a
    // reset.
    if ((usage & DeviceUsage::RenderTarget) != 0 && pool != DevicePool::Default)
    {
        return DeviceResult::InvalidCall;
    }
    // A refusal of the format check, a result injected there included, reaches the caller as
    // NotAvailable.
    if (CheckTextureFormat(format, usage) != DeviceResult::Ok)
    {
        return DeviceResult::NotAvailable;
    }
    StoredTexture stored;
    stored.width = width;
    stored.height = height;
    stored.usage = usage;
    stored.format = format;
    stored.pool = pool;
    for (uint32_t level = 0; level < levelCount; ++level)
    {
        // The sides halve separately and stop at 1: level 7 of a 256 x 64 texture is 2 x 1.
        const uint32_t levelWidth = LevelDimension(width, level);
        const uint32_t levelHeight = LevelDimension(height, level);
        const uint64_t bytes = GetLevelSize(format, levelWidth, levelHeight);
        // The limit holds for each level by itself and not for the sum of the chain. The sizes are
        // 64-bit, so a product too large for 32 bits is caught here and not wrapped to a small
        // one.
        if (bytes == 0 || bytes > MaxObjectBytes)
        {
            return DeviceResult::OutOfVideoMemory;
        }
        stored.levels.emplace_back(static_cast<size_t>(bytes), 0);
        stored.pitches.push_back(static_cast<uint32_t>(GetRowPitch(format, levelWidth)));
    }
    stored.locked.assign(levelCount, false);
    // Level surfaces are made on demand by GetSurfaceLevel; until then None marks a level that has
    // no surface yet.
    stored.levelSurfaces.assign(levelCount, DeviceSurface::None);
    const uint32_t id = NewHandle();
    textures.emplace(id, std::move(stored));
    // The hook can already find the texture and its levels by handle. If it refuses, the entry is
    // taken out again and the caller's variable stays as it was.
    if (!PlatformTextureCreated(static_cast<DeviceTexture>(id)))
    {
        textures.erase(id);
        return DeviceResult::NotAvailable;
    }
    texture = static_cast<DeviceTexture>(id);
    return DeviceResult::Ok;
}

// The return value has no room for an error, so an unknown texture gives 0 and the result of
// Intercept is not looked at.
uint32_t DeviceStore::GetLevelCount(DeviceTexture texture)
{
    Check(DeviceOp::GetLevelCount, {static_cast<uint32_t>(texture)});
    const StoredTexture* stored = FindTexture(texture);
    return stored != nullptr ? static_cast<uint32_t>(stored->levels.size()) : 0;
}

DeviceResult DeviceStore::GetLevelDescription(DeviceTexture texture, uint32_t level, SurfaceDescription& description)
{
    if (DeviceResult forced = Check(DeviceOp::GetLevelDescription, {static_cast<uint32_t>(texture), level});
        forced != DeviceResult::Ok)
    {
        return forced;
    }
    const StoredTexture* stored = FindTexture(texture);
    if (stored == nullptr || level >= stored->levels.size())
    {
        return DeviceResult::InvalidCall;
    }
    description.format = stored->format;
    description.usage = stored->usage;
    description.pool = stored->pool;
    // Derived from the size of level 0 by the same rule as at creation, so it matches the memory
    // the level was given.
    description.width = LevelDimension(stored->width, level);
    description.height = LevelDimension(stored->height, level);
    return DeviceResult::Ok;
}

// Each level has one surface at most. It is made at the first request and handed out again at
// later ones, so for as long as the texture lives the same level gives the same handle.
DeviceResult DeviceStore::GetSurfaceLevel(DeviceTexture texture, uint32_t level, DeviceSurface& surface)
{
    if (DeviceResult forced = Check(DeviceOp::GetSurfaceLevel, {static_cast<uint32_t>(texture), level});
        forced != DeviceResult::Ok)
    {
        return forced;
    }
    StoredTexture* stored = FindTexture(texture);
    if (stored == nullptr || level >= stored->levels.size())
    {
        return DeviceResult::InvalidCall;
    }
    if (stored->levelSurfaces[level] == DeviceSurface::None)
    {
        // The surface holds no memory of its own: it names the texture and the level, and
        // LockSurface goes through them to the texture's bytes.
        StoredSurface levelSurface;
        levelSurface.kind = SurfaceKind::TextureLevel;
        levelSurface.texture = texture;
        levelSurface.level = level;
        levelSurface.width = LevelDimension(stored->width, level);
        levelSurface.height = LevelDimension(stored->height, level);
        levelSurface.format = stored->format;
        levelSurface.usage = stored->usage;
        levelSurface.pool = stored->pool;
        const uint32_t id = NewHandle();
        surfaces.emplace(id, std::move(levelSurface));
        stored->levelSurfaces[level] = static_cast<DeviceSurface>(id);
    }
    // Both counts go up together. The count on the surface limits how many releases it accepts;
    // the one on the texture keeps it alive while a level is held, even after the texture's own
    // handle has been released.
    ++surfaces[static_cast<uint32_t>(stored->levelSurfaces[level])].references;
    ++stored->references;
    surface = stored->levelSurfaces[level];
    return DeviceResult::Ok;
}

DeviceResult DeviceStore::LockRect(DeviceTexture texture, uint32_t level, LockedRect& locked, uint32_t flags)
{
    if (DeviceResult forced = Check(DeviceOp::LockRect, {static_cast<uint32_t>(texture), level, flags});
        forced != DeviceResult::Ok)
    {
        return forced;
    }
    StoredTexture* stored = FindTexture(texture);
    // One lock at a time for a level, but different levels of one texture can be locked side by
    // side.
    if (stored == nullptr || level >= stored->levels.size() || stored->locked[level])
    {
        return DeviceResult::InvalidCall;
    }
    stored->locked[level] = true;
    // The lock is repeated on the level's surface, if it has one, so that UnlockSurface recognises
    // it and can end it.
    if (stored->levelSurfaces[level] != DeviceSurface::None)
    {
        surfaces[static_cast<uint32_t>(stored->levelSurfaces[level])].locked = true;
    }
    PlatformTextureLevelLocked(texture, level, flags);
    locked.bits = stored->levels[level].data();
    locked.pitch = static_cast<int32_t>(stored->pitches[level]);
    return DeviceResult::Ok;
}

DeviceResult DeviceStore::UnlockRect(DeviceTexture texture, uint32_t level)
{
    if (DeviceResult forced = Check(DeviceOp::UnlockRect, {static_cast<uint32_t>(texture), level});
        forced != DeviceResult::Ok)
    {
        return forced;
    }
    StoredTexture* stored = FindTexture(texture);
    if (stored == nullptr || level >= stored->levels.size() || !stored->locked[level])
    {
        return DeviceResult::InvalidCall;
    }
    stored->locked[level] = false;
    // Clears the second mark that goes with the level; left set, the surface would still pass for
    // locked in UnlockSurface.
    if (stored->levelSurfaces[level] != DeviceSurface::None)
    {
        surfaces[static_cast<uint32_t>(stored->levelSurfaces[level])].locked = false;
    }
    PlatformTextureLevelUnlocked(texture, level, 0);
    return DeviceResult::Ok;
}

void DeviceStore::ReleaseTexture(DeviceTexture texture)
{
    Check(DeviceOp::ReleaseTexture, {static_cast<uint32_t>(texture)});
    if (FindTexture(texture) != nullptr)
    {
        ReleaseTextureReference(static_cast<uint32_t>(texture));
    }
}

// Common end of ReleaseTexture and of the release of a level surface: whichever gives back the
// last reference destroys the texture. A count of 0 is left alone, since taking one more off would
// wrap an unsigned number.
void DeviceStore::ReleaseTextureReference(uint32_t id)
{
    auto found = textures.find(id);
    if (found == textures.end() || found->second.references == 0)
    {
        return;
    }
    if (--found->second.references == 0)
    {
        DestroyTexture(id);
    }
}

// The order matters: the texture leaves its stages, its level surfaces are unbound as targets and
// erased, the platform is told while the texture is still in the map, and the entry goes last. The
// level surfaces go whatever their own counts say.
void DeviceStore::DestroyTexture(uint32_t id)
{
    auto found = textures.find(id);
    if (found == textures.end())
    {
        return;
    }
    const DeviceTexture texture = static_cast<DeviceTexture>(id);
    UnbindTexture(texture);
    for (DeviceSurface levelSurface : found->second.levelSurfaces)
    {
        if (levelSurface != DeviceSurface::None)
        {
            UnbindSurface(levelSurface);
            surfaces.erase(static_cast<uint32_t>(levelSurface));
        }
    }
    PlatformTextureReleased(texture);
    textures.erase(id);
}

// A texture can be bound at several stages at once, so the loop does not stop at the first match.
// A texture that is bound nowhere leaves the stamp alone.
void DeviceStore::UnbindTexture(DeviceTexture texture)
{
    for (DeviceTexture& bound : boundTextures)
    {
        if (bound == texture)
        {
            bound = DeviceTexture::None;
            stateVersions.textures = NextVersion();
        }
    }
}

// ---------------------------------------------------------------------------
// Buffers and declarations

DeviceResult DeviceStore::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t vertexFormat, DevicePool pool,
                                             DeviceVertexBuffer& buffer)
{
    if (DeviceResult forced = Check(DeviceOp::CreateVertexBuffer, {length, usage, vertexFormat,
                                                                   static_cast<uint32_t>(pool)});
        forced != DeviceResult::Ok)
    {
        return forced;
    }
    if (!deviceCreated || length == 0)
    {
        return DeviceResult::InvalidCall;
    }
    // 1,073,741,824 bytes is the largest length accepted. An index buffer has the same limit.
    if (length > MaxObjectBytes)
    {
        return DeviceResult::OutOfVideoMemory;
    }
    StoredBuffer stored;
    stored.length = length;
    stored.usage = usage;
    // The field holds the vertex format here. An index buffer keeps its DeviceFormat in it, and
    // DrawIndexedPrimitive reads that to find the size of an index.
    stored.layout = vertexFormat;
    stored.pool = pool;
    stored.data.assign(length, 0);
    const uint32_t id = NewHandle();
    vertexBuffers.emplace(id, std::move(stored));
    // The true says vertex buffer. The entry is already in the map so that the hook can reach its
    // data, and is removed if the hook fails.
    if (!PlatformBufferCreated(true, id))
    {
        vertexBuffers.erase(id);
        return DeviceResult::OutOfVideoMemory;
    }
    buffer = static_cast<DeviceVertexBuffer>(id);
    return DeviceResult::Ok;
}

// Shared by vertex and index buffers. It marks the buffer as locked, keeps the range for the
// unlock hook and returns a pointer into the store's own bytes. The flags are kept but do not
// change what is handed out: the earlier contents are still there to read.
DeviceResult DeviceStore::LockBuffer(StoredBuffer& buffer, uint32_t offset, uint32_t size, void** data,
                                     uint32_t flags)
{
    if (data == nullptr || buffer.locked || offset >= buffer.length)
    {
        return DeviceResult::InvalidCall;
    }
    // A size of 0 means the rest of the buffer: length 100 and offset 40 give 60. The sum below is
    // taken in 64 bits, since an offset and a size near the 32-bit limit would otherwise wrap to a
    // small number and pass.
    const uint64_t lockSize = size == 0 ? buffer.length - offset : size;
    if (static_cast<uint64_t>(offset) + lockSize > buffer.length)
    {
        return DeviceResult::InvalidCall;
    }
    buffer.locked = true;
    // The caller can now change the contents, so the bounds that IndexBounds has kept for this
    // buffer no longer hold.
    buffer.rangeBounds.clear();
    buffer.lockOffset = offset;
    buffer.lockSize = static_cast<uint32_t>(lockSize);
    buffer.lockFlags = flags;
    *data = buffer.data.data() + offset;
    return DeviceResult::Ok;
}

// Looks the handle up and leaves the checks on range, pointer and double locking to LockBuffer.
DeviceResult DeviceStore::LockVertexBuffer(DeviceVertexBuffer buffer, uint32_t offset, uint32_t size, void** data,
                                           uint32_t flags)
{
    if (DeviceResult forced =
            Check(DeviceOp::LockVertexBuffer, {static_cast<uint32_t>(buffer), offset, size, flags});
        forced != DeviceResult::Ok)
    {
        return forced;
    }
    StoredBuffer* stored = FindVertexBuffer(buffer);
    return stored != nullptr ? LockBuffer(*stored, offset, size, data, flags) : DeviceResult::InvalidCall;
}

DeviceResult DeviceStore::UnlockVertexBuffer(DeviceVertexBuffer buffer)
{
    if (DeviceResult forced = Check(DeviceOp::UnlockVertexBuffer, {static_cast<uint32_t>(buffer)});
        forced != DeviceResult::Ok)
    {
        return forced;
    }
    StoredBuffer* stored = FindVertexBuffer(buffer);
    if (stored == nullptr || !stored->locked)
    {
        return DeviceResult::InvalidCall;
    }
    // The offset and size of the lock are still in the buffer, so the hook learns the part that
    // was open and need not take the whole buffer as changed.
    stored->locked = false;
    PlatformBufferUnlocked(true, static_cast<uint32_t>(buffer), stored->lockOffset, stored->lockSize);
    return DeviceResult::Ok;
}

// Buffers are not reference counted: one release destroys the buffer, and a pointer from a lock
// still open is dead from then on.
void DeviceStore::ReleaseVertexBuffer(DeviceVertexBuffer buffer)
{
    Check(DeviceOp::ReleaseVertexBuffer, {static_cast<uint32_t>(buffer)});
    if (FindVertexBuffer(buffer) == nullptr)
    {
        return;
    }
    // Offset and stride go with the handle. Buffered draws are then refused until SetStreamSource
    // binds another buffer.
    if (stream.buffer == buffer)
    {
        stream = StreamBinding{};
    }
    PlatformBufferReleased(true, static_cast<uint32_t>(buffer));
    vertexBuffers.erase(static_cast<uint32_t>(buffer));
}

DeviceResult DeviceStore::CreateIndexBuffer(uint32_t length, uint32_t usage, DeviceFormat format, DevicePool pool,
                                            DeviceIndexBuffer& buffer)
{
    if (DeviceResult forced = Check(DeviceOp::CreateIndexBuffer, {length, usage, static_cast<uint32_t>(format),
                                                                  static_cast<uint32_t>(pool)});
        forced != DeviceResult::Ok)
    {
        return forced;
    }
    // Only the two index formats are taken. DrawIndexedPrimitive depends on it, as it treats a
    // format other than Index32 as 2 bytes wide.
    if (!deviceCreated || length == 0 || (format != DeviceFormat::Index16 && format != DeviceFormat::Index32))
    {
        return DeviceResult::InvalidCall;
    }
    if (length > MaxObjectBytes)
    {
        return DeviceResult::OutOfVideoMemory;
    }
    StoredBuffer stored;
    stored.length = length;
    stored.usage = usage;
    stored.layout = static_cast<uint32_t>(format);
    stored.pool = pool;
    stored.data.assign(length, 0);
    const uint32_t id = NewHandle();
    indexBuffers.emplace(id, std::move(stored));
    if (!PlatformBufferCreated(false, id))
    {
        indexBuffers.erase(id);
        return DeviceResult::OutOfVideoMemory;
    }
    buffer = static_cast<DeviceIndexBuffer>(id);
    return DeviceResult::Ok;
}

DeviceResult DeviceStore::LockIndexBuffer(DeviceIndexBuffer buffer, uint32_t offset, uint32_t size, void** data,
                                          uint32_t flags)
{
    if (DeviceResult forced =
            Check(DeviceOp::LockIndexBuffer, {static_cast<uint32_t>(buffer), offset, size, flags});
        forced != DeviceResult::Ok)
    {
        return forced;
    }
    StoredBuffer* stored = FindIndexBuffer(buffer);
    return stored != nullptr ? LockBuffer(*stored, offset, size, data, flags) : DeviceResult::InvalidCall;
}

DeviceResult DeviceStore::UnlockIndexBuffer(DeviceIndexBuffer buffer)
{
    if (DeviceResult forced = Check(DeviceOp::UnlockIndexBuffer, {static_cast<uint32_t>(buffer)});
        forced != DeviceResult::Ok)
    {
        return forced;
    }
    StoredBuffer* stored = FindIndexBuffer(buffer);
    if (stored == nullptr || !stored->locked)
    {
        return DeviceResult::InvalidCall;
    }
    stored->locked = false;
    // The false picks the index buffers. The hook gets the range of the lock, as it does for a
    // vertex buffer.
    PlatformBufferUnlocked(false, static_cast<uint32_t>(buffer), stored->lockOffset, stored->lockSize);
    return DeviceResult::Ok;
}

void DeviceStore::ReleaseIndexBuffer(DeviceIndexBuffer buffer)
{
    Check(DeviceOp::ReleaseIndexBuffer, {static_cast<uint32_t>(buffer)});
    if (FindIndexBuffer(buffer) == nullptr)
    {
        return;
    }
    // The binding must not outlive the buffer; indexed draws from buffers are refused until
    // SetIndices names another.
    if (indices == buffer)
    {
        indices = DeviceIndexBuffer::None;
    }
    PlatformBufferReleased(false, static_cast<uint32_t>(buffer));
    indexBuffers.erase(static_cast<uint32_t>(buffer));
}

// Counts the elements up to the terminator, checks them and keeps a copy without it, so the
// caller's array is not needed afterwards. The terminator alone is accepted and gives an empty
// declaration.
DeviceResult DeviceStore::CreateVertexDeclaration(const VertexElement* elements,
                                                  DeviceVertexDeclaration& declaration)
{
    uint32_t count = 0;
    if (elements != nullptr)
    {
        // Reads 65 entries at most. A count of 64 means the terminator was the 65th entry; a count
        // of 65 means none was found, and the list is refused below. Null leaves the count at 0
        // for the record and is refused there too.
        while (count <= MaxDeclarationElements && elements[count].stream != DeclEndStream)
        {
            ++count;
        }
    }
    if (DeviceResult forced = Check(DeviceOp::CreateVertexDeclaration, {count}); forced != DeviceResult::Ok)
    {
        return forced;
    }
    if (!deviceCreated || elements == nullptr || count > MaxDeclarationElements)
    {
        return DeviceResult::InvalidCall;
    }
    std::vector<VertexElement> list(elements, elements + count);
    for (size_t i = 0; i < list.size(); ++i)
    {
        const VertexElement& element = list[i];
        // The store keeps a single vertex stream, so an element of any other stream would have no
        // buffer to read from.
        if (element.stream != 0 || element.type >= DeclType::Unused || element.usage > DeclUsage::Sample)
        {
            return DeviceResult::InvalidCall;
        }
        // Two elements with the same usage and index would claim the same input. Each element is
        // compared with those before it, 2016 pairs for a full list of 64.
        for (size_t j = 0; j < i; ++j)
        {
            if (list[j].usage == element.usage && list[j].usageIndex == element.usageIndex)
            {
                return DeviceResult::InvalidCall;
            }
        }
    }
    const uint32_t id = NewHandle();
    declarations.emplace(id, std::move(list));
    declaration = static_cast<DeviceVertexDeclaration>(id);
    return DeviceResult::Ok;
}

void DeviceStore::ReleaseVertexDeclaration(DeviceVertexDeclaration declaration)
{
    Check(DeviceOp::ReleaseVertexDeclaration, {static_cast<uint32_t>(declaration)});
    // While a declaration is bound the vertex format is 0, so letting it go leaves no layout at
    // all, and the draws are refused until SetFVF or SetVertexDeclaration gives one.
    if (declarationBound == declaration)
    {
        declarationBound = DeviceVertexDeclaration::None;
    }
    declarations.erase(static_cast<uint32_t>(declaration));
}

// ---------------------------------------------------------------------------
// Shaders

// The vertex and pixel shaders are kept alike, each in its own map with its
// own bound handle; the operation names which for the recording device.
template <typename Handle>
DeviceResult DeviceStore::CreateShaderIn(DeviceOp op, bool vertex, const DeviceShaderCode& code,
                                         std::map<uint32_t, DeviceShaderCode>& shaders, Handle& shader)
{
    if (DeviceResult forced = Check(op, {code.constantRegisters, static_cast<uint32_t>(code.samplers.size())});
        forced != DeviceResult::Ok)
    {
        return forced;
    }
    // Only an empty source is refused here. Whether the text is usable is for the platform hook to
    // say, and its refusal is InvalidCall as well.
    if (!deviceCreated || code.source.empty())
    {
        return DeviceResult::InvalidCall;
    }
    const uint32_t id = NewHandle();
    // The code is copied, so the caller may drop its own. It goes into the map before the hook
    // runs, which lets FindShaderCode deliver it there.
    shaders.emplace(id, code);
    if (!PlatformShaderCreated(vertex, id))
    {
        shaders.erase(id);
        return DeviceResult::InvalidCall;
    }
    shader = static_cast<Handle>(id);
    return DeviceResult::Ok;
}

// Shared by the two release methods. An unknown handle does nothing. A bound shader goes back to
// None before it is erased, which keeps the rule that SetShaderIn sets up: a bound handle is None
// or names a shader in the map.
template <typename Handle>
void DeviceStore::ReleaseShaderIn(DeviceOp op, bool vertex, Handle shader,
                                  std::map<uint32_t, DeviceShaderCode>& shaders, Handle& bound)
{
    Check(op, {static_cast<uint32_t>(shader)});
    const uint32_t id = static_cast<uint32_t>(shader);
    if (shaders.count(id) == 0)
    {
        return;
    }
    if (bound == shader)
    {
        bound = Handle::None;
    }
    PlatformShaderReleased(vertex, id);
    shaders.erase(id);
}

// Binds a shader that exists, or None to unbind. No version stamp moves here, so a change of
// shader shows in the bound handle alone, and that handle is what has to be looked at before a
// draw.
template <typename Handle>
DeviceResult DeviceStore::SetShaderIn(DeviceOp op, Handle shader, const std::map<uint32_t, DeviceShaderCode>& shaders,
                                      Handle& bound)
{
    if (DeviceResult forced = Check(op, {static_cast<uint32_t>(shader)}); forced != DeviceResult::Ok)
    {
        return forced;
    }
    if (!deviceCreated || (shader != Handle::None && shaders.count(static_cast<uint32_t>(shader)) == 0))
    {
        return DeviceResult::InvalidCall;
    }
    bound = shader;
    return DeviceResult::Ok;
}

DeviceResult DeviceStore::CreateVertexShader(const DeviceShaderCode& code, DeviceVertexShader& shader)
{
    return CreateShaderIn(DeviceOp::CreateVertexShader, true, code, vertexShaders, shader);
}

DeviceResult DeviceStore::CreatePixelShader(const DeviceShaderCode& code, DevicePixelShader& shader)
{
    return CreateShaderIn(DeviceOp::CreatePixelShader, false, code, pixelShaders, shader);
}

void DeviceStore::ReleaseVertexShader(DeviceVertexShader shader)
{
    ReleaseShaderIn(DeviceOp::ReleaseVertexShader, true, shader, vertexShaders, vertexShaderBound);
}

void DeviceStore::ReleasePixelShader(DevicePixelShader shader)
{
    ReleaseShaderIn(DeviceOp::ReleasePixelShader, false, shader, pixelShaders, pixelShaderBound);
}

DeviceResult DeviceStore::SetVertexShader(DeviceVertexShader shader)
{
    return SetShaderIn(DeviceOp::SetVertexShader, shader, vertexShaders, vertexShaderBound);
}

DeviceResult DeviceStore::SetPixelShader(DevicePixelShader shader)
{
    return SetShaderIn(DeviceOp::SetPixelShader, shader, pixelShaders, pixelShaderBound);
}

namespace
{

// The register file's part from start, count registers long; false (and
// nothing written) when it does not fit.
template <size_t N>
bool WriteConstants(std::array<std::array<float, 4>, N>& file, uint32_t start, const float* data, uint32_t count)
{
    // start is tested before N - start is formed, which would wrap otherwise. With 32 registers,
    // start 30 has room for 2 and refuses 3; start 32 with a count of 0 passes and writes nothing.
    if (data == nullptr || start > N || count > N - start)
    {
        return false;
    }
    // count is in registers of four floats, so register start + i comes from data + 4 i. The
    // caller has to supply 4 x count floats, which cannot be checked here.
    for (uint32_t i = 0; i < count; ++i)
    {
        std::memcpy(file[start + i].data(), data + 4 * i, sizeof(float) * 4);
    }
    return true;
}

// Gives one component of the first register as bits for the record. It runs before the arguments
// are checked, so null data or a count of 0 has to give 0 and must not be read.
uint32_t FirstBits(const float* data, uint32_t count, uint32_t component)
{
    return data != nullptr && count > 0 ? FloatBits(data[component]) : 0;
}

} // namespace

// Copies whole registers into the vertex register file. The record carries the values of the first
// register alone, however many are set, next to the start and the count.
DeviceResult DeviceStore::SetVertexShaderConstantF(uint32_t startRegister, const float* data, uint32_t count)
{
    if (DeviceResult forced = Check(DeviceOp::SetVertexShaderConstantF,
                                    {startRegister, count, FirstBits(data, count, 0), FirstBits(data, count, 1),
                                     FirstBits(data, count, 2), FirstBits(data, count, 3)});
        forced != DeviceResult::Ok)
    {
        return forced;
    }
    if (!deviceCreated || !WriteConstants(vertexConstants, startRegister, data, count))
    {
        return DeviceResult::InvalidCall;
    }
    // Stamped without comparing: setting the same constants again counts as a change, unlike
    // setting a render state to the value it has.
    stateVersions.vertexConstants = NextVersion();
    return DeviceResult::Ok;
}

DeviceResult DeviceStore::SetPixelShaderConstantF(uint32_t startRegister, const float* data, uint32_t count)
{
    if (DeviceResult forced = Check(DeviceOp::SetPixelShaderConstantF,
                                    {startRegister, count, FirstBits(data, count, 0), FirstBits(data, count, 1),
                                     FirstBits(data, count, 2), FirstBits(data, count, 3)});
        forced != DeviceResult::Ok)
    {
        return forced;
    }
    if (!deviceCreated || !WriteConstants(pixelConstants, startRegister, data, count))
    {
        return DeviceResult::InvalidCall;
    }
    // Pixel constants have a stamp of their own, so a change here does not mark the vertex
    // constants as changed.
    stateVersions.pixelConstants = NextVersion();
    return DeviceResult::Ok;
}

// ---------------------------------------------------------------------------
// State

DeviceResult DeviceStore::SetRenderState(RenderState state, uint32_t value)
{
    if (DeviceResult forced = Check(DeviceOp::SetRenderState, {static_cast<uint32_t>(state), value});
        forced != DeviceResult::Ok)
    {
        return forced;
    }
    // The state number is checked and the value is not: any 32 bits are stored as given, and their
    // meaning is left to whoever reads the state.
    if (!deviceCreated || !IsKnownRenderState(state))
    {
        return DeviceResult::InvalidCall;
    }
    uint32_t& stored = renderStates[static_cast<uint32_t>(state)];
    // Only a real change renews the stamp, so repeating a value does not make the render states
    // look changed. The stamp covers them as one group and does not tell which state it was.
    if (stored != value)
    {
        stored = value;
        stateVersions.renderStates = NextVersion();
    }
    return DeviceResult::Ok;
}

DeviceResult DeviceStore::GetRenderState(RenderState state, uint32_t& value)
{
    if (DeviceResult forced = Check(DeviceOp::GetRenderState, {static_cast<uint32_t>(state)});
        forced != DeviceResult::Ok)
    {
        return forced;
    }
    if (!deviceCreated || !IsKnownRenderState(state))
    {
        return DeviceResult::InvalidCall;
    }
    // Answered from the store, without asking the platform. On a refusal the caller's variable is
    // not written.
    value = renderStates[static_cast<uint32_t>(state)];
    return DeviceResult::Ok;
}

DeviceResult DeviceStore::SetSamplerState(uint32_t sampler, SamplerState state, uint32_t value)
{
    if (DeviceResult forced =
            Check(DeviceOp::SetSamplerState, {sampler, static_cast<uint32_t>(state), value});
        forced != DeviceResult::Ok)
    {
        return forced;
    }
    if (!deviceCreated || sampler >= DeviceSamplerCount || !IsKnownSamplerState(state))
    {
        return DeviceResult::InvalidCall;
    }
    uint32_t& stored = samplerStates[sampler][static_cast<uint32_t>(state)];
    if (stored != value)
    {
        stored = value;
        // Each sampler has its own stamp, so a change to sampler 3 does not mark the other
        // fifteen.
        stateVersions.samplers[sampler] = NextVersion();
    }
    return DeviceResult::Ok;
}

DeviceResult DeviceStore::GetSamplerState(uint32_t sampler, SamplerState state, uint32_t& value)
{
    if (DeviceResult forced = Check(DeviceOp::GetSamplerState, {sampler, static_cast<uint32_t>(state)});
        forced != DeviceResult::Ok)
    {
        return forced;
    }
    if (!deviceCreated || sampler >= DeviceSamplerCount || !IsKnownSamplerState(state))
    {
        return DeviceResult::InvalidCall;
    }
    value = samplerStates[sampler][static_cast<uint32_t>(state)];
    return DeviceResult::Ok;
}

DeviceResult DeviceStore::SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value)
{
    if (DeviceResult forced =
            Check(DeviceOp::SetTextureStageState, {stage, static_cast<uint32_t>(state), value});
        forced != DeviceResult::Ok)
    {
        return forced;
    }
    // Stage states exist for 8 stages, textures and samplers for 16: stage 8 is accepted by
    // SetTexture and refused here.
    if (!deviceCreated || stage >= DeviceTextureStageCount || !IsKnownStageState(state))
    {
        return DeviceResult::InvalidCall;
    }
    uint32_t& stored = stageStates[stage][static_cast<uint32_t>(state)];
    if (stored != value)
    {
        stored = value;
        // One stamp serves the eight stages together, unlike the samplers with one each.
        stateVersions.stageStates = NextVersion();
    }
    return DeviceResult::Ok;
}

DeviceResult DeviceStore::GetTextureStageState(uint32_t stage, TextureStageState state, uint32_t& value)
{
    if (DeviceResult forced = Check(DeviceOp::GetTextureStageState, {stage, static_cast<uint32_t>(state)});
        forced != DeviceResult::Ok)
    {
        return forced;
    }
    if (!deviceCreated || stage >= DeviceTextureStageCount || !IsKnownStageState(state))
    {
        return DeviceResult::InvalidCall;
    }
    value = stageStates[stage][static_cast<uint32_t>(state)];
    return DeviceResult::Ok;
}

DeviceResult DeviceStore::SetTexture(uint32_t stage, DeviceTexture texture)
{
    if (DeviceResult forced = Check(DeviceOp::SetTexture, {stage, static_cast<uint32_t>(texture)});
        forced != DeviceResult::Ok)
    {
        return forced;
    }
    // The texture is bound by handle and gains no reference: when its last reference goes,
    // DestroyTexture takes it out of the stages by itself.
    if (!deviceCreated || stage >= DeviceSamplerCount ||
        (texture != DeviceTexture::None && FindTexture(texture) == nullptr))
    {
        return DeviceResult::InvalidCall;
    }
    if (boundTextures[stage] != texture)
    {
        boundTextures[stage] = texture;
        stateVersions.textures = NextVersion();
    }
    return DeviceResult::Ok;
}

DeviceTexture DeviceStore::GetBoundTexture(uint32_t stage) const
{
    // A stage out of range reads as None and not as an error. This getter does not go through
    // Intercept, so it leaves no record.
    return stage < DeviceSamplerCount ? boundTextures[stage] : DeviceTexture::None;
}

DeviceResult DeviceStore::SetTransform(TransformState state, const Matrix4& matrix)
{
    if (DeviceResult forced = Check(DeviceOp::SetTransform, {static_cast<uint32_t>(state)});
        forced != DeviceResult::Ok)
    {
        return forced;
    }
    if (!deviceCreated || !IsValidTransform(state))
    {
        return DeviceResult::InvalidCall;
    }
    // The engine sends its matrices with every draw; most are the ones the
    // device already holds.
    const auto keep = [this, &matrix](Matrix4& stored, uint64_t& version) {
        // Bytes are compared, not numbers: 0.0 and -0.0 count as different, which costs a copy and
        // a new stamp and no more.
        if (std::memcmp(stored.m, matrix.m, sizeof(matrix.m)) != 0)
        {
            stored = matrix;
            version = NextVersion();
        }
    };
    switch (state)
    {
    case TransformState::World:
        keep(world, stateVersions.world);
        break;
    case TransformState::View:
        keep(view, stateVersions.view);
        break;
    case TransformState::Projection:
        keep(projection, stateVersions.projection);
        break;
    default:
        // Only Texture0 to Texture7 can get here, since IsValidTransform has refused the rest, so
        // the difference is a valid index. The texture matrices share one stamp.
        keep(textureMatrices[static_cast<uint32_t>(state) - static_cast<uint32_t>(TransformState::Texture0)],
             stateVersions.textureMatrices);
        break;
    }
    return DeviceResult::Ok;
}

DeviceResult DeviceStore::GetTransform(TransformState state, Matrix4& matrix)
{
    if (DeviceResult forced = Check(DeviceOp::GetTransform, {static_cast<uint32_t>(state)});
        forced != DeviceResult::Ok)
    {
        return forced;
    }
    if (!deviceCreated || !IsValidTransform(state))
    {
        return DeviceResult::InvalidCall;
    }
    switch (state)
    {
    case TransformState::World:
        matrix = world;
        break;
    case TransformState::View:
        matrix = view;
        break;
    case TransformState::Projection:
        matrix = projection;
        break;
    default:
        // The same index arithmetic as in SetTransform, resting on the same check above.
        matrix = textureMatrices[static_cast<uint32_t>(state) - static_cast<uint32_t>(TransformState::Texture0)];
        break;
    }
    return DeviceResult::Ok;
}

DeviceResult DeviceStore::SetLight(uint32_t index, const DeviceLight& light)
{
    if (DeviceResult forced = Check(DeviceOp::SetLight, {index, light.type}); forced != DeviceResult::Ok)
    {
        return forced;
    }
    // A light of no valid type is refused and the light stays as it was.
    if (!deviceCreated || index >= LightCount || light.type < DeviceLightType::Point ||
        light.type > DeviceLightType::Directional)
    {
        return DeviceResult::InvalidCall;
    }
    // Compared byte by byte. At worst a differing padding byte makes an equal light look changed,
    // and that just renews the stamp.
    if (std::memcmp(&lights[index], &light, sizeof(DeviceLight)) != 0)
    {
        lights[index] = light;
        stateVersions.light = NextVersion();
    }
    return DeviceResult::Ok;
}

DeviceResult DeviceStore::LightEnable(uint32_t index, bool enable)
{
    if (DeviceResult forced = Check(DeviceOp::LightEnable, {index, enable ? 1u : 0u}); forced != DeviceResult::Ok)
    {
        return forced;
    }
    if (!deviceCreated || index >= LightCount)
    {
        return DeviceResult::InvalidCall;
    }
    // The switch and the parameters of a light share one stamp. A light can be switched on before
    // SetLight has been called for it; it then has the values of a default DeviceLight.
    if (lightEnabled[index] != enable)
    {
        lightEnabled[index] = enable;
        stateVersions.light = NextVersion();
    }
    return DeviceResult::Ok;
}

DeviceResult DeviceStore::SetMaterial(const DeviceMaterial& deviceMaterial)
{
    if (DeviceResult forced = Check(DeviceOp::SetMaterial, {}); forced != DeviceResult::Ok)
    {
        return forced;
    }
    if (!deviceCreated)
    {
        return DeviceResult::InvalidCall;
    }
    // Bytewise, as for the lights: sending the same material again does not renew the stamp.
    if (std::memcmp(&material, &deviceMaterial, sizeof(DeviceMaterial)) != 0)
    {
        material = deviceMaterial;
        stateVersions.material = NextVersion();
    }
    return DeviceResult::Ok;
}

DeviceResult DeviceStore::SetScissorRect(const DeviceRect& rect)
{
    if (DeviceResult forced = Check(DeviceOp::SetScissorRect,
                                    {static_cast<uint32_t>(rect.left), static_cast<uint32_t>(rect.top),
                                     static_cast<uint32_t>(rect.right), static_cast<uint32_t>(rect.bottom)});
        forced != DeviceResult::Ok)
    {
        return forced;
    }
    if (!deviceCreated)
    {
        return DeviceResult::InvalidCall;
    }
    // The rectangle is taken as given. SetRenderTarget overwrites it, so a caller that changes the
    // target has to set its rectangle afterwards.
    scissorRect = rect;
    stateVersions.renderStates = NextVersion();
    return DeviceResult::Ok;
}

// A vertex format and a declaration exclude each other: setting one clears the other, so a draw
// finds a single description of its vertices. Setting 0 leaves neither, and the draws are then
// refused.
DeviceResult DeviceStore::SetFVF(uint32_t vertexFormat)
{
    if (DeviceResult forced = Check(DeviceOp::SetFVF, {vertexFormat}); forced != DeviceResult::Ok)
    {
        return forced;
    }
    if (!deviceCreated)
    {
        return DeviceResult::InvalidCall;
    }
    // Repeating the current format is still a change if a declaration had taken its place, hence
    // the second test.
    if (fvf != vertexFormat || declarationBound != DeviceVertexDeclaration::None)
    {
        fvf = vertexFormat;
        declarationBound = DeviceVertexDeclaration::None;
        stateVersions.layout = NextVersion();
    }
    return DeviceResult::Ok;
}

DeviceResult DeviceStore::SetVertexDeclaration(DeviceVertexDeclaration declaration)
{
    if (DeviceResult forced = Check(DeviceOp::SetVertexDeclaration, {static_cast<uint32_t>(declaration)});
        forced != DeviceResult::Ok)
    {
        return forced;
    }
    if (!deviceCreated ||
        (declaration != DeviceVertexDeclaration::None && FindDeclaration(declaration) == nullptr))
    {
        return DeviceResult::InvalidCall;
    }
    // None clears the vertex format as well, so it leaves the device with no layout. With neither
    // set before, nothing changes and the stamp stays.
    if (declarationBound != declaration || fvf != 0)
    {
        declarationBound = declaration;
        fvf = 0;
        stateVersions.layout = NextVersion();
    }
    return DeviceResult::Ok;
}

DeviceResult DeviceStore::SetStreamSource(uint32_t streamNumber, DeviceVertexBuffer buffer, uint32_t offset,
                                          uint32_t stride)
{
    if (DeviceResult forced =
            Check(DeviceOp::SetStreamSource, {streamNumber, static_cast<uint32_t>(buffer), offset, stride});
        forced != DeviceResult::Ok)
    {
        return forced;
    }
    // Only stream 0 is kept. None unbinds it. Offset and stride are stored unchecked; the draws
    // compare them with the length of the buffer, where a stride of 0 is refused.
    if (!deviceCreated || streamNumber != 0 ||
        (buffer != DeviceVertexBuffer::None && FindVertexBuffer(buffer) == nullptr))
    {
        return DeviceResult::InvalidCall;
    }
    stream = StreamBinding{buffer, offset, stride};
    return DeviceResult::Ok;
}

DeviceResult DeviceStore::SetIndices(DeviceIndexBuffer buffer)
{
    if (DeviceResult forced = Check(DeviceOp::SetIndices, {static_cast<uint32_t>(buffer)});
        forced != DeviceResult::Ok)
    {
        return forced;
    }
    if (!deviceCreated || (buffer != DeviceIndexBuffer::None && FindIndexBuffer(buffer) == nullptr))
    {
        return DeviceResult::InvalidCall;
    }
    // Neither this nor SetStreamSource renews a stamp: the draws read both bindings afresh each
    // time.
    indices = buffer;
    return DeviceResult::Ok;
}

// ---------------------------------------------------------------------------
// Draws

DeviceResult DeviceStore::DrawPrimitive(DevicePrimitive type, uint32_t startVertex, uint32_t primitiveCount)
{
    if (DeviceResult forced = Check(DeviceOp::DrawPrimitive,
                                    {static_cast<uint32_t>(type), startVertex, primitiveCount});
        forced != DeviceResult::Ok)
    {
        return forced;
    }
    // The four draws share these conditions: a device, an open scene, a known primitive type, a
    // render target and a vertex layout of one kind or the other. A depth surface is not required.
    if (!deviceCreated || !inScene || !IsValidPrimitive(type) || renderTarget == DeviceSurface::None ||
        (declarationBound == DeviceVertexDeclaration::None && fvf == 0))
    {
        return DeviceResult::InvalidCall;
    }
    const StoredBuffer* buffer = FindVertexBuffer(stream.buffer);
    // An offset below the length keeps the subtraction further down from wrapping, and a stride of
    // 0 would be a division by zero.
    if (buffer == nullptr || stream.stride == 0 || stream.offset >= buffer->length)
    {
        return DeviceResult::InvalidCall;
    }
    // Comes after the tests of the bindings, so an empty draw with nothing bound is still refused.
    // It also has to precede VerticesFor, which gives a strip of no triangles 2 vertices.
    if (primitiveCount == 0)
    {
        return DeviceResult::Ok;
    }
    // Whole vertices behind the offset: length 1000, offset 40 and stride 32 give 30. Ten
    // triangles of a list from vertex 0 use exactly 30 and pass; from vertex 1 they would end at
    // 31 and are refused.
    const uint64_t available = (buffer->length - stream.offset) / stream.stride;
    if (static_cast<uint64_t>(startVertex) + VerticesFor(type, primitiveCount) > available)
    {
        return DeviceResult::InvalidCall;
    }
    PlatformDrawPrimitive(type, startVertex, primitiveCount);
    return DeviceResult::Ok;
}

// Takes the range of vertices from the indices themselves; minIndex and vertexCount go into the
// record and do not enter the checks. The part of the index buffer is checked first, then
// IndexBounds reads it, and its result is checked against the stream.
DeviceResult DeviceStore::DrawIndexedPrimitive(DevicePrimitive type, int32_t baseVertexIndex, uint32_t minIndex,
                                               uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount)
{
    if (DeviceResult forced =
            Check(DeviceOp::DrawIndexedPrimitive, {static_cast<uint32_t>(type), static_cast<uint32_t>(baseVertexIndex),
                                                   minIndex, vertexCount, startIndex, primitiveCount});
        forced != DeviceResult::Ok)
    {
        return forced;
    }
    if (!deviceCreated || !inScene || !IsValidPrimitive(type) || renderTarget == DeviceSurface::None ||
        (declarationBound == DeviceVertexDeclaration::None && fvf == 0))
    {
        return DeviceResult::InvalidCall;
    }
    const StoredBuffer* vertices = FindVertexBuffer(stream.buffer);
    StoredBuffer* indexBuffer = FindIndexBuffer(indices);
    if (vertices == nullptr || indexBuffer == nullptr || stream.stride == 0 || stream.offset >= vertices->length)
    {
        return DeviceResult::InvalidCall;
    }
    if (primitiveCount == 0)
    {
        return DeviceResult::Ok;
    }
    const uint32_t indexSize =
        indexBuffer->layout == static_cast<uint32_t>(DeviceFormat::Index32) ? 4u : 2u;
    const uint64_t indexCount = VerticesFor(type, primitiveCount);
    // Has to come before IndexBounds, which reads without a check of its own. In a 24-byte buffer
    // of 2-byte indices, start 6 and two triangles of a list end at index 12, and 12 x 2 = 24 just
    // fits.
    if ((static_cast<uint64_t>(startIndex) + indexCount) * indexSize > indexBuffer->length)
    {
        return DeviceResult::InvalidCall;
    }
    // Every index must name a vertex inside the stream: a draw never reads
    // past a buffer, whatever the content says.
    const int64_t available = static_cast<int64_t>((vertices->length - stream.offset) / stream.stride);
    const auto [lowest, highest] = IndexBounds(*indexBuffer, indexSize, startIndex, indexCount);
    // Summed in signed 64 bits, as baseVertexIndex may be negative: a lowest index of 5 passes
    // with base -5 and is refused with -6. With 100 vertices available, a highest index of 99
    // passes with base 0 and is refused with base 1.
    if (static_cast<int64_t>(lowest) + baseVertexIndex < 0 ||
        static_cast<int64_t>(highest) + baseVertexIndex >= available)
    {
        return DeviceResult::InvalidCall;
    }
    PlatformDrawIndexedPrimitive(type, baseVertexIndex, startIndex, primitiveCount, lowest, highest);
    return DeviceResult::Ok;
}

// Finds the smallest and largest index of a range and keeps the answer in the buffer under start
// and count, so a repeated draw need not scan again. The caller must have checked that the range
// lies inside the buffer and is not empty; an empty one would give UINT32_MAX and 0.
std::pair<uint32_t, uint32_t> DeviceStore::IndexBounds(StoredBuffer& indexBuffer, uint32_t indexSize,
                                                       uint32_t startIndex, uint64_t indexCount)
{
    // A bound on the ranges kept: content draws a few per buffer, so only a
    // pathological stream of ranges starts again.
    constexpr size_t RangeLimit = 256;
    const std::pair<uint32_t, uint64_t> range{startIndex, indexCount};
    // Kept bounds hold only while nobody has a pointer into the buffer. LockBuffer empties the
    // map, so an entry found here was worked out after the last lock began and ended.
    if (!indexBuffer.locked)
    {
        auto found = indexBuffer.rangeBounds.find(range);
        if (found != indexBuffer.rangeBounds.end())
        {
            return found->second;
        }
    }
    uint32_t lowest = UINT32_MAX;
    uint32_t highest = 0;
    for (uint64_t i = startIndex; i < startIndex + indexCount; ++i)
    {
        uint32_t index = 0;
        if (indexSize == 4)
        {
            // Copied out of the byte array, since reading it through a cast pointer would break
            // C++'s aliasing rules.
            std::memcpy(&index, indexBuffer.data.data() + i * 4, 4);
        }
        else
        {
            uint16_t shortIndex = 0;
            std::memcpy(&shortIndex, indexBuffer.data.data() + i * 2, 2);
            index = shortIndex;
        }
        lowest = std::min(lowest, index);
        highest = std::max(highest, index);
    }
    // A locked buffer may still change under the caller's pointer.
    if (!indexBuffer.locked)
    {
        // The map is emptied whole at 256 ranges, with no choice of which to keep: a lost entry
        // costs one more scan and changes no result.
        if (indexBuffer.rangeBounds.size() >= RangeLimit)
        {
            indexBuffer.rangeBounds.clear();
        }
        indexBuffer.rangeBounds.emplace(range, std::pair<uint32_t, uint32_t>{lowest, highest});
    }
    return {lowest, highest};
}

// Draws straight from the caller's memory, which must hold as many vertices as the primitives need
// at the given stride; the store cannot check that. The layout still comes from SetFVF or
// SetVertexDeclaration.
DeviceResult DeviceStore::DrawPrimitiveUP(DevicePrimitive type, uint32_t primitiveCount, const void* vertexData,
                                          uint32_t stride)
{
    if (DeviceResult forced = Check(DeviceOp::DrawPrimitiveUP, {static_cast<uint32_t>(type), primitiveCount, stride});
        forced != DeviceResult::Ok)
    {
        return forced;
    }
    if (!deviceCreated || !inScene || !IsValidPrimitive(type) || renderTarget == DeviceSurface::None ||
        (declarationBound == DeviceVertexDeclaration::None && fvf == 0) || vertexData == nullptr || stride == 0)
    {
        return DeviceResult::InvalidCall;
    }
    // The stream is let go of whether or not anything is drawn.
    stream = StreamBinding{};
    if (primitiveCount == 0)
    {
        return DeviceResult::Ok;
    }
    // A strip of 2 triangles takes 4 vertices, at stride 20 that is 80 bytes. The hook takes the
    // size in 32 bits, so a larger result is refused before it is narrowed.
    const uint64_t bytes = VerticesFor(type, primitiveCount) * stride;
    if (bytes > 0xFFFFFFFFu)
    {
        return DeviceResult::InvalidCall;
    }
    PlatformDrawPrimitiveUP(type, primitiveCount, vertexData, static_cast<uint32_t>(bytes), stride, nullptr, 0);
    return DeviceResult::Ok;
}

// Both indices and vertices come from the caller, so the indices are scanned at each call and
// nothing is kept. The bound index buffer plays no part and stays bound.
DeviceResult DeviceStore::DrawIndexedPrimitiveUP(DevicePrimitive type, uint32_t minIndex, uint32_t vertexCount,
                                                 uint32_t primitiveCount, const void* indexData,
                                                 DeviceFormat indexFormat, const void* vertexData, uint32_t stride)
{
    if (DeviceResult forced =
            Check(DeviceOp::DrawIndexedPrimitiveUP, {static_cast<uint32_t>(type), minIndex, vertexCount,
                                                     primitiveCount, static_cast<uint32_t>(indexFormat), stride});
        forced != DeviceResult::Ok)
    {
        return forced;
    }
    const bool wide = indexFormat == DeviceFormat::Index32;
    if (!deviceCreated || !inScene || !IsValidPrimitive(type) || renderTarget == DeviceSurface::None ||
        (declarationBound == DeviceVertexDeclaration::None && fvf == 0) || vertexData == nullptr ||
        indexData == nullptr || stride == 0 || (!wide && indexFormat != DeviceFormat::Index16))
    {
        return DeviceResult::InvalidCall;
    }
    // The vertex stream is dropped even if the count is 0 or an index is refused further down, so
    // SetStreamSource has to be called before the next buffered draw.
    stream = StreamBinding{};
    if (primitiveCount == 0)
    {
        return DeviceResult::Ok;
    }
    // The caller's vertices are those below minIndex + vertexCount: an index
    // past them would read memory the caller never gave.
    const uint64_t limit = static_cast<uint64_t>(minIndex) + vertexCount;
    const uint64_t indexCount = VerticesFor(type, primitiveCount);
    const uint32_t indexSize = wide ? 4u : 2u;
    const auto* bytes = static_cast<const uint8_t*>(indexData);
    for (uint64_t i = 0; i < indexCount; ++i)
    {
        uint32_t index = 0;
        if (wide)
        {
            std::memcpy(&index, bytes + i * 4, 4);
        }
        else
        {
            uint16_t shortIndex = 0;
            std::memcpy(&shortIndex, bytes + i * 2, 2);
            index = shortIndex;
        }
        // With minIndex 4 and vertexCount 8 the limit is 12: index 11 passes and 12 is refused. An
        // index below minIndex passes too, since vertexData starts at vertex 0 and not at
        // minIndex.
        if (index >= limit)
        {
            return DeviceResult::InvalidCall;
        }
    }
    if (limit * stride > 0xFFFFFFFFu || indexCount > 0xFFFFFFFFu)
    {
        return DeviceResult::InvalidCall;
    }
    // The byte count covers the vertices from 0 up to the limit, not just the vertexCount ones: a
    // limit of 12 at stride 16 gives 192 bytes.
    PlatformDrawPrimitiveUP(type, primitiveCount, vertexData, static_cast<uint32_t>(limit * stride), stride,
                            indexData, indexSize);
    return DeviceResult::Ok;
}

// ---------------------------------------------------------------------------
// Lookups

DeviceStore::StoredTexture* DeviceStore::FindTexture(DeviceTexture texture)
{
    // Null stands for a handle that was released or never made, and the callers turn it into
    // InvalidCall. The pointer leads to the entry itself, so it must not be used after a call that
    // may have released the texture.
    auto found = textures.find(static_cast<uint32_t>(texture));
    return found != textures.end() ? &found->second : nullptr;
}

DeviceStore::StoredSurface* DeviceStore::FindSurface(DeviceSurface surface)
{
    // Level surfaces are found here as well. They are erased along with their texture, so
    // releasing a texture can make this answer null too.
    auto found = surfaces.find(static_cast<uint32_t>(surface));
    return found != surfaces.end() ? &found->second : nullptr;
}

DeviceStore::StoredBuffer* DeviceStore::FindVertexBuffer(DeviceVertexBuffer buffer)
{
    // Vertex and index buffers have separate maps, so each kind of handle has its own lookup
    // although both store a StoredBuffer.
    auto found = vertexBuffers.find(static_cast<uint32_t>(buffer));
    return found != vertexBuffers.end() ? &found->second : nullptr;
}

DeviceStore::StoredBuffer* DeviceStore::FindIndexBuffer(DeviceIndexBuffer buffer)
{
    auto found = indexBuffers.find(static_cast<uint32_t>(buffer));
    return found != indexBuffers.end() ? &found->second : nullptr;
}

const std::vector<VertexElement>* DeviceStore::FindDeclaration(DeviceVertexDeclaration declaration) const
{
    // Gives the elements in the order they were passed in, without the terminator: the size of the
    // vector is the number of elements.
    auto found = declarations.find(static_cast<uint32_t>(declaration));
    return found != declarations.end() ? &found->second : nullptr;
}

const DeviceShaderCode* DeviceStore::FindShaderCode(bool vertex, uint32_t id) const
{
    // The two kinds of shader are kept apart, so the flag has to name the kind the id was created
    // as. The result points to the store's copy and is good until that shader is released.
    const std::map<uint32_t, DeviceShaderCode>& shaders = vertex ? vertexShaders : pixelShaders;
    auto found = shaders.find(id);
    return found != shaders.end() ? &found->second : nullptr;
}

} // namespace velmar
