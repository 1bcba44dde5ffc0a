// Writing the new order back: USERS.BBS, the back pointers in VUSERS.BBS,
// and the LASTREAD.BBS and NAMEIDX.BBS permutations.
//
// Only records whose position changed are written. Every write goes through
// a BaseWriter, so that how the writes reach the disk (and how a run that is
// cut short is finished or undone) is decided in one place.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "platform/fileio.h"
#include "records/userbase.h"
#include "sorter/ordering.h"
#include "sorter/screen.h"

namespace vntx::lineup {

enum class BaseFile { kUsers, kExtUsers, kNameIndex, kLastRead };

class BaseWriter {
 public:
  virtual ~BaseWriter() = default;
  virtual void Write(BaseFile file, std::uint64_t offset, const void* data, std::size_t len) = 0;
};

// The four files of a run; side files that could not be used are absent.
struct UserBase {
  std::string dir;
  std::optional<File> users;
  std::optional<File> extUsers;
  std::optional<File> nameIndex;
  std::optional<File> lastRead;
};

struct SaveOptions {
  // The LASTREAD.BBS permutation in place with two record buffers.
  bool slowLastRead = false;
};

// old position -> new position.
std::vector<std::int32_t> NewPositions(const Order& order);

// Saves the order: prints the step lines with their progress bars and hands
// every write to `out`. Reads go to the open files, which `out` must leave
// unchanged where the LASTREAD cycles still have to read them.
void SaveOrder(UserBase& base, std::span<const UserRecord> recs, const Order& order, const SaveOptions& opt,
               BaseWriter& out, LineupScreen& screen);

// Writes straight into the open files.
class DirectWriter : public BaseWriter {
 public:
  explicit DirectWriter(UserBase& base) : base_(base) {}
  void Write(BaseFile file, std::uint64_t offset, const void* data, std::size_t len) override;

 private:
  UserBase& base_;
};

}  // namespace vntx::lineup
