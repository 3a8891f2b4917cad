// NamedHeapObjectManager<T>: load-scoped objects by name, in a stack of heaps.
//
// Each heap is a map from name to an owned object; loading a world pushes a
// heap and a full release of that world pops it, deleting every object in it,
// so what a world loaded goes with it. Objects are added to the top heap, and
// a name may be used once per heap. Lookup by name searches from the bottom
// heap upward, so an older world's object shadows a newer one of the same
// name. Misses and duplicate names throw NamedHeapObjectManagerException.
//
// Adding while no heap exists first pushes one; that bottom heap lives until
// the next PopHeap or the manager's destruction. The destructor deletes every
// remaining object without calling OnPopHeap (the derived part is gone by
// then): a derived manager drops its own references to the objects first.
//
//     class VideoManager : public NamedHeapObjectManager<Video>,
//                          public Singleton<VideoManager> { ... };
//     manager->CheckNameFree(name);             // before the costly load
//     manager->Add(name, std::move(video));     // checks again, then owns it
#pragma once

#include "Foundation/NamedHeapObjectManagerException.h"
#include "Foundation/String.h"

#include <cstddef>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace velmar
{

template <class T>
class NamedHeapObjectManager
{
public:
    using Heap = std::map<String, std::unique_ptr<T>, StringLessFn>;

    NamedHeapObjectManager() = default;
    virtual ~NamedHeapObjectManager();

    NamedHeapObjectManager(const NamedHeapObjectManager&) = delete;
    NamedHeapObjectManager& operator=(const NamedHeapObjectManager&) = delete;

    // The first object of that name from the bottom heap up; throws ObjectNotFound.
    T* Get(const String& name) const;
    bool Contains(const T* object) const;
    // True when some heap holds the object; throws ObjectNotFound otherwise.
    bool Validate(const T* object) const;
    // Throws NameAlreadyUsed when the top heap holds the name.
    void CheckNameFree(const String& name) const;
    // Takes the object into the top heap under name after CheckNameFree; on a
    // throw the object is deleted with the argument, so nothing leaks.
    T* Add(const String& name, std::unique_ptr<T> object);

    // Hands the object out of the top heap to the caller, its name free
    // again; null, with nothing changed, when the top heap does not hold it.
    std::unique_ptr<T> TakeFromTop(const T* object);

    void PushHeap() { heaps.emplace_back(); }
    // Tells OnPopHeap, then deletes every object of the top heap and removes
    // it. Nothing happens when there is no heap.
    void PopHeap();

    size_t GetHeapCount() const { return heaps.size(); }
    const std::vector<Heap>& GetHeaps() const { return heaps; }

protected:
    // The top heap is about to be deleted; its objects are still alive.
    virtual void OnPopHeap(const Heap& heap) { (void)heap; }

private:
    std::vector<Heap> heaps; // bottom heap first
};

template <class T>
NamedHeapObjectManager<T>::~NamedHeapObjectManager()
{
    // Top down, one heap at a time out of the vector, so an object's
    // destructor that asks this manager sees only live objects.
    while (!heaps.empty())
    {
        Heap top = std::move(heaps.back());
        heaps.pop_back();
    }
}

template <class T>
T* NamedHeapObjectManager<T>::Get(const String& name) const
{
    for (const Heap& heap : heaps)
    {
        auto found = heap.find(name);
        if (found != heap.end())
        {
            return found->second.get();
        }
    }
    throw NamedHeapObjectManagerException::ObjectNotFound;
}

template <class T>
bool NamedHeapObjectManager<T>::Contains(const T* object) const
{
    if (object == nullptr)
    {
        return false;
    }
    for (const Heap& heap : heaps)
    {
        for (const auto& entry : heap)
        {
            if (entry.second.get() == object)
            {
                return true;
            }
        }
    }
    return false;
}

template <class T>
bool NamedHeapObjectManager<T>::Validate(const T* object) const
{
    if (!Contains(object))
    {
        throw NamedHeapObjectManagerException::ObjectNotFound;
    }
    return true;
}

template <class T>
void NamedHeapObjectManager<T>::CheckNameFree(const String& name) const
{
    if (!heaps.empty() && heaps.back().find(name) != heaps.back().end())
    {
        throw NamedHeapObjectManagerException::NameAlreadyUsed;
    }
}

template <class T>
T* NamedHeapObjectManager<T>::Add(const String& name, std::unique_ptr<T> object)
{
    CheckNameFree(name);
    if (object == nullptr)
    {
        return nullptr;
    }
    if (heaps.empty())
    {
        PushHeap();
    }
    T* added = object.get();
    heaps.back().emplace(name, std::move(object));
    return added;
}

template <class T>
std::unique_ptr<T> NamedHeapObjectManager<T>::TakeFromTop(const T* object)
{
    if (heaps.empty() || object == nullptr)
    {
        return nullptr;
    }
    Heap& top = heaps.back();
    for (auto entry = top.begin(); entry != top.end(); ++entry)
    {
        if (entry->second.get() == object)
        {
            std::unique_ptr<T> taken = std::move(entry->second);
            top.erase(entry);
            return taken;
        }
    }
    return nullptr;
}

template <class T>
void NamedHeapObjectManager<T>::PopHeap()
{
    if (heaps.empty())
    {
        return;
    }
    OnPopHeap(heaps.back());
    Heap top = std::move(heaps.back());
    heaps.pop_back();
}

} // namespace velmar
