// MaterialContainer: the one owner of every material, with the built-in
// materials whose names begin with "+".
//
// It creates static and animated materials by type name ("AnimatedMaterial",
// "StaticMaterial"; an empty type name means "StaticMaterial"), keeps them by
// name in byte order, hands out counted references, makes named copies and
// advances every animated material once a frame (Update). Its constructor
// creates the default material "+Default" and the other built-ins, all static
// materials without stages, which hold their creation reference for the
// container's whole life:
//     name                           flags  besides the flags
//     +Default                       0x4C
//     +VertexColour                  0x4D
//     +Texture                       0x4C
//     +VertexColourAlpha             0x59   cull NONE
//     +TextureVertexColourAlpha      0x59   cull NONE
//     +2DVertexColourAlpha           0x51   cull NONE
//     +2DTextureVertexColourAlpha    0x51   cull NONE
//     +2DTextureVertexColourOneOne   0x51   blend ONE / ONE, cull NONE
//     +WireframeAlpha                0x58   fill WIREFRAME, cull NONE, depth bias -500
//     +PointAlpha                    0x58   fill POINT, point size 2, cull NONE, depth bias -500
//     +2DWireframeAlpha              0x58   fill WIREFRAME, cull NONE
//     +BillboardAlpha                0x58   cull NONE
//     +BillboardOneOne               0x59   blend ONE / ONE, cull NONE
//     +BillboardSrcAlphaInvSrcAlpha  0x59   cull NONE
//     +AmbientPass, +AmbientPassTex  0x4C
//     +LightingPass, +LightingPassTex, +LightingPassTexCol
//                                    0x58   blend ONE / ONE
// (flag bits in StaticMaterial.h; the blend is SRCALPHA / INVSRCALPHA unless
// stated.)
//
// Copies and other generated names end in the unique suffix "_%d" (the
// creation count), so a copy's name is prefix + base + suffix, whether or not
// the base exists (a missing base gives a copy of "+Default", with a warning).
// Lookups never fail towards the caller: GetMaterial of an unknown name
// creates a default material under it.
//
// Code that holds a Material* counts it with AddReference and gives it back
// with Release(Material*); a material this container does not hold (a
// stand-in in a test) is left alone by both.
#pragma once

#include "Foundation/MapContainer.h"
#include "Foundation/Singleton.h"
#include "Foundation/String.h"
#include "Graphics/MaterialResource.h"

#include <cstdint>

namespace velmar
{

class Texture;

class MaterialContainer : public MapContainer<MaterialResource>, public Singleton<MaterialContainer>
{
public:
    MaterialContainer();
    ~MaterialContainer() override;

    // A new material with one reference for the caller; null when the name is
    // taken or the type is unknown.
    MaterialResource* CreateMaterial(const String& name, const String& typeName);
    // The material of exactly that name with one more reference; throws
    // MaterialContainerException::NoSuchMaterial when there is none.
    MaterialResource* Acquire(const String& name);
    // Acquire, or (with a logged warning) a new default material registered
    // under the name. Null only when even that cannot be made.
    MaterialResource* GetMaterial(const String& name);
    // The first material in name order whose name contains the text (an
    // empty text: the first of all); no reference added; null when none.
    MaterialResource* FindMaterial(const String& text) const;
    // A copy named prefix (may be null) + base + the unique suffix, with one
    // reference for the caller; null only when that name is already taken.
    MaterialResource* CreateCopy(const String& base, const char* prefix);
    // The first material in name order whose name begins with base and that
    // has exactly one stage, holding the texture; with one more reference.
    // Throws MaterialContainerException::NoSuchMaterial when there is none.
    MaterialResource* FindTextureCopy(const String& base, Texture* texture);
    // FindTextureCopy, or a new copy of base with the texture appended as a
    // stage (an animated base's copy gets no stage: it has none to extend).
    MaterialResource* GetTextureMaterial(const String& base, Texture* texture);
    // Advances every animated material, in name order.
    void Update(float seconds);

    MaterialResource* GetDefaultMaterial() const { return defaultMaterial; }

    // One more reference on a material this container holds.
    void AddReference(Material* material);
    // Gives one back; -1 (nothing done) for null or a material not held here.
    using MapContainer<MaterialResource>::Release;
    int32_t Release(Material* material);
    // The held material behind a Material pointer, or null.
    MaterialResource* FindHeldMaterial(Material* material) const;

private:
    void CreateBuiltIns();

    MaterialResource* defaultMaterial = nullptr;
};

} // namespace velmar
