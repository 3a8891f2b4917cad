// MapContainer<T>: the named, reference-counted store of one kind of object.
//
// A container makes objects by type name through creators that derived
// containers register in their constructors, keeps each under a unique name
// (byte order, case-sensitive), registers each with the ResourceManager, tags
// each with the group that was current when it was made (a world's name) and
// counts what it has created. It owns what it holds: an object starts with one
// reference, Acquire adds one, Release gives one back, and at zero the object
// is unregistered, dropped from the map and deleted through its virtual
// destructor. ReleaseGroup gives back one reference of every object of a
// group; the destructor deletes whatever is left, whatever its count.
//
// Precondition: the ResourceManager exists for the container's whole life (the
// engine creates it before every container and destroys it after them). An
// object made while there is none gets handle 0, and so no script can reach it.
//
// T is the held class: a Resource, or a scene-graph node with the same fields.
// It must provide GetName/SetName (String), GetReferenceCount/SetReferenceCount
// (int32_t), GetGroup/SetGroup (const String*), and the ResourceManagerType
// members GetResourceType/GetHandle/SetHandle, with a virtual destructor.
//
// This form has no plain construction, for an abstract T: Create needs a
// creator (MapContainer_DefaultCreate<T> adds the fallback to a plain T). The
// engine's containers also derive from Singleton<Derived>:
//
//     class TextureContainer : public MapContainer<Texture>,
//                              public Singleton<TextureContainer>
//     {
//         TextureContainer() { RegisterCreator("D3DTexture", &CreateD3DTexture); }
//     };
#pragma once

#include "Foundation/ResourceManager.h"
#include "Foundation/String.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>

namespace velmar
{

template <class T>
class MapContainer
{
public:
    using Creator = T* (*)();
    using ResourceMap = std::map<String, T*, StringLessFn>;

    MapContainer() = default;
    virtual ~MapContainer() { DeleteAll(); }

    MapContainer(const MapContainer&) = delete;
    MapContainer& operator=(const MapContainer&) = delete;

    // Makes an object with the creator of typeName, or with the creator first
    // in byte order when typeName is empty, and holds it under name with one
    // reference. Null when no creator fits, or when the name is already held:
    // the held object is kept and nothing is made, since Release finds objects
    // by name and a name must stand for one object. Callers that load by name
    // ask Exists first and report a taken name in their own words.
    virtual T* Create(const String& name, const String& typeName);

    bool Exists(const String& name) const { return resources.find(name) != resources.end(); }
    bool HasType(const String& typeName) const { return creators.find(typeName) != creators.end(); }

    // The object or null; the count is unchanged.
    T* Get(const String& name) const;
    // The object with one more reference, or null.
    T* Acquire(const String& name);

    // Gives back one reference and returns the count left (0: deleted). Null,
    // or an object this container does not hold, changes nothing and gives -1:
    // deleting it here would free what another owner still holds.
    int32_t Release(T* object);

    // Objects made from now on belong to this group; an empty name ends the group.
    void SetGroup(const String& groupName);
    // Gives back one reference of every object of the group; those held
    // elsewhere as well stay, with one reference fewer.
    void ReleaseGroup(const String& groupName);

    // "_" and the number of objects created so far, to make a base name unique.
    String GetUniqueSuffix() const;

    // Files a held object under a new name and sets its name. Refused (false,
    // nothing changed) for null, an object this container does not hold, or a
    // name held by another object, which would otherwise lose its entry.
    bool Rename(T* object, const String& newName);

    // Unregisters and deletes every object, in descending name order,
    // whatever its count.
    void DeleteAll();

    int32_t GetCreatedCount() const { return createdCount; }
    size_t GetCount() const { return resources.size(); }
    const ResourceMap& GetResources() const { return resources; }
    const String* GetCurrentGroup() const { return currentGroup; }

protected:
    void RegisterCreator(const String& typeName, Creator creator) { creators[typeName] = creator; }
    bool HasCreators() const { return !creators.empty(); }

    // Holds a freshly made object under name: sets its name and group,
    // registers its handle and counts it. The name must be free.
    T* Adopt(const String& name, T* object);

private:
    typename ResourceMap::iterator FindHeld(const T* object);

    std::map<String, Creator, StringLessFn> creators;
    ResourceMap resources;
    const String* currentGroup = nullptr;
    std::set<String, StringLessFn> groups;
    int32_t createdCount = 0;
};

template <class T>
T* MapContainer<T>::Create(const String& name, const String& typeName)
{
    if (Exists(name))
    {
        return nullptr;
    }
    Creator creator = nullptr;
    if (typeName.IsEmpty())
    {
        if (!creators.empty())
        {
            creator = creators.begin()->second;
        }
    }
    else
    {
        auto found = creators.find(typeName);
        if (found != creators.end())
        {
            creator = found->second;
        }
    }
    if (creator == nullptr)
    {
        return nullptr;
    }
    T* object = creator();
    if (object == nullptr)
    {
        return nullptr;
    }
    return Adopt(name, object);
}

template <class T>
T* MapContainer<T>::Adopt(const String& name, T* object)
{
    resources.emplace(name, object);
    object->SetName(name);
    object->SetGroup(currentGroup);
    if (ResourceManager* registry = ResourceManager::GetInstance())
    {
        object->SetHandle(registry->Register(object->GetResourceType(), object));
    }
    ++createdCount;
    return object;
}

template <class T>
T* MapContainer<T>::Get(const String& name) const
{
    auto found = resources.find(name);
    return found != resources.end() ? found->second : nullptr;
}

template <class T>
T* MapContainer<T>::Acquire(const String& name)
{
    T* object = Get(name);
    if (object != nullptr)
    {
        object->SetReferenceCount(object->GetReferenceCount() + 1);
    }
    return object;
}

template <class T>
typename MapContainer<T>::ResourceMap::iterator MapContainer<T>::FindHeld(const T* object)
{
    auto found = resources.find(object->GetName());
    if (found != resources.end() && found->second == object)
    {
        return found;
    }
    // The name no longer matches the key (an object renamed after creation):
    // the pointer still identifies it.
    for (auto it = resources.begin(); it != resources.end(); ++it)
    {
        if (it->second == object)
        {
            return it;
        }
    }
    return resources.end();
}

template <class T>
int32_t MapContainer<T>::Release(T* object)
{
    if (object == nullptr)
    {
        return -1;
    }
    auto held = FindHeld(object);
    if (held == resources.end())
    {
        return -1;
    }
    const int32_t before = object->GetReferenceCount();
    object->SetReferenceCount(before - 1);
    if (before != 1)
    {
        return before - 1;
    }
    // Out of the map before the destructor runs, so a destructor that reaches
    // back into this container never finds the dying object.
    resources.erase(held);
    if (ResourceManager* registry = ResourceManager::GetInstance())
    {
        registry->Unregister(object->GetHandle());
    }
    delete object;
    return 0;
}

template <class T>
void MapContainer<T>::SetGroup(const String& groupName)
{
    if (groupName.IsEmpty())
    {
        currentGroup = nullptr;
        return;
    }
    currentGroup = &*groups.insert(groupName).first;
}

template <class T>
void MapContainer<T>::ReleaseGroup(const String& groupName)
{
    // Restart the scan after every release: a release may erase entries, and
    // a destructor may release others of the same container.
    std::set<const T*> released;
    for (;;)
    {
        T* next = nullptr;
        for (const auto& entry : resources)
        {
            const String* group = entry.second->GetGroup();
            if (group != nullptr && *group == groupName && released.count(entry.second) == 0)
            {
                next = entry.second;
                break;
            }
        }
        if (next == nullptr)
        {
            return;
        }
        released.insert(next);
        Release(next);
    }
}

template <class T>
bool MapContainer<T>::Rename(T* object, const String& newName)
{
    if (object == nullptr)
    {
        return false;
    }
    auto held = FindHeld(object);
    if (held == resources.end())
    {
        return false;
    }
    auto taken = resources.find(newName);
    if (taken != resources.end())
    {
        if (taken->second != object)
        {
            return false;
        }
        object->SetName(newName);
        return true;
    }
    resources.erase(held);
    resources.emplace(newName, object);
    object->SetName(newName);
    return true;
}

template <class T>
String MapContainer<T>::GetUniqueSuffix() const
{
    char text[16];
    std::snprintf(text, sizeof(text), "_%d", static_cast<int>(createdCount));
    return String(text);
}

template <class T>
void MapContainer<T>::DeleteAll()
{
    // One entry at a time from the end, out of the map before it is deleted:
    // a destructor that releases a sibling in this container then finds the
    // map consistent.
    while (!resources.empty())
    {
        auto last = std::prev(resources.end());
        T* object = last->second;
        resources.erase(last);
        if (ResourceManager* registry = ResourceManager::GetInstance())
        {
            registry->Unregister(object->GetHandle());
        }
        object->SetReferenceCount(0);
        delete object;
    }
}

} // namespace velmar
