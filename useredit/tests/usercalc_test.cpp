/*
 * Checks the record screen's text and pointer helpers with fixed inputs at their limits. The cases
 * are independent of each other; the days test sets its own current date and clears it before it
 * ends.
 */
#include "usercalc.h"

#include <gtest/gtest.h>

#include "console/textutil.h"

namespace vntx::useredit {
namespace {

TEST(Age, Text) {
  EXPECT_EQ(AgeText(kUnknownAge), "???");
  EXPECT_EQ(AgeText(7), "  7");
  EXPECT_EQ(AgeText(121), "121");
}

TEST(DaysLeft, CountsForwardOnly) {
  SetNowForTests(DateTime{2026, 12, 16});
  EXPECT_EQ(DaysFromToday("12-17-26"), 1);
  EXPECT_EQ(DaysFromToday("01-01-99"), 0);  // 1999, long past
  EXPECT_EQ(DaysLeftText(365), " 365");
  EXPECT_EQ(DaysLeftText(9999), "9999");
  // Read as 2080, the date lies 19724 days ahead, past the 9999 that fit in four columns.
  EXPECT_EQ(DaysLeftText(DaysFromToday("12-16-80")), "????");
  SetNowForTests(std::nullopt);
}

TEST(Password, FirstUpperRestLower) {
  EXPECT_EQ(PasswordCase("SECRET"), "Secret");
  EXPECT_EQ(PasswordCase("secret1X"), "Secret1x");
  EXPECT_EQ(PasswordCase("1ABC"), "1abc");
  EXPECT_EQ(PasswordCase(""), "");
  EXPECT_EQ(PasswordCase("\x84" "AB"), "\x84" "ab");
}

TEST(Stepping, TenUsersRoundTheEnds) {
  // Only 4 users follow number 95, so the result is 95 + 10 - 100 = 5.
  EXPECT_EQ(TenOn(95, 100), 5);
  EXPECT_EQ(TenOn(10, 100), 20);
  EXPECT_EQ(TenBack(3, 100), 93);
  EXPECT_EQ(TenBack(15, 100), 5);
  // Fewer than ten users: the result stays a valid pointer.
  EXPECT_EQ(TenOn(1, 3), 2);
  // 3 + 1 - 10 gives -6, which is raised to 0.
  EXPECT_EQ(TenBack(1, 3), 0);
  EXPECT_EQ(TenOn(0, 1), 0);
}

TEST(StartPointer, OnlyNumbersInRange) {
  EXPECT_EQ(StartPointer("3", 10), 3);
  EXPECT_EQ(StartPointer("3", 3), 0);
  EXPECT_EQ(StartPointer("X", 10), 0);
  EXPECT_EQ(StartPointer("0", 10), 0);
  EXPECT_EQ(StartPointer("9", 10), 9);
  EXPECT_EQ(StartPointer("-1", 10), 0);
  EXPECT_EQ(StartPointer("99999999999", 10), 0);
}

}  // namespace
}  // namespace vntx::useredit
