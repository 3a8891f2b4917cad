// SetDefinitionException: thrown by value when an entity cannot take a
// definition's model or collision geometry. Its catchers (the scene-graph
// loader, the script functions) log or halt with texts of their own.
#pragma once

namespace velmar
{

class SetDefinitionException
{
public:
    enum type
    {
        // The definition's model could not be loaded.
        Model = 0,
        // The definition's collision geometry could not be loaded.
        Geometry = 1,
    };
};

} // namespace velmar
