// MapContainer_DefaultCreate<T>: a MapContainer whose T can be made plainly.
//
// A container with no creators makes a plain T for any type name (the script
// function and processor containers, the save games). Once a creator is
// registered, the rules of MapContainer<T>::Create hold: an empty type name
// takes the creator first in byte order, an unknown one makes nothing.
//
//     class VariableContainerBase : public MapContainer_DefaultCreate<Variable> { ... };
#pragma once

#include "Foundation/MapContainer.h"
#include "Foundation/String.h"

namespace velmar
{

template <class T>
class MapContainer_DefaultCreate : public MapContainer<T>
{
public:
    // As MapContainer<T>::Create, with a plain T when no creator is registered.
    T* Create(const String& name, const String& typeName) override;
};

template <class T>
T* MapContainer_DefaultCreate<T>::Create(const String& name, const String& typeName)
{
    if (this->HasCreators())
    {
        return MapContainer<T>::Create(name, typeName);
    }
    if (this->Exists(name))
    {
        return nullptr;
    }
    return this->Adopt(name, new T());
}

} // namespace velmar
