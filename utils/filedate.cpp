// FILEDATE: every FILES.BBS gets the time stamp of its area's newest file.
#include <cctype>

#include "platform/doserror.h"
#include "platform/dospath.h"
#include "records/areas.h"
#include "utils/hostfiles.h"
#include "utils/recordlist.h"
#include "utils/vntxutil.h"

namespace vntx::util {
namespace {

// Any letter case matches. FixArea leaves these names out, so a list or its backup cannot become
// the newest file of its own area.
bool IsFileList(const std::string& name) {
  std::string u;
  for (char c : name) u += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u == "FILES.BBS" || u == "FILES.BAK";
}

void FixArea(const FileAreaRecord& area, int number, UtilScreen& screen) {
  screen.ColourLine(15, "Processing area : #" + std::to_string(number));
  std::string areaDos, listDir;
  try {
    RecordPlace at{kFileAreasFile, "area " + std::to_string(number), "AreaPath"};
    areaDos = PathFromRecord(area.AreaPath(), at);
    // The field is switched before the second conversion so that an error names the path that
    // really failed.
    at.field = area.ListApart() ? "ListPath" : "AreaPath";
    listDir = PathFromRecord(area.FileListDir(), at);
  } catch (const DosError& e) {
    screen.ColourLine(14, PathErrorText(e));
    return;
  }
  std::string listHost;
  std::optional<timespec> listStamp;
  std::optional<std::vector<std::string>> files;
  try {
    listHost = MapDosPath(DosJoin(listDir, "files.bbs"));
    listStamp = ModificationTime(listHost);
    // Stays empty also when the list has no stamp, so the missing list must be reported before the
    // unreadable directory.
    if (listStamp) files = ListFiles(MapDosPath(areaDos), true);
  } catch (const DosError& e) {
    screen.ColourLine(14, std::string("Can't use area path: ") + e.what());
    return;
  }
  // A directory called files.bbs has a time stamp too, but it counts as no list.
  if (!listStamp || DirectoryExists(listHost)) {
    screen.ColourLine(14, "Files.BBS not found");
    return;
  }
  if (!files) {
    screen.ColourLine(14, "Can't read area directory: " + areaDos);
    return;
  }
  // Dates are compared as whole calendar dates; on a tie the file listed
  // later wins, as it always has.
  CalendarDate newest{1990, 1, 1};
  // The list's own stamp is the fallback: with nothing but a file of 31 December 1989, no date
  // reaches 1 January 1990 and the list keeps its time.
  timespec stamp = *listStamp;
  std::string areaHost = MapDosPath(areaDos);
  for (const std::string& name : *files) {
    if (IsFileList(name)) continue;
    auto t = ModificationTime(JoinPath(areaHost, name));
    if (!t) continue;
    CalendarDate d = LocalDate(*t);
    if (d >= newest) {
      newest = d;
      stamp = *t;
    }
  }
  // Not caught here or in FixFileDates, so a failure ends the run before the later areas.
  if (!SetModificationTime(listHost, stamp)) ThrowErrno(listHost, true);
}

}  // namespace

void FixFileDates(UtilScreen& screen) {
  auto areas = ReadRecordList<FileAreaRecord>(kFileAreasFile, screen);
  if (!areas) {
    screen.Line("Unable to read flsearch.bbs, exiting");
    return;
  }
  for (std::size_t k = 0; k < areas->size(); ++k) FixArea((*areas)[k], static_cast<int>(k + 1), screen);
}

}  // namespace vntx::util
