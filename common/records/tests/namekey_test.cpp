#include "records/namekey.h"

#include <gtest/gtest.h>

namespace vntx {
namespace {

TEST(NameKey, KnownValues) {
  EXPECT_EQ(NameKey("ABC"), 0x5C7CFCB7u);
  EXPECT_EQ(NameKey(""), 0xFFFFFFFFu);
  // The published CRC-32 of "123456789" is 0xCBF43926; the key is its complement.
  EXPECT_EQ(NameKey("123456789"), ~0xCBF43926u);
}

TEST(NameKey, CaseAndAccentsFoldToOneKey) {
  EXPECT_EQ(IndexKey("Ari Malli"), IndexKey("ARI MALLI"));
  EXPECT_EQ(IndexKey("\x82toile"), IndexKey("\x90TOILE"));  // é and É
  EXPECT_EQ(IndexKey("\x85la"), IndexKey("ALA"));            // à folds to A
}

struct UpperCase {
  unsigned in;
  unsigned out;
};

TEST(IndexUpper, Table) {
  const UpperCase cases[] = {
      {'a', 'A'},   {'z', 'Z'},   {'A', 'A'},   {0x81, 0x9A}, {0x82, 0x90}, {0x83, 'A'},  {0x85, 'A'},
      {0xA0, 'A'},  {0xA6, 'A'},  {0x84, 0x8E}, {0x86, 0x8F}, {0x87, 0x80}, {0x88, 'E'},  {0x8A, 'E'},
      {0x8B, 'I'},  {0xA1, 'I'},  {0x91, 0x92}, {0x93, 'O'},  {0xA7, 'O'},  {0x94, 0x99}, {0x96, 'U'},
      {0xA3, 'U'},  {0x98, 'Y'},  {0xA4, 0xA5}, {0x8E, 0x8E}, {0x90, 0x90}, {0x9F, 0x9F}, {0xA5, 0xA5},
      {0x7B, 0x7B}, {0x00, 0x00}, {0xFF, 0xFF},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IndexUpperChar(static_cast<std::uint8_t>(c.in)), c.out) << std::hex << c.in;
}

}  // namespace
}  // namespace vntx

#include "records/userbase.h"

namespace vntx {
namespace {

// The packer's index entry: the alias key falls back to the name key when
// there is no alias, never to the key of an empty text.
TEST(PackedIndexEntry, AliasKeyFallsBackToTheName) {
  NameIndexEntry none = PackedIndexEntry("Ari Malli", std::string_view());
  EXPECT_EQ(none.NameKey(), IndexKey("ARI MALLI"));
  EXPECT_EQ(none.AliasKey(), none.NameKey());
  EXPECT_EQ(none.raw[8], 0);
  NameIndexEntry alias = PackedIndexEntry("Ari Malli", std::string_view("\x82lan"));
  EXPECT_EQ(alias.AliasKey(), IndexKey("\x90LAN"));
  EXPECT_EQ(PackedIndexEntry("Ari Malli", std::optional<std::uint32_t>(7)).AliasKey(), 7u);
  EXPECT_EQ(PackedIndexEntry("Ari Malli", std::optional<std::uint32_t>()).AliasKey(), none.NameKey());
}

}  // namespace
}  // namespace vntx
