// The resource family on the graphics device's containers: what Load and Get
// keep and give back, refused load names, materials and billboards that
// scripts own (and the engine's and the world's that they may not release),
// the billboard material shared per material and texture, lights, animated
// materials and the guarded video natives.
#include "WorldNativesFixture.h"

#include "Graphics/AnimatedMaterial.h"
#include "Graphics/ImageFileWriters.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/StaticMaterial.h"
#include "Graphics/Texture.h"
#include "Graphics/TextureContainer.h"
#include "Graphics/TextureStage.h"
#include "Graphics/Video.h"
#include "World/Billboard.h"
#include "World/Light.h"

#include <gtest/gtest.h>

#include <string>

namespace velmar
{
namespace
{

// Calls the resource natives by name, each on a fresh processor, and compares the handle or halt
// text they give with what the containers hold. Tests set up objects either through natives or
// directly in a container, because the release rules depend on who made the object. A handle, a
// reference count and a container's size are the three things checked after most steps. Refusals
// come in two forms: a warning in the log, found through NewLog, or a halt of the script, whose
// text HaltOf returns.
class ResourceFunctions : public test::WorldNativesFixture
{
protected:
    // Adds the folder and the extension, so a picture written as "Wall" is the one a script loads
    // by the bare name "Wall".
    static void WriteTexture(const std::string& name, uint32_t width, uint32_t height)
    {
        test::WriteBytes("Textures/" + name + ".bmp", test::WriteBMP(test::QuadrantImage(width, height), 32, false));
    }

    // Counts entries in the script's list, not distinct objects: one texture that a script holds
    // twice counts as two.
    size_t Listed(ZelScriptResourceList list) const { return system->GetResources(list).size(); }

    MaterialContainer& Materials() { return *MaterialContainer::GetInstance(); }
};

// Get must hold a reference for a texture it had to load itself, but add none for one already
// loaded. Load adds one on each call.
TEST_F(ResourceFunctions, GetKeepsOnlyTheReferenceItLoadedAndLoadKeepsEach)
{
    WriteTexture("Wall", 4, 4);
    // Not loaded before: the handle must go on naming the texture.
    const int32_t wall = IntResult("GetTexture", {&TextValue("Wall")});
    Texture* texture = Object<Texture>(wall, ResourceType::Texture);
    // An ASSERT and not an EXPECT, since the lines below read through the pointer and must not run
    // on null.
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetReferenceCount(), 1);
    EXPECT_EQ(Listed(ZelScriptResourceList::Textures), 1u);
    // Made straight after the Get on purpose: had the texture been dropped again, its handle would
    // be free and this material could receive the same number.
    auto* other = static_cast<StaticMaterial*>(Materials().CreateMaterial("Other", ""));
    EXPECT_NE(other->GetHandle(), wall) << "the next object must not take the texture's handle";

    EXPECT_EQ(IntResult("GetTexture", {&TextValue("Wall")}), wall);
    EXPECT_EQ(texture->GetReferenceCount(), 1) << "a loaded texture's count is unchanged";
    EXPECT_EQ(IntResult("LoadTexture", {&TextValue("Wall")}), wall);
    EXPECT_EQ(texture->GetReferenceCount(), 2);
    // One entry comes from the first Get, which loaded the texture, and one from the Load. The
    // second Get added none.
    EXPECT_EQ(Listed(ZelScriptResourceList::Textures), 2u);

    // A missing texture gives the default texture's handle, while a missing model or font gives 0.
    // A script therefore can't detect a missing texture by comparing the result with 0.
    const int32_t missing = IntResult("LoadTexture", {&TextValue("Missing")});
    EXPECT_EQ(missing, TextureContainer::GetInstance()->GetDefaultTexture()->GetHandle());
    EXPECT_EQ(IntResult("GetModel", {&TextValue("Missing")}), 0);
    EXPECT_EQ(IntResult("LoadFont", {&TextValue("Missing")}), 0);
    EXPECT_EQ(IntResult("GetSkinMeshAnimation", {&TextValue("")}), 0);
}

// Each native is tried with each name, and has to return 0 and log a warning that carries its own
// name and the refused one.
TEST_F(ResourceFunctions, LoadNamesThatLeaveTheFolderAreRefused)
{
    WriteTexture("Wall", 4, 4);
    // GetTexture belongs here as well as LoadTexture, because it loads a name that isn't loaded
    // yet and so reaches the disk too.
    const char* natives[] = {"LoadTexture", "GetTexture",  "LoadModel", "GetModel",
                             "LoadFont",    "LoadSkinMeshAnimation"};
    // The first name leads out of the folder and back to the picture written above, so it must be
    // refused for its form and not because a file is absent. The last one goes down one folder and
    // up two, which ends one level above the start.
    const char* names[] = {"../Textures/Wall", "..\\Wall", "/etc/passwd", "C:Wall", "a/../../b"};
    for (const char* native : natives)
    {
        for (const char* name : names)
        {
            // The log's length before the call is where the search below starts, so only text
            // logged by this call can satisfy it.
            const size_t before = NewLog().size();
            // For the texture natives, 0 also tells a refusal from a file not found, which would
            // give the default texture's handle.
            EXPECT_EQ(IntResult(native, {&TextValue(name)}), 0) << native << " " << name;
            EXPECT_NE(NewLog().find(std::string("Warning: ") + native + "(), the name " + name, before),
                      std::string::npos)
                << native << " " << name;
        }
    }
    EXPECT_EQ(Listed(ZelScriptResourceList::Textures), 0u);
}

// Whether a script may release a material depends on the references scripts hold, not on the
// material's total count. The cases are a material shared with another holder, one held by the
// script alone, an engine material, and one the script merely looked up.
TEST_F(ResourceFunctions, ScriptsReleaseOnlyTheMaterialsTheyMade)
{
    const int32_t first = IntResult("CreateMaterial", {});
    const int32_t second = IntResult("CreateMaterial", {});
    MaterialResource* a = Object<StaticMaterial>(first, ResourceType::StaticMaterial);
    MaterialResource* b = Object<StaticMaterial>(second, ResourceType::StaticMaterial);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the name begins with the prefix.
    EXPECT_EQ(std::string(a->GetName().GetText()).rfind("ZelScriptMaterial_", 0), 0u);
    // One side is made a std::string so that the characters are compared and not two pointers.
    EXPECT_NE(a->GetName().GetText(), std::string(b->GetName().GetText()));

    Materials().CreateMaterial("Wood", "");
    // The copy's name carries its source's name between the prefix and the underscore, so "Wood"
    // gives "ZelScriptMaterialWood_" and an ending.
    const int32_t copy = IntResult("CreateMaterialCopy", {&TextValue("Wood")});
    EXPECT_EQ(std::string(Object<StaticMaterial>(copy, ResourceType::StaticMaterial)->GetName().GetText())
                  .rfind("ZelScriptMaterialWood_", 0),
              0u);

    // Held by something else as well: the script's release leaves that.
    Materials().AddReference(a);
    // The extra reference made the count 2, and the script's release brings it to 1.
    CallNative("ReleaseMaterial", {&IntValue(first)});
    EXPECT_EQ(a->GetReferenceCount(), 1);
    // The script has given back its only reference, so this call must change nothing. Taking the
    // count from 1 to 0 would destroy the material under its other holder.
    CallNative("ReleaseMaterial", {&IntValue(first)});
    EXPECT_EQ(a->GetReferenceCount(), 1) << "a second release is not the script's to give";
    EXPECT_NE(NewLog().find("Warning: ReleaseMaterial(), no script holds a reference to the material"),
              std::string::npos);
    // Nothing else holds this one, so a single release destroys it and its handle no longer finds
    // a material.
    CallNative("ReleaseMaterial", {&IntValue(second)});
    EXPECT_EQ(Object<StaticMaterial>(second, ResourceType::StaticMaterial), nullptr);
    // Its handle is free, or already another object's: the script halts.
    EXPECT_NE(HaltOf("ReleaseMaterial", {&IntValue(second)}), "");

    MaterialResource* builtIn = Materials().Get("+Default");
    // Taken before the call, so the check compares against whatever the engine already holds and
    // assumes no fixed count.
    const int32_t count = builtIn->GetReferenceCount();
    CallNative("ReleaseMaterial", {&IntValue(builtIn->GetHandle())});
    EXPECT_EQ(builtIn->GetReferenceCount(), count);
    EXPECT_NE(NewLog().find("Warning: ReleaseMaterial(), the material +Default belongs to the engine"),
              std::string::npos);
    // Looking up an existing material gives the script no reference that it could release, so
    // "Wood" has to survive the next call.
    const int32_t wood = IntResult("GetMaterial", {&TextValue("Wood")});
    CallNative("ReleaseMaterial", {&IntValue(wood)});
    EXPECT_TRUE(Materials().Exists("Wood"));
    // A live handle of another kind has a definite halt text, unlike the freed handle above, whose
    // number may have been reused.
    EXPECT_EQ(HaltOf("ReleaseMaterial", {&IntValue(billboards->Create("B", "")->GetHandle())}),
              "Resource is not of the correct type");
}

// GetMaterial creates a material for an unknown name and keeps it, whereas FindMaterial only
// searches and gives 0 when nothing matches.
TEST_F(ResourceFunctions, GetMaterialOfANewNameKeepsTheMaterialItMade)
{
    const int32_t made = IntResult("GetMaterial", {&TextValue("Fresh")});
    ASSERT_NE(Object<StaticMaterial>(made, ResourceType::StaticMaterial), nullptr);
    EXPECT_EQ(IntResult("GetMaterial", {&TextValue("Fresh")}), made);
    // The count is still 1 after two calls: the first made the material and the second added no
    // reference.
    EXPECT_EQ(Materials().Get("Fresh")->GetReferenceCount(), 1);
    EXPECT_EQ(IntResult("FindMaterial", {&TextValue("")}), Materials().GetResources().begin()->second->GetHandle());
    // A part of the name is enough: "res" occurs inside "Fresh".
    EXPECT_EQ(IntResult("FindMaterial", {&TextValue("res")}), made);
    EXPECT_EQ(IntResult("FindMaterial", {&TextValue("nothing like it")}), 0);
}

// Follows one shared copy from the first billboard that needs it, through repeated settings, to
// the release of the last billboard using it.
TEST_F(ResourceFunctions, BillboardsShareOneClampedCopyPerMaterialAndTexture)
{
    // Width and height differ so that a division by the wrong one shows in the results below.
    WriteTexture("Glow", 256, 128);
    const int32_t glow = IntResult("LoadTexture", {&TextValue("Glow")});
    const int32_t flare = IntResult("CreateBillboard", {&TextValue("Flare")});
    const int32_t spark = IntResult("CreateBillboard", {&TextValue("Spark")});
    EXPECT_EQ(IntResult("GetBillboard", {&TextValue("Flare")}), flare);
    EXPECT_EQ(IntResult("GetBillboard", {&TextValue("None")}), 0);
    EXPECT_EQ(HaltOf("CreateBillboard", {&TextValue("Flare")}), "The billboard Flare already exists");

    Billboard* billboard = Object<Billboard>(flare, ResourceType::Billboard);
    CallNative("SetBillboardProperties", {&IntValue(flare), &IntValue(glow), &TextValue(""), &FloatValue(64),
                                          &FloatValue(0), &FloatValue(64), &FloatValue(64)});
    // The four numbers are pixels, divided by the texture's size: 64/256 is 0.25 across, 0/128 is
    // 0 down, the width 64/256 is 0.25 and the height 64/128 is 0.5.
    EXPECT_FLOAT_EQ(billboard->GetU(), 0.25f);
    EXPECT_FLOAT_EQ(billboard->GetV(), 0.0f);
    EXPECT_FLOAT_EQ(billboard->GetWidth(), 0.25f);
    EXPECT_FLOAT_EQ(billboard->GetHeight(), 0.5f);
    EXPECT_FALSE(billboard->IsBlended()) << "drawn with +BillboardOneOne";
    // The billboard gives back a bare material. The name and the reference count belong to the
    // container's entry, which FindHeldMaterial looks up from it.
    auto* copy = static_cast<StaticMaterial*>(billboard->GetMaterial());
    EXPECT_EQ(std::string(Materials().FindHeldMaterial(copy)->GetName().GetText()).rfind("+BillboardOneOne_", 0), 0u);
    EXPECT_EQ(copy->GetStage(0)->addressU, 1);
    EXPECT_EQ(copy->GetStage(0)->addressW, 1);

    // Counted once the first billboard has its copy, so the calls in the loop must leave the
    // number as it is.
    const size_t materials = Materials().GetCount();
    // Repeating the same setting shows that a billboard neither gains a reference with each call
    // nor loses the copy while replacing it with itself.
    for (int i = 0; i < 3; ++i)
    {
        CallNative("SetBillboardProperties", {&IntValue(flare), &IntValue(glow), &TextValue(""), &FloatValue(0),
                                              &FloatValue(0), &FloatValue(0), &FloatValue(0)});
        CallNative("SetBillboardProperties", {&IntValue(spark), &IntValue(glow), &TextValue(""), &FloatValue(0),
                                              &FloatValue(0), &FloatValue(0), &FloatValue(0)});
    }
    EXPECT_EQ(Materials().GetCount(), materials) << "no new copy per call";
    EXPECT_EQ(billboard->GetMaterial(), copy);
    // A width and height of 0 select the whole texture, giving 1.0 and not 0/256.
    EXPECT_FLOAT_EQ(billboard->GetWidth(), 1.0f);
    EXPECT_FLOAT_EQ(billboard->GetHeight(), 1.0f);
    // Seven calls have set this material by now, yet the count is 2.
    EXPECT_EQ(Materials().FindHeldMaterial(copy)->GetReferenceCount(), 2) << "one per billboard";

    // The last billboard to go takes the copy with it.
    CallNative("ReleaseBillboard", {&IntValue(flare)});
    // The first release left one reference, for the second billboard. This one removes the last,
    // and the container shrinks by one.
    CallNative("ReleaseBillboard", {&IntValue(spark)});
    EXPECT_EQ(Materials().GetCount(), materials - 1);
    EXPECT_NE(HaltOf("ReleaseBillboard", {&IntValue(flare)}), "");

    // A billboard of the world's scene graph is not the script's.
    Billboard* scene = billboards->Create("Scene", "");
    CallNative("ReleaseBillboard", {&IntValue(scene->GetHandle())});
    EXPECT_TRUE(billboards->Exists("Scene"));
    EXPECT_NE(NewLog().find("Warning: ReleaseBillboard(), no script holds a reference to the billboard Scene"),
              std::string::npos);
}

// Each setter is read back from the light itself. For setters with three values a later component
// is checked, which would expose arguments taken in the wrong order.
TEST_F(ResourceFunctions, LightFunctionsSetTheirFieldsAndRefuseOtherEntities)
{
    auto* light = static_cast<Light*>(entities->Create("Lamp", "Light"));
    const int32_t lamp = light->GetHandle();
    // "Point" is stored as 1 and "ambient" as 3, so a name written without a capital is accepted
    // too.
    CallNative("SetLightType", {&IntValue(lamp), &TextValue("Point")});
    EXPECT_EQ(light->lightType, 1);
    CallNative("SetLightType", {&IntValue(lamp), &TextValue("ambient")});
    EXPECT_EQ(light->lightType, 3);
    CallNative("SetLightIsMain", {&IntValue(lamp), &IntValue(0)});
    EXPECT_FALSE(light->main);
    CallNative("SetLightAttenuation", {&IntValue(lamp), &FloatValue(1), &FloatValue(0.5f), &FloatValue(0.25f)});
    EXPECT_FLOAT_EQ(light->attenuation.z, 0.25f);
    // An integer argument is accepted for a float field: 300 arrives as 300.0.
    CallNative("SetLightRange", {&IntValue(lamp), &IntValue(300)});
    EXPECT_FLOAT_EQ(light->range, 300.0f);
    CallNative("SetLightAmbientColour", {&IntValue(lamp), &FloatValue(0.1f), &FloatValue(0.2f), &FloatValue(0.3f)});
    EXPECT_FLOAT_EQ(light->ambientColour.b, 0.3f);
    CallNative("SetLightDiffuseColour", {&IntValue(lamp), &FloatValue(1), &FloatValue(0.5f), &FloatValue(0)});
    EXPECT_FLOAT_EQ(light->GetDiffuseColour().g, 0.5f);

    // A live entity that isn't a light halts with the type text, while handle 0, which names
    // nothing, halts with the ID text.
    const int32_t plain = entities->Create("Plain", "Entity")->GetHandle();
    EXPECT_EQ(HaltOf("SetLightRange", {&IntValue(plain), &FloatValue(1)}), "Resource is not of the correct type");
    EXPECT_EQ(HaltOf("SetLightIsMain", {&IntValue(0), &IntValue(1)}), "Invalid resource ID");
}

// Two frames are added, so the valid indexes are 0 and 1, and the refused values 2 and -1 are the
// nearest ones outside that range.
TEST_F(ResourceFunctions, AnimatedMaterialFunctionsCheckTheKindAndTheFrame)
{
    auto* animated = static_cast<AnimatedMaterial*>(Materials().CreateMaterial("Flicker", "AnimatedMaterial"));
    ASSERT_NE(animated, nullptr);
    ASSERT_TRUE(animated->AddFrame(Materials().Get("+Default"), 0.1f));
    ASSERT_TRUE(animated->AddFrame(Materials().Get("+Texture"), 0.1f));
    const int32_t flicker = animated->GetHandle();
    CallNative("PauseAnimatedMaterial", {&IntValue(flicker)});
    EXPECT_TRUE(animated->IsPaused());
    CallNative("PlayAnimatedMaterial", {&IntValue(flicker)});
    EXPECT_FALSE(animated->IsPaused());
    CallNative("SetAnimatedMaterialFrame", {&IntValue(flicker), &IntValue(1)});
    EXPECT_EQ(animated->GetCurrentFrameIndex(), 1);
    EXPECT_EQ(HaltOf("SetAnimatedMaterialFrame", {&IntValue(flicker), &IntValue(2)}), "Invalid animation frame: 2");
    EXPECT_EQ(HaltOf("SetAnimatedMaterialFrame", {&IntValue(flicker), &IntValue(-1)}), "Invalid animation frame: -1");
    // A material that isn't animated and a handle that names nothing share one halt text here,
    // unlike in the light functions.
    const int32_t still = Materials().Get("+Default")->GetHandle();
    EXPECT_EQ(HaltOf("PauseAnimatedMaterial", {&IntValue(still)}), "Material does not exist or is not animated");
    EXPECT_EQ(HaltOf("PlayAnimatedMaterial", {&IntValue(0)}), "Material does not exist or is not animated");
}

// A video that can't be found halts the script, where a missing model or font only gives 0.
TEST_F(ResourceFunctions, VideoNativesHaltWithTheGuardsTexts)
{
    EXPECT_EQ(HaltOf("GetVideo", {&TextValue("Videos/none.avi")}), "Unable to find object");
    // The argument's kind is checked before any lookup, so a number is refused as a name and,
    // below, the text "1" isn't converted to a handle.
    EXPECT_EQ(HaltOf("GetVideo", {&IntValue(3)}), "Variable is not a string type");
    EXPECT_EQ(HaltOf("PlayVideo", {&TextValue("1")}), "Variable is not a numeric type");
    EXPECT_EQ(HaltOf("PauseVideo", {&IntValue(0)}), "Unable to find object");
    EXPECT_EQ(HaltOf("StopVideo", {&IntValue(12345)}), "Unable to find object");
}

} // namespace
} // namespace velmar
