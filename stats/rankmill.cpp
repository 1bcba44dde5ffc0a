/*
 * Turns one command line into a plain and a colour bulletin. RunRankmill shows the usage screen or
 * hands over to Run, which loads the colours and the configuration, opens both user files and then
 * adds one page per valid parameter to a single Bulletins object, in the order given.
 * ReplaceBulletins writes the two finished texts after the last parameter. A helper that cannot
 * use a needed input throws BadInput, which RunRankmill turns into a console line and an exit
 * code; other exceptions pass through to its caller.
 */
#include "stats/rankmill.h"

#include <optional>

#include "platform/cp437.h"
#include "platform/doserror.h"
#include "platform/dospath.h"
#include "platform/fileio.h"
#include "records/areas.h"
#include "records/config.h"
#include "records/userbase.h"
#include "stats/bulletin.h"
#include "stats/colours.h"
#include "stats/params.h"
#include "stats/ranking.h"

namespace vntx::rankmill {
namespace {

// "■ " in CP437.
const std::string kMark = "\xFE ";

// A needed input that is missing or unusable: its message, then exit 2.
struct BadInput {
  std::string message;
};
constexpr int kExitBadInput = 2;

std::string FileIn(const std::string& dir, const char* name) { return MapDosPath(JoinPath(dir, name)); }

// `path` is what gets read, `name` serves the message alone. kUnreadable leaves the switch and is
// reported as too short by the throw below it.
template <class Rec>
Rec LoadOrFail(const std::string& path, const char* name) {
  Rec rec;
  switch (LoadSingleRecord(path, rec)) {
    case LoadResult::kOk: return rec;
    case LoadResult::kMissing: throw BadInput{kMark + name + " not found"};
    case LoadResult::kUnreadable: break;
  }
  throw BadInput{kMark + name + " is too short"};
}

File OpenOrFail(const std::string& path, const char* name) {
  auto f = File::TryOpen(path, OpenMode::kRead);
  if (!f) throw BadInput{kMark + name + " not found"};
  return std::move(*f);
}

// The colour file is optional: without it the defaults of Colours apply and no line is shown.
// Colours listed in builtIn are named in one line, 3 and 15 as "3 15", and the run goes on.
Colours ReadColours(const std::string& currentDir, const ConsoleLine& say) {
  std::string path = FileIn(currentDir, kColourFile);
  if (!FileExists(path)) return Colours{};
  say(kMark + "Reading Colors...");
  ColourLoad load = ParseColourFile(ReadWholeFile(path));
  if (!load.builtIn.empty()) {
    std::string which;
    for (int k : load.builtIn) which += (which.empty() ? "" : " ") + std::to_string(k);
    say(kMark + kColourFile + " is short or out of range: built-in value for colour " + which);
  }
  return load.colours;
}

// Writes both files under work names, then renames them into place.
void ReplaceBulletins(const std::string& dir, const std::string& base, const std::string& asc,
                      const std::string& ans) {
  const std::string targets[2] = {JoinPath(dir, MatchNameInDir(dir, base + ".ASC")),
                                  JoinPath(dir, MatchNameInDir(dir, base + ".ANS"))};
  const std::string* bodies[2] = {&asc, &ans};
  // A directory in the way would let the first rename through and stop the
  // second: refuse before either.
  for (const auto& t : targets)
    if (DirectoryExists(t)) throw DosError(dos::kAccessDenied, t);
  // A name stands here as long as its work file may exist. It is set before Create, so a failed
  // create, write or sync is cleaned up too, and cleared after the rename, when nothing is left
  // under it.
  std::string work[2];
  try {
    for (int i = 0; i < 2; ++i) {
      work[i] = targets[i] + ".$$$";
      File f = File::Create(work[i]);
      f.WriteAt(0, bodies[i]->data(), bodies[i]->size());
      f.Sync();
    }
    // Starts after both bodies are written and synced, so a full disk shows up while the old
    // bulletins still stand.
    for (int i = 0; i < 2; ++i) {
      RenameFile(work[i], targets[i]);
      work[i].clear();
    }
  } catch (...) {
    for (const auto& w : work)
      if (!w.empty()) DeleteFile(w);
    throw;
  }
  // Both targets lie in the same directory, so one sync covers the two renames.
  SyncDirectoryOf(targets[0]);
}

struct Inputs {
  MainConfig config;
  ExtConfig ext;
  std::vector<std::uint8_t> boards;
  std::string sysopUpper;
  std::string targetDir;
};

// The extended configuration has to be loaded before the boards file because it decides which
// directory that file is read from.
Inputs ReadInputs(const Invocation& inv, const OutputName& out) {
  Inputs in;
  in.config = LoadOrFail<MainConfig>(FileIn(inv.currentDir, kConfigFile), kConfigFile);
  in.ext = LoadOrFail<ExtConfig>(FileIn(inv.currentDir, kExtConfigFile), kExtConfigFile);
  std::string boardsDir = in.ext.BoardsInCurrentDir() != 0 ? inv.currentDir : inv.systemDir;
  File boards = OpenOrFail(FileIn(boardsDir, kBoardsFile), kBoardsFile);
  in.boards.resize(kBoardsFileSize);
  if (boards.ReadSomeAt(0, in.boards.data(), kBoardsFileSize) != kBoardsFileSize)
    throw BadInput{kMark + kBoardsFile + " is too short"};
  in.sysopUpper = UpperAscii(in.config.SysopName());
  // A directory given with the output name wins over the configured text path. If the chosen one
  // does not exist, the run ends with a DosError, not with exit code 2.
  in.targetDir = NormaliseDir(out.dir.empty() ? in.config.TextPath() : out.dir);
  if (!DirectoryExists(in.targetDir)) throw DosError(dos::kPathNotFound, in.targetDir);
  return in;
}

MsgInfo ReadMsgInfo(const ExtConfig& ext, const ConsoleLine& say) {
  say(kMark + "Reading message base information...");
  std::string dir = NormaliseDir(ext.MsgBasePath());
  return LoadOrFail<MsgInfo>(FileIn(dir, kMsgInfoFile), kMsgInfoFile);
}

int Run(const Invocation& inv, const ConsoleLine& say) {
  const OutputName out = SplitOutputName(inv.args[0]);
  const Colours colours = ReadColours(inv.currentDir, say);
  const Inputs in = ReadInputs(inv, out);
  File extUsers = OpenOrFail(FileIn(inv.systemDir, kExtUsersFile), kExtUsersFile);
  File users = OpenOrFail(FileIn(inv.systemDir, kUsersFile), kUsersFile);
  const std::uint16_t high = in.config.HighSecurityLevel();

  Bulletins b(colours, in.config.BbsName(), FormatBulletinDate(inv.now));
  std::optional<MsgInfo> msgInfo;
  for (std::size_t i = 1; i < inv.args.size(); ++i) {
    ListParam p = ParseListParam(inv.args[i]);
    switch (p.letter) {
      // A parameter that does not parse costs one console line and nothing else; the files are
      // written even if none is valid.
      case 0:
        say(kMark + "Invalid Commandline Parameter : " + Utf8ToCp437(inv.args[i]));
        continue;
      case 'I':
        say(kMark + "Generating File & Message Base Statistics...");
        b.AddStatistics(GatherFigures(users, extUsers, high, in.sysopUpper, inv.now), in.ext.AgeLineOff() == 0);
        continue;
      case 'B':
        // Loaded at the first B and kept for later ones, so a run without B does not need the
        // message base file.
        if (!msgInfo) msgInfo = ReadMsgInfo(in.ext, say);
        say(kMark + "Generating Output Files...");
        b.AddList(ListKindFor('B'), RankAreas(in.boards, *msgInfo, p.n));
        continue;
      case 'T':
        say(kMark + "Reading and Sorting users... ");
        b.AddList(ListKindFor('T'), RankTime(extUsers, p.n, in.sysopUpper));
        break;
      default:
        say(kMark + "Reading and Sorting users... ");
        b.AddList(ListKindFor(p.letter), RankUsers(users, p.letter, p.n, high));
        break;
    }
    say(kMark + "Generating Output Files...");
  }
  ReplaceBulletins(in.targetDir, out.base, b.Asc(), b.Ans());
  say(kMark + "Completed...");
  return 0;
}

}  // namespace

void ShowUsage(const ConsoleLine& say) {
  static const char* const kLines[] = {
      "Usage   : RKML #Output_FileName #List_Type",
      "List type is : Un = Upload Times",
      "               Dn = Download Times",
      "               Sn = Download KiloBytes",
      "               Rn = Upload KiloBytes",
      "               Cn = Calls",
      "               Mn = Messages Posted",
      "               Tn = Total minutes online",
      "               Bn = Most active message boards",
      "               i  = System Statistics",
      "                n = Number of users to Include in list",
      "If you want to configure colors run RKML -C",
      "Example : RKML TOP20 u20 d20 i",
  };
  for (const char* l : kLines) say(l);
}

// An output name without a parameter brings up the usage screen, so two arguments are the least
// that start a run.
int RunRankmill(const Invocation& inv, const ConsoleLine& say) {
  if (inv.args.size() < 2) {
    ShowUsage(say);
    return 0;
  }
  try {
    return Run(inv, say);
  } catch (const BadInput& e) {
    say(e.message);
    return kExitBadInput;
  }
}

}  // namespace vntx::rankmill
