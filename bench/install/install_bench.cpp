// INSTALL of a new system with piped answers: 25 language files and two
// self-extracting example archives of 1,000 files each (20 MB in all),
// against `unzip -q` of the same archives plus `cp` of the language files
// in the same run. Prints the medians and their ratio (goal: at most 1.5x).
//
//   bench_install [--runs R] [--files N] [--kb K] [--bin DIR]
#include <archive.h>
#include <archive_entry.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "benchkit.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLanguages = 25;
constexpr std::size_t kLanguageSize = 60 * 1024;  // a header and its texts
// Each \n ends one answer, so an empty line is a bare Enter. main writes the text to a file that
// becomes INSTALL's standard input.
const char* const kAnswers = "y\n\nBench BBS\nSysop\n\n\n\n\n\n1\n\nn\n";

// Text-like bytes: words from a small vocabulary, so that the archives
// compress about as display files do.
std::string Text(std::size_t size, std::uint32_t seed) {
  // The same size and seed give the same bytes on every run, as the words are picked by a linear
  // congruential generator in 32-bit wrapping arithmetic.
  static const char* const words[] = {"the ", "caller ", "files ", "\x1b[1;33m", "menu ", "Vantorix ", "\r\n",
                                      "message ", "area ", "download ", "upload ", "sysop ", "node ", "chat "};
  std::string s;
  // The loop stops at the first word that reaches size. The longest word has 9 bytes, so the
  // overshoot is at most 8 and the spare 16 prevent a reallocation.
  s.reserve(size + 16);
  std::uint32_t x = seed * 2654435761u + 1;
  while (s.size() < size) {
    x = x * 1103515245 + 12345;
    // The low bits of such a generator repeat after short periods, so the index comes from the
    // upper half of x.
    s += words[(x >> 16) % (sizeof words / sizeof *words)];
  }
  s.resize(size);
  return s;
}

// Writes the stub padded with zeros to 16 KB, then lets libarchive append a zip of the given
// number of files behind it.
void WriteArchive(const std::string& path, const std::string& prefix, int files, std::size_t bytes) {
  std::string stub = "MZ self-extracting archive stub";
  stub.resize(16 * 1024, '\0');
  { std::ofstream(path, std::ios::binary) << stub; }
  archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  // Append mode keeps the stub. Its stream was a temporary that is already closed, so the stub is
  // on file before the zip begins.
  FILE* f = std::fopen(path.c_str(), "ab");
  archive_write_open_FILE(a, f);
  for (int i = 0; i < files; ++i) {
    // The seed uses the length of the prefix: file 3 gets 3 + 7919 = 7922 under both "T" and "M",
    // hence the same text in both archives.
    std::string data = Text(bytes, static_cast<std::uint32_t>(i + prefix.size() * 7919));
    archive_entry* e = archive_entry_new();
    char name[64];
    std::snprintf(name, sizeof name, "%s%04d.ANS", prefix.c_str(), i);
    // One file in ten goes to a subdirectory: 0 becomes SUB/T0000.ANS, 1 becomes T0001.ANS.
    archive_entry_set_pathname(e, (i % 10 == 0 ? std::string("SUB/") + name : std::string(name)).c_str());
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    archive_entry_set_size(e, static_cast<la_int64_t>(data.size()));
    archive_write_header(a, e);
    archive_write_data(a, data.data(), data.size());
    archive_entry_free(e);
  }
  // Closing writes the zip's central directory through f, so f has to stay open until after this.
  archive_write_close(a);
  archive_write_free(a);
  std::fclose(f);
}

std::vector<std::string> LanguageNames() {
  std::vector<std::string> names = {"ENGLISH.LNG"};
  for (int i = 1; i < kLanguages; ++i) names.push_back("LANG" + std::to_string(i) + ".LNG");
  return names;
}

void MakePackage(const std::string& dir, int files, std::size_t kb) {
  fs::create_directories(dir);
  for (const std::string& name : LanguageNames()) {
    // Seeds can coincide: LANG2.LNG gives 9 + '2' (50) = 59, and LANG10.LNG gives 10 + '1' (49) =
    // 59. Such files differ only in the name stored below.
    std::string b = Text(kLanguageSize, static_cast<std::uint32_t>(name.size() + name[4]));
    // The name is stored with its length in front: for ENGLISH.LNG byte 2 holds 11 and bytes 3 to
    // 13 the letters, without a closing zero.
    b[2] = static_cast<char>(name.size());
    std::memcpy(&b[3], name.data(), name.size());
    std::ofstream(dir + "/" + name, std::ios::binary) << b;
  }
  WriteArchive(dir + "/TEXT.EXE", "T", files / 2, kb * 1024);
  // The second archive takes the remainder, so an odd count loses nothing: 2001 files split into
  // 1000 and 1001.
  WriteArchive(dir + "/MENU.EXE", "M", files - files / 2, kb * 1024);
}

// A fresh start directory holding the package.
void Fresh(const std::string& package, const std::string& dir) {
  // The old tree must go first, because copy_file throws when its target exists.
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const auto& e : fs::directory_iterator(package)) fs::copy_file(e.path(), dir + "/" + e.path().filename().string());
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5, files = 2000;
  std::size_t kb = 10;
  std::string bin = VNTX_BIN_DIR;
  // Options come in pairs. An unknown pair is skipped, and so is a last option without a value.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--runs") runs = std::atoi(argv[i + 1]);
    else if (a == "--files") files = std::atoi(argv[i + 1]);
    else if (a == "--kb") kb = static_cast<std::size_t>(std::atoi(argv[i + 1]));
    else if (a == "--bin") bin = argv[i + 1];
  }
  std::string root = (fs::temp_directory_path() / ("vntx-bench-install-" + std::to_string(::getpid()))).string();
  // The start directory lies below root/C, the directory handed to INSTALL in VNTX_DRIVE_C.
  std::string package = root + "/package", work = root + "/C/BBS";
  MakePackage(package, files, kb);
  std::ofstream(root + "/answers") << kAnswers;

  std::vector<bench::Timing> install, baseline;
  for (int r = 0; r < runs; ++r) {
    Fresh(package, work);
    bench::Command c{{bin + "/INSTALL"}, work, {"VNTX_DRIVE_C=" + root + "/C"}, root + "/answers", ""};
    install.push_back(bench::Run(c));
    if (!install.back().ok) {
      std::fprintf(stderr, "INSTALL failed\n");
      return 1;
    }
    // The baseline reuses the same path, so what INSTALL left there is removed. This and the two
    // directories fall outside the timed command.
    fs::remove_all(work);
    fs::create_directories(work + "/TEXT");
    fs::create_directories(work + "/MENU");
    // unzip warns about the stub in front (exit 1) and unpacks all the same.
    std::string line = "unzip -qo " + package + "/TEXT.EXE -d TEXT; [ $? -le 1 ] && unzip -qo " + package +
                       "/MENU.EXE -d MENU; [ $? -le 1 ] && cp " + package + "/*.LNG .";
    baseline.push_back(bench::RunShell(line, work));
    if (!baseline.back().ok) {
      std::fprintf(stderr, "baseline failed\n");
      return 1;
    }
  }
  double ti = bench::Median(install, &bench::Timing::wall);
  double tb = bench::Median(baseline, &bench::Timing::wall);
  std::printf("INSTALL: %d language files, %d example files of %zu KB, median of %d runs\n", kLanguages, files, kb,
              runs);
  std::printf("  INSTALL          %8.3f s wall  %8.3f s cpu\n", ti, bench::Median(install, &bench::Timing::cpu));
  std::printf("  unzip -q + cp    %8.3f s wall  %8.3f s cpu\n", tb, bench::Median(baseline, &bench::Timing::cpu));
  std::printf("  ratio            %8.2f x (goal: at most 1.5 x)\n", ti / tb);
  fs::remove_all(root);
  return 0;
}
