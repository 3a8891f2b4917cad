// Light: an entity that is one light of the scene: its kind (0 directional,
// 1 point, 2 spot), colours, direction, attenuation and range, and whether it
// is a main light.
//
// A light lights what the visibility walk hands it: its siblings and
// everything below them, never its own parent; a main light only the
// entities that are MainLit. The render queue draws each lit entity once
// more per light in an additive pass, with this light current, and the
// render-state manager turns it into the device light through SceneLight:
// the colours with alpha 1 and the ambient colour for every kind, the
// direction for a directional light, the world position, attenuation and
// range for a point light, no geometry for a spot light.
//
// A light is static and not spatial (never in the octree, never part of a
// parent's subtree box), and its local box is the zero box at the origin. Its
// update is an Entity's: children and script, no movement. The queue's
// counted references are the entity's own count.
//
// The setters keep the direction normalised (a zero vector becomes
// (1e12, 1e12, 1e12)) and store the colours with alpha 0; the other fields
// are plain, written by the scene-graph loader and the script functions.
#pragma once

#include "Foundation/Colour.h"
#include "Foundation/String.h"
#include "Foundation/Vector3.h"
#include "Graphics/SceneLight.h"
#include "World/Entity.h"

#include <cstdint>

namespace velmar
{

class Light : public Entity, public SceneLight
{
public:
    static constexpr int32_t Directional = 0;
    static constexpr int32_t Point = 1;
    static constexpr int32_t Spot = 2;
    // What GetTypeFromName gives for a name it does not know.
    static constexpr int32_t Unknown = 3;

    Light();
    ~Light() override;

    // "directional" 0, "point" 1, "spot" 2, without regard to case; 3 else.
    static int32_t GetTypeFromName(const String& name);

    void SetDirection(const Vector3& value);
    const Vector3& GetDirection() const { return direction; }
    // (r, g, b, 0).
    void SetDiffuseColour(const Vector3& rgb);
    void SetSpecularColour(const Vector3& rgb);
    const Colour& GetDiffuseColour() const { return diffuse; }
    const Colour& GetSpecularColour() const { return specular; }

    // SceneLight.
    int GetLightType() const override { return lightType; }
    const Vector3& GetLightDirection() const override { return direction; }
    const Colour& GetLightDiffuse() const override { return diffuse; }
    const Colour& GetLightSpecular() const override { return specular; }
    const Colour& GetLightAmbient() const override { return ambientColour; }
    void GetLightAttenuation(float& constant, float& linear, float& quadratic) const override;
    float GetLightRange() const override { return range; }
    Vector3 GetLightWorldPosition() override { return GetWorldPosition(); }
    bool IsMainLight() const override { return main; }
    void AddLightReference() override { AddRef(); }
    void ReleaseLightReference() override { Release(); }

    // Plain fields. The ambient colour's alpha is not used.
    int32_t lightType = Directional;
    bool main = true;
    // Constant, linear and quadratic.
    Vector3 attenuation;
    Colour ambientColour;
    float range = 0.0f;

private:
    Vector3 direction = Vector3(0.0f, 0.0f, 1.0f);
    Colour diffuse;
    Colour specular;
};

} // namespace velmar
