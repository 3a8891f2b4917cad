// RenderManager: the declarations and private materials of the debug draws.
// See RenderManager.h.
#include "Graphics/RenderManager.h"

#include "Foundation/ResourceType.h"
#include "Foundation/String.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/StaticMaterial.h"
#include "Graphics/VertexDeclaration.h"
#include "Graphics/VertexDeclarationContainer.h"

#include <initializer_list>

namespace velmar
{

namespace
{

// Acquires and gives back the two vertex declarations and three private materials of the debug
// draws, and unpacks colour words into floats. The constructor takes what the containers offer and
// leaves null for the rest, so a missing container does not stop construction. The destructor
// returns the non-null ones, which requires the containers to be still alive.
constexpr uint32_t PositionBits = 0x1;
constexpr uint32_t TransformedPositionBits = 0x2;

StaticMaterial* PrivateCopy(MaterialContainer* materials, const char* base)
{
    if (materials == nullptr)
    {
        return nullptr;
    }
    MaterialResource* copy = materials->CreateCopy(String(base), nullptr);
    // The type is checked before the static_cast below, which checks nothing itself. A copy of
    // another type is released here, since no one else holds its pointer; a null copy passes
    // through as null.
    if (copy != nullptr && copy->GetResourceType() != ResourceType::StaticMaterial)
    {
        materials->Release(copy);
        return nullptr;
    }
    return static_cast<StaticMaterial*>(copy);
}

} // namespace

Colour ColourFromARGB(uint32_t argb)
{
    // For example, 0x80FF4000 gives red 255 / 255 = 1, green 64 / 255 = about 0.25, blue 0 and
    // alpha 128 / 255 = about 0.5. Alpha is the top byte of the word but the last argument.
    return Colour(static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
                  static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>((argb >> 24) & 0xFF) / 255.0f);
}

RenderManager::RenderManager()
{
    if (VertexDeclarationContainer* declarations = VertexDeclarationContainer::GetInstance())
    {
        positionDeclaration = declarations->GetDeclaration(PositionBits);
        transformedDeclaration = declarations->GetDeclaration(TransformedPositionBits);
    }
    MaterialContainer* materials = MaterialContainer::GetInstance();
    lineMaterial = PrivateCopy(materials, "+WireframeAlpha");
    pointMaterial = PrivateCopy(materials, "+PointAlpha");
    line2DMaterial = PrivateCopy(materials, "+2DWireframeAlpha");
}

RenderManager::~RenderManager()
{
    if (MaterialContainer* materials = MaterialContainer::GetInstance())
    {
        // Reverse order of creation; a slot is null when its copy could not be made.
        for (StaticMaterial* material : {line2DMaterial, pointMaterial, lineMaterial})
        {
            if (material != nullptr)
            {
                materials->Release(material);
            }
        }
    }
    if (VertexDeclarationContainer* declarations = VertexDeclarationContainer::GetInstance())
    {
        for (VertexDeclaration* declaration : {transformedDeclaration, positionDeclaration})
        {
            if (declaration != nullptr)
            {
                declarations->Release(declaration);
            }
        }
    }
}

} // namespace velmar
