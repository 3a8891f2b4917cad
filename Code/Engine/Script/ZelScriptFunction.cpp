// ZelScriptFunction: declaration, code and locals of one script function.
#include "Script/ZelScriptFunction.h"

namespace velmar
{

ZelScriptFunction::ZelScriptFunction()
    : Resource(ResourceType::ZelScriptFunction), locals(std::make_unique<LocalVariableContainer>())
{
}

ZelScriptFunction::~ZelScriptFunction() = default;

void ZelScriptFunction::SetHandler(ZelScriptNativeHandler handler, VariableType result)
{
    nativeHandler = handler;
    resultKind = result;
}

void ZelScriptFunction::SetCode(const uint8_t* bytes, int32_t size)
{
    prepared.Clear();
    if (bytes == nullptr || size <= 0)
    {
        code.clear();
        return;
    }
    code.assign(bytes, bytes + size);
}

void ZelScriptFunction::AddArgument(VariableType kind, int32_t arraySize)
{
    parameterKinds.push_back(kind);
    parameterSizes.push_back(arraySize);
}

void ZelScriptFunction::AddArguments(int32_t count, VariableType kind, int32_t arraySize)
{
    for (int32_t i = 0; i < count; ++i)
    {
        AddArgument(kind, arraySize);
    }
}

void ZelScriptFunction::AddLocal(VariableType kind, int32_t arraySize)
{
    localKinds.push_back(kind);
    localSizes.push_back(arraySize);
    // The slot layout changed: code checked against the old one may not run.
    prepared.Clear();
}

void ZelScriptFunction::SetLocalKind(int32_t slot, VariableType kind)
{
    if (slot < 0 || slot >= GetLocalCount())
    {
        return;
    }
    localKinds[static_cast<size_t>(slot)] = kind;
    prepared.Clear();
}

void ZelScriptFunction::ClearLocals()
{
    if (locals == nullptr)
    {
        return;
    }
    // DeleteAll unregisters each local, sets its count to 0 and deletes it.
    locals->DeleteAll();
    locals.reset();
}

bool ZelScriptFunction::Prepare(String& error)
{
    if (IsNative() || IsPrepared())
    {
        return true;
    }
    return prepared.Prepare(*this, error);
}

} // namespace velmar
