// KeyNames: the one table of key names and their DirectInput key codes.
//
// The key settings of "config.cfg" and the scripts' "KEY_" constants both
// name keys through this table, so a name means the same key everywhere. The
// codes are the DirectInput (PC scan-code set 1) numbers that the keyboard
// state is indexed by; the platform layer maps its own key codes to them.
//
// The table's 99 entries and their order are part of the script interface:
// the constants are created in this order. The names are kept exactly as
// content spells them, "FOWARDSLASH" included; there are no entries for F11,
// F12 or Pause. Names compare case-sensitively.
//
//     GetKeyCode("ESCAPE") == 0x01;  GetKeyCode("escape") == 0
//     GetKeyName(0x1E) -> "A";       GetKeyName(0x57) == nullptr (F11)
#pragma once

#include <cstdint>
#include <span>

namespace velmar
{

struct KeyNameEntry
{
    const char* name;
    uint8_t code;
};

constexpr int KeyNameCount = 99;

// The keys the player itself answers to (quitting, the HUD, pages, the
// inventory, text entry), by the same codes.
namespace KeyCode
{
constexpr int Escape = 0x01;
constexpr int Backspace = 0x0E;
constexpr int Tab = 0x0F;
constexpr int Return = 0x1C;
constexpr int A = 0x1E;
constexpr int Space = 0x39;
constexpr int Left = 0xCB;
constexpr int Right = 0xCD;
constexpr int Delete = 0xD3;
} // namespace KeyCode

// The entries in table order.
std::span<const KeyNameEntry> GetKeyNameTable();

// The table's name for a key code, or null when no entry has that code.
const char* GetKeyName(int code);

// The code of the entry whose name equals the text exactly, or 0 when none
// does (also for a null text).
int GetKeyCode(const char* name);

} // namespace velmar
