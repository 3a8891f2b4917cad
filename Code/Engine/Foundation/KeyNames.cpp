// KeyNames: the table itself and its two lookups.
#include "Foundation/KeyNames.h"

#include <cstring>

namespace velmar
{
namespace
{

// Table order is observable (the script constants are created in it); the
// codes are unique, so a code names at most one entry.
constexpr KeyNameEntry KeyNameTable[] = {
    {"ESCAPE", 0x01}, {"1", 0x02}, {"2", 0x03}, {"3", 0x04},
    {"4", 0x05}, {"5", 0x06}, {"6", 0x07}, {"7", 0x08},
    {"8", 0x09}, {"9", 0x0A}, {"0", 0x0B}, {"MINUS", 0x0C},
    {"EQUALS", 0x0D}, {"TAB", 0x0F}, {"Q", 0x10}, {"W", 0x11},
    {"E", 0x12}, {"R", 0x13}, {"T", 0x14}, {"Y", 0x15},
    {"U", 0x16}, {"I", 0x17}, {"O", 0x18}, {"P", 0x19},
    {"LBRACKET", 0x1A}, {"RBRACKET", 0x1B}, {"RETURN", 0x1C}, {"LCONTROL", 0x1D},
    {"A", 0x1E}, {"S", 0x1F}, {"D", 0x20}, {"F", 0x21},
    {"G", 0x22}, {"H", 0x23}, {"J", 0x24}, {"K", 0x25},
    {"L", 0x26}, {"SEMICOLON", 0x27}, {"APOSTROPHE", 0x28}, {"GRAVE", 0x29},
    {"LSHIFT", 0x2A}, {"BACKSLASH", 0x2B}, {"Z", 0x2C}, {"X", 0x2D},
    {"C", 0x2E}, {"V", 0x2F}, {"B", 0x30}, {"N", 0x31},
    {"M", 0x32}, {"COMMA", 0x33}, {"PERIOD", 0x34}, {"FOWARDSLASH", 0x35},
    {"RSHIFT", 0x36}, {"SPACE", 0x39}, {"F1", 0x3B}, {"F2", 0x3C},
    {"F3", 0x3D}, {"F4", 0x3E}, {"F5", 0x3F}, {"F6", 0x40},
    {"F7", 0x41}, {"F8", 0x42}, {"F9", 0x43}, {"F10", 0x44},
    {"NUMLOCK", 0x45}, {"SCROLLLOCK", 0x46}, {"NUMPAD7", 0x47}, {"NUMPAD8", 0x48},
    {"NUMPAD9", 0x49}, {"NUMPAD4", 0x4B}, {"NUMPAD5", 0x4C}, {"NUMPAD6", 0x4D},
    {"NUMPAD1", 0x4F}, {"NUMPAD2", 0x50}, {"NUMPAD3", 0x51}, {"NUMPAD0", 0x52},
    {"NUMPADENTER", 0x9C}, {"RCONTROL", 0x9D}, {"HOME", 0xC7}, {"UP", 0xC8},
    {"PAGEUP", 0xC9}, {"LEFT", 0xCB}, {"RIGHT", 0xCD}, {"END", 0xCF},
    {"DOWN", 0xD0}, {"PAGEDOWN", 0xD1}, {"INSERT", 0xD2}, {"DELETE", 0xD3},
    {"LWIN", 0xDB}, {"RWIN", 0xDC}, {"BACKSPACE", 0x0E}, {"LALT", 0x38},
    {"CAPSLOCK", 0x3A}, {"NUMPADSTAR", 0x37}, {"NUMPADMINUS", 0x4A}, {"NUMPADPLUS", 0x4E},
    {"NUMPADPERIOD", 0x53}, {"NUMPADSLASH", 0xB5}, {"RALT", 0xB8},
};
// The array takes its size from its entries, so adding or removing one without changing
// KeyNameCount stops the build.
static_assert(sizeof(KeyNameTable) / sizeof(KeyNameTable[0]) == KeyNameCount, "99 key names");

} // namespace

std::span<const KeyNameEntry> GetKeyNameTable()
{
    // The span is a view of the static table, not a copy, so it stays valid for the whole run and
    // callers have nothing to free.
    return KeyNameTable;
}

const char* GetKeyName(int code)
{
    for (const KeyNameEntry& entry : KeyNameTable)
    {
        // The stored byte is widened to int for the comparison, so a code outside the byte range
        // matches nothing instead of wrapping: 0x11E does not find "A" at 0x1E.
        if (entry.code == code)
        {
            return entry.name;
        }
    }
    return nullptr;
}

int GetKeyCode(const char* name)
{
    // strcmp needs a real string, so null is answered before the scan.
    if (name == nullptr)
    {
        return 0;
    }
    for (const KeyNameEntry& entry : KeyNameTable)
    {
        // The whole text must match, and digits are names here, not numbers: "1" gives 0x02 and
        // "0" gives 0x0B, while "f2" misses "F2".
        if (std::strcmp(entry.name, name) == 0)
        {
            return entry.code;
        }
    }
    // 0 can stand for "no such key" because the lowest code in the table is 0x01; an entry with
    // code 0 would make a found key look like a miss.
    return 0;
}

} // namespace velmar
