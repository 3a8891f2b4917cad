// Entity2DFunctionSupport: what the two source files of the entity-2D family
// share: the 2D entity lookups by parameter position, the argument readers
// and result writers, and the row table of the appearance file.
//
// Lookups by parameter k (0 first) of the running native. The Get forms
// halt when the handle names no 2D entity ("Invalid resource ID" for 0, a
// handle past the registry or a given-back one; "Resource is not of the
// correct type" for another kind) and return null; the handler then returns
// at once. A 2D entity that must be of a class is tested by its kind bits
// (Entity2DKinds.h; a derived class carries its bases' bits), and one of
// another class halts like a handle of the wrong kind. The Find form never
// halts: it serves the rows whose second handle may name nothing and the
// existence test.
//
//     auto* text = GetEntity2DOfKind<TextEntity2D>(processor, 0, Entity2DKind::Text);
//     if (text == nullptr)
//         return;                       // halted
#pragma once

#include "Foundation/String.h"
#include "Script/ZelScriptNativeDeclaration.h"

#include <cstdint>
#include <span>

namespace velmar
{

class Entity2D;
class ZelScriptProcessor;

namespace ScriptFunctions
{

Entity2D* GetEntity2DParameter(ZelScriptProcessor& processor, int32_t k);
Entity2D* FindEntity2DParameter(ZelScriptProcessor& processor, int32_t k);
// A 2D entity whose kind bits include kindBits, or null after the halt.
Entity2D* GetEntity2DParameterOfKind(ZelScriptProcessor& processor, int32_t k, uint32_t kindBits);

template <class T>
T* GetEntity2DOfKind(ZelScriptProcessor& processor, int32_t k, uint32_t kindBits)
{
    return static_cast<T*>(GetEntity2DParameterOfKind(processor, k, kindBits));
}

// Names that belong to the engine ("_World2D_" + world, "_DefaultSprite",
// "_Inventory" and the like): scripts never give back their references.
bool IsEngineName(const String& name);

// The rows of colour, flags, texts, mouse, sprites and dialog boxes, in the
// family's order; GetEntity2DFunctions merges them with the tree and
// transform rows into the family's one order (FamilyRows.h).
std::span<const ZelScriptNativeDeclaration> GetEntity2DAppearanceRows();

} // namespace ScriptFunctions
} // namespace velmar
