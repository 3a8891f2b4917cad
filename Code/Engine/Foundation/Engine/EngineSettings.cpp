// EngineSettings: the settings' storage, the key table and the statement
// reader. See EngineSettings.h.
#include "Foundation/Engine/EngineSettings.h"

#include "Foundation/KeyNames.h"
#include "Foundation/NumericConversion.h"
#include "Foundation/ScriptNode.h"
#include "Foundation/ScriptToken.h"
#include "Platform/Mouse.h"

#include <cfloat>
#include <cmath>

namespace velmar
{

// The initial values, written once here and again by ResetEngineSettings
// (through the Initial* constants below).
namespace
{

// The defaults share one numbering with what GetKeyCode returns, since ApplyConfigStatement writes
// its results into the same variables. No default is 0, the value ApplyConfigStatement takes to
// mean an unknown key name.
constexpr int32_t InitialKeyPause = 0x3C;                // F2
constexpr int32_t InitialKeyAdvance = 0x3D;              // F3
constexpr int32_t InitialKeyReloadWorld = 0x3E;          // F4
constexpr int32_t InitialKeyFreeCameraForward = 0x11;    // W
constexpr int32_t InitialKeyFreeCameraBackward = 0x1F;   // S
constexpr int32_t InitialKeyFreeCameraStrafeLeft = 0x1E; // A
constexpr int32_t InitialKeyFreeCameraStrafeRight = 0x20; // D
constexpr int32_t InitialKeyFreeCameraUp = 0x13;         // R
constexpr int32_t InitialKeyFreeCameraDown = 0x21;       // F
constexpr int32_t InitialKeyPlayerForward = 0xC8;        // UP
constexpr int32_t InitialKeyPlayerBackward = 0xD0;       // DOWN
constexpr int32_t InitialKeyPlayerLeft = 0xCB;           // LEFT
constexpr int32_t InitialKeyPlayerRight = 0xCD;          // RIGHT
constexpr int32_t InitialKeyPlayerStrafeLeft = 0x2C;     // Z
constexpr int32_t InitialKeyPlayerStrafeRight = 0x2D;    // X
constexpr int32_t InitialKeyPlayerRun = 0x2A;            // LSHIFT

constexpr int32_t InitialWindowWidth = 1024;
constexpr int32_t InitialWindowHeight = 768;
constexpr int32_t InitialDisplayWidth = 1024;
constexpr int32_t InitialDisplayHeight = 768;
constexpr int32_t InitialIngameMenu = 1;
// Has no matching Setting variable below: the smooth time lives in Mouse, and this value reaches
// it only through ResetEngineSettings. Until that call, Mouse's own starting value applies.
constexpr float InitialMouseSmoothTime = 0.01f;
constexpr float InitialFreeCameraMoveSpeed = 100.0f;
constexpr float InitialFreeCameraTurnSpeed = 0.005f;
constexpr const char* InitialPlayerTitle = "Quillon Player";

} // namespace

// ConfigKeys holds the addresses of these variables, so a matching statement changes them in place
// and readers see the new value at their next read.
int32_t SettingKeyPause = InitialKeyPause;
int32_t SettingKeyAdvance = InitialKeyAdvance;
int32_t SettingKeyReloadWorld = InitialKeyReloadWorld;
int32_t SettingKeyFreeCameraForward = InitialKeyFreeCameraForward;
int32_t SettingKeyFreeCameraBackward = InitialKeyFreeCameraBackward;
int32_t SettingKeyFreeCameraStrafeLeft = InitialKeyFreeCameraStrafeLeft;
int32_t SettingKeyFreeCameraStrafeRight = InitialKeyFreeCameraStrafeRight;
int32_t SettingKeyFreeCameraUp = InitialKeyFreeCameraUp;
int32_t SettingKeyFreeCameraDown = InitialKeyFreeCameraDown;
int32_t SettingKeyPlayerForward = InitialKeyPlayerForward;
int32_t SettingKeyPlayerBackward = InitialKeyPlayerBackward;
int32_t SettingKeyPlayerLeft = InitialKeyPlayerLeft;
int32_t SettingKeyPlayerRight = InitialKeyPlayerRight;
int32_t SettingKeyPlayerStrafeLeft = InitialKeyPlayerStrafeLeft;
int32_t SettingKeyPlayerStrafeRight = InitialKeyPlayerStrafeRight;
int32_t SettingKeyPlayerRun = InitialKeyPlayerRun;

// The settings that start as false or 0 use plain literals instead of an Initial constant, so a
// changed default has to be entered here and in ResetEngineSettings alike.
bool SettingFullscreen = false;
int32_t SettingWindowWidth = InitialWindowWidth;
int32_t SettingWindowHeight = InitialWindowHeight;
int32_t SettingDisplayWidth = InitialDisplayWidth;
int32_t SettingDisplayHeight = InitialDisplayHeight;
bool SettingVsyncLock = false;
bool SettingShowEntityNames = false;
bool SettingShowFPS = false;
int32_t SettingZelscriptDebug = 0;
int32_t SettingIngameMenu = InitialIngameMenu;
float SettingFreeCameraMoveSpeed = InitialFreeCameraMoveSpeed;
float SettingFreeCameraTurnSpeed = InitialFreeCameraTurnSpeed;
bool SettingInvertMouse = false;

String SettingWorld;
String SettingPlayerTitle(InitialPlayerTitle);
String SettingBigIcon;
String SettingSmallIcon;

namespace
{

// These builders keep the rule that ApplyConfigStatement relies on: exactly one of the four
// pointers is set, and it is the one that the kind selects. It is dereferenced there without a
// null test.
constexpr ConfigKey Key(const char* name, int32_t* value)
{
    return ConfigKey{name, ConfigKind::KeyCode, value, nullptr, nullptr, nullptr};
}
// An int32_t can be stored as a plain number or as 0/1, so the pointer type alone does not settle
// the kind. Pass only Int or Flag here; Bool, Float or Text would select a pointer that this
// builder leaves null.
constexpr ConfigKey Number(const char* name, ConfigKind kind, int32_t* value)
{
    return ConfigKey{name, kind, value, nullptr, nullptr, nullptr};
}
constexpr ConfigKey Number(const char* name, bool* value)
{
    return ConfigKey{name, ConfigKind::Bool, nullptr, value, nullptr, nullptr};
}
ConfigKey Number(const char* name, float* value)
{
    return ConfigKey{name, ConfigKind::Float, nullptr, nullptr, value, nullptr};
}
constexpr ConfigKey Text(const char* name, String* value)
{
    return ConfigKey{name, ConfigKind::Text, nullptr, nullptr, nullptr, value};
}

// The float builder is not constexpr and the smooth time's address comes from a call, so this
// table may be filled during dynamic initialisation; static initialisers in other source files
// should not depend on it. Names must differ by more than letter case, because the lookup stops at
// the first match.
const ConfigKey ConfigKeys[] = {
    Key("keyPause", &SettingKeyPause),
    Key("keyAdvance", &SettingKeyAdvance),
    Key("keyReloadWorld", &SettingKeyReloadWorld),
    Key("keyFreeCameraForward", &SettingKeyFreeCameraForward),
    Key("keyFreeCameraBackward", &SettingKeyFreeCameraBackward),
    Key("keyFreeCameraStrafeLeft", &SettingKeyFreeCameraStrafeLeft),
    Key("keyFreeCameraStrafeRight", &SettingKeyFreeCameraStrafeRight),
    Key("keyFreeCameraUp", &SettingKeyFreeCameraUp),
    Key("keyFreeCameraDown", &SettingKeyFreeCameraDown),
    Key("keyPlayerForward", &SettingKeyPlayerForward),
    Key("keyPlayerBackward", &SettingKeyPlayerBackward),
    Key("keyPlayerLeft", &SettingKeyPlayerLeft),
    Key("keyPlayerRight", &SettingKeyPlayerRight),
    Key("keyPlayerStrafeLeft", &SettingKeyPlayerStrafeLeft),
    Key("keyPlayerStrafeRight", &SettingKeyPlayerStrafeRight),
    Key("keyPlayerRun", &SettingKeyPlayerRun),
    Number("fullscreen", &SettingFullscreen),
    Number("windowWidth", ConfigKind::Int, &SettingWindowWidth),
    Number("windowHeight", ConfigKind::Int, &SettingWindowHeight),
    Number("displayWidth", ConfigKind::Int, &SettingDisplayWidth),
    Number("displayHeight", ConfigKind::Int, &SettingDisplayHeight),
    Number("vsyncLock", &SettingVsyncLock),
    Number("showEntityNames", &SettingShowEntityNames),
    Number("showFPS", &SettingShowFPS),
    Number("zelscriptDebug", ConfigKind::Flag, &SettingZelscriptDebug),
    Number("ingameMenu", ConfigKind::Flag, &SettingIngameMenu),
    Number("mouseSmoothTime", Mouse::GetSmoothTimeLocation()),
    Number("freeCameraMoveSpeed", &SettingFreeCameraMoveSpeed),
    Number("freeCameraTurnSpeed", &SettingFreeCameraTurnSpeed),
    Number("invertMouse", &SettingInvertMouse),
    Text("world", &SettingWorld),
    Text("playerTitle", &SettingPlayerTitle),
    Text("bigIcon", &SettingBigIcon),
    Text("smallIcon", &SettingSmallIcon),
};
// Checks only the total, 16 + 14 + 4 = 34, so a new row needs the number and the message changed
// together.
static_assert(sizeof(ConfigKeys) / sizeof(ConfigKeys[0]) == 34, "16 key codes, 14 numbers, 4 texts");

// A linear scan that ignores case, so "WINDOWWIDTH" finds windowWidth. The result points into the
// static table and must not be freed; null means that no row has that name.
const ConfigKey* FindConfigKey(const String& word)
{
    for (const ConfigKey& key : ConfigKeys)
    {
        if (word.CompareNoCase(key.name) == 0)
        {
            return &key;
        }
    }
    return nullptr;
}

// A double outside the float range becomes an infinity of its sign rather
// than the undefined result of a plain conversion.
float ToSinglePrecision(double value)
{
    // A NaN fails both range comparisons below, so it is dealt with first.
    if (std::isnan(value))
    {
        return NAN;
    }
    // FLT_MAX is about 3.4e38, so 1e39 ends here as infinity, while 1e38 goes on to the plain
    // cast.
    if (value > static_cast<double>(FLT_MAX))
    {
        return INFINITY;
    }
    if (value < -static_cast<double>(FLT_MAX))
    {
        return -INFINITY;
    }
    return static_cast<float>(value);
}

// Stores one value through the pointer that the key's kind selects. A value of the wrong sort
// leaves the setting as it was and reports nothing, so an earlier value or the default survives.
void ApplyConfigStatement(const ConfigKey& key, const ScriptToken& value)
{
    const bool isNumber = value.kind == ScriptTokenType::Number;
    switch (key.kind)
    {
    case ConfigKind::KeyCode:
        // The token's kind is not checked here: its text is looked up as a key name whatever the
        // kind. A result of 0 keeps the present key, so a statement can rebind a key but cannot
        // clear it.
        if (const int code = GetKeyCode(value.text.GetText()); code != 0)
        {
            *key.intValue = code;
        }
        break;
    case ConfigKind::Bool:
        if (isNumber)
        {
            *key.boolValue = value.value != 0.0;
        }
        break;
    // Like Bool, but kept in an int32_t and reduced to 0 or 1: "zelscriptDebug 5" stores 1, where
    // an Int key would keep the 5.
    case ConfigKind::Flag:
        if (isNumber)
        {
            *key.intValue = value.value != 0.0 ? 1 : 0;
        }
        break;
    case ConfigKind::Int:
        if (isNumber)
        {
            *key.intValue = FloatToIntTruncate(value.value);
        }
        break;
    case ConfigKind::Float:
        if (isNumber)
        {
            *key.floatValue = ToSinglePrecision(value.value);
        }
        break;
    // Only a String token is accepted, so a number given for playerTitle leaves the title
    // unchanged.
    case ConfigKind::Text:
        if (value.kind == ScriptTokenType::String)
        {
            *key.textValue = value.text;
        }
        break;
    }
}

} // namespace

// A view of the static table, not a copy, valid for as long as the table exists. The rows are
// const, but their pointers lead to the live settings, so a caller can write through them.
std::span<const ConfigKey> GetConfigKeys()
{
    return ConfigKeys;
}

// Applies the statements in sibling order, so the last of several valid ones for a key wins.
// Children of a node are not visited, and a null first node changes nothing. Settings that no
// statement names keep their current values; call ResetEngineSettings beforehand to start from the
// defaults.
void ApplyConfigStatements(const ScriptNode* first)
{
    for (const ScriptNode* node = first; node != nullptr; node = node->GetNextSibling())
    {
        // Exactly a name and one value: "windowWidth 1280" passes, "windowWidth 1280 720" is
        // skipped whole. The count is tested first, so tokens 0 and 1 are known to exist when they
        // are read.
        if (node->GetTokenCount() != 2 || !node->IsWord(0))
        {
            continue;
        }
        const ConfigKey* key = FindConfigKey(node->GetWord(0));
        // An unknown name is passed over silently and the walk goes on to the next statement.
        if (key != nullptr)
        {
            ApplyConfigStatement(*key, *node->GetToken(1));
        }
    }
}

// Puts every setting in ConfigKeys back to its default by assigning in place, so the addresses in
// the table stay valid. A new setting needs its variable, its table row and a line here; without
// the last, a value read earlier would survive a reset.
void ResetEngineSettings()
{
    SettingKeyPause = InitialKeyPause;
    SettingKeyAdvance = InitialKeyAdvance;
    SettingKeyReloadWorld = InitialKeyReloadWorld;
    SettingKeyFreeCameraForward = InitialKeyFreeCameraForward;
    SettingKeyFreeCameraBackward = InitialKeyFreeCameraBackward;
    SettingKeyFreeCameraStrafeLeft = InitialKeyFreeCameraStrafeLeft;
    SettingKeyFreeCameraStrafeRight = InitialKeyFreeCameraStrafeRight;
    SettingKeyFreeCameraUp = InitialKeyFreeCameraUp;
    SettingKeyFreeCameraDown = InitialKeyFreeCameraDown;
    SettingKeyPlayerForward = InitialKeyPlayerForward;
    SettingKeyPlayerBackward = InitialKeyPlayerBackward;
    SettingKeyPlayerLeft = InitialKeyPlayerLeft;
    SettingKeyPlayerRight = InitialKeyPlayerRight;
    SettingKeyPlayerStrafeLeft = InitialKeyPlayerStrafeLeft;
    SettingKeyPlayerStrafeRight = InitialKeyPlayerStrafeRight;
    SettingKeyPlayerRun = InitialKeyPlayerRun;

    SettingFullscreen = false;
    SettingWindowWidth = InitialWindowWidth;
    SettingWindowHeight = InitialWindowHeight;
    SettingDisplayWidth = InitialDisplayWidth;
    SettingDisplayHeight = InitialDisplayHeight;
    SettingVsyncLock = false;
    SettingShowEntityNames = false;
    SettingShowFPS = false;
    SettingZelscriptDebug = 0;
    SettingIngameMenu = InitialIngameMenu;
    // Goes through Mouse's setter, whereas a mouseSmoothTime statement writes directly to the
    // address from GetSmoothTimeLocation.
    Mouse::SetSmoothTime(InitialMouseSmoothTime);
    SettingFreeCameraMoveSpeed = InitialFreeCameraMoveSpeed;
    SettingFreeCameraTurnSpeed = InitialFreeCameraTurnSpeed;
    SettingInvertMouse = false;

    SettingWorld = "";
    SettingPlayerTitle = InitialPlayerTitle;
    SettingBigIcon = "";
    SettingSmallIcon = "";
}

} // namespace velmar
