// IOutput<T>: the callback through which a query hands back its results one
// at a time, so that the query allocates nothing and the receiver decides
// what to keep. A model's pick sends the squared hit value of each triangle
// it meets; the world's entity pick forwards each value with its entity.
#pragma once

namespace velmar
{

template <typename T>
class IOutput
{
public:
    virtual ~IOutput() = default;

    virtual void Output(const T* value) = 0;
};

} // namespace velmar
