// EngineSettings: the values "config.cfg" sets, and the reading of its
// statements.
//
// The settings exist before the engine does (static storage with their
// initial values), so every subsystem can read them at any time; the engine
// reads "config.cfg" once at start-up and ApplyConfigStatements overwrites
// the ones the file names. Key settings hold DirectInput key codes, named in
// the file by the key-name table (KeyNames.h, case-sensitive names such as
// "F2", "W", "LSHIFT").
//
// The file's grammar, as the settings reader accepts it: top-level
// statements of exactly two tokens; the first a word naming a key of
// GetConfigKeys() in any letter case, the second a value whose token kind
// fits the key:
//   key codes  any token, whose text is looked up case-sensitively in the
//              key-name table; a name not in it is ignored;
//   numbers    a number token only; bools and 0-or-1 ints take 1 for any
//              number other than 0, ints the number truncated toward zero,
//              floats the number in single precision; no range is applied;
//   texts      a quoted string only; its text replaces the setting.
// Everything else (statements inside braces, other token counts, unknown or
// misspelt keys, "BindKey" lines, values of the wrong kind) is ignored
// without a message, and a later statement for a key wins over an earlier.
//
//     world "demo"          sets SettingWorld
//     FULLSCREEN 1          sets SettingFullscreen (keys ignore case)
//     keyPause f5           ignored: "f5" is not a key name
//     windowWidth 800.9     gives 800
#pragma once

#include "Foundation/String.h"

#include <cstdint>
#include <span>

namespace velmar
{

class ScriptNode;

// Key codes.
extern int32_t SettingKeyPause;
extern int32_t SettingKeyAdvance;
extern int32_t SettingKeyReloadWorld;
extern int32_t SettingKeyFreeCameraForward;
extern int32_t SettingKeyFreeCameraBackward;
extern int32_t SettingKeyFreeCameraStrafeLeft;
extern int32_t SettingKeyFreeCameraStrafeRight;
extern int32_t SettingKeyFreeCameraUp;
extern int32_t SettingKeyFreeCameraDown;
extern int32_t SettingKeyPlayerForward;
extern int32_t SettingKeyPlayerBackward;
extern int32_t SettingKeyPlayerLeft;
extern int32_t SettingKeyPlayerRight;
extern int32_t SettingKeyPlayerStrafeLeft;
extern int32_t SettingKeyPlayerStrafeRight;
extern int32_t SettingKeyPlayerRun;

// Numbers.
extern bool SettingFullscreen;
extern int32_t SettingWindowWidth;
extern int32_t SettingWindowHeight;
extern int32_t SettingDisplayWidth;
extern int32_t SettingDisplayHeight;
extern bool SettingVsyncLock;
extern bool SettingShowEntityNames;
extern bool SettingShowFPS;
extern int32_t SettingZelscriptDebug; // 0 or 1
extern int32_t SettingIngameMenu;     // 0 or 1
// "mouseSmoothTime" (seconds) writes the mouse's own smoothing time
// (Mouse::GetSmoothTime), which the mouse reads and the console variable is
// bound to.
extern float SettingFreeCameraMoveSpeed;
extern float SettingFreeCameraTurnSpeed;
extern bool SettingInvertMouse;

// Texts; destroyed at process exit after everything else.
extern String SettingWorld;
extern String SettingPlayerTitle;
extern String SettingBigIcon;
extern String SettingSmallIcon;

enum class ConfigKind
{
    KeyCode, // int32_t, a DirectInput key code
    Bool,    // bool
    Flag,    // int32_t, 0 or 1
    Int,     // int32_t
    Float,   // float
    Text,    // String
};

// One key of "config.cfg" and the setting it writes: exactly one of the
// pointers is set, the one of the kind's type.
struct ConfigKey
{
    const char* name;
    ConfigKind kind;
    int32_t* intValue;
    bool* boolValue;
    float* floatValue;
    String* textValue;
};

// Every key, in the order of the settings file's documentation.
std::span<const ConfigKey> GetConfigKeys();

// Applies the statement first and its siblings, in order, as the head
// comment describes. Null applies nothing.
void ApplyConfigStatements(const ScriptNode* first);

// Puts every setting back to its initial value (tests, and a program that
// reads its settings again).
void ResetEngineSettings();

} // namespace velmar
