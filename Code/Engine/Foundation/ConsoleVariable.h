// ConsoleVariable: a Variable with a description and a clamping range.
//
// The settings that may change while the program runs (showFPS, mouse
// smoothing and the like) are console variables bound to the engine's
// fields. Every typed numeric set is clamped into the range afterwards (see
// OnChanged); text sets (SetText, SetString) are not, which is how the values
// read from "config.cfg" keep whatever the file says.
//
// Bind(kind, description, location) gives the default range of the kind:
// int -2147483647 to 2147483647, uint 0 to 4294967295, float -1e12 to 1e12;
// bool and string have none. Set another range afterwards with the Set*Range
// call of the same kind. A range applies only while the variable holds the
// kind it was given for, so an unbound console variable that changes kind is
// never clamped by a range meant for another kind (nor by a range of 0 to 0
// before any range was given).
#pragma once

#include "Foundation/String.h"
#include "Foundation/Variable.h"
#include "Foundation/VariableType.h"

#include <cstdint>

namespace velmar
{

class ConsoleVariable : public Variable
{
public:
    ConsoleVariable();
    ~ConsoleVariable() override;

    using Variable::Bind;
    void Bind(VariableType kind, const String& newDescription, void* location);

    // int and uint: below the minimum gives the minimum, above the maximum
    // the maximum (signed or unsigned comparison); float the same, and NaN
    // gives the minimum; bool: any non-zero byte becomes 1; string: nothing.
    void OnChanged() override;
    // Variable::Describe, then the range ("  (%d, %d)" or "  (%f, %f)") when
    // one applies, then " '" + description + "'".
    String Describe() const override;

    const String& GetDescription() const { return description; }
    void SetDescription(const String& text) { description = text; }

    void SetIntRange(int32_t minimumValue, int32_t maximumValue);
    void SetUintRange(uint32_t minimumValue, uint32_t maximumValue);
    void SetFloatRange(float minimumValue, float maximumValue);
    // Undefined when no range applies to any kind.
    VariableType GetRangeKind() const { return rangeKind; }
    int32_t GetIntMinimum() const;
    int32_t GetIntMaximum() const;
    uint32_t GetUintMinimum() const { return minimum; }
    uint32_t GetUintMaximum() const { return maximum; }
    float GetFloatMinimum() const;
    float GetFloatMaximum() const;

private:
    String description;
    // Four-byte words read as int, unsigned or float according to rangeKind.
    uint32_t minimum = 0;
    uint32_t maximum = 0;
    VariableType rangeKind = VariableType::Undefined;
};

} // namespace velmar
