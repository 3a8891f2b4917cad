// EntityFunctionSupport: what the three source files of the entity family
// share: reading handles by parameter position, the angle conversions, and
// the row tables of the transform and the model, camera and billboard files.
//
// Lookups by parameter k (0 first) of the running native. The Get forms
// halt when the handle names no object of the kind ("Invalid resource ID"
// for 0, a handle past the registry or a given-back one; "Resource is not
// of the correct type" for another kind) and return null; the handler then
// returns at once. An entity that must be of a class is tested by its kind
// bits (NodeKinds.h), and one of another class halts like a handle of the
// wrong kind. The Find forms never halt: they serve the rows whose second
// handle may name nothing, and the existence tests.
//
//     Camera* camera = GetEntityOfKind<Camera>(processor, 0, EntityKind::Camera);
//     if (camera == nullptr)
//         return;                       // halted
#pragma once

#include "Foundation/ResourceManager.h"
#include "Foundation/ResourceType.h"
#include "Script/ZelScriptNativeDeclaration.h"

#include <cstdint>
#include <span>

namespace velmar
{

class Entity;
class ZelScriptProcessor;

namespace ScriptFunctions
{

// The object of kind type named by parameter k, or null after the halt.
ResourceManagerType* GetHandleParameter(ZelScriptProcessor& processor, int32_t k, ResourceType type);
// The same without halting: null for anything that is not such an object.
ResourceManagerType* FindHandleParameter(ZelScriptProcessor& processor, int32_t k, ResourceType type);

template <class T>
T* GetObjectParameter(ZelScriptProcessor& processor, int32_t k, ResourceType type)
{
    return static_cast<T*>(GetHandleParameter(processor, k, type));
}

template <class T>
T* FindObjectParameter(ZelScriptProcessor& processor, int32_t k, ResourceType type)
{
    return static_cast<T*>(FindHandleParameter(processor, k, type));
}

// A 3D entity of any class, or null after the halt.
Entity* GetEntityParameter(ZelScriptProcessor& processor, int32_t k);
Entity* FindEntityParameter(ZelScriptProcessor& processor, int32_t k);
// An entity whose kind bits include any of kindBits (a class or one derived
// from it, or any of several classes), or null after the halt.
Entity* GetEntityParameterOfKind(ZelScriptProcessor& processor, int32_t k, uint32_t kindBits);

template <class T>
T* GetEntityOfKind(ZelScriptProcessor& processor, int32_t k, uint32_t kindBits)
{
    return static_cast<T*>(GetEntityParameterOfKind(processor, k, kindBits));
}

// Halts with the registry's text for the code.
void HaltOnHandle(ZelScriptProcessor& processor, ResourceManagerException::type code);

// The object's handle for a script; 0 for none.
int32_t HandleOf(const ResourceManagerType* object);

// Scripts give angles in degrees; entities keep radians. The factors are
// single-precision pi / 180 and 180 / pi, and every step stays in single
// precision, so a script reads back what the original arithmetic gives.
constexpr float DegreesToRadiansFactor = 0.017453292f;
constexpr float RadiansToDegreesFactor = 57.29578f;
constexpr float TwoPi = 6.2831855f;

inline float DegreesToRadians(float degrees)
{
    return degrees * DegreesToRadiansFactor;
}

inline float RadiansToDegrees(float radians)
{
    return radians * RadiansToDegreesFactor;
}

// degrees in radians, wrapped into [0, 2 pi): r - floor(r / 2 pi) x 2 pi.
float WrappedRadians(float degrees);

// The rows of the transform file, of the model, camera and billboard file
// and of the characters' file, each in the family's order;
// GetEntityFunctions merges them with the rows of EntityFunctions.cpp into
// the family's one order.
std::span<const ZelScriptNativeDeclaration> GetEntityTransformRows();
std::span<const ZelScriptNativeDeclaration> GetEntityModelRows();
std::span<const ZelScriptNativeDeclaration> GetEntityCharacterRows();

} // namespace ScriptFunctions
} // namespace velmar
