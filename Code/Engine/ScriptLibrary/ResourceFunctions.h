// ResourceFunctions: the resource family of natives, registered ninth:
// scripts load and find textures, models, skin-mesh animations, fonts and
// materials, make materials and billboards of their own, set up lights,
// play videos and drive animated materials.
//
// Load and Get. LoadX acquires the resource by name through its container
// and keeps that reference in the script system's world-scope list of its
// kind, given back at the world's full release. GetX gives its reference
// back at once when the resource was loaded already (its count unchanged);
// a resource that only this call loaded is kept as LoadX keeps it (a
// material, which has no list, stays with its container), so the handle
// returned names it and not a slot that the next object reuses. Names are
// content names: one that would leave the player's folder (absolute, a ".."
// component, a drive or a control byte) logs a warning and gives 0.
//
// Script-owned objects. CreateMaterial, CreateMaterialCopy and
// CreateBillboard count their creation reference as the script's
// (Resource::GetScriptReferenceCount); ReleaseMaterial and ReleaseBillboard
// give back only such references. An engine object (a name beginning with
// "_" or "+"), or one the script holds no reference to, logs a warning and
// is left as it is: releasing it would free what the world still draws.
// CreateBillboard of a name that is taken halts with "The billboard %s
// already exists".
//
// SetBillboardProperties gives the billboard a clamped copy of the material
// with the texture as its stage; the copy is shared by every billboard set
// to the same material and texture, and goes with the last of them.
//
// Videos are held by identifiers of the video manager (small numbers from
// 1, never reused); the four video natives run under the native guard, so a
// wrong kind, an unknown name or identifier and a failing state change halt
// with the exception's text.
//
//     ScriptFunctions::RegisterResourceFunctions(system.GetFunctions());
#pragma once

#include "Script/ZelScriptNativeDeclaration.h"

#include <span>

namespace velmar
{

class String;
class ZelScriptFunctionContainer;

namespace ScriptFunctions
{

// The rows of the family, in registration order.
std::span<const ZelScriptNativeDeclaration> GetResourceFunctions();

void RegisterResourceFunctions(ZelScriptFunctionContainer& functions);

// True for the names that content and scripts may load by: empty, or a
// relative name without "..", drive, colon or control byte, which the
// container's folder prefix keeps inside the player's folder.
bool IsContentName(const String& name);

} // namespace ScriptFunctions
} // namespace velmar
