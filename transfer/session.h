// One run of FERRIX as the protocols see it: the line, the status window,
// the connect speed, the efficiency report and the list of received files.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/line.h"
#include "transfer/screen.h"

namespace vntx::transfer {

// Colours of the status window (blue background).
constexpr std::uint8_t kAttrFrame = 0x13;   // cyan on blue
constexpr std::uint8_t kAttrValue = 0x1E;   // yellow on blue
constexpr std::uint8_t kAttrError = 0x1C;   // light red on blue
constexpr std::uint8_t kAttrDetail = 0x17;  // light grey on blue

// The protocol table: letter, name shown, expected share of the line speed.
struct ProtocolInfo {
  char letter;
  const char* name;
  unsigned efficiency;
};
// Nothing for a letter that is not in the table (shown as "Unknown").
const ProtocolInfo* FindProtocol(char letter);

// "m:ss", minutes unpadded.
std::string MinutesSeconds(std::uint32_t seconds);

struct AcceptResult {
  bool resume = false;
  bool skip = false;
  bool duplicate = false;
  bool noSpace = false;
};

struct ReceivedEntry {
  std::string path;       // as listed in the transfer file
  std::int32_t size = 0;  // announced; once complete, the bytes that arrived
  bool complete = false;
};

// How many files one upload can list, and how long a listed path may be.
constexpr std::size_t kMaxReceived = 77;
constexpr std::size_t kMaxListedPath = 72;

class Session {
 public:
  Session(Line& line, StatusScreen& screen, unsigned speed, std::int64_t reserve);

  Line& line() { return line_; }
  unsigned speed() const { return speed_; }

  // Status window.
  void ShowFrame(bool upload);
  void ShowFileStart(std::string_view name, std::int64_t size, std::uint32_t rawSeconds, std::int64_t startBytes,
                     unsigned blockSize, char letter);
  void ShowProgress(std::int64_t bytes, unsigned blockSize);
  void ShowInfo(std::string_view first, std::string_view second = {});
  void ShowError(std::string_view first, std::string_view second = {});
  // Seconds to move size - startBytes bytes at the raw line speed.
  std::uint32_t RawSeconds(std::int64_t size, std::int64_t startBytes) const;

  // Efficiency report of one file: start, then the text at the finish
  // (empty when there is nothing worth saying).
  void EfficiencyStart();
  std::string EfficiencyFinish(std::int64_t bytes);

  // Decides on an incoming file (path as it will be listed) and adds it to
  // the received list when accepted. A full list or an overlong path is
  // refused with skip.
  AcceptResult AcceptIncomingFile(const std::string& path, std::optional<std::uint32_t> mtime, std::int64_t size,
                                  bool zmodem);
  // The entry most recently added for path completed with `arrived` bytes
  // on disk / failed or was skipped.
  void MarkReceivedComplete(const std::string& path, std::int64_t arrived);
  void DropReceived(const std::string& path);
  // Called after every file that completes, in either direction, so that
  // the result file can be rewritten while the run goes on.
  void SetCompletionHook(std::function<void()> hook) { completionHook_ = std::move(hook); }
  void FileCompleted() {
    if (completionHook_) completionHook_();
  }
  const std::vector<ReceivedEntry>& received() const { return received_; }

  // Seconds since the run started (monotonic, so midnight does not matter).
  std::uint32_t RunSeconds() const;
  StatusScreen& screen() { return screen_; }

  // Also hands every message to `log` (error flag, first part, second part).
  using MessageLog = std::function<void(bool, std::string_view, std::string_view)>;
  void SetMessageLog(MessageLog log) { log_ = std::move(log); }

 private:
  void ScrollLine(int top, int bottom);
  void PutValueLeft(int row, std::string_view text);
  void PutValueRight(int row, std::int64_t value);

  Line& line_;
  StatusScreen& screen_;
  unsigned speed_;
  std::int64_t reserve_;
  std::vector<ReceivedEntry> received_;
  std::uint64_t runStartMs_;
  std::uint64_t fileStartMs_ = 0;
  std::optional<std::uint32_t> estimate_;  // seconds, for the time left
  std::optional<std::uint64_t> efficiencyStartMs_;
  MessageLog log_;
  std::function<void()> completionHook_;
};

}  // namespace vntx::transfer
