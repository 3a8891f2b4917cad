// Light: the scene light entity (see Light.h).
#include "World/Light.h"

#include "World/NodeKinds.h"

namespace velmar
{

// Sets up an entity that the renderer reads through SceneLight: the constructor makes it static,
// non-spatial and of zero extent, and the setters bring direction and colours into the stored form
// that the getters return unchanged.
Light::Light()
{
    AddKindBits(EntityKind::Light);
    SetFlag(FlagSpatial, false);
    isStatic = true;
    AABB zero;
    zero.FromCorners(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
    SetLocalAABB(zero);
}

Light::~Light() = default;

int32_t Light::GetTypeFromName(const String& name)
{
    if (name.CompareNoCase("directional") == 0)
    {
        return Directional;
    }
    if (name.CompareNoCase("point") == 0)
    {
        return Point;
    }
    if (name.CompareNoCase("spot") == 0)
    {
        return Spot;
    }
    return Unknown;
}

void Light::SetDirection(const Vector3& value)
{
    direction = value;
    // Normalised here because GetLightDirection hands the stored vector straight on.
    direction.Normalise();
}

void Light::SetDiffuseColour(const Vector3& rgb)
{
    diffuse = Colour(rgb.x, rgb.y, rgb.z, 0.0f);
}

void Light::SetSpecularColour(const Vector3& rgb)
{
    specular = Colour(rgb.x, rgb.y, rgb.z, 0.0f);
}

void Light::GetLightAttenuation(float& constant, float& linear, float& quadratic) const
{
    // The vector's x, y and z are the three factors in this order.
    constant = attenuation.x;
    linear = attenuation.y;
    quadratic = attenuation.z;
}

} // namespace velmar
