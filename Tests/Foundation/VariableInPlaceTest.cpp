// Variable's in-place stores against its full setters. A quiet variable
// (SetQuiet) may store a number in place; a plain one always takes the
// full setter. Each row starts both from the same state, applies the same
// operation and expects the same result, and checks each of the VM's own
// stores (StoreFloat, StoreInt, AssignFrom, ResetNumber, the *InPlace
// forms) against the setter it stands for.
#include "Foundation/String.h"
#include "Foundation/Variable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace velmar
{
namespace
{

// Everything a setter can leave: kind, flags and value (floats by bits).
std::string State(const Variable& v)
{
    // The text doubles as comparison key and failure message, so two variables match exactly when
    // kind name, both flags and value agree.
    std::string out = std::string(GetVariableTypeName(v.GetKind())) + (v.IsConstant() ? " constant" : "") +
                      (v.IsBound() ? " bound " : " ");
    switch (v.GetKind())
    {
    case VariableType::Float:
    {
        // Comparing bits lets a NaN match the same NaN and tells -0 from 0. It also catches
        // differences that the six decimals of std::to_string would hide.
        const float f = v.GetFloat();
        uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof(bits));
        out += std::to_string(bits);
        break;
    }
    case VariableType::String:
        out += std::string("\"") + v.GetText() + "\"";
        break;
    case VariableType::Uint:
        // Read as unsigned, so a large value does not appear as a negative number.
        out += std::to_string(v.GetUint());
        break;
    default:
        out += std::to_string(v.GetNumber());
        break;
    }
    return out;
}

// Where a test variable starts.
struct Start
{
    const char* name;
    VariableType kind;
    // A bound start points at its field in Fields and begins with that field's value; an unbound
    // one begins with the text "3".
    bool bound;
    bool constant;
};

// The unbound rows cover the number kinds, string and undefined; the bound and constant rows
// repeat int and float. A new row is run against the whole operation table without further
// changes.
const Start Starts[] = {
    {"int", VariableType::Int, false, false},         {"float", VariableType::Float, false, false},
    {"uint", VariableType::Uint, false, false},       {"bool", VariableType::Bool, false, false},
    {"string", VariableType::String, false, false},   {"undefined", VariableType::Undefined, false, false},
    {"bound int", VariableType::Int, true, false},    {"bound float", VariableType::Float, true, false},
    {"constant int", VariableType::Int, false, true}, {"constant float", VariableType::Float, false, true},
};

// Storage a bound start points at, one field per kind.
struct Fields
{
    // These values differ from the "3" that unbound starts get, so a bound variable that read its
    // own value would be noticed.
    int32_t i = 5;
    float f = 2.5f;
    uint32_t u = 7;
    bool b = true;
    String s{"text"};

    // Gives the untyped address of the field that matches the kind, in the form Bind takes. The
    // kind and the pointed-to type must agree, since the address carries no type.
    void* For(VariableType kind)
    {
        switch (kind)
        {
        case VariableType::Int:
            return &i;
        case VariableType::Float:
            return &f;
        case VariableType::Uint:
            return &u;
        case VariableType::Bool:
            return &b;
        case VariableType::String:
            return &s;
        default:
            // An undefined start has no field, and a null address makes Bind leave the variable
            // with its own value.
            return nullptr;
        }
    }
};

// Brings a variable to the row's starting state. The order matters: Bind sets the kind and
// storage, the text supplies a value, and the constant flag comes last because a constant variable
// ignores setters.
void Prepare(Variable& v, const Start& start, Fields& fields)
{
    v.Bind(start.kind, start.bound ? fields.For(start.kind) : nullptr);
    // Skipped for a bound variable, which would otherwise write 3 into the field and lose its own
    // starting value.
    if (!start.bound)
    {
        v.SetText(start.kind, "3");
    }
    v.SetConstant(start.constant);
}

struct Operation
{
    const char* name;
    // The VM's store and the public setter it stands for.
    std::function<void(Variable&)> store;
    // Has to leave the same State as store from every start, constant and bound ones included.
    std::function<void(Variable&)> setter;
};

// Supplies a source variable holding the text converted to the kind. There is one static variable
// per kind, reused by later calls, so the reference is good for one operation and must not be kept
// across another call for that kind.
Variable& Source(VariableType kind, const char* text)
{
    static Variable sources[6];
    // The numeric value of the kind is the index, so it has to stay below the array's 6 slots.
    Variable& v = sources[static_cast<int>(kind)];
    v.Bind(kind, nullptr);
    v.SetText(kind, text);
    return v;
}

// As Source, but quiet: a copy of it into a quiet variable takes the
// source's tags as they are.
Variable& QuietSource(VariableType kind, const char* text)
{
    // A separate array, because SetQuiet is not undone here and would otherwise turn the plain
    // sources quiet for later rows.
    static Variable sources[6];
    Variable& v = sources[static_cast<int>(kind)];
    v.SetQuiet();
    v.Bind(kind, nullptr);
    v.SetText(kind, text);
    return v;
}

const float NotANumber = std::numeric_limits<float>::quiet_NaN();

// Rows whose setter passes v.GetKind() convert the value to the kind the variable has; rows naming
// a kind may change it. The values probe conversions: 16777217 is 2^24 + 1, which a float rounds
// to 16777216, 1e20 is outside the int range, and NaN has no integer value. Both functions of a
// row must treat them alike.
const Operation Operations[] = {
    {"StoreFloat 7.75", [](Variable& v) { v.StoreFloat(7.75f); }, [](Variable& v) { v.SetFloat(v.GetKind(), 7.75f); }},
    {"StoreFloat -2.5", [](Variable& v) { v.StoreFloat(-2.5f); }, [](Variable& v) { v.SetFloat(v.GetKind(), -2.5f); }},
    {"StoreFloat NaN", [](Variable& v) { v.StoreFloat(NotANumber); },
     [](Variable& v) { v.SetFloat(v.GetKind(), NotANumber); }},
    {"StoreFloat 1e20", [](Variable& v) { v.StoreFloat(1e20f); }, [](Variable& v) { v.SetFloat(v.GetKind(), 1e20f); }},
    {"StoreInt -9", [](Variable& v) { v.StoreInt(-9); }, [](Variable& v) { v.SetInt(v.GetKind(), -9); }},
    {"StoreInt 16777217", [](Variable& v) { v.StoreInt(16777217); },
     [](Variable& v) { v.SetInt(v.GetKind(), 16777217); }},
    {"AssignFrom float", [](Variable& v) { v.AssignFrom(Source(VariableType::Float, "4.25")); },
     [](Variable& v) { v.Assign(v.GetKind(), Source(VariableType::Float, "4.25")); }},
    {"AssignFrom int", [](Variable& v) { v.AssignFrom(Source(VariableType::Int, "-12")); },
     [](Variable& v) { v.Assign(v.GetKind(), Source(VariableType::Int, "-12")); }},
    {"AssignFrom string", [](Variable& v) { v.AssignFrom(Source(VariableType::String, "8.5")); },
     [](Variable& v) { v.Assign(v.GetKind(), Source(VariableType::String, "8.5")); }},
    {"AssignFrom bool", [](Variable& v) { v.AssignFrom(Source(VariableType::Bool, "1")); },
     [](Variable& v) { v.Assign(v.GetKind(), Source(VariableType::Bool, "1")); }},
    {"SetFloat float form", [](Variable& v) { v.SetFloat(VariableType::Float, 0.5f); },
     [](Variable& v) { v.SetDouble(VariableType::Float, 0.5); }},
    {"SetInt int form", [](Variable& v) { v.SetInt(VariableType::Int, 41); },
     [](Variable& v) { v.SetUint(VariableType::Int, 41u); }},
    {"SetInt into float", [](Variable& v) { v.SetInt(VariableType::Float, 3); },
     [](Variable& v) { v.SetDouble(VariableType::Float, 3.0); }},
    {"SetFloat into int", [](Variable& v) { v.SetFloat(VariableType::Int, -3.75f); },
     [](Variable& v) { v.SetDouble(VariableType::Int, -3.75); }},
    {"ResetNumber float", [](Variable& v) { v.ResetNumber(VariableType::Float); },
     [](Variable& v) {
         // ResetNumber stands for two steps: drop any binding and take the kind, then store zero.
         v.Bind(VariableType::Float, nullptr);
         v.SetInt(VariableType::Float, 0);
     }},
    {"ResetNumber bool", [](Variable& v) { v.ResetNumber(VariableType::Bool); },
     [](Variable& v) {
         v.Bind(VariableType::Bool, nullptr);
         v.SetInt(VariableType::Bool, 0);
     }},
    {"SetFloatInPlace", [](Variable& v) {
         // The in-place form returns false when it did not store. The caller then has to use the
         // full setter, so the pair together equals one SetFloat.
         if (!v.SetFloatInPlace(6.5f))
         {
             v.SetFloat(VariableType::Float, 6.5f);
         }
     },
     [](Variable& v) { v.SetFloat(VariableType::Float, 6.5f); }},
    {"StoreIntInPlace", [](Variable& v) {
         // The same fallback, with StoreInt: here the value is converted to the kind the variable
         // already has.
         if (!v.StoreIntInPlace(12))
         {
             v.StoreInt(12);
         }
     },
     [](Variable& v) { v.SetInt(v.GetKind(), 12); }},
    {"CopyFrom a number", [](Variable& v) { v.CopyFrom(Source(VariableType::Float, "1.5")); },
     [](Variable& v) {
         // The long way round: a plain variable takes the copy and is then assigned, so no quiet
         // source is involved in the expected state.
         Variable copy;
         copy.CopyFrom(Source(VariableType::Float, "1.5"));
         v = copy;
     }},
    // The store after the copy goes by the tags the copy left.
    {"CopyFrom a quiet int, then StoreFloat", [](Variable& v) {
         v.CopyFrom(QuietSource(VariableType::Int, "4"));
         v.StoreFloat(9.75f);
     },
     [](Variable& v) {
         // Starts from the plain source of equal kind and text. If the quiet copy brought along
         // tags that misled the following store, the two states would differ.
         Variable copy;
         copy.CopyFrom(Source(VariableType::Int, "4"));
         v = copy;
         v.SetFloat(v.GetKind(), 9.75f);
     }},
    {"CopyFrom a quiet float, then StoreInt", [](Variable& v) {
         v.CopyFrom(QuietSource(VariableType::Float, "1.5"));
         v.StoreInt(-3);
     },
     [](Variable& v) {
         Variable copy;
         copy.CopyFrom(Source(VariableType::Float, "1.5"));
         v = copy;
         // GetKind() is read after the assignment, so it is the float kind that was copied and -3
         // is stored as a float.
         v.SetInt(v.GetKind(), -3);
     }},
};

// Runs each operation from each start on three variables: quiet and plain ones take the store, a
// third takes the setter. Comparing the quiet one with both others ties all three results
// together.
TEST(VariableInPlace, QuietAndPlainVariablesStoreTheSameAndEachStoreIsItsSetter)
{
    for (const Start& start : Starts)
    {
        for (const Operation& operation : Operations)
        {
            // Each variable has its own fields, so a bound write cannot show through in another
            // one's state. They are declared before the variables and thus outlive the bindings to
            // them.
            Fields quietFields;
            Fields plainFields;
            Fields setterFields;
            Variable quiet;
            quiet.SetQuiet();
            Variable plain;
            Variable viaSetter;
            viaSetter.SetQuiet();
            Prepare(quiet, start, quietFields);
            Prepare(plain, start, plainFields);
            Prepare(viaSetter, start, setterFields);
            operation.store(quiet);
            operation.store(plain);
            operation.setter(viaSetter);
            // Names the row in each failure below it, as the assertions themselves show just the
            // two states.
            SCOPED_TRACE(std::string(start.name) + ", " + operation.name);
            EXPECT_EQ(State(quiet), State(plain));
            EXPECT_EQ(State(quiet), State(viaSetter));
            // A bound variable's field holds what the variable says.
            EXPECT_EQ(quietFields.i, plainFields.i);
            // Compared as bytes because a stored NaN is not equal to itself.
            EXPECT_EQ(std::memcmp(&quietFields.f, &plainFields.f, sizeof(float)), 0);
            EXPECT_EQ(quietFields.u, plainFields.u);
        }
    }
}

// A refusal has two parts: the call returns false, and the value stays as it was. The second part
// matters because callers fall back to the full setter, which must start from an untouched
// variable.
TEST(VariableInPlace, InPlaceFormsRefuseWhatTheyCannotStoreInPlace)
{
    Variable plain;
    plain.Bind(VariableType::Float, nullptr);
    EXPECT_FALSE(plain.SetFloatInPlace(1.0f)) << "not quiet";
    Variable constant;
    constant.SetQuiet();
    constant.Bind(VariableType::Int, nullptr);
    constant.SetConstant(true);
    EXPECT_FALSE(constant.StoreIntInPlace(3));
    // Still the zero that Bind left, so the 3 was not stored before the constant flag was looked
    // at.
    EXPECT_EQ(constant.GetNumber(), 0);
    float field = 1.0f;
    Variable bound;
    bound.SetQuiet();
    // A quiet but bound variable has to refuse as well, and the native field must keep its 1.
    bound.Bind(&field);
    EXPECT_FALSE(bound.SetFloatInPlace(2.0f));
    EXPECT_EQ(field, 1.0f);
    Variable text;
    text.SetQuiet();
    text.SetText(VariableType::String, "x");
    EXPECT_FALSE(text.StoreIntInPlace(4)) << "a string takes its text through the setter";
    EXPECT_STREQ(text.GetText(), "x");
}

} // namespace
} // namespace velmar
