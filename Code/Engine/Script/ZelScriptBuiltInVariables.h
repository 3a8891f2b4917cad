// ZelScriptBuiltInVariables: the global variables and constants that the
// script language itself gives every script, and the one way built-ins are
// made.
//
// Create makes the language's own rows in the global VariableContainer, in
// this order (the order fixes their handles, so it does not change):
//
//     X Y Z W                int constants 0 1 2 3 (vector component indexes)
//     PI TWOPI               float constants 3.1415927, 6.2831855
//     DEGTORAD RADTODEG      float constants 0.017453292, 57.29578
//     MAX_ARRAY_SIZE         int constant 8192, also the compiler's array limit
//     MAIN_THREAD_PRIORITY   int constant 0
//     this frameCount        ints, 0; each processor writes them per update
//     time timeStep          floats, 0 and 0.016666668; likewise
//     threadCount            int 0; nothing writes it
//     debugFontID            int constant: the default font's handle, which is
//                            0 until fonts exist
//
// The script function library adds its own constants after these (ALIGN_,
// KEY_ and the mouse constants, the world variables) through the same
// helpers. Every built-in is made with the type name "Variable" and its own
// storage; a constant gets its value first and then the constant flag, so a
// script's assignment to it compiles and changes nothing. A name that is
// already taken is logged as an error and skipped: the existing variable is
// left as it is.
#pragma once

#include "Foundation/VariableType.h"

#include <cstdint>

namespace velmar
{

class Variable;
class VariableContainer;

class ZelScriptBuiltInVariables
{
public:
    static constexpr int32_t MaxArraySize = 8192;

    // The language's own rows, in the order above.
    static void Create(VariableContainer& globals);

    // A global of that kind holding 0 (the empty text for a string), or
    // null when the name is taken.
    static Variable* CreateVariable(VariableContainer& globals, const char* name, VariableType kind);
    static Variable* CreateIntConstant(VariableContainer& globals, const char* name, int32_t value);
    static Variable* CreateFloatConstant(VariableContainer& globals, const char* name, float value);
};

} // namespace velmar
