// DeviceDefaults: Direct3D 9's documented starting value of every render,
// sampler and texture-stage state, and the lists of the states that exist.
//
// A device starts from these values when it is created and returns to them on
// every reset; the render-state manager reads them back at its construction,
// so the engine's caches begin equal to the device. The lists are in
// ascending state number, which is also the order in which the render-state
// manager re-sends its caches.
//
// The depth test is the one default that depends on the device: it starts on
// when the device was created with an automatic depth-stencil surface.
#pragma once

#include "Graphics/Device/DeviceStates.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace velmar
{

// The 32-bit pattern of a float, as float-valued states carry it.
constexpr uint32_t FloatBits(float value)
{
    return std::bit_cast<uint32_t>(value);
}

struct RenderStateDefault
{
    RenderState state;
    uint32_t value;
};

// Every render state Direct3D 9 defines, ascending, with its default (the
// depth test's as with an automatic depth-stencil surface).
extern const std::array<RenderStateDefault, 103> RenderStateDefaults;
// The 13 sampler states, ascending.
extern const std::array<SamplerState, 13> SamplerStateList;
// The 18 texture-stage states, ascending.
extern const std::array<TextureStageState, 18> TextureStageStateList;

uint32_t GetDefaultRenderState(RenderState state, bool autoDepthStencil);
uint32_t GetDefaultSamplerState(SamplerState state);
// Stage 0 modulates the texture with the diffuse colour and takes the
// texture's alpha; every later stage is disabled; stage i reads coordinate set i.
uint32_t GetDefaultTextureStageState(uint32_t stage, TextureStageState state);

} // namespace velmar
