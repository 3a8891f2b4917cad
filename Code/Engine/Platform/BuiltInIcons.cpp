// BuiltInIcons: the program's own two icons, drawn as data. See BuiltInIcons.h.
#include "Platform/BuiltInIcons.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace velmar
{
namespace
{

// A quill over an ink drop on a dark-blue tile. One character per pixel:
constexpr char Transparent = '.';
// Pairs one art character with an opaque colour. There is no alpha field because Render writes 255
// for every character it finds here. Transparent has no entry on purpose: a pixel without a match
// keeps its zero fill.
struct PaletteEntry
{
    char key;
    uint8_t red, green, blue;
};
// Keys are case-sensitive and must differ. Render does not stop at the first match, so with a
// repeated key the later entry's colour would win.
constexpr PaletteEntry Palette[] = {
    {'B', 0x2E, 0x5C, 0x8A}, // tile border
    {'b', 0x1C, 0x35, 0x57}, // tile
    {'w', 0xF2, 0xF0, 0xE4}, // feather
    {'g', 0xD9, 0xA4, 0x41}, // shaft
    {'k', 0x10, 0x18, 0x20}, // ink
};

constexpr std::string_view BigArt[] = {
    "................................",
    ".....BBBBBBBBBBBBBBBBBBBBBB.....",
    "...BBBbbbbbbbbbbbbbbbbbbbbBBB...",
    "..BBbbbbbbbbbbbbbbbbbbbbbbbbBB..",
    "..BbbbbbbbbbbbbbbbbbbbwwwgbbbB..",
    ".BBbbbbbbbbbbbbbbbbbwwwwggbbbBB.",
    ".BbbbbbbbbbbbbbbbbwwwwwggwbbbbB.",
    ".BbbbbbbbbbbbbbbbwwwwwggwwbbbbB.",
    ".BbbbbbbbbbbbbbbwwwwwggwwbbbbbB.",
    ".BbbbbbbbbbbbbbwwwwwggwwwbbbbbB.",
    ".BbbbbbbbbbbbbwwwwwggwwwwbbbbbB.",
    ".BbbbbbbbbbbbwwwwwggwwwwbbbbbbB.",
    ".BbbbbbbbbbbbwwwwggwwwwwbbbbbbB.",
    ".BbbbbbbbbbbwwwwggwwwwwbbbbbbbB.",
    ".BbbbbbbbbbbwwwggwwwwwbbbbbbbbB.",
    ".BbbbbbbbbbbwwggwwwwwbbbbbbbbbB.",
    ".BbbbbbbbbbwwggwwwwwbbbbbbbbbbB.",
    ".BbbbbbbbbbwggwwwwwbbbbbbbbbbbB.",
    ".BbbbbbbbbbggwwwwbbbbbbbbbbbbbB.",
    ".BbbbbbbbbggwwwbbbbbbbbbbbbbbbB.",
    ".BbbbbbbbbggbbbbbbbbbbbbbbbbbbB.",
    ".BbbbbbbbggbbbbbbbbbbbbbbbbbbbB.",
    ".BbbbbbbggbbbbbbbbbbbbbbbbbbbbB.",
    ".BbbbbbggbbbbbbbbbbbbbbbbbbbbbB.",
    ".BbbbbggbbbbbbbbbbbbbbbbbbbbbbB.",
    ".BbbbggbbbbbbbbbbbbbbbbbbbbbbbB.",
    ".BBbbkkbbbbbbbbbbbbbbbbbbbbbbBB.",
    "..BbbkkkbbbbbbbbbbbbbbbbbbbbbB..",
    "..BBbkkbbbbbbbbbbbbbbbbbbbbbBB..",
    "...BBBbbbbbbbbbbbbbbbbbbbbBBB...",
    ".....BBBBBBBBBBBBBBBBBBBBBB.....",
    "................................",
};

constexpr std::string_view SmallArt[] = {
    ".BBBBBBBBBBBBBB.",
    "BBbbbbbbbbbbbbBB",
    "BbbbbbbbbbwwwbbB",
    "BbbbbbbbwwwwwbbB",
    "BbbbbbbwwwwwwbbB",
    "BbbbbbbwwwwwbbbB",
    "BbbbbbwwwwwwbbbB",
    "BbbbbbwwwwwbbbbB",
    "BbbbbwwwwwbbbbbB",
    "BbbbbgwwbbbbbbbB",
    "BbbbggbbbbbbbbbB",
    "BbbbgbbbbbbbbbbB",
    "BbbgbbbbbbbbbbbB",
    "BbkkbbbbbbbbbbbB",
    "BBbkbbbbbbbbbbBB",
    ".BBBBBBBBBBBBBB.",
};

// N is deduced from the number of rows, so comparing each row's length with N proves the art
// square. The static_asserts below run this at compile time, and a mistyped pixel or a short row
// stops the build instead of drawing a hole or shifting the picture.
template <size_t N>
constexpr bool IsSquareArt(const std::string_view (&rows)[N])
{
    for (std::string_view row : rows)
    {
        if (row.size() != N)
        {
            return false;
        }
        for (char c : row)
        {
            // Transparent is accepted separately because the palette does not list it.
            bool known = c == Transparent;
            for (const PaletteEntry& entry : Palette)
            {
                known = known || entry.key == c;
            }
            if (!known)
            {
                return false;
            }
        }
    }
    return true;
}
// IsSquareArt accepts any side length, so the row count is checked as well; 31 rows of 31 pixels
// would pass the first half alone.
static_assert(IsSquareArt(BigArt) && std::size(BigArt) == 32, "the big icon is 32 by 32 known pixels");
static_assert(IsSquareArt(SmallArt) && std::size(SmallArt) == 16, "the small icon is 16 by 16 known pixels");

// Turns the art into RGBA bytes, top row first, four per pixel: 4096 bytes for the big icon and
// 1024 for the small one. It relies on the checks above, since it writes one pixel per character
// without testing the bounds.
template <size_t N>
IconImage Render(const std::string_view (&rows)[N])
{
    IconImage image;
    image.width = static_cast<int>(N);
    image.height = static_cast<int>(N);
    image.rgba.assign(N * N * 4, 0);
    uint8_t* out = image.rgba.data();
    for (std::string_view row : rows)
    {
        for (char c : row)
        {
            for (const PaletteEntry& entry : Palette)
            {
                if (entry.key == c)
                {
                    out[0] = entry.red;
                    out[1] = entry.green;
                    out[2] = entry.blue;
                    out[3] = 255;
                }
            }
            // The step is taken for unmatched characters too, which keeps the columns aligned. In
            // BigArt, row 1, column 5 is 'B' and lands at byte (32 + 5) * 4 = 148.
            out += 4;
        }
    }
    return image;
}

} // namespace

// Each call draws the icon afresh and returns it by value, so the caller may change or keep the
// result.
IconImage GetBuiltInIcon(int resourceId)
{
    switch (resourceId)
    {
    case BigIconResource:
        return Render(BigArt);
    case SmallIconResource:
        return Render(SmallArt);
    default:
        return IconImage{};
    }
}

} // namespace velmar
