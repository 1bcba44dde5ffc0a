// Pieces the QuickBBS and Remote Access paths share: where their user
// files are, the parts of a user record they copy alike, the name index
// of the new users, and small writers into fresh records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "migrate/plan.h"
#include "migrate/source.h"
#include "records/areas.h"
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

// Notes a text that had to be cut to fit its new field.
void NoteCut(Plan& plan, std::string_view where, std::string_view text, std::size_t limit);

}  // namespace vntx::migrate
