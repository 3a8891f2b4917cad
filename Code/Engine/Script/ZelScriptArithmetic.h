// ZelScriptArithmetic: the value rules that the processor's two ways of
// running instructions share (ZelScriptProcessor.cpp, the literal handlers;
// ZelScriptProcessorFastPath.cpp, the fast loop), defined once so that the
// two cannot differ. Internal to the processor: nothing else includes it.
//
// Int arithmetic wraps in 32 bits, by way of unsigned arithmetic (a signed
// overflow would be undefined). Comparisons widen both floats to double and
// add or subtract Epsilon there.
#pragma once

#include <cstdint>

namespace velmar
{
namespace ZelScriptArithmetic
{

constexpr double Epsilon = 1e-6;

__attribute__((always_inline)) inline int32_t WrapAdd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

__attribute__((always_inline)) inline int32_t WrapSub(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

__attribute__((always_inline)) inline int32_t WrapMul(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

} // namespace ZelScriptArithmetic
} // namespace velmar
