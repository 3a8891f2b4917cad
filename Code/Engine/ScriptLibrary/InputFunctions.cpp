// InputFunctions: the 6 input natives and their registration table.
#include "ScriptLibrary/InputFunctions.h"

#include "Foundation/Variable.h"
#include "Platform/InputManager.h"
#include "Platform/Keyboard.h"
#include "Platform/Mouse.h"
#include "Script/ZelScriptProcessor.h"
#include "ScriptLibrary/FloatArrayArguments.h"

#include <cstdint>

namespace velmar
{
namespace ScriptFunctions
{
namespace
{

// Answers script questions about the keyboard and mouse from the devices the input manager
// currently holds. The key and button natives take a code from parameter 0 and return a flag; the
// two pointer natives first resolve the script's float array and then write into it. A device can
// be missing at any call, so each native fetches it anew and tests it for null. One table feeds
// both the row query and the registration.
constexpr VariableType Int = VariableType::Int;
constexpr VariableType Float = VariableType::Float;

int32_t IntAt(ZelScriptProcessor& processor, int32_t k)
{
    return ZelScriptProcessor::GetIntValue(processor.GetParameter(k));
}

void ReturnFlag(ZelScriptProcessor& processor, bool flag)
{
    processor.GetResult().SetInt(Int, flag ? 1 : 0);
}

// The keyboard's and the mouse's own readers check the range.
void IsKeyHeld(ZelScriptProcessor& processor)
{
    const Keyboard* keyboard = InputManager::CurrentKeyboard();
    // The null test must come first: && then skips both the device call and the reading of the
    // parameter.
    ReturnFlag(processor, keyboard != nullptr && keyboard->IsKeyDown(IntAt(processor, 0)));
}

void WasKeyPressed(ZelScriptProcessor& processor)
{
    const Keyboard* keyboard = InputManager::CurrentKeyboard();
    ReturnFlag(processor, keyboard != nullptr && keyboard->WasKeyPressed(IntAt(processor, 0)));
}

// The whole pixels go in through the int setter passing kind float.
void GetMousePosition(ZelScriptProcessor& processor)
{
    // Receives pointers to the elements of the script's own array, so the writes below change that
    // array directly.
    Variable* position[2] = {};
    if (!GetFloatElements(processor, 0, 2, position))
    {
        return;
    }
    const Mouse* mouse = InputManager::CurrentMouse();
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        position[axis]->SetInt(Float, mouse != nullptr ? mouse->position[axis] : 0);
    }
}

void GetMouseMovement(ZelScriptProcessor& processor)
{
    Variable* movement[2] = {};
    if (!GetFloatElements(processor, 0, 2, movement))
    {
        return;
    }
    const Mouse* mouse = InputManager::CurrentMouse();
    // The zeros stand when there is no mouse. They are still written, so the script does not go on
    // with the movement of an earlier call.
    float values[2] = {0.0f, 0.0f};
    if (mouse != nullptr)
    {
        values[0] = mouse->movement[0];
        values[1] = mouse->movement[1];
    }
    WriteFloats(movement, values, 2);
}

void IsMouseButtonHeld(ZelScriptProcessor& processor)
{
    const Mouse* mouse = InputManager::CurrentMouse();
    ReturnFlag(processor, mouse != nullptr && mouse->IsButtonDown(IntAt(processor, 0)));
}

void WasMouseButtonPressed(ZelScriptProcessor& processor)
{
    const Mouse* mouse = InputManager::CurrentMouse();
    ReturnFlag(processor, mouse != nullptr && mouse->WasButtonPressed(IntAt(processor, 0)));
}

// clang-format off
constexpr ZelScriptNativeDeclaration InputFunctionTable[] = {
    {"IsKeyHeld",             &IsKeyHeld,             Int, "i"},
    {"WasKeyPressed",         &WasKeyPressed,         Int, "i"},
    {"GetMousePosition",      &GetMousePosition,      Int, "f[2]"},
    {"GetMouseMovement",      &GetMouseMovement,      Int, "f[2]"},
    {"IsMouseButtonHeld",     &IsMouseButtonHeld,     Int, "i"},
    {"WasMouseButtonPressed", &WasMouseButtonPressed, Int, "i"},
};
// clang-format on

} // namespace

std::span<const ZelScriptNativeDeclaration> GetInputFunctions()
{
    return InputFunctionTable;
}

// Declares the same table that GetInputFunctions shows, so the two cannot differ in rows or order.
void RegisterInputFunctions(ZelScriptFunctionContainer& functions)
{
    ZelScriptNativeDeclaration::DeclareAll(functions, InputFunctionTable);
}

} // namespace ScriptFunctions
} // namespace velmar
