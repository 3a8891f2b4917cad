// ResourceManagerException: thrown by value as a plain code when a handle
// lookup that must yield an object does not.
//
//     try { Texture* t = rm->GetOrThrow<Texture>(h, ResourceType::Texture); }
//     catch (ResourceManagerException::type code)
//     { ... ResourceManagerException::GetMessage(code) ... }
#pragma once

namespace velmar
{

class ResourceManagerException
{
public:
    enum type
    {
        InvalidResourceId = 0,   // handle 0, past the table, or given back
        IncorrectType = 1,       // a live object of another kind
    };
    static constexpr int Count = 2;

    static const char* GetMessage(type code);
};

} // namespace velmar
