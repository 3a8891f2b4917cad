// ScanCodeTable: SDL's key scancodes translated to DirectInput key codes.
//
// Inside the engine a key is its DirectInput code: the PC scan-code set 1
// number, with 0x80 added for the extended keys (the right-hand Control and
// Alt, the cursor block, the numeric keypad's Enter and slash, the Windows
// keys). The keyboard state, the key-name table of "config.cfg" and the
// scripts' "KEY_" constants all use these numbers, so SDL's own codes stop at
// this table.
//
// The table covers every key of a PC keyboard that has a set-1 code, also the
// ones the 99-name table does not name (F11, F12, Pause, Print Screen, the
// menu key, the international and media keys); keys without a set-1 code
// (F16 and above, most consumer-control keys) translate to 0, which no key
// state entry uses.
//
//     DirectInputCodeFromScancode(41 /* SDL escape */) == 0x01
//     DirectInputCodeFromScancode(82 /* SDL up */)     == 0xC8
#pragma once

namespace velmar
{

// The DirectInput code of an SDL scancode, or 0 when the key has none or the
// number is outside SDL's scancode range.
int DirectInputCodeFromScancode(int scancode);

// The first SDL scancode (in scancode order) that translates to the code, or
// 0 (SDL's "unknown") when none does. For tests and tools that must produce
// a key from its DirectInput code.
int ScancodeFromDirectInputCode(int code);

} // namespace velmar
