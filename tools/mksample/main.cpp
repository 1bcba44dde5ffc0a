// MKSAMPLE: writes a sample system directory, or a large generated user
// base for benchmarks.
//
//   MKSAMPLE [--drive L] <dir>
//   MKSAMPLE --users N [--deleted PCT] [--seed S] [--no-lastread] <dir>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/doserror.h"
#include "tools/mksample/mksample.h"

namespace {

void Usage() {
  std::puts(
      "Usage: MKSAMPLE [--drive L] <dir>\n"
      "       MKSAMPLE --users N [--deleted PCT] [--seed S] [--no-lastread] <dir>\n"
      "\n"
      "The first form writes a small complete system: user base, CONFIG.BBS,\n"
      "VCONFIG.BBS, message and file areas, limits, system info, node status and\n"
      "callers. Paths inside the files are host paths below <dir>; with --drive L\n"
      "(or when they would not fit their fields) they are DOS paths on drive L,\n"
      "whose root is <dir>: set VNTX_DRIVE_L=<dir> before running the tools.\n"
      "The second form writes a generated user base of N users (up to 100000),\n"
      "PCT percent of them marked deleted (default 10).");
}

}  // namespace

int main(int argc, char** argv) {
  return vntx::RunProgram([&] {
    vntx::mksample::GeneratedOptions gen;
    vntx::mksample::SampleOptions sample;
    bool generated = false;
    std::string dir;
    for (int i = 1; i < argc; ++i) {
      std::string a = argv[i];
      auto value = [&]() -> std::string {
        if (i + 1 >= argc) {
          Usage();
          std::exit(1);
        }
        return argv[++i];
      };
      if (a == "--users") {
        generated = true;
        gen.users = std::atoi(value().c_str());
      } else if (a == "--deleted") {
        gen.deletedPercent = std::atoi(value().c_str());
      } else if (a == "--seed") {
        gen.seed = static_cast<std::uint32_t>(std::strtoul(value().c_str(), nullptr, 10));
      } else if (a == "--no-lastread") {
        gen.lastRead = false;
      } else if (a == "--drive") {
        std::string d = value();
        sample.drive = d.empty() ? 'C' : static_cast<char>(std::toupper(static_cast<unsigned char>(d[0])));
      } else if (a == "-h" || a == "--help") {
        Usage();
        return 0;
      } else if (!a.empty() && a[0] == '-') {
        Usage();
        return 1;
      } else {
        dir = a;
      }
    }
    if (dir.empty() || gen.users < 0 || gen.users > 100000 || gen.deletedPercent < 0 || gen.deletedPercent > 100) {
      Usage();
      return 1;
    }
    if (generated) {
      vntx::mksample::WriteGeneratedUserBase(dir, gen);
      std::printf("Wrote a generated user base of %d users into %s\n", gen.users, dir.c_str());
    } else {
      char drive = vntx::mksample::WriteSampleSystem(dir, sample);
      std::printf("Wrote the sample system into %s\n", dir.c_str());
      if (drive) std::printf("Paths inside it are on drive %c: set VNTX_DRIVE_%c to that directory.\n", drive, drive);
    }
    return 0;
  });
}
