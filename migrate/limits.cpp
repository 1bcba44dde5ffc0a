#include "migrate/limits.h"

#include <array>

#include "migrate/values.h"
#include "records/sysfiles.h"
#include "records/textlines.h"

namespace vntx::migrate {

namespace {

constexpr std::size_t kMaxLineLength = 249;  // what the packages read of a line
constexpr int kNumbers = 9;

// Up to nine unsigned decimal numbers separated by spaces; missing ones are
// 0. False when one of them does not fit in a word.
bool ReadNumbers(std::string_view line, std::array<std::uint32_t, kNumbers>& n) {
  n.fill(0);
  std::size_t i = 0;
  for (int k = 0; k < kNumbers; ++k) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size() || line[i] < '0' || line[i] > '9') break;
    std::uint32_t v = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
      v = v * 10 + static_cast<std::uint32_t>(line[i] - '0');
      if (v > 0xFFFF) return false;
      ++i;
    }
    n[k] = v;
  }
  return true;
}

}  // namespace

ByteBuffer ConvertLimits(std::string_view text, Plan& plan) {
  ByteBuffer out;
  int lineNo = 0;
  for (std::string_view line : SplitTextLines(TextBeforeEof(text))) {
    ++lineNo;
    line = line.substr(0, kMaxLineLength);
    if (line.empty() || line[0] == ';') continue;
    line = line.substr(0, line.find(';'));
    std::array<std::uint32_t, kNumbers> n;
    if (!ReadNumbers(line, n)) {
      plan.Note("LIMITS.CTL line " + std::to_string(lineNo) + " holds a number above 65535; the line is skipped.");
      continue;
    }
    if (n[0] == 0) continue;
    LimitsRecord r;
    r.SetSecurity(LevelCap(static_cast<std::uint16_t>(n[0])));
    r.SetLimit(0, static_cast<std::uint16_t>(n[1]));
    // Limits 1 to 7: a 0 repeats the limit before it.
    std::uint16_t previous = LevelCap(static_cast<std::uint16_t>(n[2]));
    for (int k = 1; k <= 7; ++k) {
      std::uint16_t v = n[k + 1] == 0 ? previous : LevelCap(static_cast<std::uint16_t>(n[k + 1]));
      r.SetLimit(k, v);
      previous = v;
    }
    Append(out, r);
  }
  return out;
}

}  // namespace vntx::migrate

#include "migrate/common_steps.h"
#include "migrate/source.h"

namespace vntx::migrate {

void ConvertLimitsStep(const std::string& inputDir, Plan& plan, Progress& progress) {
  // Far more than any sysop's limits; a larger "LIMITS.CTL" is no such file.
  constexpr std::size_t kMaxText = 1u << 20;
  std::string path = PathIn(inputDir, kLimitsTextFile);
  progress.Step({"Reading ... '" + path + "' ... Writing ... 'LIMITS.BBS' ..."});
  SourceBytes text;
  try {
    text = ReadSource(path, kMaxText, 0);
  } catch (const DosError&) {
    throw Refusal{"Error opening LIMITS.CTL for reading"};
  }
  std::size_t len = static_cast<std::size_t>(std::min<std::uint64_t>(text.fileSize, kMaxText));
  auto records = ConvertLimits(std::string_view(reinterpret_cast<const char*>(text.bytes.data()), len), plan);
  plan.Add(kLimitsFile) = std::move(records);
  progress.EndStep();
}

}  // namespace vntx::migrate
