// INITFILEAREAS: directories, FILES.BBS and DIR.BBS of every file area.
#include <cctype>
#include <set>

#include "platform/cp437.h"
#include "platform/doserror.h"
#include "platform/dospath.h"
#include "platform/fileio.h"
#include "platform/makedirs.h"
#include "records/areas.h"
#include "records/filelist.h"
#include "records/textlines.h"
#include "utils/hostfiles.h"
#include "utils/recordlist.h"
#include "utils/vntxutil.h"

namespace vntx::util {
namespace {

constexpr const char* kNewFileText = "New file. Not yet commented.";

bool IsSep(char c) { return c == '\\' || c == '/'; }

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string StripTrailingSeparators(std::string p) {
  while (!p.empty() && IsSep(p.back())) p.pop_back();
  return p;
}

// Opens FILES.BBS, creating it empty when it does not exist.
bool EnsureFileList(const std::string& hostPath) {
  if (FileExists(hostPath)) return true;
  try {
    File::Create(hostPath).Close();
    return true;
  } catch (const DosError&) {
    return false;
  }
}

// The names FILES.BBS lists, upper-cased. DOS names never pass 12
// characters; host names are kept whole so that a long name, once added,
// is found again on the next run.
std::set<std::string> ListedNames(const std::string& hostPath) {
  std::set<std::string> names;
  std::vector<std::uint8_t> data;
  try {
    data = ReadWholeFile(hostPath);
  } catch (const DosError&) {
    return names;
  }
  std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  for (const std::string& n : FileListNames(text)) names.insert(Upper(n));
  return names;
}

bool IsListFile(const std::string& name) {
  std::string u = Upper(name);
  return u == "FILES.BBS" || u == "FILES.BAK" || u == "DIR.BBS" || u == "DIR.BAK";
}

// Opens FILES.BBS for appending the DOS way: a Ctrl-Z that ends the text
// goes, and a last line without a line end gets one, so new entries stand
// on lines of their own.
std::optional<File> OpenForAppend(const std::string& hostPath, std::uint64_t& end) {
  auto f = File::TryOpen(hostPath, OpenMode::kReadWrite);
  if (!f) return std::nullopt;
  end = f->Size();
  std::uint8_t last = 0;
  while (end > 0 && f->ReadSomeAt(end - 1, &last, 1) == 1 && last == static_cast<std::uint8_t>(kDosEndOfFile)) {
    f->Truncate(end - 1);
    --end;
  }
  if (end > 0 && last != '\n') {
    f->WriteAt(end, kDosLineEnd.data(), kDosLineEnd.size());
    end += kDosLineEnd.size();
  }
  return f;
}

// Adds every unlisted file of the area to its FILES.BBS; false when the
// list cannot be appended to, which ends the command.
bool AddMissingFiles(const std::string& areaDos, const std::string& areaHost, UtilScreen& screen) {
  std::string listDos = DosJoin(areaDos, kFileListFile);
  std::string listHost = MapDosPath(listDos);
  if (!EnsureFileList(listHost)) screen.Line("Can't make: " + listDos);
  std::set<std::string> listed = ListedNames(listHost);
  std::uint64_t end = 0;
  auto list = OpenForAppend(listHost, end);
  if (!list) {
    screen.Line("Error! Can't append FILES.BBS.");
    return false;
  }
  auto files = ListFiles(areaHost, false);
  if (!files) {
    screen.Line("Can't read directory: " + areaDos);
    return true;
  }
  for (const std::string& name : *files) {
    // Host names are UTF-8; the screen holds CP437.
    std::string shown = "Prosessing file: \"" + Utf8ToCp437(name) + "\"";
    if (name.size() < 13) shown.append(13 - name.size(), ' ');
    screen.AtRow(9, shown + "--> ");
    if (!IsListFile(name) && !listed.count(Upper(name))) {
      std::string entry = FileListEntry(name, kNewFileText);
      list->WriteAt(end, entry.data(), entry.size());
      end += entry.size();
      listed.insert(Upper(name));
      screen.Text("Adding file.");
    } else {
      screen.Text("File already in FILES.BBS.");
    }
    screen.EndLine();
  }
  list->Close();
  return true;
}

// Makes the area directory with every missing level; failures of single
// levels pass silently (the level may exist). A path of fewer than three
// characters is refused with a message.
void MakeAreaDirectory(const std::string& dosPath, UtilScreen& screen) {
  if (dosPath.size() < 3) {
    screen.Line("Unable to make directory: " + dosPath);
    return;
  }
  MakeDirectoryLevels(dosPath);
}

}  // namespace

void InitFileAreas(const InitOptions& opts, UtilScreen& screen) {
  auto areas = ReadRecordList<FileAreaRecord>(kFileAreasFile, screen);
  if (!areas) {
    screen.Line("Can't find FLSEARCH.BBS, exiting...");
    return;
  }
  auto yesNo = [](bool b) { return b ? "TRUE" : "FALSE"; };
  screen.Line("Making File Directories            ... TRUE");
  screen.Line(std::string("Making FILES.BBSs                  ... ") + yesNo(opts.makeLists));
  screen.Line(std::string("Making DIR.BBSs                    ... ") + yesNo(opts.makeDirNames));
  screen.Line(std::string("Adding missing files to FILES.BBSs ... ") + yesNo(opts.addFiles));

  for (const FileAreaRecord& area : *areas) {
    std::string p = StripTrailingSeparators(area.AreaPath());
    screen.AtRow(8, "Making and prosessing directory: " + p);
    if (p.empty()) {
      // A record without a path is no area; its lists would land in the
      // root directory.
      screen.Line("Unable to make directory: " + p);
      continue;
    }
    std::string host;
    try {
      host = MapDosPath(p);
      MakeAreaDirectory(p, screen);
    } catch (const DosError& e) {
      screen.Line("Unable to make directory: " + p + " (" + (e.detail().empty() ? e.what() : e.detail()) + ")");
      continue;
    }
    if (opts.makeLists && !EnsureFileList(MapDosPath(DosJoin(p, kFileListFile))))
      screen.Line("Can't make: " + DosJoin(p, kFileListFile));
    if (opts.makeDirNames) {
      std::string name = DirBbsText(area.AreaName());
      try {
        WriteWholeFile(MapDosPath(DosJoin(p, kDirNameFile)), name.data(), name.size());
      } catch (const DosError&) {
        screen.Line("Can't make: " + DosJoin(p, kDirNameFile));
      }
    }
    if (opts.addFiles && !AddMissingFiles(p, host, screen)) break;
  }
  screen.EndLine();
}

}  // namespace vntx::util
