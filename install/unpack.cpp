/*
 * Reads a ZIP archive in one pass and writes its regular files below a directory. UnpackArchive
 * opens the archive, then hands each header to Unpacker::Entry, which checks the name, opens or
 * makes the directories and passes the member to File or ReplaceFile; both take its data from the
 * same archive stream through CopyData. OpenTarget must succeed before the first Entry, because it
 * puts the root directory into the map where the lookups start. Open directories, the answer about
 * replacing and the copy buffer last for the whole run, and the outcome gathers in one
 * UnpackResult.
 */
#include "install/unpack.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <dirent.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

#include "install/membername.h"
#include "platform/cp437.h"

namespace vntx::install {
namespace {

// Read and write in blocks of this size: large enough that a 20 MB archive
// costs a few hundred system calls, small enough to sit on the stack of no
// one (it lives in the unpacker).
constexpr std::size_t kBlockSize = 64 * 1024;

struct Fd {
  int fd = -1;
  explicit Fd(int f = -1) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  // The source gives up its descriptor, so it is closed once, by the last holder. DirState needs
  // this move to get into the map.
  Fd(Fd&& o) noexcept : fd(o.fd) { o.fd = -1; }
  Fd& operator=(Fd&&) = delete;
  Fd(const Fd&) = delete;
};

// One open directory below the target and the names it holds, by their
// upper-case form, so that each name is looked up without a listing.
struct DirState {
  Fd fd;
  std::map<std::string, std::string> names;
};

std::map<std::string, std::string> ListNames(int dirFd) {
  std::map<std::string, std::string> names;
  // closedir closes the descriptor it was given, so the listing works on a duplicate and dirFd
  // stays open for the caller.
  int dup = ::dup(dirFd);
  if (dup < 0) return names;
  DIR* d = ::fdopendir(dup);
  if (d == nullptr) {
    ::close(dup);
    return names;
  }
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    auto [it, fresh] = names.emplace(AsciiUpper(n), n);
    if (!fresh && n < it->second) it->second = n;  // the same choice as MatchNameInDir
  }
  ::closedir(d);
  return names;
}

class Unpacker {
 public:
  Unpacker(archive* a, const ReplaceQuestion& ask, UnpackResult& result)
      : a_(a), ask_(ask), result_(result) {}

  bool OpenTarget(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      result_.error = "can't open " + dir + ": " + std::strerror(errno);
      return false;
    }
    DirState root{Fd(fd), ListNames(fd)};
    dirs_.emplace("", std::move(root));
    return true;
  }

  // False when unpacking must stop (a write failed).
  bool Entry(archive_entry* e) {
    const char* raw = archive_entry_pathname(e);
    std::string name = raw ? raw : "";
    auto type = archive_entry_filetype(e);
    if (type == AE_IFDIR) return true;  // made when a file needs it
    if (type != AE_IFREG || archive_entry_hardlink(e) != nullptr) return Refuse(name, "not a regular file");
    auto parts = MemberPathComponents(name);
    if (!parts) return Refuse(name, "name outside the directory");
    DirState* dir = Directory(*parts, parts->size() - 1);
    if (dir == nullptr) return Refuse(name, "can't make its directory");
    return File(*dir, parts->back(), name, e);
  }

 private:
  // Notes the member and returns true, so that a caller can return it directly and unpacking goes
  // on with the next member.
  bool Refuse(const std::string& name, const std::string& why) {
    result_.refused.push_back((name.empty() ? std::string("(no name)") : name) + ": " + why);
    return true;
  }

  // The directory of the first `depth` components, made level by level.
  DirState* Directory(const std::vector<std::string>& parts, std::size_t depth) {
    std::string key;
    DirState* cur = &dirs_.at("");
    for (std::size_t i = 0; i < depth; ++i) {
      // Keys are the upper-case path with a slash after each level: docs and Sub give DOCS/ and
      // then DOCS/SUB/, so other spellings of the same path find the same open directory. The root
      // has the empty key.
      key += AsciiUpper(parts[i]) + "/";
      auto found = dirs_.find(key);
      if (found != dirs_.end()) {
        cur = &found->second;
        continue;
      }
      auto known = cur->names.find(AsciiUpper(parts[i]));
      std::string real = known != cur->names.end() ? known->second : parts[i];
      if (known == cur->names.end()) {
        if (::mkdirat(cur->fd.fd, real.c_str(), 0777) != 0 && errno != EEXIST) return nullptr;
        cur->names.emplace(AsciiUpper(real), real);
      }
      int fd = ::openat(cur->fd.fd, real.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) return nullptr;  // a link or a file in the way
      bool fresh = known == cur->names.end();
      DirState next{Fd(fd), fresh ? std::map<std::string, std::string>{} : ListNames(fd)};
      // Inserting into a std::map moves no other element, so DirState pointers handed out stay
      // valid while more directories are added.
      cur = &dirs_.emplace(key, std::move(next)).first->second;
    }
    return cur;
  }

  bool File(DirState& dir, const std::string& leaf, const std::string& name, archive_entry* e) {
    auto known = dir.names.find(AsciiUpper(leaf));
    if (known == dir.names.end()) {
      // O_EXCL makes the open fail if the name has turned up since the listing, so no existing
      // file is overwritten here.
      int fd = ::openat(dir.fd.fd, leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd < 0) return Refuse(name, std::strerror(errno));
      Fd out(fd);
      // Recorded at once, so a second member of the same name, in any letter case, goes the
      // ReplaceFile way.
      dir.names.emplace(AsciiUpper(leaf), leaf);
      if (!CopyData(out.fd, -1, nullptr, name)) return false;
      // Comes after the last write, since writing sets the modification time anew.
      SetTime(out.fd, e);
      ++result_.written;
      return true;
    }
    const std::string& real = known->second;
    struct stat st {};
    // The entry itself is looked at, so a link to a regular file is refused too.
    if (::fstatat(dir.fd.fd, real.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
      return Refuse(name, "something other than a file is in the way");
    // After a no the member's data is not read here: the file counts as kept without a comparison,
    // and reading the next header skips the data.
    if (replace_ == Replace::kNo) {
      ++result_.kept;
      return true;
    }
    return ReplaceFile(dir, real, name, e);
  }

  // Writes the member under a work name while comparing it with the file
  // that is there; the work file replaces that file only when they differ
  // and the sysop agrees.
  bool ReplaceFile(DirState& dir, const std::string& real, const std::string& name, archive_entry* e) {
    Fd old(::openat(dir.fd.fd, real.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (old.fd < 0) return Refuse(name, std::strerror(errno));
    std::string work;
    Fd out;
    // O_EXCL passes over work names already in use: README.$0, then README.$1, up to README.$99.
    for (int i = 0; i < 100 && out.fd < 0; ++i) {
      work = real + ".$" + std::to_string(i);
      out.fd = ::openat(dir.fd.fd, work.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    }
    if (out.fd < 0) return Refuse(name, "no work file");
    bool same = true;
    bool ok = CopyData(out.fd, old.fd, &same, name);
    if (ok && same) {
      // CopyData compares as far as the member reaches, so a longer old file shows up only here:
      // 120 old bytes against 100 equal new ones leave a byte to read. An empty member and an
      // empty file read 0 and count as the same.
      char extra;
      same = ::read(old.fd, &extra, 1) == 0;  // the old file is no longer
    }
    bool replace = ok && !same && Decide(name);
    if (replace) {
      SetTime(out.fd, e);
      if (::renameat(dir.fd.fd, work.c_str(), dir.fd.fd, real.c_str()) == 0) {
        ++result_.written;
        return true;
      }
      Refuse(name, std::strerror(errno));
    }
    ::unlinkat(dir.fd.fd, work.c_str(), 0);
    if (!ok) return false;
    if (same)
      ++result_.unchanged;
    else if (!replace)
      ++result_.kept;
    return true;
  }

  bool Decide(const std::string& name) {
    // The first answer is stored, so ask_ is called at most once. An empty function counts as no.
    if (replace_ == Replace::kAsk) replace_ = ask_ && ask_(name) ? Replace::kYes : Replace::kNo;
    return replace_ == Replace::kYes;
  }

  // Copies the member's data to `out`; with `compareFd`, also compares it
  // with that file's bytes and clears *same at the first difference.
  bool CopyData(int out, int compareFd, bool* same, const std::string& name) {
    if (!buf_) buf_ = std::make_unique<char[]>(kBlockSize * 2);
    char* data = buf_.get();
    char* other = data + kBlockSize;
    for (;;) {
      la_ssize_t n = archive_read_data(a_, data, kBlockSize);
      if (n < 0) {
        result_.error = name + ": " + ErrorText();
        return false;
      }
      if (n == 0) return true;
      // same is looked at only with a compareFd, so a new file can pass nullptr. After the first
      // difference the old file is read no more, but copying goes on.
      if (compareFd >= 0 && *same) {
        la_ssize_t got = 0;
        // read may return less than asked, so it is repeated until n bytes are there; an old file
        // that ends early leaves got below n and counts as different.
        while (got < n) {
          ssize_t r = ::read(compareFd, other + got, static_cast<std::size_t>(n - got));
          if (r <= 0) break;
          got += r;
        }
        if (got != n || std::memcmp(data, other, static_cast<std::size_t>(n)) != 0) *same = false;
      }
      la_ssize_t done = 0;
      while (done < n) {
        ssize_t w = ::write(out, data + done, static_cast<std::size_t>(n - done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
          result_.error = name + ": " + std::strerror(w < 0 ? errno : ENOSPC);
          return false;
        }
        done += w;
      }
    }
  }

  void SetTime(int fd, archive_entry* e) {
    if (!archive_entry_mtime_is_set(e)) return;
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = archive_entry_mtime(e);
    times[1].tv_nsec = archive_entry_mtime_nsec(e);
    ::futimens(fd, times);
  }

  std::string ErrorText() const {
    const char* s = archive_error_string(a_);
    return s ? s : "damaged archive";
  }

  enum class Replace { kAsk, kYes, kNo };

  archive* a_;
  const ReplaceQuestion& ask_;
  UnpackResult& result_;
  std::map<std::string, DirState> dirs_;
  Replace replace_ = Replace::kAsk;
  std::unique_ptr<char[]> buf_;
};

struct ArchiveCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};

}  // namespace

UnpackResult UnpackArchive(const std::string& archivePath, const std::string& targetDir,
                           const ReplaceQuestion& askReplace) {
  UnpackResult result;
  std::unique_ptr<archive, ArchiveCloser> a(archive_read_new());
  archive_read_support_format_zip(a.get());
  auto errorText = [&] {
    const char* s = archive_error_string(a.get());
    return std::string(s ? s : "not an archive");
  };
  if (archive_read_open_filename(a.get(), archivePath.c_str(), kBlockSize) != ARCHIVE_OK) {
    result.error = errorText();
    return result;
  }
  archive_entry* e = nullptr;
  int r = archive_read_next_header(a.get(), &e);
  // ARCHIVE_WARN still delivers a usable entry, and ARCHIVE_EOF here means an archive without
  // members, for which the loop below does not run.
  if (r != ARCHIVE_OK && r != ARCHIVE_WARN && r != ARCHIVE_EOF) {
    result.error = errorText();
    return result;
  }
  result.readable = true;  // an empty archive is still one
  Unpacker unpacker(a.get(), askReplace, result);
  if (!unpacker.OpenTarget(targetDir)) return result;
  while (r == ARCHIVE_OK || r == ARCHIVE_WARN) {
    if (!unpacker.Entry(e)) return result;
    r = archive_read_next_header(a.get(), &e);
  }
  if (r != ARCHIVE_EOF) result.error = errorText();
  return result;
}

}  // namespace vntx::install
