// VariableContainer: the global table of variables.
//
// One instance, created by the engine at start-up and reached through
// VariableContainer::GetInstance(). It holds the engine's settings (many of
// them bound to the engine's own fields, so the engine destroys this table
// before the objects that own those fields) and the variables scripts
// declare globally. Get(name) returns a variable without adding a reference.
//
// ExpandVariables turns "{name}" in a display text into the value of the
// global variable of that name:
//
//     "Score: {score}"  with score = 5  ->  "Score: 5"
//     "{nothing}"       with no such variable stays "{nothing}"
#pragma once

#include "Foundation/Singleton.h"
#include "Foundation/VariableContainerBase.h"
#include "Foundation/WideString.h"

#include <cstdint>

namespace velmar
{

class VariableContainer : public VariableContainerBase, public Singleton<VariableContainer>
{
public:
    // An expanded text stops growing at this many units; see ExpandVariables.
    static constexpr int32_t MaxExpandedLength = 1 << 20;

    VariableContainer();
    ~VariableContainer() override;

    // Collects, in order, every name written between "{" and the next "}" (a
    // "{" inside a name is part of it; an unclosed "{" collects nothing), then
    // for each collected name, narrowed to 8-bit text, that names a global
    // variable, replaces every "{" + name + "}" of the current result with
    // the variable's ToString. A replacement that could make the text longer
    // than MaxExpandedLength units (values that themselves hold braced names
    // can double it each time) is not made: the error is logged and the text
    // is returned as expanded so far.
    WideString ExpandVariables(const char16_t* text) const;
    WideString ExpandVariables(const WideString& text) const { return ExpandVariables(text.GetText()); }
};

} // namespace velmar
