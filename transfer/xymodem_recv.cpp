// Xmodem, Xmodem/1K, Xmodem/1K-G, Ymodem and Ymodem-G: the receiving side.
#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "platform/dospath.h"
#include "transfer/convert.h"
#include "transfer/crc16.h"
#include "transfer/files.h"
#include "transfer/protocols.h"
#include "transfer/signals.h"
#include "transfer/xymodem_wire.h"

namespace vntx::transfer {
namespace {

enum class HeaderResult { kFile, kEnd, kFailed };

// How long the receiver waits for the byte after a block. A sender of this
// engine pauses 2 s before its EOT, counted from when its output has
// drained, so the wait after what may be the last block must outlast that
// pause: a streaming receiver cancels on its first timeout, and any other
// would drain the line (eating the EOT as it comes) and answer with a NAK
// that the sender does not expect.
constexpr unsigned kNextBlockTenths = 20;
constexpr unsigned kAfterLastBlockTenths = 50;

bool IsStreaming(char r) { return r == 'G' || r == 'Q'; }

void SendCancel(Line& line) {
  line.PortSendByte(kCan);
  Delay(10);
  line.PortSendByte(kCan);
}

std::string DigitsOnly(std::string_view s) {
  std::string d;
  for (char c : s)
    if (c >= '0' && c <= '9') d += c;
  return d;
}

bool BlockCheckOk(const std::uint8_t* data, std::size_t n, bool crc, int c1, int c2) {
  if (crc) return c1 >= 0 && c2 >= 0 && Crc16(data, n) == ((c1 << 8) | c2);
  return c1 >= 0 && Checksum(data, n) == c1;
}

// A timeout, or a byte where a block should have started. False when the
// carrier is gone (shown; the caller gives up). Otherwise the error is
// counted and shown, and after debris the input is purged and the CAN run
// is shortened (by one while waiting for a header block, wholly in data).
bool CountStray(Session& s, int c, int& errors, int& cans, bool inData) {
  Line& line = s.line();
  if (c < 0 && !line.Carrier()) {
    s.ShowError("Carrier lost");
    return false;
  }
  ++errors;
  if (c < 0) {
    s.ShowError("Timeout, error #", std::to_string(errors));
    return true;
  }
  s.ShowError("Debris, error #", std::to_string(errors));
  if (inData) cans = 0;
  else if (cans > 0) --cans;
  line.PortPurgeInput();
  return true;
}

}  // namespace

HeaderInfo ParseHeaderBlock(const std::uint8_t* d) {
  HeaderInfo h;
  std::size_t i = 0;
  while (i < kHeaderDataSize && d[i] != 0) {
    if (h.name.size() < 13) h.name += static_cast<char>(LowerCase437(d[i]) & 0x7F);
    ++i;
  }
  if (h.name.empty()) return h;
  ++i;  // the name's 00h
  auto field = [&](std::size_t limit) {
    std::string f;
    while (i < kHeaderDataSize && d[i] != 0 && d[i] != ' ') {
      if (f.size() < limit) f += static_cast<char>(d[i]);
      ++i;
    }
    if (i < kHeaderDataSize) ++i;  // the blank (or 00h) that ends it
    return f;
  };
  std::string sizeField = field(kHeaderDataSize);
  bool readTime = true;
  if (sizeField.empty()) {
    h.size = 0;
  } else {
    std::string digits = DigitsOnly(sizeField);
    bool ok = !digits.empty() && digits.size() <= 10;
    std::int64_t v = 0;
    if (ok)
      for (char c : digits) v = v * 10 + (c - '0');
    if (ok && v > 0x7FFFFFFF) ok = false;
    if (ok) {
      h.size = v;
    } else {
      h.size = 128 * (static_cast<std::int64_t>(d[127]) * 256 + d[126]);
      readTime = false;
    }
  }
  if (readTime) {
    std::string digits = DigitsOnly(field(11));
    if (!digits.empty()) h.dosTime = UnixToDosTime(OctalValue(digits));
  }
  return h;
}

namespace {

HeaderResult ReceiveHeader(Session& s, char start, HeaderInfo* out) {
  Line& line = s.line();
  s.ShowInfo("Fetching filename");
  line.PortPurgeInput();
  line.PortSendByte(static_cast<std::uint8_t>(start));
  int errors = 0, cans = 0;
  bool stopped = false;
  int c = -1;
  while (errors < 30) {
    if (line.ConsoleCheck()) {
      s.ShowInfo("Transfer cancelled from console");
      line.PortSendByte(kCan);
      line.PortSendByte(kCan);
      stopped = true;
      break;
    }
    c = line.PortReadByte(20);
    if (c == kSoh) break;
    if (c < 0) {
      if (!line.Carrier()) {
        s.ShowError("Carrier lost");
        stopped = true;
        break;
      }
      ++errors;
      line.PortSendByte(static_cast<std::uint8_t>(start));
    } else if (c == kCan) {
      if (++cans >= 2) {
        s.ShowInfo("Transfer cancelled by remote");
        stopped = true;
        break;
      }
    } else {
      cans = 0;
    }
  }
  errors = (stopped || errors >= 30) ? 10 : 0;
  std::array<std::uint8_t, kHeaderDataSize> data{};
  while (errors < 10) {
    if (c == kSoh) {
      int bn = line.PortReadByte(20);
      int bc = line.PortReadByte(20);
      if (line.PortReadBlock(data.data(), data.size()) < data.size()) {
        s.ShowError("Fatal timeout");
        errors = 10;
        break;
      }
      int hi = line.PortReadByte(20);
      int lo = line.PortReadByte(20);
      bool good = false;
      if (bn < 0 || bc < 0 || bc != 255 - bn) {
        s.ShowError("Bad block complement");
      } else if (bn != 0) {
        s.ShowError("Block number mismatch");
      } else if (hi < 0 || lo < 0 || Crc16(data.data(), data.size()) != ((hi << 8) | lo)) {
        s.ShowError("CRC error");
      } else {
        good = true;
      }
      if (line.ConsoleCheck()) {
        s.ShowInfo("Transfer cancelled from console");
        errors = 10;
        break;
      }
      if (good) {
        *out = ParseHeaderBlock(data.data());
        line.PortSendByte(kAck);
        return out->name.empty() ? HeaderResult::kEnd : HeaderResult::kFile;
      }
      ++errors;
      line.PortPurgeInput();
      line.DrainInput();
      line.PortSendByte(kNak);
      c = line.PortReadByte(10);
    } else if (c == kCan) {
      if (++cans >= 2) {
        s.ShowInfo("Transfer cancelled by remote");
        errors = 10;
        break;
      }
      c = line.PortReadByte(10);
    } else {
      if (!CountStray(s, c, errors, cans, false)) {
        errors = 10;
        break;
      }
      if (errors < 10) {
        line.DrainInput();
        line.PortSendByte(kNak);
        c = line.PortReadByte(10);
      }
    }
  }
  line.PortPurgeOutput();
  line.PortSendByte(kCan);
  Delay(10);
  line.PortSendByte(kCan);
  Delay(10);
  line.PortPurgeInput();
  return HeaderResult::kFailed;
}

// Receives one file's data into `path` (as listed); size -1 when unknown.
// `written` gets the bytes that reached the disk.
bool ReceiveData(Session& s, const std::string& path, char r, std::int64_t size,
                 std::optional<std::uint32_t> dosTime, std::int64_t* written) {
  Line& line = s.line();
  line.PortPurgeInput();
  ReceiveFile file;
  if (file.Create(HostPathOf(path)) != OpenResult::kOk) {
    SendCancel(line);
    line.PortPurgeInput();
    return false;
  }
  bool oneK = r == '1' || r == 'B' || r == 'G' || r == 'Q';
  bool crc = true;
  int errors = 0, cans = 0, timeouts = 0;
  int c = -1;
  bool first = true;
  // Handshake: ask until the sender starts.
  for (;;) {
    if (CancelSignalled()) {
      s.ShowInfo("Transfer cancelled from console");
      SendCancel(line);
      errors = 25;
      break;
    }
    c = line.PortReadByte(first ? 1 : 15);
    first = false;
    if (c < 0) {
      if (!line.Carrier()) {
        s.ShowError("Carrier Lost");
        errors = 25;
        break;
      }
      ++errors;
      ++timeouts;
      if (IsStreaming(r)) {
        line.PortSendByte('G');
      } else {
        if (errors > 9 && r != 'B' && r != '1') crc = !crc;
        if (crc) {
          line.PortSendByte('C');
          if (!oneK) line.PortSendByte('K');
        } else {
          line.PortSendByte(kNak);
        }
      }
    } else if (c == kCan) {
      if (++cans >= 2) {
        s.ShowInfo("Transfer cancelled by remote");
        errors = 25;
        break;
      }
    } else {
      cans = 0;
      if (c == kStx || c == kEot || (c == kSoh && timeouts > 0)) break;
    }
    if (errors >= 25) break;
  }

  bool ok = false;
  bool lastBad = false;
  if (errors < 25) {
    errors = 0;
    unsigned shownBlock = r == 'X' ? 128 : 1024;
    char letter = r == 'B' ? 'Y' : r;
    std::int64_t shownSize = (r == 'B' || r == 'G') ? size : -1;
    s.ShowFileStart(path, shownSize, shownSize < 0 ? 0 : s.RawSeconds(shownSize, 0), 0, shownBlock, letter);
    s.EfficiencyStart();
    std::string efficiency;
    std::array<std::uint8_t, kBlock1K> buf{};
    std::int64_t total = 0;
    std::int64_t onDisk = 0;
    unsigned expected = 1;
    bool finished = false;
    while (!finished && errors < 10) {
      if (c == kSoh || c == kStx) {
        std::size_t bs = c == kSoh ? kBlock128 : kBlock1K;
        if (c == kStx) crc = true;
        int bn = line.PortReadByte(15);
        int bc = line.PortReadByte(15);
        std::size_t got = line.PortReadBlock(buf.data(), bs);
        int c1 = line.PortReadByte(15);
        int c2 = crc ? line.PortReadByte(15) : 0;
        bool good = false, diskError = false;
        bool complementOk = got == bs && bn >= 0 && bc >= 0 && bc == 255 - bn;
        if (complementOk && !IsStreaming(r) && static_cast<unsigned>(bn) == ((expected - 1) & 0xFF) &&
            BlockCheckOk(buf.data(), bs, crc, c1, c2)) {
          // The sender missed our ACK and sent the last block again: it is
          // acknowledged again and not written twice.
          line.PortSendByte(kAck);
          c = line.PortReadByte(20);
          continue;
        }
        if (!complementOk) {
          s.ShowError("Bad block complement");
        } else if (static_cast<unsigned>(bn) != (expected & 0xFF)) {
          s.ShowError("Block number mismatch");
        } else if (crc && (c1 < 0 || c2 < 0 || Crc16(buf.data(), bs) != ((c1 << 8) | c2))) {
          s.ShowError("CRC Error");
        } else if (!crc && (c1 < 0 || Checksum(buf.data(), bs) != c1)) {
          s.ShowError("Checksum Error");
        } else {
          good = true;
          std::int64_t before = total;
          total += static_cast<std::int64_t>(bs);
          std::size_t keep = bs;
          if (size >= 0 && total > size) keep = before >= size ? 0 : static_cast<std::size_t>(size - before);
          if (keep > 0 && !file.Write(buf.data(), keep)) {
            s.ShowError("Disk write error");
            good = false;
            diskError = true;
            total = before;
          } else {
            onDisk += static_cast<std::int64_t>(keep);
          }
          s.ShowProgress(total, static_cast<unsigned>(bs));
        }
        bool cancel = line.ConsoleCheck();
        if (cancel) {
          s.ShowInfo("Transfer cancelled from console");
          errors = 10;
          lastBad = true;
        } else if (good) {
          ++expected;
          errors = 0;
          lastBad = false;
          if (!IsStreaming(r)) line.PortSendByte(kAck);
        } else {
          if (cans > 0) --cans;
          ++errors;
          lastBad = true;
          if (diskError || IsStreaming(r)) {
            line.PortPurgeInput();
            SendCancel(line);
            errors = 10;
            lastBad = false;
            line.PortPurgeInput();
          } else {
            line.PortPurgeInput();
            line.DrainInput();
            line.PortSendByte(kNak);
          }
        }
      } else if (c == kEot && size >= 0 && onDisk < size) {
        // The sender ended before the size it announced: what arrived is
        // not the file, and the caller is not credited with it.
        s.ShowError("File ended short of its announced size", std::to_string(onDisk) + "/" + std::to_string(size));
        line.PortPurgeInput();
        SendCancel(line);
        errors = 10;
      } else if (c == kEot && !file.Sync()) {
        // The end is acknowledged only for a file that is on the disk.
        s.ShowError("Disk write error");
        errors = 10;
        lastBad = true;
      } else if (c == kEot) {
        efficiency = s.EfficiencyFinish(total);
        finished = true;
        line.PortPurgeInput();
        line.PortSendByte(kAck);
      } else if (c == kCan) {
        if (++cans >= 2) {
          s.ShowInfo("Transfer cancelled by remote");
          errors = 10;
          line.PortPurgeInput();
        }
      } else {
        if (!CountStray(s, c, errors, cans, true)) {
          errors = 10;
          break;
        }
        if (IsStreaming(r)) {
          SendCancel(line);
          line.PortPurgeInput();
          errors = 10;
        } else {
          lastBad = true;
          line.DrainInput();
          line.PortSendByte(kNak);
        }
      }
      if (!finished && errors < 10) {
        // Without an announced size any block may be the last.
        bool mayBeLast = size < 0 || total >= size;
        c = line.PortReadByte(mayBeLast ? kAfterLastBlockTenths : kNextBlockTenths);
      }
    }
    if (errors >= 10 && lastBad) {
      SendCancel(line);
      line.PortPurgeInput();
      line.DrainInput();
    }
    ok = finished;
    if (ok) {
      file.Close(dosTime);
      if (written != nullptr) *written = onDisk;
      s.ShowInfo("Transfer completed");
      if (!efficiency.empty()) s.ShowInfo(efficiency);
      return true;
    }
  }
  line.PortPurgeInput();
  line.DrainInput();
  file.Remove();
  return false;
}

}  // namespace

bool XyReceive(Session& s, const std::string& path, char r) {
  Line& line = s.line();
  line.PortFlowControl(kFlowNone);
  if (r != 'B' && r != 'G') return ReceiveData(s, SingleUploadPath(path), r, -1, std::nullopt, nullptr);

  bool any = false;
  for (;;) {
    HeaderInfo h;
    HeaderResult hr = ReceiveHeader(s, r == 'G' ? 'G' : 'C', &h);
    if (hr != HeaderResult::kFile) break;
    std::optional<std::string> name = SafeReceivedName(h.name);
    std::string full = name ? UploadPath(path, *name, IsHostPath(path)) : std::string();
    AcceptResult a;
    if (name) a = s.AcceptIncomingFile(full, h.dosTime ? std::optional(DosToUnixTime(*h.dosTime)) : std::nullopt,
                                       h.size, false);
    if (a.noSpace) break;  // the batch ends here; the sender is not told
    if (!name || a.skip) {
      // A name we will not create, or no room left in the list: Ymodem has
      // no skip, so the batch is cancelled.
      s.ShowError("Refused file name", h.name);
      SendCancel(line);
      line.PortPurgeInput();
      break;
    }
    std::int64_t written = 0;
    if (!ReceiveData(s, full, r, h.size, h.dosTime, &written)) {
      s.DropReceived(full);
      break;
    }
    s.MarkReceivedComplete(full, written);
    any = true;
  }
  return any;
}

}  // namespace vntx::transfer
