// A scratch directory per test, removed with everything below it when the
// object goes away, plus small whole-file helpers for tests.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace vntx::testing {

class TempDir {
 public:
  // `prefix` names the directory under the system temporary directory;
  // with `trailingSlash` path() ends in "/" (callers that glue names on).
  explicit TempDir(const std::string& prefix = "vntx", bool trailingSlash = false) {
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
    path_ = trailingSlash ? tmpl + "/" : tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string Join(const std::string& name) const {
    return !path_.empty() && path_.back() == '/' ? path_ + name : path_ + "/" + name;
  }
  std::string operator/(const std::string& name) const { return Join(name); }

  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Join(name), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Join(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string path_;
};

// The same with path() ending in "/", for tests that glue names on.
class SlashedTempDir : public TempDir {
 public:
  SlashedTempDir() : TempDir("vntx", true) {}
};

// The same for tests that work in std::filesystem paths.
class PathTempDir {
 public:
  explicit PathTempDir(const std::string& prefix = "vntx") : dir_(prefix) {}
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  TempDir dir_;
  std::filesystem::path path_{dir_.path()};
};

using Bytes = std::vector<unsigned char>;

inline Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const Bytes& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

inline bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Every regular file of a directory (not below it), by name.
using Snapshot = std::map<std::string, Bytes>;
inline Snapshot TakeSnapshot(const std::string& dir) {
  Snapshot s;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.is_regular_file()) s[e.path().filename().string()] = ReadBytes(e.path().string());
  return s;
}

// The names whose contents differ between two snapshots of a directory, each
// after a blank; a name only the second one has comes as "+NAME".
template <class Map>
std::string DescribeDifferences(const Map& a, const Map& b) {
  std::string d;
  for (const auto& [name, bytes] : a)
    if (!b.count(name) || b.at(name) != bytes) d += " " + name;
  for (const auto& [name, bytes] : b)
    if (!a.count(name)) d += " +" + name;
  return d;
}

inline void CopyDir(const std::string& from, const std::string& to) {
  std::filesystem::copy(from, to, std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::overwrite_existing);
}

}  // namespace vntx::testing
