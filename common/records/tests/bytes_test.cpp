#include <gtest/gtest.h>

#include "records/userbase.h"

namespace vntx {
namespace {

TEST(StrField, FullAndEmpty) {
  UserRecord u;
  u.SetName(std::string(35, 'x'));
  EXPECT_EQ(u.raw[0], 35);
  u.SetName(std::string(40, 'y'));  // a longer text keeps its first 35 characters
  EXPECT_EQ(u.Name(), std::string(35, 'y'));
  EXPECT_EQ(u.raw[36], 0);  // City's length byte untouched
  u.SetName("");
  EXPECT_EQ(u.Name(), "");
  EXPECT_EQ(u.raw[1], 'y');  // bytes after the text are carried, not cleared
}

TEST(StrField, OverlongLengthByteReadsAsMaximum) {
  UserRecord u;
  u.raw[36] = 200;  // City is str[25]
  EXPECT_EQ(u.City().size(), 25u);
}

TEST(IntFields, LittleEndianAndSigned) {
  UserRecord u;
  u.SetExtPointer(-1);
  EXPECT_EQ(u.raw[153], 0xFF);
  EXPECT_EQ(u.raw[154], 0xFF);
  u.SetSecurity(0x1234);
  EXPECT_EQ(u.raw[132], 0x34);
  EXPECT_EQ(u.raw[133], 0x12);
}

}  // namespace
}  // namespace vntx
