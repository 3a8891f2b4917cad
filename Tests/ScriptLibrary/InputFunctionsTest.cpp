// The input natives on the real keyboard and mouse devices, with input
// injected where the window's message pump delivers it (InputDeviceState):
// held and pressed keys over frames named by their KEY_ constants, keys and
// buttons outside their range, the button constants' numbers, the mouse
// movement and position written into a local Vector2 of compiled code, an
// argument too short for the position, and no input manager at all.
#include "ScriptLibraryFixture.h"
#include "ScriptLibraryTestDevices.h"

#include "Platform/InputDeviceState.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

using test::PumpRecordInput;
using test::ScriptLibraryFixture;
using test::ZelScriptAssembler;
using testing::HasSubstr;

// Time step handed to each input and processor update. One Update counts as one frame, so held and
// pressed are judged per call and not by elapsed time.
constexpr float Frame = 1.0f / 60.0f;

// InputDeviceState is shared by the whole process, so the fixture empties it before and after each
// test. Tests put events into it, Update lets the devices take them up, and only then do the
// natives see them.
class InputNatives : public ScriptLibraryFixture
{
protected:
    InputNatives()
    {
        // Clear comes before SetFocus, so nothing it resets can undo the focus. No window exists
        // here to report focus, so it is set by hand.
        state.Clear();
        state.SetFocus(true);
        input = std::make_unique<PumpRecordInput>();
        input->Initialise();
    }

    ~InputNatives() override
    {
        // The manager goes before the shared state is emptied. Resetting an already empty pointer
        // is harmless, which the test without a manager relies on.
        input.reset();
        state.Clear();
    }

    // The value of a built-in constant, as a script names it.
    Variable& Constant(const char* name)
    {
        // An unknown name gives null. It is thrown as an exception because the fatal gtest
        // assertions cannot be used in a function that returns a value; gtest reports the
        // exception as a failure of the running test.
        Variable* constant = globals.Get(name);
        if (constant == nullptr)
        {
            throw std::logic_error(std::string("no constant ") + name);
        }
        return *constant;
    }

    // Calls a native that takes one argument and gives its integer result. A result of another
    // kind fails the test but does not end it, and the native's name in the message tells which
    // call it was.
    int Flag(const char* native, Variable& argument)
    {
        const Variable& result = Result(native, {&argument});
        EXPECT_EQ(result.GetKind(), VariableType::Int) << native;
        return result.GetNumber();
    }

    InputDeviceState& state = InputDeviceState::Get();
    // Held by pointer so that a test can destroy the manager halfway and call the natives without
    // one.
    std::unique_ptr<PumpRecordInput> input;
};

// One key-down event is sent and no repeats, so the later frames show that held lasts until the
// release while pressed marks only the change from up to down.
TEST_F(InputNatives, AKeyHeldOverFramesIsHeldInEachAndPressedInTheFirstOnly)
{
    Variable& space = Constant("KEY_SPACE");
    Variable& a = Constant("KEY_A");
    state.KeyEvent(space.GetNumber(), true);
    // Each row is one Update. The second pair in a row equals the first, so asking does not use up
    // the press: the first frame reads 1, 1 and then 1, 1 again.
    const std::vector<std::vector<int>> expected = {
        // held, pressed, and the same again in the same frame
        {1, 1, 1, 1},
        {1, 0, 1, 0},
        {1, 0, 1, 0},
    };
    for (const std::vector<int>& frame : expected)
    {
        input->Update(Frame);
        EXPECT_EQ((std::vector<int>{Flag("IsKeyHeld", space), Flag("WasKeyPressed", space), Flag("IsKeyHeld", space),
                                    Flag("WasKeyPressed", space)}),
                  frame);
        // A key that got no event stays up, which shows that the answer depends on the key asked
        // for.
        EXPECT_EQ(Flag("IsKeyHeld", a), 0);
    }
    state.KeyEvent(space.GetNumber(), false);
    input->Update(Frame);
    EXPECT_EQ(Flag("IsKeyHeld", space), 0);
    EXPECT_EQ(Flag("WasKeyPressed", space), 0);
    EXPECT_EQ(NewLog(), "");
}

TEST_F(InputNatives, KeysOutsideTheTableReadAsUpAndAFloatKeyIsTruncated)
{
    // Every code from 0 to 255 is held down, so a 0 below can only come from the range check and
    // not from a key that happens to be up.
    for (int code = 0; code < 256; ++code)
    {
        state.KeyEvent(code, true);
    }
    input->Update(Frame);
    // -1 and 256 are the nearest codes outside the table; the others lie far beyond either end.
    for (int code : {-1, 256, 1000, -2147483647})
    {
        EXPECT_EQ(Flag("IsKeyHeld", IntValue(code)), 0) << code;
        EXPECT_EQ(Flag("WasKeyPressed", IntValue(code)), 0) << code;
    }
    EXPECT_EQ(Flag("IsKeyHeld", FloatValue(57.9f)), 1);
    // This value tells truncation from rounding: 255.5 cut to 255 is still in the table, while
    // rounded to 256 it would read 0 like the next line.
    EXPECT_EQ(Flag("IsKeyHeld", FloatValue(255.5f)), 1);
    EXPECT_EQ(Flag("IsKeyHeld", FloatValue(256.0f)), 0);
}

TEST_F(InputNatives, ButtonConstantsNameTheMouseButtonsByNumber)
{
    state.ButtonEvent(1, true); // right
    state.ButtonEvent(3, true); // a fourth button, which the scripts never see
    input->Update(Frame);
    EXPECT_EQ(Flag("IsMouseButtonHeld", Constant("RIGHT_MOUSE_BUTTON")), 1);
    EXPECT_EQ(Flag("WasMouseButtonPressed", Constant("RIGHT_MOUSE_BUTTON")), 1);
    EXPECT_EQ(Flag("IsMouseButtonHeld", Constant("LEFT_MOUSE_BUTTON")), 0);
    EXPECT_EQ(Flag("IsMouseButtonHeld", Constant("MIDDLE_MOUSE_BUTTON")), 0);
    EXPECT_EQ(Constant("MIDDLE_MOUSE_BUTTON").GetNumber(), 2);
    // Button 3 is really down in the device state, so its 0 shows that the natives stop at button
    // 2.
    for (int button : {3, -1, 100})
    {
        EXPECT_EQ(Flag("IsMouseButtonHeld", IntValue(button)), 0) << button;
        EXPECT_EQ(Flag("WasMouseButtonPressed", IntValue(button)), 0) << button;
    }

    // In the second frame the right button is still down from the first, so it is held but no
    // longer pressed; the middle one went down just now and is pressed.
    state.ButtonEvent(2, true);
    input->Update(Frame);
    EXPECT_EQ(Flag("IsMouseButtonHeld", Constant("RIGHT_MOUSE_BUTTON")), 1);
    EXPECT_EQ(Flag("WasMouseButtonPressed", Constant("RIGHT_MOUSE_BUTTON")), 0);
    EXPECT_EQ(Flag("WasMouseButtonPressed", Constant("MIDDLE_MOUSE_BUTTON")), 1);
}

// Main: GetMousePosition(position); got := its value;
//       GetMouseMovement(movement); got += its value.
TEST_F(InputNatives, PositionAndMovementFillALocalVector2AndTheCallsGiveZero)
{
    // Starts at 77, so the 0 expected at the end must have been written by the calls' results.
    Variable& got = NewGlobal("got", VariableType::Int);
    got.SetInt(VariableType::Int, 77);
    // Slots 0-1 Vector2 position, 2-3 Vector2 movement, 4 float guard.
    ZelScriptFunction& main = CompiledFunction(
        "ReadMouse", {{VariableType::Int, 2}, {VariableType::Int, 0}, {VariableType::Float, 2},
                      {VariableType::Float, 0}, {VariableType::Float, 0}});
    ZelScriptAssembler code;
    // The position slots start as integers and all four vector slots hold 5, so the checks below
    // show that the natives set both the kind and the value.
    code.AssignInt(test::Local(0), 5).AssignInt(test::Local(1), 5);
    code.AssignFloat(test::Local(2), 5).AssignFloat(test::Local(3), 5).AssignFloat(test::Local(4), 99);
    // The argument is the vector's first slot. Pop takes it off the stack again, and the result is
    // read afterwards.
    code.Emit(ZelScriptOpcodeId::Push, {test::Local(0)}).Call(Function("GetMousePosition")).Pop(1);
    code.Emit(ZelScriptOpcodeId::Assign, {test::Global(got), test::Result()});
    code.Emit(ZelScriptOpcodeId::Push, {test::Local(2)}).Call(Function("GetMouseMovement")).Pop(1);
    code.Emit(ZelScriptOpcodeId::Add, {test::Global(got), test::Global(got), test::Result()});
    code.Return();
    code.Install(main);

    // Movement adds up over the events of a frame: 7 + 2 gives 9 and -3 + 1 gives -2.
    state.MotionEvent(30, 40, 7, -3);
    state.MotionEvent(32, 38, 2, 1);
    input->Update(Frame);
    ZelScriptProcessor& processor = NewProcessor();
    processor.Call(&main);
    // The code has no wait in it, so a single update runs it to the end.
    processor.Update(nullptr, Frame);
    ASSERT_FALSE(processor.IsHalted()) << NewLog();

    EXPECT_EQ(got.GetNumber(), 0);
    // No window to scale by here: the position is the mouse's, 0 and 0 (the
    // display tests scale a real one).
    for (int32_t slot = 0; slot < 4; ++slot)
    {
        EXPECT_EQ(processor.GetStackSlot(slot)->GetKind(), VariableType::Float) << slot;
    }
    EXPECT_EQ(processor.GetStackSlot(0)->GetFloat(), static_cast<float>(input->GetMouse()->position[0]));
    EXPECT_EQ(processor.GetStackSlot(1)->GetFloat(), static_cast<float>(input->GetMouse()->position[1]));
    EXPECT_EQ(processor.GetStackSlot(2)->GetFloat(), 9.0f);
    EXPECT_EQ(processor.GetStackSlot(3)->GetFloat(), -2.0f);
    // The guard lies right after the movement vector; a native that wrote a third element would
    // change its 99.
    EXPECT_EQ(processor.GetStackSlot(4)->GetFloat(), 99.0f);
}

TEST_F(InputNatives, APositionArgumentThatIsNotAVector2HaltsAndIsLeftAlone)
{
    for (const char* native : {"GetMousePosition", "GetMouseMovement"})
    {
        // A single float has no second element to write to. The native must refuse it before
        // writing, so the 5 checked below stays.
        Variable& plain = FloatValue(5.0f);
        ZelScriptProcessor& processor = CallNative(native, {&plain});
        EXPECT_TRUE(processor.IsHalted());
        EXPECT_THAT(NewLog(), HasSubstr(std::string("halted in function ") + native + ", " + native +
                                        ": argument 1 is not an array of 2 elements\r\n"));
        EXPECT_EQ(plain.GetFloat(), 5.0f);
    }
}

TEST_F(InputNatives, WithoutAnInputManagerNothingIsHeldAndTheMouseReadsZero)
{
    // The key is down and has been through an update before the manager is destroyed, so the zeros
    // come from the missing manager and not from an idle keyboard.
    state.KeyEvent(0x39, true);
    input->Update(Frame);
    input.reset();
    EXPECT_EQ(Flag("IsKeyHeld", IntValue(0x39)), 0);
    EXPECT_EQ(Flag("WasKeyPressed", IntValue(0x39)), 0);
    EXPECT_EQ(Flag("IsMouseButtonHeld", IntValue(0)), 0);
    EXPECT_EQ(Flag("WasMouseButtonPressed", IntValue(0)), 0);
    // Filled with 5 so that zeros written by the native can be told from elements it left alone.
    Variable& position = Build(test::FloatArray({"5", "5"}));
    Variable& movement = Build(test::FloatArray({"5", "5"}));
    EXPECT_EQ(Result("GetMousePosition", {&position}).GetNumber(), 0);
    EXPECT_EQ(Result("GetMouseMovement", {&movement}).GetNumber(), 0);
    EXPECT_EQ(Texts(position), (std::vector<std::string>{"0.000000", "0.000000"}));
    EXPECT_EQ(Texts(movement), (std::vector<std::string>{"0.000000", "0.000000"}));
    EXPECT_EQ(NewLog(), "");
}

} // namespace
} // namespace velmar
