// A line for tests: input from a script, output collected, carrier and
// keys under the test's control. Waiting for input sleeps out the deadline
// (tests shrink the timing with SetTimeScalePercentForTests).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <string>
#include <thread>

#include "transfer/line.h"

namespace vntx::transfer::zmodem {

class ScriptLine : public Line {
 public:
  std::string in;
  // Index of the next unread byte; bytes already read stay in `in`. The methods here keep it at or
  // below in.size(), so the subtraction in PortReadAvailable cannot wrap.
  std::size_t inPos = 0;
  std::string out;
  bool carrier = true;
  int purgedInput = 0;
  std::deque<std::uint16_t> keys;

  ScriptLine() {
    SetConnectSpeed(38400);
    // Each poll takes one key from the front, so a test lists keys in the order they are pressed.
    // The lambda holds `this`, so the object must stay where it was built.
    SetKeyPoll([this]() -> std::optional<std::uint16_t> {
      if (keys.empty()) return std::nullopt;
      std::uint16_t k = keys.front();
      keys.pop_front();
      return k;
    });
  }
  void Feed(std::string_view s) { in.append(s); }

  PortStatusBits PortStatus() override {
    PortStatusBits s;
    s.dataWaiting = inPos < in.size();
    s.outputRoom = s.outputEmpty = true;
    s.carrier = carrier;
    return s;
  }
  int ReadByteUntil(const Deadline& d) override {
    // The cast keeps a 0xFF byte at 255; as a plain signed char it would come back as -1, the
    // value that means timeout.
    if (inPos < in.size()) return static_cast<std::uint8_t>(in[inPos++]);
    SleepUntil(d);
    return -1;
  }
  bool PortSendByte(std::uint8_t b) override {
    if (!carrier) return false;
    out.push_back(static_cast<char>(b));
    return true;
  }
  std::size_t PortReadBlock(std::uint8_t* buf, std::size_t n) override {
    return PortReadAvailable(buf, n);
  }
  std::size_t PortWriteBlock(const std::uint8_t* buf, std::size_t n) override {
    if (!carrier) return 0;
    out.append(reinterpret_cast<const char*>(buf), n);
    return n;
  }
  std::size_t PortReadAvailable(std::uint8_t* buf, std::size_t n) override {
    const std::size_t take = std::min(n, in.size() - inPos);
    std::memcpy(buf, in.data() + inPos, take);
    inPos += take;
    return take;
  }
  bool PortWaitInput(const Deadline& d) override {
    if (inPos < in.size()) return true;
    SleepUntil(d);
    return false;
  }
  bool PortWaitOutputEmpty(const Deadline&) override { return true; }
  void PortPurgeInput() override {
    // Counts the calls, so a purge can be checked even when no input was waiting.
    ++purgedInput;
    inPos = in.size();
  }
  void PortPurgeOutput() override {}
  void PortFlowControl(std::uint8_t) override {}
  // The break goes into `out` as text, which shows its place among the bytes sent.
  void PortBreak() override { out += "<BREAK>"; }
  void PortLowerDtr() override { carrier = false; }

 private:
  static void SleepUntil(const Deadline& d) {
    // Sleeps at most 20 ms at a time and then looks at the deadline again.
    while (!d.Expired())
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min<std::uint64_t>(d.RemainingMs(), 20)));
  }
};

}  // namespace vntx::transfer::zmodem
