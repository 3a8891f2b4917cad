// VertexAnimationException: thrown by value as a plain code when a vertex
// animation cannot play on a vertex buffer. Its text is entry 4 of the
// shared table (ExceptionMessages.h), which the script functions halt with.
#pragma once

namespace velmar
{

class VertexAnimationException
{
public:
    enum type
    {
        // The buffer's vertex layout or vertex count is not the file's.
        Incompatible = 0,
    };
    static constexpr int Count = 1;

    static const char* GetMessage(type code);
};

} // namespace velmar
