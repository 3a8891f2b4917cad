// NativeArguments: reading a native's arguments and writing its result, the
// few lines every family file of the script library would otherwise repeat.
//
// k counts parameters as ZelScriptProcessor::GetParameter does; a text
// argument is read through the processor's string arguments, which count
// from the first parameter.
//
//     const int32_t entity = IntAt(processor, 0);
//     ReturnFlag(processor, entity != 0);
#pragma once

#include "Foundation/String.h"
#include "Foundation/Variable.h"
#include "Foundation/VariableType.h"
#include "Script/ZelScriptFunction.h"
#include "Script/ZelScriptProcessor.h"

#include <cstdint>

namespace velmar::ScriptFunctions::NativeArguments
{

inline int32_t IntAt(ZelScriptProcessor& processor, int32_t k)
{
    return ZelScriptProcessor::GetIntValue(processor.GetParameter(k));
}

inline float FloatAt(ZelScriptProcessor& processor, int32_t k)
{
    return ZelScriptProcessor::GetFloatValue(processor.GetParameter(k));
}

inline bool FlagAt(ZelScriptProcessor& processor, int32_t k)
{
    return IntAt(processor, k) != 0;
}

inline String TextAt(ZelScriptProcessor& processor, int32_t k)
{
    return processor.GetStringArgument(k - (processor.GetCurrentFunction()->GetParameterCount() - 1));
}

// The running native's name, for the messages that name it.
inline const char* NativeName(ZelScriptProcessor& processor)
{
    return processor.GetCurrentFunction()->GetName().GetText();
}

inline void ReturnInt(ZelScriptProcessor& processor, int32_t value)
{
    processor.GetResult().SetInt(VariableType::Int, value);
}

inline void ReturnFlag(ZelScriptProcessor& processor, bool flag)
{
    ReturnInt(processor, flag ? 1 : 0);
}

inline void ReturnFloat(ZelScriptProcessor& processor, float value)
{
    processor.GetResult().SetFloat(VariableType::Float, value);
}

inline void ReturnText(ZelScriptProcessor& processor, const String& text)
{
    processor.GetResult().SetString(VariableType::String, text);
}

} // namespace velmar::ScriptFunctions::NativeArguments
