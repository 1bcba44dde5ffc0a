/*
 * Carries one run from the banner to an errorlevel: the sort keys are chosen, the user files
 * opened, the records loaded, the new order computed and the files saved. RunSteps drives these
 * stages, and a stage that cannot go on writes its message and hands back a level that ends the
 * run. UserBase carries the open files from OpenBase to SortAndSave, together with the record
 * count taken from USERS.BBS. Recovery of an interrupted run has to come before the files are
 * opened, and staging before the commit.
 */
#include "sorter/lineup.h"

#include <cstdio>
#include <new>
#include <variant>

#include "platform/doserror.h"
#include "platform/freememory.h"
#include "platform/dospath.h"
#include "sorter/config.h"
#include "sorter/inuse.h"
#include "sorter/mapping.h"
#include "sorter/ordering.h"
#include "sorter/sortspec.h"

namespace vntx::lineup {
namespace {

void Banner(LineupScreen& s) {
  std::string text = std::string(kProgramName) + " " + kVersion + " - user base sorter";
  s.Write(text, s.IsMonochrome() ? attr::kLightGrey : attr::kYellowOnBlue);
  s.EndLine();
  s.EndLine();
  s.EndLine();
}

// Accepted terms keep the order of the words, so the first one becomes the primary key. A rejected
// word is reported and skipped, and the rest still count.
SortSpec ReadSpec(const std::vector<std::string>& words, bool upperCase, LineupScreen& s) {
  SortSpec spec;
  for (const auto& w : words) {
    auto term = ParseTerm(upperCase ? ArgUpper(w) : w);
    if (term)
      spec.push_back(*term);
    else
      MessageLine(s, "Parameter \"" + w + "\" not identified!");
  }
  return spec;
}

void ListSpec(const SortSpec& spec, LineupScreen& s) {
  MessageLine(s, "Sorting by:");
  for (std::size_t i = 0; i < spec.size(); ++i) {
    TextLine(s, "  " + std::to_string(i + 1) + ") " + InfoOf(spec[i].key).title +
                    (spec[i].descending ? " (Descending)" : " (Ascending)"));
  }
}

// USERS.BBS refused or missing: the two critical ends.
int UsersOpenFailure(int err, const std::string& path, LineupScreen& s) {
  if (err == dos::kAccessDenied) {
    MessageLine(s, "Some program is currently using USERS.BBS. Please try later again.");
    return level::kUsersInUse;
  }
  s.Write(kSquare, attr::kBlinkRed);
  s.Write(" ", attr::kBlinkRed);
  s.Write("Critical error:", attr::kLightRed);
  s.EndLine();
  TextLine(s, "  Cannot open " + path + "!", attr::kLightRed);
  return level::kUsersUnopenable;
}

void CriticalError(LineupScreen& s, const std::string& detail) {
  MessageLine(s, "Critical error:");
  TextLine(s, detail, attr::kWhite);
}

// One row of the table in OpenSideFiles: where the opened file goes, the name to look for, and the
// note shown when it cannot be used.
struct SideFile {
  BaseFile* slot;
  const char* name;
  const char* note;
  std::size_t recSize;  // 0: no record count to check
};

// Opens the side files; a file with fewer records than USERS.BBS counts as
// one that cannot be opened, since saving would run off its end after
// USERS.BBS was already reordered. Returns whether all three are usable.
bool OpenSideFiles(UserBase& base, std::int64_t users, const std::vector<bool>& inUse, LineupScreen& s) {
  // The rows must keep the order of the first three paths in OpenBase, because inUse is indexed by
  // row number.
  SideFile sides[] = {
      {&base.extUsers, kExtUsersFile, "     -> User pointers in USERS.BBS & VUSERS.BBS will NOT be changed.", 0},
      {&base.nameIndex, kNameIndexFile, "     -> User index file will NOT be sorted.", NameIndexEntry::kSize},
      {&base.lastRead, kLastReadFile, "     -> Last read pointers in message areas will NOT be sorted.",
       LastReadRecord::kSize},
  };
  bool allOpen = true;
  for (std::size_t i = 0; i < std::size(sides); ++i) {
    auto& side = sides[i];
    std::string name = MatchNameInDir(base.dir, side.name);
    std::string path = JoinPath(base.dir, name);
    auto f = inUse[i] ? std::nullopt : File::TryOpen(path, OpenMode::kReadWrite);
    bool usable = f.has_value();
    // The division counts whole records: for 100 users, a file of 99 records and a piece of
    // another gives 99 and is turned down. Surplus records are accepted.
    if (usable && side.recSize != 0 && static_cast<std::int64_t>(f->Size() / side.recSize) < users) {
      usable = false;
      f.reset();
    }
    // An unusable file leaves its slot empty, and StageOrder skips the step of a file whose slot
    // is empty.
    if (usable) {
      side.slot->name = name;
      side.slot->file = std::move(f);
      continue;
    }
    allOpen = false;
    MessageLine(s, std::string("Note: Cannot open ") + side.name + ".");
    TextLine(s, side.note);
  }
  return allOpen;
}

// The 60-second wait after a side file failed; true to go on sorting.
bool CountdownContinues(LineupScreen& s) {
  MessageLine(s, "There were some difficulties in opening user files. Please press <Escape> key");
  s.Write("  in 60 seconds to quit or any other key to continue with sorting.  Seconds:", attr::kWhite);
  // Plain output has no key to wait for, so sorting goes on at once.
  if (!s.IsTerminal()) {
    s.EndLine();
    return true;
  }
  int count = 60;
  s.WriteAtColumn(78, "60", attr::kWhite);
  std::optional<int> key;
  // At most sixty waits, each followed by a new number on the screen; a key ends the loop early.
  while (count > 0) {
    key = s.WaitKey(1000);
    if (key) break;
    --count;
    char num[12];
    // Padded to two columns so that 9 fully overwrites the 10 before it.
    std::snprintf(num, sizeof num, "%2d", count);
    s.WriteAtColumn(78, num, attr::kWhite);
  }
  s.EndLine();
  // Running out of time leaves key empty and counts as going on, like any key but Escape.
  return !(key && *key == kEscape);
}

// The main records in memory: a record is exactly its bytes, so the file's
// bytes are the records.
struct LoadedUsers {
  FileBytes bytes;
  // Points into bytes, so it must not be used after this object is gone.
  std::span<const UserRecord> recs;
};

std::unique_ptr<LoadedUsers> LoadUsers(File& users, std::int64_t count, LineupScreen& s) {
  // The cast below needs records without padding or alignment demands, since they are read
  // straight from the file's bytes.
  static_assert(sizeof(UserRecord) == UserRecord::kSize && alignof(UserRecord) == 1);
  ProgressBar bar(s, count);
  // FileBytes can be neither copied nor moved, so it is constructed directly inside the heap
  // object. recs is filled in afterwards because it needs the address of the loaded bytes.
  auto loaded = std::unique_ptr<LoadedUsers>(
      new LoadedUsers{FileBytes(users, static_cast<std::uint64_t>(count) * UserRecord::kSize), {}});
  loaded->recs = {reinterpret_cast<const UserRecord*>(loaded->bytes.data()), static_cast<std::size_t>(count)};
  bar.Update(count);
  return loaded;
}

}  // namespace

void ShowUsage(LineupScreen& s) {
  MessageLine(s, "Usage: LINEUP [<option><method> ...]");
  s.EndLine();
  static const char* const kLeft[] = {
      "Methods:", "  + = ascending sort (default)", "  - = descending sort", "", "Options:",
      "  FIRST    ... First name", "  LAST     ... Last name", "  CITY     ... City",
      "  SEC      ... Security Level", "  AGE      ... Age", "  HIGHMSG  ... Highest message read ",
      "  MSGS     ... Messages posted", "  CALLS    ... Times called", "  DL-KB    ... Downloads / kB",
      "  DL-TIMES ... Downloads / times", "  UL-KB    ... Uploads / kB", "  UL-TIMES ... Uploads / times",
  };
  static const char* const kRight[] = {
      " Sysops are moved to the beginning of the ",
      " user base. Sort options can be saved to  ",
      " the configuration file LINEUP.CFG.",
      "",
      " Example 1:",
      "      LINEUP SEC- LAST+ FIRST+",
      "      Sort users by security level (from  ",
      "      highest to lowest). If same then    ",
      "      by last and first name (A -> Z).    ",
      "",
      " Example 2:",
      "      LINEUP CALLS- MSGS- LAST FIRST",
      "      Sort users by times called (most    ",
      "      called first and so on). If same    ",
      "      then by posted messages. If still   ",
      "      same then sort those users by name  ",
      "      in ascending order.",
  };
  // The same index serves both tables, so kLeft and kRight need equal numbers of rows.
  for (std::size_t i = 0; i < std::size(kLeft); ++i) {
    // Rows 0 and 4 are the headings "Methods:" and "Options:"; moving them in kLeft means changing
    // these numbers.
    bool message = i == 0 || i == 4;
    std::string left = kLeft[i];
    std::size_t width = 36;
    if (message) {
      s.Write(kSquare, attr::kLightGrey);
      s.Write(" ", attr::kLightGrey);
      s.Write(left, attr::kWhite);
      // The square and the blank already take two of the 36 columns: "Options:" has 8 characters
      // and gets 34 - 8 = 26 blanks.
      width -= 2;
    } else {
      s.Write(left, attr::kLightGrey);
    }
    // The test also keeps the unsigned subtraction from wrapping when the text is wider than its
    // column.
    if (left.size() < width) s.Write(std::string(width - left.size(), ' '), attr::kLightGrey);
    s.Write(kVertical, attr::kLightGrey);
    s.Write(kRight[i], attr::kLightGrey);
    s.EndLine();
  }
}

namespace {

// The keys from the command line, or from SORTBY when it has none; or the
// errorlevel when there is nothing to sort by.
std::variant<SortSpec, int> ChooseSpec(const RunSettings& run, const LineupConfig& cfg, LineupScreen& s) {
  // A help argument anywhere wins before a single word is parsed, so no complaints about other
  // words appear.
  for (const auto& a : run.args) {
    if (IsHelpArgument(a)) {
      ShowUsage(s);
      return level::kUsage;
    }
  }
  // Arguments replace SORTBY as a whole; the two lists are not merged.
  SortSpec spec = run.args.empty() ? ReadSpec(cfg.sortBy, false, s) : ReadSpec(run.args, true, s);
  if (!spec.empty()) return spec;
  if (run.args.empty()) {
    ShowUsage(s);
    return level::kUsage;
  }
  // Reached when there were arguments but none was accepted, which has its own errorlevel apart
  // from the usage case.
  MessageLine(s, "Sorting by: Nothing!");
  return level::kNoKey;
}

// Opens USERS.BBS and the side files; 0 to go on, else the errorlevel.
int OpenBase(UserBase& base, const LineupConfig& cfg, std::int64_t& count, LineupScreen& s) {
  // A run cut short earlier is finished or undone before anything is read.
  // (A directory that is not there has nothing to finish; the open below
  // reports it.)
  if (DirectoryExists(base.dir)) {
    RecoveryResult recovered = RecoverUserBase(base.dir);
    if (recovered != RecoveryResult::kClean) MessageLine(s, RecoveryNote(recovered));
  }
  // Side files first, as OpenSideFiles takes them, then USERS.BBS.
  std::vector<std::string> paths;
  for (const char* name : {kExtUsersFile, kNameIndexFile, kLastReadFile, kUsersFile})
    paths.push_back(JoinPath(base.dir, MatchNameInDir(base.dir, name)));
  const std::vector<bool> inUse = OpenElsewhere(paths);

  base.users.name = MatchNameInDir(base.dir, kUsersFile);
  // Tested ahead of the open so that such a file gets its own message instead of an open error.
  if (IsNonRegularFile(paths[3])) {
    CriticalError(s, "  " + NotRegularFileText(base.users.name) + "! Nothing was changed.");
    return level::kUsersUnopenable;
  }
  // Preset for the case where the open is skipped: a file held by another process then ends in
  // UsersOpenFailure as in use.
  int err = dos::kAccessDenied;
  if (!inUse[3]) base.users.file = File::TryOpen(paths[3], OpenMode::kReadWrite, &err);
  if (!base.users) return UsersOpenFailure(err, base.dir + kUsersFile, s);
  // A partial last record is not counted; CopyTail carries its bytes over unchanged when the file
  // is staged.
  count = static_cast<std::int64_t>(base.users.file->Size() / UserRecord::kSize);
  // The limit also keeps positions within the 16 bits that ShellSortByRank packs beside each rank.
  if (count > kMaxUsers) {
    CriticalError(s, "  Too many users (" + std::to_string(count) + ") to sort, at most " +
                         std::to_string(kMaxUsers) + "! Nothing was changed.");
    return level::kNoMemory;
  }
  // With stopIfError set the run ends here without the countdown.
  if (!OpenSideFiles(base, count, inUse, s) && (cfg.stopIfError || !CountdownContinues(s)))
    return level::kSideFileStop;
  // Comes after the side files, so an empty base with an unusable side file can end with
  // kSideFileStop instead.
  if (count == 0) {
    MessageLine(s, base.users.name + " holds no users; there is nothing to sort.");
    return level::kNoUsers;
  }
  return 0;
}

int SortAndSave(UserBase& base, std::int64_t count, const SortSpec& spec, const LineupConfig& cfg,
                LineupScreen& s) {
  MessageLine(s, "Loading the whole user base (" + std::to_string(count) + " users) to memory.");
  // A negative answer becomes 0 before the cast, which would otherwise turn it into a huge amount.
  const auto freeMem = static_cast<std::uint64_t>(std::max<std::int64_t>(LargestFreeBlock(), 0));
  // Dividing the free memory avoids a product that might overflow; room for exactly count records
  // is enough.
  if (freeMem / UserRecord::kSize < static_cast<std::uint64_t>(count)) {
    CriticalError(s, "  Not enough memory (" + std::to_string(freeMem / 1024) + "KB) to sort users!");
    return level::kNoMemory;
  }
  auto loaded = LoadUsers(*base.users.file, count, s);

  MessageLine(s, "Sorting user base in memory.");
  Order order = ComputeOrder(loaded->recs, spec, cfg.sysops);

  UserBaseTxn txn(base.dir);
  SaveOptions opt;
  // The LASTREAD step runs after the record copies were given back, so the
  // whole budget is there for it.
  opt.slowLastRead = freeMem / LastReadRecord::kSize <= static_cast<std::uint64_t>(count);
  // The loaded records must outlive this call, since Gatherer queues pointers into them instead of
  // copies.
  StageOrder(base, loaded->recs, order, opt, txn, s);
  // An exception in any step above skips the commit.
  txn.Commit();
  return level::kSaved;
}

int RunSteps(const RunSettings& run, LineupScreen& s) {
  Banner(s);
  LineupConfig cfg = run.configText ? ParseConfig(*run.configText) : LineupConfig{};
  auto spec = ChooseSpec(run, cfg, s);
  // An int means that ChooseSpec has already written its message.
  if (auto* lvl = std::get_if<int>(&spec)) return *lvl;
  ListSpec(std::get<SortSpec>(spec), s);
  UserBase base;
  base.dir = run.systemDir;
  std::int64_t count = 0;
  if (int lvl = OpenBase(base, cfg, count, s); lvl != 0) return lvl;
  return SortAndSave(base, count, std::get<SortSpec>(spec), cfg, s);
}

}  // namespace

// End is reached only on a normal return; when a step throws, RunLineupReportingErrors calls it
// from its handlers after printing the error text.
int RunLineup(const RunSettings& run, LineupScreen& s) {
  s.Begin();
  int lvl = RunSteps(run, s);
  s.End();
  return lvl;
}

int RunLineupReportingErrors(const RunSettings& run, LineupScreen& screen) {
  try {
    return RunLineup(run, screen);
  } catch (const DosError& e) {
    screen.FreshLine();
    TextLine(screen, DosErrorText(e.code()));
    screen.End();
    throw;
  } catch (const std::bad_alloc&) {
    screen.FreshLine();
    TextLine(screen, "Heap overflow");
    screen.End();
    // Lack of memory leaves as a DosError, so the caller sees the same type as for the other
    // runtime errors handled here.
    throw DosError(dos::kNotEnoughMemory, "LINEUP", "heap overflow");
  }
}

}  // namespace vntx::lineup
