// InputManager: the polling order and the smoothing variable. See InputManager.h.
#include "Platform/InputManager.h"

#include "Foundation/ConsoleVariable.h"
#include "Foundation/LogFile.h"
#include "Foundation/String.h"
#include "Foundation/VariableContainer.h"
#include "Foundation/VariableType.h"

namespace velmar
{

InputManager::InputManager() = default;

InputManager::~InputManager()
{
    // Virtual dispatch no longer reaches a derived override here, as the derived part is already
    // destroyed; a platform manager's own cleanup must run in its own destructor.
    InputManager::Release();
}

void InputManager::Update(float dt)
{
    if (keyboard)
    {
        keyboard->Update(dt);
    }
    if (mouse)
    {
        mouse->Update(dt);
    }
}

void InputManager::Release()
{
    // Resetting an empty pointer does nothing, so an explicit Release followed by the destructor
    // is harmless.
    mouse.reset();
    keyboard.reset();
}

void InputManager::RegisterVariables()
{
    VariableContainer* globals = VariableContainer::GetInstance();
    if (globals == nullptr)
    {
        LogLine("Error: InputManager::RegisterVariables(), there is no variable container\r\n");
        return;
    }
    Variable* created = globals->Create(String("mouseSmoothTime"), String("ConsoleVariable"));
    // The cast gives null both for a null result and for a variable of another type, so one check
    // covers both.
    ConsoleVariable* variable = dynamic_cast<ConsoleVariable*>(created);
    if (variable == nullptr)
    {
        LogLine("Error: InputManager::RegisterVariables(), couldn't create the variable mouseSmoothTime\r\n");
        return;
    }
    // The location comes from a static call, so no mouse need exist yet.
    variable->Bind(VariableType::Float, String("Mouse movement smooth time"), Mouse::GetSmoothTimeLocation());
    variable->SetFloatRange(0.0f, 0.5f);
}

} // namespace velmar
