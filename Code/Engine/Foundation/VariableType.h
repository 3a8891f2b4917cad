// VariableType: the kind of value a Variable holds.
//
// The codes are stored as 32-bit numbers by the script compiler and in save
// games, so they never change. The names are what variable descriptions
// print. A new variable is Undefined until a setter or Bind gives it a kind.
//
//     0 Int        signed 32-bit integer
//     1 Uint       unsigned 32-bit integer
//     2 Bool       one byte, 0 or 1
//     3 Float      single-precision float
//     4 String     an 8-bit String
//     5 Undefined  no value; prints as nothing
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmar
{

enum class VariableType : int32_t
{
    Int = 0,
    Uint = 1,
    Bool = 2,
    Float = 3,
    String = 4,
    Undefined = 5,
};

inline constexpr const char* VariableTypeNames[] = {"int", "uint", "bool", "float", "string", "undefined"};
static_assert(sizeof(VariableTypeNames) / sizeof(VariableTypeNames[0]) ==
                  static_cast<size_t>(VariableType::Undefined) + 1,
              "one name per variable kind");

// The kind's name; a code outside the table reads as "undefined".
inline const char* GetVariableTypeName(VariableType kind)
{
    const auto code = static_cast<uint32_t>(kind);
    return code <= static_cast<uint32_t>(VariableType::Undefined) ? VariableTypeNames[code] : "undefined";
}

} // namespace velmar
