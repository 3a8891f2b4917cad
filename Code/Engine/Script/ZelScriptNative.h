// ZelScriptNative: how an engine function is called from a script.
//
// A native is a ZelScriptFunction whose body is a ZelScriptNativeHandler:
// a plain function that takes the calling processor. It is declared like
// this (the registration routines of the script function library):
//
//     ZelScriptFunction* f = ZelScriptFunctionContainer::GetInstance()->Create("Clamp", String());
//     f->SetHandler(&ScriptFunctions::Clamp, VariableType::Float);   // result kind 0, 3, 4 or 5
//     f->AddArguments(3, VariableType::Float, 0);                    // or AddArgument per parameter
//
// How a handler works (all on the ZelScriptProcessor it is given; see
// ZelScriptProcessor.h for the exact contracts):
//
// Reading arguments. Arguments are the caller's own Variables, by reference.
//   processor.GetArgument(offset)  the Variable& at offset from the last
//                                  argument: 0 is the last, -1 the one before;
//                                  argument k of n is at offset k - (n - 1)
//   processor.GetParameter(k)      the same by position k = 0 .. n - 1 of the
//                                  running native's declared parameters
//   GetFloatArgument / GetIntArgument (offset)   the lenient number rules: a
//                                  float as is / truncated toward zero
//                                  (saturating, NaN 0); int, uint, bool by
//                                  their value; a string reads as 0
//   GetStringArgument (offset)     a copy of the text (a number's ToString)
//   GetVector2Argument / GetVector3Argument (offset)   float elements of an
//                                  array argument into a Vector3 (z = 0 for 2);
//                                  an argument with fewer elements halts
//   GetArrayArgument (offset, n, elements)   the first n element Variables of
//                                  an array argument, to read or write; an
//                                  argument with fewer halts naming the
//                                  native and the argument (false). The one
//                                  bounds check of fixed-size arrays.
//   RequireIntArgument / RequireStringArgument (offset)   the strict readers
//                                  of the guarded natives: they throw
//                                  ZelScriptProcessorException::NotNumeric /
//                                  NotString on the wrong kind
//   GetArrayElement (array, i)     element i of an array argument (local
//                                  arrays live in consecutive value-stack
//                                  slots, globals in their element list), or
//                                  null past its end (a scalar counts as 1).
//                                  Never read Variable::GetArrayIndex of an
//                                  argument yourself: stack positions do not
//                                  fit its 16 bits.
// Writing. Write an argument with the Variable setters (SetInt, SetFloat,
//   SetText ...); the caller's variable changes. Write the result with one
//   setter on processor.GetResult(), the current frame's result Variable (it
//   already has the declared kind; an int 0 for result kind 5). Return then
//   copies it to the processor's returnValue, unless the result kind is 5.
// Halting. processor.Halt(format, ...) is printf-style: pass outside text
//   as an argument ("%s"), never as the format. Only the first halt of a
//   processor is logged ("Error: ZelScriptProcessor %s halted in function
//   %s, %s\r\n" and the call trace); it sets the script-error flag. Return
//   normally afterwards; the processor stops when the call ends.
// Waiting and yielding. SetYielded(true) ends the slice once the call has
//   returned; with SetWaitFrames(n) or SetWaitSeconds(t) as well, the script
//   goes on n updates later / once the time steps add up to t. Yield alone
//   goes on in the next update.
// Stopping. processor.Stop() stops the script and logs
//   "**** ZelScriptProcessor %s stopped ****\r\n".
// Replacing the own frame ("CallFunction"). processor.ReplaceFrame(f) or
//   ReplaceFrame(name): Return, keepFrame, Call; f runs in the same slice
//   and its parameters are whatever lies at the argument base (the
//   processor halts when they would lie below the argument stack). A name
//   that is no function halts naming it. Elsewhere, CallByName(name) is
//   Call with the same care.
// Replacing or releasing a running processor (a native of this processor
//   that resets it, calls into it or has its owner release it) is safe:
//   Reset, the following Call and the final release take effect when the
//   native returns, and the slice ends there.
//
// Exceptions. Every native runs inside a catch-all: an escaping
// ZelScriptProcessorException, NamedHeapObjectManagerException or
// ResourceManagerException halts the script with the exception's text, any
// other exception with "An unknown error has occurred". CallNativeGuarded
// is that same guard for a wrapper handler that runs a body.
#pragma once

namespace velmar
{

class ZelScriptProcessor;

using ZelScriptNativeHandler = void (*)(ZelScriptProcessor& processor);

// Runs body on the processor; an escaping exception becomes a halt of the
// processor with the exception's text (see the head comment).
void CallNativeGuarded(ZelScriptProcessor& processor, ZelScriptNativeHandler body);

} // namespace velmar
