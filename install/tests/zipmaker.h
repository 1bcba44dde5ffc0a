// ZIP archives made by the tests with libarchive: any member names
// (hostile ones included), directories, symbolic links, and an
// executable stub in front, as a self-extracting archive has.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vntx::install::ziptest {

struct Member {
  enum Kind { kFile, kDir, kSymlink };
  std::string name;
  std::string data;  // file contents, or the link target
  Kind kind = kFile;
};

inline std::vector<char> ZipBytes(const std::vector<Member>& members) {
  std::vector<char> out(1 << 20);
  std::size_t used = 0;
  for (;;) {
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_open_memory(a, out.data(), out.size(), &used);
    for (const Member& m : members) {
      archive_entry* e = archive_entry_new();
      archive_entry_set_pathname(e, m.name.c_str());
      archive_entry_set_mtime(e, 788918400, 0);  // 1995-01-01
      switch (m.kind) {
        case Member::kFile:
          archive_entry_set_filetype(e, AE_IFREG);
          archive_entry_set_perm(e, 0644);
          archive_entry_set_size(e, static_cast<la_int64_t>(m.data.size()));
          break;
        case Member::kDir:
          archive_entry_set_filetype(e, AE_IFDIR);
          archive_entry_set_perm(e, 0755);
          break;
        case Member::kSymlink:
          archive_entry_set_filetype(e, AE_IFLNK);
          archive_entry_set_perm(e, 0777);
          archive_entry_set_symlink(e, m.data.c_str());
          break;
      }
      archive_write_header(a, e);
      if (m.kind == Member::kFile) archive_write_data(a, m.data.data(), m.data.size());
      archive_entry_free(e);
    }
    bool ok = archive_write_close(a) == ARCHIVE_OK;
    archive_write_free(a);
    if (ok) break;
    out.resize(out.size() * 4);  // did not fit: again, larger
  }
  out.resize(used);
  return out;
}

// Writes the archive with `stub` in front of it (a self-extracting file).
inline void WriteZip(const std::string& path, const std::vector<Member>& members, const std::string& stub = "") {
  std::vector<char> zip = ZipBytes(members);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(stub.data(), static_cast<std::streamsize>(stub.size()));
  f.write(zip.data(), static_cast<std::streamsize>(zip.size()));
}

// What a DOS self-extractor's program part starts like.
inline std::string DosStub() {
  std::string s = "MZ\x90";
  s += std::string("\0\x03\0\0\0\x04\0\0\0", 9);
  s += "self-extracting archive: the unpacking program would be here";
  s.resize(4096, '\x2A');
  return s;
}

}  // namespace vntx::install::ziptest
