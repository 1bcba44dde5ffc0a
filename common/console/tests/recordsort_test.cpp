/*
 * Checks a record sort that works in memory when it can and otherwise pages records out to a work
 * file. SortRecords calls an input procedure that hands over records with SortPut, orders them
 * with the given comparison, then calls an output procedure that reads them back with SortGet
 * until SortEnd. The tests override the free memory figure to force paging or errors, and run in a
 * directory of their own because the work file is looked up relative to the current one.
 */
#include "console/recordsort.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <random>
#include <sys/stat.h>

#include "platform/freememory.h"

namespace vntx {
namespace {

namespace fs = std::filesystem;

// A 66-byte item as the user editor's search uses: a key text and a number.
struct Hit {
  // Both members are byte arrays so that the size is exactly 66. A 32-bit integer member would be
  // aligned to offset 64 and make it 68.
  std::array<char, 62> key{};
  std::array<unsigned char, 4> num{};
  int Number() const {
    std::int32_t v;
    // Copied bytewise because the number sits at offset 62, which is not a multiple of 4.
    std::memcpy(&v, num.data(), 4);
    return v;
  }
  void SetNumber(std::int32_t v) { std::memcpy(num.data(), &v, 4); }
};
static_assert(sizeof(Hit) == 66);

class RecordSortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    dir_ = fs::path(::testing::TempDir()) / ("sort-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    // The old directory must be current again before the test directory is removed.
    fs::current_path(old_);
    fs::permissions(dir_, fs::perms::owner_all);
    fs::remove_all(dir_);
    SetFreeMemoryForTests(std::nullopt);
  }
  // A fixed seed gives the same records in each run. Keys come from 5000 values, so duplicates
  // occur, and the number records the input position, which tells records with equal keys apart.
  static std::vector<Hit> Make(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<Hit> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      std::snprintf(v[static_cast<std::size_t>(i)].key.data(), 62, "K%05u", static_cast<unsigned>(rng() % 5000));
      v[static_cast<std::size_t>(i)].SetNumber(i);
    }
    return v;
  }
  // Sorts, recording whether the work file existed while results came out.
  int Sort(const std::vector<Hit>& in, std::vector<Hit>* out, bool* workSeen) {
    *workSeen = false;
    return SortRecords(
        sizeof(Hit), [&] { for (const Hit& h : in) SortPut(&h); },
        [](const std::uint8_t* a, const std::uint8_t* b) {
          // The key is at offset 0 and ends in a zero byte, so the record pointers can be compared
          // as strings.
          return std::strcmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b)) < 0;
        },
        [&] {
          *workSeen = fs::exists(kSortWorkFile);
          while (!SortEnd()) {
            Hit h;
            SortGet(&h);
            out->push_back(h);
          }
        });
  }
  fs::path old_, dir_;
};

std::vector<std::string> Keys(const std::vector<Hit>& v) {
  std::vector<std::string> k;
  for (const Hit& h : v) k.push_back(h.key.data());
  return k;
}

// Two items and 2000 bytes are set aside first. Of the remaining 3072 bytes each page gets 1024,
// which holds 15 whole items of 66 bytes (990). With 2100 bytes the 2132 set aside are not even
// covered, so no item fits on a page.
TEST(SortPlan, FromTheFreeMemoryFigure) {
  // 3072 bytes after the reserve: three pages of eight blocks.
  SortPlan p = PlanSort(3072 + 2 * 66 + 2000, 66);
  EXPECT_EQ(p.pages, 3);
  EXPECT_EQ(p.pageUnits, 8);
  EXPECT_EQ(p.pageSize, 1024);
  EXPECT_EQ(p.itemsPerPage, 15);
  // Large pages are a multiple of four blocks, at most 64 KB.
  p = PlanSort(300000, 66);
  EXPECT_EQ(p.pages, 5);
  EXPECT_EQ(p.pageUnits % 4, 0);
  EXPECT_LE(p.pageSize, 65536);
  EXPECT_EQ(PlanSort(2100, 66).itemsPerPage, 0);
}

TEST_F(RecordSortTest, InMemoryNeverCreatesTheWorkFile) {
  auto in = Make(2000, 1);
  std::vector<Hit> out;
  bool work;
  EXPECT_EQ(Sort(in, &out, &work), 0);
  EXPECT_FALSE(work);
  // Only keys are compared, as the order among equal keys is left open.
  auto want = Keys(in);
  std::sort(want.begin(), want.end());
  EXPECT_EQ(Keys(out), want);
}

TEST_F(RecordSortTest, PagedSortGivesTheSameOrderAndRemovesTheWorkFile) {
  // Three pages of 15 hold 45 records, so 46 is the smallest count that needs the work file.
  for (int n : {46, 1000, 5000}) {
    SetFreeMemoryForTests(3072 + 2 * 66 + 2000);  // 3 pages of 15 items
    auto in = Make(n, static_cast<unsigned>(n));
    std::vector<Hit> out;
    bool work;
    EXPECT_EQ(Sort(in, &out, &work), 0) << n;
    EXPECT_TRUE(work) << n;
    EXPECT_FALSE(fs::exists(kSortWorkFile));
    auto want = Keys(in);
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Keys(out), want) << n;
    // Every record came out exactly once.
    std::vector<int> nums;
    for (const Hit& h : out) nums.push_back(h.Number());
    std::sort(nums.begin(), nums.end());
    for (int i = 0; i < n; ++i) ASSERT_EQ(nums[static_cast<std::size_t>(i)], i);
  }
}

TEST_F(RecordSortTest, Errors) {
  std::vector<Hit> out;
  bool work;
  // The record size is refused before any of the null procedures is called.
  EXPECT_EQ(SortRecords(1, nullptr, nullptr, nullptr), 8);
  SetFreeMemoryForTests(100);
  EXPECT_EQ(Sort(Make(5, 2), &out, &work), 3);
  SetFreeMemoryForTests(std::nullopt);
  out.clear();
  // This is one record more than 32767. The output procedure must not deliver a partial result.
  EXPECT_EQ(Sort(Make(32768, 3), &out, &work), 9);
  EXPECT_TRUE(out.empty());
  // The work file cannot be created (a directory has its name).
  SetFreeMemoryForTests(3072 + 2 * 66 + 2000);
  fs::create_directory(kSortWorkFile);
  out.clear();
  // 100 records exceed the 45 that fit in memory, so the sort has to create the file.
  EXPECT_EQ(Sort(Make(100, 4), &out, &work), 12);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(fs::is_directory(kSortWorkFile));  // not ours to remove
  fs::remove(kSortWorkFile);
}

TEST_F(RecordSortTest, EmptyInput) {
  std::vector<Hit> out;
  bool work;
  EXPECT_EQ(Sort({}, &out, &work), 0);
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace vntx
