// CoreFunctions: the 27 core natives and their registration table.
#include "ScriptLibrary/CoreFunctions.h"
#include "ScriptLibrary/NativeArguments.h"

#include "Foundation/LogFile.h"
#include "Foundation/MathUtil.h"
#include "Foundation/NumericConversion.h"
#include "Foundation/PrintfFormat.h"
#include "Foundation/String.h"
#include "Foundation/Variable.h"
#include "Script/ZelScriptFunction.h"
#include "Script/ZelScriptFunctionContainer.h"
#include "Script/ZelScriptProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace velmar
{
namespace ScriptFunctions
{
namespace
{

constexpr VariableType Int = VariableType::Int;
constexpr VariableType Float = VariableType::Float;
constexpr VariableType Text = VariableType::String;
constexpr VariableType None = VariableType::Undefined;

// The longest time WaitTime waits, in seconds.
constexpr float MaxWaitSeconds = 1000000.0f;
// AppendStringFormatted formats into this many bytes, terminator included.
constexpr size_t FormatBufferSize = 2048;

// ---- reading arguments ------------------------------------------------------

using NativeArguments::FloatAt;
using NativeArguments::IntAt;

// A string's text, a number's "%d" or "%f" text, nothing for an undefined value.
String TextAt(ZelScriptProcessor& processor, int32_t k)
{
    return processor.GetParameter(k).ToString();
}

// TextAt's text without the copy: a string argument's text is read where it
// is stored, so it is good only until that variable next changes.
class ArgumentText
{
public:
    ArgumentText(ZelScriptProcessor& processor, int32_t k) : view(processor.GetParameter(k).ViewText(buffer)) {}
    ArgumentText(const ArgumentText&) = delete;
    ArgumentText& operator=(const ArgumentText&) = delete;

    const char* GetText() const { return view.text; }
    uint32_t Length() const { return view.length; }

private:
    char buffer[Variable::NumberTextSize];
    Variable::TextView view;
};

// target's text followed by the length bytes of text stored into target as
// SetString(Text, ...) stores it: a constant keeps its value, a bound target
// takes it converted to its kind. A string target of its own is appended to
// in place; text may be the target's own.
void AppendToTarget(Variable& target, const char* text, uint32_t length)
{
    if (target.AppendToOwnString(text, length))
    {
        return;
    }
    String result = target.ToString();
    result.Append(text, length);
    target.SetString(Text, result);
}

bool IsNumeric(VariableType kind)
{
    return kind == Int || kind == Float;
}

// An array argument: its declared size (0 for a plain variable), the kind of
// its element 0, which every write into an element passes, and its elements
// by the processor's element rule (value-stack run or global element list).
class ArrayArgument
{
public:
    ArrayArgument(ZelScriptProcessor& owner, Variable& head)
        : processor(owner), array(head), size(head.GetArraySize()), kind(head.GetKind())
    {
    }

    int32_t Size() const { return size; }
    VariableType Kind() const { return kind; }
    // Null outside the array.
    Variable* At(int32_t index) const { return processor.GetArrayElement(array, index); }

private:
    ZelScriptProcessor& processor;
    Variable& array;
    int32_t size;
    VariableType kind;
};

// ---- processor control --------------------------------------------------------

void Stop(ZelScriptProcessor& processor)
{
    processor.Stop();
}

void Wait(ZelScriptProcessor& processor)
{
    processor.SetYielded(true);
    processor.SetWaitFrames(1);
}

void WaitFrames(ZelScriptProcessor& processor)
{
    const int32_t frames = IntAt(processor, 0);
    processor.SetYielded(true);
    processor.SetWaitFrames(frames > 0 ? frames : 1);
}

void WaitTime(ZelScriptProcessor& processor)
{
    float seconds = FloatAt(processor, 0);
    // Written so that a NaN waits no time at all, like a negative time.
    if (!(seconds > 0.0f))
    {
        seconds = 0.0f;
    }
    else if (seconds > MaxWaitSeconds)
    {
        seconds = MaxWaitSeconds;
    }
    processor.SetYielded(true);
    processor.SetWaitSeconds(seconds);
}

void CallFunction(ZelScriptProcessor& processor)
{
    const String name = TextAt(processor, 0);
    ZelScriptFunctionContainer* functions = ZelScriptFunctionContainer::GetInstance();
    ZelScriptFunction* function = functions != nullptr ? functions->Find(name) : nullptr;
    if (function == nullptr)
    {
        // Halted before the frame is given up, so the trace shows the caller.
        processor.Halt("CallFunction: there is no function named \"%s\"", name.GetText());
        return;
    }
    // The argument stack stays as it is: the entered function's argument
    // base is the name argument (the processor halts a function whose
    // parameters would lie below the stack).
    processor.ReplaceFrame(function);
}

void DebugBreak(ZelScriptProcessor& /*processor*/) {}

// ---- logging ---------------------------------------------------------------------

void Output(ZelScriptProcessor& processor)
{
    // Variable::Log writes the description as an argument: a "%" in a value
    // is printed as it is.
    processor.GetParameter(0).Log();
}

void Print(ZelScriptProcessor& processor)
{
    const Variable& value = processor.GetParameter(0);
    switch (value.GetKind())
    {
    case Int:
        LogLine("%d\r\n", static_cast<int>(value.GetNumber()));
        break;
    case Float:
        LogLine("%f\r\n", static_cast<double>(value.GetFloat()));
        break;
    case Text:
        LogLine("%s\r\n", value.GetText());
        break;
    default:
        break;
    }
}

// ---- arrays ------------------------------------------------------------------------

void ArraySize(ZelScriptProcessor& processor)
{
    const ArrayArgument array(processor, processor.GetParameter(0));
    processor.GetResult().SetInt(Int, array.Size());
}

void ZeroArray(ZelScriptProcessor& processor)
{
    const ArrayArgument array(processor, processor.GetParameter(0));
    for (int32_t i = 0; i < array.Size(); ++i)
    {
        if (Variable* element = array.At(i))
        {
            if (IsNumeric(array.Kind()))
            {
                element->SetInt(array.Kind(), 0);
            }
            else
            {
                element->SetText(array.Kind(), "");
            }
        }
    }
}

void SetArray(ZelScriptProcessor& processor)
{
    const ArrayArgument array(processor, processor.GetParameter(0));
    const bool numeric = IsNumeric(array.Kind());
    const float number = FloatAt(processor, 1);
    const String text = TextAt(processor, 1);
    for (int32_t i = 0; i < array.Size(); ++i)
    {
        if (Variable* element = array.At(i))
        {
            if (numeric)
            {
                element->SetFloat(array.Kind(), number);
            }
            else
            {
                element->SetString(Text, text);
            }
        }
    }
}

void CopyArray(ZelScriptProcessor& processor)
{
    const ArrayArgument destination(processor, processor.GetParameter(0));
    const ArrayArgument source(processor, processor.GetParameter(1));
    const int32_t count = std::min(destination.Size(), source.Size());
    const VariableType sourceKind = source.Kind();
    if (sourceKind != Int && sourceKind != Float && sourceKind != Text)
    {
        return;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        Variable* to = destination.At(i);
        const Variable* from = source.At(i);
        if (to == nullptr || from == nullptr)
        {
            continue;
        }
        if (sourceKind == Int)
        {
            to->SetInt(destination.Kind(), from->GetNumber());
        }
        else if (sourceKind == Float)
        {
            to->SetFloat(destination.Kind(), from->GetFloat());
        }
        else
        {
            // Copied first: source and destination may be one array.
            const String text = from->ToString();
            to->SetString(destination.Kind(), text);
        }
    }
}

// The running sum is a float after every step, as scripts have always seen.
float SumOf(const ArrayArgument& array)
{
    float sum = 0.0f;
    for (int32_t i = 0; i < array.Size(); ++i)
    {
        if (const Variable* element = array.At(i))
        {
            sum += ZelScriptProcessor::GetFloatValue(*element);
        }
    }
    return sum;
}

void ArraySum(ZelScriptProcessor& processor)
{
    const ArrayArgument array(processor, processor.GetParameter(0));
    processor.GetResult().SetFloat(Float, SumOf(array));
}

void ArrayAverage(ZelScriptProcessor& processor)
{
    const ArrayArgument array(processor, processor.GetParameter(0));
    // An empty array averages to 0 / 0, not a number, as it always has.
    const float average = array.Size() > 0 ? SumOf(array) / static_cast<float>(array.Size())
                                           : std::numeric_limits<float>::quiet_NaN();
    processor.GetResult().SetFloat(Float, average);
}

// ArrayFindFirst (upward) and ArrayFindLast (downward). The index goes out
// through the float setter, so the caller receives a float.
void ArrayFind(ZelScriptProcessor& processor, bool upward)
{
    const ArrayArgument array(processor, processor.GetParameter(0));
    const Variable& value = processor.GetParameter(1);
    const int32_t start = IntAt(processor, 2);
    const bool numeric = IsNumeric(array.Kind());
    const float number = ZelScriptProcessor::GetFloatValue(value);
    const String text = value.ToString();

    auto matches = [&](const Variable& element) {
        if (numeric)
        {
            return ZelScriptProcessor::GetFloatValue(element) == number;
        }
        return element.ToString() == text;
    };

    int32_t found = -1;
    if (upward)
    {
        for (int32_t i = std::max(start, 0); i < array.Size(); ++i)
        {
            const Variable* element = array.At(i);
            if (element != nullptr && matches(*element))
            {
                found = i;
                break;
            }
        }
    }
    else
    {
        for (int32_t i = std::min(start, array.Size() - 1); i >= 0; --i)
        {
            const Variable* element = array.At(i);
            if (element != nullptr && matches(*element))
            {
                found = i;
                break;
            }
        }
    }
    processor.GetResult().SetFloat(Float, static_cast<float>(found));
}

void ArrayFindFirst(ZelScriptProcessor& processor)
{
    ArrayFind(processor, true);
}

void ArrayFindLast(ZelScriptProcessor& processor)
{
    ArrayFind(processor, false);
}

void RemoveArrayElement(ZelScriptProcessor& processor)
{
    const ArrayArgument array(processor, processor.GetParameter(0));
    const int32_t index = IntAt(processor, 1);
    const VariableType kind = array.Kind();
    if (kind != Int && kind != Float && kind != Text)
    {
        return;
    }
    if (index < 0 || index >= array.Size())
    {
        processor.Halt("RemoveArrayElement: index %d is outside the array of %d elements", static_cast<int>(index),
                       static_cast<int>(array.Size()));
        return;
    }
    for (int32_t i = index; i + 1 < array.Size(); ++i)
    {
        Variable* to = array.At(i);
        const Variable* from = array.At(i + 1);
        if (to == nullptr || from == nullptr)
        {
            continue;
        }
        if (kind == Int)
        {
            to->SetInt(kind, from->GetNumber());
        }
        else if (kind == Float)
        {
            to->SetFloat(kind, from->GetFloat());
        }
        else
        {
            to->SetString(kind, from->ToString());
        }
    }
    if (Variable* last = array.At(array.Size() - 1))
    {
        if (kind == Text)
        {
            last->SetText(kind, "");
        }
        else
        {
            last->SetInt(kind, 0);
        }
    }
}

// Fills the array with first .. last in an order shuffled by the shared
// generator: for k = 1 to n - 1, entry k swaps with entry r mod (k + 1), r
// widened by further 15-bit values until it can reach k. Writes no result.
void RandomArray(ZelScriptProcessor& processor)
{
    const ArrayArgument array(processor, processor.GetParameter(0));
    const int32_t first = IntAt(processor, 1);
    const int32_t last = IntAt(processor, 2);
    const int64_t count = std::max<int64_t>(static_cast<int64_t>(last) - first + 1, 0);
    if (count < array.Size())
    {
        processor.Halt("RandomArray: the %lld values from %d to %d cannot fill an array of %d elements",
                       static_cast<long long>(count), static_cast<int>(first), static_cast<int>(last),
                       static_cast<int>(array.Size()));
        return;
    }
    if (count > MaxRandomArrayValues)
    {
        processor.Halt("RandomArray: the range from %d to %d holds more than %d values", static_cast<int>(first),
                       static_cast<int>(last), static_cast<int>(MaxRandomArrayValues));
        return;
    }
    std::vector<int32_t> values(static_cast<size_t>(count));
    for (int64_t k = 0; k < count; ++k)
    {
        values[static_cast<size_t>(k)] = static_cast<int32_t>(first + k);
    }
    for (int64_t k = 1; k < count; ++k)
    {
        uint64_t r = static_cast<uint64_t>(Random15());
        uint64_t largest = 0x7FFF;
        while (largest < static_cast<uint64_t>(k + 1))
        {
            r = (r << 15) | static_cast<uint64_t>(Random15());
            largest = (largest << 15) | 0x7FFF;
        }
        std::swap(values[static_cast<size_t>(k)], values[static_cast<size_t>(r % static_cast<uint64_t>(k + 1))]);
    }
    for (int32_t j = 0; j < array.Size(); ++j)
    {
        if (Variable* element = array.At(j))
        {
            element->SetInt(array.Kind(), values[static_cast<size_t>(j)]);
        }
    }
}

// ---- strings -----------------------------------------------------------------------

void AppendString(ZelScriptProcessor& processor)
{
    Variable& target = processor.GetParameter(0);
    const Variable& value = processor.GetParameter(1);
    // A string its text, an int "%d", any other kind "%f" of its float
    // (an undefined value 0): ToString's text but for uint and bool.
    char number[Variable::NumberTextSize];
    Variable::TextView piece{number, 0};
    if (value.GetKind() == Text || value.GetKind() == Int)
    {
        // A text counts to its first NUL, as a C string appended.
        piece = value.ViewText(number);
        piece.length = static_cast<uint32_t>(std::strlen(piece.text));
    }
    else
    {
        if (std::snprintf(number, sizeof(number), "%f",
                          static_cast<double>(ZelScriptProcessor::GetFloatValue(value))) < 0)
        {
            number[0] = 0;
        }
        piece.length = static_cast<uint32_t>(std::strlen(number));
    }
    AppendToTarget(target, piece.text, piece.length);
}

bool IsFormatDigit(char c)
{
    return c >= '0' && c <= '9';
}

void AppendStringFormatted(ZelScriptProcessor& processor)
{
    Variable& target = processor.GetParameter(0);
    const Variable& value = processor.GetParameter(1);
    const String format = TextAt(processor, 2);
    PrintfValue wanted = PrintfValue::Nothing;
    if (!InspectPrintfFormat(format.GetText(), wanted))
    {
        processor.Halt("AppendStringFormatted: the format \"%s\" does not take one value", format.GetText());
        return;
    }
    // The value goes in as the conversion asks for it. A value of the kind
    // the format expects passes as before: a string its text, an int its
    // integer, any other kind its float widened to double.
    char buffer[FormatBufferSize];
    switch (wanted)
    {
    case PrintfValue::Nothing:
        FormatPrintfValue(buffer, sizeof(buffer), format.GetText(), 0);
        break;
    case PrintfValue::Integer:
        FormatPrintfValue(buffer, sizeof(buffer), format.GetText(), static_cast<int>(ZelScriptProcessor::GetIntValue(value)));
        break;
    case PrintfValue::Double:
        FormatPrintfValue(buffer, sizeof(buffer), format.GetText(),
                   static_cast<double>(ZelScriptProcessor::GetFloatValue(value)));
        break;
    case PrintfValue::Characters:
    {
        const String text = value.ToString();
        FormatPrintfValue(buffer, sizeof(buffer), format.GetText(), text.GetText());
        break;
    }
    }
    AppendToTarget(target, buffer, static_cast<uint32_t>(std::strlen(buffer)));
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The leading decimal number of a text: blanks, a sign, digits with at most
// one decimal point (at least one digit), and an exponent when digits follow
// it. Hexadecimal, "inf" and "nan" are not numbers here. 0 without one.
double ReadLeadingNumber(const char* text)
{
    const char* c = text;
    while (IsBlank(*c))
    {
        ++c;
    }
    const char* begin = c;
    if (*c == '+' || *c == '-')
    {
        ++c;
    }
    bool digits = false;
    while (IsFormatDigit(*c))
    {
        digits = true;
        ++c;
    }
    if (*c == '.')
    {
        ++c;
        while (IsFormatDigit(*c))
        {
            digits = true;
            ++c;
        }
    }
    if (!digits)
    {
        return 0.0;
    }
    if (*c == 'e' || *c == 'E')
    {
        const char* exponent = c + 1;
        if (*exponent == '+' || *exponent == '-')
        {
            ++exponent;
        }
        if (IsFormatDigit(*exponent))
        {
            c = exponent;
            while (IsFormatDigit(*c))
            {
                ++c;
            }
        }
    }
    const std::string number(begin, c);
    return TextToDouble(number.c_str());
}

// A double beyond the float range becomes the infinity of its sign rather
// than an undefined conversion.
float NarrowToFloat(double value)
{
    if (value > static_cast<double>(std::numeric_limits<float>::max()))
    {
        return std::numeric_limits<float>::infinity();
    }
    if (value < -static_cast<double>(std::numeric_limits<float>::max()))
    {
        return -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

void StringToNumber(ZelScriptProcessor& processor)
{
    const ArgumentText text(processor, 0);
    processor.GetResult().SetFloat(Float, NarrowToFloat(ReadLeadingNumber(text.GetText())));
}

void NumberToString(ZelScriptProcessor& processor)
{
    const Variable& value = processor.GetParameter(0);
    char text[512];
    if (value.GetKind() == Int)
    {
        std::snprintf(text, sizeof(text), "%d", static_cast<int>(value.GetNumber()));
    }
    else
    {
        std::snprintf(text, sizeof(text), "%f", static_cast<double>(ZelScriptProcessor::GetFloatValue(value)));
    }
    processor.GetResult().SetText(Text, text);
}

void CompareString(ZelScriptProcessor& processor)
{
    const ArgumentText a(processor, 0);
    const ArgumentText b(processor, 1);
    const int difference = std::strcmp(a.GetText(), b.GetText());
    processor.GetResult().SetInt(Int, difference < 0 ? -1 : (difference > 0 ? 1 : 0));
}

int FoldAsciiLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}

void ICompareString(ZelScriptProcessor& processor)
{
    const ArgumentText a(processor, 0);
    const ArgumentText b(processor, 1);
    const auto* x = reinterpret_cast<const unsigned char*>(a.GetText());
    const auto* y = reinterpret_cast<const unsigned char*>(b.GetText());
    int difference = 0;
    for (;; ++x, ++y)
    {
        difference = FoldAsciiLetter(*x) - FoldAsciiLetter(*y);
        if (difference != 0 || *x == '\0')
        {
            break;
        }
    }
    processor.GetResult().SetInt(Int, difference);
}

void StringLength(ZelScriptProcessor& processor)
{
    const ArgumentText text(processor, 0);
    processor.GetResult().SetInt(Int, static_cast<int32_t>(text.Length()));
}

void GetStringCharacter(ZelScriptProcessor& processor)
{
    const ArgumentText text(processor, 0);
    const int32_t index = IntAt(processor, 1);
    const auto length = static_cast<int32_t>(text.Length());
    if (index < 0 || index > length)
    {
        processor.Halt("GetStringCharacter: index %d is outside the text of length %d", static_cast<int>(index),
                       static_cast<int>(length));
        return;
    }
    // The terminator answers the index equal to the length.
    const auto byte = static_cast<signed char>(text.GetText()[index]);
    processor.GetResult().SetInt(Int, byte);
}

void GetSubstring(ZelScriptProcessor& processor)
{
    const ArgumentText text(processor, 0);
    const int32_t start = IntAt(processor, 1);
    const int32_t count = IntAt(processor, 2);
    const auto length = static_cast<int32_t>(text.Length());
    if (start < 0 || start > length)
    {
        processor.Halt("GetSubstring: start %d is outside the text of length %d", static_cast<int>(start),
                       static_cast<int>(length));
        return;
    }
    const int32_t taken = count < 0 ? length - start : std::min(count, length - start);
    // A count of 0 takes nothing (String::Substring would read 0 as "all").
    const std::string part(text.GetText() + start, static_cast<size_t>(taken));
    processor.GetResult().SetText(Text, part.c_str());
}

// clang-format off
constexpr ZelScriptNativeDeclaration CoreFunctionTable[] = {
    {"Stop",                  &Stop,                  None,  ""},
    {"Wait",                  &Wait,                  None,  ""},
    {"WaitFrames",            &WaitFrames,            None,  "i"},
    {"WaitTime",              &WaitTime,              None,  "f"},
    {"ArraySize",             &ArraySize,             Int,   "a[]"},
    {"Output",                &Output,                None,  "a"},
    {"Print",                 &Print,                 None,  "a"},
    {"ZeroArray",             &ZeroArray,             None,  "a[]"},
    {"SetArray",              &SetArray,              None,  "a[] a"},
    {"CopyArray",             &CopyArray,             None,  "a[] a[]"},
    {"ArraySum",              &ArraySum,              Float, "a[]"},
    {"ArrayAverage",          &ArrayAverage,          Float, "a[]"},
    {"ArrayFindFirst",        &ArrayFindFirst,        Int,   "a[] a i"},
    {"ArrayFindLast",         &ArrayFindLast,         Int,   "a[] a i"},
    {"AppendString",          &AppendString,          None,  "a a"},
    {"AppendStringFormatted", &AppendStringFormatted, None,  "a a s"},
    {"StringToNumber",        &StringToNumber,        Float, "a"},
    {"NumberToString",        &NumberToString,        Text,  "a"},
    {"CompareString",         &CompareString,         Int,   "s s"},
    {"ICompareString",        &ICompareString,        Int,   "s s"},
    {"RemoveArrayElement",    &RemoveArrayElement,    None,  "a[] i"},
    {"DebugBreak",            &DebugBreak,            None,  ""},
    {"CallFunction",          &CallFunction,          None,  "s"},
    {"RandomArray",           &RandomArray,           Int,   "a[] i i"},
    {"StringLength",          &StringLength,          Int,   "s"},
    {"GetStringCharacter",    &GetStringCharacter,    Int,   "s i"},
    {"GetSubstring",          &GetSubstring,          Text,  "s i i"},
};
// clang-format on

} // namespace

std::span<const ZelScriptNativeDeclaration> GetCoreFunctions()
{
    return CoreFunctionTable;
}

void RegisterCoreFunctions(ZelScriptFunctionContainer& functions)
{
    ZelScriptNativeDeclaration::DeclareAll(functions, CoreFunctionTable);
}

} // namespace ScriptFunctions
} // namespace velmar
