// Pieces the QuickBBS and Remote Access paths share: where their user
// files are, the parts of a user record they copy alike, the name index
// of the new users, and small writers into fresh records.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "migrate/plan.h"
#include "migrate/source.h"
#include "records/areas.h"
#include "records/config.h"
#include "records/userbase.h"

namespace vntx::migrate {

// The directories of one import run, as host paths without a trailing "/".
struct ImportDirs {
  std::string input;
  std::string inputAsEntered;  // as the sysop typed it (VCONFIG.BBS keeps it)
  std::string users;           // where the user files are read
  std::string usersName;       // USERS.BBS, or USERS.OLD when converting from it
};

// Where the user files are: the input directory when `usersName` is there,
// else the message base directory the source configuration names (a DOS
// path, mapped to the host), when that is another directory.
std::string LocateUserFiles(const std::string& inputDir, const std::string& usersName,
                            std::string_view msgBasePath);

// "dir/name".
std::string PathIn(const std::string& dir, std::string_view name);

// "'dir/name'", as the progress lines name a file.
std::string Quoted(const std::string& dir, std::string_view name);

// "Reading ... 'dir/a', 'dir/b' ...", the line a step names its sources in.
std::string ReadingLine(const std::string& dir, std::initializer_list<std::string_view> names);

// A source file of a fixed size, `dir`/`name`, read whole.
SourceBytes ReadFixed(const std::string& dir, std::string_view name, std::size_t size);

// Appends the converted CONFIG.BBS and VCONFIG.BBS to the plan.
void AddConfigFiles(Plan& plan, const MainConfig& cfg, const ExtConfig& ext);

// Writes text into str[n] at offset o of a record, zeros after it.
template <class Rec>
void SetText(Rec& r, std::size_t o, std::size_t n, std::string_view text) {
  PutFreshStr(&r.raw[o], n, text);
}

// Security level and flag sets from a source word and the four bytes after
// it (or at `flagsAt`).
AccessGroup AccessFrom(SourceView s, std::size_t levelAt, std::size_t flagsAt, bool capped);

// The fields of a 158-byte source user record that both packages keep as
// this BBS does: name to last date, flag sets, the words at 124 to 148.
UserRecord CopyCommonUserFields(SourceView src);

// A fresh extended record with the colours of a new user.
UserExtRecord FreshExtRecord(const UserRecord& user, int i);

// Appends the users' records and their name index entries to the plan's
// USERS.BBS, VUSERS.BBS and NAMEIDX.BBS buffers.
struct UserFilesOut {
  ByteBuffer* users;
  ByteBuffer* exts;
  ByteBuffer* index;
  void Add(const UserRecord& u, const UserExtRecord& x) {
    Append(*users, u);
    Append(*exts, x);
    Append(*index, PackedIndexEntry(u.Name(), x.Alias()));
  }
};
UserFilesOut AddUserFiles(Plan& plan, std::size_t count);

// Refuses a source with more users than 16-bit pointers can link.
void CheckUserCount(std::uint64_t count, const std::string& source);

// Reads the source's USERS.BBS (or USERS.OLD) of 158-byte records and
// refuses it when it holds too many users; `count` gets their number.
SourceBytes ReadUserFile(const ImportDirs& dirs, std::uint64_t& count);

// Where the fields both packages keep alike lie in a message area record.
struct MsgAreaLayout {
  std::size_t recordSize;
  std::size_t name, msgKind, read, write, sysop, origin, address;
  bool capped;  // security levels above ours are cut down to it
};

// What the packages keep differently, worked out from one area record.
struct MsgAreaOptions {
  std::uint8_t kind, optionA, optionB, boardFlags;
};

// The step that reads the message area file `dir`/`source` (200 records)
// and writes CONFIG.BBS's area table, BOARDS.BBS and ECHOORIG.CTL.
void ConvertMsgAreas(const std::string& dir, const char* source, const MsgAreaLayout& at, MainConfig& cfg,
                     Plan& plan, Progress& progress,
                     const std::function<MsgAreaOptions(SourceView area, int i)>& options);

// Where the fields both packages keep alike lie in a file area record.
struct FileAreaLayout {
  std::size_t recordSize;
  std::size_t name, path, security, flags;
  bool capped;  // security levels above ours are cut down to it
};

// The step that reads the file area file `dir`/`source` (200 records) and
// writes FLSEARCH.BBS, one record a named area; `rest` fills in what the
// packages keep differently.
void ConvertFileAreas(const std::string& dir, const char* source, const FileAreaLayout& at, Plan& plan,
                      Progress& progress, const std::function<void(SourceView area, FileAreaRecord& out)>& rest);

// The four tables of CONFIG.BBS and VCONFIG.BBS that hold one word a
// security level: `word(t, 0)` is table t's first word, `word(t, k)` its
// k-th level (1 to 10); VCONFIG.BBS takes `extLevels` of the levels.
void CopyLevelTables(MainConfig& cfg, ExtConfig& ext, int extLevels,
                     const std::function<std::uint16_t(int t, int k)>& word);

// Notes a text that had to be cut to fit its new field.
void NoteCut(Plan& plan, std::string_view where, std::string_view text, std::size_t limit);

}  // namespace vntx::migrate
