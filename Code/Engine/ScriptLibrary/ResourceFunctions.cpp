// ResourceFunctions: the 31 resource natives and their registration table.
#include "ScriptLibrary/ResourceFunctions.h"

#include "Foundation/LogFile.h"
#include "Foundation/NamedHeapObjectManagerException.h"
#include "Foundation/PCFileManager.h"
#include "Foundation/ResourceManager.h"
#include "Foundation/String.h"
#include "Foundation/Variable.h"
#include "Foundation/Vector3.h"
#include "Graphics/AnimatedMaterial.h"
#include "Graphics/Font.h"
#include "Graphics/FontContainer.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/Model.h"
#include "Graphics/ModelContainer.h"
#include "Graphics/SkinMeshAnimation.h"
#include "Graphics/SkinMeshAnimationContainer.h"
#include "Graphics/StaticMaterial.h"
#include "Graphics/Texture.h"
#include "Graphics/TextureContainer.h"
#include "Graphics/TextureStage.h"
#include "Graphics/VideoManager.h"
#include "Script/ZelScriptNative.h"
#include "Script/ZelScriptProcessor.h"
#include "Script/ZelScriptSystem.h"
#include "World/Billboard.h"
#include "World/BillboardContainer.h"
#include "World/Light.h"
#include "World/NodeKinds.h"

#include <cstdint>
#include <cstring>

namespace velmar
{
namespace ScriptFunctions
{
namespace
{

// Implements the script natives that load, create, find and change textures, models, animations,
// fonts, materials, billboards, lights and videos. A native reads its arguments from the processor
// by offset, with the last argument at 0 and earlier ones at negative offsets, and those that
// return an object leave an integer handle, where 0 means none. Ownership follows two routes:
// references to resources loaded by name go to the script system's world lists, while created
// materials and billboards carry a script reference count that the release natives must find above
// zero. The table near the end binds script names to these functions with result types and
// argument patterns, and registration passes it on whole.
constexpr VariableType Int = VariableType::Int;
// Result type in the table for natives that return nothing; their functions do not touch the
// processor's result.
constexpr VariableType None = VariableType::Undefined;

// Starts the names of materials that scripts create. It begins with neither '_' nor '+', so
// TakeFromScript lets scripts release them.
constexpr const char* ScriptMaterialPrefix = "ZelScriptMaterial";
// Used when SetBillboardProperties gets an empty material name. The leading '+' puts it among the
// names TakeFromScript refuses to release.
constexpr const char* DefaultBillboardMaterial = "+BillboardOneOne";
// Index of CLAMP among the material's address modes.
constexpr int32_t AddressClamp = 1;

// Turns a missing manager into an exception, so callers can chain a lookup without a null check.
// AnimatedAt asks the manager directly instead, because it reports failure by halting the script.
ResourceManager& Registry()
{
    ResourceManager* registry = ResourceManager::GetInstance();
    if (registry == nullptr)
    {
        throw ResourceManagerException::InvalidResourceId;
    }
    return *registry;
}

// Null becomes handle 0, so a script can test the result of a failed lookup.
void ReturnHandle(ZelScriptProcessor& processor, const ResourceManagerType* object)
{
    processor.GetResult().SetInt(Int, object != nullptr ? object->GetHandle() : 0);
}

// ---- Load and Get -------------------------------------------------------------

// One kind of resource that scripts load by name.
struct LoadedKind
{
    const char* what;
    // The world list that KeepForTheWorld adds the reference to; it must match the type that
    // acquire returns.
    ZelScriptResourceList list;
    // The resource with one more reference (loaded when new), or null.
    Resource* (*acquire)(const String& name);
    // Gives back exactly one reference, the counterpart of one successful acquire.
    void (*release)(Resource* resource);
};

// Like the other acquire functions, answers null when its container does not exist, which
// LoadOrGet turns into handle 0 instead of an exception.
Resource* AcquireTexture(const String& name)
{
    TextureContainer* textures = TextureContainer::GetInstance();
    return textures != nullptr ? textures->GetTexture(name) : nullptr;
}

Resource* AcquireModel(const String& name)
{
    ModelContainer* models = ModelContainer::GetInstance();
    return models != nullptr ? models->GetModel(name, 0) : nullptr;
}

Resource* AcquireSkinMeshAnimation(const String& name)
{
    SkinMeshAnimationContainer* animations = SkinMeshAnimationContainer::GetInstance();
    return animations != nullptr ? animations->GetAnimation(name) : nullptr;
}

Resource* AcquireFont(const String& name)
{
    FontContainer* fonts = FontContainer::GetInstance();
    return fonts != nullptr ? fonts->GetFont(name) : nullptr;
}

// These constants hold only function pointers, so the containers are looked up when a native runs
// and need not exist earlier.
constexpr LoadedKind Textures{"texture", ZelScriptResourceList::Textures, &AcquireTexture,
                              &TextureContainer::ReleaseResource};
constexpr LoadedKind Models{"model", ZelScriptResourceList::Models, &AcquireModel, &ModelContainer::ReleaseResource};
constexpr LoadedKind SkinMeshAnimations{"skin-mesh animation", ZelScriptResourceList::SkinMeshAnimations,
                                        &AcquireSkinMeshAnimation, &SkinMeshAnimationContainer::ReleaseResource};
constexpr LoadedKind Fonts{"font", ZelScriptResourceList::Fonts, &AcquireFont, &FontContainer::ReleaseResource};

// Hands the reference just acquired to the world-scope list of its kind;
// without a script system nobody would give it back, so it goes back now.
void KeepForTheWorld(const LoadedKind& kind, Resource* resource)
{
    if (ZelScriptSystem* scripts = ZelScriptSystem::GetInstance())
    {
        // The list now owns the reference, so the caller must not release it as well.
        scripts->Add(kind.list, resource);
    }
    else
    {
        // This may drop the last reference, so the caller must not use the resource after this
        // function returns.
        kind.release(resource);
    }
}

// True means refused, and the native must then stop without loading. The native's script name is
// passed in only for the warning.
bool RefuseUnlessContentName(const String& name, const char* native)
{
    if (IsContentName(name))
    {
        return false;
    }
    LogLine("Warning: %s(), the name %s leaves the player's folder and is not loaded\r\n", native, name.GetText());
    return true;
}

// LoadX (keep) and GetX (keep only what this call loaded).
void LoadOrGet(ZelScriptProcessor& processor, const LoadedKind& kind, const char* native, bool keep)
{
    const String name = processor.GetStringArgument(0);
    // The check comes before acquire, so a refused name never reaches a container. The script goes
    // on running with handle 0.
    if (RefuseUnlessContentName(name, native))
    {
        ReturnHandle(processor, nullptr);
        return;
    }
    // From here on this call owns one reference and must either keep it or release it, once. For
    // example, GetTexture on a name not yet loaded sees a count of 1 and hands that reference to
    // the world list; a second GetTexture sees 2 and releases its own, leaving 1. A LoadTexture in
    // its place would keep the second reference too.
    Resource* resource = kind.acquire(name);
    if (resource == nullptr)
    {
        ReturnHandle(processor, nullptr);
        return;
    }
    // Read the handle while the reference is still held: both branches below give it away, and the
    // object may be gone afterwards.
    const int32_t handle = resource->GetHandle();
    // A count of one is this call's own reference: nothing held it before.
    if (keep || resource->GetReferenceCount() == 1)
    {
        KeepForTheWorld(kind, resource);
    }
    else
    {
        // Someone else holds a reference here, so the release leaves the resource alive and the
        // returned handle usable.
        kind.release(resource);
    }
    processor.GetResult().SetInt(Int, handle);
}

void LoadTexture(ZelScriptProcessor& processor)
{
    // With keep set, each successful call adds one more reference to the world list, even when the
    // texture was loaded before.
    LoadOrGet(processor, Textures, "LoadTexture", true);
}

void GetTexture(ZelScriptProcessor& processor)
{
    LoadOrGet(processor, Textures, "GetTexture", false);
}

void LoadModel(ZelScriptProcessor& processor)
{
    LoadOrGet(processor, Models, "LoadModel", true);
}

void GetModel(ZelScriptProcessor& processor)
{
    LoadOrGet(processor, Models, "GetModel", false);
}

void LoadSkinMeshAnimation(ZelScriptProcessor& processor)
{
    LoadOrGet(processor, SkinMeshAnimations, "LoadSkinMeshAnimation", true);
}

void GetSkinMeshAnimation(ZelScriptProcessor& processor)
{
    LoadOrGet(processor, SkinMeshAnimations, "GetSkinMeshAnimation", false);
}

void LoadFont(ZelScriptProcessor& processor)
{
    LoadOrGet(processor, Fonts, "LoadFont", true);
}

void GetFont(ZelScriptProcessor& processor)
{
    LoadOrGet(processor, Fonts, "GetFont", false);
}

// ---- references the script holds ----------------------------------------------

void GiveToScript(Resource& resource)
{
    // Records that the script now answers for the object's creation reference. TakeFromScript
    // undoes this, and only then may the container's Release give the real reference back.
    resource.SetScriptReferenceCount(resource.GetScriptReferenceCount() + 1);
}

// Takes one of the script's references back, so that the caller may give
// it to the container. False, after a warning, for engine objects and for
// objects the script holds no reference to.
bool TakeFromScript(Resource& resource, const char* native, const char* what)
{
    // Engine objects are recognised by the first character of their name alone, so this test comes
    // before the script's count is looked at.
    const char first = resource.GetName().GetText()[0];
    if (first == '_' || first == '+')
    {
        LogLine("Warning: %s(), the %s %s belongs to the engine and is not released\r\n", native, what,
                resource.GetName().GetText());
        return false;
    }
    // Stops a script from giving back a reference that belongs to someone else. CreateMaterial
    // raises the count from 0 to 1 and the first ReleaseMaterial lowers it to 0; if a billboard
    // still keeps the material alive, a second ReleaseMaterial ends here. So does a material that
    // a script only looked up.
    if (resource.GetScriptReferenceCount() <= 0)
    {
        LogLine("Warning: %s(), no script holds a reference to the %s %s: it is not released\r\n", native, what,
                resource.GetName().GetText());
        return false;
    }
    // Must happen before the caller's Release, which may destroy the object.
    resource.SetScriptReferenceCount(resource.GetScriptReferenceCount() - 1);
    return true;
}

// ---- materials ------------------------------------------------------------------

MaterialContainer& Materials()
{
    // Throws when there is no container, so the material natives need no null check of their own.
    MaterialContainer* materials = MaterialContainer::GetInstance();
    if (materials == nullptr)
    {
        throw ResourceManagerException::InvalidResourceId;
    }
    return *materials;
}

// Common end of both creating natives. A null material is reported as a name clash and halts the
// script without setting a result; the name serves only that message.
void ReturnScriptMaterial(ZelScriptProcessor& processor, MaterialResource* material, const String& name)
{
    if (material == nullptr)
    {
        processor.Halt("The material %s already exists", name.GetText());
        return;
    }
    GiveToScript(*material);
    ReturnHandle(processor, material);
}

void CreateMaterial(ZelScriptProcessor& processor)
{
    MaterialContainer& materials = Materials();
    // The unique suffix lets a script call this repeatedly without choosing names itself.
    const String name = String(ScriptMaterialPrefix) + materials.GetUniqueSuffix();
    ReturnScriptMaterial(processor, materials.CreateMaterial(name, String()), name);
}

void CreateMaterialCopy(ZelScriptProcessor& processor)
{
    MaterialContainer& materials = Materials();
    const String base = processor.GetStringArgument(0);
    const String name = String(ScriptMaterialPrefix) + base + materials.GetUniqueSuffix();
    // CreateCopy receives the base and the prefix, not the name built above, which is passed along
    // for the halt message.
    ReturnScriptMaterial(processor, materials.CreateCopy(base, ScriptMaterialPrefix), name);
}

void ReleaseMaterial(ZelScriptProcessor& processor)
{
    const int32_t handle = processor.GetIntArgument(0);
    // A handle may name either class of material. The first lookup answers null for a handle that
    // is not a static material, and the second throws when it is not an animated one either, so
    // the pointer is valid below.
    MaterialResource* material = Registry().Get<StaticMaterial>(handle, ResourceType::StaticMaterial);
    if (material == nullptr)
    {
        material = Registry().GetOrThrow<AnimatedMaterial>(handle, ResourceType::AnimatedMaterial);
    }
    // The container gets its reference back only when the script really held one; otherwise a
    // warning has been logged and nothing changes.
    if (TakeFromScript(*material, "ReleaseMaterial", "material"))
    {
        Materials().Release(material);
    }
}

void GetMaterial(ZelScriptProcessor& processor)
{
    MaterialContainer& materials = Materials();
    // The lookup comes with a reference of its own, which is settled below.
    MaterialResource* material = materials.GetMaterial(processor.GetStringArgument(0));
    if (material == nullptr)
    {
        ReturnHandle(processor, nullptr);
        return;
    }
    // Taken before the release below, after which the material is no longer this call's to read.
    const int32_t handle = material->GetHandle();
    // A material made by this lookup keeps its creation reference with the
    // container, which has no world list to give it to.
    if (material->GetReferenceCount() > 1)
    {
        // A count above one means others hold the material, so only this lookup's reference goes
        // back. A first lookup that makes the material sees 1 and leaves it; the next sees 2 and
        // returns it to 1.
        materials.Release(material);
    }
    processor.GetResult().SetInt(Int, handle);
}

void FindMaterial(ZelScriptProcessor& processor)
{
    // Unlike GetMaterial, this gives no reference back after the lookup and does not raise the
    // script's count. An unknown name yields 0.
    ReturnHandle(processor, Materials().FindMaterial(processor.GetStringArgument(0)));
}

// ---- billboards -----------------------------------------------------------------

BillboardContainer& Billboards()
{
    BillboardContainer* billboards = BillboardContainer::GetInstance();
    if (billboards == nullptr)
    {
        throw ResourceManagerException::InvalidResourceId;
    }
    return *billboards;
}

void CreateBillboard(ZelScriptProcessor& processor)
{
    const String name = processor.GetStringArgument(0);
    BillboardContainer& billboards = Billboards();
    // A taken name halts the script instead of returning the existing billboard, so one creation
    // reference is never counted for the script twice.
    if (billboards.Exists(name))
    {
        processor.Halt("The billboard %s already exists", name.GetText());
        return;
    }
    Billboard* billboard = billboards.Create(name, String());
    if (billboard == nullptr)
    {
        processor.Halt("The billboard %s could not be created", name.GetText());
        return;
    }
    // Allows one later ReleaseBillboard for this handle.
    GiveToScript(*billboard);
    ReturnHandle(processor, billboard);
}

void ReleaseBillboard(ZelScriptProcessor& processor)
{
    // A handle of another type throws here, before any count changes.
    Billboard* billboard = Registry().GetOrThrow<Billboard>(processor.GetIntArgument(0), ResourceType::Billboard);
    if (TakeFromScript(*billboard, "ReleaseBillboard", "billboard"))
    {
        Billboards().Release(billboard);
    }
}

// Tells a numbered copy from a material whose name merely starts the same way. With the base
// "Stone", "Stone_12" leaves "12" and passes, while "Stone_Wet_3" leaves "Wet_3" and fails. An
// empty rest, as in "Stone_", fails too.
bool IsDigits(const char* text)
{
    if (*text == '\0')
    {
        return false;
    }
    for (; *text != '\0'; ++text)
    {
        if (*text < '0' || *text > '9')
        {
            return false;
        }
    }
    return true;
}

// All three axes must be clamped, which is the state SetBillboardProperties gives a new copy.
bool IsClamped(const TextureStage& stage)
{
    return stage.addressU == AddressClamp && stage.addressV == AddressClamp && stage.addressW == AddressClamp;
}

// A copy that an earlier call made of the base for this texture: named the
// base and its unique suffix, of one clamped stage holding the texture (an
// animated base's copy has no stage of its own and matches by class).
MaterialResource* FindBillboardCopy(MaterialContainer& materials, const String& base, Texture* texture,
                                    bool animated)
{
    const String prefix = base + "_";
    const auto& held = materials.GetResources();
    // The container's map is ordered by name, so names sharing the prefix stand together from
    // lower_bound onwards, and the first one without it ends the search. This holds only while the
    // map's order agrees with the byte comparison below.
    for (auto entry = held.lower_bound(prefix); entry != held.end(); ++entry)
    {
        const char* name = entry->first.GetText();
        if (std::strncmp(name, prefix.GetText(), prefix.Length()) != 0)
        {
            break;
        }
        MaterialResource* material = entry->second;
        if (!IsDigits(name + prefix.Length()))
        {
            continue;
        }
        if (animated)
        {
            if (material->GetResourceType() == ResourceType::AnimatedMaterial)
            {
                return material;
            }
            continue;
        }
        if (material->GetResourceType() != ResourceType::StaticMaterial)
        {
            continue;
        }
        auto* copy = static_cast<StaticMaterial*>(material);
        const TextureStage* stage = copy->GetStage(0);
        // Textures are compared by pointer. A material with a fitting name but other textures or
        // address modes is passed over, so a billboard never picks up one that would look
        // different in these respects.
        if (copy->GetTextureCount() == 1 && copy->GetTexture(0) == texture && stage != nullptr && IsClamped(*stage))
        {
            return material;
        }
    }
    // Tells SetBillboardProperties to make a new copy.
    return nullptr;
}

void SetBillboardProperties(ZelScriptProcessor& processor)
{
    // There are seven arguments, so the offsets run from -6 for the billboard to 0 for the height.
    // Both handles are resolved before anything is changed, so a wrong one leaves the billboard as
    // it was.
    Billboard* billboard = Registry().GetOrThrow<Billboard>(processor.GetIntArgument(-6), ResourceType::Billboard);
    Texture* texture = Registry().GetOrThrow<Texture>(processor.GetIntArgument(-5), ResourceType::Texture);
    String base = processor.GetStringArgument(-4);
    const float x = processor.GetFloatArgument(-3);
    const float y = processor.GetFloatArgument(-2);
    float width = processor.GetFloatArgument(-1);
    float height = processor.GetFloatArgument(0);
    if (base.IsEmpty())
    {
        base = DefaultBillboardMaterial;
    }
    // A width or height of 0 means the texture's own size, decided separately for each. For a 256
    // by 128 texture, width 0 and height 2 give 256 by 2.
    if (width == 0.0f)
    {
        width = static_cast<float>(texture->GetWidth());
    }
    if (height == 0.0f)
    {
        height = static_cast<float>(texture->GetHeight());
    }

    MaterialContainer& materials = Materials();
    // The base is looked at only to choose how copies are matched. An unknown base counts as not
    // animated, and CreateCopy below decides whether it can be used.
    const MaterialResource* source = materials.Get(base);
    const bool animated = source != nullptr && source->GetResourceType() == ResourceType::AnimatedMaterial;
    // Sharing an earlier copy keeps repeated calls with the same base and texture from making a
    // new material each time.
    MaterialResource* copy = FindBillboardCopy(materials, base, texture, animated);
    if (copy != nullptr)
    {
        // The search took no reference, so there is none to release on this path.
        billboard->SetMaterial(copy, x, y, width, height);
        return;
    }
    // The new copy comes with a reference that belongs to this function until the Release at the
    // end.
    copy = materials.CreateCopy(base, nullptr);
    if (copy == nullptr)
    {
        processor.Halt("The material %s could not be copied", base.GetText());
        return;
    }
    // Gives the copy the texture and clamping that FindBillboardCopy tests for. If the two drift
    // apart, copies are no longer found again and each call makes another.
    if (copy->GetResourceType() == ResourceType::StaticMaterial)
    {
        auto* stages = static_cast<StaticMaterial*>(copy);
        stages->AddTexture(texture, 0);
        if (TextureStage* stage = stages->GetStage(0))
        {
            stage->addressU = AddressClamp;
            stage->addressV = AddressClamp;
            stage->addressW = AddressClamp;
        }
    }
    // The billboard takes its own reference; the copy lasts as long as some
    // billboard shows it.
    billboard->SetMaterial(copy, x, y, width, height);
    // Must follow SetMaterial: released earlier, the copy could be destroyed before the billboard
    // holds it.
    materials.Release(copy);
}

void GetBillboard(ZelScriptProcessor& processor)
{
    const String name = processor.GetStringArgument(0);
    // Asks for the container directly instead of through Billboards(), so a missing container
    // gives handle 0 and not an exception. Exists is tested first, so Get is called only for known
    // names. The script gains no reference to release.
    BillboardContainer* billboards = BillboardContainer::GetInstance();
    const Billboard* billboard =
        billboards != nullptr && billboards->Exists(name) ? billboards->Get(name) : nullptr;
    ReturnHandle(processor, billboard);
}

// ---- lights ---------------------------------------------------------------------

// The light of the first argument; an entity of another class is a handle
// of the wrong kind.
Light& LightAt(ZelScriptProcessor& processor, int32_t offset)
{
    Entity* entity = Registry().GetOrThrow<Entity>(processor.GetIntArgument(offset), ResourceType::Entity);
    // The registry knows lights only as entities, so this test is what makes the cast below valid.
    if (!entity->IsKind(EntityKind::Light))
    {
        throw ResourceManagerException::IncorrectType;
    }
    return *static_cast<Light*>(entity);
}

// Reads the last three arguments in order, so it suits natives whose light stands at offset -3.
Vector3 ColourAt(ZelScriptProcessor& processor)
{
    return Vector3(processor.GetFloatArgument(-2), processor.GetFloatArgument(-1), processor.GetFloatArgument(0));
}

void SetLightType(ZelScriptProcessor& processor)
{
    LightAt(processor, -1).lightType = Light::GetTypeFromName(processor.GetStringArgument(0));
}

void SetLightIsMain(ZelScriptProcessor& processor)
{
    // Any value other than 0 makes the light a main light.
    LightAt(processor, -1).main = processor.GetIntArgument(0) != 0;
}

void SetLightAttenuation(ZelScriptProcessor& processor)
{
    // The three attenuation factors are read with the colour helper because they occupy the same
    // last three arguments.
    LightAt(processor, -3).attenuation = ColourAt(processor);
}

void SetLightRange(ZelScriptProcessor& processor)
{
    LightAt(processor, -1).range = processor.GetFloatArgument(0);
}

void SetLightAmbientColour(ZelScriptProcessor& processor)
{
    Light& light = LightAt(processor, -3);
    const Vector3 rgb = ColourAt(processor);
    // Setting the components one by one leaves the rest of the ambient colour as it was.
    light.ambientColour.r = rgb.x;
    light.ambientColour.g = rgb.y;
    light.ambientColour.b = rgb.z;
}

// The light keeps alpha 0 in its colours; the device light is given alpha 1
// whatever they hold.
void SetLightDiffuseColour(ZelScriptProcessor& processor)
{
    LightAt(processor, -3).SetDiffuseColour(ColourAt(processor));
}

void SetLightSpecularColour(ZelScriptProcessor& processor)
{
    LightAt(processor, -3).SetSpecularColour(ColourAt(processor));
}

// ---- videos (guarded) -------------------------------------------------------------

VideoManager& Videos()
{
    // Throws a different exception type from the registry and container helpers above. It is
    // reached only from the bodies that run through CallNativeGuarded.
    VideoManager* videos = VideoManager::GetInstance();
    if (videos == nullptr)
    {
        throw NamedHeapObjectManagerException::ObjectNotFound;
    }
    return *videos;
}

// The argument is an identifier given out by the video manager, not a registry handle, so it must
// come from GetVideo.
Video* VideoAt(ZelScriptProcessor& processor)
{
    return Videos().GetByIdentifier(processor.RequireIntArgument(0));
}

void GetVideoBody(ZelScriptProcessor& processor)
{
    VideoManager& videos = Videos();
    const Video* video = videos.Get(processor.RequireStringArgument(0));
    // The same manager turns this identifier back into the video in VideoAt.
    processor.GetResult().SetInt(Int, videos.GetIdentifier(video));
}

void PlayVideoBody(ZelScriptProcessor& processor)
{
    Videos().Play(VideoAt(processor));
}

void PauseVideoBody(ZelScriptProcessor& processor)
{
    Videos().Pause(VideoAt(processor));
}

void StopVideoBody(ZelScriptProcessor& processor)
{
    Videos().Stop(VideoAt(processor));
}

// The table refers to this wrapper, not to the body, because the body may throw, for instance when
// there is no video manager. The play, pause and stop natives are split in the same way.
void GetVideo(ZelScriptProcessor& processor)
{
    CallNativeGuarded(processor, &GetVideoBody);
}

void PlayVideo(ZelScriptProcessor& processor)
{
    CallNativeGuarded(processor, &PlayVideoBody);
}

void PauseVideo(ZelScriptProcessor& processor)
{
    CallNativeGuarded(processor, &PauseVideoBody);
}

void StopVideo(ZelScriptProcessor& processor)
{
    CallNativeGuarded(processor, &StopVideoBody);
}

// ---- animated materials ---------------------------------------------------------

AnimatedMaterial* AnimatedAt(ZelScriptProcessor& processor, int32_t offset)
{
    // A missing manager, an unknown handle and a material that is not animated all end the same
    // way: the script is halted and null is returned. Halt does not leave the calling function, so
    // callers must test the pointer.
    ResourceManager* registry = ResourceManager::GetInstance();
    AnimatedMaterial* material =
        registry != nullptr
            ? registry->Get<AnimatedMaterial>(processor.GetIntArgument(offset), ResourceType::AnimatedMaterial)
            : nullptr;
    if (material == nullptr)
    {
        processor.Halt("Material does not exist or is not animated");
    }
    return material;
}

void PlayAnimatedMaterial(ZelScriptProcessor& processor)
{
    if (AnimatedMaterial* material = AnimatedAt(processor, 0))
    {
        material->Play();
    }
}

void PauseAnimatedMaterial(ZelScriptProcessor& processor)
{
    if (AnimatedMaterial* material = AnimatedAt(processor, 0))
    {
        material->Pause();
    }
}

void SetAnimatedMaterialFrame(ZelScriptProcessor& processor)
{
    AnimatedMaterial* material = AnimatedAt(processor, -1);
    if (material == nullptr)
    {
        return;
    }
    const int32_t frame = processor.GetIntArgument(0);
    // Frames count from 0. With 8 frames, 0 to 7 are accepted, while -1 and 8 halt the script; a
    // material with no frames rejects every number.
    if (frame < 0 || frame >= material->GetFrameCount())
    {
        processor.Halt("Invalid animation frame: %d", static_cast<int>(frame));
        return;
    }
    material->SetFrame(frame);
}

// clang-format off
constexpr ZelScriptNativeDeclaration ResourceFunctionTable[] = {
    {"LoadTexture",              &LoadTexture,              Int,  "s"},
    {"GetTexture",               &GetTexture,               Int,  "s"},
    {"LoadModel",                &LoadModel,                Int,  "s"},
    {"GetModel",                 &GetModel,                 Int,  "s"},
    {"LoadSkinMeshAnimation",    &LoadSkinMeshAnimation,    Int,  "s"},
    {"GetSkinMeshAnimation",     &GetSkinMeshAnimation,     Int,  "s"},
    {"LoadFont",                 &LoadFont,                 Int,  "s"},
    {"GetFont",                  &GetFont,                  Int,  "s"},
    {"CreateMaterial",           &CreateMaterial,           Int,  ""},
    {"CreateMaterialCopy",       &CreateMaterialCopy,       Int,  "s"},
    {"ReleaseMaterial",          &ReleaseMaterial,          None, "i"},
    {"GetMaterial",              &GetMaterial,              Int,  "s"},
    {"FindMaterial",             &FindMaterial,             Int,  "s"},
    {"CreateBillboard",          &CreateBillboard,          Int,  "s"},
    {"ReleaseBillboard",         &ReleaseBillboard,         None, "i"},
    {"SetBillboardProperties",   &SetBillboardProperties,   None, "i i s 4*f"},
    {"GetBillboard",             &GetBillboard,             Int,  "s"},
    {"SetLightType",             &SetLightType,             None, "i s"},
    {"SetLightIsMain",           &SetLightIsMain,           None, "i i"},
    {"SetLightAttenuation",      &SetLightAttenuation,      None, "i 3*f"},
    {"SetLightRange",            &SetLightRange,            None, "i f"},
    {"SetLightAmbientColour",    &SetLightAmbientColour,    None, "i 3*f"},
    {"SetLightDiffuseColour",    &SetLightDiffuseColour,    None, "i 3*f"},
    {"SetLightSpecularColour",   &SetLightSpecularColour,   None, "i 3*f"},
    {"GetVideo",                 &GetVideo,                 Int,  "s"},
    {"PlayVideo",                &PlayVideo,                None, "i"},
    {"PauseVideo",               &PauseVideo,               None, "i"},
    {"StopVideo",                &StopVideo,                None, "i"},
    {"PlayAnimatedMaterial",     &PlayAnimatedMaterial,     None, "i"},
    {"PauseAnimatedMaterial",    &PauseAnimatedMaterial,    None, "i"},
    {"SetAnimatedMaterialFrame", &SetAnimatedMaterialFrame, None, "i i"},
};
// clang-format on

} // namespace

// An empty name counts as acceptable without asking the file manager, so the load natives pass it
// on to their container. Other names must be relative.
bool IsContentName(const String& name)
{
    if (name.IsEmpty())
    {
        return true;
    }
    return PCFileManager::IsRelativeName(name.GetText());
}

std::span<const ZelScriptNativeDeclaration> GetResourceFunctions()
{
    // The span points at a constant table with static storage, so it stays valid for the whole
    // run.
    return ResourceFunctionTable;
}

void RegisterResourceFunctions(ZelScriptFunctionContainer& functions)
{
    // Declares the same table that GetResourceFunctions exposes, so a row added there reaches
    // both.
    ZelScriptNativeDeclaration::DeclareAll(functions, ResourceFunctionTable);
}

} // namespace ScriptFunctions
} // namespace velmar
