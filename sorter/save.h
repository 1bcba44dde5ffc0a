// Writing the new order back: USERS.BBS, the back pointers in VUSERS.BBS,
// and the LASTREAD.BBS and NAMEIDX.BBS permutations.
//
// The four files must never be seen out of step, not even after a kill or
// a power failure half-way. So each changed file is written complete under
// a work name, the changed back pointers of VUSERS.BBS are patched in place,
// and the user base transaction makes all of it happen at once; a file in
// which nothing changes is not rewritten at all.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/fileio.h"
#include "records/userbase.h"
#include "records/userbase_txn.h"
#include "sorter/ordering.h"
#include "sorter/screen.h"

namespace vntx::lineup {

// One user file of a run: its name as found in the directory and the open
// file; absent when the run goes on without it.
struct BaseFile {
  std::string name;
  std::optional<File> file;
  explicit operator bool() const { return file.has_value(); }
};

struct UserBase {
  std::string dir;  // host path ending in "/"
  BaseFile users, extUsers, nameIndex, lastRead;
};

struct SaveOptions {
  // LASTREAD.BBS one record at a time instead of all moved records in
  // memory at once.
  bool slowLastRead = false;
};

// Stages the new contents of every file in which something moves, printing
// the step lines with their progress bars. Nothing is visible in the
// directory until txn.Commit().
void StageOrder(UserBase& base, std::span<const UserRecord> recs, const Order& order, const SaveOptions& opt,
                UserBaseTxn& txn, LineupScreen& screen);

}  // namespace vntx::lineup
