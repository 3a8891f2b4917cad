// Tests of the light entity: type names, the direction and colour setters,
// what the constructor makes of it, and what the render-state manager reads
// through it (the world position under a moving parent, the attenuation).
#include "World/Light.h"

#include "Foundation/MathTestUtil.h"
#include "World/NodeKinds.h"

#include <gtest/gtest.h>

namespace velmar
{
namespace
{

TEST(LightTest, TypeNamesAreReadWithoutRegardToCase)
{
    const struct
    {
        const char* name;
        int32_t type;
    } cases[] = {
        {"directional", 0}, {"Directional", 0}, {"Point", 1}, {"POINT", 1}, {"spot", 2},
        {"area", 3},        {"", 3},            {"points", 3},
    };
    for (const auto& row : cases)
    {
        EXPECT_EQ(Light::GetTypeFromName(String(row.name)), row.type) << row.name;
    }
}

TEST(LightTest, ANewLightIsAStaticDirectionalMainLightOutsideTheOctree)
{
    Light light;
    EXPECT_TRUE(light.IsKind(EntityKind::Light));
    EXPECT_TRUE(light.IsFamily(NodeFamily::Entity));
    EXPECT_FALSE(light.HasFlag(Entity::FlagSpatial));
    EXPECT_TRUE(light.isStatic);
    EXPECT_TRUE(light.IsMainLight());
    EXPECT_EQ(light.GetLightType(), Light::Directional);
    EXPECT_TRUE(test::Near(light.GetLightDirection(), Vector3(0, 0, 1)));
    const AABB& box = light.GetLocalAABB();
    EXPECT_TRUE(test::Near(box.min, Vector3(0, 0, 0)));
    EXPECT_TRUE(test::Near(box.max, Vector3(0, 0, 0)));
    EXPECT_FLOAT_EQ(light.GetLightDiffuse().a, 0.0f);
    EXPECT_FLOAT_EQ(light.GetLightRange(), 0.0f);
}

TEST(LightTest, TheSettersNormaliseTheDirectionAndStoreColoursWithAlphaZero)
{
    Light light;
    light.SetDirection(Vector3(0, -3, 4));
    EXPECT_TRUE(test::Near(light.GetLightDirection(), Vector3(0, -0.6f, 0.8f)));
    light.SetDirection(Vector3(0, 0, 0));
    EXPECT_TRUE(test::Near(light.GetLightDirection(), Vector3(1e12f, 1e12f, 1e12f)));

    light.SetDiffuseColour(Vector3(1.0f, 0.5f, 0.25f));
    light.SetSpecularColour(Vector3(0.1f, 0.2f, 0.3f));
    const Colour& diffuse = light.GetLightDiffuse();
    const Colour& specular = light.GetLightSpecular();
    EXPECT_FLOAT_EQ(diffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(diffuse.g, 0.5f);
    EXPECT_FLOAT_EQ(diffuse.b, 0.25f);
    EXPECT_FLOAT_EQ(diffuse.a, 0.0f);
    EXPECT_FLOAT_EQ(specular.b, 0.3f);
    EXPECT_FLOAT_EQ(specular.a, 0.0f);

    light.attenuation = Vector3(1.0f, 0.5f, 0.25f);
    float constant = 0, linear = 0, quadratic = 0;
    light.GetLightAttenuation(constant, linear, quadratic);
    EXPECT_FLOAT_EQ(constant, 1.0f);
    EXPECT_FLOAT_EQ(linear, 0.5f);
    EXPECT_FLOAT_EQ(quadratic, 0.25f);
}

TEST(LightTest, APointLightShinesFromItsWorldPositionAndItsUpdateNeverMovesIt)
{
    // Without an owner a node deletes itself when its last reference goes:
    // the lantern's reference keeps the flame.
    auto* lantern = new Entity();
    auto* flame = new Light();
    lantern->AddChild(flame);
    flame->Release();
    flame->SetTranslation(0.0f, 1.0f, 0.0f);
    flame->velocity = Vector3(5.0f, 0.0f, 0.0f);
    lantern->SetTranslation(3.0f, 0.0f, -2.0f);
    EXPECT_TRUE(test::Near(flame->GetLightWorldPosition(), Vector3(3.0f, 1.0f, -2.0f)));
    lantern->Update(1.0f);
    EXPECT_TRUE(test::Near(flame->GetTranslation(), Vector3(0.0f, 1.0f, 0.0f)));

    // The queue's references are the entity's own count.
    flame->AddLightReference();
    EXPECT_EQ(flame->GetReferenceCount(), 2);
    flame->ReleaseLightReference();
    EXPECT_EQ(flame->GetReferenceCount(), 1);
    lantern->Release();
}

} // namespace
} // namespace velmar
