// NamedHeapObjectManagerException: thrown by value as a plain code when a named
// heap misses a name or an object, or already holds a name being added.
// Its texts are entries 0 and 1 of the shared table (ExceptionMessages.h).
#pragma once

namespace velmar
{

class NamedHeapObjectManagerException
{
public:
    enum type
    {
        ObjectNotFound = 0,
        NameAlreadyUsed = 1,
    };
    static constexpr int Count = 2;

    static const char* GetMessage(type code);
};

} // namespace velmar
