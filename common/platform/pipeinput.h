// Keys from a pipe or file on standard input, for programs run from batch
// files with their answers piped in ("echo y | AREAPUT 1"). Nothing is
// drawn. A line end is Enter. At the end of the input no key is pressed
// any more (KeyPressed is false, a wait with a time limit just waits), and
// a program that would wait for ever for one gets Esc, the answer that
// cancels, instead of hanging.
#pragma once

#include "platform/keydecoder.h"
#include "platform/terminal.h"

namespace vntx {

class PipeInput : public TerminalBackend {
 public:
  explicit PipeInput(int fd = 0);
  void Present(const Screen&) override {}
  void Wait(int timeoutMs) override;
  std::optional<InputEvent> NextEvent() override;
  std::uint16_t ShiftFlags() override { return 0; }

 private:
  void ReadSome(int timeoutMs);
  int fd_;
  KeyDecoder decoder_;
  bool eof_ = false;
  bool escDue_ = false;
  bool afterCr_ = false;  // the last byte read was a CR
};

}  // namespace vntx
