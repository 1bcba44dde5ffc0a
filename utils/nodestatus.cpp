// NODESTATUS: one record of VUSERON.BBS written over, never more.
#include <charconv>

#include "platform/doserror.h"
#include "platform/dospath.h"
#include "platform/env.h"
#include "platform/fileio.h"
#include "records/config.h"
#include "records/nodes.h"
#include "utils/vntxutil.h"

namespace vntx::util {
namespace {

enum class NumberText { kNumber, kNotANumber, kTooLarge };

// A decimal number as the command line gives it: text that is not a number
// counts as 0; a number too large for any node is told apart.
NumberText ParseNumber(const std::string& text, long long& value) {
  value = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, value);
  if (ec == std::errc::result_out_of_range) return NumberText::kTooLarge;
  if (ec != std::errc() || p != end) {
    value = 0;
    return NumberText::kNotANumber;
  }
  return NumberText::kNumber;
}

// VCONFIG.BBS of the current directory, else of the system directory.
LoadResult LoadExtConfig(ExtConfig& ext) {
  LoadResult r = LoadSingleRecord(MapDosPath(kExtConfigFile), ext);
  if (r == LoadResult::kMissing && !GetEnv("VNTX").empty())
    r = LoadSingleRecord(MapDosPath(SystemDirectory() + kExtConfigFile), ext);
  return r;
}

}  // namespace

void SetNodeStatus(const std::string& nodeText, const std::string& statusText, UtilScreen& screen) {
  ExtConfig ext;
  switch (LoadExtConfig(ext)) {
    case LoadResult::kOk: break;
    case LoadResult::kMissing: screen.Line("Can't find VCONFIG.BBS"); return;
    case LoadResult::kUnreadable: screen.Line("Can't read VCONFIG.BBS"); return;
  }
  long long node = 0;
  NumberText kind = ParseNumber(nodeText, node);
  if (kind == NumberText::kTooLarge || node > ext.NodeCount()) {
    screen.Line("You don't have node #" + (kind == NumberText::kTooLarge ? nodeText : std::to_string(node)) +
                " in your system");
    return;
  }
  long long status = 0;
  ParseNumber(statusText, status);

  std::string nodePath;
  try {
    nodePath = PathFromRecord(ext.NodePath(), {kExtConfigFile, "record 1", "NodePath"});
  } catch (const DosError& e) {
    screen.Line(PathErrorText(e));
    return;
  }
  std::string dir = NormaliseDir(nodePath);
  if (dir.size() > 1) dir.pop_back();
  std::string path = MapDosPath(JoinPath(dir, kNodeStatusFile));
  auto f = File::TryOpen(path, OpenMode::kReadWrite);
  if (!f) {
    screen.Line("Can't open " + JoinPath(dir, kNodeStatusFile));
    return;
  }
  // Only a record the file already holds whole is written: the nodes own
  // the file's length.
  std::uint64_t records = f->Size() / NodeStatusRecord::kSize;
  if (node < 1 || static_cast<std::uint64_t>(node) > records) {
    screen.Line("Can't read VUSERON.BBS");
    return;
  }
  NodeStatusRecord rec;
  rec.SetNodeFlags(status == 2 ? NodeStatusRecord::kWaitingForCall : 0);
  f->WriteAt(static_cast<std::uint64_t>(node - 1) * NodeStatusRecord::kSize, rec.raw.data(), rec.raw.size());
  f->Close();
  screen.Line("Done!");
}

}  // namespace vntx::util
