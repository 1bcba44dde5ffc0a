// Xmodem, Xmodem/1K, Xmodem/1K-G, Ymodem and Ymodem-G: the sending side.
#include <array>
#include <cstring>
#include <string>

#include "platform/dospath.h"
#include "transfer/convert.h"
#include "transfer/crc16.h"
#include "transfer/files.h"
#include "transfer/protocols.h"
#include "transfer/xymodem_wire.h"

namespace vntx::transfer {
namespace {

using HeaderBlock = std::array<std::uint8_t, kHeaderDataSize>;

// How long the sender waits for the line to empty before it listens.
constexpr unsigned kOutputEmptyTenths = 600;

// Two CAN bytes, because the receiving end may treat a single one as line noise, just as the data
// phase here acts only on the second.
void SendCancel(Line& line) {
  line.PortSendByte(kCan);
  Delay(10);
  line.PortSendByte(kCan);
}

// Block 0 for a file: name, size, time; all zero when nothing is found.
HeaderBlock BuildHeader(const std::string& path) {
  // The block starts zeroed, so whatever follows the text stays 00h and an early return yields the
  // all-zero block.
  HeaderBlock h{};
  if (path.empty()) return h;
  SendFile f;
  if (f.Open(HostPathOf(path)) != OpenResult::kOk) return h;
  std::string name = LowerCase437(BaseName(path));
  // Twelve characters hold an 8.3 name with its dot.
  if (name.size() > 12) name.resize(12);
  std::uint64_t size = f.Size();
  std::string text = name;
  text += '\0';
  text += std::to_string(size);
  text += ' ';
  std::optional<std::uint32_t> stamp = f.DosTime();
  std::string octal = OctalText(stamp ? DosToUnixTime(*stamp) : 0);
  if (octal.size() > 11) octal.resize(11);
  text += octal;
  // The text is at most 12 + 1 + 20 + 1 + 11 = 45 bytes; the limit of 126 keeps it clear of the
  // block count in the last two bytes.
  std::memcpy(h.data(), text.data(), std::min<std::size_t>(text.size(), 126));
  // Whole 128-byte blocks, rounded down, low byte first. A size of 100000 gives 781 = 030Dh, so
  // h[126] is 0Dh and h[127] is 03h. Only the low 16 bits of the count are kept.
  std::uint64_t blocks = size / 128;
  h[126] = static_cast<std::uint8_t>(blocks & 0xFF);
  h[127] = static_cast<std::uint8_t>((blocks >> 8) & 0xFF);
  return h;
}

bool AllZero(const HeaderBlock& h) {
  for (auto b : h)
    if (b != 0) return false;
  return true;
}

// The CRC goes out high byte first; the older checksum is a single byte. The mode comes from the
// receiver's start request.
void SendCheck(Line& line, const std::uint8_t* data, std::size_t n, bool crc) {
  if (crc) {
    std::uint16_t v = Crc16(data, n);
    const std::uint8_t check[2] = {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v & 0xFF)};
    line.PortWriteBlock(check, 2);
  } else {
    line.PortSendByte(static_cast<std::uint8_t>(Checksum(data, n)));
  }
}

// Waits for a start request, then sends block 0 until it is acknowledged. An error count of 10
// means giving up, so lost carrier, CAN and the console jump straight to it.
bool SendHeader(Session& s, const HeaderBlock& block) {
  Line& line = s.line();
  line.PortPurgeOutput();
  int errors = 0;
  int c = -1;
  while (errors < 10) {
    c = line.PortReadByte(30);
    if (c == 'C' || c == 'G' || c == kNak) break;
    if (c < 0) {
      if (!line.Carrier()) errors = 10;
      else ++errors;
    } else if (c == kCan) {
      errors = 10;
    }
  }
  if (errors >= 10) {
    s.ShowError("Receiver didn't request header");
    return false;
  }
  bool streaming = c == 'G';
  // Both 'C' and 'G' ask for a CRC; only NAK asks for the checksum.
  bool crc = c != kNak;
  errors = 0;
  do {
    if (!streaming) Delay(6);
    if (line.ConsoleCheck()) {
      s.ShowInfo("Transfer cancelled from console");
      errors = 10;
      break;
    }
    line.PortSendByte(kSoh);
    // Block number 0 and its complement.
    line.PortSendByte(0x00);
    line.PortSendByte(0xFF);
    line.PortWriteBlock(block.data(), block.size());
    // Repeated start requests may have piled up meanwhile. They are dropped before the check bytes
    // go out, since a real answer can come only after those, and a stale NAK would count as a
    // refusal.
    line.PortPurgeInput();
    SendCheck(line, block.data(), block.size(), crc);
    // A 'G' receiver sends no ACK for the header; errors is still 0 here, so this counts as
    // success.
    if (streaming) break;
    for (;;) {
      int a = line.PortReadByte(30);
      if (a == kAck) {
        errors = 0;
        break;
      }
      if (a < 0 && !line.Carrier()) {
        errors = 10;
        break;
      }
      if (a < 0 || a == kNak) {
        ++errors;
        line.PortPurgeInput();
        s.ShowError(a < 0 ? "Timeout, error #" : "NAK, error #", std::to_string(errors));
        break;
      }
      // One CAN is enough to give up here, while the data phase wants two. Bytes not recognised in
      // this loop are skipped and listening goes on.
      if (a == kCan) {
        errors = 10;
        break;
      }
    }
  } while (errors > 0 && errors < 10);
  if (errors >= 10) {
    s.ShowError("Receiver didn't acknowledge header..");
    return false;
  }
  // An all-zero block ends the batch. EOT follows up to four times until an ACK comes, but a
  // missing ACK does not change the result.
  if (AllZero(block)) {
    for (int i = 0; i < 4; ++i) {
      line.PortSendByte(kEot);
      int a = line.PortReadByte(10);
      if (a == kAck || !line.Carrier()) break;
    }
  }
  return true;
}

// Streaming: looks at what the receiver sent between blocks.
void CheckStreamAnswers(Session& s, int* errors, int* cans) {
  Line& line = s.line();
  while (line.PortStatus().dataWaiting) {
    int a = line.PortReadByte(0);
    if (a < 0) break;
    if (a == kCan) {
      ++*errors;
      // The caller keeps the CAN count from block to block, so a pair split across two calls still
      // cancels; any other byte in between clears it.
      if (++*cans >= 2) {
        s.ShowInfo("Transfer cancelled by remote");
        *errors = 10;
      }
    } else {
      *errors = 0;
      *cans = 0;
    }
  }
  if (!line.Carrier()) *errors = 10;
}

}  // namespace

// Sends one file, or with an empty path closes the session. For a file, true means the receiver
// acknowledged the end of file; r selects the variant and the starting block size.
bool XySend(Session& s, const std::string& path, char r) {
  Line& line = s.line();
  bool batch = r == 'B' || r == 'G';
  if (path.empty()) {
    if (batch) {
      s.ShowInfo("Ending batch session");
      return SendHeader(s, HeaderBlock{});
    }
    line.PortSendByte(kEot);
    Delay(10);
    line.PortSendByte(kEot);
    Delay(10);
    return true;
  }

  // Block numbers, data and check bytes can take the values of XON and XOFF, so software flow
  // control would corrupt the transfer.
  line.PortFlowControl(kFlowNone);
  // Built without batch mode too, because the status window takes the file name from it.
  HeaderBlock header = BuildHeader(path);
  if (batch) {
    s.ShowInfo("Sending file data");
    if (!SendHeader(s, header)) return false;
    Delay(5);
  }
  SendFile file;
  OpenResult opened = path.size() > kMaxListedPath ? OpenResult::kFailed : file.Open(HostPathOf(path));
  if (opened == OpenResult::kFailed) {
    s.ShowError("Unable to open", ProperCase(path));
    return false;
  }
  if (opened == OpenResult::kDevice) {
    s.ShowError("File is a device", ProperCase(path));
    file.Close();
    return false;
  }

  bool oneK = r == '1' || r == 'B' || r == 'G' || r == 'Q';
  std::size_t bs = oneK ? kBlock1K : kBlock128;
  const std::int64_t size = static_cast<std::int64_t>(file.Size());
  std::int64_t remaining = size;

  // Handshake: wait for the receiver's start request.
  int errors = 0, cans = 0;
  bool streaming = false, crc = true, started = false;
  while (!started && errors < 10) {
    int c = line.PortReadByte(30);
    if (c == 'G' || c == 'C') {
      streaming = c == 'G';
      crc = true;
      errors = cans = 0;
      started = true;
      line.PortReadByte(10);  // the "K" of "CK", or anything else that follows
      // Less than 896 bytes fits in seven 128-byte blocks, which costs less padding than one of
      // 1024.
      if (bs == kBlock128 || remaining < 896) bs = kBlock128;
    } else if (c == kNak) {
      // A NAK marks a receiver that knows only checksums, so the transfer also starts with
      // 128-byte blocks.
      crc = false;
      bs = kBlock128;
      errors = cans = 0;
      started = true;
    } else if (c == kCan) {
      ++errors;
      if (++cans >= 2) {
        s.ShowInfo("Transfer cancelled by remote");
        errors = 10;
      }
    } else if (c < 0 && !line.Carrier()) {
      errors = 10;
    } else {
      ++errors;
      line.PortPurgeInput();
    }
    if (!started && line.ConsoleCheck()) errors = 10;
  }

  if (started) {
    char letter = streaming ? (batch ? 'G' : 'Q') : (r == '1' ? '1' : batch ? 'Y' : 'X');
    // The name ends at the 00h after it, so the size and time fields are not shown.
    std::string shown = ProperCase(std::string(reinterpret_cast<const char*>(header.data())));
    s.ShowFileStart(shown, size, s.RawSeconds(size, 0), 0, static_cast<unsigned>(bs), letter);
    s.EfficiencyStart();

    std::array<std::uint8_t, kBlock1K> buf{};
    std::array<std::uint8_t, kBlock1K + 3> frame{};
    unsigned blockNo = 1;
    std::int64_t sent = 0;
    int goodRun = 0, errorsSinceChange = 0;
    while (remaining > 0 && errors < 10) {
      long n = file.Read(buf.data(), bs);
      if (n < 0) {
        s.ShowError("Disk read error");
        file.Close();
        return false;
      }
      // The rest of a short last block is filled with ^Z.
      std::memset(buf.data() + n, 0x1A, bs - static_cast<std::size_t>(n));
      // Counts the padding too, so it can end below zero: 1000 bytes in a 1K block leave -24.
      // Progress is capped at the file size for the same reason.
      remaining -= static_cast<std::int64_t>(bs);
      do {
        // Header and data go to the driver in one write, the check bytes
        // after the input purge.
        frame[0] = bs == kBlock1K ? kStx : kSoh;
        // The number on the wire wraps while blockNo runs on: block 256 goes out as 00h with
        // complement FFh.
        frame[1] = static_cast<std::uint8_t>(blockNo & 0xFF);
        frame[2] = static_cast<std::uint8_t>(255 - (blockNo & 0xFF));
        std::memcpy(frame.data() + 3, buf.data(), bs);
        line.PortWriteBlock(frame.data(), bs + 3);
        // When streaming, the input must be kept: a CAN waiting there is read by
        // CheckStreamAnswers after the block.
        if (!streaming) line.PortPurgeInput();
        SendCheck(line, buf.data(), bs, crc);
        if (streaming) {
          sent += static_cast<std::int64_t>(bs);
          s.ShowProgress(std::min(sent, size), static_cast<unsigned>(bs));
          ++blockNo;
          CheckStreamAnswers(s, &errors, &cans);
          // A block once streamed is never sent again under another number.
          if (errors > 0 && errors < 10) errors = 0;
        } else {
          // The answer timeout should start once the block has left, not while a slow line is
          // still sending it.
          line.PortWaitOutputEmpty(Deadline::In(kOutputEmptyTenths));
          for (;;) {
            int a = line.PortReadByte(100);
            if (a == kAck) {
              errors = cans = 0;
              sent += static_cast<std::int64_t>(bs);
              ++blockNo;
              ++goodRun;
              s.ShowProgress(std::min(sent, size), static_cast<unsigned>(bs));
              break;
            }
            if (a < 0 && !line.Carrier()) {
              errors = 10;
              break;
            }
            // Leaving the inner loop with errors between 1 and 9 repeats the same block from buf,
            // with its number unchanged.
            if (a < 0 || a == kNak) {
              std::string no = std::to_string(blockNo & 0xFF);
              s.ShowError(a < 0 ? "Timeout (" + no + "), error #" : "NAK (" + no + ") error #", std::to_string(errors));
              ++errors;
              ++errorsSinceChange;
              goodRun = 0;
              line.PortPurgeInput();
              break;
            }
            // After a first CAN it keeps listening: a second one cancels, an ACK clears the count,
            // and a timeout resends the block.
            if (a == kCan) {
              ++errors;
              if (++cans >= 2) {
                s.ShowInfo("Transfer cancelled by remote");
                errors = 10;
                break;
              }
            } else {
              errors = cans = 0;
            }
          }
        }
        if (line.ConsoleCheck()) {
          s.ShowInfo("Transfer cancelled from console");
          errors = 10;
        }
      } while (errors >= 1 && errors <= 9);
      if (bs == kBlock128) {
        // Three acknowledged blocks in a row move up to 1K if more than 896 bytes remain.
        // Streaming never gets here with a run, as goodRun grows only on an ACK.
        if ((r == 'B' || r == '1') && remaining > 896 && goodRun >= 3) {
          bs = kBlock1K;
          goodRun = errorsSinceChange = 0;
        }
      } else if (errorsSinceChange > 4 || remaining <= 896) {
        // More than four errors, or a short rest, bring the small blocks back. Of 1900 bytes, 876
        // remain after one 1K block and go out as seven blocks of 128, with 20 bytes of padding.
        bs = kBlock128;
        goodRun = 0;
      }
    }
  }
  file.Close();
  if (!started || errors >= 10) {
    SendCancel(line);
    return false;
  }

  line.PortWaitOutputEmpty(Deadline::In(kOutputEmptyTenths));
  // A late ACK for a data block must not pass for the answer to EOT.
  line.PortPurgeInput();
  s.ShowInfo("Waiting for receiver to acknowledge end of file");
  Delay(20);
  line.PortSendByte(kEot);
  // The file counts as sent only once the receiver took its end: a
  // receiver that gave up (two CAN) or never answered did not get it.
  bool acked = false, cancelled = false, console = false;
  int endCans = 0;
  // A timeout, being negative, leaves the CAN count alone; other bytes except ACK reset it.
  auto take = [&](int a) {
    if (a == kAck) acked = true;
    else if (a == kCan) cancelled = ++endCans >= 2;
    else if (a >= 0) endCans = 0;
  };
  auto waiting = [&] { return !acked && !cancelled && !console && line.Carrier(); };
  Deadline twenty = Deadline::In(200);
  while (waiting() && !twenty.Expired()) {
    take(line.PortReadByte(10));
    console = line.ConsoleCheck();
  }
  // After up to 20 seconds of listening to the first EOT, it is repeated up to ten times, each
  // with its own wait for an answer.
  for (int i = 0; i < 10 && waiting(); ++i) {
    line.PortSendByte(kEot);
    take(line.PortReadByte(20));
  }
  if (acked) {
    std::string e = s.EfficiencyFinish(size);
    if (!e.empty()) s.ShowInfo(e);
    return true;
  }
  if (cancelled) {
    s.ShowInfo("Transfer cancelled by remote");
  } else if (console) {
    s.ShowInfo("Transfer cancelled from console");
    // Only a console cancel needs CAN here; after a remote cancel the other side has already
    // stopped.
    SendCancel(line);
  } else {
    s.ShowInfo("End of file not acknowledged");
  }
  return false;
}

}  // namespace vntx::transfer
