// An output stream onto the console's text screen, for the converters'
// few lines when they run on a terminal: "\n" ends a line, flush shows it.
#pragma once

#include <streambuf>
#include <string>

#include "platform/screen.h"
#include "platform/terminal.h"

namespace vntx::areaconv {

class ScreenStreamBuf : public std::streambuf {
 public:
  explicit ScreenStreamBuf(Screen& screen) : screen_(screen) {}
  ~ScreenStreamBuf() override { FlushPending(); }

 protected:
  int overflow(int c) override {
    if (c != traits_type::eof()) Put(static_cast<char>(c));
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    for (std::streamsize i = 0; i < n; ++i) Put(s[i]);
    return n;
  }
  int sync() override {
    FlushPending();
    Present();
    return 0;
  }

 private:
  void Put(char c) {
    if (c == '\n') {
      screen_.WriteLn(pending_);
      pending_.clear();
    } else {
      pending_ += c;
    }
  }
  void FlushPending() {
    if (!pending_.empty()) screen_.Write(pending_);
    pending_.clear();
  }
  Screen& screen_;
  std::string pending_;
};

}  // namespace vntx::areaconv
