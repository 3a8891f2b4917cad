// ZelScriptProcessorException: thrown by value as a plain code when a script
// value is read as a kind it does not hold. The native-call guard turns it
// into a halt of the calling processor with the code's text. Its texts are
// entries 2 and 3 of the shared table (ExceptionMessages.h).
#pragma once

namespace velmar
{

class ZelScriptProcessorException
{
public:
    enum type
    {
        NotNumeric = 0,
        NotString = 1,
    };
    static constexpr int Count = 2;

    static const char* GetMessage(type code);
};

} // namespace velmar
