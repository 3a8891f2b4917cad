// ScriptLibraryBindings: the library's built-ins and its families, in order.
#include "ScriptLibrary/ScriptLibraryBindings.h"

#include "Foundation/LogFile.h"
#include "Foundation/VariableContainer.h"
#include "Script/ZelScriptBuiltInVariables.h"
#include "Script/ZelScriptSystem.h"
#include "ScriptLibrary/CoreFunctions.h"
#include "ScriptLibrary/Entity2DFunctions.h"
#include "ScriptLibrary/EntityFunctions.h"
#include "ScriptLibrary/DefinitionFunctions.h"
#include "ScriptLibrary/FileFunctions.h"
#include "ScriptLibrary/InputFunctions.h"
#include "ScriptLibrary/InteractionFunctions.h"
#include "ScriptLibrary/MathFunctions.h"
#include "ScriptLibrary/MatrixFunctions.h"
#include "ScriptLibrary/ResourceFunctions.h"
#include "ScriptLibrary/ScriptConstants.h"
#include "ScriptLibrary/SoundFunctions.h"
#include "ScriptLibrary/VectorFunctions.h"
#include "ScriptLibrary/VertexAnimationFunctions.h"
#include "ScriptLibrary/WorldFunctions.h"

namespace velmar
{
namespace
{

// A family joins this list, at its place in the registration order, once
// its first handlers are built; its table lists the rows that exist, each
// at its place in the family's order.
constexpr ScriptLibraryFamily BuiltFamilies[] = {
    {NativeFamily::Core, &ScriptFunctions::GetCoreFunctions, &ScriptFunctions::RegisterCoreFunctions},
    {NativeFamily::Math, &ScriptFunctions::GetMathFunctions, &ScriptFunctions::RegisterMathFunctions},
    {NativeFamily::Vector2, &ScriptFunctions::GetVector2Functions, &ScriptFunctions::RegisterVector2Functions},
    {NativeFamily::Vector3, &ScriptFunctions::GetVector3Functions, &ScriptFunctions::RegisterVector3Functions},
    {NativeFamily::Matrix3, &ScriptFunctions::GetMatrix3Functions, &ScriptFunctions::RegisterMatrix3Functions},
    {NativeFamily::Matrix4, &ScriptFunctions::GetMatrix4Functions, &ScriptFunctions::RegisterMatrix4Functions},
    {NativeFamily::Entity2D, &ScriptFunctions::GetEntity2DFunctions, &ScriptFunctions::RegisterEntity2DFunctions},
    {NativeFamily::Entity, &ScriptFunctions::GetEntityFunctions, &ScriptFunctions::RegisterEntityFunctions},
    {NativeFamily::Resource, &ScriptFunctions::GetResourceFunctions, &ScriptFunctions::RegisterResourceFunctions},
    {NativeFamily::Input, &ScriptFunctions::GetInputFunctions, &ScriptFunctions::RegisterInputFunctions},
    {NativeFamily::World, &ScriptFunctions::GetWorldFunctions, &ScriptFunctions::RegisterWorldFunctions},
    {NativeFamily::Sound, &ScriptFunctions::GetSoundFunctions, &ScriptFunctions::RegisterSoundFunctions},
    {NativeFamily::File, &ScriptFunctions::GetFileFunctions, &ScriptFunctions::RegisterFileFunctions},
    {NativeFamily::Interaction, &ScriptFunctions::GetInteractionFunctions,
     &ScriptFunctions::RegisterInteractionFunctions},
    {NativeFamily::VertexAnimation, &ScriptFunctions::GetVertexAnimationFunctions,
     &ScriptFunctions::RegisterVertexAnimationFunctions},
    {NativeFamily::Definition, &ScriptFunctions::GetDefinitionFunctions,
     &ScriptFunctions::RegisterDefinitionFunctions},
};

} // namespace

// Variables go straight into the global container, so the system argument is left unused. The
// order of the five calls is part of the contract: a variable's place decides its handle, so a new
// step put in the middle would shift the handles of everything made after it.
void ScriptLibraryBindings::CreateBuiltInVariables(ZelScriptSystem& /*system*/)
{
    VariableContainer* globals = VariableContainer::GetInstance();
    // Each creator below takes the container by reference, so this one test covers all five.
    // Without a container no variable is made, and the caller learns of it only from the log,
    // since nothing is returned.
    if (globals == nullptr)
    {
        LogLine("Error: ZelScriptSystem::CreateBuiltInVariables(), there is no global variable container\r\n");
        return;
    }
    ZelScriptBuiltInVariables::Create(*globals);
    ScriptFunctions::CreateAlignmentVariables(*globals);
    ScriptFunctions::CreateReservedInputVariables(*globals);
    ScriptFunctions::CreateInputVariables(*globals);
    ScriptFunctions::CreateWorldVariables(*globals);
}

// Walks BuiltFamilies from front to back and lets each row register its own family. The place of a
// row in the table is the registration order: the family tag is not read here and nothing is
// sorted.
void ScriptLibraryBindings::RegisterFunctions(ZelScriptSystem& system)
{
    for (const ScriptLibraryFamily& family : BuiltFamilies)
    {
        // Only registerFamily is called here; the rows pointer beside it serves readers of
        // GetBuiltFamilies. Both pointers of a row must therefore stand for the same declarations,
        // as they do for Sound, where each uses SoundFunctionTable.
        family.registerFamily(system.GetFunctions());
    }
}

// Gives a view of the table, not a copy. The array has static storage, so the span stays valid for
// the whole run and callers need not keep anything alive.
std::span<const ScriptLibraryFamily> ScriptLibraryBindings::GetBuiltFamilies()
{
    return BuiltFamilies;
}

} // namespace velmar
