/*
 * Keeps the state of one transfer run and draws it in a fixed window. RawSeconds gives a plain
 * line-speed estimate, ShowFileStart corrects it for the protocol and starts the file clock, and
 * ShowProgress counts down from there. For uploads AcceptIncomingFile takes, resumes or skips a
 * file and lists an accepted one as incomplete; MarkReceivedComplete or DropReceived later settles
 * that entry. ShowFrame has to come before the value methods, which overwrite just their own
 * cells.
 */
#include "transfer/session.h"

#include <algorithm>

#include "platform/fileio.h"
#include "transfer/convert.h"
#include "transfer/files.h"

namespace vntx::transfer {
namespace {

// Efficiency is a percentage that ShowFileStart divides by, so it must not be zero. Names longer
// than 12 characters would be cut there.
constexpr ProtocolInfo kProtocols[] = {
    {'Z', "Zmodem", 97},    {'3', "Zmodem/32", 97}, {'X', "Xmodem", 80},   {'1', "Xmodem/1K", 93},
    {'Q', "Xmodem/1K-G", 92}, {'Y', "Ymodem", 90},  {'G', "Ymodem-G", 92},
};

// Window geometry (1-based columns and rows).
constexpr int kLeft = 10, kRight = 71, kTop = 8;
constexpr int kNameTop = 9, kNameBottom = 11, kMsgTop = 18, kMsgBottom = 20;
constexpr int kAreaLeft = 12, kAreaRight = 70;
constexpr int kValueCol = 28, kNumberCol = 58;

// Code-page 437 line characters.
constexpr char kDblH = '\xCD', kVert = '\xB3', kSglH = '\xC4';

std::string Run(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

// Gives 62 characters, columns 10 to 71. The 61 counts the left border, so the inner text is
// padded or cut to 60.
std::string Bordered(std::string_view inner) {
  std::string s(1, kVert);
  s += inner;
  s.resize(61, ' ');
  s += kVert;
  return s;
}

// A shorter time has to wipe a longer one: after "10:00" an unpadded "9:59" would leave the old
// last digit standing.
std::string PadTime(std::string t) {
  if (t.size() < 6) t.resize(6, ' ');
  return t;
}

}  // namespace

const ProtocolInfo* FindProtocol(char letter) {
  for (const auto& p : kProtocols)
    if (p.letter == letter) return &p;
  return nullptr;
}

std::string MinutesSeconds(std::uint32_t seconds) {
  std::string s = std::to_string(seconds / 60) + ":";
  unsigned sec = seconds % 60;
  if (sec < 10) s += '0';
  return s + std::to_string(sec);
}

Session::Session(Line& line, StatusScreen& screen, unsigned speed, std::int64_t reserve)
    : line_(line), screen_(screen), speed_(speed), reserve_(reserve), runStartMs_(TimerNowMs()) {
  line_.SetConnectSpeed(speed);
}

void Session::ShowFrame(bool upload) {
  std::string top(1, '\xD5');
  if (upload) top += Run(kDblH, 23) + "\xB5 Receiving \xC6" + Run(kDblH, 24);
  else top += Run(kDblH, 24) + "\xB5 Sending \xC6" + Run(kDblH, 25);
  top += '\xB8';
  std::string sep = "\xC3" + Run(kSglH, 60) + "\xB4";
  screen_.Put(kLeft, kTop, kAttrFrame, top);
  for (int r = kNameTop; r <= kNameBottom; ++r) screen_.Put(kLeft, r, kAttrFrame, Bordered(""));
  screen_.Put(kLeft, 12, kAttrFrame, sep);
  screen_.Put(kLeft, 13, kAttrFrame, Bordered(" Protocol      :"));
  screen_.Put(kLeft, 14, kAttrFrame, Bordered(" Transfer time :             Bytes expected :"));
  screen_.Put(kLeft, 15, kAttrFrame,
              Bordered(upload ? " Elapsed time  :             Bytes received :"
                              : " Elapsed time  :             Bytes sent     :"));
  screen_.Put(kLeft, 16, kAttrFrame, Bordered(" Time left     :             Block size     :"));
  screen_.Put(kLeft, 17, kAttrFrame, sep);
  for (int r = kMsgTop; r <= kMsgBottom; ++r) screen_.Put(kLeft, r, kAttrFrame, Bordered(""));
  screen_.Put(kLeft, 21, kAttrFrame, "\xD4" + Run(kDblH, 60) + "\xBE");
  screen_.Flush();
}

void Session::ScrollLine(int top, int bottom) { screen_.ScrollUp(kAreaLeft, top, kAreaRight, bottom, kAttrFrame); }

void Session::PutValueLeft(int row, std::string_view text) { screen_.Put(kValueCol, row, kAttrValue, text); }

void Session::PutValueRight(int row, std::int64_t value) {
  std::string s = std::to_string(value);
  if (s.size() < 10) s.insert(0, 10 - s.size(), ' ');
  screen_.Put(kNumberCol, row, kAttrValue, s);
}

// Counts ten bits to a byte: at speed 2400, 100000 bytes give 1000000 / 2427 = 412 seconds. After
// a resume just the remaining bytes count, and an unknown size (-1) gives 0.
std::uint32_t Session::RawSeconds(std::int64_t size, std::int64_t startBytes) const {
  std::int64_t bytes = size - startBytes;
  if (bytes < 0) bytes = 0;
  // 32-bit division as the estimate always had, then kept to 16 bits.
  auto raw = static_cast<std::uint32_t>(bytes * 10 / (static_cast<std::int64_t>(speed_) + 27));
  return raw & 0xFFFF;
}

void Session::ShowFileStart(std::string_view name, std::int64_t size, std::uint32_t rawSeconds,
                            std::int64_t startBytes, unsigned blockSize, char letter) {
  const ProtocolInfo* proto = FindProtocol(letter);
  std::string pname = proto ? proto->name : "Unknown";
  pname.resize(12, ' ');
  PutValueLeft(13, pname);
  ScrollLine(kNameTop, kNameBottom);
  std::string shown(name.substr(0, static_cast<std::size_t>(kAreaRight - kAreaLeft + 1)));
  screen_.Put(kAreaLeft, kNameBottom, kAttrFrame, shown);
  unsigned eff = proto ? proto->efficiency : 100;
  if (size != -1) {
    std::uint32_t raw16 = rawSeconds & 0xFFFF;
    // Rounds to the nearest second: 412 raw seconds under Zmodem become (41200 + 48) / 97 = 425,
    // shown as 7:05.
    estimate_ = static_cast<std::uint32_t>((raw16 * 100 + eff / 2) / eff) & 0xFFFF;
    PutValueLeft(14, PadTime(MinutesSeconds(*estimate_)));
    PutValueRight(14, size);
  } else {
    estimate_.reset();
    PutValueLeft(14, "Unknown");
    PutValueLeft(16, "Unknown");
    screen_.Put(kNumberCol, 14, kAttrValue, "   Unknown");
  }
  // Must be set before ShowProgress, which measures the elapsed time from it.
  fileStartMs_ = TimerNowMs();
  ShowProgress(startBytes, blockSize);
}

void Session::ShowProgress(std::int64_t bytes, unsigned blockSize) {
  PutValueRight(15, bytes);
  PutValueRight(16, blockSize);
  auto elapsed = static_cast<std::uint32_t>((TimerNowMs() - fileStartMs_) / 1000);
  std::string e = MinutesSeconds(elapsed);
  // From 1000:00 on the text is longer than six characters and is not drawn; the field keeps its
  // last value.
  if (e.size() <= 6) PutValueLeft(15, PadTime(e));
  if (estimate_) {
    // Both values are unsigned, so an overrun estimate has to stop at 0:00 instead of wrapping.
    std::string left = MinutesSeconds(*estimate_ > elapsed ? *estimate_ - elapsed : 0);
    if (left.size() <= 6) PutValueLeft(16, PadTime(left));
  } else {
    PutValueLeft(16, "Unknown");
  }
  screen_.Flush();
}

void Session::ShowInfo(std::string_view first, std::string_view second) {
  if (log_) log_(false, first, second);
  ScrollLine(kMsgTop, kMsgBottom);
  std::string a(first), b = " " + std::string(second);
  screen_.Put(kAreaLeft, kMsgBottom, kAttrFrame, a.substr(0, 59));
  // The detail gets what the first part leaves of the 59 columns, its leading space included: 47
  // after a first part of 12.
  if (a.size() < 59) screen_.Put(kAreaLeft + static_cast<int>(a.size()), kMsgBottom, kAttrDetail, b.substr(0, 59 - a.size()));
  screen_.Flush();
}

void Session::ShowError(std::string_view first, std::string_view second) {
  if (log_) log_(true, first, second);
  ScrollLine(kMsgTop, kMsgBottom);
  std::string a(first), b = " " + std::string(second);
  screen_.Put(kAreaLeft, kMsgBottom, kAttrError, a.substr(0, 59));
  if (a.size() < 59) screen_.Put(kAreaLeft + static_cast<int>(a.size()), kMsgBottom, kAttrDetail, b.substr(0, 59 - a.size()));
  screen_.Flush();
}

void Session::EfficiencyStart() { efficiencyStartMs_ = TimerNowMs(); }

std::string Session::EfficiencyFinish(std::int64_t bytes) {
  if (!efficiencyStartMs_ || bytes <= 3072) return {};
  std::uint64_t secs = (TimerNowMs() - *efficiencyStartMs_) / 1000;
  if (secs < 1) return {};
  std::uint64_t cps = static_cast<std::uint64_t>(bytes) / secs;
  // With ten bits to a byte, 100% is a tenth of the speed per second: 24000 bytes in 100 seconds
  // at 2400 are 240 cps, and 240000 / 2400 = 100.
  std::uint64_t e = speed_ == 0 ? 0 : cps * 1000 / speed_;
  return "Efficiency " + std::to_string(e) + "% (" + std::to_string(bytes) + " bytes), " + std::to_string(cps) +
         " Cps.";
}

AcceptResult Session::AcceptIncomingFile(const std::string& path, std::optional<std::uint32_t> mtime,
                                         std::int64_t size, bool zmodem) {
  AcceptResult r;
  std::string host = HostPathOf(path);
  std::string dir = host.substr(0, host.find_last_of('/') + 1);
  if (dir.empty()) dir = ".";
  try {
    std::uint64_t free = FreeSpace(dir);
    if (static_cast<long double>(free) < static_cast<long double>(size) + static_cast<long double>(reserve_)) {
      r.skip = r.noSpace = true;
      return r;
    }
  } catch (const std::exception&) {
    // Free space unknown (no such directory): creating the file will tell.
  }
  // A file already there with another time is skipped. With equal times a shorter one is resumed,
  // one of the same length is skipped, and a longer one is accepted without resume. With no
  // announced time, 0 is compared.
  if (zmodem) {
    if (auto stamp = FileDosTime(host)) {
      // The kept part was stamped in DOS time, which counts in two-second
      // steps: compare the announced time as it would have been stored.
      std::uint32_t existing = DosToUnixTime(*stamp);
      std::uint32_t announced = mtime ? DosToUnixTime(UnixToDosTime(*mtime)) : 0;
      if (existing != announced) {
        r.skip = true;
        return r;
      }
      std::uint64_t len = 0;
      if (auto f = File::TryOpen(host, OpenMode::kRead)) len = f->Size();
      if (static_cast<std::int64_t>(len) < size) {
        r.resume = true;
      } else if (static_cast<std::int64_t>(len) == size) {
        r.skip = true;
        return r;
      }
    }
  }
  if (received_.size() >= kMaxReceived || path.size() > kMaxListedPath) {
    // r may already say resume from the checks above; the reset leaves skip as the only answer.
    r = AcceptResult{};
    r.skip = true;
    return r;
  }
  received_.push_back({path, static_cast<std::int32_t>(size), false});
  return r;
}

void Session::MarkReceivedComplete(const std::string& path, std::int64_t arrived) {
  // The same path can be listed more than once in a run, so the newest incomplete entry is the one
  // meant. Without a match the hook is not called.
  for (auto it = received_.rbegin(); it != received_.rend(); ++it) {
    if (it->path == path && !it->complete) {
      it->complete = true;
      // A caller is credited with what reached the disk, never with more.
      it->size = static_cast<std::int32_t>(std::clamp<std::int64_t>(arrived, 0, 0x7FFFFFFF));
      // Comes after the entry is updated, so a hook that reads received() finds this file
      // complete.
      FileCompleted();
      return;
    }
  }
}

void Session::DropReceived(const std::string& path) {
  for (auto it = received_.rbegin(); it != received_.rend(); ++it) {
    if (it->path == path && !it->complete) {
      // base() of a reverse iterator points one element further on, so next(it).base() is the
      // entry itself. The erase invalidates the iterators, hence the return.
      received_.erase(std::next(it).base());
      return;
    }
  }
}

std::uint32_t Session::RunSeconds() const {
  // Adding 500 rounds to the nearest second: 1499 ms give 1, 1500 ms give 2.
  return static_cast<std::uint32_t>((TimerNowMs() - runStartMs_ + 500) / 1000);
}

}  // namespace vntx::transfer
