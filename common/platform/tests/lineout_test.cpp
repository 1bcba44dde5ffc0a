/*
 * Sends text through a LineWriter into a pipe and checks the bytes read back: \x84 comes out as
 * UTF-8, while carriage returns and the bell vanish.
 */
#include "platform/lineout.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace vntx {
namespace {

std::string Drain(int fd) {
  std::string s;
  char buf[256];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(n));
  return s;
}

TEST(LineWriter, PlainLinesNoEscapes) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  {
    LineWriter w(p[1], Charset::kUtf8);
    w.Write("Packing \x84\r\n");
    w.Write("bell\a here\r");
    w.WriteLn("");
  }
  // With a write end still open, Drain would wait for ever, as read returns 0 only when none is
  // left.
  close(p[1]);
  std::string out = Drain(p[0]);
  close(p[0]);
  EXPECT_EQ(out, "Packing ä\nbell here\n");
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace vntx
