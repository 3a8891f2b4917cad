// MathFunctions: the 17 scalar math natives and their registration table.
#include "ScriptLibrary/MathFunctions.h"

#include "Foundation/MathUtil.h"
#include "Foundation/Variable.h"
#include "Script/ZelScriptProcessor.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace velmar
{
namespace ScriptFunctions
{
namespace
{

// Each native here takes the same path: it reads its arguments from the processor by position,
// works out a value, and leaves it in the processor's result or, for Clamp, in the caller's own
// first argument. The small helpers at the top do the reading, the narrowing to float and the
// angle conversion, so a native holds little but its formula. The state that outlives a call is
// the engine's random generator, which the random natives advance. The table ties each script name
// to its function, result type and parameter list, and registration hands that table over whole.
constexpr VariableType Int = VariableType::Int;
constexpr VariableType Float = VariableType::Float;
constexpr VariableType None = VariableType::Undefined;

constexpr float DegreesToRadians = 0.017453292f;
constexpr float RadiansToDegrees = 57.29578f;

float FloatAt(ZelScriptProcessor& processor, int32_t k)
{
    return ZelScriptProcessor::GetFloatValue(processor.GetParameter(k));
}

int32_t IntAt(ZelScriptProcessor& processor, int32_t k)
{
    return ZelScriptProcessor::GetIntValue(processor.GetParameter(k));
}

void Return(ZelScriptProcessor& processor, double value)
{
    processor.GetResult().SetFloat(Float, static_cast<float>(value));
}

// The degrees of the first argument in radians, the product held as a float.
double RadiansAt(ZelScriptProcessor& processor)
{
    return static_cast<double>(FloatAt(processor, 0) * DegreesToRadians);
}

// Radians held as a float, then turned into degrees.
double ToDegrees(double radians)
{
    // ASin of 1 comes to about 90.0000036 here, and the narrowing in Return then rounds it to
    // exactly 90.
    return static_cast<double>(static_cast<float>(radians)) * static_cast<double>(RadiansToDegrees);
}

// r: two draws of the shared generator, a x 32768 + b, cut to 30 bits.
uint32_t Draw30()
{
    // Two statements fix which draw is the high part; inside one expression the order would be
    // unspecified. The largest draws, 32767 and 32767, give 1073741823, which is the mask itself.
    const auto a = static_cast<uint32_t>(Random15());
    const auto b = static_cast<uint32_t>(Random15());
    return (a * 32768u + b) & 0x3FFFFFFFu;
}

void Squared(ZelScriptProcessor& processor)
{
    const double x = FloatAt(processor, 0);
    Return(processor, x * x);
}

void Sqrt(ZelScriptProcessor& processor)
{
    // A negative argument gives NaN, which is stored like any other result.
    Return(processor, std::sqrt(static_cast<double>(FloatAt(processor, 0))));
}

// The first argument is part of the signature but plays no part.
void Pow(ZelScriptProcessor& processor)
{
    // Parameter 1 is the base and parameter 2 the exponent, so Pow(0, 2, 3) gives 8.
    Return(processor, std::pow(static_cast<double>(FloatAt(processor, 1)), static_cast<double>(FloatAt(processor, 2))));
}

void Sin(ZelScriptProcessor& processor)
{
    Return(processor, std::sin(RadiansAt(processor)));
}

void Cos(ZelScriptProcessor& processor)
{
    Return(processor, std::cos(RadiansAt(processor)));
}

void Tan(ZelScriptProcessor& processor)
{
    // No float equals a quarter turn exactly, so 90 degrees gives a very large finite number
    // instead of an infinity.
    Return(processor, std::tan(RadiansAt(processor)));
}

void ASin(ZelScriptProcessor& processor)
{
    // Outside -1 to 1 the arc sine is NaN, and the conversion to degrees keeps it NaN.
    Return(processor, ToDegrees(std::asin(static_cast<double>(FloatAt(processor, 0)))));
}

void ACos(ZelScriptProcessor& processor)
{
    Return(processor, ToDegrees(std::acos(static_cast<double>(FloatAt(processor, 0)))));
}

void ATan(ZelScriptProcessor& processor)
{
    Return(processor, ToDegrees(std::atan(static_cast<double>(FloatAt(processor, 0)))));
}

void Floor(ZelScriptProcessor& processor)
{
    Return(processor, std::floor(static_cast<double>(FloatAt(processor, 0))));
}

void Ceil(ZelScriptProcessor& processor)
{
    Return(processor, std::ceil(static_cast<double>(FloatAt(processor, 0))));
}

// Writes into the caller's variable, which becomes a float.
void Clamp(ZelScriptProcessor& processor)
{
    float value = FloatAt(processor, 0);
    const float minimum = FloatAt(processor, 1);
    const float maximum = FloatAt(processor, 2);
    ClampFloat(value, minimum, maximum);
    processor.GetParameter(0).SetFloat(Float, value);
}

// minimum + r mod (maximum - minimum), all as unsigned 32-bit numbers, so a
// range as wide as the ints themselves neither overflows nor goes negative.
void RandomInteger(ZelScriptProcessor& processor)
{
    const int32_t minimum = IntAt(processor, 0);
    const int32_t maximum = IntAt(processor, 1);
    // Drawn before the range is tested, so an empty range moves the shared generator on just as a
    // full one does.
    const uint32_t r = Draw30();
    int32_t result = minimum;
    if (maximum > minimum)
    {
        // The maximum itself is not reached. With -5 and 5 the range is 10, so an r of 23 leaves 3
        // and the result is -2.
        const uint32_t range = static_cast<uint32_t>(maximum) - static_cast<uint32_t>(minimum);
        result = static_cast<int32_t>(static_cast<uint32_t>(minimum) + r % range);
    }
    processor.GetResult().SetInt(Int, result);
}

void RandomFloat(ZelScriptProcessor& processor)
{
    const float minimum = FloatAt(processor, 0);
    const float maximum = FloatAt(processor, 1);
    // The qualifier is needed: inside this namespace the plain name finds the native itself, not
    // the engine's function.
    processor.GetResult().SetFloat(Float, velmar::RandomFloat(minimum, maximum));
}

void Abs(ZelScriptProcessor& processor)
{
    const int32_t x = IntAt(processor, 0);
    // Preset for the smallest int, -2147483648, whose negation would overflow; any other x
    // replaces it below.
    int32_t result = std::numeric_limits<int32_t>::max();
    if (x != std::numeric_limits<int32_t>::min())
    {
        result = x < 0 ? -x : x;
    }
    processor.GetResult().SetInt(Int, result);
}

void FloatAbs(ZelScriptProcessor& processor)
{
    Return(processor, std::fabs(static_cast<double>(FloatAt(processor, 0))));
}

void Sign(ZelScriptProcessor& processor)
{
    processor.GetResult().SetFloat(Float, velmar::Sign(FloatAt(processor, 0)));
}

// clang-format off
constexpr ZelScriptNativeDeclaration MathFunctionTable[] = {
    {"Squared",       &Squared,       Float, "f"},
    {"Sqrt",          &Sqrt,          Float, "f"},
    {"Pow",           &Pow,           Float, "f f f"},
    {"Sin",           &Sin,           Float, "f"},
    {"Cos",           &Cos,           Float, "f"},
    {"Tan",           &Tan,           Float, "f"},
    {"ASin",          &ASin,          Float, "f"},
    {"ACos",          &ACos,          Float, "f"},
    {"ATan",          &ATan,          Float, "f"},
    {"Floor",         &Floor,         Float, "f"},
    {"Ceil",          &Ceil,          Float, "f"},
    {"Clamp",         &Clamp,         None,  "f f f"},
    {"RandomInteger", &RandomInteger, Int,   "i i"},
    {"RandomFloat",   &RandomFloat,   Float, "f f"},
    {"Abs",           &Abs,           Int,   "i"},
    {"FloatAbs",      &FloatAbs,      Float, "f"},
    {"Sign",          &Sign,          Float, "f"},
};
// clang-format on

} // namespace

std::span<const ZelScriptNativeDeclaration> GetMathFunctions()
{
    return MathFunctionTable;
}

void RegisterMathFunctions(ZelScriptFunctionContainer& functions)
{
    ZelScriptNativeDeclaration::DeclareAll(functions, MathFunctionTable);
}

} // namespace ScriptFunctions
} // namespace velmar
