// FLSEARCH and LIMITS: the binary lists as the text files other packages'
// utilities read.
#include "platform/doserror.h"
#include "records/areas.h"
#include "records/controltext.h"
#include "utils/recordlist.h"
#include "utils/vntxutil.h"

namespace vntx::util {
namespace {

// Creates `name` in the current directory holding `text`; false when it
// cannot be created. A failure while writing is a runtime error.
bool MakeTextFile(const char* name, const std::string& text) {
  std::optional<File> f;
  try {
    f.emplace(File::Create(MapDosPath(name)));
  } catch (const DosError&) {
    return false;
  }
  f->WriteAt(0, text.data(), text.size());
  f->Close();
  return true;
}

}  // namespace

void ConvertFileAreas(UtilScreen& screen) {
  screen.Line("Converting FLSEARCH.BBS to FLSEARCH.CTL.");
  auto areas = ReadRecordList<FileAreaRecord>(kFileAreasFile, screen);
  if (!areas) {
    screen.Line("Error! FLSEARCH.BBS not found!");
    return;
  }
  std::string text;
  for (const auto& a : *areas) text += FileAreasCtlLine(a);
  if (!MakeTextFile(kFileAreasTextFile, text)) screen.Line("Error! Can't make FLSEARCH.CTL!");
}

void ConvertLimits(UtilScreen& screen) {
  screen.Line("Converting LIMITS.BBS to LIMITS.CTL.");
  auto limits = ReadRecordList<LimitsRecord>(kLimitsFile, screen);
  if (!limits) {
    screen.Line("Error! LIMITS.BBS not found!");
    return;
  }
  std::string text;
  for (const auto& l : *limits) text += LimitsCtlLine(l);
  if (!MakeTextFile(kLimitsTextFile, text)) screen.Line("Error! Can't make LIMITS.CTL!");
}

}  // namespace vntx::util
