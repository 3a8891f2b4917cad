// FamilyRows: merging a family's tables. See FamilyRows.h.
#include "ScriptLibrary/FamilyRows.h"

#include "ScriptLibrary/NativeOrder.h"

#include <algorithm>

namespace velmar
{
namespace ScriptFunctions
{

std::vector<ZelScriptNativeDeclaration> MergeInNativeOrder(
    std::initializer_list<std::span<const ZelScriptNativeDeclaration>> tables)
{
    std::vector<ZelScriptNativeDeclaration> rows;
    for (const auto table : tables)
    {
        rows.insert(rows.end(), table.begin(), table.end());
    }
    const auto place = [](const ZelScriptNativeDeclaration& row) {
        const int index = FindNativeOrderIndex(row.GetName());
        return index >= 0 ? index : NativeCount;
    };
    // Stable, so each table's own order decides between rows of one place.
    std::stable_sort(rows.begin(), rows.end(),
                     [&place](const ZelScriptNativeDeclaration& a, const ZelScriptNativeDeclaration& b) {
                         return place(a) < place(b);
                     });
    return rows;
}

} // namespace ScriptFunctions
} // namespace velmar
