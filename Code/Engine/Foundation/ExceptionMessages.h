// ExceptionMessages: the one message table that several exception types share.
//
// The named-heap, script-processor and vertex-animation exceptions read their
// texts from consecutive runs of this table, each adding its own offset to its
// code: NamedHeapObjectManagerException at 0, ZelScriptProcessorException at 2,
// VertexAnimationException at 4. Keep the entries in this order; the offsets
// depend on it.
#pragma once

namespace velmar
{

constexpr int SharedMessageNamedHeapBase = 0;
constexpr int SharedMessageScriptProcessorBase = 2;
constexpr int SharedMessageVertexAnimationBase = 4;
constexpr int SharedMessageCount = 5;

// The entry's text; an index outside the table gives UnknownExceptionMessage.
const char* GetSharedExceptionMessage(int entry);

// The text for a code that no table knows (also the native-call guard's text
// for an exception of a type without messages).
constexpr const char* UnknownExceptionMessage = "An unknown error has occurred";

} // namespace velmar
