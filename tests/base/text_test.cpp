/*
 * Checks that padding and right alignment fill short text with spaces but leave longer text whole,
 * and that letters become capitals.
 */
#include "base/text.h"

#include <gtest/gtest.h>

namespace cts {
namespace {

TEST(Text, PaddingAlignmentAndUpperCase) {
  EXPECT_EQ(PadTo("ab", 4), "ab  ");
  EXPECT_EQ(PadTo("abcdef", 4), "abcdef");
  EXPECT_EQ(RightAligned(42, 5), "   42");
  EXPECT_EQ(RightAligned(-123456, 3), "-123456");
  EXPECT_EQ(RightAligned("DEAD", 6), "  DEAD");
  EXPECT_EQ(UpperText("door.sys \x84z"), "DOOR.SYS \x84Z");  // CP437 letters stay
}

}  // namespace
}  // namespace cts
