// A Zmodem receiver for tests that offers only 16-bit CRCs (no CANFC32 in
// its ZRINIT), which the lrzsz rz cannot be made to do. The line is
// standard input and output; the files go into the directory named.
//
//   zm16recv <directory>     exit 0 when the sender ended the session,
//                            3 when it sent a 32-bit CRC all the same
#include <cstdio>
#include <string>

#include "transfer/line.h"
#include "transfer/screen.h"
#include "transfer/session.h"
#include "transfer/zmodem/engine.h"

int main(int argc, char** argv) {
  using namespace vntx::transfer;
  if (argc != 2) {
    std::fprintf(stderr, "usage: zm16recv <directory>\n");
    return 2;
  }
  std::unique_ptr<Line> line = MakeFdLine(0, 1, {});
  line->SetConnectSpeed(38400);
  CellScreen screen;
  Session session(*line, screen, 38400, 1);
  std::string dir = argv[1];
  if (!dir.empty() && dir.back() != '/') dir += '/';
  zmodem::Receiver receiver(session, zmodem::kCanFdx | zmodem::kCanOvio);
  const bool ok = receiver.Run(dir);
  for (const auto& e : session.received())
    if (e.complete) std::fprintf(stderr, "%s,%d\n", e.path.c_str(), e.size);
  if (receiver.SawCrc32()) return 3;
  return ok ? 0 : 1;
}
