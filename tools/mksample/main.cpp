// MKSAMPLE: writes a sample system directory, or a large generated user
// base for benchmarks.
//
//   MKSAMPLE [--drive L] <dir>
//   MKSAMPLE --users N [--deleted PCT] [--seed S] [--no-lastread] <dir>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <string>

#include "platform/doserror.h"
#include "tools/mksample/mksample.h"

namespace {

// Only prints, to standard output; the caller picks the exit status, 0 when help was asked for and
// 1 after a mistake.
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
      // Takes the argument after an option and moves the loop's own i past it, so that the value
      // is not read again as an option or directory. It also takes values that begin with a dash:
      // "--users -5" gives -5, which the range check below turns away.
      auto value = [&]() -> std::string {
        if (i + 1 >= argc) {
          Usage();
          std::exit(1);
        }
        return argv[++i];
      };
      if (a == "--users") {
        // This flag alone selects the second form. Without it the other generator options are read
        // but have no effect, and with it --drive has none.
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
        // The tools map only VNTX_DRIVE_A .. VNTX_DRIVE_Z.
        if (d.size() != 1 || !std::isalpha(static_cast<unsigned char>(d[0]))) {
          std::fprintf(stderr, "MKSAMPLE: --drive takes a drive letter A to Z, not \"%s\"\n", d.c_str());
          return 1;
        }
        // Stored in upper case, so "c" and "C" both lead to VNTX_DRIVE_C.
        sample.drive = static_cast<char>(std::toupper(static_cast<unsigned char>(d[0])));
      } else if (a == "-h" || a == "--help") {
        Usage();
        return 0;
      } else if (!a.empty() && a[0] == '-') {
        // This branch must stay behind the known options. A directory whose name starts with a
        // dash has to be given as "./-name".
        Usage();
        return 1;
      } else {
        // If several directories are given, the last one counts.
        dir = a;
      }
    }
    // The user limits repeat those of WriteGeneratedUserBase, so a bad count shows the usage text
    // instead of ending in its exception.
    if (dir.empty() || gen.users < 0 || gen.users > 100000 || gen.deletedPercent < 0 || gen.deletedPercent > 100) {
      Usage();
      return 1;
    }
    std::error_code ec;
    // A directory that does not exist yet is accepted. With the error_code forms a failed lookup
    // does not throw here, and the attempt to write goes ahead.
    if (std::filesystem::exists(dir, ec) && !std::filesystem::is_directory(dir, ec)) {
      std::fprintf(stderr, "MKSAMPLE: %s is not a directory\n", dir.c_str());
      return 1;
    }
    try {
      if (generated) {
        vntx::mksample::WriteGeneratedUserBase(dir, gen);
        std::printf("Wrote a generated user base of %d users into %s\n", gen.users, dir.c_str());
      } else {
        char drive = vntx::mksample::WriteSampleSystem(dir, sample);
        std::printf("Wrote the sample system into %s\n", dir.c_str());
        if (drive) std::printf("Paths inside it are on drive %c: set VNTX_DRIVE_%c to that directory.\n", drive, drive);
      }
    } catch (const std::exception& e) {
      // A name too long, a file in the way, a full disk: said plainly.
      const auto* fe = dynamic_cast<const std::filesystem::filesystem_error*>(&e);
      // For a filesystem error only the system's message is printed, as what() would add the
      // operation and paths to a line that already names the directory.
      std::fprintf(stderr, "MKSAMPLE: cannot write the sample into %s: %s\n", dir.c_str(),
                   fe ? fe->code().message().c_str() : e.what());
      return 1;
    }
    return 0;
  });
}
