// ResourceType: the kind of every object that holds a handle.
//
// The handle registry stores one of these codes beside each object, and a
// lookup by handle succeeds only when the stored code equals the expected one.
// The numbering follows the alphabetical order of the class names as they
// once were (hence the script classes sitting at 2 and 3); the values are part
// of the handle registry's contract with every container and with the script
// functions, so they never change. FreeSlot marks a handle that has been given
// back and is waiting to be reused.
#pragma once

#include <cstdint>

namespace velmar
{

enum class ResourceType : int32_t
{
    AnimatedMaterial = 0,
    Billboard = 1,
    ZelScriptFunction = 2,
    ZelScriptProcessor = 3,
    DepthStencil = 4,
    DialogBoxDefinition = 5,
    Entity = 6,
    Entity2D = 7,
    EntityDefinition = 8,
    Font = 9,
    CollisionGeometry = 10,
    IndexBuffer = 11,
    Interaction = 12,
    Layout = 13,
    Model = 14,
    ParticleAnimation = 15,
    PixelShader = 16,
    RenderTarget = 17,
    SaveGame = 18,
    SkinMeshAnimation = 19,
    Sound = 20,
    Sprite2D = 21,
    StaticMaterial = 22,
    StringResource = 23,
    Texture = 24,
    Variable = 25,
    VertexAnimation = 26, // reserved: vertex animations live in a named heap, not the registry
    VertexBuffer = 27,
    VertexDeclaration = 28,
    VertexShader = 29,
    FreeSlot = 30,
};

} // namespace velmar
