// ThickSplineRenderException: thrown by value when a spline tube cannot get
// its buffers. The buffer's own Create has logged the device error already;
// the text here is what a script halts with.
#pragma once

namespace velmar
{

class ThickSplineRenderException
{
public:
    enum type
    {
        // The index or the vertex buffer of the tube could not be created.
        BufferCreation = 0,
    };
    static constexpr int Count = 1;

    static const char* GetMessage(type code);
};

} // namespace velmar
