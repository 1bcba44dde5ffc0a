// DOS paths on a Linux host.
//
// Data files and command lines hold paths the nodes wrote: drive letters,
// backslashes, any letter case. Nodes may run under a DOS emulator on this
// same host, so a drive letter stands for a host directory:
//
//   VNTX_DRIVE_C=/srv/bbs     C:\FILES\NEW  ->  /srv/bbs/FILES/NEW
//
// One environment variable per drive letter (VNTX_DRIVE_A .. VNTX_DRIVE_Z).
// A path naming a drive without such a variable is DOS error 15 with a
// message that names the variable. Both "\" and "/" separate components;
// each component that does not exist as written is matched without regard
// to letter case against the names in its directory, so "users.bbs" finds
// USERS.BBS. A path that starts with "/" is a host path and used as it is.
#pragma once

#include <string>
#include <string_view>

namespace vntx {

// True for a path that starts with "/" (a host path).
bool IsHostPath(std::string_view path);

// The host directory drive `letter` stands for, from VNTX_DRIVE_<letter>;
// throws DosError(15) naming the variable when it is not set.
std::string DriveRoot(char letter);

// The drive whose mapped root holds the current directory, or 0.
char CurrentDrive();

// Maps a DOS or host path to a host path, matching each missing component
// case-insensitively. A component that matches nothing is kept as written,
// so a new file gets the name the caller gave it.
std::string MapDosPath(std::string_view path);

// Where a path field was read from: the data file, the record ("area 3",
// "record 1") and the field ("AreaPath").
struct RecordPlace {
  std::string file;
  std::string record;
  std::string field;
};

// Every path read from a data file passes here before it is used. A NUL
// or another control character (a damaged record, or a length byte that
// pulls the field's padding in) would be cut or misread by the system and
// so reach a different file; such a path throws DosError 3 whose file() is
// the data file and whose detail() names the record and the field. The
// text comes back unchanged otherwise.
std::string PathFromRecord(std::string_view text, const RecordPlace& where);

// "FLSEARCH.BBS, area 3, AreaPath: ..." for a DosError from PathFromRecord
// (and the usual "what: file [detail]" for any other).
std::string PathErrorText(const std::exception& e);

// Directory normalisation: append a separator when the text does not end
// in one, expand against the current directory, take the directory part.
// The result is an absolute host path that ends with "/". An empty text is
// the root of the current drive, as DOS has it.
std::string NormaliseDir(std::string_view dir);

// dir + name, with a "/" between them when dir does not end in one.
std::string JoinPath(std::string_view dir, std::string_view name);

// Last component of a DOS or host path (after the last "\", "/" or ":").
std::string BaseName(std::string_view path);

// Case-insensitive lookup of `name` in host directory `dir`: the existing
// entry's real name, or `name` itself when nothing matches.
std::string MatchNameInDir(const std::string& dir, std::string_view name);

}  // namespace vntx
