// VertexAnimationFunctions: the 3 vertex animation natives and their
// registration table.
#include "ScriptLibrary/VertexAnimationFunctions.h"

#include "Foundation/NamedHeapObjectManagerException.h"
#include "Foundation/ResourceManager.h"
#include "Foundation/String.h"
#include "Foundation/Variable.h"
#include "Graphics/Model.h"
#include "Graphics/VertexAnimationException.h"
#include "Graphics/VertexAnimationManager.h"
#include "Script/ZelScriptProcessor.h"

#include <exception>

namespace velmar
{
namespace ScriptFunctions
{
namespace
{

constexpr VariableType Int = VariableType::Int;
constexpr VariableType None = VariableType::Undefined;

// Throws when there is no manager, so call it inside a step given to RunCaught, which turns the
// throw into a halt.
VertexAnimationManager& Animations()
{
    VertexAnimationManager* animations = VertexAnimationManager::GetInstance();
    if (animations == nullptr)
    {
        throw NamedHeapObjectManagerException::ObjectNotFound;
    }
    return *animations;
}

// Bad handles halt with the registry's text before the manager is asked,
// so they are not taken for the manager's unknown errors.
Model& ModelAt(ZelScriptProcessor& processor, int32_t offset)
{
    ResourceManager* registry = ResourceManager::GetInstance();
    if (registry == nullptr)
    {
        // ModelAt runs before RunCaught in both natives that use it, so this throw, like one from
        // GetOrThrow, passes out of the native instead of reaching the handlers below.
        throw ResourceManagerException::InvalidResourceId;
    }
    return *registry->GetOrThrow<Model>(processor.GetIntArgument(offset), ResourceType::Model);
}

// Runs the step and halts with the text of what it throws, in the order
// the manager's failures are told apart.
template <class Step>
void RunCaught(ZelScriptProcessor& processor, Step step)
{
    // The catch-all has to stay last. The two code types have handlers of their own because each
    // needs its own GetMessage to become text.
    try
    {
        step();
    }
    catch (VertexAnimationException::type code)
    {
        processor.Halt("%s", VertexAnimationException::GetMessage(code));
    }
    catch (NamedHeapObjectManagerException::type code)
    {
        processor.Halt("%s", NamedHeapObjectManagerException::GetMessage(code));
    }
    catch (const std::exception& error)
    {
        // The message goes in as an argument to "%s", so a percent sign in it is not read as a
        // format.
        processor.Halt("%s", error.what());
    }
    catch (...)
    {
        processor.Halt("Unknown error");
    }
}

void GetVertexAnimation(ZelScriptProcessor& processor)
{
    const String name = processor.GetStringArgument(0);
    RunCaught(processor, [&processor, &name] {
        VertexAnimationManager& animations = Animations();
        // The result is set only once both calls have returned; an unknown name throws first and
        // leaves it unset.
        processor.GetResult().SetInt(Int, animations.GetIdentifier(animations.Get(name)));
    });
}

void SetModelVertexAnimation(ZelScriptProcessor& processor)
{
    // Offsets count back from the last argument, which is 0: of the two declared by "i i", the
    // model is at 0 - (2 - 1) = -1 and the identifier at 0.
    Model& model = ModelAt(processor, -1);
    const int32_t identifier = processor.GetIntArgument(0);
    RunCaught(processor, [&model, identifier] {
        VertexAnimationManager& animations = Animations();
        // The identifier is looked up before AddInstance is entered, so an unknown one halts with
        // nothing added to the buffer.
        animations.AddInstance(model.GetVertexBuffer(), animations.GetByIdentifier(identifier));
    });
}

void StopModelVertexAnimation(ZelScriptProcessor& processor)
{
    Model& model = ModelAt(processor, 0);
    RunCaught(processor, [&model] {
        // With no manager there is nothing to stop, so this does nothing where the other two
        // natives halt.
        if (VertexAnimationManager* animations = VertexAnimationManager::GetInstance())
        {
            animations->RemoveInstance(model.GetVertexBuffer());
        }
    });
}

// clang-format off
constexpr ZelScriptNativeDeclaration VertexAnimationFunctionTable[] = {
    {"GetVertexAnimation",       &GetVertexAnimation,       Int,  "s"},
    {"SetModelVertexAnimation",  &SetModelVertexAnimation,  None, "i i"},
    {"StopModelVertexAnimation", &StopModelVertexAnimation, None, "i"},
};
// clang-format on

} // namespace

// The span views a table with static storage, so it stays valid after the return.
std::span<const ZelScriptNativeDeclaration> GetVertexAnimationFunctions()
{
    return VertexAnimationFunctionTable;
}

void RegisterVertexAnimationFunctions(ZelScriptFunctionContainer& functions)
{
    ZelScriptNativeDeclaration::DeclareAll(functions, VertexAnimationFunctionTable);
}

} // namespace ScriptFunctions
} // namespace velmar
