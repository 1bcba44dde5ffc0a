// Line behaviour shared by every kind of line, and the line settings.
#include <cstdlib>
#include <string>

#include "platform/env.h"
#include "transfer/line.h"
#include "transfer/signals.h"

namespace vntx::transfer {

int Line::PortReadByte(unsigned tenths) { return ReadByteUntil(Deadline::In(tenths)); }

// Returns after one quiet tenth of a second; each byte that arrives starts a new wait.
void Line::DrainInput() {
  while (PortReadByte(1) >= 0) {
  }
}

// Only ESC asks for a cancel. Alt-H hangs up instead, and the transfer notices through the lost
// carrier.
bool Line::HandleKey(std::uint16_t key) {
  if (key == kKeyEsc) return true;
  if (key == kKeyAltH) PortLowerDtr();
  return false;
}

bool Line::ConsoleCheck() {
  // Signals are looked at first, so they cancel even when no key source is set.
  if (CancelSignalled()) return true;
  if (!keys_) return false;
  std::optional<std::uint16_t> key = keys_();
  return key && HandleKey(*key);
}

bool Line::ConsoleCheckAll() {
  if (CancelSignalled()) return true;
  if (!keys_) return false;
  bool cancel = false;
  // Reading goes on after an ESC, so an Alt-H queued behind it still hangs up. The limit of 256
  // keys keeps a source that never runs dry from holding up the transfer.
  for (int guard = 0; guard < 256; ++guard) {
    std::optional<std::uint16_t> key = keys_();
    if (!key) break;
    if (HandleKey(*key)) cancel = true;
  }
  return cancel;
}

namespace {

bool ParseInt(const std::string& text, int* out) {
  // Nine digits reach at most 999999999, which fits a 32-bit int, so the sum below cannot
  // overflow. Signs and blanks are refused.
  if (text.empty() || text.size() > 9) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *out = v;
  return true;
}

}  // namespace

// The first comma splits the line kind from its options: "stdio,telnet" gives head "stdio" and
// opts "telnet". Empty options are skipped, unknown ones refuse the whole text.
std::optional<LineSetting> ParseLineSetting(const std::string& text) {
  LineSetting s;
  std::string head = text;
  std::string opts;
  if (auto comma = text.find(','); comma != std::string::npos) {
    head = text.substr(0, comma);
    opts = text.substr(comma + 1);
  }
  while (!opts.empty()) {
    std::string opt = opts;
    auto comma = opts.find(',');
    if (comma != std::string::npos) {
      opt = opts.substr(0, comma);
      opts = opts.substr(comma + 1);
    } else {
      opts.clear();
    }
    if (opt == "telnet") {
      s.telnet = true;
    } else if (opt == "local") {
      s.local = true;
    } else if (!opt.empty()) {
      return std::nullopt;
    }
  }
  if (head == "stdio") {
    s.kind = LineKind::kStdio;
  } else if (head.rfind("fd:", 0) == 0) {
    s.kind = LineKind::kSocket;
    if (!ParseInt(head.substr(3), &s.fd)) return std::nullopt;
  } else if (head.rfind("tcp:", 0) == 0) {
    s.kind = LineKind::kTcpConnect;
    std::string rest = head.substr(4);
    // The last colon separates the port, so an IPv6 address can keep its own: "[::1]:23" gives
    // host "[::1]", stripped to "::1" below, and service "23".
    auto colon = rest.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == rest.size()) return std::nullopt;
    s.host = rest.substr(0, colon);
    s.service = rest.substr(colon + 1);
    if (s.host.size() > 2 && s.host.front() == '[' && s.host.back() == ']') {
      s.host = s.host.substr(1, s.host.size() - 2);
    }
  } else if (head.rfind("serial:", 0) == 0 || head.rfind("/", 0) == 0) {
    s.kind = LineKind::kSerial;
    s.device = head.rfind("serial:", 0) == 0 ? head.substr(7) : head;
    if (s.device.empty()) return std::nullopt;
  } else {
    return std::nullopt;
  }
  // Options are read before the kind is known, so combinations are checked only here: telnet is
  // refused on a serial line, local on anything else.
  if (s.kind == LineKind::kSerial && s.telnet) return std::nullopt;
  if (s.kind != LineKind::kSerial && s.local) return std::nullopt;
  return s;
}

// Port 1 falls back to /dev/ttyS0. A value that does not parse gives nothing and does not fall
// back to the serial device.
std::optional<LineSetting> LineSettingForPort(int port) {
  std::string value = GetEnv("VNTX_PORT_" + std::to_string(port));
  if (value.empty()) {
    LineSetting s;
    s.kind = LineKind::kSerial;
    s.device = "/dev/ttyS" + std::to_string(port - 1);
    return s;
  }
  return ParseLineSetting(value);
}

}  // namespace vntx::transfer
