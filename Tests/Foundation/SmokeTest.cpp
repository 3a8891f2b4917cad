/*
 * Passes whenever the test program builds, links and starts, since the body checks nothing.
 */
#include <gtest/gtest.h>

TEST(Build, TestsRunUnderTheSanitisers)
{
    SUCCEED();
}
