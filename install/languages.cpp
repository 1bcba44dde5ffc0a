/*
 * Finds the language files of a directory, writes two paths into each header and lists the files
 * that were done. InstallLanguages works on whole files in memory: it reads one, lets
 * ReadLanguageHeader copy out the front, changes the copy and lays it back over the same bytes. A
 * file that can't be read or is too short becomes a result with a problem text, and the loop goes
 * on with the next.
 */
#include "install/languages.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "platform/cp437.h"
#include "platform/doserror.h"
#include "platform/dospath.h"
#include "platform/fileio.h"

namespace vntx::install {
namespace {

constexpr std::string_view kEnglish = "ENGLISH.LNG";

bool IsLanguageName(const std::string& name) {
  std::string u = AsciiUpper(name);
  // The name needs something before the extension: ".LNG" alone has 4 characters and is refused,
  // "fi.lng" has 6 and its last 4 match.
  return u.size() > 4 && u.compare(u.size() - 4, 4, ".LNG") == 0;
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  // lstat does not follow links, so a symbolic link to a language file is not taken.
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Writes `bytes` to `path` unless the file holds them already.
void WriteIfChanged(const std::string& path, const std::vector<std::uint8_t>& old,
                    const std::vector<std::uint8_t>& bytes) {
  if (old == bytes) return;
  ReplaceFileAtomically(path, bytes.data(), bytes.size());
}

std::vector<std::uint8_t> ReadIfThere(const std::string& path) {
  try {
    return ReadWholeFile(path);
  } catch (const DosError&) {
    // A list that can't be read counts as empty, so it differs from a new list with entries and
    // gets replaced.
    return {};
  }
}

}  // namespace

std::vector<std::string> FindLanguageFiles(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return names;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (IsLanguageName(name) && IsRegularFile(JoinPath(dir, name))) names.push_back(name);
  }
  ::closedir(d);
  // ENGLISH.LNG first, then by name as DOS would compare it; the raw name
  // breaks ties between names that differ only in case.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    std::string ua = AsciiUpper(a), ub = AsciiUpper(b);
    bool ea = ua == kEnglish, eb = ub == kEnglish;
    // Exactly one of the two is English here, and it goes first: "b.lng", "A.LNG" and
    // "english.lng" sort as english.lng, A.LNG, b.lng.
    if (ea != eb) return ea;
    return ua != ub ? ua < ub : a < b;
  });
  return names;
}

std::optional<LanguageHeader> ReadLanguageHeader(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < LanguageHeader::kSize) return std::nullopt;
  LanguageHeader h;
  std::copy_n(bytes.begin(), LanguageHeader::kSize, h.raw.begin());
  return h;
}

std::vector<LanguageResult> InstallLanguages(const std::string& dir, const std::string& textDir,
                                             const std::string& menuDir) {
  std::vector<LanguageResult> results;
  std::string list;
  for (const std::string& name : FindLanguageFiles(dir)) {
    LanguageResult r;
    r.file = name;
    std::string path = JoinPath(dir, name);
    std::vector<std::uint8_t> bytes;
    try {
      bytes = ReadWholeFile(path);
    } catch (const DosError& e) {
      r.problem = "can't be read (" + std::string(DosErrorText(e.code())) + ")";
      results.push_back(r);
      continue;
    }
    auto header = ReadLanguageHeader(bytes);
    if (!header) {
      r.problem = "is shorter than a language file header";
      results.push_back(r);
      continue;
    }
    header->SetLangTextPath(textDir);
    header->SetLangMenuPath(menuDir);
    // Starting from all the bytes keeps what follows the header; only the first
    // LanguageHeader::kSize bytes are laid over.
    std::vector<std::uint8_t> updated = bytes;
    std::copy(header->raw.begin(), header->raw.end(), updated.begin());
    WriteIfChanged(path, bytes, updated);
    r.installed = true;
    r.languageName = header->LanguageName();
    list += name + "\r\n";
    results.push_back(r);
  }
  std::string ctl = JoinPath(dir, MatchNameInDir(dir, kLanguageListFile));
  std::vector<std::uint8_t> newList(list.begin(), list.end());
  if (FileExists(ctl))
    WriteIfChanged(ctl, ReadIfThere(ctl), newList);
  else
    ReplaceFileAtomically(ctl, newList.data(), newList.size());
  return results;
}

}  // namespace vntx::install
