// The transfer file VNTXFILE.$$$: the BBS's request, and the result list
// FERRIX writes back in its place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vntx::transfer {

constexpr const char* kTransferFileName = "VNTXFILE.$$$";
// Download paths read from one request.
constexpr std::size_t kMaxDownloadPaths = 76;

struct Request {
  unsigned speed = 0;   // bits per second, at most 65535
  int port = 0;         // 1-based
  bool upload = false;  // line 3 is exactly "U"
  char letter = 0;      // protocol letter, 0 when line 4 is missing or empty
  std::vector<std::string> paths;  // download: up to 76 paths
  std::string uploadPath;          // upload: file (X, 1, Q) or directory
};

// The leading decimal number of a line (blanks before it skipped, text
// after it ignored); nothing when there is no digit or it does not fit
// in 32 bits.
std::optional<std::uint32_t> LeadingNumber(const std::string& line);

// Parses the request text. Nothing when the speed, port or direction line
// is missing or a number does not convert.
std::optional<Request> ParseRequest(const std::string& text);

// The reserve argument: a 32-bit signed decimal; missing, bad or 0 give 1.
std::int64_t ParseReserve(const char* arg);

// The result file text, lines ending CR LF.
struct ResultLine {
  std::string path;
  std::int64_t size = 0;
};
std::string ResultText(const std::vector<ResultLine>& files, std::optional<std::uint32_t> uploadSeconds);

}  // namespace vntx::transfer
