// Entity2DFunctions: the entity-2D family's lifetime, lookup, tree,
// activity, script, size, position, rotation, velocity, scale and transform
// natives, the lookups the family shares, and the family's registration
// table (see Entity2DFunctions.h).
#include "ScriptLibrary/Entity2DFunctions.h"
#include "ScriptLibrary/NativeArguments.h"

#include "Foundation/Matrix3.h"
#include "Foundation/ResourceManagerException.h"
#include "Foundation/ResourceType.h"
#include "Foundation/Variable.h"
#include "Foundation/Vector2.h"
#include "Script/ZelScriptFunction.h"
#include "Script/ZelScriptFunctionContainer.h"
#include "Script/ZelScriptProcessor.h"
#include "ScriptLibrary/Entity2DFunctionSupport.h"
#include "ScriptLibrary/EntityFunctionSupport.h"
#include "ScriptLibrary/FamilyRows.h"
#include "ScriptLibrary/FloatArrayArguments.h"
#include "ScriptLibrary/StateEntityNatives.h"
#include "World/Interface/Entity2D.h"
#include "World/Interface/Entity2DContainer.h"

#include <cstdint>
#include <vector>

namespace velmar
{
namespace ScriptFunctions
{

using namespace NativeArguments;

// ---- shared lookups and readers --------------------------------------------------

Entity2D* GetEntity2DParameter(ZelScriptProcessor& processor, int32_t k)
{
    // This accepts a 2D entity of whatever class, because all of them share one resource type.
    // Handlers that need a certain class go through GetEntity2DParameterOfKind, which adds the
    // test on the kind bits.
    return GetObjectParameter<Entity2D>(processor, k, ResourceType::Entity2D);
}

Entity2D* FindEntity2DParameter(ZelScriptProcessor& processor, int32_t k)
{
    // Same resource type as the halting form, but the caller must treat null as an ordinary
    // answer.
    return FindObjectParameter<Entity2D>(processor, k, ResourceType::Entity2D);
}

Entity2D* GetEntity2DParameterOfKind(ZelScriptProcessor& processor, int32_t k, uint32_t kindBits)
{
    Entity2D* entity = GetEntity2DParameter(processor, k);
    // A null entity skips the kind test and is returned as it is: the lookup has halted already,
    // and a second halt here would put a different error in its place.
    if (entity != nullptr && !entity->IsKind(kindBits))
    {
        // Null must follow the halt, because GetEntity2DOfKind casts whatever it gets without a
        // test of its own. Returning the entity here would give a handler a pointer of the wrong
        // class.
        HaltOnHandle(processor, ResourceManagerException::IncorrectType);
        return nullptr;
    }
    return entity;
}

bool IsEngineName(const String& name)
{
    // An empty name is tested first and becomes a character that matches neither prefix, so it is
    // not an engine name. Only the first character counts: "_Inventory" is an engine name,
    // "My_Inventory" is not.
    const char first = name.IsEmpty() ? '\0' : name.GetText()[0];
    return first == '_' || first == '+';
}

namespace
{

constexpr VariableType Int = VariableType::Int;
constexpr VariableType Float = VariableType::Float;
constexpr VariableType Text = VariableType::String;
constexpr VariableType None = VariableType::Undefined;

// Writes (x, y) into the float[2] of parameter 1.
void WritePair(ZelScriptProcessor& processor, float x, float y)
{
    // Receives pointers to the two elements of the caller's array, so the writes below reach the
    // script's own variables.
    Variable* elements[2] = {};
    // If the elements cannot be had, neither value is written, so the script never sees a pair
    // with only one half updated.
    if (GetFloatElements(processor, 1, 2, elements))
    {
        const float values[2] = {x, y};
        WriteFloats(elements, values, 2);
    }
}

// Writes the matrix row by row into the float[9] of parameter 1, each
// element keeping its own kind.
void WriteTransform(ZelScriptProcessor& processor, const Matrix3& matrix)
{
    Variable* elements[9] = {};
    // As in WritePair, the elements are gathered before the first write, so the array receives the
    // nine values or none.
    if (!GetFloatElements(processor, 1, 9, elements))
    {
        return;
    }
    for (int32_t i = 0; i < 9; ++i)
    {
        // The flat index counts along the rows, three to a row: element 5 is the third value of
        // the second row. A script that reads the array back must use the same order.
        elements[i]->SetFloat(elements[i]->GetKind(), matrix.m[i]);
    }
}

// ---- lifetime and lookup ----------------------------------------------------------

void CreateEntity2D(ZelScriptProcessor& processor)
{
    const String name = TextAt(processor, 0);
    const String typeName = TextAt(processor, 1);
    // The container type picks where the entity is made, and the texts fit the shared helper's
    // messages to this family. A null return leaves the native without a result.
    if (Entity2D* entity = CreateFamilyEntity<Entity2DContainer>(processor, "CreateEntity2D", "2D entity",
                                                                  "a 2D entity", name, typeName))
    {
        ReturnInt(processor, entity->GetHandle());
    }
}

void ReleaseEntity2D(ZelScriptProcessor& processor)
{
    // Resolved before the container is looked at, so a bad handle halts in either case; a good
    // handle without a container does nothing.
    Entity2D* entity = GetEntity2DParameter(processor, 0);
    Entity2DContainer* entities = Entity2DContainer::GetInstance();
    if (entity != nullptr && entities != nullptr)
    {
        // The last argument keeps entities with an engine name from losing a reference to a
        // script. ReleaseSprite2D passes the same test, widened by the default sprite.
        ReleaseScriptEntity("ReleaseEntity2D", *entities, *entity, IsEngineName(entity->GetName()));
    }
}

void GetEntity2D(ZelScriptProcessor& processor)
{
    const Entity2DContainer* entities = Entity2DContainer::GetInstance();
    // An unknown name goes through HandleOf as null and does not halt, unlike GetEntity2DName and
    // the others that take a handle.
    ReturnInt(processor,
                      HandleOf(entities != nullptr ? entities->Get(TextAt(processor, 0)) : nullptr));
}

void GetEntity2DName(ZelScriptProcessor& processor)
{
    if (Entity2D* entity = GetEntity2DParameter(processor, 0))
    {
        ReturnText(processor, entity->GetName());
    }
}

// ---- the tree -----------------------------------------------------------------------

void AddChildEntity2D(ZelScriptProcessor& processor)
{
    // The tree logic is shared, and the family's lookup goes in as a template argument. The flag
    // is the only difference from the ToFront native below, so a change to the logic belongs in
    // the shared helper.
    AddChildNative<&GetEntity2DParameter>(processor, "AddChildEntity2D", false);
}

void AddChildEntity2DToFront(ZelScriptProcessor& processor)
{
    AddChildNative<&GetEntity2DParameter>(processor, "AddChildEntity2DToFront", true);
}

void RemoveChildEntity2D(ZelScriptProcessor& processor)
{
    // Takes two lookups because the two handles are treated differently: the parent must exist or
    // the native halts, while the child's handle may name nothing.
    RemoveChildNative<&GetEntity2DParameter, &FindEntity2DParameter>(processor);
}

void RemoveAllChildEntities2D(ZelScriptProcessor& processor)
{
    RemoveAllChildrenNative<&GetEntity2DParameter>(processor);
}

// ---- activity and script ----------------------------------------------------------

void SetEntity2DActive(ZelScriptProcessor& processor)
{
    // Only the lookup is particular to 2D entities here, as in the getter below; the behaviour
    // comes from the shared native.
    SetActiveNative<&GetEntity2DParameter>(processor);
}

void GetEntity2DActive(ZelScriptProcessor& processor)
{
    GetActiveNative<&GetEntity2DParameter>(processor);
}

void SetEntity2DFunction(ZelScriptProcessor& processor)
{
    // The native's own name is passed along because the shared helper cannot know which row called
    // it.
    SetFunctionNative<&GetEntity2DParameter>(processor, "SetEntity2DFunction");
}

// ---- size ----------------------------------------------------------------------------

void SetEntity2DSize(ZelScriptProcessor& processor)
{
    if (Entity2D* entity = GetEntity2DParameter(processor, 0))
    {
        entity->SetSize(FloatAt(processor, 1), FloatAt(processor, 2));
    }
}

void GetEntity2DSize(ZelScriptProcessor& processor)
{
    if (Entity2D* entity = GetEntity2DParameter(processor, 0))
    {
        // Width goes into element 0 and height into element 1, the same order in which
        // SetEntity2DSize takes them.
        WritePair(processor, entity->GetWidth(), entity->GetHeight());
    }
}

// The float getters of one setting: read (entity) as the result.
template <class Read>
void ReturnSetting(ZelScriptProcessor& processor, Read read)
{
    // The one lookup for the float getters below, the counterpart of ReturnIntSetting in the
    // appearance file. The reader runs only on an entity that was found.
    if (Entity2D* entity = GetEntity2DParameter(processor, 0))
    {
        ReturnFloat(processor, read(*entity));
    }
}

void GetEntity2DWidth(ZelScriptProcessor& processor)
{
    ReturnSetting(processor, [](const Entity2D& entity) { return entity.GetWidth(); });
}

void GetEntity2DHeight(ZelScriptProcessor& processor)
{
    ReturnSetting(processor, [](const Entity2D& entity) { return entity.GetHeight(); });
}

void GetEntity2DXTranslation(ZelScriptProcessor& processor)
{
    ReturnSetting(processor, [](const Entity2D& entity) { return entity.GetTranslation().x; });
}

void GetEntity2DYTranslation(ZelScriptProcessor& processor)
{
    ReturnSetting(processor, [](const Entity2D& entity) { return entity.GetTranslation().y; });
}

void GetEntity2DRotation(ZelScriptProcessor& processor)
{
    // Entities hold angles in radians while scripts work in degrees, so the conversion happens at
    // this border: a stored pi comes back as 180.
    ReturnSetting(processor, [](const Entity2D& entity) { return RadiansToDegrees(entity.GetRotation()); });
}

void GetEntity2DXVelocity(ZelScriptProcessor& processor)
{
    // Velocity is a plain member of the entity and is read directly, whereas translation and scale
    // go through getters.
    ReturnSetting(processor, [](const Entity2D& entity) { return entity.velocity.x; });
}

void GetEntity2DYVelocity(ZelScriptProcessor& processor)
{
    ReturnSetting(processor, [](const Entity2D& entity) { return entity.velocity.y; });
}

void GetEntity2DAngularSpeed(ZelScriptProcessor& processor)
{
    // The inverse of the conversion in SetEntity2DAngularSpeed, so a speed set as 90 reads back as
    // about 90, within float rounding.
    ReturnSetting(processor, [](const Entity2D& entity) { return RadiansToDegrees(entity.angularSpeed); });
}

void GetEntity2DXScale(ZelScriptProcessor& processor)
{
    ReturnSetting(processor, [](const Entity2D& entity) { return entity.GetScale().x; });
}

void GetEntity2DYScale(ZelScriptProcessor& processor)
{
    ReturnSetting(processor, [](const Entity2D& entity) { return entity.GetScale().y; });
}

void SetEntity2DWidth(ZelScriptProcessor& processor)
{
    if (Entity2D* entity = GetEntity2DParameter(processor, 0))
    {
        entity->SetWidth(FloatAt(processor, 1));
    }
}

// ---- translation ------------------------------------------------------------------

void SetEntity2DTranslation(ZelScriptProcessor& processor)
{
    if (Entity2D* entity = GetEntity2DParameter(processor, 0))
    {
        entity->SetTranslationXY(FloatAt(processor, 1), FloatAt(processor, 2));
    }
}

void GetEntity2DTranslation(ZelScriptProcessor& processor)
{
    if (Entity2D* entity = GetEntity2DParameter(processor, 0))
    {
        WritePair(processor, entity->GetTranslation().x, entity->GetTranslation().y);
    }
}

void AddEntity2DTranslation(ZelScriptProcessor& processor)
{
    if (Entity2D* entity = GetEntity2DParameter(processor, 0))
    {
        // A copy is taken first, so both sums start from the same position. From (10, 5), adding 2
        // and -3 sets (12, 2).
        const Vector2 translation = entity->GetTranslation();
        entity->SetTranslationXY(translation.x + FloatAt(processor, 1),
                                 translation.y + FloatAt(processor, 2));
    }
}

// ---- rotation -------------------------------------------------------------------------

void SetEntity2DRotation(ZelScriptProcessor& processor)
{
    if (Entity2D* entity = GetEntity2DParameter(processor, 0))
    {
        // The angle is turned into radians and brought into one turn, so 450 degrees is set as pi
        // / 2. A script that reads the rotation back then gets about 90, not the 450 it passed.
        entity->SetRotation(WrappedRadians(FloatAt(processor, 1)));
    }
}

// The sum is not brought into 0 to 2 pi.
void AddEntity2DRotation(ZelScriptProcessor& processor)
{
    if (Entity2D* entity = GetEntity2DParameter(processor, 0))
    {
        // Only the added angle is converted, as the stored rotation is in radians already. At 350
        // degrees, adding 20 passes on the radians of 370 and not of 10, so repeated calls can
        // grow past a full turn.
        entity->SetRotation(entity->GetRotation() + DegreesToRadians(FloatAt(processor, 1)));
    }
}

// ---- velocity -------------------------------------------------------------------------

// A velocity of (0, 0) still sets the moving flag.
void SetEntity2DVelocity(ZelScriptProcessor& processor)
{
    if (Entity2D* entity = GetEntity2DParameter(processor, 0))
    {
        // Writing the member does not touch the moving flag, so the SetMoving call has to go with
        // it wherever a velocity is set this way.
        entity->velocity = Vector2(FloatAt(processor, 1), FloatAt(processor, 2));
        entity->SetMoving(true);
    }
}

void GetEntity2DVelocity(ZelScriptProcessor& processor)
{
    if (Entity2D* entity = GetEntity2DParameter(processor, 0))
    {
        WritePair(processor, entity->velocity.x, entity->velocity.y);
    }
}

void SetEntity2DAngularSpeed(ZelScriptProcessor& processor)
{
    if (Entity2D* entity = GetEntity2DParameter(processor, 0))
    {
        // The speed is converted but not wrapped, unlike an angle given to SetEntity2DRotation:
        // 720 becomes 4 pi and stays different from 0, because two turns are not the same speed as
        // none.
        entity->angularSpeed = DegreesToRadians(FloatAt(processor, 1));
        // Set here for the same reason as for a velocity; a spin without any translation needs the
        // flag as well.
        entity->SetMoving(true);
    }
}

// ---- scale and transforms -------------------------------------------------------------

void SetEntity2DScale(ZelScriptProcessor& processor)
{
    if (Entity2D* entity = GetEntity2DParameter(processor, 0))
    {
        entity->SetScale(FloatAt(processor, 1), FloatAt(processor, 2));
    }
}

void GetEntity2DScale(ZelScriptProcessor& processor)
{
    if (Entity2D* entity = GetEntity2DParameter(processor, 0))
    {
        // Unlike the transforms, the scale has single-axis getters too, and both routes read the
        // same GetScale.
        WritePair(processor, entity->GetScale().x, entity->GetScale().y);
    }
}

// Both write no result: the caller receives the frame's float 0.0.
void GetEntity2DLocalTransform(ZelScriptProcessor& processor)
{
    if (Entity2D* entity = GetEntity2DParameter(processor, 0))
    {
        // The float[9] is checked inside WriteTransform, after the entity lookup, so a call with
        // both arguments wrong halts on the handle.
        WriteTransform(processor, entity->GetLocalTransform());
    }
}

void GetEntity2DWorldTransform(ZelScriptProcessor& processor)
{
    if (Entity2D* entity = GetEntity2DParameter(processor, 0))
    {
        WriteTransform(processor, entity->GetWorldTransform());
    }
}

// There is no height setter of its own: scripts set the height with
// SetEntity2DSize.
// clang-format off
constexpr ZelScriptNativeDeclaration Entity2DTreeTable[] = {
    {"CreateEntity2D",             &CreateEntity2D,             Int,    "s s"},
    {"ReleaseEntity2D",            &ReleaseEntity2D,            None,   "i"},
    {"GetEntity2D",                &GetEntity2D,                Int,    "s"},
    {"GetEntity2DName",            &GetEntity2DName,            Text,   "i"},
    {"AddChildEntity2D",           &AddChildEntity2D,           None,   "i i"},
    {"AddChildEntity2DToFront",    &AddChildEntity2DToFront,    None,   "i i"},
    {"RemoveChildEntity2D",        &RemoveChildEntity2D,        None,   "i i"},
    {"RemoveAllChildEntities2D",   &RemoveAllChildEntities2D,   None,   "i"},
    {"SetEntity2DActive",          &SetEntity2DActive,          None,   "i i"},
    {"GetEntity2DActive",          &GetEntity2DActive,          Int,    "i"},
    {"SetEntity2DFunction",        &SetEntity2DFunction,        None,   "i s"},
    {"SetEntity2DSize",            &SetEntity2DSize,            None,   "i f f"},
    {"GetEntity2DSize",            &GetEntity2DSize,            None,   "i f[2]"},
    {"GetEntity2DWidth",           &GetEntity2DWidth,           Float,  "i"},
    {"SetEntity2DWidth",           &SetEntity2DWidth,           None,   "i f"},
    {"GetEntity2DHeight",          &GetEntity2DHeight,          Float,  "i"},
    {"SetEntity2DTranslation",     &SetEntity2DTranslation,     None,   "i f f"},
    {"GetEntity2DTranslation",     &GetEntity2DTranslation,     None,   "i f[2]"},
    {"GetEntity2DXTranslation",    &GetEntity2DXTranslation,    Float,  "i"},
    {"GetEntity2DYTranslation",    &GetEntity2DYTranslation,    Float,  "i"},
    {"AddEntity2DTranslation",     &AddEntity2DTranslation,     None,   "i f f"},
    {"SetEntity2DRotation",        &SetEntity2DRotation,        None,   "i f"},
    {"GetEntity2DRotation",        &GetEntity2DRotation,        Float,  "i"},
    {"AddEntity2DRotation",        &AddEntity2DRotation,        None,   "i f"},
    {"SetEntity2DVelocity",        &SetEntity2DVelocity,        None,   "i f f"},
    {"GetEntity2DVelocity",        &GetEntity2DVelocity,        None,   "i f[2]"},
    {"GetEntity2DXVelocity",       &GetEntity2DXVelocity,       Float,  "i"},
    {"GetEntity2DYVelocity",       &GetEntity2DYVelocity,       Float,  "i"},
    {"SetEntity2DAngularSpeed",    &SetEntity2DAngularSpeed,    None,   "i f"},
    {"GetEntity2DAngularSpeed",    &GetEntity2DAngularSpeed,    Float,  "i"},
    {"SetEntity2DScale",           &SetEntity2DScale,           None,   "i f f"},
    {"GetEntity2DScale",           &GetEntity2DScale,           None,   "i f[2]"},
    {"GetEntity2DXScale",          &GetEntity2DXScale,          Float,  "i"},
    {"GetEntity2DYScale",          &GetEntity2DYScale,          Float,  "i"},
    {"GetEntity2DLocalTransform",  &GetEntity2DLocalTransform,  Float,  "i f[9]"},
    {"GetEntity2DWorldTransform",  &GetEntity2DWorldTransform,  Float,  "i f[9]"},
};
// clang-format on

} // namespace

std::span<const ZelScriptNativeDeclaration> GetEntity2DFunctions()
{
    // The merge runs once, on the first call, and the result is kept for the life of the program.
    // The vector is const and is not changed afterwards, which keeps the spans handed out valid; a
    // plain local would leave them pointing at freed rows.
    static const std::vector<ZelScriptNativeDeclaration> rows = MergeInNativeOrder(
        {std::span<const ZelScriptNativeDeclaration>(Entity2DTreeTable), GetEntity2DAppearanceRows()});
    return rows;
}

void RegisterEntity2DFunctions(ZelScriptFunctionContainer& functions)
{
    // Takes the merged list and not the table above, since that table holds only this file's rows;
    // registering it alone would leave scripts without the colour, text, mouse, sprite and
    // dialog-box natives.
    ZelScriptNativeDeclaration::DeclareAll(functions, GetEntity2DFunctions());
}

} // namespace ScriptFunctions
} // namespace velmar
