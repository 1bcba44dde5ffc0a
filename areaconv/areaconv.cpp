/*
 * Moves the 200 message areas between in-memory images of the two files, one record at a time.
 * Each run loads its inputs in full before writing, so a missing or short input stops it with the
 * output file untouched. A record-level function then maps each area, and the finished image goes
 * out in one write. Areas count from 1, so record n of the boards image starts at (n - 1) *
 * BoardRecord::kSize. Refused arguments and failed loads print a message and still return 0, so
 * only the text tells them from success.
 */
#include "areaconv/areaconv.h"

#include <cctype>

#include "platform/dospath.h"
#include "platform/env.h"
#include "platform/fileio.h"

namespace vntx::areaconv {
namespace {

constexpr const char* kBanner = "AREAPUT 1.0 - Vantorix message area converter";

// Kind 2 and values above 3 have no letter and give 0.
std::uint8_t KindLetter(std::uint8_t kind) {
  switch (kind) {
    case 0: return 'L';
    case 1: return 'N';
    case 3: return 'E';
    default: return 0;
  }
}

// Loads a one-record file of the current directory; prints the failure.
template <class Rec>
bool LoadHere(const char* name, Rec& rec, std::ostream& out) {
  switch (LoadSingleRecord(MapDosPath(name), rec)) {
    case LoadResult::kOk: return true;
    case LoadResult::kMissing: out << "Can't find " << name << "\n"; return false;
    case LoadResult::kUnreadable: out << "Can't read " << name << "\n"; return false;
  }
  // Every case above returns; this covers a value outside them.
  return false;
}

enum class BoardsLoad { kOk, kMissing, kShort };

// BOARDS.BBS of the current directory, else of the system directory named
// by VNTX. The file that opens is the one read, even when it is too short.
BoardsLoad LoadBoards(std::vector<std::uint8_t>& boards) {
  auto f = File::TryOpen(MapDosPath(kBoardsFile), OpenMode::kRead);
  // With VNTX unset or empty, only the current directory is searched.
  if (!f && !GetEnv("VNTX").empty()) f = File::TryOpen(MapDosPath(SystemDirectory() + kBoardsFile), OpenMode::kRead);
  if (!f) return BoardsLoad::kMissing;
  boards.assign(kBoardsFileSize, 0);
  // One read must fill the whole table: 200 records of 70 bytes, 14000 in all. A longer file
  // passes and its extra bytes are not read.
  if (f->ReadSomeAt(0, boards.data(), boards.size()) != boards.size()) return BoardsLoad::kShort;
  return BoardsLoad::kOk;
}

void PrintUsage(std::ostream& out) {
  out << "\n"
         "This program is used to insert the message area information from BOARDS.BBS\n"
         "file to CONFIG.BBS.\n"
         "\n"
         "Usage :\n"
         "\n"
         "AREAPUT 0 to take message area names from short QWK names\n"
         "AREAPUT 1 to take message area names from normal names\n"
         "\n";
}

}  // namespace

BoardRecord BoardFromArea(const MsgAreaEntry& area, std::uint8_t optionFlag, std::uint8_t defaultMode) {
  BoardRecord b;
  std::string name = area.AreaName();
  b.SetAreaName(name);
  // The area name holds at most 16 characters, so "Some Area Name Here" arrives as "Some Area Name
  // H" and becomes "Some Area Na" here.
  b.SetQwkName(name.substr(0, 12));
  b.SetKind(area.Kind());
  b.SetMsgKind(area.MsgKind());
  b.SetOptionB(area.OptionB());
  b.SetReadAccess(area.ReadAccess());
  b.SetWriteAccess(area.WriteAccess());
  b.SetSysopAccess(area.SysopAccess());
  // Bits 4 and 16 are set for every area, so the lowest result is 0x14.
  std::uint8_t flags = 4 + 16;
  if (area.OptionA() != 0) flags |= 1;
  if (optionFlag != 0) flags |= 2;
  // Mode 1 sets bit 8 for all kinds, mode 2 for kind 0 only, and other modes leave it clear. Kind
  // 3 thus gives 0x1C under mode 1 but 0x14 under mode 2.
  if (defaultMode == 1 || (defaultMode == 2 && area.Kind() == 0)) flags |= 8;
  b.SetBoardFlags(flags);
  b.SetKindLetter(KindLetter(area.Kind()));
  return b;
}

void PutBoardIntoConfig(const BoardRecord& board, int n, NameSource names, MainConfig& cfg) {
  // Works on a copy of the existing entry, so bytes not set below survive; nothing reaches cfg
  // until SetMsgArea.
  MsgAreaEntry area = cfg.MsgArea(n);
  std::string longName = board.AreaName().substr(0, 16);
  std::string qwkName = board.QwkName();
  std::string name;
  // The argument picks the preferred name; the other one stands in when that is empty. If both are
  // empty, the area name is cleared.
  if (names == NameSource::kQwkNames)
    name = !qwkName.empty() ? qwkName : longName;
  else
    name = !longName.empty() ? longName : qwkName;
  area.SetAreaName(name.substr(0, 16));
  area.SetKind(board.Kind());
  area.SetMsgKind(board.MsgKind());
  area.SetOptionB(board.OptionB());
  area.SetReadAccess(board.ReadAccess());
  area.SetWriteAccess(board.WriteAccess());
  area.SetSysopAccess(board.SysopAccess());
  // Bit 0 can only switch option A on: an entry that already has it keeps it when the bit is
  // clear.
  if (board.BoardFlags() & 1) area.SetOptionA(1);
  cfg.SetMsgArea(n, area);
  // The address index is kept in cfg apart from the area entry, so it needs its own store.
  cfg.SetAreaAddressIndex(n, board.AddressIndex());
}

int RunAreaGet(std::ostream& out, const KeyReader& readKey) {
  out << "\nThis program will convert message area information from CONFIG.BBS"
         "\nto BOADRS.BBS. Use _ONLY_ when updating to 1.17 from older version"
         "\nthan 1.16 (for example 1.15)!\n"
         "\nPress 'A' to abort conversion or any other key to begin ";
  // The prompt has no line end, so it must be flushed before the read blocks.
  out.flush();
  int key = readKey();
  // End of input is not taken as consent. An extended key arrives as 0, passes this test and
  // starts the conversion.
  if (key < 0) {
    out << "\nNo key could be read; nothing was converted.\n";
    return 0;
  }
  if (key == 'A' || key == 'a') {
    out << "\n";
    return 0;
  }
  out << "\nConverting...\n";
  MainConfig cfg;
  ExtConfig ext;
  if (!LoadHere(kConfigFile, cfg, out)) return 0;
  if (!LoadHere(kExtConfigFile, ext, out)) return 0;

  std::vector<std::uint8_t> boards(kBoardsFileSize, 0);
  for (int n = 1; n <= kMsgAreaCount; ++n) {
    BoardRecord b = BoardFromArea(cfg.MsgArea(n), ext.AreaOptionFlags(n), ext.AreaDefaultMode());
    std::copy(b.raw.begin(), b.raw.end(), boards.begin() + (n - 1) * BoardRecord::kSize);
  }
  // A new file under a temporary name, renamed into place: a full disk
  // cannot leave the nodes a half-written BOARDS.BBS.
  ReplaceFileAtomically(MapDosPath(kBoardsFile), boards.data(), boards.size());
  out << "Done!\n";
  return 0;
}

int RunAreaPut(const std::vector<std::string>& args, std::ostream& out) {
  out << kBanner << "\n";
  if (args.size() != 1 || (args[0] != "0" && args[0] != "1")) {
    PrintUsage(out);
    return 0;
  }
  // The check above leaves only "0" and "1" here.
  NameSource names = args[0] == "0" ? NameSource::kQwkNames : NameSource::kLongNames;
  MainConfig cfg;
  if (!LoadHere(kConfigFile, cfg, out)) return 0;
  std::vector<std::uint8_t> boards;
  switch (LoadBoards(boards)) {
    case BoardsLoad::kOk: break;
    case BoardsLoad::kMissing: out << "Can't find BOARDS.BBS\n"; return 0;
    case BoardsLoad::kShort: out << "Can't read BOARDS.BBS (shorter than 14000 bytes)\n"; return 0;
  }
  for (int n = 1; n <= kMsgAreaCount; ++n) {
    BoardRecord b;
    std::copy_n(boards.begin() + (n - 1) * BoardRecord::kSize, BoardRecord::kSize, b.raw.begin());
    PutBoardIntoConfig(b, n, names, cfg);
  }
  // Written over in place: the file keeps its length and every byte outside
  // the area table and the address index.
  File f = File::Open(MapDosPath(kConfigFile), OpenMode::kReadWrite);
  f.WriteAt(0, cfg.raw.data(), cfg.raw.size());
  f.Close();
  out << "Done!\n";
  return 0;
}

}  // namespace vntx::areaconv
