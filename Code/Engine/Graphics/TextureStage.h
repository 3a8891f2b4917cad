// TextureStage: one texture stage of a static material.
//
// The texture is a counted reference that the material owns (it takes and
// gives back the references; a stage copied by assignment is counted again by
// the material that copies it). The sampler settings are indices of the
// material vocabularies (RenderStateManager.h): address 0 WRAP, filter
// 2 LINEAR. The defaults are the ones StaticMaterial::SetStage restores.
#pragma once

#include "Foundation/Matrix4.h"

#include <cstdint>

namespace velmar
{

class Texture;

struct TextureStage
{
    static constexpr int32_t DefaultAddress = 0;
    static constexpr int32_t DefaultFilter = 2;
    static constexpr uint32_t DefaultBorderColour = 0xFFFFFFFF;

    Texture* texture = nullptr;
    int32_t addressU = DefaultAddress;
    int32_t addressV = DefaultAddress;
    int32_t addressW = DefaultAddress;
    int32_t magFilter = DefaultFilter;
    int32_t minFilter = DefaultFilter;
    int32_t mipFilter = DefaultFilter;
    uint32_t borderColour = DefaultBorderColour;
    int32_t textureCoords = 0;
    Matrix4 matrix;
    int32_t normalMap = 0;
};

} // namespace velmar
