// FloatArrayArguments: parameter positions onto the processor's bounds check.
#include "ScriptLibrary/FloatArrayArguments.h"

#include "Foundation/Variable.h"
#include "Foundation/VariableType.h"
#include "Foundation/Vector3.h"
#include "Script/ZelScriptFunction.h"
#include "Script/ZelScriptProcessor.h"

namespace velmar
{
namespace ScriptFunctions
{
namespace
{

// Parameter k of n is the argument at offset k - (n - 1).
int32_t OffsetOf(const ZelScriptProcessor& processor, int32_t parameter)
{
    // The parameter count comes from the running native: with two parameters, parameter 0 maps to
    // offset -1 and parameter 1 to offset 0. Adding a parameter to a native's row therefore shifts
    // the offsets of those before it.
    const ZelScriptFunction* function = processor.GetCurrentFunction();
    const int32_t count = function != nullptr ? function->GetParameterCount() : 0;
    return parameter - (count - 1);
}

} // namespace

bool GetFloatElements(ZelScriptProcessor& processor, int32_t parameter, int32_t count, Variable** elements)
{
    return processor.GetArrayArgument(OffsetOf(processor, parameter), count, elements);
}

bool ReadFloats(ZelScriptProcessor& processor, int32_t parameter, int32_t count, float* values)
{
    // The largest array read is a Matrix4.
    constexpr int32_t MaxElements = 16;
    Variable* elements[MaxElements] = {};
    // The count is tested first, so GetFloatElements never fills more than the 16 slots of
    // elements.
    const bool complete = count <= MaxElements && GetFloatElements(processor, parameter, count, elements);
    for (int32_t i = 0; i < count; ++i)
    {
        // The elements are dereferenced only after a complete check. Otherwise every value becomes
        // 0, so the caller's buffer is never left uninitialised.
        values[i] = complete ? ZelScriptProcessor::GetFloatValue(*elements[i]) : 0.0f;
    }
    return complete;
}

bool ReadVector3(ZelScriptProcessor& processor, int32_t parameter, Vector3& v)
{
    float values[3];
    const bool read = ReadFloats(processor, parameter, 3, values);
    // v is overwritten even when the read fails, so callers must test the result before using it.
    v = Vector3(values[0], values[1], values[2]);
    return read;
}

void WriteFloats(Variable* const* elements, const float* values, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        // The pointers must come from a successful GetFloatElements, as they are not tested here.
        elements[i]->SetFloat(VariableType::Float, values[i]);
    }
}

} // namespace ScriptFunctions
} // namespace velmar
