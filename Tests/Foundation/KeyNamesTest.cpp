// The key-name table: its size, its order and the two lookups that the
// settings file and the script constants use.
#include "Foundation/KeyNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace velmar
{
namespace
{

// Looks up single names from a table of cases, then checks the whole key-name table, and last
// feeds the result of one lookup into the other. A name without a key gives code 0 and a code
// without a key gives a null name. Names and codes are each unique, which is what lets the two
// lookups undo each other.
struct KeyCase
{
    const char* name;
    int code;
};

class KeyCodeLookup : public testing::TestWithParam<KeyCase>
{
};

TEST_P(KeyCodeLookup, FindsTheCodeOfAnExactName)
{
    EXPECT_EQ(GetKeyCode(GetParam().name), GetParam().code) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(KeyNames, KeyCodeLookup,
                         testing::Values(KeyCase{"ESCAPE", 0x01}, KeyCase{"A", 0x1E}, KeyCase{"UP", 0xC8},
                                         KeyCase{"FOWARDSLASH", 0x35}, KeyCase{"NUMPADENTER", 0x9C},
                                         KeyCase{"RALT", 0xB8}, KeyCase{"0", 0x0B},
                                         // Case-sensitive, and the misspelling is the only name.
                                         KeyCase{"escape", 0}, KeyCase{"FORWARDSLASH", 0},
                                         KeyCase{"F11", 0}, KeyCase{"", 0}, KeyCase{"ESCAPE ", 0}));

TEST(KeyNames, TableHasNinetyNineEntriesInItsOrderWithUniqueNamesAndCodes)
{
    const auto table = GetKeyNameTable();
    // Stops the test on a wrong size, since the fixed indices below need these entries.
    ASSERT_EQ(table.size(), 99u);
    EXPECT_STREQ(table.front().name, "ESCAPE");
    EXPECT_STREQ(table[13].name, "TAB");
    EXPECT_STREQ(table[93].name, "NUMPADSTAR");
    EXPECT_STREQ(table.back().name, "RALT");
    std::set<std::string> names;
    std::set<int> codes;
    for (const KeyNameEntry& entry : table)
    {
        names.insert(entry.name);
        codes.insert(entry.code);
    }
    // A set drops duplicates, so one repeated name or code would leave 98.
    EXPECT_EQ(names.size(), 99u);
    EXPECT_EQ(codes.size(), 99u);
}

TEST(KeyNames, NameOfACodeRoundTripsAndUnknownCodesHaveNone)
{
    for (const KeyNameEntry& entry : GetKeyNameTable())
    {
        EXPECT_EQ(GetKeyCode(GetKeyName(entry.code)), entry.code) << entry.name;
    }
    EXPECT_EQ(GetKeyName(0x57), nullptr); // F11
    EXPECT_EQ(GetKeyName(0x00), nullptr);
    // Shares its low byte with ESCAPE, 0x01, so the lookup must compare the whole number and not
    // just a byte.
    EXPECT_EQ(GetKeyName(0x100 + 0x01), nullptr);
    EXPECT_EQ(GetKeyName(-1), nullptr);
    EXPECT_EQ(GetKeyCode(nullptr), 0);
}

} // namespace
} // namespace velmar
