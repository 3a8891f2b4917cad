// NumericEntity2D: a text entity that shows one number through a printf-style
// format; FloatEntity2D keeps a float (default format "%f"), IntegerEntity2D
// an int (default "%d").
//
// Formats come from files and scripts, so each is checked as the script
// library's AppendStringFormatted checks its own (PrintfFormat.h): at most
// one conversion, no "*", "n" or "p", widths and precisions of at most four
// digits. The value is handed over as the conversion asks for it (a float to
// "%d" as an int, an int to "%f" as a double; a "%s" conversion gets the
// value's default text), the result is cut at the 64-byte buffer, and it is
// widened from Latin-1 with the bytes 0x80 to 0x9F shown as '?'. A format
// that fails the check is warned about once per SetFormat and the class's
// default format is used instead. The formatted text then goes through
// TextEntity2D::SetText, so "{name}" references in the format expand too.
//
//     IntegerEntity2D* score = ...;
//     score->SetFormat(String("%05d"));
//     score->SetValue(42); // shows 00042
#pragma once

#include "Foundation/String.h"
#include "World/Interface/TextEntity2D.h"

#include <cstdint>

namespace velmar
{

class NumericEntity2D : public TextEntity2D
{
public:
    // The size of the buffer a value is formatted into, terminator included.
    static constexpr int FormatBufferSize = 64;

    ~NumericEntity2D() override;

    // Formats the value into the text (see the head comment).
    virtual void ValueChanged();

    // A format that fails the check is kept but not used (the default is).
    void SetFormat(const String& value);
    const String& GetFormat() const { return format; }
    bool IsFormatGiven() const { return formatGiven; }
    // Whether the given format passed the check (true while none is given).
    bool IsFormatUsable() const { return formatUsable; }

protected:
    NumericEntity2D();

    // The class's default format.
    virtual const char* GetDefaultFormat() const = 0;
    // The value as an int and as a double, for the conversion to pick from.
    virtual int32_t GetIntegerValue() const = 0;
    virtual double GetDoubleValue() const = 0;

private:
    String format;
    bool formatGiven = false;
    bool formatUsable = true;
};

class FloatEntity2D : public NumericEntity2D
{
public:
    FloatEntity2D();
    ~FloatEntity2D() override;

    void SetValue(float newValue);
    float GetValue() const { return value; }

protected:
    const char* GetDefaultFormat() const override { return "%f"; }
    int32_t GetIntegerValue() const override;
    double GetDoubleValue() const override { return static_cast<double>(value); }

private:
    float value = 0.0f;
};

class IntegerEntity2D : public NumericEntity2D
{
public:
    IntegerEntity2D();
    ~IntegerEntity2D() override;

    void SetValue(int32_t newValue);
    int32_t GetValue() const { return value; }

protected:
    const char* GetDefaultFormat() const override { return "%d"; }
    int32_t GetIntegerValue() const override { return value; }
    double GetDoubleValue() const override { return static_cast<double>(value); }

private:
    int32_t value = 0;
};

} // namespace velmar
