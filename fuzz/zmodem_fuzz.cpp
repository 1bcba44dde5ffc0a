// The Zmodem receiving side of the wire, on whatever a caller may send:
// headers, data subpackets and the ZFILE offer they carry. The input goes
// into a socket whose far end then closes, so the reader meets the end of
// the line as a caller who hangs up. Also: a file offer built by the sender
// reads back as built.
#include <sys/socket.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "fuzzinput.h"
#include "transfer/line.h"
#include "transfer/zmodem/engine.h"
#include "transfer/zmodem/wire.h"

namespace {

using namespace vntx::transfer;
using namespace vntx::transfer::zmodem;

class Quiet : public Messages {
 public:
  void Info(std::string_view, std::string_view) override {}
  void Error(std::string_view, std::string_view) override {}
};

void CheckOffer(const std::uint8_t* data, std::size_t n) {
  const FileOffer offer = ParseFileOffer(data, n);
  VNTX_FUZZ_CHECK(offer.name.find('\0') == std::string::npos);
  VNTX_FUZZ_CHECK(offer.name.find(' ') == std::string::npos);
  VNTX_FUZZ_CHECK(EngineName(offer.name).size() <= 16);
  if (offer.size && offer.mtime && *offer.size <= 0xFFFFFFFFu && !offer.name.empty()) {
    const std::string built = BuildFileOffer(offer.name, static_cast<std::uint32_t>(*offer.size), *offer.mtime);
    const FileOffer again = ParseFileOffer(reinterpret_cast<const std::uint8_t*>(built.data()), built.size());
    VNTX_FUZZ_CHECK(again.name == offer.name && again.size == offer.size && again.mtime == offer.mtime);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool once = [] {
    SetTimeScalePercentForTests(1);
    return true;
  }();
  (void)once;
  CheckOffer(data, size);

  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return 0;
  int buf = 1 << 20;
  setsockopt(sv[0], SOL_SOCKET, SO_SNDBUF, &buf, sizeof buf);
  if (size > 0 && write(sv[0], data, size) != static_cast<ssize_t>(size)) {
    close(sv[0]);
    close(sv[1]);
    return 0;
  }
  shutdown(sv[0], SHUT_WR);
  const int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
  {
    auto line = MakeFdLine(sv[1], sink, FdLineOptions{});
    Quiet quiet;
    Wire wire(*line, quiet);
    wire.SetBaseTenths(0);
    std::vector<std::uint8_t> sub(8192 + 64);
    // Headers and the subpackets after a header that carries data, until
    // the line gives out; bounded so a stream of frames cannot loop on.
    for (int frames = 0; frames < 4096; ++frames) {
      const int type = wire.ReceiveHeader();
      if (type < 0) break;
      if (type != ZDATA && type != ZFILE && type != ZSINIT) continue;
      int end = 0;
      do {
        std::size_t len = 0;
        end = wire.ReceiveSubpacket(sub.data(), 8192, &len);
        if (end < 0 || !(end & kGotOr)) break;
        VNTX_FUZZ_CHECK(len <= 8192);
        if (type == ZFILE) CheckOffer(sub.data(), len);
      } while (end == kGotCrcG || end == kGotCrcQ);
      if (end == kTimeout || end == kAborted) break;
    }
  }
  close(sv[0]);
  close(sink);
  return 0;
}
