#include "records/newsystem.h"

#include <algorithm>
#include <filesystem>
#include <span>

#include "platform/dospath.h"
#include "platform/fileio.h"
#include "records/areas.h"
#include "records/nodes.h"
#include "records/sysfiles.h"
#include "records/userbase.h"

namespace vntx {
namespace {

// The colours a new user starts with, one per kind of text.
constexpr std::uint8_t kUserColours[10] = {14, 11, 10, 13, 7, 10, 11, 12, 9, 7};

struct ByteSetting {
  std::uint16_t offset;
  std::uint8_t value;
};
struct WordSetting {
  std::uint16_t offset;
  std::uint16_t value;
};
struct TextSetting {
  std::uint16_t offset;
  std::uint8_t max;
  const char* text;
};

// CONFIG.BBS. Settings of the BBS program that an imported system gets
// whatever it came from; a new one gets the same, so that the BBS and its
// configuration program find the values they know. Zeros are listed too:
// they are part of the set, not an accident of a zeroed record.
constexpr ByteSetting kMainBytes[] = {
    {804, 1}, {829, 1}, {830, 1}, {831, 1}, {832, 1}, {833, 1}, {834, 1},
    {984, 16}, {985, 1}, {1336, 1}, {1337, 4}, {1340, 0},
};
constexpr TextSetting kMainTexts[] = {
    {986, 40, "CONNECT 4800"},
};

// VCONFIG.BBS.
constexpr ByteSetting kExtBytes[] = {
    {296, 0}, {297, 0}, {787, 0}, {788, 0}, {837, 0}, {840, 0},
    {1004, 0}, {1005, 2}, {1006, 1},
    {1739, 1}, {1740, 0}, {1745, 1}, {1791, 0},
    {1847, 1},  // NodeCount: one node
    {1928, 16}, {1929, 1}, {1933, 13}, {1934, 3}, {1935, 14}, {1937, 0}, {2018, 0},
    {2020, 0}, {2021, 1}, {2022, 0}, {2023, 1},
    {2024, 0xD0},  // option bits 4, 6 and 7
    {2034, 1}, {2035, 0}, {2045, 0},
    {2292, 0}, {2293, 0}, {2294, 0}, {2297, 0}, {2314, 0}, {2315, 0},
    {2410, 1}, {2411, 0}, {2412, 0},
    {2541, 0}, {2542, 1}, {2543, 14}, {2544, 11}, {2545, 1}, {2546, 1},
    {2622, 0}, {2623, 0}, {2624, 1}, {2625, 0}, {2626, 0}, {2627, 0}, {2628, 0},
    {2696, 0}, {2697, 0x0F},  // option bits 0 to 3
    {2838, 0}, {2839, 0}, {2840, 0}, {2922, 0}, {2923, 1}, {2924, 16},
    {2929, 0}, {2930, 2}, {2931, 0},
    {2934, 1}, {2935, 0}, {2936, 1}, {2937, 0}, {2938, 0}, {2943, 0},
    {3078, 100},
};
constexpr WordSetting kExtWords[] = {
    {838, 512}, {1742, 200}, {1930, 2400}, {2036, 0}, {2046, 2000},
};
constexpr TextSetting kExtTexts[] = {
    {2038, 6, "MYBBS"},  // QwkId
    {2250, 40, "Somewhere"},
    {2715, 40, "CONNECT 7200"},
    {2756, 40, "CONNECT 12000"},
    {2797, 40, "CONNECT 14400"},
};

template <class Rec>
void Apply(Rec& rec, std::span<const ByteSetting> bytes, std::span<const WordSetting> words,
           std::span<const TextSetting> texts) {
  for (const auto& b : bytes) rec.SetU8(b.offset, b.value);
  for (const auto& w : words) rec.SetU16(w.offset, w.value);
  for (const auto& t : texts) rec.SetStr(t.offset, t.max, t.text);
}

}  // namespace

void ApplyNewSystemDefaults(MainConfig& main, ExtConfig& ext) {
  Apply(main, kMainBytes, {}, kMainTexts);
  Apply(ext, kExtBytes, kExtWords, kExtTexts);
  for (int i = 0; i < 10; ++i) ext.SetUserColour(i, kUserColours[i]);
}

std::vector<NewSystemFile> NewSystemFiles(const NewSystemDirs& dirs, int nodeCount) {
  auto zeros = [](std::size_t n) { return std::vector<std::uint8_t>(n, 0); };
  std::vector<NewSystemFile> files = {
      {JoinPath(dirs.system, kUsersFile), {}},
      {JoinPath(dirs.system, kExtUsersFile), {}},
      {JoinPath(dirs.system, kNameIndexFile), {}},
      {JoinPath(dirs.system, kLastReadFile), {}},
      {JoinPath(dirs.system, kSysInfoFile), zeros(SysInfo::kSize)},
      {JoinPath(dirs.system, kMsgInfoFile), zeros(MsgInfo::kSize)},
      {JoinPath(dirs.msgBase, kMsgInfoFile), zeros(MsgInfo::kSize)},
      {JoinPath(dirs.system, kBoardsFile), zeros(kBoardsFileSize)},
      {JoinPath(dirs.system, kFileAreasFile), {}},
      {JoinPath(dirs.system, kLimitsFile), {}},
      {JoinPath(dirs.nodes, kNodeStatusFile), zeros(NodeStatusRecord::kSize * static_cast<std::size_t>(std::max(nodeCount, 0)))},
  };
  // The message base may be the system directory itself. A file that is
  // there in another letter case counts as there.
  std::vector<NewSystemFile> unique;
  for (auto& f : files) {
    f.path = MapDosPath(f.path);
    auto same = [&](const NewSystemFile& u) {
      return std::filesystem::path(u.path).lexically_normal() == std::filesystem::path(f.path).lexically_normal();
    };
    if (std::none_of(unique.begin(), unique.end(), same)) unique.push_back(std::move(f));
  }
  return unique;
}

std::vector<std::string> WriteMissingSystemFiles(const NewSystemDirs& dirs, int nodeCount) {
  std::vector<std::string> written;
  for (const auto& f : NewSystemFiles(dirs, nodeCount))
    if (CreateFileIfMissing(f.path, f.bytes.data(), f.bytes.size())) written.push_back(f.path);
  return written;
}

}  // namespace vntx
