// A line whose input is a fixed run of bytes, for the Zmodem fuzz targets.
// Once the bytes are read, carrier is gone; what is sent goes nowhere.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "transfer/line.h"

namespace vntx::transfer::zmodem {

class BytesLine : public Line {
 public:
  // `piece`: the most one read hands over; 0 gives small, odd pieces (so
  // that escapes fall across buffer boundaries) and now and then all that
  // is left (so that long runs reach the block decoder).
  BytesLine(const std::uint8_t* d, std::size_t n, std::size_t piece = 0) : d_(d), n_(n), piece_(piece) {
    SetConnectSpeed(2400);
  }
  PortStatusBits PortStatus() override {
    PortStatusBits s;
    s.dataWaiting = pos_ < n_;
    s.outputRoom = s.outputEmpty = true;
    s.carrier = pos_ < n_;
    return s;
  }
  int ReadByteUntil(const Deadline&) override { return pos_ < n_ ? d_[pos_++] : -1; }
  bool PortSendByte(std::uint8_t) override { return pos_ < n_; }
  std::size_t PortReadBlock(std::uint8_t* buf, std::size_t n) override { return PortReadAvailable(buf, n); }
  std::size_t PortWriteBlock(const std::uint8_t*, std::size_t n) override { return n; }
  std::size_t PortReadAvailable(std::uint8_t* buf, std::size_t n) override {
    const std::size_t piece = piece_ != 0 ? piece_ : pos_ % 3 == 0 ? n : 1 + pos_ % 61;
    const std::size_t take = std::min<std::size_t>({n, n_ - pos_, piece});
    std::memcpy(buf, d_ + pos_, take);
    pos_ += take;
    return take;
  }
  bool PortWaitInput(const Deadline&) override { return pos_ < n_; }
  bool PortWaitOutputEmpty(const Deadline&) override { return true; }
  void PortPurgeInput() override {}
  void PortPurgeOutput() override {}
  void PortFlowControl(std::uint8_t) override {}
  void PortBreak() override {}
  void PortLowerDtr() override { pos_ = n_; }

 private:
  const std::uint8_t* d_;
  std::size_t n_;
  std::size_t piece_;
  std::size_t pos_ = 0;
};

}  // namespace vntx::transfer::zmodem
