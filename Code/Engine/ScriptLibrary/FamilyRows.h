// FamilyRows: a family whose rows live in several source files (one table
// per file, each in the family's order) registers them as one table in the
// family's order (NativeOrder.h).
//
//     static const std::vector<ZelScriptNativeDeclaration> rows =
//         MergeInNativeOrder({GetWorldControlRows(), GetSaveGameRows()});
#pragma once

#include "Script/ZelScriptNativeDeclaration.h"

#include <initializer_list>
#include <span>
#include <vector>

namespace velmar
{
namespace ScriptFunctions
{

// The rows of the tables, ordered by their places in the order; a row that
// the order does not know goes last, where the registration test finds it.
std::vector<ZelScriptNativeDeclaration> MergeInNativeOrder(
    std::initializer_list<std::span<const ZelScriptNativeDeclaration>> tables);

} // namespace ScriptFunctions
} // namespace velmar
