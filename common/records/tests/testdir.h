// Temporary directories and whole-directory snapshots for tests.
#pragma once

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace vntx::testing {

// Owns one uniquely named directory and deletes it with all its contents at the end of its life.
// It cannot be copied, because two owners would both delete the same tree.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vntx-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the string's own writable buffer. On
    // failure the path is left empty.
    path_ = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

using Bytes = std::vector<unsigned char>;

// A file that cannot be opened gives an empty result, just like an empty file; Exists tells the
// two apart.
inline Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const Bytes& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

inline bool Exists(const std::string& path) {
  // stat follows symbolic links, so a link whose target is gone counts as absent.
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Every regular file of a directory (not below it), by name.
using Snapshot = std::map<std::string, Bytes>;
// Keys are bare file names, so snapshots of different directories can be compared.
inline Snapshot TakeSnapshot(const std::string& dir) {
  Snapshot s;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.is_regular_file()) s[e.path().filename().string()] = ReadBytes(e.path().string());
  return s;
}

// Files of the same name are overwritten, but files found only in the target stay.
inline void CopyDir(const std::string& from, const std::string& to) {
  std::filesystem::copy(from, to, std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::overwrite_existing);
}

}  // namespace vntx::testing
