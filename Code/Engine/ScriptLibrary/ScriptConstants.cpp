// ScriptConstants: the library's built-in globals, in their order.
#include "ScriptLibrary/ScriptConstants.h"

#include "Foundation/KeyNames.h"
#include "Foundation/String.h"
#include "Foundation/Variable.h"
#include "Foundation/VariableContainer.h"
#include "Script/ZelScriptBuiltInVariables.h"

#include <cstdint>
#include <cstdio>
#include <iterator>

namespace velmar
{
namespace ScriptFunctions
{
namespace
{

// Fills a variable container with the script library's globals: integer constants for alignment,
// keys and mouse, then the world's ids, its text and two float arrays. Tables drive the integer
// constants, while each array is built as separate named variables, head first, because the later
// elements are linked to that head. The public functions share no state except the container
// passed to them.
struct IntConstant
{
    const char* name;
    int32_t value;
};

// Horizontal and vertical names overlap: 0 is both left and top, 2 both right and bottom, so a
// value means something only together with its axis.
constexpr IntConstant AlignmentConstants[] = {
    {"ALIGN_LEFT", 0}, {"ALIGN_CENTRE", 1}, {"ALIGN_RIGHT", 2}, {"ALIGN_TOP", 0}, {"ALIGN_BOTTOM", 2},
};

// The button numbers are those of the mouse state: 0 left, 1 right, 2 middle.
constexpr IntConstant MouseConstants[] = {
    {"X_MOUSE_AXIS", 0},      {"Y_MOUSE_AXIS", 1},        {"Z_MOUSE_AXIS", 2},
    {"LEFT_MOUSE_BUTTON", 0}, {"MIDDLE_MOUSE_BUTTON", 2}, {"RIGHT_MOUSE_BUTTON", 1},
};

constexpr int32_t ParticleArraySize = 3;

void CreateIntConstants(VariableContainer& globals, const IntConstant* first, const IntConstant* last)
{
    for (const IntConstant* constant = first; constant != last; ++constant)
    {
        ZelScriptBuiltInVariables::CreateIntConstant(globals, constant->name, constant->value);
    }
}

// Element index of a global float array named base; element 0 is the head.
Variable* CreateArrayElement(VariableContainer& globals, const char* base, int32_t index, Variable* head)
{
    char name[64];
    // The index becomes part of the variable's name, as in "particleVelocity[2]"; a result over 63
    // characters would be cut to fit.
    std::snprintf(name, sizeof(name), "%s[%d]", base, static_cast<int>(index));
    Variable* element = ZelScriptBuiltInVariables::CreateVariable(globals, name, VariableType::Float);
    if (element == nullptr)
    {
        return nullptr;
    }
    // No head exists yet for element 0, so it is made its own head and the head argument is
    // ignored.
    if (index == 0)
    {
        element->SetArray(ParticleArraySize, element, 0);
        return element;
    }
    // The link runs both ways, element to head and head to element. If the head could not be
    // created, the element stays a plain float outside the array.
    if (head != nullptr)
    {
        element->SetArray(ParticleArraySize, head, static_cast<uint16_t>(index));
        head->SetElement(static_cast<uint16_t>(index), element);
    }
    return element;
}

} // namespace

void CreateAlignmentVariables(VariableContainer& globals)
{
    CreateIntConstants(globals, std::begin(AlignmentConstants), std::end(AlignmentConstants));
}

void CreateReservedInputVariables(VariableContainer& /*globals*/) {}

void CreateInputVariables(VariableContainer& globals)
{
    for (const KeyNameEntry& key : GetKeyNameTable())
    {
        const String name = String("KEY_") + key.name;
        ZelScriptBuiltInVariables::CreateIntConstant(globals, name.GetText(), key.code);
    }
    CreateIntConstants(globals, std::begin(MouseConstants), std::end(MouseConstants));
}

void CreateWorldVariables(VariableContainer& globals)
{
    ZelScriptBuiltInVariables::CreateIntConstant(globals, "worldEntityID", 0);
    ZelScriptBuiltInVariables::CreateIntConstant(globals, "world2DEntityID", 0);
    ZelScriptBuiltInVariables::CreateVariable(globals, "worldData", VariableType::String);
    Variable* translation = nullptr;
    Variable* velocity = nullptr;
    // Index 0 must come first, since its results are the heads for indices 1 and 2. Creation
    // alternates: particleTranslation[0], particleVelocity[0], particleTranslation[1] and so on.
    for (int32_t i = 0; i < ParticleArraySize; ++i)
    {
        Variable* t = CreateArrayElement(globals, "particleTranslation", i, translation);
        Variable* v = CreateArrayElement(globals, "particleVelocity", i, velocity);
        if (i == 0)
        {
            translation = t;
            velocity = v;
        }
    }
}

} // namespace ScriptFunctions
} // namespace velmar
