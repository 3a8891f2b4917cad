// Tests of variables, console variables, the variable tables and the number
// conversions they rely on.
#include "Foundation/Variable.h"

#include "Foundation/ConsoleVariable.h"
#include "Foundation/FileTestFolder.h"
#include "Foundation/LocalVariableContainer.h"
#include "Foundation/LogFile.h"
#include "Foundation/NumericConversion.h"
#include "Foundation/PCFileManager.h"
#include "Foundation/ResourceManager.h"
#include "Foundation/VariableContainer.h"
#include "Foundation/WideString.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

// Checks how variables convert, store, bind, copy, print and expand their values, starting with
// the number conversions beneath them. A setter names a target kind and converts to it, so tests
// write through one call and read back through GetNumber, ToString or the bound native field.
// Table tests share a fixture that builds a registry and then a global table, in which they create
// variables by name. Console variable tests bind first and set a range afterwards, since binding
// installs a default range of its own.
constexpr float Infinity = std::numeric_limits<float>::infinity();
const float NotANumber = std::nanf("");

// Compares floats as bits, so -0 differs from 0 and a NaN equals the same NaN, which == cannot do.
uint32_t FloatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

std::string Text(const String& text)
{
    return text.GetText();
}

// Built from pointer and length, so a stored length that disagrees with the text shows up as a
// mismatch.
std::u16string Wide(const WideString& text)
{
    return std::u16string(text.GetText(), static_cast<size_t>(text.Length()));
}

// ---- number conversions --------------------------------------------------------

struct TruncateCase
{
    double value;
    int32_t asInt;
    uint32_t asUint;
};

TEST(NumericConversionTest, FloatToIntegerHasOneResultForEveryInput)
{
    // The lowest int is written as -2147483647 - 1 because the literal 2147483648 does not fit an
    // int. Rows such as 2147483647.9 sit just past a limit whose truncated value is still in
    // range.
    const TruncateCase cases[] = {
        {-2.7, -2, 0xFFFFFFFEu},
        {2.999, 2, 2u},
        {-0.5, 0, 0u},
        {-1.0, -1, 0xFFFFFFFFu},
        {2147483647.0, 2147483647, 2147483647u},
        {2147483647.9, 2147483647, 2147483647u},
        {-2147483648.0, -2147483647 - 1, 0x80000000u},
        {-2147483648.9, -2147483647 - 1, 0x80000000u},
        {-2147483647.5, -2147483647, 0x80000001u},
        {3e9, 2147483647, 3000000000u},
        {-3e9, -2147483647 - 1, static_cast<uint32_t>(-3000000000LL)},
        {4294967296.0 + 5.0, 2147483647, 5u},
        {1e30, 2147483647, 0xFFFFFFFFu},  // 64-bit step saturates at INT64_MAX
        {-1e30, -2147483647 - 1, 0u},     // ... and at INT64_MIN
        {Infinity, 2147483647, 0xFFFFFFFFu},
        {-Infinity, -2147483647 - 1, 0u},
        {NotANumber, 0, 0u},
    };
    for (const TruncateCase& c : cases)
    {
        EXPECT_EQ(FloatToIntTruncate(c.value), c.asInt) << c.value;
        EXPECT_EQ(FloatToUintTruncate(c.value), c.asUint) << c.value;
    }
}

// Includes the sign of zero and NaN, so replacing std::floor by FloorFloat cannot change later
// results in any of the listed cases.
TEST(NumericConversionTest, FloorFloatGivesStdFloorBitForBit)
{
    // 8388608 is 2^23: from there on a float has no fraction bits, and 8388607.5 is the largest
    // float that has one. The tiny negative values must still go down to -1, and -0 must stay -0.
    const float cases[] = {
        0.0f, -0.0f, 0.25f, -0.25f, 1.0f, -1.0f, 1.5f, -1.5f, 2.999f, -2.999f, 1e-30f, -1e-30f,
        8388607.5f, -8388607.5f, 8388608.0f, -8388608.0f, 8388609.0f, 16777217.0f, 1e30f, -1e30f,
        2147483520.0f, -2147483648.0f, std::numeric_limits<float>::denorm_min(),
        -std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
    };
    // Every multiple of 1/16 in [-64, 64] as well: the remainders a loop makes.
    std::vector<float> values(std::begin(cases), std::end(cases));
    // Sixteenths are exact in a float, so i / 16 adds no rounding of its own; -1024 / 16 = -64 and
    // 1024 / 16 = 64 are the ends.
    for (int i = -1024; i <= 1024; ++i)
    {
        values.push_back(static_cast<float>(i) / 16.0f);
    }
    // FloorFloat takes the rounding instruction where the processor has it,
    // so the other way is checked on its own as well.
    for (const float value : values)
    {
        const uint32_t expected = FloatBits(std::floor(value));
        EXPECT_EQ(FloatBits(FloorFloat(value)), expected) << value;
        EXPECT_EQ(FloatBits(FloorFloatByConversion(value)), expected) << value;
    }
}

// Holds DivideFloat to the plain quotient in every bit. Multiplying by a reciprocal matches that
// just where the reciprocal is exact, so a shortcut of that sort has to leave the other divisors
// to real division.
TEST(NumericConversionTest, DivideFloatGivesTheQuotientBitForBit)
{
    // Every power of two as a divisor, of both signs, from the smallest
    // denormal to 2^127 (reciprocals normal, denormal and past the range),
    // and divisors that are no power of two.
    std::vector<float> divisors;
    // 2^-149 is the smallest denormal float and 2^127 the largest power of two. Their reciprocals
    // show the trouble at both ends: 2^149 is past the float range, and 2^-127 is denormal.
    for (int e = -149; e <= 127; ++e)
    {
        divisors.push_back(std::ldexp(1.0f, e));
        divisors.push_back(-std::ldexp(1.0f, e));
    }
    // Divisors without an exact reciprocal, along with both zeros, infinity and NaN, whose
    // quotients are special values.
    const float others[] = {3.0f, -0.75f, 1.5f, 0.1f, 0.0f, -0.0f, std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::denorm_min() * 3.0f};
    divisors.insert(divisors.end(), std::begin(others), std::end(others));
    const float dividends[] = {1.0f, -7.5f, 3.0f, 0.1f, 1e-40f, -1e-42f, 1e38f, -3.4e38f, 0.0f, -0.0f,
                               std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min(),
                               std::numeric_limits<float>::min(), std::numeric_limits<float>::max()};
    for (const float y : divisors)
    {
        for (const float x : dividends)
        {
            EXPECT_EQ(FloatBits(DivideFloat(x, y)), FloatBits(x / y)) << x << " / " << y;
        }
    }
}

// Reading stops at the first character that does not belong to the number, and text without a
// number gives 0. Numbers out of range stop at the int limits, where the standard leaves atoi
// undefined.
TEST(NumericConversionTest, TextIsReadAsAtoiAndAtofReadItButSaturates)
{
    // Leading blanks and one sign are accepted, but a blank after the sign ends the number, so "-
    // 5" is 0. "1.9" stops at the dot and gives 1.
    const std::pair<const char*, int32_t> ints[] = {
        {"12abc", 12}, {"  \t-42", -42}, {"+7", 7}, {"abc", 0}, {"", 0}, {"- 5", 0},
        {"2147483647", 2147483647}, {"2147483648", 2147483647}, {"99999999999999999999", 2147483647},
        {"-2147483648", -2147483647 - 1}, {"-99999999999", -2147483647 - 1}, {"1.9", 1},
    };
    for (const auto& [text, value] : ints)
    {
        EXPECT_EQ(TextToInt(text), value) << text;
    }
    EXPECT_EQ(TextToInt(nullptr), 0);
    // 2.5e1 is 25, and the trailing x is ignored.
    EXPECT_DOUBLE_EQ(TextToDouble(" 2.5e1x"), 25.0);
    EXPECT_DOUBLE_EQ(TextToDouble("0x10"), 16.0);
    // A comma is not a decimal point, so reading stops there and gives 1.
    EXPECT_DOUBLE_EQ(TextToDouble("1,5"), 1.0);
    // Overflow gives infinity rather than the largest double, unlike the integer reader, which
    // stops at its limit.
    EXPECT_TRUE(std::isinf(TextToDouble("1e999")));
    EXPECT_DOUBLE_EQ(TextToDouble(nullptr), 0.0);
}

// Switches the process to a locale with a decimal comma and reads "1.5", which a locale-dependent
// reader would cut to 1.
TEST(NumericConversionTest, DecimalPointIsADotWhateverTheProcessLocale)
{
    // The same locale has different names on different systems; the first one installed is used.
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE", "fr_FR"};
    const char* chosen = nullptr;
    for (const char* name : names)
    {
        // setlocale returns null for an unknown name and leaves the locale unchanged, so the loop
        // can go on trying.
        if (std::setlocale(LC_ALL, name) != nullptr)
        {
            chosen = name;
            break;
        }
    }
    if (chosen == nullptr)
    {
        GTEST_SKIP() << "no locale with a comma decimal point is installed";
    }
    const double value = TextToDouble("1.5");
    Variable variable;
    variable.SetText(VariableType::Float, "2.25");
    // The locale belongs to the whole process. It is set back before the checks, so both their
    // messages and later tests run with the "C" locale.
    std::setlocale(LC_ALL, "C");
    EXPECT_DOUBLE_EQ(value, 1.5) << chosen;
    EXPECT_FLOAT_EQ(variable.GetFloat(), 2.25f) << chosen;
}

// ---- setters ---------------------------------------------------------------------

struct SetterCase
{
    const char* label;
    // A plain function pointer, which works because the lambdas in the table capture nothing.
    void (*set)(Variable&);
    // The kind expected afterwards.
    VariableType kind;
    const char* text; // ToString afterwards
    int32_t number;   // GetNumber afterwards
};

// Some rows follow from less obvious rules. Unsigned values print as signed, so 4294967295 shows
// as "-1". As a float it rounds to 4294967296, which GetNumber holds to 2147483647. 5e9 into uint
// keeps 5000000000 - 4294967296 = 705032704. A string kind gives the number 0 even when its text
// is "-12". Text goes into bool as an integer, so "0.5" is 0, while the float 0.25 is nonzero and
// gives 1.
const SetterCase SetterCases[] = {
    {"SetInt float 7", [](Variable& v) { v.SetInt(VariableType::Float, 7); }, VariableType::Float, "7.000000", 7},
    {"SetInt int -5", [](Variable& v) { v.SetInt(VariableType::Int, -5); }, VariableType::Int, "-5", -5},
    {"SetInt uint -1", [](Variable& v) { v.SetInt(VariableType::Uint, -1); }, VariableType::Uint, "-1", -1},
    {"SetInt bool 42", [](Variable& v) { v.SetInt(VariableType::Bool, 42); }, VariableType::Bool, "1", 1},
    {"SetInt string -12", [](Variable& v) { v.SetInt(VariableType::String, -12); }, VariableType::String, "-12", 0},
    {"SetInt undefined", [](Variable& v) { v.SetInt(VariableType::Undefined, 3); }, VariableType::Undefined, "", 0},
    {"SetUint int max", [](Variable& v) { v.SetUint(VariableType::Int, 4294967295u); }, VariableType::Int, "-1", -1},
    {"SetUint float max", [](Variable& v) { v.SetUint(VariableType::Float, 4294967295u); }, VariableType::Float,
     "4294967296.000000", 2147483647},
    {"SetUint string 3e9", [](Variable& v) { v.SetUint(VariableType::String, 3000000000u); }, VariableType::String,
     "-1294967296", 0},
    {"SetUint bool 0", [](Variable& v) { v.SetUint(VariableType::Bool, 0u); }, VariableType::Bool, "0", 0},
    {"SetFloat int -2.7", [](Variable& v) { v.SetFloat(VariableType::Int, -2.7f); }, VariableType::Int, "-2", -2},
    {"SetFloat int NaN", [](Variable& v) { v.SetFloat(VariableType::Int, NotANumber); }, VariableType::Int, "0", 0},
    {"SetFloat int inf", [](Variable& v) { v.SetFloat(VariableType::Int, Infinity); }, VariableType::Int,
     "2147483647", 2147483647},
    {"SetFloat int -inf", [](Variable& v) { v.SetFloat(VariableType::Int, -Infinity); }, VariableType::Int,
     "-2147483648", -2147483647 - 1},
    {"SetFloat int 3e9", [](Variable& v) { v.SetFloat(VariableType::Int, 3e9f); }, VariableType::Int, "2147483647",
     2147483647},
    {"SetFloat uint -1", [](Variable& v) { v.SetFloat(VariableType::Uint, -1.0f); }, VariableType::Uint, "-1", -1},
    {"SetFloat uint 5e9", [](Variable& v) { v.SetFloat(VariableType::Uint, 5e9f); }, VariableType::Uint,
     "705032704", 705032704},
    {"SetFloat uint NaN", [](Variable& v) { v.SetFloat(VariableType::Uint, NotANumber); }, VariableType::Uint, "0", 0},
    {"SetFloat bool 0.25", [](Variable& v) { v.SetFloat(VariableType::Bool, 0.25f); }, VariableType::Bool, "1", 1},
    {"SetFloat float -0.5", [](Variable& v) { v.SetFloat(VariableType::Float, -0.5f); }, VariableType::Float,
     "-0.500000", 0},
    {"SetFloat string 1.5", [](Variable& v) { v.SetFloat(VariableType::String, 1.5f); }, VariableType::String,
     "1.500000", 0},
    {"SetFloat string 1e38", [](Variable& v) { v.SetFloat(VariableType::String, 1e38f); }, VariableType::String,
     "99999996802856924650656260769173209088.000000", 0},
    {"SetDouble float 0.1", [](Variable& v) { v.SetDouble(VariableType::Float, 0.1); }, VariableType::Float,
     "0.100000", 0},
    {"SetDouble int 1e300", [](Variable& v) { v.SetDouble(VariableType::Int, 1e300); }, VariableType::Int,
     "2147483647", 2147483647},
    {"SetDouble uint -2", [](Variable& v) { v.SetDouble(VariableType::Uint, -2.0); }, VariableType::Uint, "-2", -2},
    {"SetDouble string 2.5", [](Variable& v) { v.SetDouble(VariableType::String, 2.5); }, VariableType::String,
     "2.500000", 0},
    {"SetText int 12abc", [](Variable& v) { v.SetText(VariableType::Int, "12abc"); }, VariableType::Int, "12", 12},
    {"SetText int overflow", [](Variable& v) { v.SetText(VariableType::Int, "99999999999"); }, VariableType::Int,
     "2147483647", 2147483647},
    {"SetText int words", [](Variable& v) { v.SetText(VariableType::Int, "abc"); }, VariableType::Int, "0", 0},
    {"SetText uint -1", [](Variable& v) { v.SetText(VariableType::Uint, "-1"); }, VariableType::Uint, "-1", -1},
    {"SetText bool 0.5", [](Variable& v) { v.SetText(VariableType::Bool, "0.5"); }, VariableType::Bool, "0", 0},
    {"SetText bool 7", [](Variable& v) { v.SetText(VariableType::Bool, "7"); }, VariableType::Bool, "1", 1},
    {"SetText float 1.5", [](Variable& v) { v.SetText(VariableType::Float, "1.5"); }, VariableType::Float,
     "1.500000", 1},
    {"SetText string", [](Variable& v) { v.SetText(VariableType::String, "hello"); }, VariableType::String, "hello",
     0},
    {"SetText null", [](Variable& v) { v.SetText(VariableType::String, nullptr); }, VariableType::String, "", 0},
    {"SetString int", [](Variable& v) { v.SetString(VariableType::Int, String("33")); }, VariableType::Int, "33", 33},
};

class SetterTest : public testing::TestWithParam<SetterCase>
{
};

// Checks kind, text and number after a single setter call, so a setter that converts well but
// records the wrong kind fails too.
TEST_P(SetterTest, StoresTheValueConvertedToTheKindItNames)
{
    const SetterCase& c = GetParam();
    Variable variable;
    // Starting from a string means that the setter under test has to replace both the old kind and
    // the old text.
    variable.SetText(VariableType::String, "previous");
    c.set(variable);
    EXPECT_EQ(variable.GetKind(), c.kind) << c.label;
    EXPECT_EQ(Text(variable.ToString()), c.text) << c.label;
    EXPECT_EQ(variable.GetNumber(), c.number) << c.label;
}

void PrintTo(const SetterCase& c, std::ostream* out)
{
    *out << c.label;
}

// gtest accepts just letters, digits and underscores in parameter names and needs them to be
// unique. "SetInt float 7" becomes "SetInt_float_7".
std::string SetterCaseName(const testing::TestParamInfo<SetterCase>& info)
{
    std::string name;
    for (const char* p = info.param.label; *p != 0; ++p)
    {
        // The cast is needed because isalnum is undefined for negative char values. One underscore
        // per replaced character keeps "int inf" and "int -inf" apart, as the latter gets two.
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryKindAndSetter, SetterTest, testing::ValuesIn(SetterCases), SetterCaseName);

TEST(VariableTest, ANewVariableIsUndefinedAndPrintsNothing)
{
    Variable variable;
    EXPECT_EQ(variable.GetKind(), VariableType::Undefined);
    EXPECT_EQ(variable.GetResourceType(), ResourceType::Variable);
    // A new variable starts with one reference, held by whoever made it.
    EXPECT_EQ(variable.GetReferenceCount(), 1);
    EXPECT_FALSE(variable.IsBound());
    EXPECT_FALSE(variable.IsArrayHead());
    EXPECT_EQ(Text(variable.ToString()), "");
    EXPECT_EQ(variable.GetNumber(), 0);
}

// Guards against a fixed print buffer that is too small: with six decimals, a double can need over
// three hundred characters.
TEST(VariableTest, SetDoubleToStringPrintsEveryDigitOfAHugeValue)
{
    Variable variable;
    variable.SetDouble(VariableType::String, -1e300);
    const std::string text = Text(variable.ToString());
    // One for the sign, 301 digits before the point, since 1e300 is a 1 followed by 300 places,
    // and 7 for ".000000".
    EXPECT_EQ(text.size(), 1u + 301u + 7u);
    EXPECT_EQ(text.substr(0, 2), "-1");
    EXPECT_EQ(text.substr(text.size() - 7), ".000000");
}

// Counts notifications, to tell which setters notify.
class CountingVariable : public Variable
{
public:
    void OnChanged() override { ++changes; }
    int changes = 0;
};

// Code that reacts to changes through OnChanged hears of typed numeric sets alone; a value set as
// text arrives without a call.
TEST(VariableTest, TypedNumericSettersNotifyAndTextSettersDoNot)
{
    CountingVariable variable;
    variable.SetInt(VariableType::Int, 1);
    variable.SetUint(VariableType::Uint, 2u);
    variable.SetFloat(VariableType::Float, 3.0f);
    variable.SetDouble(VariableType::Float, 4.0);
    // Stores no number, yet counts as a change, so a notification does not prove that there is a
    // value to read.
    variable.SetInt(VariableType::Undefined, 5);
    EXPECT_EQ(variable.changes, 5) << "undefined kind notifies too";
    variable.SetText(VariableType::Int, "6");
    variable.SetString(VariableType::Int, String("7"));
    EXPECT_EQ(variable.changes, 5);
}

// The constant flag stops the numeric setters, the text setter and Assign, and suppresses the
// notification as well. Binding is not stopped, because it replaces the storage instead of setting
// a value.
TEST(VariableTest, AConstantVariableIgnoresEverySetter)
{
    CountingVariable variable;
    variable.SetInt(VariableType::Int, 5);
    variable.SetConstant(true);
    // Taken after the first set, so that its notification is not mistaken for one from an ignored
    // setter.
    const int before = variable.changes;
    // The calls name different kinds on purpose: a setter that kept the value but changed the kind
    // would be caught by the kind check.
    variable.SetInt(VariableType::Float, 9);
    variable.SetUint(VariableType::String, 9u);
    variable.SetFloat(VariableType::Int, 9.0f);
    variable.SetDouble(VariableType::Int, 9.0);
    variable.SetText(VariableType::String, "9");
    Variable source;
    source.SetInt(VariableType::Int, 9);
    variable.Assign(VariableType::Int, source);
    EXPECT_EQ(variable.GetKind(), VariableType::Int);
    EXPECT_EQ(variable.GetNumber(), 5);
    EXPECT_EQ(variable.changes, before);

    int32_t field = 3;
    // The variable now reads the field, so it shows 3 although its own value was 5.
    variable.Bind(&field);
    EXPECT_EQ(variable.GetNumber(), 3) << "binding ignores the constant flag";
}

// Assign takes two kinds: the argument names the target's kind, while the source's own kind
// decides which setter carries the value. Reading each source in its own type avoids a detour
// through int or text.
TEST(VariableTest, AssignPassesTheSourceThroughTheSetterOfItsKind)
{
    Variable fromInt, fromBool, fromUint, fromFloat, fromString, undefined;
    fromInt.SetInt(VariableType::Int, 3);
    fromBool.SetInt(VariableType::Bool, 1);
    fromUint.SetUint(VariableType::Uint, 4294967295u);
    fromFloat.SetFloat(VariableType::Float, -2.5f);
    fromString.SetText(VariableType::String, "41x");

    Variable target;
    target.Assign(VariableType::Float, fromInt);
    EXPECT_EQ(Text(target.ToString()), "3.000000");
    target.Assign(VariableType::String, fromBool);
    EXPECT_EQ(Text(target.ToString()), "1");
    // Goes through the unsigned setter, so the value stays positive; as a float 4294967295 rounds
    // to 4294967296. Passing it as int would give -1.
    target.Assign(VariableType::Float, fromUint);
    EXPECT_EQ(Text(target.ToString()), "4294967296.000000");
    // -2.5 is cut toward zero and gives -2, not -3.
    target.Assign(VariableType::Int, fromFloat);
    EXPECT_EQ(target.GetNumber(), -2);
    target.Assign(VariableType::Int, fromString);
    EXPECT_EQ(target.GetNumber(), 41);
    // An undefined source leaves the kind alone too, even though the call names String; the
    // variable keeps the int 41 from before.
    target.Assign(VariableType::String, undefined);
    EXPECT_EQ(target.GetKind(), VariableType::Int) << "an undefined source does nothing";
    EXPECT_EQ(target.GetNumber(), 41);

    // The text read is the very text being replaced, so it must survive until the copy is done.
    fromString.Assign(VariableType::String, fromString);
    EXPECT_EQ(Text(fromString.ToString()), "41x") << "assigning a string to itself keeps it";
}

// ---- binding ---------------------------------------------------------------------

TEST(VariableTest, ABoundVariableReadsAndWritesTheNativeField)
{
    int32_t field = 12;
    Variable variable;
    variable.Bind(&field);
    EXPECT_TRUE(variable.IsBound());
    EXPECT_EQ(variable.GetNumber(), 12) << "binding reads the field, it does not reset it";
    // The value is converted first and then written to the field: 7.9 becomes 7.
    variable.SetFloat(VariableType::Int, 7.9f);
    EXPECT_EQ(field, 7);
    // A change made by native code is seen at the next read, since the variable keeps no copy of
    // the field's value.
    field = -4;
    EXPECT_EQ(Text(variable.ToString()), "-4");
    // A null address ends the binding; later sets leave the field alone.
    variable.Bind(VariableType::Int, nullptr);
    EXPECT_FALSE(variable.IsBound());
    variable.SetInt(VariableType::Int, 100);
    EXPECT_EQ(field, -4) << "unbound again, it writes its own value";
}

// Binding stores a bare address, so the kind must decide how many bytes are touched. A bool
// written as a 4-byte int would spill into whatever lies behind it.
TEST(VariableTest, BoundFieldsAreReadAndWrittenByTheirOwnWidth)
{
    // The bytes right behind the bool hold marker values, so a write wider than one byte changes
    // at least one of them.
    struct Fields
    {
        bool flag = false;
        uint8_t afterFlag = 0xAB;
        uint8_t padding[2] = {0xCD, 0xEF};
        uint32_t count = 0xFFFFFFFFu;
    } fields;

    Variable flag;
    flag.Bind(&fields.flag);
    // A bool field stores true for 7, not the number itself.
    flag.SetInt(VariableType::Bool, 7);
    EXPECT_TRUE(fields.flag);
    // The call names Float, but the field's type is fixed, so 2.5 is converted to the bool kind
    // and gives true.
    flag.SetFloat(VariableType::Float, 2.5f);
    EXPECT_EQ(flag.GetKind(), VariableType::Bool) << "a bound variable keeps the kind of its field";
    EXPECT_TRUE(fields.flag);
    flag.SetInt(VariableType::Int, 0);
    EXPECT_FALSE(fields.flag);
    EXPECT_EQ(fields.afterFlag, 0xAB) << "the byte after a bound bool is never written";
    EXPECT_EQ(fields.padding[0], 0xCD);
    EXPECT_EQ(fields.padding[1], 0xEF);
    fields.flag = true;
    EXPECT_EQ(flag.GetNumber(), 1);

    Variable count;
    count.Bind(&fields.count);
    // One field of 32 set bits is read three ways: 4294967295 as uint, -1 through the signed
    // getter, and 4294967296 as float after rounding.
    EXPECT_EQ(count.GetUint(), 4294967295u);
    EXPECT_EQ(count.GetNumber(), -1);
    EXPECT_FLOAT_EQ(count.GetFloat(), 4294967296.0f) << "a uint field converts as unsigned";
    // 3e9 is above the int range, so it reaches the field intact just because the kind is
    // unsigned.
    count.SetDouble(VariableType::Uint, 3e9);
    EXPECT_EQ(fields.count, 3000000000u);
}

// The named kind does not override the field's kind here either: whatever arrives is turned into
// text and put in the native String.
TEST(VariableTest, ABoundStringFieldTakesEveryValueAsText)
{
    String title("Quillon");
    Variable variable;
    variable.Bind(&title);
    EXPECT_EQ(Text(variable.ToString()), "Quillon");
    variable.SetInt(VariableType::String, 5);
    EXPECT_EQ(Text(title), "5");
    // Named as Int, yet the text is "6.500000" and not "6": the value is converted straight to the
    // field's kind, with no cut to int on the way.
    variable.SetFloat(VariableType::Int, 6.5f);
    EXPECT_EQ(variable.GetKind(), VariableType::String);
    EXPECT_EQ(Text(title), "6.500000");
    variable.SetText(VariableType::String, "Player");
    EXPECT_EQ(Text(title), "Player");
}

// Copying a bound variable copies the binding, so afterwards two variables write the same native
// field. The name and the constant flag come along with it.
TEST(VariableTest, CopyingABoundVariableSharesTheNativeField)
{
    float field = 1.0f;
    LocalVariableContainer table;
    Variable* original = table.Create("speed", "Variable");
    Variable* copy = table.Create("other", "Variable");
    ASSERT_NE(original, nullptr);
    ASSERT_NE(copy, nullptr);
    original->Bind(&field);
    original->SetConstant(true);
    *copy = *original;
    EXPECT_EQ(Text(copy->GetName()), "speed");
    EXPECT_TRUE(copy->IsConstant());
    EXPECT_TRUE(copy->IsBound());
    // The flag was copied too, so it has to be cleared or the next set would be ignored.
    copy->SetConstant(false);
    copy->SetFloat(VariableType::Float, 4.5f);
    EXPECT_FLOAT_EQ(field, 4.5f);
    // The original is still constant, yet its value changed: the flag stops its own setters, not
    // writes to the field by others.
    EXPECT_FLOAT_EQ(original->GetFloat(), 4.5f);
}

// An unbound value is copied by content, in contrast to a binding. Both CopyFrom and assignment
// are checked, for a string and for a float.
TEST(VariableTest, CopyingAnOwnValueMakesAnIndependentCopy)
{
    Variable original;
    original.SetText(VariableType::String, "first");
    Variable copy;
    copy.CopyFrom(original);
    copy.SetText(VariableType::String, "second");
    EXPECT_EQ(Text(original.ToString()), "first");
    EXPECT_EQ(Text(copy.ToString()), "second");

    original.SetFloat(VariableType::Float, 2.5f);
    copy = original;
    EXPECT_EQ(Text(copy.ToString()), "2.500000");
    EXPECT_FALSE(copy.IsBound());
}

// ---- arrays and descriptions ------------------------------------------------------

class VariableTableTest : public testing::Test
{
protected:
    // Declared before the table, so it is built first and destroyed last; variables created by the
    // table are counted in this registry.
    ResourceManager registry;
    VariableContainer globals;

    // Creates a variable in the global table. EXPECT_NE reports a failed creation by name but does
    // not end the test, so the pointer is returned as it is.
    Variable* Make(const char* name, const char* type = "Variable")
    {
        Variable* variable = globals.Create(name, type);
        EXPECT_NE(variable, nullptr) << name;
        return variable;
    }

    // An int array name[0] .. name[size-1] holding 0, 1, 2 ...
    Variable* MakeIntArray(const char* base, uint16_t size)
    {
        // Set in the first pass and used from then on, so element 0 gets itself as head and the
        // others refer back to it.
        Variable* head = nullptr;
        for (uint16_t i = 0; i < size; ++i)
        {
            // The index is part of the name, as in "items[0]"; Describe relies on that bracket to
            // show the base name of a head.
            Variable* element = Make((std::string(base) + "[" + std::to_string(i) + "]").c_str());
            if (i == 0)
            {
                head = element;
            }
            // Each element learns the array size, the head and its own index, and the head in turn
            // gets a pointer to the element. Both directions are needed to treat the variables as
            // one array.
            element->SetArray(size, head, i);
            element->SetInt(VariableType::Int, i);
            head->SetElement(i, element);
        }
        return head;
    }
};

// The type name picks the class that is created. The tests that cast the result of Make to
// ConsoleVariable with static_cast depend on this.
TEST_F(VariableTableTest, TheTablesCreatePlainAndConsoleVariablesByTypeName)
{
    Variable* plain = Make("plain", "Variable");
    Variable* console = Make("console", "ConsoleVariable");
    EXPECT_EQ(dynamic_cast<ConsoleVariable*>(plain), nullptr);
    EXPECT_NE(dynamic_cast<ConsoleVariable*>(console), nullptr);
    // Constructing the fixture's table makes it the global instance.
    EXPECT_EQ(VariableContainer::GetInstance(), &globals);
    EXPECT_EQ(globals.Get("plain"), plain);
    EXPECT_EQ(globals.Get("Plain"), nullptr) << "names are case-sensitive";
    EXPECT_NE(plain->GetHandle(), 0);
    EXPECT_EQ(registry.GetLiveCount(), 2);
}

// The kind is padded to 7 characters and the name to 25, followed by " = ". Padding does not cut:
// a longer name pushes the rest to the right, and "undefined" with its 9 letters runs straight
// into the name.
TEST_F(VariableTableTest, DescribeShowsKindNameAndValuePadded)
{
    Variable* score = Make("score");
    score->SetInt(VariableType::Int, 5);
    EXPECT_EQ(Text(score->Describe()), "int    score                     = 5");
    score->SetText(VariableType::String, "five");
    // A string value is put in quotes, which sets it apart from a number with the same text.
    EXPECT_EQ(Text(score->Describe()), "string score                     = \"five\"");
    Variable* empty = Make("empty");
    EXPECT_EQ(Text(empty->Describe()), "undefinedempty                     = ");
    Variable* longName = Make("aVariableWithAVeryLongNameIndeed");
    longName->SetInt(VariableType::Bool, 1);
    EXPECT_EQ(Text(longName->Describe()), "bool   aVariableWithAVeryLongNameIndeed = 1");
}

TEST_F(VariableTableTest, DescribeOfAnArrayHeadShowsItsSizeAndValues)
{
    Variable* head = Make("startPosition[0]");
    Variable* second = Make("startPosition[1]");
    Variable* third = Make("startPosition[2]");
    // Position in this array is the element index, so the loop can link and fill all three in one
    // pass.
    Variable* parts[] = {head, second, third};
    for (uint16_t i = 0; i < 3; ++i)
    {
        parts[i]->SetArray(3, head, i);
        parts[i]->SetFloat(VariableType::Float, static_cast<float>(i + 1));
        head->SetElement(i, parts[i]);
    }
    EXPECT_TRUE(head->IsArrayHead());
    EXPECT_FALSE(second->IsArrayHead());
    EXPECT_EQ(second->GetArrayHead(), head);
    // The head stands for the whole array: its "[0]" gives way to the size, and the values follow
    // in index order. The second element still prints as a single variable.
    EXPECT_EQ(Text(head->Describe()), "float  startPosition[ 3 ]        = { 1.000000, 2.000000, 3.000000 }");
    EXPECT_EQ(Text(second->Describe()), "float  startPosition[1]          = 2.000000");
}

// Keeps the description of a long array short: 8 elements show six values and an ellipsis, while
// exactly 6 show no ellipsis because nothing is left out.
TEST_F(VariableTableTest, DescribeShowsAtMostSixValues)
{
    EXPECT_EQ(Text(MakeIntArray("items", 8)->Describe()), "int    items[ 8 ]                = { 0, 1, 2, 3, 4, 5, ... }");
    EXPECT_EQ(Text(MakeIntArray("six", 6)->Describe()), "int    six[ 6 ]                  = { 0, 1, 2, 3, 4, 5 }");

    Variable* bare = Make("bare");
    // Declares a size of 2 but stores no element pointers. The first value is still printed, and
    // the empty second place shows that a null element is skipped rather than read.
    bare->SetArray(2, bare, 0);
    bare->SetInt(VariableType::Int, 9);
    EXPECT_EQ(Text(bare->Describe()), "int    bare                      = { 9,  }")
        << "a head without a bracket shows its full name; an element not stored yet shows nothing";
}

// Assignment replaces what the variable is, not just its value: the array role and the element
// pointers go, and the copied name is empty, so the name column is blank.
TEST_F(VariableTableTest, AssigningOverAnArrayHeadEndsTheArray)
{
    Variable* head = MakeIntArray("list", 3);
    Variable plain;
    plain.SetInt(VariableType::Int, 1);
    *head = plain;
    EXPECT_FALSE(head->IsArrayHead());
    EXPECT_EQ(head->GetElement(1), nullptr);
    EXPECT_EQ(Text(head->Describe()), "int                              = 1") << "the name is copied too";
}

// Both name and value contain percent signs, so the description has to reach the log as data. Used
// as a format string it would read arguments that do not exist.
TEST_F(VariableTableTest, LogWritesTheDescriptionAsOneLineOfTheRunLog)
{
    // The order of these objects matters: the folder comes first, the file manager next and the
    // log last, so the log is closed before the things it writes through are gone.
    test::FileTestFolder folder;
    PCFileManager files;
    LogFile log("Run.log");
    Variable* percent = Make("%s%d");
    percent->SetText(VariableType::String, "100%");
    percent->Log();
    // Searched for rather than compared with the whole file, so other lines in the log do not
    // matter. The line ends in CR LF.
    EXPECT_NE(test::ReadTextFile("Run.log").find("string %s%d                      = \"100%\"\r\n"), std::string::npos)
        << test::ReadTextFile("Run.log");
}

// ---- console variables --------------------------------------------------------------

TEST_F(VariableTableTest, ConsoleVariablesClampTypedSetsButNotText)
{
    int32_t field = 0;
    auto* console = static_cast<ConsoleVariable*>(Make("showFPS", "ConsoleVariable"));
    console->Bind(VariableType::Int, "Shows the frame rate", &field);
    // Comes after Bind, which would otherwise leave the default int range in force.
    console->SetIntRange(0, 10);
    // 50 is above the range and is stored as 10; the float -3 named as Int below it is held to 0
    // in the same way.
    console->SetInt(VariableType::Int, 50);
    EXPECT_EQ(field, 10);
    console->SetFloat(VariableType::Int, -3.0f);
    EXPECT_EQ(field, 0);
    // The text setter does not look at the range, so a console variable can hold 50 with a range
    // of 0 to 10. Code that reads the field cannot rely on the limits.
    console->SetText(VariableType::Int, "50");
    EXPECT_EQ(field, 50) << "text bypasses the range";
    EXPECT_EQ(Text(console->Describe()), "int    showFPS                   = 50  (0, 10) 'Shows the frame rate'");
}

// NaN compares false with both limits, so a test for below or above would let it through. Here it
// ends up at the minimum, and the field holds an ordinary number.
TEST_F(VariableTableTest, ConsoleFloatRangeLiftsZeroToTheMinimumAndCatchesNaN)
{
    float field = 1.0f;
    auto* console = static_cast<ConsoleVariable*>(Make("mouseSmoothTime", "ConsoleVariable"));
    console->Bind(VariableType::Float, "Mouse smoothing", &field);
    console->SetFloatRange(0.1f, 10000.0f);
    // 0 is below 0.1 and is lifted to it, which matters for a value that may be used as a divisor.
    console->SetFloat(VariableType::Float, 0.0f);
    EXPECT_FLOAT_EQ(field, 0.1f);
    console->SetDouble(VariableType::Float, 1e9);
    EXPECT_FLOAT_EQ(field, 10000.0f);
    console->SetFloat(VariableType::Float, NotANumber);
    EXPECT_FLOAT_EQ(field, 0.1f);
    EXPECT_EQ(Text(console->Describe()),
              "float  mouseSmoothTime           = 0.100000  (0.100000, 10000.000000) 'Mouse smoothing'");
}

// Without an explicit range, Bind supplies one by kind. It is nearly the full range for int and
// the full one for uint, while float is held to -1e12 at the lower end.
TEST_F(VariableTableTest, ConsoleBindGivesEachKindItsDefaultRange)
{
    int32_t number = 0;
    uint32_t count = 0;
    float speed = 0.0f;
    bool flag = false;
    auto* a = static_cast<ConsoleVariable*>(Make("a", "ConsoleVariable"));
    auto* b = static_cast<ConsoleVariable*>(Make("b", "ConsoleVariable"));
    auto* c = static_cast<ConsoleVariable*>(Make("c", "ConsoleVariable"));
    auto* d = static_cast<ConsoleVariable*>(Make("d", "ConsoleVariable"));
    a->Bind(VariableType::Int, "", &number);
    b->Bind(VariableType::Uint, "", &count);
    c->Bind(VariableType::Float, "", &speed);
    d->Bind(VariableType::Bool, "Flag", &flag);

    // The lowest int is raised by one to -2147483647, so the default int range is symmetric around
    // zero at this end.
    a->SetInt(VariableType::Int, -2147483647 - 1);
    EXPECT_EQ(number, -2147483647);
    // The largest uint passes unchanged, so the clamp has to compare as unsigned; read as int it
    // would be -1 and fall below 0.
    b->SetUint(VariableType::Uint, 4294967295u);
    EXPECT_EQ(count, 4294967295u);
    c->SetFloat(VariableType::Float, -1e20f);
    EXPECT_FLOAT_EQ(speed, -1e12f);
    d->SetInt(VariableType::Bool, 5);
    EXPECT_TRUE(flag);

    // Value and upper limit are both 4294967295 and print as signed, hence -1 twice. A bool prints
    // no range at all, just its help text.
    EXPECT_EQ(Text(b->Describe()), "uint   b                         = -1  (0, -1) ''");
    EXPECT_EQ(Text(d->Describe()), "bool   d                         = 1 'Flag'");
}

// Before Bind there is no range to apply. After it, the range belongs to the bound kind, and a set
// naming another kind is stored as it is.
TEST_F(VariableTableTest, AConsoleVariableWithoutARangeIsNotClamped)
{
    auto* console = static_cast<ConsoleVariable*>(Make("loose", "ConsoleVariable"));
    console->SetInt(VariableType::Int, 5);
    EXPECT_EQ(console->GetNumber(), 5);
    // A null address leaves the variable unbound, so the float set that follows can still change
    // its kind.
    console->Bind(VariableType::Int, "", nullptr);
    console->SetFloat(VariableType::Float, 2.5f);
    EXPECT_FLOAT_EQ(console->GetFloat(), 2.5f) << "an int range does not clamp a float value";
}

// ---- expanding variables in texts --------------------------------------------------

TEST_F(VariableTableTest, ExpandVariablesReplacesBracedNamesOfGlobalVariables)
{
    Make("score")->SetInt(VariableType::Int, 5);
    Make("ratio")->SetFloat(VariableType::Float, 1.5f);
    // A name made of printf conversions has to be looked up as plain text; it must not reach a
    // formatting call as its format.
    Make("%s%n")->SetText(VariableType::String, "safe");

    // Names without a variable stay in the text with their braces, and so does a brace that is not
    // closed. Characters beyond ASCII around a name survive, as the text is wide while the values
    // are narrow.
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"Score: {score}!", u"Score: 5!"},
        {u"{missing} and {score}", u"{missing} and 5"},
        {u"{score}{score} {ratio}", u"55 1.500000"},
        {u"\u00e9 {score} \u65e5\u672c", u"\u00e9 5 \u65e5\u672c"},
        {u"{a{score}", u"{a{score}"},  // the name collected is "a{score"
        {u"{score", u"{score"},
        {u"{%s%n}", u"safe"},
        {u"", u""},
    };
    for (const auto& [text, expected] : cases)
    {
        EXPECT_EQ(Wide(globals.ExpandVariables(text.c_str())), expected);
    }
    // A null text is accepted and gives an empty result.
    EXPECT_EQ(Wide(globals.ExpandVariables(nullptr)), u"");
}

// The value contains its own name, so expanding until no name is left would not end. The number of
// passes is fixed by the names collected beforehand: 2 copies of "{a}" become 4 and then 8.
TEST_F(VariableTableTest, ExpandVariablesRunsOncePerCollectedName)
{
    Make("a")->SetText(VariableType::String, "{a}{a}");
    // Two collected names, two passes, each doubling every "{a}".
    EXPECT_EQ(Wide(globals.ExpandVariables(u"{a}{a}")), u"{a}{a}{a}{a}{a}{a}{a}{a}");
}

// Forty collected names would mean forty doublings, 40 * 2^40 copies of "{a}", so expansion has to
// stop at a length limit.
TEST_F(VariableTableTest, ExpandVariablesStopsATextThatWouldGrowWithoutBound)
{
    Make("a")->SetText(VariableType::String, "{a}{a}");
    std::u16string text;
    for (int i = 0; i < 40; ++i)
    {
        text += u"{a}";
    }
    const WideString result = globals.ExpandVariables(text.c_str());
    // The limit holds for the result itself, not just for the text before the last replacement.
    EXPECT_LE(result.Length(), VariableContainer::MaxExpandedLength);
    // The input has 40 * 3 = 120 characters. A longer result shows that expansion took place up to
    // the limit instead of being refused from the start.
    EXPECT_GT(result.Length(), static_cast<int32_t>(text.size()));
}

} // namespace
} // namespace velmar
