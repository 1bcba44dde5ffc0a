/*
 * Tests searching without any screen: collecting hits from the files, comparing and formatting
 * them, and reading the number typed for a jump. The fixture writes raw records to a scratch
 * directory, and Find opens them afresh and gathers what CollectHits reports. Hits come in file
 * order; sorting is a separate matter, covered through HitLess.
 */
#include "searchcore.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "editorfixture.h"

namespace vntx::useredit {
namespace {

using testing::MakeExt;
using testing::MakeUser;
using TempDir = vntx::testing::SlashedTempDir;

class SearchCore : public ::testing::Test {
 protected:
  // Same raw layout as EditorTest::Write but without LASTREAD.BBS, which searching does not need.
  void Users(const std::vector<UserRecord>& main, const std::vector<UserExtRecord>& ext) {
    std::string m, e;
    for (const auto& r : main) m.append(reinterpret_cast<const char*>(r.raw.data()), r.raw.size());
    for (const auto& r : ext) e.append(reinterpret_cast<const char*>(r.raw.data()), r.raw.size());
    d_.Write("USERS.BBS", m);
    d_.Write("VUSERS.BBS", e);
  }
  std::vector<SearchHit> Find(SearchKind kind, const std::string& text) {
    auto files = UserFiles::Open(d_.path());
    std::vector<SearchHit> hits;
    CollectHits(files, kind, text, [&](const SearchHit& h) { hits.push_back(h); });
    return hits;
  }
  std::vector<std::string> Texts(std::vector<SearchHit> hits) {
    std::vector<std::string> t;
    for (const auto& h : hits) t.push_back(h.Text());
    return t;
  }
  TempDir d_;
};

TEST_F(SearchCore, NamePartsAnywhereAndNationalLetters) {
  Users({MakeUser("Tero Esimerkki", -1), MakeUser("Pettero", -1), MakeUser("\x84iti", -1), MakeUser("\x90mile", -1),
         MakeUser("Ari", -1)},
        {});
  EXPECT_EQ(Texts(Find(SearchKind::kName, "tero")), (std::vector<std::string>{"Tero Esimerkki", "Pettero"}));
  EXPECT_EQ(Texts(Find(SearchKind::kName, "\x84")), (std::vector<std::string>{"\x84iti"}));
  // 0x84 and 0x8E are the small and capital a-umlaut of CP437 and match each other. 0x82 and 0x90
  // are e-acute in both cases, yet a search for the small one does not find the capital.
  EXPECT_EQ(Texts(Find(SearchKind::kName, "\x8E")), (std::vector<std::string>{"\x84iti"}));
  // The editor's upper-casing does not know e-acute.
  EXPECT_TRUE(Find(SearchKind::kName, "\x82").empty());
}

TEST_F(SearchCore, CityAndSecurity) {
  Users({MakeUser("A", -1, 10), MakeUser("B", -1, 0), MakeUser("C", -1, 10), MakeUser("D", -1, 100)}, {});
  EXPECT_EQ(Texts(Find(SearchKind::kSecurity, "10")), (std::vector<std::string>{"A", "C"}));
  // Text that is not a number counts as 0 and so finds B, whose security is 0.
  EXPECT_EQ(Texts(Find(SearchKind::kSecurity, "ten")), (std::vector<std::string>{"B"}));
  auto city = Find(SearchKind::kCity, "SINK");
  ASSERT_EQ(city.size(), 4u);
  EXPECT_EQ(city[3].City(), "Helsinki");
  EXPECT_EQ(city[3].Pointer(), 3);
}

TEST_F(SearchCore, AliasHitsNameTheOwner) {
  Users({MakeUser("A", 1), MakeUser("B", 0)}, {MakeExt("B", 1, "Bee"), MakeExt("A", 0, "Ace")});
  auto hits = Find(SearchKind::kAlias, "e");
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].Text(), "Bee");
  EXPECT_EQ(hits[0].City(), "");
  // The hit's pointer is the owner from the extended record, not that record's own number: "Bee"
  // is in record 0 and points to user 1. The city stays empty for alias hits.
  EXPECT_EQ(hits[0].Pointer(), 1);
  EXPECT_EQ(hits[1].Pointer(), 0);
}

TEST_F(SearchCore, AtMost255InFileOrder) {
  std::vector<UserRecord> users;
  // The names run downwards from "User 1000", so the file order is not the sorted one. The last
  // hit being user 254 shows that the first 255 in the file are kept.
  for (int i = 0; i < 300; ++i) users.push_back(MakeUser("User " + std::to_string(1000 - i), -1));
  Users(users, {});
  auto hits = Find(SearchKind::kName, "user");
  ASSERT_EQ(hits.size(), 255u);
  EXPECT_EQ(hits.back().Pointer(), 254);
}

TEST(SearchOrder, ByteWiseWithPrefixFirst) {
  SearchHit a, b, c;
  a.SetText("Ari");
  b.SetText("Ari Malli");
  c.SetText("ari");
  EXPECT_TRUE(HitLess(a, b));
  EXPECT_FALSE(HitLess(b, a));
  // Capitals sort before small letters, as "A" is 0x41 and "a" is 0x61, even though the search
  // itself ignores case.
  EXPECT_TRUE(HitLess(b, c));
  EXPECT_FALSE(HitLess(a, a));
  a.SetCity("Turku");
  EXPECT_EQ(HitLine(a), " Ari                                 Turku");
}

TEST(Jump, Targets) {
  // With 5 users the valid numbers are 0 to 4, and the whole text has to be a number: "4x" is
  // refused rather than read as 4.
  EXPECT_EQ(JumpTarget("4", 5), 4);
  EXPECT_EQ(JumpTarget("7", 5), std::nullopt);
  EXPECT_EQ(JumpTarget("", 5), std::nullopt);
  EXPECT_EQ(JumpTarget("4x", 5), std::nullopt);
  EXPECT_EQ(JumpTarget("-1", 5), std::nullopt);
  EXPECT_EQ(JumpTarget("0", 5), 0);
}

}  // namespace
}  // namespace vntx::useredit
