// StateEntityNatives: the natives the 3D and the 2D entity families share
// line for line: creation and release of a script's entity, the tree, the
// activity flag and the script binding. Each family instantiates them with
// its own handle lookup (Get halts on a bad handle, Find never does) and
// gives its native's name for the messages.
//
//     void AddChildEntity(ZelScriptProcessor& processor)
//     {
//         AddChildNative<&GetEntityParameter>(processor, "AddChildEntity", false);
//     }
#pragma once

#include "Foundation/LogFile.h"
#include "Foundation/String.h"
#include "Script/ZelScriptFunctionContainer.h"
#include "Script/ZelScriptProcessor.h"
#include "ScriptLibrary/NativeArguments.h"

#include <cstdint>

namespace velmar::ScriptFunctions
{

// The entity made as the family's Create native makes it, with the script
// holding its creation reference; null after the halt. kind names the
// family's entities in the messages ("entity", "2D entity"), aKind the same
// with its article.
template <class Container>
auto* CreateFamilyEntity(ZelScriptProcessor& processor, const char* native, const char* kind, const char* aKind,
                        const String& name, const String& typeName)
{
    Container* entities = Container::GetInstance();
    decltype(entities->Create(name, typeName)) entity = nullptr;
    if (entities == nullptr)
    {
        processor.Halt("%s: there is no %s container to create %s in", native, kind, name.GetText());
        return entity;
    }
    // A second entity of the name would stand outside the name map, and its
    // release would take the first one's entry.
    if (entities->Exists(name))
    {
        processor.Halt("%s: %s named %s already exists", native, aKind, name.GetText());
        return entity;
    }
    if (!typeName.IsEmpty() && !entities->HasType(typeName))
    {
        processor.Halt("%s: Unknown type %s", native, typeName.GetText());
        return entity;
    }
    entity = entities->Create(name, typeName);
    if (entity == nullptr)
    {
        processor.Halt("%s: couldn't create %s of type %s", native, name.GetText(), typeName.GetText());
        return entity;
    }
    entity->scriptReference = true;
    return entity;
}

// Gives back the one reference the script holds on entity (a 3D or 2D
// entity, or a sprite, which scripts hold in the same way); an entity that
// belongs to the engine, or one the script holds no reference on, keeps its
// count with a warning.
template <class Container, class EntityType>
void ReleaseScriptEntity(const char* native, Container& entities, EntityType& entity, bool belongsToEngine)
{
    if (belongsToEngine)
    {
        LogLine("Warning: %s(), %s belongs to the engine and is not released\r\n", native,
                entity.GetName().GetText());
        return;
    }
    if (!entity.scriptReference)
    {
        LogLine("Warning: %s(), no script holds a reference to %s, nothing is released\r\n", native,
                entity.GetName().GetText());
        return;
    }
    entity.scriptReference = false;
    // The world's release gives back one reference of each entity of its
    // group, the one the script has just given back: a survivor leaves the
    // group and lives on the references its other holders give back.
    if (entity.GetReferenceCount() > 1)
    {
        entity.SetGroup(nullptr);
    }
    entities.Release(&entity);
}

// A child that is the parent or one of its ancestors would close a cycle;
// one that the parent holds already stays where it is; one of another
// parent moves (Node::AddChild detaches it).
template <auto Get>
void AddChildNative(ZelScriptProcessor& processor, const char* native, bool atFront)
{
    auto* parent = Get(processor, 0);
    auto* child = parent != nullptr ? Get(processor, 1) : nullptr;
    if (child == nullptr)
    {
        return;
    }
    if (child->IsSelfOrAncestorOf(parent))
    {
        processor.Halt("%s: %s cannot become a child of %s, the tree would have a cycle", native,
                       child->GetName().GetText(), parent->GetName().GetText());
        return;
    }
    if (parent->HasChild(child))
    {
        return;
    }
    if (atFront)
    {
        parent->AddChildFront(child);
    }
    else
    {
        parent->AddChild(child);
    }
}

template <auto Get, auto Find>
void RemoveChildNative(ZelScriptProcessor& processor)
{
    if (auto* parent = Get(processor, 0))
    {
        parent->RemoveChild(Find(processor, 1));
    }
}

template <auto Get>
void RemoveAllChildrenNative(ZelScriptProcessor& processor)
{
    if (auto* entity = Get(processor, 0))
    {
        entity->RemoveAllChildren();
    }
}

template <auto Get>
void SetActiveNative(ZelScriptProcessor& processor)
{
    if (auto* entity = Get(processor, 0))
    {
        entity->SetActive(NativeArguments::IntAt(processor, 1) != 0);
    }
}

template <auto Get>
void GetActiveNative(ZelScriptProcessor& processor)
{
    if (auto* entity = Get(processor, 0))
    {
        NativeArguments::ReturnFlag(processor, entity->IsActive());
    }
}

// A function that does not exist halts before anything changes: binding it
// would stop the entity's script where it stands.
template <auto Get>
void SetFunctionNative(ZelScriptProcessor& processor, const char* native)
{
    auto* entity = Get(processor, 0);
    if (entity == nullptr)
    {
        return;
    }
    const String functionName = NativeArguments::TextAt(processor, 1);
    const ZelScriptFunctionContainer* functions = ZelScriptFunctionContainer::GetInstance();
    if (!functionName.IsEmpty() && (functions == nullptr || functions->Find(functionName) == nullptr))
    {
        processor.Halt("%s: there is no function named \"%s\" for %s", native, functionName.GetText(),
                       entity->GetName().GetText());
        return;
    }
    if (!entity->SetFunction(functionName))
    {
        processor.Halt("%s: couldn't bind \"%s\" to %s", native, functionName.GetText(),
                       entity->GetName().GetText());
    }
}

} // namespace velmar::ScriptFunctions
