// MaterialContainer: creation, lookups, copies, the per-frame update and the
// built-in materials. See MaterialContainer.h.
#include "Graphics/MaterialContainer.h"

#include "Foundation/LogFile.h"
#include "Foundation/ResourceType.h"
#include "Graphics/AnimatedMaterial.h"
#include "Graphics/MaterialContainerException.h"
#include "Graphics/StaticMaterial.h"

#include <array>
#include <string_view>

namespace velmar
{

namespace
{

// Creates, finds, copies and counts the materials held by name. New materials come from the two
// registered creators, so the constructor registers both before it makes the built-ins. Copies are
// made by creating a material under a fresh name and assigning a held one to it. Reference changes
// on a plain Material pointer go through FindHeldMaterial first, which makes sure that this
// container holds the object.
MaterialResource* CreateAnimatedMaterial()
{
    return new AnimatedMaterial();
}

MaterialResource* CreateStaticMaterial()
{
    return new StaticMaterial();
}

const String StaticTypeName("StaticMaterial");
const String AnimatedTypeName("AnimatedMaterial");

// These are positions in the render-state word lists, not device values. MaterialFile.cpp spells
// out the same lists, so both must stay in step: WIREFRAME is the second fill word, hence 1.
constexpr int FillPoint = 0;
constexpr int FillWireframe = 1;
constexpr int CullNone = 0;
constexpr int BlendOne = 1;

// One built-in: its flags and what differs from a fresh static material.
struct BuiltIn
{
    const char* name;
    uint8_t flags;
    int fill;
    int cull;
    int srcBlend;
    int destBlend;
    float pointSize;
    float depthBias;
};

constexpr int Solid = 2;
constexpr int Ccw = 2;
constexpr int SrcAlpha = 4;
constexpr int InvSrcAlpha = 5;

// builtins-table: created in this order; "+Default" first.
constexpr std::array<BuiltIn, 19> BuiltIns = {{
    {"+Default", 0x4C, Solid, Ccw, SrcAlpha, InvSrcAlpha, 1.0f, 0.0f},
    {"+VertexColour", 0x4D, Solid, Ccw, SrcAlpha, InvSrcAlpha, 1.0f, 0.0f},
    {"+Texture", 0x4C, Solid, Ccw, SrcAlpha, InvSrcAlpha, 1.0f, 0.0f},
    {"+VertexColourAlpha", 0x59, Solid, CullNone, SrcAlpha, InvSrcAlpha, 1.0f, 0.0f},
    {"+TextureVertexColourAlpha", 0x59, Solid, CullNone, SrcAlpha, InvSrcAlpha, 1.0f, 0.0f},
    {"+2DVertexColourAlpha", 0x51, Solid, CullNone, SrcAlpha, InvSrcAlpha, 1.0f, 0.0f},
    {"+2DTextureVertexColourAlpha", 0x51, Solid, CullNone, SrcAlpha, InvSrcAlpha, 1.0f, 0.0f},
    {"+2DTextureVertexColourOneOne", 0x51, Solid, CullNone, BlendOne, BlendOne, 1.0f, 0.0f},
    {"+WireframeAlpha", 0x58, FillWireframe, CullNone, SrcAlpha, InvSrcAlpha, 1.0f, -500.0f},
    {"+PointAlpha", 0x58, FillPoint, CullNone, SrcAlpha, InvSrcAlpha, 2.0f, -500.0f},
    {"+2DWireframeAlpha", 0x58, FillWireframe, CullNone, SrcAlpha, InvSrcAlpha, 1.0f, 0.0f},
    {"+BillboardAlpha", 0x58, Solid, CullNone, SrcAlpha, InvSrcAlpha, 1.0f, 0.0f},
    {"+BillboardOneOne", 0x59, Solid, CullNone, BlendOne, BlendOne, 1.0f, 0.0f},
    {"+BillboardSrcAlphaInvSrcAlpha", 0x59, Solid, CullNone, SrcAlpha, InvSrcAlpha, 1.0f, 0.0f},
    {"+AmbientPass", 0x4C, Solid, Ccw, SrcAlpha, InvSrcAlpha, 1.0f, 0.0f},
    {"+AmbientPassTex", 0x4C, Solid, Ccw, SrcAlpha, InvSrcAlpha, 1.0f, 0.0f},
    {"+LightingPass", 0x58, Solid, Ccw, BlendOne, BlendOne, 1.0f, 0.0f},
    {"+LightingPassTex", 0x58, Solid, Ccw, BlendOne, BlendOne, 1.0f, 0.0f},
    {"+LightingPassTexCol", 0x58, Solid, Ccw, BlendOne, BlendOne, 1.0f, 0.0f},
}};

// The view owns no text, so it must not outlive the String it was made from. It gives the lookups
// below find and substr without copying names.
std::string_view View(const String& text)
{
    return std::string_view(text.GetText(), text.Length());
}

// The resource type is what justifies the static_cast to StaticMaterial in the callers; a material
// of some third type would be neither static nor animated here.
bool IsStatic(const MaterialResource* material)
{
    return material->GetResourceType() == ResourceType::StaticMaterial;
}

bool IsAnimated(const MaterialResource* material)
{
    return material->GetResourceType() == ResourceType::AnimatedMaterial;
}

} // namespace

MaterialContainer::MaterialContainer()
{
    RegisterCreator(AnimatedTypeName, &CreateAnimatedMaterial);
    RegisterCreator(StaticTypeName, &CreateStaticMaterial);
    CreateBuiltIns();
}

MaterialContainer::~MaterialContainer()
{
    // Everything goes whatever its count, in name order, so an animated
    // material may outlive a frame material it points at: the frames are
    // let go of first, and no destructor gives back a reference on a
    // material that is already gone.
    for (const auto& entry : GetResources())
    {
        if (IsAnimated(entry.second))
        {
            static_cast<AnimatedMaterial*>(entry.second)->ForgetFrames();
        }
    }
    DeleteAll();
}

void MaterialContainer::CreateBuiltIns()
{
    for (const BuiltIn& entry : BuiltIns)
    {
        // The cast holds because StaticTypeName selects the creator that makes a StaticMaterial.
        auto* material = static_cast<StaticMaterial*>(CreateMaterial(String(entry.name), StaticTypeName));
        if (material == nullptr)
        {
            continue;
        }
        material->SetFlags(entry.flags);
        material->SetFillMode(entry.fill);
        material->SetCullMode(entry.cull);
        material->SetSrcBlend(entry.srcBlend);
        material->SetDestBlend(entry.destBlend);
        material->SetPointSize(entry.pointSize);
        material->SetDepthBias(entry.depthBias);
        // The first built-in that is made becomes the default, so "+Default" has to stay at the
        // head of the table.
        if (defaultMaterial == nullptr)
        {
            defaultMaterial = material;
        }
    }
}

MaterialResource* MaterialContainer::CreateMaterial(const String& name, const String& typeName)
{
    return Create(name, typeName.IsEmpty() ? StaticTypeName : typeName);
}

MaterialResource* MaterialContainer::Acquire(const String& name)
{
    // The base class answers a missing name with null; this version hides it and turns that null
    // into the exception GetMaterial catches.
    MaterialResource* material = MapContainer<MaterialResource>::Acquire(name);
    if (material == nullptr)
    {
        throw MaterialContainerException::NoSuchMaterial;
    }
    return material;
}

MaterialResource* MaterialContainer::GetMaterial(const String& name)
{
    try
    {
        return Acquire(name);
    }
    catch (MaterialContainerException)
    {
        LogLine("Warning: MaterialContainer::GetMaterial(), unable to find the material %s\r\n", name.GetText());
        // The material is registered under the exact name asked for, so the next request for it
        // finds it and logs no warning. The empty type name selects a static material.
        return CreateMaterial(name, String());
    }
}

MaterialResource* MaterialContainer::FindMaterial(const String& text) const
{
    const std::string_view wanted = View(text);
    for (const auto& entry : GetResources())
    {
        // A case-sensitive match anywhere in the name: among the built-ins, "Alpha" finds
        // "+2DTextureVertexColourAlpha" first, as "2" sorts before the letters.
        if (View(entry.first).find(wanted) != std::string_view::npos)
        {
            return entry.second;
        }
    }
    return nullptr;
}

MaterialResource* MaterialContainer::CreateCopy(const String& base, const char* prefix)
{
    MaterialResource* source = Get(base);
    // With no prefix the name starts with base itself, which is what FindTextureCopy's name test
    // relies on to find such copies again.
    const String name = String(prefix != nullptr ? prefix : "") + base + GetUniqueSuffix();
    if (source != nullptr && IsAnimated(source))
    {
        auto* copy = static_cast<AnimatedMaterial*>(CreateMaterial(name, AnimatedTypeName));
        if (copy != nullptr)
        {
            *copy = *static_cast<AnimatedMaterial*>(source);
        }
        return copy;
    }
    auto* copy = static_cast<StaticMaterial*>(CreateMaterial(name, StaticTypeName));
    if (copy == nullptr)
    {
        return nullptr;
    }
    if (source != nullptr && IsStatic(source))
    {
        *copy = *static_cast<StaticMaterial*>(source);
        return copy;
    }
    // Reached for a missing base and also for one that is neither animated nor static; both get
    // the default's settings and the warning.
    if (defaultMaterial != nullptr && IsStatic(defaultMaterial))
    {
        *copy = *static_cast<StaticMaterial*>(defaultMaterial);
    }
    LogLine("Warning: MaterialContainer::CreateCopy(), unable to find material %s\r\n", base.GetText());
    return copy;
}

MaterialResource* MaterialContainer::FindTextureCopy(const String& base, Texture* texture)
{
    const std::string_view prefix = View(base);
    for (const auto& entry : GetResources())
    {
        MaterialResource* material = entry.second;
        // The name need just begin with base, so "+Texture" also considers
        // "+TextureVertexColourAlpha" and its copies. The built-ins themselves are made without
        // stages and fail the count test below.
        if (View(entry.first).substr(0, prefix.size()) != prefix)
        {
            continue;
        }
        // The count is tested first because GetTexture does not check its stage argument.
        if (material->GetTextureCount() == 1 && material->GetTexture(0) == texture)
        {
            // This reference belongs to the caller, so GetTextureMaterial hands out one reference
            // whether it finds a material or makes a copy.
            AddReference(material);
            return material;
        }
    }
    throw MaterialContainerException::NoSuchMaterial;
}

MaterialResource* MaterialContainer::GetTextureMaterial(const String& base, Texture* texture)
{
    try
    {
        return FindTextureCopy(base, texture);
    }
    catch (MaterialContainerException)
    {
        // For a base without stages, the copy ends up with this texture as its single stage, so a
        // later call with the same base and texture finds it instead of making another.
        MaterialResource* copy = CreateCopy(base, nullptr);
        if (copy != nullptr && IsStatic(copy))
        {
            static_cast<StaticMaterial*>(copy)->AddTexture(texture, 0);
        }
        return copy;
    }
}

void MaterialContainer::Update(float seconds)
{
    for (const auto& entry : GetResources())
    {
        if (IsAnimated(entry.second))
        {
            static_cast<AnimatedMaterial*>(entry.second)->Update(seconds);
        }
    }
}

MaterialResource* MaterialContainer::FindHeldMaterial(Material* material) const
{
    // The cast gives null for a null pointer and for a Material that is no MaterialResource. It
    // reads the object's type, so the pointer must still refer to a living material.
    auto* held = dynamic_cast<MaterialResource*>(material);
    if (held == nullptr)
    {
        return nullptr;
    }
    // Having a name that is held is not enough: the lookup must return this very object, or a
    // material of the same name from elsewhere would change the wrong count.
    return Get(held->GetName()) == held ? held : nullptr;
}

void MaterialContainer::AddReference(Material* material)
{
    if (MaterialResource* held = FindHeldMaterial(material))
    {
        held->SetReferenceCount(held->GetReferenceCount() + 1);
    }
}

int32_t MaterialContainer::Release(Material* material)
{
    MaterialResource* held = FindHeldMaterial(material);
    if (held == nullptr)
    {
        return -1;
    }
    return MapContainer<MaterialResource>::Release(held);
}

} // namespace velmar
