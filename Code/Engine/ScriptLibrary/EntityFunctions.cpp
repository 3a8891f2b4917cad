// EntityFunctions: the entity family's lifetime, lookup, tree, settings,
// class-test, state-machine, collision-geometry and collision-watch
// natives, the handle lookups the family shares, and the family's
// registration table.
#include "ScriptLibrary/EntityFunctions.h"
#include "ScriptLibrary/NativeArguments.h"

#include "Foundation/ResourceManager.h"
#include "Foundation/ResourceManagerException.h"
#include "Foundation/String.h"
#include "Foundation/Variable.h"
#include "Script/ZelScriptFunctionContainer.h"
#include "Script/ZelScriptNative.h"
#include "Script/ZelScriptProcessor.h"
#include "Script/ZelScriptSystem.h"
#include "ScriptLibrary/EntityFunctionSupport.h"
#include "ScriptLibrary/FamilyRows.h"
#include "ScriptLibrary/StateEntityNatives.h"
#include "World/CollisionGeometry.h"
#include "World/CollisionGeometryContainer.h"
#include "World/CollisionRegistration.h"
#include "World/CollisionRegistrationManager.h"
#include "World/Entity.h"
#include "World/EntityContainer.h"
#include "World/EntityDefinition.h"
#include "World/EntityDefinitionContainer.h"
#include "World/FSM.h"
#include "World/FSMState.h"
#include "World/NodeKinds.h"
#include "World/RenderableEntity.h"
#include "World/SetDefinitionException.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace velmar
{
namespace ScriptFunctions
{

using namespace NativeArguments;

// ---- shared lookups ---------------------------------------------------------------

void HaltOnHandle(ZelScriptProcessor& processor, ResourceManagerException::type code)
{
    // The text is passed as an argument to "%s" and not as the format itself, so a percent sign in
    // a message is printed instead of being read as a conversion. The lookups below still return
    // null after calling this, so their callers must test the pointer before using it.
    processor.Halt("%s", ResourceManagerException::GetMessage(code));
}

// Null turns into 0, the value scripts read as "no object". Getters can therefore pass in the
// result of a lookup or an unset member directly, as GetEntity and GetEntityCollisionGeometry do.
int32_t HandleOf(const ResourceManagerType* object)
{
    return object != nullptr ? object->GetHandle() : 0;
}

// The quiet lookup: it makes no halt of its own, and a missing registry gives null just as a
// failed search does. It suits rows where an absent object is a valid answer; where the object is
// required, GetHandleParameter is the one to use.
ResourceManagerType* FindHandleParameter(ZelScriptProcessor& processor, int32_t k, ResourceType type)
{
    const ResourceManager* registry = ResourceManager::GetInstance();
    if (registry == nullptr)
    {
        return nullptr;
    }
    // The wanted type goes into the search itself, so there is no separate wrong-type result here
    // as there is in GetHandleParameter.
    return registry->Get<ResourceManagerType>(ZelScriptProcessor::GetIntValue(processor.GetParameter(k)), type);
}

// The halting lookup. Null means that the script has already been told why, so a caller should
// just return and not halt again with a second message.
ResourceManagerType* GetHandleParameter(ZelScriptProcessor& processor, int32_t k, ResourceType type)
{
    const int32_t handle = ZelScriptProcessor::GetIntValue(processor.GetParameter(k));
    const ResourceManager* registry = ResourceManager::GetInstance();
    // A missing registry is treated as a handle that names nothing, so both end in the same
    // InvalidResourceId halt below.
    ResourceManagerType* object = registry != nullptr ? registry->GetObject(handle) : nullptr;
    if (object == nullptr)
    {
        HaltOnHandle(processor, ResourceManagerException::InvalidResourceId);
        return nullptr;
    }
    // This comes after the null test because the type is read from the object. A live handle of
    // another type, such as a model's handle given where an entity is wanted, gets its own
    // message, which tells the script author that the handle is alive but of the wrong sort.
    if (object->GetResourceType() != type)
    {
        HaltOnHandle(processor, ResourceManagerException::IncorrectType);
        return nullptr;
    }
    return object;
}

Entity* GetEntityParameter(ZelScriptProcessor& processor, int32_t k)
{
    // Rows that cannot go on without the entity use this one; they do nothing further when it
    // returns null.
    return GetObjectParameter<Entity>(processor, k, ResourceType::Entity);
}

Entity* FindEntityParameter(ZelScriptProcessor& processor, int32_t k)
{
    // Used for questions and for optional second handles: DoesEntityExist, the child in
    // HasChildEntity and the entity a camera looks at.
    return FindObjectParameter<Entity>(processor, k, ResourceType::Entity);
}

// kindBits may join several classes, and sharing one bit with the entity is enough. With a mask of
// 6, an entity whose bits are 4 passes, since 4 & 6 is 4, while one whose bits are 1 gives 0 and
// halts.
Entity* GetEntityParameterOfKind(ZelScriptProcessor& processor, int32_t k, uint32_t kindBits)
{
    Entity* entity = GetEntityParameter(processor, k);
    // The null test keeps an entity that failed the first lookup from being read, and from causing
    // a second halt on top of the first.
    if (entity != nullptr && (entity->GetKindBits() & kindBits) == 0)
    {
        HaltOnHandle(processor, ResourceManagerException::IncorrectType);
        return nullptr;
    }
    return entity;
}

namespace
{

// These three are the result types in the table at the end of the file; None marks a row that
// gives the script no value.
constexpr VariableType Int = VariableType::Int;
constexpr VariableType Text = VariableType::String;
constexpr VariableType None = VariableType::Undefined;

// Entities whose reference belongs to the engine: reserved names and the
// scene roots.
bool IsEngineEntity(const Entity& entity)
{
    // An empty name has no first character to test, so '\0' takes its place and matches neither
    // prefix. "_root" and "+light" count as the engine's, "light" does not.
    const char first = entity.GetName().IsEmpty() ? '\0' : entity.GetName().GetText()[0];
    // Name and kind are separate grounds: a scene graph with an ordinary name still belongs to the
    // engine.
    return first == '_' || first == '+' || entity.IsKind(EntityKind::SceneGraph);
}

Entity* CreateScriptEntity(ZelScriptProcessor& processor, const String& name, const String& typeName)
{
    // CreateEntityFromDefinition comes through here as well, so the template is given the name
    // "CreateEntity" for both natives.
    return CreateFamilyEntity<EntityContainer>(processor, "CreateEntity", "entity", "an entity", name, typeName);
}

// The entity's own SetDefinition, its failures turned into the halts of
// the rows that apply definitions. True when it took the definition.
bool ApplyDefinition(ZelScriptProcessor& processor, Entity& entity, const EntityDefinition& definition)
{
    // Exceptions from SetDefinition end in this function. Both callers rely on that and look only
    // at the returned bool, if at all.
    try
    {
        entity.SetDefinition(&definition);
        return true;
    }
    catch (SetDefinitionException::type code)
    {
        // The exception carries just a code, so the name of the missing model or geometry is read
        // back from the definition that was being applied.
        const EntityDefinitionData& data = definition.GetData();
        if (code == SetDefinitionException::Model)
        {
            processor.Halt("No model with the name %s exists", data.GetName(DefinitionName::Model).GetText());
        }
        else if (code == SetDefinitionException::Geometry)
        {
            processor.Halt("No geometry with the name %s exists", data.GetName(DefinitionName::Geometry).GetText());
        }
        else
        {
            processor.Halt("Unknown error");
        }
    }
    catch (...)
    {
        // This handler takes exceptions of any other type, such as std::bad_alloc, which the typed
        // handler above does not match.
        processor.Halt("Unknown error");
    }
    // Reached only after one of the handlers has halted the script, so false also means that the
    // message has been given.
    return false;
}

// ---- lifetime and lookup ----------------------------------------------------------

void CreateEntity(ZelScriptProcessor& processor)
{
    const String name = TextAt(processor, 0);
    const String typeName = TextAt(processor, 1);
    // When creation fails, no return value is set at all; 0 is not handed out as a handle.
    if (Entity* entity = CreateScriptEntity(processor, name, typeName))
    {
        ReturnInt(processor, entity->GetHandle());
    }
}

void CreateEntityFromDefinition(ZelScriptProcessor& processor)
{
    const String name = TextAt(processor, 0);
    const String typeName = TextAt(processor, 1);
    const String definitionName = TextAt(processor, 2);
    EntityDefinitionContainer* definitions = EntityDefinitionContainer::GetInstance();
    // The definition is looked up before the entity is created, so a misspelt definition name
    // leaves no half-made entity behind. A missing container ends in the same halt as an unknown
    // name.
    const EntityDefinition* definition = definitions != nullptr ? definitions->Get(definitionName) : nullptr;
    if (definition == nullptr)
    {
        processor.Halt("The definition %s does not exist", definitionName.GetText());
        return;
    }
    Entity* entity = CreateScriptEntity(processor, name, typeName);
    // After a failed definition the entity stays, named and registered.
    if (entity != nullptr && ApplyDefinition(processor, *entity, *definition))
    {
        // The script gets the handle only when both steps succeeded. An entity left over from a
        // failed definition can still be reached by its name through GetEntity.
        ReturnInt(processor, entity->GetHandle());
    }
}

void ReleaseEntity(ZelScriptProcessor& processor)
{
    Entity* entity = GetEntityParameter(processor, 0);
    EntityContainer* entities = EntityContainer::GetInstance();
    if (entity != nullptr && entities != nullptr)
    {
        // The ownership test is made here because the rule about names and scene roots is this
        // family's own. The entity should not be touched after this call, as the reference given
        // back may have been its last.
        ReleaseScriptEntity("ReleaseEntity", *entities, *entity, IsEngineEntity(*entity));
    }
}

void GetEntity(ZelScriptProcessor& processor)
{
    const EntityContainer* entities = EntityContainer::GetInstance();
    // An unknown name and a missing container both return 0 without a halt, so scripts can use
    // this row to search.
    ReturnInt(processor, HandleOf(entities != nullptr ? entities->Get(TextAt(processor, 0)) : nullptr));
}

void GetEntityAtIndex(ZelScriptProcessor& processor)
{
    const EntityContainer* entities = EntityContainer::GetInstance();
    const int32_t index = IntAt(processor, 0);
    // The sign is tested before the cast, so only values of 0 or more are converted to size_t.
    // With three entities, 0 to 2 pass, while 3 and -1 return 0.
    if (entities == nullptr || index < 0 || static_cast<size_t>(index) >= entities->GetCount())
    {
        ReturnInt(processor, 0);
        return;
    }
    // The index is a position counted from the container's first entry, not an identity. Creating
    // or releasing entities can change which entity a given index names, so a script that releases
    // while it loops must allow for the shift.
    ReturnInt(processor, std::next(entities->GetResources().begin(), index)->second->GetHandle());
}

void GetEntityName(ZelScriptProcessor& processor)
{
    if (Entity* entity = GetEntityParameter(processor, 0))
    {
        ReturnText(processor, entity->GetName());
    }
}

void GetEntityCount(ZelScriptProcessor& processor)
{
    const EntityContainer* entities = EntityContainer::GetInstance();
    // The count is narrowed to the script's 32-bit integer. Valid arguments for GetEntityAtIndex
    // run from 0 to this value minus 1.
    ReturnInt(processor, entities != nullptr ? static_cast<int32_t>(entities->GetCount()) : 0);
}

void DoesEntityExist(ZelScriptProcessor& processor)
{
    // The quiet lookup is essential here: a handle to a released entity is exactly what the script
    // asks about, and the halting one would stop it instead of answering 0.
    ReturnFlag(processor, FindEntityParameter(processor, 0) != nullptr);
}

void DoesEntityNameExist(ZelScriptProcessor& processor)
{
    const EntityContainer* entities = EntityContainer::GetInstance();
    ReturnFlag(processor, entities != nullptr && entities->Exists(TextAt(processor, 0)));
}

// ---- the tree -----------------------------------------------------------------------

void HasChildEntity(ZelScriptProcessor& processor)
{
    if (Entity* parent = GetEntityParameter(processor, 0))
    {
        // The parent must exist, but the child may not. A child handle that names nothing reaches
        // HasChild as null instead of halting the script.
        ReturnFlag(processor, parent->HasChild(FindEntityParameter(processor, 1)));
    }
}

void AddChildEntity(ZelScriptProcessor& processor)
{
    // The lookup is a template argument, so the shared code resolves handles by this family's
    // rules. The last argument is all that separates adding here from adding to the front, apart
    // from the native's name.
    AddChildNative<&GetEntityParameter>(processor, "AddChildEntity", false);
}

void AddChildEntityToFront(ZelScriptProcessor& processor)
{
    AddChildNative<&GetEntityParameter>(processor, "AddChildEntityToFront", true);
}

void RemoveChildEntity(ZelScriptProcessor& processor)
{
    // Unlike the adding rows, this one supplies a quiet lookup besides the halting one, so not
    // every handle given here has to name a live entity.
    RemoveChildNative<&GetEntityParameter, &FindEntityParameter>(processor);
}

void RemoveAllChildEntities(ZelScriptProcessor& processor)
{
    RemoveAllChildrenNative<&GetEntityParameter>(processor);
}

// ---- settings -------------------------------------------------------------------------

void SetEntityActive(ZelScriptProcessor& processor)
{
    SetActiveNative<&GetEntityParameter>(processor);
}

void GetEntityActive(ZelScriptProcessor& processor)
{
    GetActiveNative<&GetEntityParameter>(processor);
}

void SetEntityFunction(ZelScriptProcessor& processor)
{
    SetFunctionNative<&GetEntityParameter>(processor, "SetEntityFunction");
}

void InitialiseEntity(ZelScriptProcessor& processor)
{
    if (Entity* entity = GetEntityParameter(processor, 0))
    {
        entity->Initialise();
    }
}

void SetEntityDefinition(ZelScriptProcessor& processor)
{
    Entity* entity = GetEntityParameter(processor, 0);
    // The second handle is resolved only when the first one was good, so a call with two bad
    // handles halts once, for the entity. This row takes the definition by handle, where
    // CreateEntityFromDefinition takes it by name.
    const auto* definition =
        entity != nullptr ? GetObjectParameter<EntityDefinition>(processor, 1, ResourceType::EntityDefinition)
                          : nullptr;
    // A definition that is not null implies an entity that is not null, because the lookup above
    // is skipped without one. That is what makes the dereference below valid.
    if (definition != nullptr)
    {
        // The result can be dropped: on failure the halt has already been made, and this row
        // returns no value in either case.
        ApplyDefinition(processor, *entity, *definition);
    }
}

void SetEntityStatic(ZelScriptProcessor& processor)
{
    if (Entity* entity = GetEntityParameter(processor, 0))
    {
        // Any value other than 0 counts as true, so 2 and -1 set the flag just as 1 does.
        entity->isStatic = IntAt(processor, 1) != 0;
    }
}

void GetEntityStatic(ZelScriptProcessor& processor)
{
    if (Entity* entity = GetEntityParameter(processor, 0))
    {
        ReturnFlag(processor, entity->isStatic);
    }
}

// ---- class tests ----------------------------------------------------------------------

void ReturnKindTest(ZelScriptProcessor& processor, uint32_t kind)
{
    // A handle that names no entity halts instead of answering 0, so a 0 from these rows means a
    // live entity of another class. Scripts that are unsure of the handle should ask
    // DoesEntityExist first.
    if (Entity* entity = GetEntityParameter(processor, 0))
    {
        // The test reads kind bits, not the exact class, so an entity of a derived class also
        // passes for the class it derives from.
        ReturnFlag(processor, entity->IsKind(kind));
    }
}

void IsEntityRenderable(ZelScriptProcessor& processor)
{
    ReturnKindTest(processor, EntityKind::Renderable);
}

void IsEntityInteractable(ZelScriptProcessor& processor)
{
    ReturnKindTest(processor, EntityKind::Interaction);
}

void IsEntityAnActor(ZelScriptProcessor& processor)
{
    ReturnKindTest(processor, EntityKind::Actor);
}

void IsEntityAnNPC(ZelScriptProcessor& processor)
{
    ReturnKindTest(processor, EntityKind::NPC);
}

// ---- state machines -------------------------------------------------------------------

void SetEntityFSMState(ZelScriptProcessor& processor)
{
    Entity* entity = GetEntityParameter(processor, 0);
    if (entity == nullptr)
    {
        return;
    }
    // The checks run in the order entity, machine, state. Each needs the one before it, and the
    // first to fail decides which message the script gets.
    const String stateName = TextAt(processor, 1);
    FSM* machine = entity->GetStateMachine();
    if (machine == nullptr)
    {
        processor.Halt("SetEntityFSMState: %s has no state machine", entity->GetName().GetText());
        return;
    }
    // The name is resolved to the state object first, so the test for the current state below can
    // compare pointers instead of text.
    FSMState* state = machine->FindState(stateName);
    if (state == nullptr)
    {
        processor.Halt("SetEntityFSMState: %s has no state \"%s\"", entity->GetName().GetText(), stateName.GetText());
        return;
    }
    // Changing to the current state would run its Exit and Enter.
    if (machine->GetCurrentState() != state)
    {
        machine->ChangeState(state);
    }
}

void GetEntityFSMState(ZelScriptProcessor& processor)
{
    Entity* entity = GetEntityParameter(processor, 0);
    if (entity == nullptr)
    {
        return;
    }
    const FSM* machine = entity->GetStateMachine();
    // No machine and a machine without a current state give the same answer, the empty text, and
    // neither halts.
    const FSMState* state = machine != nullptr ? machine->GetCurrentState() : nullptr;
    ReturnText(processor, state != nullptr ? state->GetName() : String());
}

void HasEntityFSMState(ZelScriptProcessor& processor)
{
    Entity* entity = GetEntityParameter(processor, 0);
    if (entity == nullptr)
    {
        return;
    }
    const FSM* machine = entity->GetStateMachine();
    // A missing machine answers 0 here, whereas SetEntityFSMState halts on it. A script can
    // therefore ask this row first to avoid both of the other row's state halts.
    ReturnFlag(processor, machine != nullptr && machine->FindState(TextAt(processor, 1)) != nullptr);
}

// ---- collision geometry ---------------------------------------------------------------

// The container reads the name as every content name is read (packs, then
// loose files) and refuses names that leave the "Models/" folder.
void LoadGeometry(ZelScriptProcessor& processor)
{
    CollisionGeometryContainer* geometries = CollisionGeometryContainer::GetInstance();
    ZelScriptSystem* scripts = ZelScriptSystem::GetInstance();
    // Acquire takes a reference that must be given back once, so each path below has to settle it:
    // the one without a script system releases it, and the successful one passes it on.
    CollisionGeometry* geometry = geometries != nullptr ? geometries->Acquire(TextAt(processor, 0)) : nullptr;
    if (geometry == nullptr)
    {
        ReturnInt(processor, 0);
        return;
    }
    // This is tested only after the geometry has been acquired, so returning early without the
    // Release below would leak the reference.
    if (scripts == nullptr)
    {
        // Nothing would give the reference back when the world goes.
        geometries->Release(geometry);
        ReturnInt(processor, 0);
        return;
    }
    // The acquired reference passes to the script system here, so it must not be released in this
    // function as well. Each successful call passes on one reference, also when the same name is
    // loaded again.
    scripts->AddCollisionGeometry(geometry);
    ReturnInt(processor, geometry->GetHandle());
}

void SetEntityCollisionGeometry(ZelScriptProcessor& processor)
{
    auto* entity = GetEntityOfKind<RenderableEntity>(processor, 0, EntityKind::Renderable);
    if (entity != nullptr)
    {
        // The geometry is looked up quietly, so handle 0 goes to the setter as null and does not
        // halt. SetEntityModel differs: its second handle must name a model.
        entity->SetCollisionGeometry(
            FindObjectParameter<CollisionGeometry>(processor, 1, ResourceType::CollisionGeometry));
    }
}

void GetEntityCollisionGeometry(ZelScriptProcessor& processor)
{
    if (auto* entity = GetEntityOfKind<RenderableEntity>(processor, 0, EntityKind::Renderable))
    {
        ReturnInt(processor, HandleOf(entity->GetCollisionGeometry()));
    }
}

// ---- collision watches (guarded) -------------------------------------------------------

// The watches' strict lookup: a handle with no live object throws
// InvalidResourceId; anything but a renderable entity, or a class derived
// from it, throws IncorrectType.
RenderableEntity& GetRenderableEntity(int32_t handle)
{
    // Failures are thrown here, not turned into halts as in GetEntityParameterOfKind. Call this
    // only from bodies that run inside CallNativeGuarded.
    const ResourceManager* registry = ResourceManager::GetInstance();
    ResourceManagerType* object = registry != nullptr ? registry->GetObject(handle) : nullptr;
    if (object == nullptr)
    {
        throw ResourceManagerException::InvalidResourceId;
    }
    // The order of the two tests matters: the cast to Entity is valid only once the resource type
    // is known, and || skips the right side when the type is wrong.
    if (object->GetResourceType() != ResourceType::Entity ||
        !static_cast<Entity*>(object)->IsKind(EntityKind::Renderable))
    {
        throw ResourceManagerException::IncorrectType;
    }
    // The kind bit checked above is what justifies this unchecked cast.
    return *static_cast<RenderableEntity*>(object);
}

// The engine makes the manager before any world; without it there is
// nothing to watch with, and the row halts naming itself.
CollisionRegistrationManager* Watches(ZelScriptProcessor& processor)
{
    // Null means that the halt has been made, so the three bodies below do their work only inside
    // an if on this result.
    CollisionRegistrationManager* watches = CollisionRegistrationManager::GetInstance();
    if (watches == nullptr)
    {
        processor.Halt("%s: there is no collision registration manager", NativeName(processor));
    }
    return watches;
}

// entityB is looked up before entityA, and both before the name is read,
// so a script with several faults halts with the first of that order.
void RegisterEntityCollisionBody(ZelScriptProcessor& processor)
{
    // These offsets count back from the last argument. With the signature "s i i" and the
    // arguments "hit", 5, 9, offset 0 reads 9 for b, -1 reads 5 for a, and -2 reads "hit".
    RenderableEntity& b = GetRenderableEntity(processor.RequireIntArgument(0));
    RenderableEntity& a = GetRenderableEntity(processor.RequireIntArgument(-1));
    const String name = processor.RequireStringArgument(-2);
    if (CollisionRegistrationManager* watches = Watches(processor))
    {
        // The entities go in as a, then b, the script's own order, although they were read the
        // other way round. The number returned is the identifier that the other two watch rows
        // take.
        ReturnInt(processor, watches->Register(name, &a, &b));
    }
}

void EntitiesCollidedThisFrameBody(ZelScriptProcessor& processor)
{
    // The argument is read before the manager is asked for, so a bad argument is reported ahead of
    // a missing manager.
    const int32_t identifier = processor.RequireIntArgument(0);
    if (CollisionRegistrationManager* watches = Watches(processor))
    {
        ReturnFlag(processor, watches->GetByIdentifier(identifier)->HasCollided());
    }
}

// A watch of a world below the running one is valid but stays.
void UnregisterEntityCollisionBody(ZelScriptProcessor& processor)
{
    const int32_t identifier = processor.RequireIntArgument(0);
    if (CollisionRegistrationManager* watches = Watches(processor))
    {
        watches->Unregister(watches->GetByIdentifier(identifier));
    }
}

void RegisterEntityCollision(ZelScriptProcessor& processor)
{
    // The table must name this wrapper and not the body, because the body reports bad handles by
    // throwing. The same holds for the two wrappers below.
    CallNativeGuarded(processor, &RegisterEntityCollisionBody);
}

void EntitiesCollidedThisFrame(ZelScriptProcessor& processor)
{
    CallNativeGuarded(processor, &EntitiesCollidedThisFrameBody);
}

void UnregisterEntityCollision(ZelScriptProcessor& processor)
{
    CallNativeGuarded(processor, &UnregisterEntityCollisionBody);
}

// The rows of lifetime, tree, settings, state, geometry and collision
// watches.
// clang-format off
constexpr ZelScriptNativeDeclaration EntityFunctionTable[] = {
    {"CreateEntity",                        &CreateEntity,                        Int,    "s s"},
    {"CreateEntityFromDefinition",          &CreateEntityFromDefinition,          Int,    "s s s"},
    {"ReleaseEntity",                       &ReleaseEntity,                       None,   "i"},
    {"GetEntity",                           &GetEntity,                           Int,    "s"},
    {"GetEntityAtIndex",                    &GetEntityAtIndex,                    Int,    "i"},
    {"GetEntityName",                       &GetEntityName,                       Text,   "i"},
    {"GetEntityCount",                      &GetEntityCount,                      Int,    ""},
    {"HasChildEntity",                      &HasChildEntity,                      Int,    "i i"},
    {"AddChildEntity",                      &AddChildEntity,                      None,   "i i"},
    {"AddChildEntityToFront",               &AddChildEntityToFront,               None,   "i i"},
    {"RemoveChildEntity",                   &RemoveChildEntity,                   None,   "i i"},
    {"RemoveAllChildEntities",              &RemoveAllChildEntities,              None,   "i"},
    {"SetEntityActive",                     &SetEntityActive,                     None,   "i i"},
    {"GetEntityActive",                     &GetEntityActive,                     Int,    "i"},
    {"SetEntityFunction",                   &SetEntityFunction,                   None,   "i s"},
    {"LoadGeometry",                        &LoadGeometry,                        Int,    "s"},
    {"SetEntityCollisionGeometry",          &SetEntityCollisionGeometry,          None,   "i i"},
    {"GetEntityCollisionGeometry",          &GetEntityCollisionGeometry,          Int,    "i"},
    {"SetEntityFSMState",                   &SetEntityFSMState,                   None,   "i s"},
    {"GetEntityFSMState",                   &GetEntityFSMState,                   Text,   "i"},
    {"HasEntityFSMState",                   &HasEntityFSMState,                   Int,    "i s"},
    {"InitialiseEntity",                    &InitialiseEntity,                    None,   "i"},
    {"SetEntityStatic",                     &SetEntityStatic,                     None,   "i i"},
    {"GetEntityStatic",                     &GetEntityStatic,                     Int,    "i"},
    {"IsEntityAnActor",                     &IsEntityAnActor,                     Int,    "i"},
    {"IsEntityRenderable",                  &IsEntityRenderable,                  Int,    "i"},
    {"IsEntityInteractable",                &IsEntityInteractable,                Int,    "i"},
    {"IsEntityAnNPC",                       &IsEntityAnNPC,                       Int,    "i"},
    {"DoesEntityExist",                     &DoesEntityExist,                     Int,    "i"},
    {"DoesEntityNameExist",                 &DoesEntityNameExist,                 Int,    "s"},
    {"SetEntityDefinition",                 &SetEntityDefinition,                 None,   "i i"},
    {"RegisterEntityCollision",             &RegisterEntityCollision,             Int,    "s i i"},
    {"EntitiesCollidedThisFrame",           &EntitiesCollidedThisFrame,           Int,    "i"},
    {"UnregisterEntityCollision",           &UnregisterEntityCollision,           None,   "i"},
};
// clang-format on

} // namespace

std::span<const ZelScriptNativeDeclaration> GetEntityFunctions()
{
    // The four tables are merged once, on the first call, and C++ guarantees that this
    // initialisation runs once even with several threads. The vector has to be static: the
    // returned span only points into its storage, which a local vector would free on return.
    static const std::vector<ZelScriptNativeDeclaration> rows = MergeInNativeOrder(
        {std::span<const ZelScriptNativeDeclaration>(EntityFunctionTable), GetEntityTransformRows(),
         GetEntityModelRows(), GetEntityCharacterRows()});
    return rows;
}

void RegisterEntityFunctions(ZelScriptFunctionContainer& functions)
{
    // Registration goes through GetEntityFunctions and not the table above, so the transform,
    // model and character rows are declared too, in the merged order.
    ZelScriptNativeDeclaration::DeclareAll(functions, GetEntityFunctions());
}

} // namespace ScriptFunctions
} // namespace velmar
