// RANKMILL TOP d200 u200 s200 r200 m200 c200 t200 b200 i on a generated
// 32767-user base, against cp of USERS.BBS and VUSERS.BBS, in the same run.
//
//   bench_rankmill [users] [rounds]
//
// The figures are medians over the rounds; the goal is RANKMILL at most 3x
// cp. RANKMILL also syncs both bulletins before they replace the old ones,
// which cp does not; the CPU figure shows its work apart from the disk.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "benchkit.h"
#include "platform/fileio.h"
#include "records/areas.h"
#include "records/config.h"
#include "tools/mksample/mksample.h"

namespace fs = std::filesystem;
using namespace vntx;

namespace {

// The generated base has no areas and no text directory; add both, and let
// every user below the top level take part.
void CompleteSystem(const std::string& dir) {
  fs::create_directories(dir + "/TEXT");
  fs::create_directories(dir + "/MSG");
  MainConfig c;
  LoadSingleRecord(dir + "/CONFIG.BBS", c);
  c.SetTextPath(dir + "/TEXT");
  c.SetHighSecurityLevel(65535);
  WriteWholeFile(dir + "/CONFIG.BBS", c.raw.data(), c.raw.size());
  ExtConfig x;
  LoadSingleRecord(dir + "/VCONFIG.BBS", x);
  x.SetMsgBasePath(dir + "/MSG");
  x.SetBoardsInCurrentDir(1);
  WriteWholeFile(dir + "/VCONFIG.BBS", x.raw.data(), x.raw.size());
  std::vector<std::uint8_t> boards(kBoardsFileSize);
  MsgInfo info;
  std::uint32_t total = 0;
  for (int a = 1; a <= kMsgAreaCount; ++a) {
    BoardRecord b;
    b.SetAreaName("Area number " + std::to_string(a));
    std::copy(b.raw.begin(), b.raw.end(), boards.begin() + (a - 1) * BoardRecord::kSize);
    auto n = static_cast<std::uint16_t>((a * 7919) % 50000);
    info.SetAreaMsgs(a, n);
    total += n;
  }
  info.SetTotalMsgs(static_cast<std::uint16_t>(total));
  WriteWholeFile(dir + "/BOARDS.BBS", boards.data(), boards.size());
  WriteWholeFile(dir + "/MSG/MSGINFO.BBS", info.raw.data(), info.raw.size());
}

}  // namespace

int main(int argc, char** argv) {
  int users = argc > 1 ? std::atoi(argv[1]) : 32767;
  int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
  fs::path work = fs::temp_directory_path() / ("bench-rankmill-" + std::to_string(getpid()));
  std::string dir = (work / "base").string();
  fs::create_directories(dir);
  fs::create_directories(work / "copy");
  mksample::GeneratedOptions gen;
  gen.users = users;
  gen.lastRead = false;
  mksample::WriteGeneratedUserBase(dir, gen);
  CompleteSystem(dir);

  bench::Command rankmill{{std::string(VNTX_BIN_DIR) + "/RANKMILL", "TOP", "d200", "u200", "s200", "r200",
                           "m200", "c200", "t200", "b200", "i"},
                          dir,
                          {"VNTX=" + dir}};
  const std::string cp = "cp USERS.BBS VUSERS.BBS " + (work / "copy").string() + "/";
  std::vector<bench::Timing> mine, base;
  for (int i = 0; i < rounds; ++i) {
    base.push_back(bench::RunShell(cp, dir));
    mine.push_back(bench::Run(rankmill));
    if (!mine.back().ok || !base.back().ok) {
      std::fprintf(stderr, "a run failed\n");
      return 1;
    }
  }
  double wall = bench::Median(mine, &bench::Timing::wall);
  double cpWall = bench::Median(base, &bench::Timing::wall);
  double cpu = bench::Median(mine, &bench::Timing::cpu);
  double cpCpu = bench::Median(base, &bench::Timing::cpu);
  auto mb = static_cast<double>(fs::file_size(fs::path(dir) / "USERS.BBS") +
                                fs::file_size(fs::path(dir) / "VUSERS.BBS")) / 1e6;
  std::printf("users            %d (%.1f MB of user files), %d rounds, medians\n", users, mb, rounds);
  std::printf("cp               wall %.4f s  cpu %.4f s\n", cpWall, cpCpu);
  std::printf("RANKMILL         wall %.4f s  cpu %.4f s\n", wall, cpu);
  std::printf("ratio wall       %.2fx (goal <= 3x)\n", wall / cpWall);
  std::printf("ratio cpu        %.2fx\n", cpu / cpCpu);
  fs::remove_all(work);
  return 0;
}
