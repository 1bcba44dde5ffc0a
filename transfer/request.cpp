/*
 * Turns the request text into a Request and the finished files into the result text. ParseRequest
 * works by line position, so SplitLines keeps empty lines in place. Numbers go through
 * LeadingNumber, which refuses what does not fit.
 */
#include "transfer/request.h"

#include <cstdlib>

namespace vntx::transfer {
namespace {

// Accepts LF and CR LF endings and stops at the DOS end mark. A last line without a newline still
// counts unless it is empty.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  bool any = false;
  for (char c : text) {
    any = true;
    if (c == '\n') {
      if (!cur.empty() && cur.back() == '\r') cur.pop_back();
      lines.push_back(cur);
      cur.clear();
      any = false;
    } else if (c == '\x1A') {
      break;  // DOS end-of-file mark
    } else {
      cur += c;
    }
  }
  if (any && !cur.empty()) {
    if (cur.back() == '\r') cur.pop_back();
    lines.push_back(cur);
  }
  return lines;
}

}  // namespace

std::optional<std::uint32_t> LeadingNumber(const std::string& line) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  std::uint64_t v = 0;
  std::size_t digits = 0;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
    v = v * 10 + static_cast<unsigned>(line[i] - '0');
    // Checked after each digit, so v stays far below the 64-bit limit however long the number is.
    if (v > 0xFFFFFFFFull) return std::nullopt;
    ++i;
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  return static_cast<std::uint32_t>(v);
}

std::optional<Request> ParseRequest(const std::string& text) {
  std::vector<std::string> lines = SplitLines(text);
  if (lines.size() < 3) return std::nullopt;
  Request r;
  auto speed = LeadingNumber(lines[0]);
  auto port = LeadingNumber(lines[1]);
  if (!speed || !port || *port > 0x7FFFFFFF) return std::nullopt;
  // The speed only feeds estimates and timeouts; anything above what a
  // 16-bit value holds counts as the fastest line.
  r.speed = *speed > 65535 ? 65535u : *speed;
  r.port = static_cast<int>(*port);
  r.upload = lines[2] == "U";
  if (lines.size() > 3 && !lines[3].empty()) r.letter = lines[3][0];
  if (r.upload) {
    if (lines.size() > 4) r.uploadPath = lines[4];
  } else {
    // Paths start at the fifth line; empty lines are skipped and do not use up the limit.
    for (std::size_t i = 4; i < lines.size() && r.paths.size() < kMaxDownloadPaths; ++i) {
      if (lines[i].empty()) continue;
      r.paths.push_back(lines[i]);
    }
  }
  return r;
}

std::int64_t ParseReserve(const char* arg) {
  if (arg == nullptr || *arg == '\0') return 1;
  char* end = nullptr;
  long long v = std::strtoll(arg, &end, 10);
  // Trailing text such as "12x" gives 1. strtoll clamps an overflowing number to the long long
  // limits, so the range test catches that too.
  if (*end != '\0' || v < -2147483648LL || v > 2147483647LL || v == 0) return 1;
  return v;
}

std::string ResultText(const std::vector<ResultLine>& files, std::optional<std::uint32_t> uploadSeconds) {
  std::string out;
  for (const auto& f : files) out += f.path + "," + std::to_string(f.size) + "\r\n";
  if (uploadSeconds) out += "TIME: " + std::to_string(*uploadSeconds) + "\r\n";
  return out;
}

}  // namespace vntx::transfer
