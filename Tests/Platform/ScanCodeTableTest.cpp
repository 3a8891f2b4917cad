// The scan-code table: SDL's keys arrive as DirectInput codes, and every key
// the settings and the scripts can name has an SDL key that produces it.
#include "Platform/ScanCodeTable.h"

#include "Foundation/KeyNames.h"

#include <SDL_keyboard.h>
#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include <ostream>
#include <set>

namespace velmar
{
namespace
{

struct ScancodeCase
{
    int scancode; // an int: some cases lie outside SDL's enumeration
    int code;
};

void PrintTo(const ScancodeCase& c, std::ostream* out)
{
    *out << "scancode " << c.scancode << " -> " << c.code;
}

class ScancodeTranslation : public testing::TestWithParam<ScancodeCase>
{
};

TEST_P(ScancodeTranslation, GivesTheDirectInputCode)
{
    EXPECT_EQ(DirectInputCodeFromScancode(GetParam().scancode), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    ScanCodeTable, ScancodeTranslation,
    testing::Values(ScancodeCase{SDL_SCANCODE_ESCAPE, 0x01}, ScancodeCase{SDL_SCANCODE_A, 0x1E},
                    ScancodeCase{SDL_SCANCODE_Z, 0x2C}, ScancodeCase{SDL_SCANCODE_0, 0x0B},
                    ScancodeCase{SDL_SCANCODE_SLASH, 0x35}, ScancodeCase{SDL_SCANCODE_LSHIFT, 0x2A},
                    ScancodeCase{SDL_SCANCODE_RSHIFT, 0x36}, ScancodeCase{SDL_SCANCODE_CAPSLOCK, 0x3A},
                    // Extended keys carry 0x80.
                    ScancodeCase{SDL_SCANCODE_RCTRL, 0x9D}, ScancodeCase{SDL_SCANCODE_RALT, 0xB8},
                    ScancodeCase{SDL_SCANCODE_KP_ENTER, 0x9C}, ScancodeCase{SDL_SCANCODE_KP_DIVIDE, 0xB5},
                    ScancodeCase{SDL_SCANCODE_UP, 0xC8}, ScancodeCase{SDL_SCANCODE_DELETE, 0xD3},
                    ScancodeCase{SDL_SCANCODE_LGUI, 0xDB},
                    // Keys the 99-name table leaves out still have their codes.
                    ScancodeCase{SDL_SCANCODE_F11, 0x57}, ScancodeCase{SDL_SCANCODE_F12, 0x58},
                    ScancodeCase{SDL_SCANCODE_PAUSE, 0xC5}, ScancodeCase{SDL_SCANCODE_PRINTSCREEN, 0xB7},
                    ScancodeCase{SDL_SCANCODE_APPLICATION, 0xDD}, ScancodeCase{SDL_SCANCODE_NONUSBACKSLASH, 0x56},
                    ScancodeCase{SDL_SCANCODE_KP_EQUALS, 0x8D}, ScancodeCase{SDL_SCANCODE_INTERNATIONAL3, 0x7D},
                    // No set-1 code, and numbers outside SDL's range.
                    ScancodeCase{SDL_SCANCODE_F20, 0}, ScancodeCase{SDL_SCANCODE_UNKNOWN, 0},
                    ScancodeCase{-1, 0}, ScancodeCase{SDL_NUM_SCANCODES, 0}));

TEST(ScanCodeTable, EveryNamedKeyComesFromAnSdlKeyAndBack)
{
    for (const KeyNameEntry& entry : GetKeyNameTable())
    {
        const int scancode = ScancodeFromDirectInputCode(entry.code);
        EXPECT_NE(scancode, SDL_SCANCODE_UNKNOWN) << entry.name;
        EXPECT_EQ(DirectInputCodeFromScancode(scancode), entry.code) << entry.name;
    }
}

TEST(ScanCodeTable, DistinctPcKeysGiveDistinctCodes)
{
    // Only keys that are one PC key under two SDL names may share a code.
    const std::set<int> shared = {0x2B, 0xA0};
    std::set<int> seen;
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode)
    {
        const int code = DirectInputCodeFromScancode(scancode);
        if (code == 0)
        {
            continue;
        }
        EXPECT_LT(code, 256);
        EXPECT_TRUE(seen.insert(code).second || shared.count(code) == 1)
            << "code " << code << " from " << SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode));
    }
    EXPECT_GT(seen.size(), 99u);
}

} // namespace
} // namespace velmar
