// NumericEntity2D: numbers shown through checked formats (see
// NumericEntity2D.h).
#include "World/Interface/NumericEntity2D.h"

#include "Foundation/LogFile.h"
#include "Foundation/NumericConversion.h"
#include "Foundation/PrintfFormat.h"
#include "World/Interface/Entity2DKinds.h"

namespace velmar
{
namespace
{

// Formats the value with a format that InspectPrintfFormat accepted, handing
// the value over as the conversion asks.
void FormatValue(char* buffer, size_t size, const char* format, PrintfValue wanted, int32_t integerValue,
                 double doubleValue, const char* text)
{
    switch (wanted)
    {
    case PrintfValue::Nothing:
        // A format without a conversion, such as "Full", takes no value; the 0 is a spare argument
        // that printf-style formatting ignores.
        FormatPrintfValue(buffer, size, format, 0);
        break;
    case PrintfValue::Integer:
        FormatPrintfValue(buffer, size, format, static_cast<int>(integerValue));
        break;
    case PrintfValue::Double:
        FormatPrintfValue(buffer, size, format, doubleValue);
        break;
    case PrintfValue::Characters:
        FormatPrintfValue(buffer, size, format, text);
        break;
    }
}

} // namespace

NumericEntity2D::NumericEntity2D()
{
    AddKindBits(Entity2DKind::Numeric);
}

NumericEntity2D::~NumericEntity2D() = default;

void NumericEntity2D::SetFormat(const String& value)
{
    format = value;
    formatGiven = true;
    PrintfValue wanted = PrintfValue::Nothing;
    formatUsable = InspectPrintfFormat(format.GetText(), wanted);
    if (!formatUsable)
    {
        LogLine("Warning: NumericEntity2D::SetFormat(), the format \"%s\" of %s does not take one number, "
                "\"%s\" is used instead\r\n",
                format.GetText(), GetName().GetText(), GetDefaultFormat());
    }
    // Reformats the value already held, so a new format shows at once without another SetValue.
    // After SetValue(42), SetFormat("%05d") changes the text from 42 to 00042.
    ValueChanged();
}

void NumericEntity2D::ValueChanged()
{
    const int32_t integerValue = GetIntegerValue();
    const double doubleValue = GetDoubleValue();
    // The value in the default format: the text a "%s" conversion shows.
    char plain[FormatBufferSize];
    PrintfValue defaultWanted = PrintfValue::Nothing;
    InspectPrintfFormat(GetDefaultFormat(), defaultWanted);
    // Done even when another format is in use, because a "%s" conversion needs this text as its
    // argument: with 42 and "%s points", plain is "42" and the result "42 points". The longest
    // float in "%f" has 39 digits before the point and fits the 64 bytes.
    FormatValue(plain, sizeof(plain), GetDefaultFormat(), defaultWanted, integerValue, doubleValue, "");

    char buffer[FormatBufferSize];
    PrintfValue wanted = PrintfValue::Nothing;
    // The check is repeated because SetFormat keeps only its outcome, not the kind of argument the
    // conversion wants, and FormatValue needs that kind to pass a matching type.
    if (formatGiven && formatUsable && InspectPrintfFormat(format.GetText(), wanted))
    {
        FormatValue(buffer, sizeof(buffer), format.GetText(), wanted, integerValue, doubleValue, plain);
    }
    else
    {
        std::snprintf(buffer, sizeof(buffer), "%s", plain);
    }
    SetText(SafeLatinToWide(buffer));
    TextChanged();
}

FloatEntity2D::FloatEntity2D()
{
    AddKindBits(Entity2DKind::Float);
    // Called here and not in the base constructor, where the value getters and the default format
    // are still pure virtual. A new entity thus starts with the text "0.000000".
    ValueChanged();
}

FloatEntity2D::~FloatEntity2D() = default;

void FloatEntity2D::SetValue(float newValue)
{
    value = newValue;
    ValueChanged();
}

// Serves integer conversions of a float: 3.7 shown through "%d" gives 3, not 4.
int32_t FloatEntity2D::GetIntegerValue() const
{
    // NaN and values beyond the int range follow the script VM's rule.
    return FloatToIntTruncate(static_cast<double>(value));
}

IntegerEntity2D::IntegerEntity2D()
{
    AddKindBits(Entity2DKind::Integer);
    // As in FloatEntity2D, the first text can be made only once this class's overrides are in
    // place; it is "0".
    ValueChanged();
}

IntegerEntity2D::~IntegerEntity2D() = default;

void IntegerEntity2D::SetValue(int32_t newValue)
{
    value = newValue;
    ValueChanged();
}

} // namespace velmar
