// The fast sorting step against the exchange loops, on random and hostile
// inputs.
#include <gtest/gtest.h>

#include <random>

#include "reference_sort.h"
#include "sorter/ordering.h"

namespace vntx::lineup {
namespace {

// Checks the ordering code against the slow reference sort on generated and arranged inputs, and
// against small tables worked out by hand. A Shape sets how often values repeat; records, keys and
// sysops are then drawn from one random stream, so adding or moving a draw changes the later
// inputs. Whole permutations are compared because the exchange loops are not stable: a correctly
// sorted table may still have its ties in the wrong places.
struct Shape {
  const char* what;
  int distinct;      // values per numeric key (0: full 16-bit range)
  int names;         // first and last names to pick from
  bool oneWordNames;
};
// googletest finds this by argument-dependent lookup and names the shape in failures instead of
// dumping its bytes.
void PrintTo(const Shape& s, std::ostream* os) { *os << s.what; }

// Needs shape.names from 1 to 10: pick takes a remainder by it, and both name tables hold ten
// entries.
UserRecord MakeUser(std::mt19937& rng, const Shape& shape) {
  static const char* const kFirst[] = {"Ari", "Bea", "cal", "Dee", "Eli", "Fay", "Gus", "Hal", "\x8Eke", "Ivy"};
  static const char* const kLast[] = {"Malli", "Smith", "smith", "Jones", "Ng", "O'Hara", "Berg", "\x99rn", "Z", "A"};
  UserRecord u;
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  std::string name = kLast[pick(shape.names)];
  if (!(shape.oneWordNames && pick(3) == 0)) name = std::string(kFirst[pick(shape.names)]) + " " + name;
  if (pick(8) == 0) name += " Jr";
  u.SetName(name);
  u.SetCity(std::string("City") + static_cast<char>('A' + pick(std::min(shape.names, 5))));
  auto num = [&]() -> std::uint16_t {
    if (shape.distinct == 0) return static_cast<std::uint16_t>(rng());
    static const std::uint16_t kEdge[] = {0, 1, 255, 32767, 32768, 65535};
    // A quarter of the draws are edge values; 32767 and 32768 would change places if a key were
    // compared as signed 16-bit.
    return pick(4) == 0 ? kEdge[pick(6)] : static_cast<std::uint16_t>(pick(shape.distinct));
  };
  u.SetSecurity(num());
  u.SetAge(static_cast<std::uint8_t>(shape.distinct == 0 ? rng() : (pick(5) == 0 ? 255 : pick(shape.distinct))));
  u.SetHighMsgRead(num());
  u.SetMsgsPosted(num());
  u.SetCalls(num());
  u.SetDownloadKb(num());
  u.SetDownloads(num());
  u.SetUploadKb(num());
  u.SetUploads(num());
  return u;
}

// A key may come up twice. The second time it meets only ties, yet a descending pass exchanges
// those too, so the repeat can change the result. Braces evaluate left to right, so the key is
// drawn before the direction.
SortSpec RandomSpec(std::mt19937& rng) {
  SortSpec spec;
  int len = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < len; ++i)
    spec.push_back({static_cast<SortKey>(rng() % kKeyCount), (rng() & 1) != 0});
  return spec;
}

// Borrows the level or name from a random record, so a configured rule finds somebody. The early
// return avoids a remainder by zero.
SysopRule RandomRule(std::mt19937& rng, const std::vector<UserRecord>& recs) {
  SysopRule rule;
  if (recs.empty()) return rule;
  switch (rng() % 3) {
    case 0: break;  // nobody configured: the first user only
    case 1: rule.levels = {recs[rng() % recs.size()].Security(), 90}; break;
    default: rule.names = {ArgUpper(recs[rng() % recs.size()].Name()), "NOBODY"}; break;
  }
  return rule;
}

class AgainstReference : public ::testing::TestWithParam<Shape> {};

TEST_P(AgainstReference, SamePermutationAsTheExchangeLoops) {
  const Shape shape = GetParam();
  // Fixed per shape, for example 12345 + 2 * 7 + 2 = 12361 for two values, so a failing round can
  // be repeated.
  std::mt19937 rng(12345u + static_cast<unsigned>(shape.distinct) * 7u + static_cast<unsigned>(shape.names));
  for (int round = 0; round < 150; ++round) {
    // Rounds 0 to 19 use that many records, beginning with the empty base; rounds 20 to 139 take
    // 20 to 319, and the last ten 20 to 1519.
    std::size_t n = round < 20 ? static_cast<std::size_t>(round) : 20 + rng() % (round < 140 ? 300 : 1500);
    std::vector<UserRecord> recs;
    for (std::size_t i = 0; i < n; ++i) recs.push_back(MakeUser(rng, shape));
    SortSpec spec = RandomSpec(rng);
    SysopRule rule = RandomRule(rng, recs);
    auto fast = ComputeOrder(recs, spec, rule);
    auto slow = reference::ComputeOrder(recs, spec, rule);
    ASSERT_EQ(fast, slow) << shape.what << " round " << round << " n " << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, AgainstReference,
                         ::testing::Values(Shape{"two values", 2, 2, false}, Shape{"few values", 5, 4, true},
                                           Shape{"some values", 40, 10, true}, Shape{"all different", 0, 10, false}),
                         [](const auto& param) { return "shape" + std::to_string(param.index); });

// Orders the exchange loops handle in their own peculiar way: everything
// equal (descending exchanges every neighbour), already sorted and reverse
// sorted, organ pipes.
TEST(AgainstReferenceHostile, ArrangedInputs) {
  auto secUser = [](std::uint16_t sec, std::uint16_t calls) {
    UserRecord u;
    u.SetName("Same Name");
    u.SetSecurity(sec);
    u.SetCalls(calls);
    return u;
  };
  std::vector<std::vector<UserRecord>> inputs;
  for (std::size_t n : {2u, 3u, 7u, 64u, 257u, 1000u}) {
    std::vector<UserRecord> equal, up, down, pipe, saw;
    for (std::size_t i = 0; i < n; ++i) {
      equal.push_back(secUser(10, 1));
      up.push_back(secUser(static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(i % 3)));
      down.push_back(secUser(static_cast<std::uint16_t>(n - i), static_cast<std::uint16_t>(i % 2)));
      // Rises, then falls: seven records get 0 1 2 4 3 2 1.
      pipe.push_back(secUser(static_cast<std::uint16_t>(i < n / 2 ? i : n - i), 0));
      saw.push_back(secUser(static_cast<std::uint16_t>(i % 4), static_cast<std::uint16_t>(i % 5)));
    }
    for (auto* v : {&equal, &up, &down, &pipe, &saw}) inputs.push_back(*v);
  }
  const SortSpec specs[] = {
      {{SortKey::kSecurity, true}},
      {{SortKey::kSecurity, false}},
      {{SortKey::kSecurity, true}, {SortKey::kCalls, true}},
      {{SortKey::kSecurity, false}, {SortKey::kCalls, true}, {SortKey::kLast, true}},
      {{SortKey::kLast, true}, {SortKey::kFirst, false}, {SortKey::kSecurity, true}},
  };
  for (const auto& recs : inputs) {
    for (const auto& spec : specs) {
      // The second rule has levels 1 and 3 and no names. It finds nobody in the equal input, where
      // security is 10 throughout, but half of the saw, so empty and large sysop blocks both
      // occur.
      for (const SysopRule& rule : {SysopRule{}, SysopRule{{}, {1, 3}}}) {
        ASSERT_EQ(ComputeOrder(recs, spec, rule), reference::ComputeOrder(recs, spec, rule))
            << "n " << recs.size();
      }
    }
  }
}

TEST(ShellSort, DescendingExchangesEqualNeighbours) {
  // Two equal records already "in order" still change places.
  std::vector<UserRecord> recs(2);
  recs[0].SetSecurity(5);
  recs[1].SetSecurity(5);
  std::vector<std::int32_t> range = {0, 1};
  // Descending treats a tie as out of order, so one pass turns 0 1 into 1 0; the ascending call
  // then has to leave that alone.
  ShellSortByRank(range, KeyRanks(recs, SortKey::kSecurity), true);
  EXPECT_EQ(range, (std::vector<std::int32_t>{1, 0}));
  ShellSortByRank(range, KeyRanks(recs, SortKey::kSecurity), false);
  EXPECT_EQ(range, (std::vector<std::int32_t>{1, 0}));
}

TEST(ShellSort, FullSizeFewValuesDescending) {
  // The case that is quadratic when done by exchanges: it must still give a
  // descending order over the largest base a run accepts.
  std::vector<UserRecord> recs(32767);
  for (std::size_t i = 0; i < recs.size(); ++i) recs[i].SetSecurity(static_cast<std::uint16_t>(i % 3));
  auto order = ComputeOrder(recs, {{SortKey::kSecurity, true}}, SysopRule{});
  EXPECT_EQ(order[0], 0);
  // Starts at 2 because user 0 is held in front as the sysop despite the lowest security, so the
  // first pair need not descend.
  for (std::size_t p = 2; p < order.size(); ++p)
    ASSERT_GE(recs[order[p - 1]].Security(), recs[order[p]].Security());
}

// Users 1, 3 and 4 match by level and user 5 by name, with 0x84 folded to 0x8E. They keep their
// table order, whatever the order in the rule, as do 0 and 2 behind them. The returned 4 is the
// size of the block.
TEST(Sysops, MovedToTheFrontInTheirOrder) {
  std::vector<UserRecord> recs(6);
  const std::uint16_t secs[] = {10, 100, 20, 90, 100, 5};
  for (std::size_t i = 0; i < recs.size(); ++i) recs[i].SetSecurity(secs[i]);
  recs[5].SetName("big \x84rger");
  SysopRule rule{{"BIG \x8ERGER"}, {100, 90}};
  Order order(6);
  for (int i = 0; i < 6; ++i) order[i] = i;
  EXPECT_EQ(MoveSysopsToFront(order, recs, rule), 4u);
  EXPECT_EQ(order, (Order{1, 3, 4, 5, 0, 2}));
}

TEST(Sysops, WithoutConfigurationOnlyTheFirstUser) {
  std::vector<UserRecord> recs(4);
  for (std::size_t i = 0; i < recs.size(); ++i) recs[i].SetSecurity(static_cast<std::uint16_t>(i));
  auto order = ComputeOrder(recs, {{SortKey::kSecurity, true}}, SysopRule{});
  EXPECT_EQ(order, (Order{0, 3, 2, 1}));
}

TEST(SortKeys, NamePartsAndAgeOrder) {
  std::vector<UserRecord> recs(4);
  recs[0].SetName("Zed Able");
  recs[1].SetName("Madonna");  // one word: empty first name, whole last name
  recs[2].SetName("Ann Baker");
  recs[3].SetName("ann Able");  // lower case sorts after upper case
  // A configured name that matches nobody switches off the first-user default, so the four records
  // are sorted together.
  SysopRule nobody{{"NOBODY"}, {}};
  EXPECT_EQ(ComputeOrder(recs, {{SortKey::kFirst, false}}, nobody), (Order{1, 2, 0, 3}));
  EXPECT_EQ(ComputeOrder(recs, {{SortKey::kLast, false}, {SortKey::kFirst, false}}, nobody), (Order{0, 3, 2, 1}));
  recs[0].SetAge(255);
  recs[1].SetAge(30);
  recs[2].SetAge(0);
  recs[3].SetAge(99);
  EXPECT_EQ(ComputeOrder(recs, {{SortKey::kAge, false}}, nobody), (Order{2, 1, 3, 0}));
}

// As signed bytes 0x99 would be negative and come first. Z precedes Zurich because a prefix sorts
// before the longer string.
TEST(SortKeys, StringsCompareAsUnsignedBytes) {
  std::vector<UserRecord> recs(3);
  recs[0].SetCity("\x99rebro");  // 0x99 sorts after every ASCII letter
  recs[1].SetCity("Zurich");
  recs[2].SetCity("Z");
  SysopRule nobody{{"NOBODY"}, {}};
  EXPECT_EQ(ComputeOrder(recs, {{SortKey::kCity, false}}, nobody), (Order{2, 1, 0}));
}

// Sorting by the calls 10 9 8 would give 2 1 0, so the expected 0 1 2 shows that the second key
// had no effect.
TEST(SortKeys, LaterKeysStopWhenNoRunIsLeft) {
  // All securities differ: CALLS is never applied, not even to the sysops.
  std::vector<UserRecord> recs(3);
  for (int i = 0; i < 3; ++i) {
    recs[i].SetSecurity(static_cast<std::uint16_t>(i + 1));
    recs[i].SetCalls(static_cast<std::uint16_t>(10 - i));
  }
  SysopRule nobody{{"NOBODY"}, {}};
  EXPECT_EQ(ComputeOrder(recs, {{SortKey::kSecurity, false}, {SortKey::kCalls, false}}, nobody), (Order{0, 1, 2}));
}

}  // namespace
}  // namespace vntx::lineup
