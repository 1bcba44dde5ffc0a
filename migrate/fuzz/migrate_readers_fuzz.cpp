// The three import readers on hostile source files. The first byte picks
// the package; the rest is cut into that package's source files, each
// preceded by a two-byte length (missing files stay missing).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "migrate/limits.h"
#include "migrate/maximus.h"
#include "migrate/quickbbs.h"
#include "migrate/remoteaccess.h"
#include "platform/fileio.h"

using namespace vntx;
using namespace vntx::migrate;

namespace {

const std::string& Dir() {
  static std::string dir = [] {
    char tmpl[] = "/tmp/migrate-fuzz-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    return std::string(tmpl);
  }();
  return dir;
}

void WriteFiles(const std::vector<const char*>& names, const std::uint8_t* data, std::size_t size) {
  for (const char* n : names) DeleteFile(Dir() + "/" + n);
  std::size_t at = 0;
  for (const char* n : names) {
    if (at + 2 > size) break;
    std::size_t len = data[at] | (data[at + 1] << 8);
    at += 2;
    len = std::min(len, size - at);
    WriteWholeFile(Dir() + "/" + n, data + at, len);
    at += len;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  SilentProgress progress;
  Plan plan;
  ImportDirs dirs{Dir(), Dir(), Dir(), "USERS.BBS"};
  try {
    switch (data[0] % 4) {
      case 0:
        WriteFiles({"QUICKCFG.DAT", "USERS.BBS", "ALIAS.BBS", "COMBINED.BBS", "MSGCFG.DAT", "FILECFG.DAT",
                    "EVENTCFG.DAT", "LIMITS.CTL"},
                   data + 1, size - 1);
        ConvertQuickBbs(dirs, plan, progress);
        break;
      case 1:
        WriteFiles({"CONFIG.RA", "USERS.BBS", "USERSXI.BBS", "MESSAGES.RA", "FILES.RA", "EVENTS.RA",
                    "PROTOCOL.RA", "LIMITS.CTL"},
                   data + 1, size - 1);
        ConvertRemoteAccess(dirs, plan, progress);
        break;
      case 2:
        WriteFiles({"USER.BBS"}, data + 1, size - 1);
        ConvertMaximus(Dir() + "/USER.BBS", plan, progress, nullptr);
        break;
      default:
        ConvertLimits(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), plan);
        break;
    }
  } catch (const DosError&) {
  } catch (const Refusal&) {
  }
  return 0;
}
