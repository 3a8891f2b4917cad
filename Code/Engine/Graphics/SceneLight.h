// SceneLight: what the render-state manager reads of the scene's current
// light when it sets up the device light.
//
// The light entities of the world implement it; the graphics code never sees
// the entity itself. Types: 0 directional, 1 point, 2 spot, 3 other.
// Attenuation is three factors (constant, linear, quadratic). A main light
// lights only the entities that are MainLit. The render queue holds the
// lights it lists and its current light as counted references, taken with
// AddLightReference and given back with ReleaseLightReference.
#pragma once

#include "Foundation/Colour.h"
#include "Foundation/Vector3.h"

namespace velmar
{

class SceneLight
{
public:
    virtual ~SceneLight() = default;

    virtual int GetLightType() const = 0;
    // Normalised.
    virtual const Vector3& GetLightDirection() const = 0;
    virtual const Colour& GetLightDiffuse() const = 0;
    virtual const Colour& GetLightSpecular() const = 0;
    virtual const Colour& GetLightAmbient() const = 0;
    virtual void GetLightAttenuation(float& constant, float& linear, float& quadratic) const = 0;
    virtual float GetLightRange() const = 0;
    // The translation of the light's world matrix (computed when stale).
    virtual Vector3 GetLightWorldPosition() = 0;
    virtual bool IsMainLight() const = 0;
    virtual void AddLightReference() = 0;
    virtual void ReleaseLightReference() = 0;
};

} // namespace velmar
