// ScriptConstants: the global variables and constants that the script
// function library gives every script, after the language's own
// (ZelScriptBuiltInVariables).
//
// The script system's bindings call these in this order while the system is
// built, so the variables are made (and take their handles) in this order:
//
//     CreateAlignmentVariables     ALIGN_LEFT 0, ALIGN_CENTRE 1, ALIGN_RIGHT 2,
//                                  ALIGN_TOP 0, ALIGN_BOTTOM 2
//     CreateReservedInputVariables nothing (kept as a step of its own)
//     CreateInputVariables         "KEY_" + each key name of the key-name
//                                  table in table order (its key code), then
//                                  X_MOUSE_AXIS 0, Y_MOUSE_AXIS 1, Z_MOUSE_AXIS 2,
//                                  LEFT_MOUSE_BUTTON 0, MIDDLE_MOUSE_BUTTON 2,
//                                  RIGHT_MOUSE_BUTTON 1
//     CreateWorldVariables         worldEntityID, world2DEntityID (int
//                                  constants 0; the world writes its roots'
//                                  handles into them, lifting the flag for the
//                                  write), worldData (string, empty), and the
//                                  float[3] global arrays particleTranslation
//                                  and particleVelocity (0.0 each)
//
// All but worldData and the particle arrays are int constants. The particle
// arrays are laid out as the compiler lays out a global array: elements
// "particleTranslation[0]" to "[2]", each with array size 3 and its index,
// element 0 the head holding the element list; the two arrays' elements are
// made alternately (translation 0, velocity 0, translation 1, ...).
#pragma once

namespace velmar
{

class VariableContainer;

namespace ScriptFunctions
{

void CreateAlignmentVariables(VariableContainer& globals);
void CreateReservedInputVariables(VariableContainer& globals);
void CreateInputVariables(VariableContainer& globals);
void CreateWorldVariables(VariableContainer& globals);

} // namespace ScriptFunctions
} // namespace velmar
