// Colour: packing to ARGB, including the spill of out-of-range components
// into the neighbouring byte, and unpacking.
#include "Foundation/Colour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace velmar
{
namespace
{

struct PackCase
{
    Colour colour;
    uint32_t expected;
};

class ColourPack : public testing::TestWithParam<PackCase>
{
};

TEST_P(ColourPack, ToARGBTruncatesEachComponentAndAddsTheParts)
{
    const PackCase c = GetParam();
    EXPECT_EQ(c.colour.ToARGB(), c.expected)
        << std::hex << "(" << c.colour.r << ", " << c.colour.g << ", " << c.colour.b << ", "
        << c.colour.a << ")";
}

INSTANTIATE_TEST_SUITE_P(
    Colours, ColourPack,
    testing::Values(PackCase{Colour(1.0f, 0.0f, 0.0f, 1.0f), 0xFFFF0000u},
                    PackCase{Colour(0.5f, 0.5f, 0.5f, 0.5f), 0x7F7F7F7Fu},
                    PackCase{Colour(0.0f, 0.0f, 0.0f, 0.0f), 0x00000000u},
                    PackCase{Colour(1.0f, 1.0f, 1.0f, 1.0f), 0xFFFFFFFFu},
                    PackCase{Colour(0.2f, 0.4f, 0.6f, 0.8f), 0xCC336699u},
                    // 2 x 255 = 510 = 0x1FE: the blue part carries into green.
                    PackCase{Colour(0.0f, 0.0f, 2.0f, 0.0f), 0x000001FEu},
                    // 1.5 x 255 = 382 = 0x17E: red carries into alpha.
                    PackCase{Colour(1.5f, 0.0f, 0.0f, 0.0f), 0x017E0000u},
                    // A negative part borrows from every byte above it.
                    PackCase{Colour(0.0f, 0.0f, -1.0f, 1.0f), 0xFEFFFF01u}));

TEST(Colour, ToARGBOfAbsurdComponentsDoesNotOverflow)
{
    // Values no int can hold and NaN pack without undefined behaviour; what
    // they give is of no use to anyone, only that they give something.
    const Colour huge(1e30f, 0.0f, 0.0f, 0.0f);
    const Colour nan(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(huge.ToARGB(), 0x7FFFFFFFu << 16);
    EXPECT_EQ(nan.ToARGB(), 0xFF000000u);
}

TEST(Colour, FromARGBUnpacksEveryByte)
{
    Colour c;
    c.FromARGB(0x80FF3300u);
    EXPECT_FLOAT_EQ(c.a, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 51.0f / 255.0f);
    EXPECT_FLOAT_EQ(c.b, 0.0f);
    EXPECT_EQ(c.ToARGB(), 0x80FF3300u);
}

} // namespace
} // namespace velmar
