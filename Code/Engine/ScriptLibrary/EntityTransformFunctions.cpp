// EntityTransformFunctions: the entity family's translation, rotation,
// scale, matrix and velocity natives (see EntityFunctions.h).
//
// Every 3D entity class is accepted. Setters of the translation, rotation
// and scale go through the entity's own setters, which clear the cached
// local matrix and invalidate the subtree (and re-file the entity in its
// octree); the velocity setters touch nothing else, as the entity's update
// reads them. Vectors and matrices are read and written through the one
// bounds check of FloatArrayArguments.h, so a short array halts and nothing
// is written.
#include "ScriptLibrary/EntityFunctionSupport.h"
#include "ScriptLibrary/NativeArguments.h"

#include "Foundation/Matrix4.h"
#include "Foundation/Variable.h"
#include "Foundation/Vector3.h"
#include "Script/ZelScriptProcessor.h"
#include "ScriptLibrary/FloatArrayArguments.h"
#include "World/Entity.h"

#include <cmath>
#include <cstdint>

namespace velmar
{
namespace ScriptFunctions
{
namespace
{

using namespace NativeArguments;

constexpr VariableType Float = VariableType::Float;

// Gathers three separate float parameters, first to first + 2, into one vector. The callers pass
// 1, because parameter 0 is the entity, so an "i 3*f" row is read from parameters 1, 2 and 3.
Vector3 FloatsAt(ZelScriptProcessor& processor, int32_t first)
{
    return Vector3(FloatAt(processor, first), FloatAt(processor, first + 1), FloatAt(processor, first + 2));
}

// Axis 0 is x and 1 is y; every other value yields z, so callers must keep to 0, 1 and 2.
float Component(const Vector3& v, int32_t axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// Writes the three values into the float[3] of parameter 1.
void WriteVector(ZelScriptProcessor& processor, const Vector3& v)
{
    Variable* elements[3] = {};
    // All three elements are fetched before the first one is written, so a failed check leaves the
    // script's array as it was.
    if (!GetFloatElements(processor, 1, 3, elements))
    {
        return;
    }
    // The order x, y, z fixes what a script finds at indices 0, 1 and 2, and it matches the order
    // in which ReadVector3 takes them back.
    const float values[3] = {v.x, v.y, v.z};
    WriteFloats(elements, values, 3);
}

// Used where a script replaces a rotation: each axis is turned into radians and folded into one
// turn on its own. Adding a rotation or setting an angular velocity goes through InRadians
// instead, which keeps whole turns.
Vector3 WrappedAngles(const Vector3& degrees)
{
    return Vector3(WrappedRadians(degrees.x), WrappedRadians(degrees.y), WrappedRadians(degrees.z));
}

// Entities hold angles in radians while scripts work in degrees, so the readers of rotation and
// angular velocity pass through here.
Vector3 InDegrees(const Vector3& radians)
{
    return Vector3(RadiansToDegrees(radians.x), RadiansToDegrees(radians.y), RadiansToDegrees(radians.z));
}

// Converts without folding: 450 degrees stays about 7.854 radians, where WrappedAngles would give
// about 1.571.
Vector3 InRadians(const Vector3& degrees)
{
    return Vector3(DegreesToRadians(degrees.x), DegreesToRadians(degrees.y), DegreesToRadians(degrees.z));
}

// The shared bodies of the per-axis readers.
template <Vector3 (*Read)(Entity&)>
void ReturnComponent(ZelScriptProcessor& processor, int32_t axis)
{
    if (Entity* entity = GetEntityParameter(processor, 0))
    {
        // Read takes the whole vector from the entity and Component then picks one axis, so a
        // per-axis native shares its unit conversion with the native that returns all three
        // values.
        ReturnFloat(processor, Component(Read(*entity), axis));
    }
}

// The array counterpart of ReturnComponent: Read chooses the quantity and WriteVector stores it in
// parameter 1. The entity is looked up first, so without one the array is neither checked nor
// written.
template <Vector3 (*Read)(Entity&)>
void WriteAll(ZelScriptProcessor& processor)
{
    if (Entity* entity = GetEntityParameter(processor, 0))
    {
        WriteVector(processor, Read(*entity));
    }
}

// This and the four readers below share the signature that the Read template parameter demands. A
// new quantity needs one such function to serve both WriteAll and ReturnComponent.
Vector3 TranslationOf(Entity& entity)
{
    return entity.GetTranslation();
}

// A rotation held as 4.712 radians reads as about 270 degrees. Nothing is folded on reading, so a
// held angle beyond one turn is returned as such.
Vector3 EulerDegreesOf(Entity& entity)
{
    return InDegrees(entity.GetEulerRotation());
}

Vector3 ScaleOf(Entity& entity)
{
    return entity.GetScale();
}

// Velocity is a plain field of the entity and carries no unit conversion, unlike the angular
// velocity below.
Vector3 VelocityOf(Entity& entity)
{
    return entity.velocity;
}

// The inverse of the conversion in SetEntityAngularVelocity, so a script reads back the degrees it
// set, up to float rounding.
Vector3 AngularDegreesOf(Entity& entity)
{
    return InDegrees(entity.angularVelocity);
}

// Writes the 16 elements of the matrix into the float[16] of parameter 1.
void WriteMatrix(ZelScriptProcessor& processor, const Matrix4& matrix)
{
    Variable* elements[16] = {};
    if (GetFloatElements(processor, 1, 16, elements))
    {
        // Element i of the script's array receives matrix.m[i] in storage order, with no
        // transposition. SetEntityLocalTransform reads in the same order, so a matrix obtained
        // here can be handed straight back.
        WriteFloats(elements, matrix.m, 16);
    }
}

} // namespace

// Folds an angle into a single turn starting at 0 by taking away its whole turns. 450 degrees is
// 7.854 radians or 1.25 turns, so one turn goes and 1.571 remains. A tiny negative angle can round
// up to TwoPi itself, and an infinite or NaN input gives NaN.
float WrappedRadians(float degrees)
{
    const float radians = degrees * DegreesToRadiansFactor;
    const float turns = radians / TwoPi;
    // Rounding down rather than towards zero is what makes negative angles come out positive: -90
    // degrees is -0.25 turns, the floor is -1, and subtracting -1 turn gives 4.712 radians, which
    // is 270 degrees.
    const float whole = std::floor(turns);
    const float wrapped = radians - whole * TwoPi;
    return wrapped;
}

namespace
{

// ---- translation ------------------------------------------------------------------

void SetEntityTranslation(ZelScriptProcessor& processor)
{
    if (Entity* entity = GetEntityParameter(processor, 0))
    {
        // The three floats are read only once the entity is known, and all of them reach the
        // entity in a single setter call, so its caches are invalidated once.
        entity->SetTranslation(FloatsAt(processor, 1));
    }
}

void SetEntityTranslationVector(ZelScriptProcessor& processor)
{
    Entity* entity = GetEntityParameter(processor, 0);
    Vector3 translation;
    // The order matters: the array is checked only when there is an entity. ReadVector3 leaves
    // zeros in translation when it fails, so dropping its result from the condition would move the
    // entity to the origin.
    if (entity != nullptr && ReadVector3(processor, 1, translation))
    {
        entity->SetTranslation(translation);
    }
}

void GetEntityTranslation(ZelScriptProcessor& processor)
{
    WriteAll<&TranslationOf>(processor);
}

void GetEntityXTranslation(ZelScriptProcessor& processor)
{
    ReturnComponent<&TranslationOf>(processor, 0);
}

void GetEntityYTranslation(ZelScriptProcessor& processor)
{
    ReturnComponent<&TranslationOf>(processor, 1);
}

void GetEntityZTranslation(ZelScriptProcessor& processor)
{
    ReturnComponent<&TranslationOf>(processor, 2);
}

void AddEntityTranslation(ZelScriptProcessor& processor)
{
    if (Entity* entity = GetEntityParameter(processor, 0))
    {
        // The sum goes back through SetTranslation instead of changing a field in place, so the
        // cached matrices follow. An entity at (1, 2, 3) given (0, 5, 0) ends at (1, 7, 3).
        entity->SetTranslation(entity->GetTranslation() + FloatsAt(processor, 1));
    }
}

// ---- rotation -----------------------------------------------------------------------

void SetEntityEulerRotation(ZelScriptProcessor& processor)
{
    if (Entity* entity = GetEntityParameter(processor, 0))
    {
        // Setting folds each angle, so a script that sets -90 hands the entity 270 degrees in
        // radians.
        entity->SetEulerRotation(WrappedAngles(FloatsAt(processor, 1)));
    }
}

void SetEntityEulerRotationVector(ZelScriptProcessor& processor)
{
    Entity* entity = GetEntityParameter(processor, 0);
    Vector3 degrees;
    // After a failed read degrees holds zeros, and this condition keeps them from resetting the
    // entity's rotation.
    if (entity != nullptr && ReadVector3(processor, 1, degrees))
    {
        entity->SetEulerRotation(WrappedAngles(degrees));
    }
}

void GetEntityEulerRotation(ZelScriptProcessor& processor)
{
    // EulerDegreesOf supplies degrees here and in the three per-axis readers below, so all four
    // agree on the unit.
    WriteAll<&EulerDegreesOf>(processor);
}

void GetEntityXEulerRotation(ZelScriptProcessor& processor)
{
    ReturnComponent<&EulerDegreesOf>(processor, 0);
}

void GetEntityYEulerRotation(ZelScriptProcessor& processor)
{
    ReturnComponent<&EulerDegreesOf>(processor, 1);
}

void GetEntityZEulerRotation(ZelScriptProcessor& processor)
{
    ReturnComponent<&EulerDegreesOf>(processor, 2);
}

// Adding does not wrap: a script that turns an entity step by step sees
// its angle grow past 360.
void AddEntityEulerRotation(ZelScriptProcessor& processor)
{
    if (Entity* entity = GetEntityParameter(processor, 0))
    {
        // GetEulerRotation returns radians, so the script's degrees must be converted before the
        // sum. Each axis is added separately; the two rotations are not composed as matrices would
        // be.
        entity->SetEulerRotation(entity->GetEulerRotation() + InRadians(FloatsAt(processor, 1)));
    }
}

// ---- scale -----------------------------------------------------------------------------

void SetEntityScale(ZelScriptProcessor& processor)
{
    if (Entity* entity = GetEntityParameter(processor, 0))
    {
        // The three factors replace the old scale rather than multiply it, and they are passed on
        // without a range check here.
        entity->SetScale(FloatsAt(processor, 1));
    }
}

void GetEntityScale(ZelScriptProcessor& processor)
{
    WriteAll<&ScaleOf>(processor);
}

void GetEntityXScale(ZelScriptProcessor& processor)
{
    ReturnComponent<&ScaleOf>(processor, 0);
}

void GetEntityYScale(ZelScriptProcessor& processor)
{
    ReturnComponent<&ScaleOf>(processor, 1);
}

void GetEntityZScale(ZelScriptProcessor& processor)
{
    ReturnComponent<&ScaleOf>(processor, 2);
}

// ---- matrices ---------------------------------------------------------------------------

void SetEntityLocalTransform(ZelScriptProcessor& processor)
{
    Entity* entity = GetEntityParameter(processor, 0);
    Matrix4 local;
    // All 16 elements must be readable before the entity is touched. A failed read fills local
    // with zeros, and applying that matrix would wipe out the entity's whole transform.
    if (entity != nullptr && ReadFloats(processor, 1, 16, local.m))
    {
        entity->SetLocalTransform(local);
    }
}

// The two matrix readers are registered with a float result but write
// none: the matrix goes into the argument.
void GetEntityLocalTransform(ZelScriptProcessor& processor)
{
    if (Entity* entity = GetEntityParameter(processor, 0))
    {
        WriteMatrix(processor, entity->GetLocalMatrix());
    }
}

// Takes the same path as GetEntityLocalTransform but with the world matrix. The table has no
// setter to match it: SetEntityLocalTransform takes a local matrix.
void GetEntityWorldTransform(ZelScriptProcessor& processor)
{
    if (Entity* entity = GetEntityParameter(processor, 0))
    {
        WriteMatrix(processor, entity->GetWorldMatrix());
    }
}

// ---- velocity and angular velocity ----------------------------------------------------------

void SetEntityVelocity(ZelScriptProcessor& processor)
{
    if (Entity* entity = GetEntityParameter(processor, 0))
    {
        // Replaces the whole velocity, so a script that wants to change one axis must pass the
        // current values of the other two.
        entity->velocity = FloatsAt(processor, 1);
    }
}

void GetEntityVelocity(ZelScriptProcessor& processor)
{
    WriteAll<&VelocityOf>(processor);
}

void GetEntityXVelocity(ZelScriptProcessor& processor)
{
    ReturnComponent<&VelocityOf>(processor, 0);
}

void GetEntityYVelocity(ZelScriptProcessor& processor)
{
    ReturnComponent<&VelocityOf>(processor, 1);
}

void GetEntityZVelocity(ZelScriptProcessor& processor)
{
    ReturnComponent<&VelocityOf>(processor, 2);
}

void SetEntityAngularVelocity(ZelScriptProcessor& processor)
{
    if (Entity* entity = GetEntityParameter(processor, 0))
    {
        // Converted but not folded, because this is a rate and not a direction: 720 must stay two
        // full turns, while WrappedAngles would reduce it to about 0.
        entity->angularVelocity = InRadians(FloatsAt(processor, 1));
    }
}

void GetEntityAngularVelocity(ZelScriptProcessor& processor)
{
    WriteAll<&AngularDegreesOf>(processor);
}

void GetEntityXAngularVelocity(ZelScriptProcessor& processor)
{
    ReturnComponent<&AngularDegreesOf>(processor, 0);
}

void GetEntityYAngularVelocity(ZelScriptProcessor& processor)
{
    ReturnComponent<&AngularDegreesOf>(processor, 1);
}

void GetEntityZAngularVelocity(ZelScriptProcessor& processor)
{
    ReturnComponent<&AngularDegreesOf>(processor, 2);
}

// Marks the rows of natives that return no value; those that write an array deliver their result
// through parameter 1 instead.
constexpr VariableType None = VariableType::Undefined;

// clang-format off
constexpr ZelScriptNativeDeclaration EntityTransformTable[] = {
    {"SetEntityTranslation",                &SetEntityTranslation,                None,   "i 3*f"},
    {"SetEntityTranslationVector",          &SetEntityTranslationVector,          None,   "i f[3]"},
    {"GetEntityTranslation",                &GetEntityTranslation,                None,   "i f[3]"},
    {"GetEntityXTranslation",               &GetEntityXTranslation,               Float,  "i"},
    {"GetEntityYTranslation",               &GetEntityYTranslation,               Float,  "i"},
    {"GetEntityZTranslation",               &GetEntityZTranslation,               Float,  "i"},
    {"AddEntityTranslation",                &AddEntityTranslation,                None,   "i 3*f"},
    {"SetEntityEulerRotation",              &SetEntityEulerRotation,              None,   "i 3*f"},
    {"SetEntityEulerRotationVector",        &SetEntityEulerRotationVector,        None,   "i f[3]"},
    {"GetEntityEulerRotation",              &GetEntityEulerRotation,              None,   "i f[3]"},
    {"GetEntityXEulerRotation",             &GetEntityXEulerRotation,             Float,  "i"},
    {"GetEntityYEulerRotation",             &GetEntityYEulerRotation,             Float,  "i"},
    {"GetEntityZEulerRotation",             &GetEntityZEulerRotation,             Float,  "i"},
    {"AddEntityEulerRotation",              &AddEntityEulerRotation,              None,   "i 3*f"},
    {"SetEntityScale",                      &SetEntityScale,                      None,   "i 3*f"},
    {"GetEntityScale",                      &GetEntityScale,                      None,   "i f[3]"},
    {"GetEntityXScale",                     &GetEntityXScale,                     Float,  "i"},
    {"GetEntityYScale",                     &GetEntityYScale,                     Float,  "i"},
    {"GetEntityZScale",                     &GetEntityZScale,                     Float,  "i"},
    {"SetEntityLocalTransform",             &SetEntityLocalTransform,             None,   "i f[16]"},
    {"GetEntityLocalTransform",             &GetEntityLocalTransform,             Float,  "i f[16]"},
    {"GetEntityWorldTransform",             &GetEntityWorldTransform,             Float,  "i f[16]"},
    {"SetEntityVelocity",                   &SetEntityVelocity,                   None,   "i 3*f"},
    {"GetEntityVelocity",                   &GetEntityVelocity,                   None,   "i f[3]"},
    {"GetEntityXVelocity",                  &GetEntityXVelocity,                  Float,  "i"},
    {"GetEntityYVelocity",                  &GetEntityYVelocity,                  Float,  "i"},
    {"GetEntityZVelocity",                  &GetEntityZVelocity,                  Float,  "i"},
    {"SetEntityAngularVelocity",            &SetEntityAngularVelocity,            None,   "i 3*f"},
    {"GetEntityAngularVelocity",            &GetEntityAngularVelocity,            None,   "i f[3]"},
    {"GetEntityXAngularVelocity",           &GetEntityXAngularVelocity,           Float,  "i"},
    {"GetEntityYAngularVelocity",           &GetEntityYAngularVelocity,           Float,  "i"},
    {"GetEntityZAngularVelocity",           &GetEntityZAngularVelocity,           Float,  "i"},
};
// clang-format on

} // namespace

// The span refers to the constexpr table itself, which has static storage, so it copies nothing
// and stays valid for the whole run.
std::span<const ZelScriptNativeDeclaration> GetEntityTransformRows()
{
    return EntityTransformTable;
}

} // namespace ScriptFunctions
} // namespace velmar
